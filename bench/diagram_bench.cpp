// A long live recording: 40 million channel values (10 million samples of channels A to D at 5000
// values per second) are appended to the diagram while its form refreshes the view on its own
// timer, with the diagram 1000 pixels wide on the offscreen platform. The X axis shows the time
// (four curves) or one of the channels (the other three drawn against it). Reports the cost of
// one appended value, the time of the refreshes (curves handed over, X window set, chart
// repainted), a full refresh and repaints of the whole recording at the end, and last the
// longest time the event loop was kept from its other work while the recording ran and at its
// end. Goals: a repaint under 16 ms, no stall of the event loop above 50 ms.
//
// The store starts as the program sizes it and grows while the points arrive (--sized: sized for
// the whole recording at once). The events that ran in the longest stall and in the turn of most
// processor time are listed before the last line, and the same turn after the window's first
// paint with them.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_diagram [--x time|A|B|C|D] [--sized] [--chunk N]
//   [--picture FILE] [values]
#include "chart/XGraph.h"
#include "display/AFormDiagram.h"
#include "platform/WindowTimers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
constexpr int kCurves = 4;
// Samples the receive path hands over at once: a port's read gives what arrived since the last
// one, 20 ms of a port at 5000 values per second being 100; 250 is what a window's thread finds
// after 50 ms elsewhere (--chunk another count).
constexpr long long kChunkSamples = 250;
constexpr double kInterval = 1.0 / 5000.0;
// The program sizes the store for this many points per curve at a start and lets it grow as the
// points arrive (--sized sizes it for the whole recording at once).
constexpr int kProgramStartPoints = 100'000;

class CBenchHost : public IDiagramFormHost
{
public:
    std::array<SChannelRecord, kChannelCount> asRecord{};
    // The X axis' measurand: the time or a channel.
    int iXMeasurand = AXIS_MEASURAND_TIME;
    CBenchHost()
    {
        for (auto& r : asRecord)
        {
            r.m_iDecimals = 3;
            r.m_astrUnit[0] = QStringLiteral("Nm");
        }
    }
    int CountActivePorts() const override { return 2; }
    std::array<uint8_t, kChannelCount> ChannelUsed() const override { return {1, 1, 1, 1, 0, 0}; }
    int ChannelSensor(int iChannel) const override { return iChannel; }
    const SChannelRecord& ChannelRecord(int i) const override
    {
        return asRecord[static_cast<std::size_t>(i)];
    }
    int ReductionFactor() const override { return 1; }
    bool FilterValue(int, double, double&) override { return false; }
    bool IsRecording() const override { return false; }
    bool IsWaitingForTrigger() const override { return false; }
    bool IsDiagramBarShown() const override { return true; }
    int LanguageOffset() const override { return 0; }
    bool IsStartUpComplete() const override { return true; }
    bool IsPxaWithDigitalInput() const override { return false; }
    SDiagramSettings DiagramSettings() const override
    {
        SDiagramSettings settings;
        settings.dSampleInterval = kInterval;
        settings.sAxis[0] = {iXMeasurand, true};
        for (int k = 0; k < kChannelCount; ++k)
            settings.sAxis[static_cast<std::size_t>(k + 1)] = {k + AXIS_MEASURAND_CHANNEL_A, k < kCurves};
        return settings;
    }
    SDiagramAutoSave AutoSaveSetting() const override { return {}; }
    QString PrepareDiagramFileName() override { return {}; }
    void SizeDiagramBarForOutput() override {}
    void RestoreDiagramBar() override {}
    QString ChosenDiagramFile() const override { return {}; }
    QString PrintDiagramFile() const override { return {}; }
    void PrintMeasurement() override {}
    void ShowReadyAfterRecording(bool) override {}
    void EndBusyCursor() override {}
    bool IsSensorLostDuringMeasurement() const override { return false; }
    void ContinueAfterAutoSavedPicture() override {}
};

// CPU time of this thread: on a machine shared with other work, the wall time of a step also
// holds the time the step waited for a processor.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct SStats
{
    std::vector<double> afWall;
    std::vector<double> afCpu;

    template <class Step> void Time(Step step)
    {
        const double fCpu = ThreadCpuMs();
        QElapsedTimer clock;
        clock.start();
        step();
        afWall.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        afCpu.push_back(ThreadCpuMs() - fCpu);
    }
    void Print(const char* pszWhat) const
    {
        if (afWall.empty())
        {
            std::printf("%-34s none\n", pszWhat);
            return;
        }
        std::vector<double> w = afWall;
        std::vector<double> c = afCpu;
        std::sort(w.begin(), w.end());
        std::sort(c.begin(), c.end());
        std::printf("%-34s n=%zu median %.2f ms, max %.2f ms (CPU median %.2f ms, max %.2f ms)\n", pszWhat,
                    w.size(), w[w.size() / 2], w.back(), c[c.size() / 2], c.back());
    }
};
// Times every paint of a widget.
class CPaintTimer : public QObject
{
public:
    CPaintTimer(QWidget& widget, SStats& stats, bool* pbPainted = nullptr)
        : m_widget(widget), m_stats(stats), m_pbPainted(pbPainted)
    {
        widget.installEventFilter(this);
    }
    ~CPaintTimer() override { m_widget.removeEventFilter(this); }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == &m_widget && pEvent->type() == QEvent::Paint)
        {
            // The paint is timed from here to the next event: the filter sees it before the widget.
            bool bResult = false;
            m_stats.Time(
                [&]
                {
                    m_widget.removeEventFilter(this);
                    bResult = QCoreApplication::sendEvent(&m_widget, pEvent);
                    m_widget.installEventFilter(this);
                });
            if (m_pbPainted)
                *m_pbPainted = true;
            return bResult;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QWidget& m_widget;
    SStats& m_stats;
    bool* m_pbPainted = nullptr;
};
// What kept the event loop busy: every event the application dispatches (and the paints sent
// from within one) is timed; the events between two turns of the probe timer are kept, and those
// of the longest gap are printed at the end with their wall and CPU times.
struct STimedEvent
{
    std::string strWhat;
    int nDepth = 0;
    double fWallMs = 0.0;
    double fCpuMs = 0.0;
    double fSystemMs = 0.0;
    long nPageFaults = 0;
    // For the entry that stands for the whole turn: the count of events of the outer level.
    long nEvents = 0;
};
// The system's part of this thread's CPU time, and its page faults.
void ThreadSystemUse(double& fSystemMs, long& nFaults)
{
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    fSystemMs =
        static_cast<double>(use.ru_stime.tv_sec) * 1e3 + static_cast<double>(use.ru_stime.tv_usec) / 1e3;
    nFaults = use.ru_minflt + use.ru_majflt;
}
struct SEventLog
{
    std::vector<STimedEvent> aSinceProbe;
    // Processor time and count of all events of the outer level since the probe's last turn (the
    // short ones are not kept): what is left of a turn's time ran between events.
    double fEventCpuSinceProbe = 0.0;
    int nEventsSinceProbe = 0;
    std::vector<STimedEvent> aWorstGap;
    double fWorstGapCpuMs = 0.0;
    // The turn that took the most processor time of the thread, its events and its wall time.
    std::vector<STimedEvent> aWorstCpuTurn;
    double fWorstCpuTurnWallMs = 0.0;
    // The same from the first turn after the window's first paint on.
    std::vector<STimedEvent> aWorstCpuTurnAfterFirst;
    double fCpuAtProbe = 0.0;
    // The system's part of the thread's time and its page faults at the probe's last turn.
    double fSystemAtProbe = 0.0;
    long nFaultsAtProbe = 0;
    // A step of the benchmark's own that is timed as an event of its own.
    template <class Step> void Time(const char* pszWhat, int nDepth, Step step)
    {
        const double fCpu = ThreadCpuMs();
        double fSystem = 0.0;
        long nFaults = 0;
        ThreadSystemUse(fSystem, nFaults);
        QElapsedTimer clock;
        clock.start();
        step();
        const double fWall = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double fCpuUsed = ThreadCpuMs() - fCpu;
        if (nDepth == 0)
        {
            fEventCpuSinceProbe += fCpuUsed;
            ++nEventsSinceProbe;
        }
        if (fWall >= 0.5)
        {
            double fSystemAfter = 0.0;
            long nFaultsAfter = 0;
            ThreadSystemUse(fSystemAfter, nFaultsAfter);
            aSinceProbe.push_back(
                {pszWhat, nDepth, fWall, fCpuUsed, fSystemAfter - fSystem, nFaultsAfter - nFaults});
        }
    }
};
SEventLog g_eventLog;
int g_nEventDepth = 0;

// What an event is, taken before its delivery: the receiver or the event may be gone after it (a
// deferred delete, a timer that deletes itself). Only what costs nothing is taken here; the text
// is made when the event is kept.
struct SEventTag
{
    const char* pszClass = "";
    QEvent::Type eType = QEvent::None;
    int nTimerInterval = -1;
    QString strName;
};
SEventTag TagEvent(const QObject* pReceiver, const QEvent* pEvent)
{
    SEventTag tag;
    tag.pszClass = pReceiver->metaObject()->className();
    tag.eType = pEvent->type();
    if (const auto* pTimer = qobject_cast<const QTimer*>(pReceiver))
        tag.nTimerInterval = pTimer->interval();
    else
        tag.strName = pReceiver->objectName();
    return tag;
}
std::string DescribeEvent(const SEventTag& tag)
{
    std::string str = tag.pszClass;
    if (tag.nTimerInterval >= 0)
    {
        str += ' ';
        str += std::to_string(tag.nTimerInterval);
        str += " ms";
    }
    else if (!tag.strName.isEmpty())
    {
        str += " '";
        str += tag.strName.toStdString();
        str += '\'';
    }
    str += ' ';
    if (const char* pszType = QMetaEnum::fromType<QEvent::Type>().valueToKey(tag.eType))
        str += pszType;
    else
        str += std::to_string(static_cast<int>(tag.eType));
    return str;
}

class CTimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (g_nEventDepth > 1)
            return QApplication::notify(pReceiver, pEvent);
        const SEventTag tag = TagEvent(pReceiver, pEvent);
        bool bResult = false;
        const int nDepth = g_nEventDepth++;
        g_eventLog.Time("", nDepth, [&] { bResult = QApplication::notify(pReceiver, pEvent); });
        --g_nEventDepth;
        if (!g_eventLog.aSinceProbe.empty() && g_eventLog.aSinceProbe.back().strWhat.empty())
            g_eventLog.aSinceProbe.back().strWhat = DescribeEvent(tag);
        return bResult;
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CTimedApplication app(argc, argv);
    long long nValues = 40'000'000LL;
    int iXMeasurand = AXIS_MEASURAND_TIME;
    QString strPicture;
    bool bSizedForAll = false;
    long long nChunkSamples = kChunkSamples;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--x") == 0 && i + 1 < argc)
        {
            const std::string strX = argv[++i];
            if (strX.size() == 1 && std::toupper(strX[0]) >= 'A' && std::toupper(strX[0]) <= 'D')
                iXMeasurand = AXIS_MEASURAND_CHANNEL_A + (std::toupper(strX[0]) - 'A');
            else if (strX != "time")
            {
                std::fprintf(stderr, "--x takes time, A, B, C or D\n");
                return 2;
            }
        }
        else if (std::strcmp(argv[i], "--chunk") == 0 && i + 1 < argc)
        {
            nChunkSamples = std::max(1LL, std::atoll(argv[++i]));
        }
        else if (std::strcmp(argv[i], "--sized") == 0)
        {
            bSizedForAll = true;
        }
        else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc)
        {
            strPicture = QString::fromLocal8Bit(argv[++i]);
        }
        else
        {
            nValues = std::atoll(argv[i]);
        }
    }
    const long long nSamples = nValues / kCurves;

    CBenchHost host;
    host.iXMeasurand = iXMeasurand;
    CAFormDiagram form;
    form.SetHost(&host);
    // The diagram window inside the form is 1000 pixels wide; the chart spans it.
    form.resize(1000 + 19, 600 + 19);
    form.OnInitialUpdate(nullptr);
    form.show();
    const bool abInUse[6] = {true, true, true, true, false, false};
    SStats sizing;
    bool bSized = false;
    sizing.Time(
        [&]
        {
            bSized = form.ReallocateStorage(
                bSizedForAll ? static_cast<int>(std::min<long long>(nSamples + 2, 2'000'000'000LL))
                             : kProgramStartPoints,
                abInUse);
        });
    if (!bSized)
        return 1;
    form.MapChannelsToCurves();
    if (!form.StartGraph(true))
        return 1;

    CXGraph& chart = *form.GraphWnd()->Graph();
    const bool bChannelOnX = iXMeasurand != AXIS_MEASURAND_TIME;
    std::printf("chart %d x %d pixels, %lld values of %d channels, X axis: %s\n", chart.width(),
                chart.height(), nSamples * kCurves, kCurves,
                bChannelOnX ? QStringLiteral("channel %1")
                                  .arg(QChar('A' + iXMeasurand - AXIS_MEASURAND_CHANNEL_A))
                                  .toLatin1()
                                  .constData()
                            : "time");

    // The event loop's turns: a probe timer that should fire every millisecond; the longest gap
    // between two of its turns is the longest time anything kept the loop busy.
    QElapsedTimer probeClock;
    probeClock.start();
    qint64 nLastProbeNs = 0;
    double fLongestStallMs = 0.0;
    // The most processor time the thread spent between two turns: the part of a stall that is
    // the program's own work, not waiting for a core.
    double fMostCpuInAGapMs = 0.0;
    // The same from the first turn after the chart's first paint on.
    bool bFirstPaintDone = false;
    bool bAfterFirstPaint = false;
    double fLongestStallAfterFirstMs = 0.0;
    double fMostCpuAfterFirstMs = 0.0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout,
                     [&]
                     {
                         const qint64 nNow = probeClock.nsecsElapsed();
                         const double fGap = static_cast<double>(nNow - nLastProbeNs) / 1e6;
                         const double fCpu = ThreadCpuMs();
                         // The events kept, and a last entry (depth -1) with the count and the
                         // processor time of all events of the outer level and the time between.
                         const auto turnEvents = [&]
                         {
                             std::vector<STimedEvent> a = g_eventLog.aSinceProbe;
                             STimedEvent all;
                             all.nDepth = -1;
                             all.fCpuMs = g_eventLog.fEventCpuSinceProbe;
                             all.fWallMs = fCpu - g_eventLog.fCpuAtProbe - g_eventLog.fEventCpuSinceProbe;
                             all.nEvents = g_eventLog.nEventsSinceProbe;
                             double fSystem = 0.0;
                             long nFaults = 0;
                             ThreadSystemUse(fSystem, nFaults);
                             all.fSystemMs = fSystem - g_eventLog.fSystemAtProbe;
                             all.nPageFaults = nFaults - g_eventLog.nFaultsAtProbe;
                             a.push_back(all);
                             return a;
                         };
                         if (fCpu - g_eventLog.fCpuAtProbe > fMostCpuInAGapMs)
                         {
                             fMostCpuInAGapMs = fCpu - g_eventLog.fCpuAtProbe;
                             g_eventLog.aWorstCpuTurn = turnEvents();
                             g_eventLog.fWorstCpuTurnWallMs = fGap;
                         }
                         if (bAfterFirstPaint)
                         {
                             fLongestStallAfterFirstMs = std::max(fLongestStallAfterFirstMs, fGap);
                             if (fCpu - g_eventLog.fCpuAtProbe > fMostCpuAfterFirstMs)
                             {
                                 fMostCpuAfterFirstMs = fCpu - g_eventLog.fCpuAtProbe;
                                 g_eventLog.aWorstCpuTurnAfterFirst = turnEvents();
                             }
                         }
                         bAfterFirstPaint = bFirstPaintDone;
                         if (fGap > fLongestStallMs)
                         {
                             fLongestStallMs = fGap;
                             g_eventLog.aWorstGap = turnEvents();
                             g_eventLog.fWorstGapCpuMs = fCpu - g_eventLog.fCpuAtProbe;
                         }
                         g_eventLog.aSinceProbe.clear();
                         g_eventLog.fEventCpuSinceProbe = 0.0;
                         g_eventLog.nEventsSinceProbe = 0;
                         g_eventLog.fCpuAtProbe = fCpu;
                         ThreadSystemUse(g_eventLog.fSystemAtProbe, g_eventLog.nFaultsAtProbe);
                         nLastProbeNs = nNow;
                     });
    // And the chart's own paints, each timed.
    SStats paintsWhileRecording;
    CPaintTimer paintTimer(chart, paintsWhileRecording, &bFirstPaintDone);

    // The refreshes run from the form's own timer meanwhile; besides, the same step is run and timed
    // from here at regular counts.
    SStats refreshes;
    QElapsedTimer appendClock;
    qint64 nAppendNs = 0;
    long long nDone = 0;
    const std::array<uint8_t, kChannelCount> abPresent{1, 1, 1, 1, 0, 0};
    QEventLoop recording;
    QTimer appender;
    appender.setInterval(0);
    QObject::connect(&appender, &QTimer::timeout,
                     [&]
                     {
                         // A chunk of samples as the receive path would hand them over, then back to
                         // the event loop, where the refresh timer may fire.
                         const long long nChunk = std::min<long long>(nChunkSamples, nSamples - nDone);
                         appendClock.start();
                         g_eventLog.Time("appending a chunk", 1,
                                         [&]
                                         {
                                             for (long long i = 0; i < nChunk; ++i)
                                             {
                                                 const double t = static_cast<double>(nDone + i) * kInterval;
                                                 const std::array<double, kChannelCount> adValue{
                                                     100.0 * std::sin(t * 0.05) + t * 0.01,
                                                     50.0 + t * 0.002,
                                                     std::fmod(t, 10.0),
                                                     -t * 0.001,
                                                     0.0,
                                                     0.0};
                                                 form.AddSample(adValue, true, abPresent, 0, -1.0);
                                             }
                                         });
                         nAppendNs += appendClock.nsecsElapsed();
                         nDone += nChunk;
                         if (nDone % 1'000'000 < nChunkSamples)
                         {
                             // Every million samples one refresh is also taken, so the figures
                             // cover the whole growth and not only the timer's moments; in a turn
                             // of the event loop of its own, as the form's timer runs it.
                             QTimer::singleShot(
                                 0, &form,
                                 [&]
                                 {
                                     g_eventLog.Time(
                                         "refresh taken by the benchmark", 1,
                                         [&]
                                         { refreshes.Time([&] { form.UpdateView(EViewRefresh::Timer); }); });
                                 });
                         }
                         if (nDone >= nSamples)
                         {
                             appender.stop();
                             recording.quit();
                         }
                     });
    appender.start();
    nLastProbeNs = probeClock.nsecsElapsed();
    g_eventLog.fCpuAtProbe = ThreadCpuMs();
    ThreadSystemUse(g_eventLog.fSystemAtProbe, g_eventLog.nFaultsAtProbe);
    probe.start();
    // A loop of its own: quitting the application's loop would close the form, and the repaints at
    // the end would then paint a hidden chart.
    recording.exec();
    // What the last refreshes left to do (a picture drawn in steps) runs out in the event loop.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    probe.stop();

    std::printf("append: %.1f ns per value (%.2f s for all)\n",
                static_cast<double>(nAppendNs) / (nSamples * kCurves), nAppendNs / 1e9);
    sizing.Print("sizing the store");
    refreshes.Print("refresh (scroll over newest 60 s)");

    // Repaints of the finished recording at 1000 pixels: the newest minute as the scroll mode
    // shows it, and the whole recording.
    auto timePaints = [&](const char* pszWhat)
    {
        SStats paints;
        for (int i = 0; i < 15; ++i)
        {
            paints.Time(
                [&]
                {
                    chart.Invalidate();
                    chart.PaintToSnapshot();
                });
        }
        paints.Print(pszWhat);
    };
    form.UpdateView(EViewRefresh::Timer);
    timePaints("repaint, newest 60 s");
    // The last refresh of a recording shows all of it and fits every curve's axes; the same full
    // refresh runs on the timer while the recording is shorter than the scroll window.
    SStats finals;
    for (int i = 0; i < 5; ++i)
    {
        finals.Time([&] { form.UpdateView(EViewRefresh::Final); });
    }
    finals.Print("full refresh, whole recording");
    timePaints("repaint, whole recording");
    paintsWhileRecording.Print("paint while recording");
    if (!strPicture.isEmpty())
        form.grab().save(strPicture);
    // What ran in the longest gap and in the turn of most processor time, longest first (depth 1:
    // within the event above it).
    const auto printEvents = [](const std::vector<STimedEvent>& aEvents)
    {
        std::vector<STimedEvent> a;
        const STimedEvent* pAll = nullptr;
        for (const STimedEvent& e : aEvents)
        {
            if (e.nDepth < 0)
                pAll = &e;
            else
                a.push_back(e);
        }
        std::stable_sort(a.begin(), a.end(),
                         [](const STimedEvent& l, const STimedEvent& r) { return l.fWallMs > r.fWallMs; });
        double fSum = 0.0;
        for (const STimedEvent& e : a)
            fSum += e.nDepth == 0 ? e.fWallMs : 0.0;
        std::printf("events in it (top level) %.1f ms:\n", fSum);
        if (pAll)
            std::printf("  all %ld events of the outer level: CPU %.2f ms; CPU between events %.2f ms; the "
                        "whole turn's system part %.1f ms, %ld page faults\n",
                        pAll->nEvents, pAll->fCpuMs, pAll->fWallMs, pAll->fSystemMs, pAll->nPageFaults);
        for (std::size_t i = 0; i < std::min<std::size_t>(a.size(), 6); ++i)
            std::printf("  %s%-50s %.2f ms (CPU %.2f ms, of it system %.1f ms, %ld page faults)\n",
                        a[i].nDepth ? "  within: " : "", a[i].strWhat.c_str(), a[i].fWallMs, a[i].fCpuMs,
                        a[i].fSystemMs, a[i].nPageFaults);
    };
    std::printf("longest gap: %.1f ms, thread CPU %.1f ms; ", fLongestStallMs, g_eventLog.fWorstGapCpuMs);
    printEvents(g_eventLog.aWorstGap);
    std::printf("longest turn: thread CPU %.1f ms, wall %.1f ms; ", fMostCpuInAGapMs,
                g_eventLog.fWorstCpuTurnWallMs);
    printEvents(g_eventLog.aWorstCpuTurn);
    std::printf("longest turn after the window's first paint: thread CPU %.1f ms; ", fMostCpuAfterFirstMs);
    printEvents(g_eventLog.aWorstCpuTurnAfterFirst);
    std::printf("most thread CPU time between two turns of the event loop: %.1f ms\n", fMostCpuInAGapMs);
    std::printf(
        "after the window's first paint: longest stall %.1f ms, most thread CPU between two turns %.1f ms\n",
        fLongestStallAfterFirstMs, fMostCpuAfterFirstMs);
    std::printf("longest_turn_cpu_ms=%.1f\n", fMostCpuInAGapMs);
    // Last: the longest stall of the event loop while the recording ran.
    std::printf("longest_event_loop_stall_ms=%.1f\n", fLongestStallMs);
    return 0;
}
