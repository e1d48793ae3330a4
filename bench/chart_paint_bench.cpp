// Painting a long recording: every kind of curve the chart and the diagram offer, 10 million
// points in a chart 1000 pixels wide, one line per kind with the milliseconds of a full paint
// (the kept picture, axes and curves, drawn anew). The chart must stay fluid: a full paint under
// 16 ms.
//
// Curves in time order are painted after a change of the visible time range (one to thirty
// minutes moving over the recording, and the whole of it), so nothing of the last paint helps.
// Curves against a channel (X not in time order) are painted as the diagram paints them while a
// recording runs: the points that arrived since the last paint (5000, a second at 5000 values
// per second) are added and the whole picture is drawn anew; their line also gives the time to
// draw the whole curve after a change of the axes ("anew_ms"), which the chart spreads over
// several paints of a budget of 4 ms, the diagram's (--budget MS another; their number and the
// longest of them, wall and CPU time, are given too).
//
// An overlay paint (a mouse move, which only redraws what lies on top of the kept picture) must
// stay under 2 ms.
//
//   build/<preset>/bench/bench_chart_paint [--runs N] [--kind KIND] [--budget MS] [--reference FILE]
//
// FILE holds lines "<kind> <ms>" of another program painting the same curves; each line then
// ends with the ratio of the two times.
#include "chart/XGraph.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kPoints = 10'000'000;
constexpr int kWidth = 1000;
constexpr int kHeight = 600;
// Points that arrive between two paints of a curve against a channel.
constexpr int kArrivals = 5000;

// A recording at 5000 values per second starting on a working day, as date-times.
const std::vector<TDataPoint>& Recording()
{
    static const std::vector<TDataPoint> points = []
    {
        std::vector<TDataPoint> data(kPoints);
        const double fStart = 46000.375;
        const double fStep = 1.0 / 5000.0 / 86400.0;
        for (int i = 0; i < kPoints; ++i)
        {
            const double t = i / 5000.0;
            data[static_cast<std::size_t>(i)] = {fStart + i * fStep, 120.0 * std::sin(t * 0.7) +
                                                                         15.0 * std::sin(t * 31.0) +
                                                                         3.0 * std::sin(i * 0.9)};
        }
        return data;
    }();
    return points;
}

// The same recording 40 lower: the curve a fill reaches.
const std::vector<TDataPoint>& LowerRecording()
{
    static const std::vector<TDataPoint> points = []
    {
        std::vector<TDataPoint> data = Recording();
        for (TDataPoint& p : data)
            p.fY -= 40.0;
        return data;
    }();
    return points;
}

// One channel against another, both sampled at 5000 values per second with a ripple of a few
// pixels from value to value: nearly every point is a drawn point.
const std::vector<TDataPoint>& ChannelAgainstChannel()
{
    static const std::vector<TDataPoint> points = []
    {
        std::vector<TDataPoint> data(kPoints);
        for (int i = 0; i < kPoints; ++i)
        {
            const double t = i / 5000.0;
            data[static_cast<std::size_t>(i)] = {
                120.0 * std::sin(t * 0.7) + 15.0 * std::sin(t * 31.0) + 3.0 * std::sin(i * 0.9),
                80.0 * std::cos(t * 0.5) + 10.0 * std::sin(t * 17.0) + 2.0 * std::sin(i * 1.3)};
        }
        return data;
    }();
    return points;
}

enum class EKind
{
    Time,
    Dashed,
    Dotted,
    FilledToSerie,
    Markers,
    ChannelOnX,
    ChannelOnXDashed,
    ChannelOnXDotted,
    ChannelOnXDots,
};

struct SKind
{
    EKind eKind;
    const char* pszName;
};

constexpr SKind kKinds[] = {
    {EKind::Time, "time"},
    {EKind::Dashed, "dashed"},
    {EKind::Dotted, "dotted"},
    {EKind::FilledToSerie, "filled_to_serie"},
    {EKind::Markers, "markers"},
    {EKind::ChannelOnX, "xy"},
    {EKind::ChannelOnXDashed, "xy_dashed"},
    {EKind::ChannelOnXDotted, "xy_dotted"},
    {EKind::ChannelOnXDots, "xy_dots"},
};

bool AgainstChannel(EKind e)
{
    return e == EKind::ChannelOnX || e == EKind::ChannelOnXDashed || e == EKind::ChannelOnXDotted ||
           e == EKind::ChannelOnXDots;
}

std::unique_ptr<CXGraph> MakeChart(EKind eKind, int nCount)
{
    auto pGraph = std::make_unique<CXGraph>();
    pGraph->resize(kWidth, kHeight);
    pGraph->m_bShowLegend = false;
    const std::vector<TDataPoint>& points = AgainstChannel(eKind) ? ChannelAgainstChannel() : Recording();
    pGraph->SetData(points.data(), nCount, 0, 0, 0, true);
    CXGraphDataSerie& serie = pGraph->GetSerie(0);
    serie.m_strLabel = QStringLiteral("Drehmoment");
    if (!AgainstChannel(eKind))
    {
        CXGraphAxis& xAxis = pGraph->GetXAxis(0);
        xAxis.m_bDateTime = true;
        xAxis.m_strDisplayFormat = QStringLiteral("%H:%M:%S");
    }
    switch (eKind)
    {
    case EKind::Dashed:
    case EKind::ChannelOnXDashed:
        serie.m_ePenStyle = EPenStyle::Dash;
        break;
    case EKind::Dotted:
    case EKind::ChannelOnXDotted:
        serie.m_ePenStyle = EPenStyle::Dot;
        break;
    case EKind::FilledToSerie:
    {
        const std::vector<TDataPoint>& lower = LowerRecording();
        pGraph->SetData(lower.data(), kPoints, 1, 0, 0, false);
        serie.m_bFill = true;
        serie.m_nFillTo = 1;
        serie.m_crFill = RGB(120, 200, 255);
        pGraph->GetYAxis(0).SetRange(-200.0, 160.0);
        break;
    }
    case EKind::Markers:
        serie.m_bShowMarkers = true;
        serie.m_eMarkerKind = ESerieMarkerKind::Symbol;
        serie.m_nMarkerSymbol = 2;
        break;
    case EKind::ChannelOnXDots:
        serie.m_eDrawMode = ESerieDrawMode::Dots;
        break;
    default:
        break;
    }
    pGraph->Invalidate();
    return pGraph;
}

struct SFigures
{
    std::vector<double> afMs;

    double Median() const
    {
        std::vector<double> v = afMs;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
    double Min() const { return afMs.empty() ? 0.0 : *std::min_element(afMs.begin(), afMs.end()); }
    double Max() const { return afMs.empty() ? 0.0 : *std::max_element(afMs.begin(), afMs.end()); }
};

// CPU time of the calling thread, ms.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class Step> double TimeMs(Step step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Full paints after a change of the visible time range.
SFigures PaintTimeOrdered(EKind eKind, int nRuns, bool& bOk)
{
    std::unique_ptr<CXGraph> pGraph = MakeChart(eKind, kPoints);
    // The first paint learns the curve's order once; the figures are of the paints after it.
    pGraph->PaintToSnapshot();
    const std::vector<TDataPoint>& points = Recording();
    const double fFirst = points.front().fX;
    const double fLast = points.back().fX;
    const double fMinute = 1.0 / 1440.0;
    SFigures figures;
    const int nRebuilds = pGraph->GetBaseRebuildCount();
    for (int n = 1; n <= nRuns; ++n)
    {
        const int k = n % 8;
        double fFrom = fFirst;
        double fTo = fLast;
        if (k != 7)
        {
            const double fWidth = fMinute * (1 + 4 * k);
            fFrom = fFirst + (fLast - fFirst - fWidth) * ((n * 37) % 100) / 100.0;
            fTo = fFrom + fWidth;
        }
        figures.afMs.push_back(TimeMs(
            [&]
            {
                pGraph->GetXAxis(0).SetCurrentRange(fFrom, fTo, 0.0);
                pGraph->PaintToSnapshot();
            }));
    }
    bOk = pGraph->GetBaseRebuildCount() - nRebuilds == nRuns && pGraph->GetSerie(0).LastDrawSearchedColumns();
    return figures;
}

// A curve against a channel drawn anew after a change of the axes: all at once, and in the chart's
// steps (their number, wall and CPU time in total, and the longest of them).
struct SAnew
{
    double fAtOnceMs = 0.0;
    int nSteps = 0;
    double fStepsMs = 0.0;
    double fStepsCpuMs = 0.0;
    double fLongestStepMs = 0.0;
    double fLongestStepCpuMs = 0.0;
    // Which step it was (1 the first).
    int nLongestStep = 0;
};

// Full paints while points arrive, and the whole curve drawn anew after a change of the axes.
SFigures PaintAgainstChannel(EKind eKind, int nRuns, int nBudgetMs, SAnew& anew, bool& bOk)
{
    const int nStart = kPoints - nRuns * kArrivals;
    std::unique_ptr<CXGraph> pGraph = MakeChart(eKind, nStart);
    CXGraphDataSerie& serie = pGraph->GetSerie(0);
    // The axes as the diagram keeps them during a recording: wider than the values, so that new
    // points do not move them.
    pGraph->GetXAxis(0).SetRange(-200.0, 200.0);
    pGraph->GetYAxis(0).SetRange(-120.0, 120.0);

    // Drawn anew after a change of the axes, all at once and in the chart's steps.
    pGraph->SetPaintBudget(0);
    anew = SAnew{};
    anew.fAtOnceMs = TimeMs([&] { pGraph->PaintToSnapshot(); });
    pGraph->SetPaintBudget(nBudgetMs);
    pGraph->GetXAxis(0).SetRange(-150.0, 150.0);
    do
    {
        const double fCpu = ThreadCpuMs();
        const double fStepMs = TimeMs([&] { pGraph->PaintStepToSnapshot(); });
        const double fStepCpuMs = ThreadCpuMs() - fCpu;
        anew.fStepsMs += fStepMs;
        anew.fStepsCpuMs += fStepCpuMs;
        anew.fLongestStepMs = std::max(anew.fLongestStepMs, fStepMs);
        ++anew.nSteps;
        if (fStepCpuMs > anew.fLongestStepCpuMs)
        {
            anew.fLongestStepCpuMs = fStepCpuMs;
            anew.nLongestStep = anew.nSteps;
        }
    } while (!pGraph->IsDrawingComplete() && anew.nSteps < 100000);

    const std::vector<TDataPoint>& points = ChannelAgainstChannel();
    SFigures figures;
    const int nRebuilds = pGraph->GetBaseRebuildCount();
    for (int n = 1; n <= nRuns; ++n)
    {
        figures.afMs.push_back(TimeMs(
            [&]
            {
                pGraph->SetData(points.data(), nStart + n * kArrivals, 0, 0, 0, false);
                pGraph->Invalidate();
                pGraph->PaintToSnapshot();
            }));
    }
    bOk = pGraph->GetBaseRebuildCount() - nRebuilds == nRuns && serie.LastDrawKeptPicture() &&
          serie.GetCount() == kPoints && pGraph->IsDrawingComplete();
    return figures;
}

// The mouse moves over the plot while a value is shown beside it.
SFigures PaintOverlay(int nRuns, bool& bOk)
{
    std::unique_ptr<CXGraph> pGraph = MakeChart(EKind::Time, kPoints);
    pGraph->PaintToSnapshot();
    pGraph->m_bShowEditValue = true;
    pGraph->PaintToSnapshot();
    const int nRebuilds = pGraph->GetBaseRebuildCount();
    SFigures figures;
    for (int n = 1; n <= nRuns; ++n)
    {
        pGraph->m_ptMouse = QPoint(100 + (n * 13) % 800, 50 + (n * 7) % 400);
        pGraph->m_fEditValue = n * 0.25;
        figures.afMs.push_back(TimeMs(
            [&]
            {
                pGraph->RedrawOverlay();
                pGraph->PaintToSnapshot();
            }));
    }
    bOk = pGraph->GetBaseRebuildCount() == nRebuilds;
    return figures;
}

std::map<std::string, double> ReadReference(const char* pszPath)
{
    std::map<std::string, double> reference;
    std::ifstream file(pszPath);
    std::string strKind;
    double fMs = 0.0;
    while (file >> strKind >> fMs)
        reference[strKind] = fMs;
    return reference;
}
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    int nRuns = 20;
    // The diagram's budget per paint for a picture drawn in steps.
    int nBudgetMs = 4;
    std::string strOnly;
    std::map<std::string, double> reference;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--runs") == 0)
            nRuns = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--reference") == 0)
            reference = ReadReference(argv[i + 1]);
        else if (std::strcmp(argv[i], "--kind") == 0)
            strOnly = argv[i + 1];
        else if (std::strcmp(argv[i], "--budget") == 0)
            nBudgetMs = std::max(1, std::atoi(argv[i + 1]));
    }

    std::printf("%d points, chart %d x %d pixels, %d paints per kind (ms: median, min, max)\n", kPoints,
                kWidth, kHeight, nRuns);
    int nFailed = 0;
    for (const SKind& kind : kKinds)
    {
        if (!strOnly.empty() && strOnly != kind.pszName)
            continue;
        bool bOk = false;
        SAnew anew;
        const bool bChannel = AgainstChannel(kind.eKind);
        const SFigures figures = bChannel ? PaintAgainstChannel(kind.eKind, nRuns, nBudgetMs, anew, bOk)
                                          : PaintTimeOrdered(kind.eKind, nRuns, bOk);
        std::printf("%-16s full_paint_ms=%.2f (min %.2f, max %.2f)", kind.pszName, figures.Median(),
                    figures.Min(), figures.Max());
        if (bChannel)
            std::printf(" anew_ms=%.0f anew_steps_ms=%.0f (CPU %.0f ms, in %d paints, longest %.1f ms, "
                        "longest_step_cpu_ms=%.1f, step %d; budget %d ms)",
                        anew.fAtOnceMs, anew.fStepsMs, anew.fStepsCpuMs, anew.nSteps, anew.fLongestStepMs,
                        anew.fLongestStepCpuMs, anew.nLongestStep, nBudgetMs);
        const auto it = reference.find(kind.pszName);
        if (it != reference.end() && it->second > 0.0)
        {
            std::printf(" reference_ms=%.2f vs_reference=%.3f", it->second, figures.Median() / it->second);
            // Drawn anew in steps against the other program's full paint after the same change.
            if (bChannel)
                std::printf(" anew_vs_reference=%.3f", anew.fStepsMs / it->second);
        }
        if (!bOk)
        {
            std::printf(" FAILED: the curve was not drawn the quick way");
            ++nFailed;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    bool bOk = false;
    const SFigures overlay = PaintOverlay(nRuns * 5, bOk);
    std::printf("%-16s paint_ms=%.3f (min %.3f, max %.3f)%s\n", "overlay", overlay.Median(), overlay.Min(),
                overlay.Max(), bOk ? "" : " FAILED: a mouse move drew the kept picture anew");
    return nFailed == 0 && bOk ? 0 : 1;
}
