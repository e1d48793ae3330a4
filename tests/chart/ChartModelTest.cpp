// The chart's series and axes: adding, replacing and deleting series with everything that refers
// to them by index, the default colours, the series' own points, and the trends.
#include "chart/XGraph.h"
#include "chart/XGraphDataNotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<TDataPoint> Line(int n, double fSlope = 1.0, double fOffset = 0.0)
{
    std::vector<TDataPoint> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = {double(i), fOffset + fSlope * i};
    return points;
}

void ExpectRange(CXGraphAxis& axis, double fMin, double fMax)
{
    double fFullMin = 0, fFullMax = 0;
    axis.GetRange(fFullMin, fFullMax);
    EXPECT_DOUBLE_EQ(fFullMin, fMin);
    EXPECT_DOUBLE_EQ(fFullMax, fMax);
}
} // namespace

TEST(ChartModel, SetDataRefusesMissingPointsAndIndicesBeyondTheCount)
{
    CXGraph graph;
    const std::vector<TDataPoint> points = Line(5);
    ASSERT_NE(graph.SetData(points.data(), 5, 0, 0, 0, true), nullptr);

    struct Case
    {
        const char* name;
        const TDataPoint* pPoints;
        int nCount, nSerie, nXAxis, nYAxis;
    };
    const Case cases[] = {
        {"no points", nullptr, 5, 1, 0, 0},
        {"count 0", points.data(), 0, 1, 0, 0},
        {"negative count", points.data(), -3, 1, 0, 0},
        {"series beyond the count", points.data(), 5, 2, 0, 0},
        {"negative series", points.data(), 5, -1, 0, 0},
        {"X axis beyond", points.data(), 5, 1, 2, 0},
        {"Y axis beyond", points.data(), 5, 0, 0, 2},
        {"negative axis", points.data(), 5, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(graph.SetData(c.pPoints, c.nCount, c.nSerie, c.nXAxis, c.nYAxis, true), nullptr) << c.name;
        EXPECT_EQ(graph.GetSerieCount(), 1) << c.name;
        EXPECT_EQ(graph.GetXAxisCount(), 1) << c.name;
        EXPECT_EQ(graph.GetYAxisCount(), 1) << c.name;
        EXPECT_EQ(graph.GetSerie(0).m_nXAxis, 0) << c.name;
        EXPECT_EQ(graph.GetSerie(0).GetPoints(), points.data()) << c.name;
    }
}

TEST(ChartModel, NewSeriesAndAxes)
{
    CXGraph graph;
    const std::vector<TDataPoint> points = Line(11, 2.0, -4.0);
    for (int i = 0; i < 13; ++i)
        ASSERT_NE(graph.SetData(points.data(), 11, i, 0, i % 2, true), nullptr);

    // Colours in turn from the table; the third and the fifth share a green, the thirteenth starts over.
    EXPECT_EQ(graph.GetSerie(0).m_crColor, 0xFF0000u);
    EXPECT_EQ(graph.GetSerie(2).m_crColor, 0x008000u);
    EXPECT_EQ(graph.GetSerie(4).m_crColor, 0x008000u);
    EXPECT_EQ(graph.GetSerie(12).m_crColor, graph.GetSerie(0).m_crColor);

    // Axes appended on demand, X horizontal and Y vertical, belonging to the chart, fitted.
    ASSERT_EQ(graph.GetXAxisCount(), 1);
    ASSERT_EQ(graph.GetYAxisCount(), 2);
    EXPECT_TRUE(graph.GetXAxis(0).IsXAxis());
    EXPECT_FALSE(graph.GetYAxis(1).IsXAxis());
    EXPECT_EQ(graph.GetYAxis(1).m_pGraph, &graph);
    ExpectRange(graph.GetXAxis(0), 0.0, 10.0);
    ExpectRange(graph.GetYAxis(1), -4.0, 16.0);

    // The series remembers its index and borrows the points.
    EXPECT_EQ(graph.GetSerie(7).m_nIndex, 7);
    EXPECT_EQ(graph.GetSerie(7).m_nYAxis, 1);
    EXPECT_EQ(graph.GetSerie(7).GetPoints(), points.data());
    EXPECT_EQ(graph.GetSerieIndex(&graph.GetSerie(7)), 7);
    EXPECT_EQ(graph.GetXAxisIndex(&graph.GetYAxis(1)), 1);
    EXPECT_EQ(graph.GetXAxisIndex(nullptr), -1);
}

TEST(ChartModel, ReplacingASeriesKeepsItsSettingsAndRangesFollowTheFlags)
{
    CXGraph graph;
    std::vector<TDataPoint> first = Line(4);
    graph.SetData(first.data(), 4, 0, 0, 0, false);
    CXGraphDataSerie& serie = graph.GetSerie(0);
    serie.m_strLabel = QStringLiteral("Drehmoment");
    serie.m_nLineWidth = 3;
    // Without fitting the axes get no range.
    double fMin = 0, fMax = 0;
    graph.GetXAxis(0).GetRange(fMin, fMax);
    EXPECT_GT(fMin, fMax);

    std::vector<TDataPoint> second{{-1, 5}, {3, -7}, {9, 2}};
    ASSERT_EQ(graph.SetData(second.data(), 3, 0, 1, 0, false, true, true), &graph.GetSerie(0));
    EXPECT_EQ(graph.GetSerie(0).m_strLabel, QStringLiteral("Drehmoment"));
    EXPECT_EQ(graph.GetSerie(0).m_nLineWidth, 3);
    EXPECT_EQ(graph.GetSerie(0).m_nXAxis, 1);
    EXPECT_EQ(graph.GetSerie(0).GetCount(), 3);
    ExpectRange(graph.GetXAxis(1), -1.0, 9.0);
    ExpectRange(graph.GetYAxis(0), -7.0, 5.0);

    // The copy is the series' own: changing the caller's buffer does not reach it.
    EXPECT_NE(graph.GetSerie(0).GetPoints(), second.data());
    second[1].fY = 100.0;
    EXPECT_DOUBLE_EQ(graph.GetSerie(0).GetY(1), -7.0);
    EXPECT_DOUBLE_EQ(graph.GetSerie(0).GetY(-1), 0.0);
    EXPECT_DOUBLE_EQ(graph.GetSerie(0).GetY(3), 0.0);
    EXPECT_DOUBLE_EQ(graph.GetSerie(0).GetX(2), 9.0);

    // Fitting through a missing axis leaves that axis alone.
    graph.FitAxesToSerie(7, 0, 0);
    ExpectRange(graph.GetXAxis(1), -1.0, 9.0);
}

TEST(ChartModel, CopiesOwnTheirPointsOnlyWhenTheSourceDid)
{
    const std::vector<TDataPoint> points = Line(6);
    CXGraphDataSerie borrowed;
    borrowed.SetPoints(points.data(), 6, false);
    borrowed.m_strLabel = QStringLiteral("A");
    borrowed.m_aSegments.push_back({1, 2, 3, 4});
    const CXGraphDataSerie borrowedCopy(borrowed);
    EXPECT_EQ(borrowedCopy.GetPoints(), points.data());
    EXPECT_EQ(borrowedCopy.m_strLabel, QStringLiteral("A"));
    EXPECT_EQ(borrowedCopy.m_aSegments.size(), 1u);

    CXGraphDataSerie owned;
    owned.SetPoints(points.data(), 6, true);
    CXGraphDataSerie ownedCopy;
    ownedCopy = owned;
    EXPECT_NE(ownedCopy.GetPoints(), owned.GetPoints());
    EXPECT_NE(ownedCopy.GetPoints(), points.data());
    EXPECT_DOUBLE_EQ(ownedCopy.GetY(5), 5.0);
}

TEST(ChartModel, DeletingASeriesLeavesNoDanglingIndex)
{
    CXGraph graph;
    graph.resize(500, 300);
    const std::vector<TDataPoint> points = Line(20);
    for (int i = 0; i < 3; ++i)
        graph.SetData(points.data(), 20, i, 0, 0, true);
    graph.GetSerie(2).m_strLabel = QStringLiteral("third");
    graph.m_nSelectedSerie = 2;
    graph.m_nSnapSerie = 1;
    graph.m_nSnapSerie2 = 2;
    graph.m_aMeasures.push_back(MeasurePair{0, 3, 2, 10});
    graph.PaintToSnapshot();
    CXGraphLabel* pLabel = graph.InsertLabel(QStringLiteral("tied"));
    pLabel->m_nSerie = 2;
    ASSERT_NE(graph.InsertDataNotation(2, 5), nullptr);
    EXPECT_EQ(graph.InsertDataNotation(3, 5), nullptr);

    EXPECT_FALSE(graph.DeleteSerie(-1));
    EXPECT_FALSE(graph.DeleteSerie(3));
    ASSERT_TRUE(graph.DeleteSerie(0));

    // Later series move down and keep their own index; nothing is renumbered.
    ASSERT_EQ(graph.GetSerieCount(), 2);
    EXPECT_EQ(graph.GetSerie(1).m_strLabel, QStringLiteral("third"));
    EXPECT_EQ(graph.GetSerie(1).m_nIndex, 2);
    EXPECT_EQ(graph.m_aMeasures.front().nSerie2, 2);
    EXPECT_EQ(pLabel->m_nSerie, 2);
    // Indices now beyond the end go back to none; valid ones stay as they were.
    EXPECT_EQ(graph.m_nSelectedSerie, -1);
    EXPECT_EQ(graph.m_nSnapSerie, 1);
    EXPECT_EQ(graph.m_nSnapSerie2, -1);

    // Painting skips the measurement, the tie and the notation of the series that is gone, and
    // trend commands without a selection do nothing.
    graph.PaintToSnapshot();
    graph.OnLinearTrend();
    EXPECT_EQ(graph.GetSerieCount(), 2);

    ASSERT_TRUE(graph.DeleteSerie(1));
    ASSERT_TRUE(graph.DeleteSerie(0));
    EXPECT_EQ(graph.GetSerieCount(), 0);
    EXPECT_EQ(graph.m_nSnapSerie, -1);
    graph.PaintToSnapshot();
}

TEST(ChartModel, SelectingAndShowing)
{
    CXGraph graph;
    const std::vector<TDataPoint> points = Line(3);
    graph.SetData(points.data(), 3, 0, 0, 0, true);
    graph.SetData(points.data(), 3, 1, 0, 1, true);
    EXPECT_FALSE(graph.SelectSerie(-1));
    EXPECT_FALSE(graph.SelectSerie(2));
    EXPECT_TRUE(graph.SelectSerie(1));
    EXPECT_FALSE(graph.GetSerie(0).m_bSelected);
    EXPECT_TRUE(graph.GetSerie(1).m_bSelected);
    EXPECT_TRUE(graph.SelectYAxis(1));
    EXPECT_TRUE(graph.GetYAxis(1).m_bSelected);
    EXPECT_FALSE(graph.SelectXAxis(1));
    graph.ShowSerie(0, false);
    graph.ShowSerie(5, false);
    EXPECT_FALSE(graph.GetSerie(0).m_bVisible);
}

TEST(ChartModel, ExtentAndOrderFollowAGrowingBuffer)
{
    std::vector<TDataPoint> buffer(8);
    for (int i = 0; i < 8; ++i)
        buffer[static_cast<std::size_t>(i)] = {double(i), double(i % 3)};
    CXGraphDataSerie serie;
    double fXMin = 7, fXMax = 7, fYMin = 7, fYMax = 7;

    serie.SetPoints(buffer.data(), 0, false);
    EXPECT_FALSE(serie.GetExtent(fXMin, fXMax, fYMin, fYMax));
    EXPECT_DOUBLE_EQ(fXMin, 7.0);

    serie.SetPoints(buffer.data(), 4, false);
    ASSERT_TRUE(serie.GetExtent(fXMin, fXMax, fYMin, fYMax));
    EXPECT_DOUBLE_EQ(fXMax, 3.0);
    EXPECT_TRUE(serie.IsXNonDecreasing());

    // The recording goes on in the same buffer: a step back in x is noticed among the new points.
    buffer[6].fX = 1.5;
    buffer[7].fY = -9.0;
    serie.SetPoints(buffer.data(), 8, false);
    ASSERT_TRUE(serie.GetExtent(fXMin, fXMax, fYMin, fYMax));
    EXPECT_DOUBLE_EQ(fYMin, -9.0);
    EXPECT_DOUBLE_EQ(fXMax, 7.0);
    EXPECT_FALSE(serie.IsXNonDecreasing());

    // Cleared and refilled: learnt afresh.
    buffer[6].fX = 6.0;
    serie.SetPoints(buffer.data(), 2, false);
    serie.SetPoints(buffer.data(), 8, false);
    EXPECT_TRUE(serie.IsXNonDecreasing());

    // A new recording written over the old one without the series hearing of the clearing: only
    // the points before the old end fall.
    serie.SetPoints(buffer.data(), 4, false);
    EXPECT_TRUE(serie.IsXNonDecreasing());
    const double afNewX[8] = {5, 4, 3, 2.5, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        buffer[static_cast<std::size_t>(i)].fX = afNewX[i];
    serie.SetPoints(buffer.data(), 8, false);
    EXPECT_FALSE(serie.IsXNonDecreasing());
    ASSERT_TRUE(serie.GetExtent(fXMin, fXMax, fYMin, fYMax));
    EXPECT_DOUBLE_EQ(fXMin, 2.5);
    for (int i = 0; i < 8; ++i)
        buffer[static_cast<std::size_t>(i)].fX = i;

    // Points changed in place are learnt again when the owner says so; a number that is no
    // number never counts as rising.
    buffer[3].fX = std::nan("");
    serie.PointsChanged();
    EXPECT_FALSE(serie.IsXNonDecreasing());
}

TEST(ChartTrend, LinearAndCubicTrends)
{
    CXGraphDataSerie serie;
    const std::vector<TDataPoint> points{{0, 1}, {1, 3}, {2, 5}};
    serie.SetPoints(points.data(), 3, false);
    const std::vector<TDataPoint> linear = serie.GetLinearTrend(1);
    ASSERT_EQ(linear.size(), 4u);
    const double expected[4][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 7}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(linear[static_cast<std::size_t>(i)].fX, expected[i][0]) << i;
        EXPECT_NEAR(linear[static_cast<std::size_t>(i)].fY, expected[i][1], 1e-12) << i;
    }
    double fOffset = 0, fSlope = 0;
    ASSERT_TRUE(serie.GetLinearTrendCoefficients(fOffset, fSlope));
    EXPECT_NEAR(fOffset, -1.0, 1e-12);
    EXPECT_NEAR(fSlope, 2.0, 1e-12);

    // y = 0.5 k^3 exactly: the cubic fit through the origin finds 0.5.
    std::vector<TDataPoint> cubicPoints(5);
    for (int k = 1; k <= 5; ++k)
        cubicPoints[static_cast<std::size_t>(k - 1)] = {10.0 * k, 0.5 * k * k * k};
    serie.SetPoints(cubicPoints.data(), 5, false);
    double fFactor = 0;
    ASSERT_TRUE(serie.GetCubicTrendCoefficient(fFactor));
    EXPECT_NEAR(fFactor, 0.5, 1e-12);
    const std::vector<TDataPoint> cubic = serie.GetCubicTrend(2);
    ASSERT_EQ(cubic.size(), 7u);
    EXPECT_NEAR(cubic[6].fY, 0.5 * 343, 1e-9);
    EXPECT_DOUBLE_EQ(cubic[6].fX, 70.0);

    // Fewer than two points have no trend.
    serie.SetPoints(points.data(), 1, false);
    EXPECT_TRUE(serie.GetLinearTrend(3).empty());
    EXPECT_TRUE(serie.GetCubicTrend(0).empty());
    EXPECT_FALSE(serie.GetLinearTrendCoefficients(fOffset, fSlope));
}

TEST(ChartTrend, LongSeriesSumsDoNotOverflow)
{
    // 46341 squared no longer fits in 32 bits.
    const int n = 60000;
    const std::vector<TDataPoint> points = Line(n, 0.25, 3.0);
    CXGraphDataSerie serie;
    serie.SetPoints(points.data(), n, false);
    double fOffset = 0, fSlope = 0;
    ASSERT_TRUE(serie.GetLinearTrendCoefficients(fOffset, fSlope));
    EXPECT_NEAR(fSlope, 0.25, 1e-9);
    // Point k = 1 is x = 0, so the offset is that of y over k: 3 - 0.25.
    EXPECT_NEAR(fOffset, 2.75, 1e-6);
}

TEST(ChartTrend, TrendCommandsAppendASeriesOfTheirOwn)
{
    CXGraph graph;
    const std::vector<TDataPoint> points{{0, 1}, {1, 3}, {2, 5}};
    graph.SetData(points.data(), 3, 0, 0, 0, true);
    graph.SetData(points.data(), 1, 1, 0, 1, true);
    graph.GetSerie(0).m_strLabel = QStringLiteral("Kraft");

    graph.OnLinearTrend();
    EXPECT_EQ(graph.GetSerieCount(), 2);

    graph.m_nSelectedSerie = 1;
    graph.OnCubicTrend();
    EXPECT_EQ(graph.GetSerieCount(), 2);

    graph.m_nSelectedSerie = 0;
    graph.OnLinearTrend();
    graph.OnCubicTrend();
    ASSERT_EQ(graph.GetSerieCount(), 4);
    const CXGraphDataSerie& linear = graph.GetSerie(2);
    EXPECT_EQ(linear.m_strLabel, QStringLiteral("Kraft linear trend"));
    EXPECT_EQ(graph.GetSerie(3).m_strLabel, QStringLiteral("Kraft cubic trend"));
    EXPECT_EQ(linear.GetCount(), 3);
    EXPECT_NE(linear.GetPoints(), points.data());
    EXPECT_EQ(linear.m_crColor, DefaultSerieColors[2]);
    EXPECT_EQ(linear.m_nYAxis, 0);
    EXPECT_NEAR(linear.GetY(2), 5.0, 1e-12);
}
