// Writes a recording of 40 million values (four curves of ten million points) into a CSV file as
// the program's save command does it: the file is opened, the pacing thread's tick starts the
// rows, which the worker formats and writes while the user-interface thread runs its event loop,
// and the file is closed and the pacing stopped when the worker reports its end. Reports the
// file's MB/s beside a plain sequential write of the same number of bytes in the same folder,
// measured in the same run before and after it (the faster of the two counts), the longest time
// the event loop was kept from its events meanwhile, with how much of it the thread spent waiting
// for a core, and the longest event the user-interface thread handled (the output's own work per
// turn: the tick, a progress report, the end with closing the file). The last line is
// csv_vs_plain_write=<ratio>.
//
//   build/release/bench/bench_csv_write [values] [folder]

#include "output/CsvRowWriter.h"
#include "output/MeasurementOutput.h"
#include "output/ThreadedConvertFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The CPU time of all the process's threads so far, in seconds: where the time goes, by phase.
double ProcessCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& tv)
    { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How long the calling thread has waited for a core so far (the scheduler's run delay), in ms; -1
// where the system does not tell. A stall of the event loop that is mostly run delay is the machine
// being busy, not the loop being held up.
double ThreadRunDelayMs(int fdSchedStat)
{
    char acText[128];
    const ssize_t n = fdSchedStat >= 0 ? ::pread(fdSchedStat, acText, sizeof acText - 1, 0) : -1;
    if (n <= 0)
        return -1;
    acText[n] = '\0';
    unsigned long long nCpuNs = 0, nDelayNs = 0;
    return std::sscanf(acText, "%llu %llu", &nCpuNs, &nDelayNs) == 2 ? static_cast<double>(nDelayNs) / 1e6
                                                                     : -1;
}

// CPU time of the calling thread, ms.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The application with every event it hands out timed: the longest, in wall and in CPU time.
class CTimedApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    double fLongestEventMs = 0.0;
    double fLongestEventCpuMs = 0.0;
    double fMostEventCpuMs = 0.0;
    int nDepth = 0;
    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (nDepth > 0)
            return QCoreApplication::notify(pReceiver, pEvent);
        ++nDepth;
        const double fCpu = ThreadCpuMs();
        QElapsedTimer clock;
        clock.start();
        const bool bResult = QCoreApplication::notify(pReceiver, pEvent);
        const double fWall = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double fUsed = ThreadCpuMs() - fCpu;
        --nDepth;
        if (fWall > fLongestEventMs)
        {
            fLongestEventMs = fWall;
            fLongestEventCpuMs = fUsed;
        }
        fMostEventCpuMs = std::max(fMostEventCpuMs, fUsed);
        return bResult;
    }
};

// What the output asks of the main window: the recording's rows, and the end of the save.
class CBenchOutputHost : public IMeasurementOutputHost, public ICsvRowSource
{
public:
    SDocumentationData data;
    SCsvRowInput input;
    QObject* pContext = nullptr;
    std::function<void()> fnDone;
    int nProgressReports = 0;
    bool bFailed = false;

    SDocumentationData& DocumentationData() override { return data; }
    int64_t CalendarNow() override { return 0; }
    QString DateText(int64_t) override { return {}; }
    QString TimeText(int64_t) override { return {}; }
    QString DurationText(int64_t) override { return {}; }
    SCsvHeaderFacts HeaderFacts() override { return {}; }
    bool RowInput(SCsvRowInput& in) override
    {
        in = input;
        return true;
    }
    bool AreValuesRegistered() override { return true; }
    bool IsLimitConditionSet() override { return false; }
    std::array<SIoNioCriterion, 2> IoNioCriteria(int) override { return {}; }
    void ShowOutputMessage(const QString& strText) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(strText));
        bFailed = true;
    }
    void ShowSaveProgress(const SCsvWriteProgress&) override { ++nProgressReports; }
    void ClearSaveProgress() override {}
    void FreeRecordedValues() override {}
    void EndBusyCursor() override
    {
        if (fnDone)
            fnDone();
    }
    void OnOutputFinished() override {}
    QObject* ReportContext() override { return pContext; }
};
} // namespace

int main(int argc, char** argv)
{
    CTimedApplication app(argc, argv);
    const long long nValues = argc > 1 ? std::atoll(argv[1]) : 40000000LL;
    const QString strFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    QTemporaryDir dir(strFolder + QStringLiteral("/tq7-bench-XXXXXX"));
    if (!dir.isValid())
    {
        std::fprintf(stderr, "no folder for the files in %s\n", qPrintable(strFolder));
        return 1;
    }

    // Four torque and speed curves against time, as a four-sensor recording holds them.
    constexpr int kCurves = 4;
    const std::size_t nPoints = static_cast<std::size_t>(nValues / kCurves);
    std::vector<std::vector<TDataPoint>> curves(kCurves, std::vector<TDataPoint>(nPoints));
    for (int c = 0; c < kCurves; ++c)
        for (std::size_t i = 0; i < nPoints; ++i)
            curves[c][i] = {static_cast<double>(i) * 0.0002,
                            (c + 1) * 123.456 * std::sin(static_cast<double>(i) * 1e-4 * (c + 1))};
    SCsvRowInput input;
    input.snapshot.aiAxisMeasurand[0] = 1;
    input.nActivePorts = kCurves;
    input.nChannelsInUse = kCurves;
    for (int c = 0; c < kCurves; ++c)
    {
        input.abChannelUsed[c] = true;
        input.anDecimals[c] = 3;
        input.snapshot.astrUnit[c] = QStringLiteral(" N·m");
        input.adChannelMin[c] = -500;
        input.adChannelMax[c] = 500;
        input.aCurve[c] = curves[c];
    }
    const SCsvRowPlan plan = MakeCsvRowPlan(input);

    // The formatting alone, on one thread into one reused buffer: its CPU cost per value, and the
    // length of the file.
    std::string strRows;
    long long nFileBytes = 0;
    QElapsedTimer formatClock;
    formatClock.start();
    const int nRowsPerPiece = 32768;
    for (int r = 0; r < plan.nRows; r += nRowsPerPiece)
    {
        strRows.clear();
        plan.FormatRows(r, std::min(plan.nRows, r + nRowsPerPiece), strRows);
        nFileBytes += static_cast<long long>(strRows.size());
    }
    const double dFormatNsPerValue =
        static_cast<double>(formatClock.nsecsElapsed()) / static_cast<double>(std::max(1LL, nValues));
    std::string().swap(strRows);

    // The same number of bytes written plainly in 4 MB pieces, once before the rows and once after
    // them, each into a file of its own; the ratio is taken to the faster of the two. So neither way
    // gains by its place in the run: what a write costs depends much on what the page cache holds
    // (whether the system must first take pages from other files, how much waits for the disk).
    // Seconds, or -1.
    double dLastPlainCpu = 0;
    const auto writePlain = [&](const QString& strName) -> double
    {
        const QString strPlain = dir.filePath(strName);
        std::vector<char> piece(4u << 20, 'x');
        auto pPlain = COutputFile::OpenForAppend(strPlain);
        if (pPlain == nullptr)
            return -1;
        const double dCpuStart = ProcessCpuSeconds();
        QElapsedTimer plainClock;
        plainClock.start();
        for (long long nLeft = nFileBytes; nLeft > 0;)
        {
            const std::size_t n =
                static_cast<std::size_t>(std::min<long long>(nLeft, static_cast<long long>(piece.size())));
            if (!pPlain->Write(piece.data(), n))
                return -1;
            nLeft -= static_cast<long long>(n);
        }
        pPlain->Close();
        const double dSeconds = static_cast<double>(plainClock.nsecsElapsed()) / 1e9;
        dLastPlainCpu = ProcessCpuSeconds() - dCpuStart;
        return dSeconds;
    };
    const double dPlainBefore = writePlain(QStringLiteral("plain-before.bin"));
    if (dPlainBefore < 0)
        return 1;
    double dPlainCpu = dLastPlainCpu;

    // The program's way: the save command opens the file, the pacing thread's tick starts the rows
    // (the first after 200 ms here, 3 s in the program), the worker writes while the event loop
    // goes on, and the end closes the file and stops the pacing; the loop's longest gap is measured.
    const QString strCsv = dir.filePath(QStringLiteral("rows.csv"));
    QObject context;
    CBenchOutputHost host;
    host.input = input;
    host.pContext = &context;
    CMeasurementOutput* pOutput = nullptr;
    QElapsedTimer csvClock;
    qint64 nCsvNs = 0;
    double dCsvCpuStart = 0;
    CThreadedConvertFile pacing(
        [&](EConvertFileEvent eEvent)
        {
            if (eEvent != EConvertFileEvent::Count)
                return;
            QMetaObject::invokeMethod(
                &context,
                [&]
                {
                    if (pOutput == nullptr || !pacing.IsActive())
                        return;
                    if (!csvClock.isValid())
                    {
                        dCsvCpuStart = ProcessCpuSeconds();
                        csvClock.start();
                    }
                    pOutput->ConvertNextCsvChunk(false);
                },
                Qt::QueuedConnection);
        },
        200, 200);
    CMeasurementOutput output(host, host, &pacing);
    pOutput = &output;
    QElapsedTimer loopClock;
    qint64 nLastTick = 0;
    qint64 nLongestGap = 0;
    const int fdSchedStat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    double dLastDelay = ThreadRunDelayMs(fdSchedStat);
    double dLongestGapDelay = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = loopClock.elapsed();
                         const double dDelay = ThreadRunDelayMs(fdSchedStat);
                         if (nNow - nLastTick > nLongestGap)
                         {
                             nLongestGap = nNow - nLastTick;
                             dLongestGapDelay = dDelay - dLastDelay;
                         }
                         nLastTick = nNow;
                         dLastDelay = dDelay;
                     });
    host.fnDone = [&]
    {
        nCsvNs = csvClock.nsecsElapsed();
        // A few more turns of the loop after the end, so what the end left behind is measured too.
        QTimer::singleShot(50, &app, &QCoreApplication::quit);
    };
    loopClock.start();
    ticker.start();
    if (!output.StartSaveCommand(strCsv))
    {
        std::fprintf(stderr, "the CSV file could not be opened\n");
        return 1;
    }
    app.exec();
    ticker.stop();
    if (fdSchedStat >= 0)
        ::close(fdSchedStat);
    const double dCsvCpu = ProcessCpuSeconds() - dCsvCpuStart;
    const int nProgressReports = host.nProgressReports;
    const long long nCsvBytes = QFileInfo(strCsv).size();
    if (host.bFailed || nCsvBytes < nFileBytes)
    {
        std::fprintf(stderr, "the CSV file could not be written (%lld bytes of %lld)\n", nCsvBytes, nFileBytes);
        return 1;
    }

    const double dPlainAfter = writePlain(QStringLiteral("plain-after.bin"));
    if (dPlainAfter < 0)
        return 1;
    if (dPlainAfter < dPlainBefore)
        dPlainCpu = dLastPlainCpu;

    const double dMB = static_cast<double>(nFileBytes) / 1e6;
    const double dCsvMBps = dMB / (static_cast<double>(nCsvNs) / 1e9);
    const double dPlainMBps = dMB / std::min(dPlainBefore, dPlainAfter);
    std::printf("values=%lld rows=%d file_bytes=%lld (rows %lld)\n", nValues, plan.nRows, nCsvBytes, nFileBytes);
    std::printf("csv_write_MBps=%.1f (%.3f s)\n", dCsvMBps, static_cast<double>(nCsvNs) / 1e9);
    std::printf("plain_write_MBps=%.1f (before %.3f s, after %.3f s)\n", dPlainMBps, dPlainBefore,
                dPlainAfter);
    std::printf("cpu_s csv=%.3f plain=%.3f format_one_thread_ns_per_value=%.1f\n", dCsvCpu, dPlainCpu,
                dFormatNsPerValue);
    std::printf("longest_event_loop_gap_ms=%lld (waiting_for_a_core_ms=%.1f) progress_reports=%d\n",
                static_cast<long long>(nLongestGap), dLongestGapDelay, nProgressReports);
    std::printf("longest_event_ms=%.2f (CPU %.2f ms) most_event_cpu_ms=%.2f\n", app.fLongestEventMs,
                app.fLongestEventCpuMs, app.fMostEventCpuMs);
    std::printf("csv_vs_plain_write=%.3f\n", dCsvMBps / dPlainMBps);
    return 0;
}
