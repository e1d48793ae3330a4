#include "output/CsvRowWriter.h"

#include <QMetaObject>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Rows go to the file in pieces of about this size: one write per piece, never one per row.
constexpr std::size_t kChunkBytes = 2u << 20;
// How much the formatters give way to the program's other threads (the window's above all).
constexpr int kWorkerNice = 5;

// The cores this process may run on (at most four are worth a formatter each).
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = 0;
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        n = CPU_COUNT(&set);
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(n, 1, 4);
}
} // namespace

CCsvRowWriter::~CCsvRowWriter()
{
    Abandon();
}

std::unique_ptr<IOutputSink> CCsvRowWriter::Abandon()
{
    m_bAbandon.store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_bAbandon.store(false);
    m_bBusy.store(false);
    return std::move(m_pSink);
}

SCsvWriteResult CCsvRowWriter::WriteRows(const SCsvRowPlan& plan, IOutputSink& sink,
                                         const std::function<void(const SCsvWriteProgress&)>& fnProgress,
                                         const std::atomic<bool>* pAbandon)
{
    using Clock = std::chrono::steady_clock;
    SCsvWriteResult result;
    const int nRows = plan.nRows;
    const int nRowsPerChunk = static_cast<int>(
        std::max<std::size_t>(1, kChunkBytes / std::max<std::size_t>(1, plan.nRowBytesEstimate)));
    // About a hundred reports, and none for a short file.
    const int nStep = nRows > 5000 ? std::max(1, (nRows + 50) / 100) : 0;
    int iLastPercent = 0;
    Clock::time_point tLast = Clock::now();
    long long nLastBytes = 0;
    // Pieces are formatted side by side by a formatter per core into a ring of buffers; the calling
    // thread writes them strictly in their order, so the file gets the same bytes as from one
    // formatter, and formats the next piece itself whenever the one it is to write is not ready.
    // The formatters give way to every other thread of the program (the window's above all); the
    // writer keeps the caller's priority, so on a busy machine the file is written at the pace of a
    // plain write as far as the text is ready, and while a write waits for the system (a full page
    // cache, a slow disk) the formatters fill the free buffers.
    const int nPieces = nRows / nRowsPerChunk + (nRows % nRowsPerChunk != 0 ? 1 : 0);
    const int nFormatters = std::min(UsableCores(), std::max(1, nPieces));
    const int nSlots = 2 * nFormatters; // the pieces formatted ahead of the file, at most
    struct SSlot
    {
        std::string strText; // grown to the longest piece, never cleared
        std::size_t nBytes = 0;
        int iPiece = -1; // the piece the text holds; guarded by mutex
    };
    std::vector<SSlot> aSlot(static_cast<std::size_t>(nSlots));
    std::mutex mutex;
    std::condition_variable cvFormatted; // a piece was formatted (the writer waits for it)
    std::condition_variable cvWritten;   // a piece was written or the rows stop (formatters wait)
    int nWritten = 0;                    // guarded by mutex
    bool bStop = false;                  // guarded by mutex
    std::atomic<int> iNextPiece{0};      // the next piece nobody formats yet
    const auto format = [&](int k)
    {
        SSlot& slot = aSlot[static_cast<std::size_t>(k % nSlots)];
        const int iFrom = k * nRowsPerChunk;
        slot.nBytes = plan.FormatRowsInto(iFrom, std::min(nRows, iFrom + nRowsPerChunk), slot.strText, 0);
        {
            std::lock_guard<std::mutex> lock(mutex);
            slot.iPiece = k;
        }
        cvFormatted.notify_one();
    };
    const auto formatter = [&]
    {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
        for (;;)
        {
            const int k = iNextPiece.fetch_add(1);
            if (k >= nPieces)
                return;
            {
                // The piece's slot is free once the piece formatted in it before is written.
                std::unique_lock<std::mutex> lock(mutex);
                cvWritten.wait(lock, [&] { return bStop || k < nWritten + nSlots; });
                if (bStop)
                    return;
            }
            format(k);
        }
    };
    std::vector<std::thread> formatters;
    formatters.reserve(static_cast<std::size_t>(nFormatters));
    for (int i = 0; i < nFormatters; ++i)
        formatters.emplace_back(formatter);
    for (int k = 0; k < nPieces; ++k)
    {
        const SSlot& slot = aSlot[static_cast<std::size_t>(k % nSlots)];
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (slot.iPiece == k)
                    break;
            }
            // Rather than wait for the formatters, the writer formats the next piece itself when
            // its slot is free (the piece before in that slot is written): on a busy machine the
            // formatters get little of the cores, the writer its full share.
            int j = iNextPiece.load();
            if (j < nPieces && j < k + nSlots && iNextPiece.compare_exchange_strong(j, j + 1))
            {
                format(j);
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex);
            cvFormatted.wait(lock, [&] { return slot.iPiece == k; });
            break;
        }
        const bool bAbandoned = pAbandon != nullptr && pAbandon->load();
        if (bAbandoned || !sink.Write(slot.strText.data(), slot.nBytes))
        {
            if (!bAbandoned)
            {
                result.bOk = false;
                result.iError = sink.LastError();
            }
            break;
        }
        result.nBytes += static_cast<long long>(slot.nBytes);
        {
            std::lock_guard<std::mutex> lock(mutex);
            nWritten = k + 1;
        }
        cvWritten.notify_all();
        const int iDone = std::min(nRows, (k + 1) * nRowsPerChunk);
        result.nRows = iDone;
        const int iPercent = nStep > 0 ? iDone / nStep : 0;
        if (nStep > 0 && iPercent > iLastPercent && iDone < nRows && fnProgress)
        {
            const Clock::time_point tNow = Clock::now();
            const double dSeconds = std::chrono::duration<double>(tNow - tLast).count();
            SCsvWriteProgress progress;
            progress.iPercent = iPercent;
            progress.bRateValid = dSeconds > 0.0;
            progress.dRateKBytesPerSecond =
                dSeconds > 0.0 ? static_cast<double>((result.nBytes - nLastBytes) >> 10) / dSeconds : 0.0;
            fnProgress(progress);
            tLast = tNow;
            nLastBytes = result.nBytes;
            iLastPercent = iPercent;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        bStop = true;
    }
    cvWritten.notify_all();
    for (std::thread& thread : formatters)
        thread.join();
    return result;
}

bool CCsvRowWriter::Start(SCsvRowPlan plan, std::unique_ptr<IOutputSink> pSink, QObject* pContext,
                          ProgressFn fnProgress, DoneFn fnDone)
{
    if (m_bBusy.load() || pSink == nullptr)
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_bBusy.store(true);
    m_bCompleted.store(false);
    m_fnDone = fnDone;
    const unsigned nRun = ++m_nRun;
    m_pSink = std::move(pSink);
    IOutputSink* pWorkSink = m_pSink.get();
    QPointer<QObject> pGuard(pContext);
    m_thread = std::thread(
        [this, nRun, plan = std::move(plan), pWorkSink, pGuard, fnProgress = std::move(fnProgress),
         fnDone = std::move(fnDone)]() mutable
        {
            const auto report = [pGuard, &fnProgress](const SCsvWriteProgress& progress)
            {
                if (!fnProgress || pGuard.isNull())
                    return;
                QMetaObject::invokeMethod(
                    pGuard.data(), [fnProgress, progress] { fnProgress(progress); }, Qt::QueuedConnection);
            };
            const SCsvWriteResult result = WriteRows(plan, *pWorkSink, report, &m_bAbandon);
            m_result = result;
            if (m_bAbandon.load() || pGuard.isNull())
                return;
            QMetaObject::invokeMethod(
                pGuard.data(),
                [this, nRun, result, fnDone]
                {
                    // A report of an earlier run that Complete() has already ended.
                    if (nRun != m_nRun)
                        return;
                    // The worker has finished with the sink: it goes back to its owner here. The
                    // worker's last act was to post this; it is joined at the next start or at the
                    // end, never waited for here (on a busy machine it may wait for a core a while).
                    if (m_bCompleted.load() || !m_bBusy.load())
                        return;
                    m_bBusy.store(false);
                    std::unique_ptr<IOutputSink> pBack = std::move(m_pSink);
                    if (fnDone)
                        fnDone(std::move(pBack), result);
                },
                Qt::QueuedConnection);
        });
    return true;
}

bool CCsvRowWriter::Complete()
{
    if (!m_bBusy.load())
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_bCompleted.store(true);
    m_bBusy.store(false);
    std::unique_ptr<IOutputSink> pBack = std::move(m_pSink);
    if (m_fnDone)
        m_fnDone(std::move(pBack), m_result);
    return true;
}
