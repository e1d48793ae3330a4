// Writes a recording of 40 million values (four curves of ten million points) into a CSV file as
// the program does it: the rows are formatted and written by the worker while the user-interface
// thread runs its event loop. Reports the file's MB/s beside a plain sequential write of the same
// number of bytes in the same folder, measured in the same run, and the longest time the event loop
// was kept from its events meanwhile. The last line is csv_vs_plain_write=<ratio>.
//
//   build/release/bench/bench_csv_write [values] [folder]

#include "output/CsvRowWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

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
    int nProgressReports = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = loopClock.elapsed();
                         nLongestGap = std::max(nLongestGap, nNow - nLastTick);
                         nLastTick = nNow;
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
    const double dCsvCpu = ProcessCpuSeconds() - dCsvCpuStart;
    if (!result.bOk)
    {
        std::fprintf(stderr, "the CSV file could not be written (error %d)\n", result.iError);
        return 1;
    }

    // The same number of bytes written plainly, in pieces of the size the writer uses.
    std::vector<char> piece(4u << 20, 'x');
    auto pPlain = COutputFile::OpenForAppend(dir.filePath(QStringLiteral("plain.bin")));
    const double dPlainCpuStart = ProcessCpuSeconds();
    QElapsedTimer plainClock;
    plainClock.start();
    long long nLeft = result.nBytes;
    while (nLeft > 0)
    {
        const std::size_t n =
            static_cast<std::size_t>(std::min<long long>(nLeft, static_cast<long long>(piece.size())));
        if (!pPlain->Write(piece.data(), n))
            return 1;
        nLeft -= static_cast<long long>(n);
    }
    pPlain->Close();
    const qint64 nPlainNs = plainClock.nsecsElapsed();
    const double dPlainCpu = ProcessCpuSeconds() - dPlainCpuStart;

    // The formatting alone, on one thread into one reused buffer: its CPU cost per value.
    std::string strRows;
    QElapsedTimer formatClock;
    formatClock.start();
    const int nRowsPerPiece = 32768;
    for (int r = 0; r < plan.nRows; r += nRowsPerPiece)
    {
        strRows.clear();
        plan.FormatRows(r, std::min(plan.nRows, r + nRowsPerPiece), strRows);
    }
    const double dFormatNsPerValue =
        static_cast<double>(formatClock.nsecsElapsed()) / static_cast<double>(std::max(1LL, nValues));

    const double dMB = static_cast<double>(result.nBytes) / 1e6;
    const double dCsvMBps = dMB / (static_cast<double>(nCsvNs) / 1e9);
    const double dPlainMBps = dMB / (static_cast<double>(nPlainNs) / 1e9);
    std::printf("values=%lld rows=%d file_bytes=%lld\n", nValues, plan.nRows, result.nBytes);
    std::printf("csv_write_MBps=%.1f (%.3f s)\n", dCsvMBps, static_cast<double>(nCsvNs) / 1e9);
    std::printf("plain_write_MBps=%.1f (%.3f s)\n", dPlainMBps, static_cast<double>(nPlainNs) / 1e9);
    std::printf("cpu_s csv=%.3f plain=%.3f format_one_thread_ns_per_value=%.1f\n", dCsvCpu, dPlainCpu,
                dFormatNsPerValue);
    std::printf("longest_event_loop_gap_ms=%lld progress_reports=%d\n", static_cast<long long>(nLongestGap),
                nProgressReports);
    std::printf("csv_vs_plain_write=%.3f\n", dCsvMBps / dPlainMBps);
    return 0;
}
