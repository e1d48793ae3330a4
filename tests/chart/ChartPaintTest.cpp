// The chart's painting: axis layout, legend, the series' drawing modes, markers and fill, the
// kept picture under the overlay, and the column search drawing exactly what the full walk draws.
#include "chart/XGraph.h"
#include "tests/chart/RecordingDC.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

COLORREF PixelAt(const QImage& image, int x, int y)
{
    return FromQColor(QColor(image.pixel(x, y)));
}

// Pixels of one colour in a rectangle.
int CountColour(const QImage& image, const SRect& rc, COLORREF cr)
{
    int n = 0;
    for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, image.height()); ++y)
        for (int x = std::max(rc.left, 0); x < std::min(rc.right, image.width()); ++x)
            n += PixelAt(image, x, y) == cr ? 1 : 0;
    return n;
}

// A chart of the given size without legend, fixed steps so that drawing keeps the ranges.
struct ChartFixture
{
    CXGraph graph;
    std::vector<TDataPoint> points;

    explicit ChartFixture(int nWidth = 600, int nHeight = 400)
    {
        graph.resize(nWidth, nHeight);
        graph.m_bShowLegend = false;
    }
    CXGraphDataSerie& Add(std::vector<TDataPoint> data, double fYMin = -10, double fYMax = 10)
    {
        points = std::move(data);
        const int n = graph.GetSerieCount();
        graph.SetData(points.data(), static_cast<int>(points.size()), n, 0, 0, true);
        graph.GetYAxis(0).SetRange(fYMin, fYMax);
        // Steps fixed, so that drawing keeps the ranges; no series boxes beside the axes, which
        // reach into the plot.
        for (CXGraphAxis* pAxis : {&graph.GetXAxis(0), &graph.GetYAxis(0)})
        {
            pAxis->m_bAutoStep = false;
            pAxis->m_bShowSerieMarkers = false;
        }
        return graph.GetSerie(n);
    }
    int Row(double y) { return graph.GetYAxis(0).ValueToPixelCoord(y); }
    int Column(double x) { return graph.GetXAxis(0).ValueToPixelCoord(x); }
};

std::vector<TDataPoint> Flat(int n, double y, double fXMax = 10.0)
{
    std::vector<TDataPoint> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = {fXMax * i / (n - 1), y};
    return points;
}
} // namespace

TEST(ChartPaint, AutomaticYAxesAlternateAndInvisibleAxesTakeNoSpace)
{
    ChartFixture f;
    const std::vector<TDataPoint> points = Flat(10, 1.0);
    for (int i = 0; i < 3; ++i)
        f.graph.SetData(points.data(), 10, i, 0, i, true);
    f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetYAxis(0).m_ePlacement, EAxisPlacement::Left);
    EXPECT_EQ(f.graph.GetYAxis(1).m_ePlacement, EAxisPlacement::Right);
    EXPECT_EQ(f.graph.GetYAxis(2).m_ePlacement, EAxisPlacement::Left);
    const SRect rcWithAll = f.graph.GetPlotRect();
    // The left axes stand one after the other, the plot starts just right of the last one.
    EXPECT_LT(f.graph.GetYAxis(0).m_nOriginX, f.graph.GetYAxis(2).m_nOriginX);
    EXPECT_EQ(f.graph.GetYAxis(2).m_nOriginX + 1, rcWithAll.left);
    EXPECT_EQ(f.graph.GetYAxis(1).m_nOriginX, rcWithAll.right);
    EXPECT_EQ(f.graph.GetXAxis(0).m_nOriginY, rcWithAll.bottom);
    EXPECT_EQ(f.graph.GetYAxis(0).m_nOriginY, rcWithAll.bottom);

    f.graph.GetYAxis(2).m_bVisible = false;
    f.graph.Invalidate();
    f.graph.PaintToSnapshot();
    const SRect rcWithout = f.graph.GetPlotRect();
    EXPECT_LT(rcWithout.left, rcWithAll.left);
    // Still placed: at the running left edge, where the visible axis before it ended.
    EXPECT_EQ(f.graph.GetYAxis(2).m_nOriginX, f.graph.GetYAxis(0).m_nOriginX);
    EXPECT_EQ(f.graph.GetXAxis(0).m_nOriginX + 1, rcWithout.left);
}

TEST(ChartPaint, LegendPlacesItsBoxAndNamesEveryVisibleSeries)
{
    struct Case
    {
        const char* name;
        bool bShow;
        int nPos;
    };
    const Case cases[] = {{"off", false, 1}, {"left", true, 0}, {"right", true, 1}, {"other", true, 2}};
    SRect rcOff;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChartFixture f(700, 400);
        const std::vector<TDataPoint> points = Flat(10, 1.0);
        for (int i = 0; i < 3; ++i)
            f.graph.SetData(points.data(), 10, i, 0, 0, true);
        f.graph.GetSerie(1).m_bVisible = false;
        f.graph.GetSerie(0).m_strLabel = QStringLiteral("Drehmoment");
        f.graph.m_bShowLegend = c.bShow;
        f.graph.m_nLegendPos = c.nPos;
        const QImage picture = f.graph.PaintToSnapshot();
        const SRect rcPlot = f.graph.GetPlotRect();
        if (!c.bShow)
        {
            rcOff = rcPlot;
            EXPECT_TRUE(f.graph.m_aLegendHits.empty());
            continue;
        }
        if (c.nPos == 2)
        {
            EXPECT_EQ(rcPlot, rcOff);
            EXPECT_TRUE(f.graph.m_aLegendHits.empty());
            continue;
        }
        EXPECT_EQ(rcPlot.right < rcOff.right, c.nPos == 1);
        EXPECT_EQ(rcPlot.left > rcOff.left, c.nPos == 0);
        ASSERT_EQ(f.graph.m_aLegendHits.size(), 2u);
        EXPECT_EQ(f.graph.m_aLegendHits[0].pSerie, &f.graph.GetSerie(0));
        EXPECT_EQ(f.graph.m_aLegendHits[1].pSerie, &f.graph.GetSerie(2));
        // The colour sample of each line is filled with its series' colour.
        for (const LegendHit& hit : f.graph.m_aLegendHits)
        {
            const int y = (hit.rc.top + hit.rc.bottom) / 2;
            EXPECT_EQ(PixelAt(picture, hit.rc.left + 5, y), hit.pSerie->m_crColor);
        }
        EXPECT_EQ(f.graph.m_aLegendHits[1].rc.top, f.graph.m_aLegendHits[0].rc.bottom);
    }
}

TEST(ChartPaint, SeriesDrawModesAndColours)
{
    ChartFixture f;
    CXGraphDataSerie& serie = f.Add(Flat(5, 2.0));
    serie.m_crColor = kRed;
    QImage picture = f.graph.PaintToSnapshot();
    const SRect rcPlot = f.graph.GetPlotRect();
    const int nRow = f.Row(2.0);
    const SRect rcRow{rcPlot.left, nRow, rcPlot.right, nRow + 1};
    // Lines: the whole row between the first and the last point.
    EXPECT_GE(CountColour(picture, rcRow, kRed), f.Column(10.0) - f.Column(0.0) - 1);
    EXPECT_EQ(PixelAt(picture, (f.Column(2.5) + f.Column(5.0)) / 2, nRow - 3), f.graph.m_crPlotArea);

    // Dots: a circle around each point and nothing between them.
    serie.m_eDrawMode = ESerieDrawMode::Dots;
    serie.m_nLineWidth = 2;
    f.graph.Invalidate();
    picture = f.graph.PaintToSnapshot();
    EXPECT_EQ(PixelAt(picture, f.Column(5.0), nRow - 2), kRed);
    EXPECT_NE(PixelAt(picture, (f.Column(2.5) + f.Column(5.0)) / 2, nRow), kRed);

    // Selected: the complementary colour.
    serie.m_eDrawMode = ESerieDrawMode::Lines;
    serie.m_nLineWidth = 1;
    f.graph.SelectSerie(0);
    picture = f.graph.PaintToSnapshot();
    EXPECT_GE(CountColour(picture, rcRow, RGB(0, 255, 255)), f.Column(10.0) - f.Column(0.0) - 1);
    EXPECT_EQ(CountColour(picture, rcRow, kRed), 0);

    // A monochrome target: white backgrounds, a black series.
    CCanvas canvas(600, 400, 96.0, RGB(1, 2, 3));
    canvas.DC().ComputePrintScale(CDCEx::ScreenCaps(), SDeviceCaps{96, 96, 2});
    f.graph.DrawChart(&canvas.DC(), SRect{0, 0, 600, 400});
    const QImage& mono = canvas.End();
    EXPECT_EQ(PixelAt(mono, 1, 1), kWhite);
    EXPECT_EQ(PixelAt(mono, rcPlot.left + 3, rcPlot.top + 3), kWhite);
    EXPECT_GE(CountColour(mono, rcRow, kBlack), f.Column(10.0) - f.Column(0.0) - 1);
}

TEST(ChartPaint, SeriesInOneColumnDrawsItsFirstPointOnly)
{
    ChartFixture f;
    // Wide range: all points fall into the first column; an excursion to the top is not drawn.
    std::vector<TDataPoint> points{{0, 0}, {0.0001, 9}, {0.0002, -9}, {0.0003, 0}};
    CXGraphDataSerie& serie = f.Add(points, -12.0, 12.0);
    f.graph.GetXAxis(0).SetRange(0, 1000);
    f.graph.GetXAxis(0).m_bAutoStep = false;
    serie.m_crColor = kRed;
    QImage picture = f.graph.PaintToSnapshot();
    EXPECT_EQ(CountColour(picture, f.graph.GetPlotRect(), kRed), 0);
    EXPECT_TRUE(serie.m_aSegments.empty());

    serie.m_eDrawMode = ESerieDrawMode::Dots;
    f.graph.Invalidate();
    picture = f.graph.PaintToSnapshot();
    const int nRed = CountColour(picture, f.graph.GetPlotRect(), kRed);
    EXPECT_GT(nRed, 0);
    EXPECT_LT(nRed, 12);
}

TEST(ChartPaint, FillReachesThePlotBottomOrTheOtherSeries)
{
    ChartFixture f;
    CXGraphDataSerie& serie = f.Add(Flat(11, 4.0));
    const COLORREF kFill = RGB(10, 200, 30);
    serie.m_bFill = true;
    serie.m_bFillXor = false;
    serie.m_crFill = kFill;
    serie.m_nFillTo = FILL_TO_BOTTOM;
    QImage picture = f.graph.PaintToSnapshot();
    const int x = f.Column(5.0);
    EXPECT_EQ(PixelAt(picture, x, f.Row(0.0)), kFill);
    EXPECT_EQ(PixelAt(picture, x, f.Row(-8.0)), kFill);
    // Probed between grid lines: the axis step follows the label font.
    EXPECT_EQ(PixelAt(picture, x, f.Row(5.7)), f.graph.m_crPlotArea);

    // Towards a second series at y = -2: filled between the two, not below.
    const std::vector<TDataPoint> lower = Flat(11, -2.0);
    f.graph.SetData(lower.data(), 11, 1, 0, 0, false);
    serie.m_nFillTo = 1;
    f.graph.Invalidate();
    picture = f.graph.PaintToSnapshot();
    EXPECT_EQ(PixelAt(picture, x, f.Row(1.0)), kFill);
    EXPECT_EQ(PixelAt(picture, x, f.Row(-5.7)), f.graph.m_crPlotArea);

    // The other series is gone: no fill.
    f.graph.DeleteSerie(1);
    f.graph.Invalidate();
    picture = f.graph.PaintToSnapshot();
    EXPECT_EQ(PixelAt(picture, x, f.Row(1.0)), f.graph.m_crPlotArea);

    // The default transparent white fill leaves the picture as it is.
    serie.m_nFillTo = FILL_TO_BOTTOM;
    serie.m_bFillXor = true;
    serie.m_crFill = kWhite;
    f.graph.Invalidate();
    picture = f.graph.PaintToSnapshot();
    serie.m_bFill = false;
    f.graph.Invalidate();
    EXPECT_EQ(picture, f.graph.PaintToSnapshot());
}

TEST(ChartPaint, MarkerStepFollowsPlotWidthAndMarkerSize)
{
    struct Case
    {
        const char* name;
        int nPoints;
        bool bEditMode;
    };
    const Case cases[] = {{"long series", 1000, false}, {"five points", 5, false}, {"edit mode", 5, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChartFixture f;
        CXGraphDataSerie& serie = f.Add(Flat(c.nPoints, 1.0));
        serie.m_bShowMarkers = true;
        f.graph.m_nInteraction = c.bEditMode ? XG_MODE_EDIT : XG_MODE_NONE;
        f.graph.PaintToSnapshot();
        const SRect rcPlot = f.graph.GetPlotRect();
        const int a = ((rcPlot.right - rcPlot.left) / serie.m_nMarkerSize) / 4;
        int nStep = a > 0 && c.nPoints / a > 0 ? c.nPoints / a : 2;
        if (c.bEditMode)
            nStep = 1;
        if (c.nPoints == 5)
        {
            EXPECT_EQ(nStep, c.bEditMode ? 1 : 2);
        }

        CCanvas canvas(600, 400);
        serie.DrawMarkers(&canvas.DC());
        // Numbered boxes: the series' number in each.
        const std::vector<QString> texts = canvas.DC().Texts();
        EXPECT_EQ(static_cast<int>(texts.size()), (c.nPoints + nStep - 1) / nStep);
        for (const QString& text : texts)
            EXPECT_EQ(text, QStringLiteral("1"));
    }
}

TEST(ChartPaint, OverlayPaintsKeepThePictureUnderneath)
{
    ChartFixture f;
    std::vector<TDataPoint> buffer = Flat(50, 1.0);
    f.graph.SetData(buffer.data(), 40, 0, 0, 0, true);
    const QImage first = f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 1);
    f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 1);

    // On top: a value beside the mouse; the kept picture is not drawn again.
    f.graph.m_bShowEditValue = true;
    f.graph.m_fEditValue = 12.5;
    f.graph.m_ptMouse = QPoint(200, 150);
    const QImage withValue = f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 1);
    EXPECT_NE(withValue, first);
    EXPECT_EQ(withValue, f.graph.GetSnapshot());
    // Taken away, it leaves nothing behind, and the snapshots kept from before stay as they were.
    f.graph.m_bShowEditValue = false;
    EXPECT_EQ(f.graph.PaintToSnapshot(), first);
    EXPECT_NE(withValue, first);
    f.graph.m_bShowEditValue = true;
    EXPECT_EQ(f.graph.PaintToSnapshot(), withValue);

    // A range, the points, the size or a setting draw it anew.
    f.graph.GetXAxis(0).SetCurrentRange(2.0, 8.0, 1.0);
    f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 2);
    f.graph.SetData(buffer.data(), 50, 0, 0, 0, false);
    f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 3);
    f.graph.resize(500, 300);
    f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 4);
    EXPECT_EQ(f.graph.GetSnapshot().size(), QSize(500, 300));
    f.graph.m_crPlotArea = RGB(250, 250, 200);
    f.graph.Invalidate();
    f.graph.PaintToSnapshot();
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 5);
}

TEST(ChartPaint, ColumnSearchDrawsTheSamePictureAsTheFullWalk)
{
    // A long recording with repeated time stamps and values beyond the Y range, zoomed into its
    // middle so that points lie left and right of the plot.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.0, 0.004);
    std::normal_distribution<double> noise(0.0, 4.0);
    std::vector<TDataPoint> points;
    double x = 0.0, y = 0.0;
    while (points.size() < 100000)
    {
        points.push_back({x, y});
        if (points.size() % 7 != 0)
            x += step(rng);
        y += noise(rng) * 0.1;
        y = std::clamp(y, -14.0, 14.0);
    }

    struct Case
    {
        const char* name;
        ESerieDrawMode eMode;
        int nWidth;
        EPenStyle eStyle;
        bool bFill;
        double fFrom, fTo;
    };
    const Case cases[] = {
        {"thin line", ESerieDrawMode::Lines, 1, EPenStyle::Solid, false, 80.0, 120.0},
        {"thick line", ESerieDrawMode::Lines, 4, EPenStyle::Solid, false, 90.0, 91.5},
        {"dots", ESerieDrawMode::Dots, 2, EPenStyle::Solid, false, 98.0, 99.5},
        {"hatched fill", ESerieDrawMode::Lines, 1, EPenStyle::Solid, true, 60.0, 140.0},
        {"whole series", ESerieDrawMode::Lines, 1, EPenStyle::Solid, false, -50.0, 300.0},
        {"dashed line", ESerieDrawMode::Lines, 1, EPenStyle::Dash, false, 95.0, 97.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChartFixture f(700, 400);
        CXGraphDataSerie& serie = f.Add(points, -12.0, 12.0);
        serie.m_eDrawMode = c.eMode;
        serie.m_nLineWidth = c.nWidth;
        serie.m_ePenStyle = c.eStyle;
        serie.m_bFill = c.bFill;
        serie.m_nFillTo = FILL_TO_BOTTOM;
        serie.m_bFillXor = false;
        serie.m_crFill = RGB(200, 120, 40);
        serie.m_eFillStyle = ESerieFillStyle::DiagonalCross;
        f.graph.GetXAxis(0).SetCurrentRange(c.fFrom, c.fTo, (c.fTo - c.fFrom) / 5);

        const QImage searched = f.graph.PaintToSnapshot();
        EXPECT_TRUE(serie.LastDrawSearchedColumns());
        const std::vector<XGSegment> searchedSegments = serie.m_aSegments;

        serie.SetColumnSearch(false);
        f.graph.Invalidate();
        const QImage walked = f.graph.PaintToSnapshot();
        EXPECT_FALSE(serie.LastDrawSearchedColumns());

        EXPECT_FALSE(searchedSegments.empty());
        EXPECT_EQ(searchedSegments, serie.m_aSegments);
        EXPECT_EQ(searched, walked);
    }
}

namespace
{
// A recording in time order: repeated time stamps, a slow wave with noise, values beyond the Y
// range now and then.
std::vector<TDataPoint> TimeOrdered(int n, unsigned nSeed, double fOffset)
{
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> step(0.0, 2.0 / n);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<TDataPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    double x = 0.0;
    for (int i = 0; i < n; ++i)
    {
        points.push_back({x, fOffset + 8.0 * std::sin(x * 9.0) + noise(rng) * (i % 500 < 20 ? 6.0 : 0.8)});
        if (i % 5 != 0)
            x += step(rng);
    }
    return points;
}

// One channel against another: x wanders back and forth, with jumps now and then.
std::vector<TDataPoint> ChannelAgainstChannel(int n, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<TDataPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i * 40.0 / n;
        const double x = 0.8 * std::sin(t * 1.3) + 0.05 * noise(rng) + (i % 997 == 0 ? 0.6 : 0.0);
        const double y = 7.0 * std::sin(t * 0.7 + x) + 0.3 * noise(rng);
        points.push_back({x, y});
    }
    return points;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    // A line whose bytes are the same holds the same pixels: only the others are compared pixel
    // by pixel.
    const bool bSameFormat = a.format() == b.format();
    const auto nLineBytes = static_cast<std::size_t>(a.bytesPerLine());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        if (bSameFormat && std::memcmp(a.constScanLine(y), b.constScanLine(y), nLineBytes) == 0)
            continue;
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return n;
}

enum class EData
{
    TimeOrdered,
    ChannelOnX,
};
enum class EFill
{
    None,
    Bottom,
    OtherSerie,
};
} // namespace

TEST(ChartPaint, QuickPathsDrawWhatTheFullWalkDraws)
{
    // Every kind of curve at 1000 pixels (tens of points to a column where it is whole), drawn
    // the quick way and by walking every point. The pictures are the same to the pixel, except
    // where a kept picture was drawn in pieces (points that arrived later, or a paint's time
    // spent): the join of two pieces may differ by the odd pixel the rasteriser adds or leaves out
    // at a bend.
    struct Case
    {
        const char* name;
        EData eData;
        int n;
        ESerieDrawMode eMode;
        int nWidth;
        EPenStyle eStyle;
        EFill eFill;
        double fFrom, fTo;
        double fYMin, fYMax;
    };
    const Case cases[] = {
        {"time, whole", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 1, EPenStyle::Solid, EFill::None,
         -0.1, 1.3, -12, 12},
        {"dashed, zoomed into the middle", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 1,
         EPenStyle::Dash, EFill::None, 0.5, 0.52, -12, 12},
        {"dashed, whole", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 1, EPenStyle::Dash, EFill::None,
         -0.1, 1.3, -12, 12},
        {"dotted, zoomed and cut at the top", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 1,
         EPenStyle::Dot, EFill::None, 0.3, 0.45, -2, 4},
        {"dash-dot, start left of the plot", EData::TimeOrdered, 5000, ESerieDrawMode::Lines, 1,
         EPenStyle::DashDot, EFill::None, 0.7, 2.0, -12, 12},
        {"dashed wide pen", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 3, EPenStyle::Dash, EFill::None,
         0.2, 0.3, -12, 12},
        {"filled to another series, whole", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 1,
         EPenStyle::Solid, EFill::OtherSerie, -0.1, 1.3, -12, 12},
        {"filled to another series, zoomed", EData::TimeOrdered, 60000, ESerieDrawMode::Lines, 1,
         EPenStyle::Solid, EFill::OtherSerie, 0.61, 0.64, -6, 6},
        {"filled to another series, short", EData::TimeOrdered, 700, ESerieDrawMode::Lines, 2, EPenStyle::Dot,
         EFill::OtherSerie, 0.1, 0.9, -12, 12},
        {"channel on X, solid", EData::ChannelOnX, 40000, ESerieDrawMode::Lines, 1, EPenStyle::Solid,
         EFill::None, -1.5, 1.5, -10, 10},
        {"channel on X, zoomed", EData::ChannelOnX, 40000, ESerieDrawMode::Lines, 1, EPenStyle::Solid,
         EFill::None, 0.2, 0.4, -3, 5},
        {"channel on X, dashed", EData::ChannelOnX, 40000, ESerieDrawMode::Lines, 1, EPenStyle::Dash,
         EFill::None, -1.5, 1.5, -10, 10},
        {"channel on X, dotted, zoomed", EData::ChannelOnX, 40000, ESerieDrawMode::Lines, 1, EPenStyle::Dot,
         EFill::None, -0.3, 0.1, -10, 0},
        {"channel on X, dotted, whole", EData::ChannelOnX, 40000, ESerieDrawMode::Lines, 1, EPenStyle::Dot,
         EFill::None, -1.5, 1.5, -10, 10},
        {"channel on X, dash-dot-dot, leaving the plot", EData::ChannelOnX, 40000, ESerieDrawMode::Lines, 1,
         EPenStyle::DashDotDot, EFill::None, 0.1, 0.6, -4, 6},
        {"channel on X, wide pen", EData::ChannelOnX, 10000, ESerieDrawMode::Lines, 4, EPenStyle::Solid,
         EFill::None, -1.5, 1.5, -10, 10},
        {"channel on X, dots", EData::ChannelOnX, 10000, ESerieDrawMode::Dots, 2, EPenStyle::Solid,
         EFill::None, -1.5, 1.5, -10, 10},
        {"channel on X, filled to the bottom", EData::ChannelOnX, 20000, ESerieDrawMode::Lines, 1,
         EPenStyle::Solid, EFill::Bottom, -1.5, 1.5, -10, 10},
        {"channel on X, one point", EData::ChannelOnX, 1, ESerieDrawMode::Lines, 1, EPenStyle::Solid,
         EFill::None, -1.5, 1.5, -10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChartFixture f(1000, 600);
        const std::vector<TDataPoint> data =
            c.eData == EData::TimeOrdered ? TimeOrdered(c.n, 11, 0.0) : ChannelAgainstChannel(c.n, 12);
        const std::vector<TDataPoint> other = TimeOrdered(c.n + 37, 13, -3.0);
        CXGraphDataSerie& serie = f.Add(data, c.fYMin, c.fYMax);
        if (c.eFill == EFill::OtherSerie)
        {
            f.graph.SetData(other.data(), static_cast<int>(other.size()), 1, 0, 0, false);
            f.graph.GetSerie(1).m_crColor = RGB(0, 128, 0);
        }
        CXGraphDataSerie& drawn = f.graph.GetSerie(0);
        drawn.m_eDrawMode = c.eMode;
        drawn.m_nLineWidth = c.nWidth;
        drawn.m_ePenStyle = c.eStyle;
        drawn.m_bFill = c.eFill != EFill::None;
        drawn.m_nFillTo = c.eFill == EFill::OtherSerie ? 1 : FILL_TO_BOTTOM;
        drawn.m_bFillXor = c.eFill == EFill::OtherSerie;
        drawn.m_crFill = RGB(200, 120, 40);
        drawn.m_eFillStyle =
            c.eFill == EFill::OtherSerie ? ESerieFillStyle::Solid : ESerieFillStyle::ForwardDiagonal;
        f.graph.GetXAxis(0).SetCurrentRange(c.fFrom, c.fTo, (c.fTo - c.fFrom) / 5);
        f.graph.GetYAxis(0).SetCurrentRange(c.fYMin, c.fYMax, (c.fYMax - c.fYMin) / 5);
        (void)serie;

        const QImage quick = f.graph.PaintToSnapshot();
        EXPECT_TRUE(drawn.LastDrawSearchedColumns() || drawn.LastDrawKeptPicture());
        EXPECT_EQ(drawn.LastDrawKeptPicture(), c.eData == EData::ChannelOnX && c.n > 1);
        const std::vector<XGSegment> quickSegments = drawn.Segments();
        // A second paint of a kept picture adds nothing and draws the same.
        f.graph.Invalidate();
        EXPECT_EQ(f.graph.PaintToSnapshot(), quick);

        drawn.SetColumnSearch(false);
        f.graph.Invalidate();
        const QImage walked = f.graph.PaintToSnapshot();
        EXPECT_FALSE(drawn.LastDrawSearchedColumns() || drawn.LastDrawKeptPicture());
        EXPECT_EQ(quickSegments, drawn.Segments());
        EXPECT_EQ(DifferentPixels(quick, walked), 0);
    }
}

TEST(ChartPaint, AKeptPictureGrowsWithItsPointsAndIsDrawnInSteps)
{
    // A recording with a channel on X, lent by its writer and growing; the chart paints between
    // the appends, and a second chart draws the same points by walking every point. Then a change
    // of the axes draws the picture anew in steps of a short paint budget. Each time the result
    // is what the full walk draws: to the pixel for lines one pixel wide, plain or styled (their
    // pattern runs on over the appended points), and for dots; a wider line drawn in pieces may
    // differ by the odd pixel where two pieces meet. At 5000 points the line comes back to its
    // first point (the painter starts such a line as a closed one), and leaves it again after.
    // The points arrive singly and in runs of several of the walk's slices (4096 points), ending
    // inside one and just after one.
    std::vector<TDataPoint> data = ChannelAgainstChannel(30000, 21);
    data[4999] = data[0];
    struct Pen
    {
        EPenStyle eStyle;
        int nWidth;
        ESerieDrawMode eMode;
        int nTolerance;
        // The wide pen's own drawing is slow: it is grown to fewer points.
        int nMaxPoints;
    };
    const Pen pens[] = {
        {EPenStyle::Solid, 1, ESerieDrawMode::Lines, 0, 30000},
        {EPenStyle::Dash, 1, ESerieDrawMode::Lines, 0, 30000},
        {EPenStyle::Dot, 1, ESerieDrawMode::Lines, 0, 30000},
        {EPenStyle::DashDot, 1, ESerieDrawMode::Lines, 0, 30000},
        {EPenStyle::DashDotDot, 1, ESerieDrawMode::Lines, 0, 30000},
        {EPenStyle::Solid, 1, ESerieDrawMode::Dots, 0, 30000},
        {EPenStyle::Solid, 3, ESerieDrawMode::Lines, 8, 20000},
    };
    for (const Pen& pen : pens)
    {
        SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(pen.eStyle) << ", width "
                                        << pen.nWidth << ", dots " << (pen.eMode == ESerieDrawMode::Dots));
        ChartFixture quick(1000, 600);
        ChartFixture full(1000, 600);
        for (ChartFixture* pChart : {&quick, &full})
        {
            pChart->graph.SetData(data.data(), 1000, 0, 0, 0, false);
            CXGraphDataSerie& serie = pChart->graph.GetSerie(0);
            serie.m_ePenStyle = pen.eStyle;
            serie.m_nLineWidth = pen.nWidth;
            serie.m_eDrawMode = pen.eMode;
            pChart->graph.GetXAxis(0).SetCurrentRange(-1.5, 1.5, 0.5);
            pChart->graph.GetYAxis(0).SetCurrentRange(-10, 10, 5);
            for (CXGraphAxis* pAxis : {&pChart->graph.GetXAxis(0), &pChart->graph.GetYAxis(0)})
            {
                pAxis->m_bAutoStep = false;
                pAxis->m_bShowSerieMarkers = false;
            }
        }
        full.graph.GetSerie(0).SetColumnSearch(false);
        const auto paintUntilComplete = [&quick]
        {
            int nPaints = 0;
            do
            {
                quick.graph.Invalidate();
                quick.graph.PaintStepToSnapshot();
                ++nPaints;
            } while (!quick.graph.IsDrawingComplete() && nPaints < 1000);
            EXPECT_TRUE(quick.graph.IsDrawingComplete());
        };

        quick.graph.SetPaintBudget(0);
        for (const int n : {1000, 1001, 4999, 5000, 5001, 12345, 16385, 30000})
        {
            if (n > pen.nMaxPoints)
                break;
            for (ChartFixture* pChart : {&quick, &full})
                pChart->graph.SetData(data.data(), n, 0, 0, 0, false);
            paintUntilComplete();
            EXPECT_TRUE(quick.graph.GetSerie(0).LastDrawKeptPicture());
            full.graph.Invalidate();
            EXPECT_LE(DifferentPixels(quick.graph.GetSnapshot(), full.graph.PaintToSnapshot()),
                      pen.nTolerance)
                << n << " points";
            EXPECT_EQ(quick.graph.GetSerie(0).Segments(), full.graph.GetSerie(0).Segments());
        }

        quick.graph.SetPaintBudget(1);
        for (ChartFixture* pChart : {&quick, &full})
            pChart->graph.GetXAxis(0).SetCurrentRange(-1.0, 1.0, 0.5);
        paintUntilComplete();
        full.graph.Invalidate();
        EXPECT_LE(DifferentPixels(quick.graph.GetSnapshot(), full.graph.PaintToSnapshot()), pen.nTolerance);
        // A snapshot asked for in the middle of the steps is the whole picture.
        for (ChartFixture* pChart : {&quick, &full})
            pChart->graph.GetXAxis(0).SetCurrentRange(-1.2, 0.9, 0.3);
        quick.graph.PaintStepToSnapshot();
        full.graph.Invalidate();
        EXPECT_LE(DifferentPixels(quick.graph.PaintToSnapshot(), full.graph.PaintToSnapshot()),
                  pen.nTolerance);
    }
}

TEST(ChartPaint, AKeptPictureOfARefilledBufferIsDrawnAnew)
{
    // The diagram records the next run into the same buffer: a kept picture of the last run's
    // points must not stand for the new ones, whichever end of the walked points the new run
    // happens to share with the old (a constant channel gives the same point again).
    enum class EKept
    {
        First,
        LastWalked,
    };
    for (const EKept eKept : {EKept::First, EKept::LastWalked})
    {
        SCOPED_TRACE(eKept == EKept::First ? "first point the same" : "last walked point the same");
        const std::vector<TDataPoint> oldRun = ChannelAgainstChannel(3000, 41);
        std::vector<TDataPoint> newRun = ChannelAgainstChannel(3000, 42);
        const std::size_t iKept = eKept == EKept::First ? 0 : 1999;
        newRun[iKept] = oldRun[iKept];
        std::vector<TDataPoint> buffer = oldRun;
        ChartFixture quick(600, 400);
        ChartFixture full(600, 400);
        for (ChartFixture* pChart : {&quick, &full})
        {
            pChart->graph.SetData(buffer.data(), 2000, 0, 0, 0, false);
            pChart->graph.GetXAxis(0).SetCurrentRange(-1.5, 1.5, 0.5);
            pChart->graph.GetYAxis(0).SetCurrentRange(-10, 10, 5);
        }
        full.graph.GetSerie(0).SetColumnSearch(false);
        quick.graph.PaintToSnapshot();
        ASSERT_TRUE(quick.graph.GetSerie(0).LastDrawKeptPicture());

        std::copy(newRun.begin(), newRun.end(), buffer.begin());
        for (const int n : {2000, 2500})
        {
            for (ChartFixture* pChart : {&quick, &full})
            {
                pChart->graph.SetData(buffer.data(), n, 0, 0, 0, false);
                pChart->graph.Invalidate();
            }
            const QImage drawn = quick.graph.PaintToSnapshot();
            EXPECT_EQ(DifferentPixels(drawn, full.graph.PaintToSnapshot()), 0) << n << " points";
            EXPECT_EQ(quick.graph.GetSerie(0).Segments(), full.graph.GetSerie(0).Segments())
                << n << " points";
        }
    }
}

TEST(ChartPaint, TheStepsAChartTakesByItselfShowItsAxesAndEndWithTheWholePicture)
{
    // After a change of the axes three curves against a channel (plain, dashed with the gaps in
    // the background colour, dots) are drawn anew in the paints the chart asks for itself, with
    // nothing changed in between: what lies under the curves (legend, two Y axes) is not drawn
    // again but laid down as it was. Every step shows it as the whole picture does, the curves
    // keep their colours, and the last step is the whole picture to the pixel.
    const std::vector<TDataPoint> curves[] = {
        ChannelAgainstChannel(60000, 31), ChannelAgainstChannel(60000, 32), ChannelAgainstChannel(60000, 33)};
    ChartFixture quick(1000, 600);
    ChartFixture full(1000, 600);
    for (ChartFixture* pChart : {&quick, &full})
    {
        CXGraph& graph = pChart->graph;
        graph.m_bShowLegend = true;
        for (int i = 0; i < 3; ++i)
            graph.SetData(curves[i].data(), static_cast<int>(curves[i].size()), i, 0, i == 1 ? 1 : 0, false);
        graph.GetSerie(1).m_ePenStyle = EPenStyle::Dash;
        graph.GetSerie(2).m_eDrawMode = ESerieDrawMode::Dots;
        graph.GetXAxis(0).SetCurrentRange(-1.5, 1.5, 0.5);
        graph.GetYAxis(0).SetCurrentRange(-10, 10, 5);
        graph.GetYAxis(1).SetCurrentRange(-12, 12, 4);
        for (CXGraphAxis* pAxis : {&graph.GetXAxis(0), &graph.GetYAxis(0), &graph.GetYAxis(1)})
        {
            pAxis->m_bAutoStep = false;
            pAxis->m_bShowSerieMarkers = false;
        }
        if (pChart == &full)
            for (int i = 0; i < 3; ++i)
                graph.GetSerie(i).SetColumnSearch(false);
    }
    quick.graph.SetPaintBudget(0);
    quick.graph.PaintToSnapshot();
    quick.graph.SetPaintBudget(1);
    for (ChartFixture* pChart : {&quick, &full})
        pChart->graph.GetXAxis(0).SetCurrentRange(-1.0, 1.2, 0.2);
    const QImage whole = full.graph.PaintToSnapshot();
    const SRect rcPlot = full.graph.GetPlotRect();
    const auto outsidePlot = [&rcPlot](QImage image)
    {
        QPainter painter(&image);
        painter.fillRect(QRect(rcPlot.left, rcPlot.top, rcPlot.Width(), rcPlot.Height()), Qt::black);
        painter.end();
        return image;
    };
    const QImage wholeOutside = outsidePlot(whole);
    int nSteps = 0;
    do
    {
        const QImage step = quick.graph.PaintStepToSnapshot();
        ++nSteps;
        ASSERT_EQ(DifferentPixels(outsidePlot(step), wholeOutside), 0) << "step " << nSteps;
    } while (!quick.graph.IsDrawingComplete() && nSteps < 10000);
    EXPECT_GT(nSteps, 2);
    EXPECT_EQ(DifferentPixels(quick.graph.GetSnapshot(), whole), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(quick.graph.GetSerie(i).LastDrawKeptPicture()) << i;
}

namespace
{
// A chart whose paints in steps find their time spent at once: every step draws as little as it
// may, however fast the machine.
class CSpentBudgetChart : public CXGraph
{
public:
    bool IsPaintBudgetSpent() const override { return true; }
};
} // namespace

TEST(ChartPaint, CurvesInTimeOrderAreDrawnAnewACurveAStepToTheWholePicture)
{
    // Four crossing curves in time order (plain with markers, dashed, three pixels wide, filled)
    // are drawn anew after each change of the axes by a chart whose time is always spent: what
    // lies under the curves in one step, then one curve a step on top of the last, then the
    // markers. The last step is the whole picture to the pixel; a snapshot asked for in the
    // middle is the whole picture, and a change in the middle of the steps starts them anew.
    const std::vector<TDataPoint> curves[] = {TimeOrdered(20000, 51, -3.0), TimeOrdered(20000, 52, -1.0),
                                              TimeOrdered(20000, 53, 1.0), TimeOrdered(20000, 54, 3.0)};
    CSpentBudgetChart quick;
    CXGraph full;
    for (CXGraph* pGraph : {static_cast<CXGraph*>(&quick), &full})
    {
        CXGraph& graph = *pGraph;
        graph.resize(1000, 600);
        for (int i = 0; i < 4; ++i)
            graph.SetData(curves[i].data(), static_cast<int>(curves[i].size()), i, 0, 0, false);
        graph.GetSerie(0).m_bShowMarkers = true;
        graph.GetSerie(1).m_ePenStyle = EPenStyle::Dash;
        graph.GetSerie(2).m_nLineWidth = 3;
        graph.GetSerie(3).m_bFill = true;
        for (CXGraphAxis* pAxis : {&graph.GetXAxis(0), &graph.GetYAxis(0)})
        {
            pAxis->m_bAutoStep = false;
            pAxis->m_bShowSerieMarkers = false;
        }
        graph.GetXAxis(0).SetCurrentRange(0.0, 0.8, 0.1);
        graph.GetYAxis(0).SetCurrentRange(-12, 12, 4);
    }
    quick.SetPaintBudget(0);
    quick.PaintToSnapshot();
    quick.SetPaintBudget(10);
    // What lies under the curves, the four curves, the markers.
    constexpr int kSteps = 6;

    struct Change
    {
        const char* name;
        double fXFrom, fXTo, fXStep, fYFrom, fYTo, fYStep;
    };
    const Change changes[] = {
        {"zoom", 0.30, 0.40, 0.02, -12, 12, 4},
        {"scroll", 0.35, 0.45, 0.02, -12, 12, 4},
        {"Y range", 0.35, 0.45, 0.02, -6, 6, 2},
        {"whole", 0.0, 0.8, 0.1, -12, 12, 4},
    };
    const auto change = [&](const Change& c)
    {
        for (CXGraph* pGraph : {static_cast<CXGraph*>(&quick), &full})
        {
            pGraph->GetXAxis(0).SetCurrentRange(c.fXFrom, c.fXTo, c.fXStep);
            pGraph->GetYAxis(0).SetCurrentRange(c.fYFrom, c.fYTo, c.fYStep);
        }
        return full.PaintToSnapshot();
    };
    const auto stepUntilComplete = [&]
    {
        int nSteps = 0;
        do
        {
            quick.PaintStepToSnapshot();
            ++nSteps;
        } while (!quick.IsDrawingComplete() && nSteps < 100);
        return nSteps;
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.name);
        const QImage whole = change(c);
        EXPECT_EQ(stepUntilComplete(), kSteps);
        EXPECT_EQ(DifferentPixels(quick.GetSnapshot(), whole), 0);
    }

    // A snapshot in the middle of the steps.
    QImage whole = change(changes[0]);
    quick.PaintStepToSnapshot();
    quick.PaintStepToSnapshot();
    ASSERT_FALSE(quick.IsDrawingComplete());
    EXPECT_EQ(DifferentPixels(quick.PaintToSnapshot(), whole), 0);
    // A change in the middle of the steps.
    change(changes[2]);
    quick.PaintStepToSnapshot();
    quick.PaintStepToSnapshot();
    ASSERT_FALSE(quick.IsDrawingComplete());
    whole = change(changes[1]);
    EXPECT_EQ(stepUntilComplete(), kSteps);
    EXPECT_EQ(DifferentPixels(quick.GetSnapshot(), whole), 0);
}

TEST(ChartPaint, APrintedPageIsScaledAndBlackAndWhiteOnAMonochromePrinter)
{
    ChartFixture f;
    CXGraphDataSerie& serie = f.Add(Flat(5, 2.0));
    serie.m_crColor = kRed;
    const QImage screen = f.graph.PaintToSnapshot();

    // A 300 dpi printer with two colours: factor 3.125, a page of 480 x 320 screen units.
    CCanvas page(1500, 1000, 300.0, RGB(1, 2, 3));
    CDCEx& dc = page.DC();
    dc.ComputePrintScale(SDeviceCaps{96, 96, -1}, SDeviceCaps{300, 300, 2});
    dc.m_bPrinting = true;
    f.graph.m_pPrintDC = &dc;
    f.graph.m_rcPrint = SRect{0, 0, 480, 320};
    f.graph.PaintToSnapshot();
    f.graph.m_pPrintDC = nullptr;
    const int nRow = static_cast<int>(f.Row(2.0) * 3.125);
    const int nMiddle = static_cast<int>(f.Column(5.0) * 3.125);
    const QImage& printed = page.End();

    EXPECT_EQ(PixelAt(printed, 4, 4), kWhite);
    EXPECT_EQ(PixelAt(printed, 1495, 995), kWhite);
    EXPECT_GT(f.graph.GetPlotRect().right * 3.125, 1300);
    // The line: black, as wide as the scaled pen.
    const int nBlack = CountColour(printed, SRect{nMiddle, nRow - 4, nMiddle + 1, nRow + 5}, kBlack);
    EXPECT_GE(nBlack, 3);
    EXPECT_LE(nBlack, 4);
    EXPECT_EQ(CountColour(printed, SRect{0, 0, 1500, 1000}, kRed), 0);

    // The window's snapshot is not the page, and the next paint lays the window out again.
    EXPECT_EQ(f.graph.GetSnapshot(), screen);
    EXPECT_EQ(f.graph.PaintToSnapshot(), screen);
}

TEST(ChartPaint, PointNearSegmentWithinHalfThePenWidth)
{
    struct Case
    {
        const char* name;
        int px, py, nWidth;
        bool bNear;
    };
    // The line from (0, 0) to (100, 0).
    const Case cases[] = {
        {"on the line", 50, 0, 1, true},
        {"one pixel off, thin pen", 50, 1, 1, true},
        {"two pixels off, thin pen", 50, 2, 1, false},
        {"two off, width 4", 50, 2, 4, true},
        {"three off, width 5", 50, 3, 5, false},
        {"beyond the end, on the line", 300, 0, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointNearSegment(0, 0, 100, 0, c.px, c.py, c.nWidth), c.bNear) << c.name;
    // A segment of one point has no line to be near.
    EXPECT_FALSE(IsPointNearSegment(5, 5, 5, 5, 5, 5, 3));
}

TEST(ChartPaint, TheWindowShowsTheSnapshot)
{
    ChartFixture f(320, 200);
    f.Add(Flat(20, 3.0));
    f.graph.m_bShowEditValue = true;
    f.graph.m_ptMouse = QPoint(120, 80);
    // The window's first paints wait for their pictures' memory from the worker; then one draws
    // the whole picture. A budget no paint of this small chart reaches, however slow the machine,
    // keeps the paint in steps without letting the clock split the drawing.
    f.graph.SetPaintBudget(1000);
    // Shown (off the screen): a hidden window hears of its size again at every grab, and each
    // grab of a slow machine's wait for the worker would then ask for the pictures anew.
    f.graph.setAttribute(Qt::WA_DontShowOnScreen);
    f.graph.show();
    QImage grabbed;
    QElapsedTimer clock;
    clock.start();
    do
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        grabbed = f.graph.grab().toImage().convertToFormat(QImage::Format_RGB32);
    } while (!(f.graph.GetBaseRebuildCount() > 0 && f.graph.IsDrawingComplete()) && clock.elapsed() < 5000);
    ASSERT_TRUE(f.graph.IsDrawingComplete());
    EXPECT_EQ(grabbed, f.graph.GetSnapshot().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(f.graph.GetBaseRebuildCount(), 1);
}

TEST(ChartPaint, MarksWhosePictureWaitsAreDrawnOntoTheWindow)
{
    // A chart that paints in steps, with the value beside the mouse on top. Its window's first
    // paints wait for the chart's picture from the worker; the paint that draws it asks for the
    // picture that takes the marks on top only then, finds none ready and draws the marks straight
    // onto the window. The window shows them all the same.
    CXGraph graph;
    // Shown before it paints in steps, so that no paint asks for the pictures ahead (a hidden
    // window hears of its size again at every grab); the paints are only the test's grabs.
    graph.SetPaintBudget(0);
    graph.resize(331, 207);
    graph.setAttribute(Qt::WA_DontShowOnScreen);
    graph.setUpdatesEnabled(false);
    graph.show();
    graph.m_bShowLegend = false;
    const std::vector<TDataPoint> points = Flat(20, 3.0);
    graph.SetData(points.data(), static_cast<int>(points.size()), 0, 0, 0, true);
    graph.m_bShowEditValue = true;
    graph.m_ptMouse = QPoint(120, 80);
    graph.SetPaintBudget(1000);
    QImage waiting;
    QElapsedTimer clock;
    clock.start();
    do
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        waiting = graph.grab().toImage().convertToFormat(QImage::Format_RGB32);
    } while (graph.GetBaseRebuildCount() == 0 && clock.elapsed() < 5000);
    ASSERT_EQ(graph.GetBaseRebuildCount(), 1);
    ASSERT_FALSE(graph.IsDrawingComplete());
    const QImage whole = graph.PaintToSnapshot().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferentPixels(waiting, whole), 0);
    graph.m_bShowEditValue = false;
    EXPECT_GT(DifferentPixels(graph.PaintToSnapshot().convertToFormat(QImage::Format_RGB32), whole), 0);
}

TEST(ChartPaint, AKeptLineThatComesBackOntoItsFirstPointIsWalkedAgain)
{
    // The painter draws a one-pixel line whose last point lies on its first knowing the segment
    // that comes back, which sets other pixels at the first point than the same line left open
    // would. A kept picture grown by the points of a channel on X that arrive later is walked
    // again when its line comes back so, when it leaves its first point again, and when it comes
    // back once more from another point: each time it is the picture of every point drawn in one
    // go.
    // The line in pixels from the plot's corner: four points, the first again, one elsewhere and
    // the first once more.
    const QPoint aPixels[] = {{91, 133}, {81, 54}, {138, 161}, {88, 106}, {91, 133}, {32, 75}, {91, 133}};
    struct Case
    {
        const char* name;
        std::vector<int> anCounts;
    };
    const Case cases[] = {
        {"coming back", {4, 5}},
        {"leaving again", {5, 6}},
        {"coming back from another point", {5, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TDataPoint> data(std::size(aPixels));
        ChartFixture kept(400, 300);
        ChartFixture full(400, 300);
        for (ChartFixture* pChart : {&kept, &full})
        {
            pChart->graph.SetData(data.data(), 2, 0, 0, 0, false);
            for (CXGraphAxis* pAxis : {&pChart->graph.GetXAxis(0), &pChart->graph.GetYAxis(0)})
            {
                pAxis->m_bAutoStep = false;
                pAxis->m_bShowSerieMarkers = false;
            }
            pChart->graph.GetXAxis(0).SetCurrentRange(-1.5, 1.5, 0.5);
            pChart->graph.GetYAxis(0).SetCurrentRange(-10, 10, 5);
            pChart->graph.PaintToSnapshot();
        }
        full.graph.GetSerie(0).SetColumnSearch(false);
        const SRect rcPlot = kept.graph.m_rcPlot;
        CXGraphAxis& xAxis = kept.graph.GetXAxis(0);
        CXGraphAxis& yAxis = kept.graph.GetYAxis(0);
        for (std::size_t i = 0; i < data.size(); ++i)
        {
            const QPoint pt(rcPlot.left + aPixels[i].x(), rcPlot.top + aPixels[i].y());
            data[i] = {xAxis.PixelToValue(pt.x()), yAxis.PixelToValue(pt.y())};
            ASSERT_EQ(QPoint(xAxis.ValueToPixelCoord(data[i].fX), yAxis.ValueToPixelCoord(data[i].fY)), pt);
        }
        for (const int n : c.anCounts)
        {
            for (ChartFixture* pChart : {&kept, &full})
            {
                pChart->graph.SetData(data.data(), n, 0, 0, 0, false);
                pChart->graph.Invalidate();
            }
            const QImage drawn = kept.graph.PaintToSnapshot();
            ASSERT_TRUE(kept.graph.GetSerie(0).LastDrawKeptPicture());
            EXPECT_EQ(DifferentPixels(drawn, full.graph.PaintToSnapshot()), 0) << n << " points";
        }
    }
}
