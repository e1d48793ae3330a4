// Writes a recording of 40 million values (four curves of ten million points) into a CSV file as
// the program does it: the rows are formatted and written by the worker while the user-interface
// thread runs its event loop. Reports the file's MB/s beside a plain sequential write of the same
// number of bytes in the same folder, measured in the same run before and after it (the faster of
// the two counts), and the longest time the event loop was kept from its events meanwhile, with how
// much of it the thread spent waiting for a core. The last line is csv_vs_plain_write=<ratio>.
//
//   build/release/bench/bench_csv_write [values] [folder]

#include "output/CsvRowWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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

    // The program's way: the worker writes, the event loop goes on; its longest gap is measured.
    const QString strCsv = dir.filePath(QStringLiteral("rows.csv"));
    auto pFile = COutputFile::OpenForAppend(strCsv);
    if (pFile == nullptr)
        return 1;
    QObject context;
    CCsvRowWriter writer;
    QElapsedTimer loopClock;
    qint64 nLastTick = 0;
    qint64 nLongestGap = 0;
    const int fdSchedStat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    double dLastDelay = ThreadRunDelayMs(fdSchedStat);
    double dLongestGapDelay = 0;
    int nProgressReports = 0;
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
    SCsvWriteResult result;
    QElapsedTimer csvClock;
    qint64 nCsvNs = 0;
    const double dCsvCpuStart = ProcessCpuSeconds();
    csvClock.start();
    loopClock.start();
    ticker.start();
    writer.Start(
        plan, std::move(pFile), &context, [&](const SCsvWriteProgress&) { ++nProgressReports; },
        [&](std::unique_ptr<IOutputSink> pBack, const SCsvWriteResult& written)
        {
            if (pBack != nullptr)
                pBack->Close();
            nCsvNs = csvClock.nsecsElapsed();
            result = written;
            app.quit();
        });
    app.exec();
    ticker.stop();
    if (fdSchedStat >= 0)
        ::close(fdSchedStat);
    const double dCsvCpu = ProcessCpuSeconds() - dCsvCpuStart;
    if (!result.bOk)
    {
        std::fprintf(stderr, "the CSV file could not be written (error %d)\n", result.iError);
        return 1;
    }

    const double dPlainAfter = writePlain(QStringLiteral("plain-after.bin"));
    if (dPlainAfter < 0)
        return 1;
    if (dPlainAfter < dPlainBefore)
        dPlainCpu = dLastPlainCpu;

    if (result.nBytes != nFileBytes)
    {
        std::fprintf(stderr, "the file has %lld bytes, the rows %lld\n", result.nBytes, nFileBytes);
        return 1;
    }
    const double dMB = static_cast<double>(result.nBytes) / 1e6;
    const double dCsvMBps = dMB / (static_cast<double>(nCsvNs) / 1e9);
    const double dPlainMBps = dMB / std::min(dPlainBefore, dPlainAfter);
    std::printf("values=%lld rows=%d file_bytes=%lld\n", nValues, plan.nRows, result.nBytes);
    std::printf("csv_write_MBps=%.1f (%.3f s)\n", dCsvMBps, static_cast<double>(nCsvNs) / 1e9);
    std::printf("plain_write_MBps=%.1f (before %.3f s, after %.3f s)\n", dPlainMBps, dPlainBefore,
                dPlainAfter);
    std::printf("cpu_s csv=%.3f plain=%.3f format_one_thread_ns_per_value=%.1f\n", dCsvCpu, dPlainCpu,
                dFormatNsPerValue);
    std::printf("longest_event_loop_gap_ms=%lld (waiting_for_a_core_ms=%.1f) progress_reports=%d\n",
                static_cast<long long>(nLongestGap), dLongestGapDelay, nProgressReports);
    std::printf("csv_vs_plain_write=%.3f\n", dCsvMBps / dPlainMBps);
    return 0;
}
