// Painting a long recording: one time curve of 10 million points in a chart 1000 pixels wide.
// "Full" paints follow a change of the visible time range, so the kept picture (axes, curve) is
// drawn anew every time; "Overlay" paints follow a mouse move, which only redraws what lies on top
// of the kept picture. The chart must stay fluid: a full paint under 16 ms, an overlay paint under
// 2 ms. The time per iteration is the time of one paint.
#include "chart/XGraph.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kPoints = 10'000'000;
constexpr int kWidth = 1000;
constexpr int kHeight = 600;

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

std::unique_ptr<CXGraph> MakeChart()
{
    auto pGraph = std::make_unique<CXGraph>();
    pGraph->resize(kWidth, kHeight);
    pGraph->m_bShowLegend = false;
    const std::vector<TDataPoint>& points = Recording();
    pGraph->SetData(points.data(), kPoints, 0, 0, 0, true);
    CXGraphAxis& xAxis = pGraph->GetXAxis(0);
    xAxis.m_bDateTime = true;
    xAxis.m_strDisplayFormat = QStringLiteral("%H:%M:%S");
    pGraph->GetSerie(0).m_strLabel = QStringLiteral("Drehmoment");
    pGraph->Invalidate();
    // The first paint learns the curve's order once; the benchmark measures the paints after it.
    pGraph->PaintToSnapshot();
    return pGraph;
}

// Visible windows of one to thirty minutes moving over the recording, and the whole of it.
void BM_FullPaintAfterRangeChange(benchmark::State& state)
{
    std::unique_ptr<CXGraph> pGraph = MakeChart();
    const std::vector<TDataPoint>& points = Recording();
    const double fFirst = points.front().fX;
    const double fLast = points.back().fX;
    const double fMinute = 1.0 / 1440.0;
    int n = 0;
    for (auto _ : state)
    {
        const int k = n++ % 8;
        double fFrom = fFirst;
        double fTo = fLast;
        if (k != 7)
        {
            const double fWidth = fMinute * (1 + 4 * k);
            fFrom = fFirst + (fLast - fFirst - fWidth) * ((n * 37) % 100) / 100.0;
            fTo = fFrom + fWidth;
        }
        pGraph->GetXAxis(0).SetCurrentRange(fFrom, fTo, 0.0);
        benchmark::DoNotOptimize(pGraph->PaintToSnapshot().constBits());
    }
    if (pGraph->GetBaseRebuildCount() < state.iterations())
        state.SkipWithError("a range change did not draw the kept picture anew");
    if (!pGraph->GetSerie(0).LastDrawSearchedColumns())
        state.SkipWithError("the curve was drawn by walking every point");
}

// The mouse moves over the plot while a value is shown beside it.
void BM_OverlayPaintAfterMouseMove(benchmark::State& state)
{
    std::unique_ptr<CXGraph> pGraph = MakeChart();
    pGraph->m_bShowEditValue = true;
    const int nRebuilds = pGraph->GetBaseRebuildCount();
    int n = 0;
    for (auto _ : state)
    {
        ++n;
        pGraph->m_ptMouse = QPoint(100 + (n * 13) % 800, 50 + (n * 7) % 400);
        pGraph->m_fEditValue = n * 0.25;
        pGraph->RedrawOverlay();
        benchmark::DoNotOptimize(pGraph->PaintToSnapshot().constBits());
    }
    if (pGraph->GetBaseRebuildCount() != nRebuilds)
        state.SkipWithError("a mouse move drew the kept picture anew");
}

BENCHMARK(BM_FullPaintAfterRangeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayPaintAfterMouseMove)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
