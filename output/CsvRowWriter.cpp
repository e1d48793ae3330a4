#include "output/CsvRowWriter.h"

#include <QMetaObject>

#include <chrono>

namespace
{
// Rows go to the file in pieces of about this size: one write per piece, never one per row.
constexpr std::size_t kChunkBytes = 4u << 20;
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
    int iNextReport = nStep;
    Clock::time_point tLast = Clock::now();
    long long nLastBytes = 0;
    std::string strBuffer;
    strBuffer.reserve(std::min<std::size_t>(kChunkBytes + plan.nRowBytesEstimate * 2,
                                            plan.nRowBytesEstimate * static_cast<std::size_t>(nRows) + 64));
    for (int r = 0; r < nRows;)
    {
        if (pAbandon != nullptr && pAbandon->load())
            break;
        int iEnd = std::min(nRows, r + nRowsPerChunk);
        if (nStep > 0)
            iEnd = std::min(iEnd, std::max(iNextReport, r + 1));
        strBuffer.clear();
        plan.FormatRows(r, iEnd, strBuffer);
        if (!sink.Write(strBuffer.data(), strBuffer.size()))
        {
            result.bOk = false;
            result.iError = sink.LastError();
            return result;
        }
        result.nBytes += static_cast<long long>(strBuffer.size());
        r = iEnd;
        if (nStep > 0 && r >= iNextReport && r < nRows && fnProgress)
        {
            const Clock::time_point tNow = Clock::now();
            const double dSeconds = std::chrono::duration<double>(tNow - tLast).count();
            SCsvWriteProgress progress;
            progress.iPercent = r / nStep;
            progress.bRateValid = dSeconds > 0.0;
            progress.dRateKBytesPerSecond =
                dSeconds > 0.0 ? static_cast<double>((result.nBytes - nLastBytes) >> 10) / dSeconds : 0.0;
            fnProgress(progress);
            tLast = tNow;
            nLastBytes = result.nBytes;
            iNextReport = (r / nStep + 1) * nStep;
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
    m_pSink = std::move(pSink);
    IOutputSink* pWorkSink = m_pSink.get();
    QPointer<QObject> pGuard(pContext);
    m_thread = std::thread(
        [this, plan = std::move(plan), pWorkSink, pGuard, fnProgress = std::move(fnProgress),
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
            if (m_bAbandon.load() || pGuard.isNull())
                return;
            QMetaObject::invokeMethod(
                pGuard.data(),
                [this, result, fnDone]
                {
                    // The worker has finished with the sink: it goes back to its owner here.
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
