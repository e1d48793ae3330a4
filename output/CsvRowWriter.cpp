#include "output/CsvRowWriter.h"

#include <QMetaObject>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Rows go to the file in pieces of about this size: one write per piece, never one per row.
constexpr std::size_t kChunkBytes = 2u << 20;
// How much the writer's threads give way to the window's thread.
constexpr int kWorkerNice = 5;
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
    // Pieces are formatted side by side on a few helpers and written in their order, so the file
    // gets the same bytes as from one formatter; the next batch is formatted while one is written.
    const int nHelpers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    using Batch = std::vector<std::string>;
    const auto format = [&plan, nHelpers, nRowsPerChunk, nRows](Batch& batch, int iFrom) -> int
    {
        std::vector<std::pair<int, int>> aRange;
        int r = iFrom;
        for (int k = 0; k < nHelpers && r < nRows; ++k)
        {
            const int iEnd = std::min(nRows, r + nRowsPerChunk);
            aRange.emplace_back(r, iEnd);
            r = iEnd;
        }
        batch.resize(aRange.size());
        std::vector<std::thread> helpers;
        for (std::size_t k = 1; k < aRange.size(); ++k)
            helpers.emplace_back(
                [&plan, &batch, &aRange, k]
                {
                    batch[k].clear();
                    plan.FormatRows(aRange[k].first, aRange[k].second, batch[k]);
                });
        if (!aRange.empty())
        {
            batch[0].clear();
            plan.FormatRows(aRange[0].first, aRange[0].second, batch[0]);
        }
        for (std::thread& helper : helpers)
            helper.join();
        return r;
    };
    Batch current;
    Batch next;
    int r = format(current, 0);
    while (!current.empty())
    {
        if (pAbandon != nullptr && pAbandon->load())
            break;
        const int iNextFrom = r;
        std::thread formatter;
        if (iNextFrom < nRows)
            formatter = std::thread([&] { r = format(next, iNextFrom); });
        else
            next.clear();
        bool bWritten = true;
        for (const std::string& strPiece : current)
        {
            if (!sink.Write(strPiece.data(), strPiece.size()))
            {
                bWritten = false;
                break;
            }
            result.nBytes += static_cast<long long>(strPiece.size());
        }
        if (formatter.joinable())
            formatter.join();
        if (!bWritten)
        {
            result.bOk = false;
            result.iError = sink.LastError();
            return result;
        }
        std::swap(current, next);
        const int iDone = iNextFrom;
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
