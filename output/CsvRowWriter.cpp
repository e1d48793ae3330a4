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
// How much the writer's threads give way to the window's thread.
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
    // Pieces are formatted side by side by a few formatters into a ring of buffers and written
    // strictly in their order, so the file gets the same bytes as from one formatter. There is no
    // writer thread: a formatter that finds the next piece to write ready, and nobody writing,
    // writes it and every piece ready after it, then goes back to formatting. The text thus mostly
    // goes to the file from the cache of the core that formatted it, and while one write waits for
    // the system (a full page cache, a slow disk) the others format on into the free buffers.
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
    std::condition_variable cvChanged; // a piece was formatted or written, or the rows stop
    int nWritten = 0;                  // guarded by mutex
    bool bWriting = false;             // guarded by mutex: a formatter is writing
    bool bStop = false;                // guarded by mutex
    std::atomic<int> iNextPiece{0};
    const auto nextReady = [&] // with mutex held
    {
        return !bWriting && nWritten < nPieces &&
               aSlot[static_cast<std::size_t>(nWritten % nSlots)].iPiece == nWritten;
    };
    // Writes the ready pieces in order, with the lock held on entry and on return.
    const auto writeReady = [&](std::unique_lock<std::mutex>& lock)
    {
        bWriting = true;
        while (!bStop && nWritten < nPieces &&
               aSlot[static_cast<std::size_t>(nWritten % nSlots)].iPiece == nWritten)
        {
            const int k = nWritten;
            const SSlot& slot = aSlot[static_cast<std::size_t>(k % nSlots)];
            lock.unlock();
            // Only the writer touches the counts below and the slot it writes.
            const bool bAbandoned = pAbandon != nullptr && pAbandon->load();
            const bool bWritten = !bAbandoned && sink.Write(slot.strText.data(), slot.nBytes);
            if (bWritten)
            {
                result.nBytes += static_cast<long long>(slot.nBytes);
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
                        dSeconds > 0.0 ? static_cast<double>((result.nBytes - nLastBytes) >> 10) / dSeconds
                                       : 0.0;
                    fnProgress(progress);
                    tLast = tNow;
                    nLastBytes = result.nBytes;
                    iLastPercent = iPercent;
                }
            }
            else if (!bAbandoned)
            {
                result.bOk = false;
                result.iError = sink.LastError();
            }
            lock.lock();
            if (bWritten)
                ++nWritten;
            else
                bStop = true;
            cvChanged.notify_all();
        }
        bWriting = false;
    };
    const auto formatter = [&]
    {
        for (;;)
        {
            const int k = iNextPiece.fetch_add(1);
            std::unique_lock<std::mutex> lock(mutex);
            // Wait until the piece's slot is free (the piece formatted in it before is written),
            // writing meanwhile whatever is ready.
            for (;;)
            {
                if (nextReady())
                    writeReady(lock);
                if (bStop || k >= nPieces || k < nWritten + nSlots)
                    break;
                cvChanged.wait(lock, [&] { return bStop || k < nWritten + nSlots || nextReady(); });
            }
            if (bStop || k >= nPieces)
                return;
            lock.unlock();
            SSlot& slot = aSlot[static_cast<std::size_t>(k % nSlots)];
            const int iFrom = k * nRowsPerChunk;
            slot.nBytes = plan.FormatRowsInto(iFrom, std::min(nRows, iFrom + nRowsPerChunk), slot.strText, 0);
            lock.lock();
            slot.iPiece = k;
            cvChanged.notify_all();
        }
    };
    // The calling thread is one of the formatters.
    std::vector<std::thread> formatters;
    for (int i = 1; i < nFormatters; ++i)
        formatters.emplace_back(formatter);
    formatter();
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
            // The window's thread comes first: the writer and the formatters it starts (they take
            // its priority over) yield to it whenever it has events.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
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
                    // The worker has finished with the sink: it goes back to its owner here.
                    if (m_bCompleted.load() || !m_bBusy.load())
                        return;
                    if (m_thread.joinable())
                        m_thread.join();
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
