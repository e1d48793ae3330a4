// The axis model without drawing: ranges and steps, time steps and alignment, conversions, the
// point search, label texts and marker lines.
#include "chart/DrawingObjects.h"
#include "chart/XGraphAxis.h"
#include "platform/OleDate.h"
#include "tests/chart/FakeGraph.h"
#include "tests/shell/QtPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDate::FromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

QString Clock(double fDate)
{
    return COleDate::ToDateTime(fDate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TEST(AxisRange, EqualEndsAreWidenedAndLogRangesClamped)
{
    struct SCase
    {
        const char* pszName;
        bool bLinear;
        double fMin, fMax;
        double fExpectMin, fExpectMax;
    } const cases[] = {
        {"linear 5..5", true, 5, 5, 4, 6},
        {"log 5..5", false, 5, 5, 0.5, 50},
        {"log 0..100", false, 0, 100, 1e-16, 100},
        {"log -3..-1", false, -3, -1, 1e-16, 1e-15},
    };
    for (const SCase& c : cases)
    {
        CXGraphAxis axis;
        axis.m_bLinear = c.bLinear;
        ASSERT_TRUE(axis.SetRange(c.fMin, c.fMax)) << c.pszName;
        EXPECT_DOUBLE_EQ(axis.m_fMin, c.fExpectMin) << c.pszName;
        EXPECT_DOUBLE_EQ(axis.m_fMax, c.fExpectMax) << c.pszName;
        EXPECT_DOUBLE_EQ(axis.m_fCurMin, c.fExpectMin) << c.pszName;
        EXPECT_DOUBLE_EQ(axis.m_fCurMax, c.fExpectMax) << c.pszName;
        if (!c.bLinear)
        {
            EXPECT_EQ(axis.m_fStep, 0.0) << c.pszName;
        }
    }
}

TEST(AxisRange, ReversedOrUnnumberedRangesAreRefusedAndChangeNothing)
{
    CXGraphAxis axis;
    ASSERT_TRUE(axis.SetRange(0, 10));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(axis.SetRange(3, 2));
    EXPECT_FALSE(axis.SetCurrentRange(3, 2, 1));
    EXPECT_FALSE(axis.SetRange(nan, 2));
    EXPECT_FALSE(axis.SetCurrentRange(0, nan, 0));
    double fMin, fMax, fStep;
    axis.GetCurrentRange(fMin, fMax, fStep);
    EXPECT_EQ(fMin, 0);
    EXPECT_EQ(fMax, 10);
    EXPECT_EQ(fStep, 1);
}

TEST(AxisRange, LargeNumbersSwitchNumericLabelsToExponentsForGood)
{
    CXGraphAxis numeric;
    numeric.SetRange(-2000000, 0);
    EXPECT_EQ(numeric.m_strDisplayFormat, "%5.2e");
    numeric.SetRange(0, 1);
    EXPECT_EQ(numeric.m_strDisplayFormat, "%5.2e");

    CXGraphAxis time;
    time.m_bDateTime = true;
    time.SetRange(-2000000, 0);
    EXPECT_EQ(time.m_strDisplayFormat, "%5.3f");
}

TEST(AxisRange, CurrentRangeKeepsTheFullRangeAndChoosesOrTakesAStep)
{
    CFakeGraph graph;
    CXGraphAxis& axis = graph.AddAxis(EAxisKind::Y);
    axis.SetRange(-50, 50);
    ASSERT_TRUE(axis.SetCurrentRange(0, 10, 2.5));
    EXPECT_EQ(axis.m_fStep, 2.5);
    ASSERT_TRUE(axis.SetCurrentRange(0, 10, 0));
    EXPECT_EQ(axis.m_fStep, 1.0) << "a hidden chart takes a tenth of the range";
    EXPECT_EQ(axis.m_fMin, -50);
    EXPECT_EQ(axis.m_fMax, 50);

    // A shown chart chooses the step from the room its labels need: one label per step, taken up
    // to the next step of 1, 2 or 5 times a power of ten.
    graph.m_bVisible = true;
    graph.m_rcPlot = SRect{100, 0, 500, 1000};
    CScreenDC dc;
    const int nExtent = axis.GetLabelExtentVert(&dc);
    axis.SetCurrentRange(0, 10, 0);
    EXPECT_DOUBLE_EQ(axis.m_fStep, RoundStepUp(10.0 / 1000 * nExtent));
    EXPECT_GE(axis.m_fStep, 10.0 / 1000 * nExtent);

    axis.ResetRange();
    EXPECT_EQ(axis.m_fCurMin, -50);
    EXPECT_EQ(axis.m_fCurMax, 50);
    EXPECT_EQ(axis.m_fStep, 10);
}

// A Y axis whose plot leaves room for exactly n labels.
void RoomForLabels(CFakeGraph& graph, CXGraphAxis& axis, int n)
{
    CScreenDC dc;
    const int nExtent = axis.GetLabelExtentVert(&dc);
    graph.m_rcPlot = SRect{100, 0, 500, 2 * axis.m_nArrowSize + n * nExtent + nExtent / 2};
}

TEST(AxisStep, NumericStepIsOneTwoOrFiveTimesAPowerOfTenAndTheRangeGrowsToWholeSteps)
{
    struct SCase
    {
        double fMin, fMax;
        int n;
        double fStep, fExpectMin, fExpectMax;
    } const cases[] = {
        {0, 1000, 7, 200, 0, 1000},         {0, 0.35, 2, 0.2, 0, 0.4},      {0.35, 0.75, 4, 0.1, 0.2, 0.8},
        {-0.75, -0.35, 4, 0.1, -0.8, -0.2}, {0.05, 0.45, 4, 0.1, 0.0, 0.5}, {0, 10, 10, 1, 0, 10},
        {0, 100000, 10, 10000, 0, 100000},
    };
    for (const auto& c : cases)
    {
        CFakeGraph graph;
        CXGraphAxis& axis = graph.AddAxis(EAxisKind::Y);
        axis.SetRange(c.fMin, c.fMax);
        RoomForLabels(graph, axis, c.n);
        CScreenDC dc;
        axis.ComputeNiceStep(&dc);
        EXPECT_NEAR(axis.m_fStep, c.fStep, c.fStep * 1e-9) << c.fMin << ".." << c.fMax;
        EXPECT_NEAR(axis.m_fCurMin, c.fExpectMin, 1e-9) << c.fMin << ".." << c.fMax;
        EXPECT_NEAR(axis.m_fCurMax, c.fExpectMax, 1e-9) << c.fMin << ".." << c.fMax;
    }
}

// The room one label takes along an axis, measured as the axis writes it in its scale font: an X
// label its width and two fifths more, a Y label its height, each with the tick's length.
int LabelRoom(const CXGraphAxis& axis, const QString& strLabel)
{
    CScreenDC dc;
    CFontSelector font(axis.m_ScaleFont, &dc);
    const QSize size = GetMultiLineTextExtent(&dc, strLabel);
    return axis.m_nTickSize + (axis.IsXAxis() ? static_cast<int>(1.4 * size.width()) : size.height());
}

// The text a label of the case tables is written in, with the chart's decimal separator.
QString WithSeparator(const char* pszLabel, QChar chSeparator)
{
    return QString::fromLatin1(pszLabel).replace(QLatin1Char('.'), chSeparator);
}

// Steps a drawing chooses: n labels fit the axis, each as wide as the widest end label written
// with the decimals of the step it gets; range / n is taken up to 1, 2 or 5 times a power of ten.
// Measured without those decimals, the labels seem narrower and the ticks crowd.
TEST(AxisStep, TheDrawnStepLeavesRoomForLabelsWithTheDecimalsTheyNeed)
{
    struct SCase
    {
        double fMin, fMax;
        const char* pszWidest; // the widest end label as written with the step
        int n;
        double fStep;
    } const cases[] = {
        {0, 1000, "1000", 7, 200},        // 142.9 -> 200
        {0, 0.35, "0.0", 2, 0.2},         // 0.175 -> 0.2
        {0, 1, "1.0", 4, 0.5},            // 0.25 -> 0.5
        {0, 0.1, "0.10", 4, 0.05},        // 0.025 -> 0.05
        {-0.75, -0.35, "-0.8", 4, 0.1},   // 0.1 -> 0.1
        {12.061, 17.943, "18", 6, 1},     // 0.98 -> 1
        {0, 100000, "100000", 10, 10000}, // 10000 -> 10000
    };
    for (const QChar chSeparator : {QLatin1Char('.'), QLatin1Char(',')})
    {
        for (const SCase& c : cases)
        {
            CFakeGraph graph;
            graph.m_chDecimalSeparator = chSeparator;
            CXGraphAxis& axis = graph.AddAxis(EAxisKind::X);
            axis.SetRange(c.fMin, c.fMax);
            // An X axis keeps four arrow sizes and one series marker's room (10) at its end; the
            // rest holds n and a half labels.
            const int nRoom = LabelRoom(axis, WithSeparator(c.pszWidest, chSeparator));
            graph.m_rcPlot.right = graph.m_rcPlot.left + 4 * axis.m_nArrowSize + 10 + c.n * nRoom + nRoom / 2;
            CScreenDC dc;
            axis.ComputeNiceStep(&dc);
            EXPECT_NEAR(axis.m_fStep, c.fStep, c.fStep * 1e-9)
                << c.fMin << ".." << c.fMax << " with '" << chSeparator.toLatin1() << "'";
        }
    }
}

// A zoomed, scrolled or panned axis takes the smallest step of 1, 2 or 5 times a power of ten that
// holds one label per step: range / available * label room, the labels measured as that step
// writes them, whatever decimals the step the axis had before needed (a zoom back after a deep
// zoom leaves a step of four decimals).
TEST(AxisStep, AZoomedAxisTakesTheSmallestRoundStepThatHoldsOneLabelPerStep)
{
    struct SCase
    {
        EAxisKind eKind;
        double fMin, fMax;
        const char* pszWidest; // the widest end label as written with the step
        double fRooms;         // available pixels in label rooms
        double fStep;
    } const cases[] = {
        {EAxisKind::X, 0, 1000, "1000", 7.5, 200},           // 133.3 -> 200
        {EAxisKind::X, 0, 0.35, "0.0", 2.5, 0.2},            // 0.14 -> 0.2
        {EAxisKind::X, 0, 0.1, "0.10", 4.5, 0.05},           // 0.022 -> 0.05
        {EAxisKind::X, -2, 2, "-2", 3.5, 2},                 // 1.14 -> 2
        {EAxisKind::X, 12.061, 17.943, "18", 6.5, 1},        // 0.905 -> 1
        {EAxisKind::X, 0, 100000, "100000", 10.5, 10000},    // 9524 -> 10000
        {EAxisKind::Y, 1.45817, 1.52309, "1.46", 5.5, 0.02}, // 0.0118 -> 0.02
        {EAxisKind::Y, 0, 10, "0", 7.5, 2},                  // 1.33 -> 2
    };
    for (const QChar chSeparator : {QLatin1Char('.'), QLatin1Char(',')})
    {
        for (const SCase& c : cases)
        {
            CFakeGraph graph;
            graph.m_chDecimalSeparator = chSeparator;
            CXGraphAxis& axis = graph.AddAxis(c.eKind);
            axis.SetRange(c.fMin, c.fMax);
            axis.SetCurrentRange(c.fMin, c.fMax, 0.0001);
            const int nAvailable =
                static_cast<int>(c.fRooms * LabelRoom(axis, WithSeparator(c.pszWidest, chSeparator)));
            if (axis.IsXAxis())
                graph.m_rcPlot.right = graph.m_rcPlot.left + nAvailable;
            else
                graph.m_rcPlot.bottom = graph.m_rcPlot.top + nAvailable;
            axis.AutoStep();
            EXPECT_NEAR(axis.m_fStep, c.fStep, c.fStep * 1e-9)
                << (axis.IsXAxis() ? "X " : "Y ") << c.fMin << ".." << c.fMax << " with '"
                << chSeparator.toLatin1() << "'";
        }
    }
}

// The step a zoomed axis takes: the smallest of 1, 2 or 5 times a power of ten at or above the
// room its labels need; a step already round stays, whatever the last places of the number say.
TEST(AxisStep, AStepIsTakenUpToOneTwoOrFiveTimesAPowerOfTen)
{
    const struct
    {
        double fStep, fRound;
    } cases[] = {
        {0.013, 0.02},
        {3, 5},
        {7, 10},
        {1, 1},
        {0.2, 0.2},
        {0.1 + 0.2, 0.5},
        {0.30000000000000004 / 3, 0.1},
        {2.0000001, 5},
        {49999, 50000},
        {1e-7, 1e-7},
        {5.5e-12, 1e-11},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(RoundStepUp(c.fStep), c.fRound, 1e-12 * c.fRound) << c.fStep;
        EXPECT_TRUE(IsRoundStep(RoundStepUp(c.fStep))) << c.fStep;
    }
    EXPECT_FALSE(IsRoundStep(0.013));
    EXPECT_FALSE(IsRoundStep(0.0));
    EXPECT_EQ(RoundStepUp(0.0), 0.0);
    EXPECT_EQ(RoundStepUp(-3.0), -3.0);
}

TEST(AxisStep, ARangeOnWholeStepsStaysSoOnTheNextPaint)
{
    // Ends that lie on whole steps but for the last places of the number (49.55 is no exact
    // multiple of 0.05): drawing again must not widen the range by another step each time. A
    // widened range may ask for a larger step once or twice; then the range stays.
    const double aafRanges[][2] = {
        {49.57, 50.43}, {0.35, 0.75}, {-10.3, 7.1}, {1e-7, 3.3e-7}, {-1234.5, -3.2}};
    for (const auto& afRange : aafRanges)
    {
        for (const int n : {3, 7, 11})
        {
            CFakeGraph graph;
            CXGraphAxis& axis = graph.AddAxis(EAxisKind::Y);
            axis.SetRange(afRange[0], afRange[1]);
            RoomForLabels(graph, axis, n);
            CScreenDC dc;
            for (int k = 0; k < 3; ++k)
                axis.ComputeNiceStep(&dc);
            const double fMin = axis.m_fCurMin;
            const double fMax = axis.m_fCurMax;
            const double fStep = axis.m_fStep;
            for (int k = 0; k < 5; ++k)
                axis.ComputeNiceStep(&dc);
            EXPECT_EQ(axis.m_fCurMin, fMin) << afRange[0] << ".." << afRange[1] << " n=" << n;
            EXPECT_EQ(axis.m_fCurMax, fMax) << afRange[0] << ".." << afRange[1] << " n=" << n;
            EXPECT_EQ(axis.m_fStep, fStep);
        }
    }
}

TEST(AxisStep, LogAxisOnlyWidensToWholeDecades)
{
    CFakeGraph graph;
    CXGraphAxis& axis = graph.AddAxis(EAxisKind::X);
    axis.m_bLinear = false;
    axis.SetRange(3, 420);
    CScreenDC dc;
    axis.ComputeNiceStep(&dc);
    EXPECT_DOUBLE_EQ(axis.m_fCurMin, 1);
    EXPECT_DOUBLE_EQ(axis.m_fCurMax, 1000);
    EXPECT_EQ(axis.m_fStep, 0);
}

TEST(AxisStep, TimeStepComesFromTheTableAndAlignsTheRange)
{
    struct SCase
    {
        double fMin, fMax;
        int n;
        double fStepSeconds;
    } const cases[] = {
        {Date(2024, 3, 1, 10, 0), Date(2024, 3, 1, 13, 0), 5, 3600},
        {Date(2024, 1, 1), Date(2024, 1, 1) + 400, 4, 15724800},
        {Date(2024, 1, 1, 10, 0, 0), Date(2024, 1, 1, 10, 0, 9), 3, 5},
    };
    for (const auto& c : cases)
    {
        CFakeGraph graph;
        CXGraphAxis& axis = graph.AddAxis(EAxisKind::Y);
        axis.m_bDateTime = true;
        axis.m_strDisplayFormat = QStringLiteral("%H:%M");
        axis.SetRange(c.fMin, c.fMax);
        RoomForLabels(graph, axis, c.n);
        CScreenDC dc;
        axis.ComputeNiceStep(&dc);
        EXPECT_NEAR(axis.m_fStep * 86400.0, c.fStepSeconds, 1e-6) << Clock(c.fMin).toStdString();
        const double fSeconds = ChartTime::SecondsBetween(ChartTime::kUnixEpoch, axis.m_fCurMin);
        EXPECT_EQ(std::fmod(fSeconds, c.fStepSeconds), 0.0) << Clock(axis.m_fCurMin).toStdString();
    }
}

TEST(AxisStep, TimeAlignmentPutsTheEndsOnWholeStepsBeforeAndAfter1970)
{
    struct SCase
    {
        double fMin, fMax;
        double fStepSeconds;
        const char* pszMin;
        const char* pszMax;
    } const cases[] = {
        {Date(2024, 5, 6, 10, 7, 30), Date(2024, 5, 6, 10, 52), 900, "2024-05-06 10:00:00",
         "2024-05-06 11:00:00"},
        {Date(1960, 5, 6, 10, 7, 30), Date(1960, 5, 6, 10, 52), 900, "1960-05-06 10:00:00",
         "1960-05-06 11:00:00"},
        {Date(2050, 5, 6, 10, 7, 30), Date(2050, 5, 6, 10, 52), 900, "2050-05-06 10:00:00",
         "2050-05-06 11:00:00"},
        {Date(1890, 1, 2, 5, 0), Date(1890, 1, 2, 6, 30), 3600, "1890-01-02 05:00:00", "1890-01-02 07:00:00"},
        {Date(2024, 5, 6, 10, 0), Date(2024, 5, 6, 11, 0), 900, "2024-05-06 10:00:00", "2024-05-06 11:00:00"},
    };
    for (const auto& c : cases)
    {
        double fMin = c.fMin;
        double fMax = c.fMax;
        CXGraphAxis::GetTimeTickStart(fMin, fMax, c.fStepSeconds / 86400.0);
        EXPECT_EQ(Clock(fMin), c.pszMin);
        EXPECT_EQ(Clock(fMax), c.pszMax);
    }
    double fMin = 1.3;
    double fMax = 2.7;
    CXGraphAxis::GetTimeTickStart(fMin, fMax, 0.0);
    EXPECT_EQ(fMin, 1.3);
    EXPECT_EQ(fMax, 2.7);
}

TEST(AxisTime, DayCountsBeforeTheEpochRunContinuously)
{
    EXPECT_DOUBLE_EQ(ChartTime::ToContinuousDays(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(ChartTime::FromContinuousDays(-0.75), -1.25);
    EXPECT_DOUBLE_EQ(ChartTime::FromContinuousDays(ChartTime::ToContinuousDays(-3.5)), -3.5);
    EXPECT_EQ(ChartTime::SecondsBetween(-1.25, 0.25), 86400);
    EXPECT_EQ(ChartTime::SecondsBetween(0.25, -1.25), -86400);
    EXPECT_EQ(ChartTime::SecondsBetween(1.0, 1.0 + 0.4999 / 86400), 0);
    EXPECT_EQ(ChartTime::SecondsBetween(1.0, 1.0 + 0.5001 / 86400), 1);
}

TEST(AxisConversion, ValuesAndPixelsMapBothWays)
{
    CFakeGraph graph; // plot 100,50 .. 500,350
    CXGraphAxis& x = graph.AddAxis(EAxisKind::X);
    CXGraphAxis& y = graph.AddAxis(EAxisKind::Y);
    CXGraphAxis& logX = graph.AddAxis(EAxisKind::X);
    x.SetRange(0, 10);
    x.m_nPixelLength = 400;
    y.SetRange(-5, 5);
    y.m_nPixelLength = 300;
    logX.m_bLinear = false;
    logX.SetRange(1, 1000);
    logX.m_nPixelLength = 300;

    EXPECT_EQ(x.ValueToPixel(TDataPoint{2.5, 99}), QPoint(200, 0));
    EXPECT_EQ(y.ValueToPixel(TDataPoint{99, 0}), QPoint(0, 200));
    EXPECT_EQ(logX.ValueToPixelCoord(100), 300);
    EXPECT_DOUBLE_EQ(x.PixelToValue(200), 2.5);
    EXPECT_DOUBLE_EQ(y.PixelToValue(50), 5);
    EXPECT_NEAR(logX.PixelToValue(300), 100, 1e-9);
    EXPECT_DOUBLE_EQ(x.m_fSpan, 10);
}

TEST(AxisConversion, PixelsSaturateAndValuesThatAreNoNumbersGoToThePlotEdge)
{
    CFakeGraph graph; // plot 100,50 .. 500,350
    CXGraphAxis& x = graph.AddAxis(EAxisKind::X);
    CXGraphAxis& y = graph.AddAxis(EAxisKind::Y);
    CXGraphAxis& logY = graph.AddAxis(EAxisKind::Y);
    x.SetRange(0, 10);
    x.m_nPixelLength = 400;
    y.SetRange(0, 10);
    y.m_nPixelLength = 300;
    logY.m_bLinear = false;
    logY.SetRange(1, 100);
    logY.m_nPixelLength = 300;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    EXPECT_EQ(x.ValueToPixelCoord(1e300), 100000000);
    EXPECT_EQ(x.ValueToPixelCoord(-1e300), -100000000);
    EXPECT_EQ(x.ValueToPixelCoord(nan), 100);
    EXPECT_EQ(y.ValueToPixelCoord(nan), 350);
    EXPECT_EQ(y.ValueToPixelCoord(1e300), -100000000);
    EXPECT_EQ(logY.ValueToPixelCoord(0), 350) << "no logarithm at zero";
    EXPECT_EQ(logY.ValueToPixelCoord(-4), 350);
    EXPECT_EQ(logY.ValueToPixelCoord(inf), 50);
    // An axis whose range is empty puts values above it at the far edge and others at the start.
    x.m_fCurMax = x.m_fCurMin;
    EXPECT_EQ(x.ValueToPixelCoord(3), 500);
    EXPECT_EQ(x.ValueToPixelCoord(0), 100);
}

TEST(AxisSearch, IndexByXValFindsThePointAtOrAroundX)
{
    const TDataPoint even[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const TDataPoint uneven[] = {{0, 0}, {1, 0}, {1.2, 0}, {1.3, 0}, {7, 0}, {8, 0}};
    const TDataPoint startTwice[] = {{0, 0}, {0, 0}, {1, 0}, {2, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        const TDataPoint* pPoints;
        int nCount;
        double fX;
        int nIndex;
    } const cases[] = {
        {even, 4, 1.5, 2},       {even, 4, 3.0, 3},      {even, 4, 10, 3},  {even, 4, -5, 0},
        {even, 4, nan, 0},       {uneven, 6, 1.25, 3},   {uneven, 6, 5, 3}, {uneven, 6, 7.5, 4},
        {startTwice, 4, 1.5, 3}, {startTwice, 4, -1, 0}, {even, 1, 2, 0},   {even, 0, 2, 0},
        {nullptr, 3, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CXGraphAxis::IndexByXVal(c.pPoints, c.nCount, c.fX), c.nIndex)
            << c.fX << " of " << c.nCount;

    CFakeGraph graph;
    CXGraphAxis& axis = graph.AddAxis(EAxisKind::X);
    graph.m_aSeries.push_back(SSerieInfo{true, 0, 0, 0, 0, 0, even, 4, {}});
    int nIndex = -1;
    axis.GetIndexByXVal(nIndex, 1.5, 0);
    EXPECT_EQ(nIndex, 2);
    axis.GetIndexByXVal(nIndex, 1.5, 7);
    EXPECT_EQ(nIndex, 0) << "a series that is gone";
}

TEST(AxisLabels, NumbersFollowTheDisplayFormatAndUnusableFormatsFallBack)
{
    struct SCase
    {
        const char* pszFormat;
        double fValue;
        const char* pszText;
    } const cases[] = {
        {"%5.3f", 1.5, "1.500"},     {"%5.2e", -2000000, "-2.00e+06"},
        {"%.1f%%", 1.5, "1.5%"},     {"%lf Nm", 2, "2.000000 Nm"},
        {"%g", 0.25, "0.25"},        {"%d", 3.7, "3"},
        {"%s", 1.5, "1.500"},        {"%n", 1.5, "1.500"},
        {"%f and %f", 1.5, "1.500"}, {"%*f", 1.5, "1.500"},
        {"%99999f", 1.5, "1.500"},   {"no number", 1.5, "1.500"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAxisNumber(QString::fromUtf8(c.pszFormat), c.fValue), c.pszText) << c.pszFormat;
}

// A channel with no decimals on an axis from 0 to 2: the ticks must still read apart, and a
// value just below zero must not read "-0".
TEST(AxisLabels, FixedFormatsGetTheDecimalsTheirTickStepNeeds)
{
    struct SCase
    {
        const char* pszFormat;
        double fStep;
        double fValue;
        const char* pszText;
    } const cases[] = {
        {"%0.0f", 0.2, 1.8, "1.8"},      {"%0.0f", 0.2, 1.6, "1.6"},    {"%0.0f", 0.25, 0.75, "0.75"},
        {"%0.0f", 2.0, 4.0, "4"},        {"%0.2f", 0.5, 1.5, "1.50"},   {"%5.3f", 0.2, 0.4, "0.400"},
        {"%0.0f", 0.2, -1e-12, "0.0"},   {"%0.0f", 1.0, -0.3, "0"},     {"%0.1f", 0.1, -0.04, "0.0"},
        {"%0.0f", 0.2, -0.4, "-0.4"},    {"%0.0f", 10.0, -10.0, "-10"}, {"%f", 0.2, 0.4, "0.400000"},
        {"%5.2e", 0.2, 0.4, "4.00e-01"}, {"%0.0f", 0.0, 1.4, "1"},      {"%0.0f", 1e-9, 1.4, "1.400000"},
        {"%.f V", 0.5, 2.5, "2.5 V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAxisNumberForStep(QString::fromUtf8(c.pszFormat), c.fStep, c.fValue), c.pszText)
            << c.pszFormat << " step " << c.fStep << " value " << c.fValue;

    // The Y labels of such an axis, top to bottom, as the axis writes them.
    CXGraphAxis axis;
    axis.m_strDisplayFormat = QStringLiteral("%0.0f");
    axis.SetCurrentRange(0.0, 2.0, 0.2);
    QStringList labels;
    for (int i = 10; i >= 0; --i)
        labels << axis.FormatLabel(i * 0.2);
    EXPECT_EQ(labels.join(u' '), "2.0 1.8 1.6 1.4 1.2 1.0 0.8 0.6 0.4 0.2 0.0");
}

// Tick labels carry the digits their step needs and no more: a channel's three decimals make
// "0.400" of a 0.2 step, and a step that is no short decimal (a scrolled axis) must not spell out
// six digits. Readings elsewhere keep the channel's decimals.
TEST(AxisLabels, TicksWriteTheDigitsTheirStepNeedsWithTheUsersSeparator)
{
    struct SCase
    {
        const char* pszFormat;
        double fStep;
        double fValue;
        const char* pszText;
    } const cases[] = {
        {"%0.3f", 0.1, -0.3, "-0.3"},
        {"%5.3f", 0.2, 0.4, "0.4"},
        {"%0.3f", 0.1, -1e-17, "0.0"},
        {"%5.3f", 0.3611458333, 0.7222916667, "0.72"},
        {"%5.3f", 5.0, 10.0, "10"},
        {"%0.0f", 0.25, 0.75, "0.75"},
        {"%f", 36.11458333, 72.22916667, "72"},
        {"%5.2e", 0.2, 0.4, "4.00e-01"},
        {"%0.2f", 0.0, 1.5, "1.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTickNumber(QString::fromUtf8(c.pszFormat), c.fStep, c.fValue), c.pszText)
            << c.pszFormat << " step " << c.fStep << " value " << c.fValue;

    // An axis of a German chart writes its ticks and readings with a decimal comma.
    CFakeGraph graph;
    CXGraphAxis& axis = graph.AddAxis(EAxisKind::Y);
    axis.m_strDisplayFormat = QStringLiteral("%0.3f");
    axis.SetCurrentRange(-0.4, 0.4, 0.2);
    EXPECT_EQ(axis.FormatTickText(-0.2, false), "-0.2");
    graph.m_chDecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(axis.FormatTickText(-0.2, false), "-0,2");
    EXPECT_EQ(axis.FormatLabel(0.125), "0,125");
}

TEST(AxisLabels, DatesFollowTheStrftimeFormatAndInvalidOnesSaySo)
{
    CXGraphAxis axis;
    axis.m_bDateTime = true;
    axis.m_strDisplayFormat = QStringLiteral("%d.%m.%Y %H:%M:%S");
    EXPECT_EQ(axis.FormatLabel(Date(2024, 2, 29, 13, 5, 9)), "29.02.2024 13:05:09");
    EXPECT_EQ(axis.FormatLabel(Date(1899, 12, 29, 6, 0)), "29.12.1899 06:00:00");
    EXPECT_EQ(axis.FormatLabel(std::numeric_limits<double>::quiet_NaN()), "Invalid DateTime");
    EXPECT_EQ(axis.FormatLabel(1e9), "Invalid DateTime");
    axis.m_strDisplayFormat = QString(QStringLiteral("%Y-")).repeated(200);
    EXPECT_EQ(axis.FormatLabel(Date(2024, 1, 1)), QString(QStringLiteral("2024-")).repeated(200));
    axis.m_bDateTime = false;
    axis.m_strDisplayFormat = QStringLiteral("%5.1f");
    EXPECT_EQ(axis.FormatLabel(2.25), "  2.2");
}

TEST(AxisMarkers, AddAppendsOrReplacesAndDeleteRemoves)
{
    CFakeGraph graph;
    CXGraphAxis& x = graph.AddAxis(EAxisKind::X);
    x.AddMarker(0, 1.0, RGB(255, 0, 0), EPenStyle::Dash);
    x.m_aMarkers[0].strText = QStringLiteral("limit");
    x.AddMarker(1, 2.0, 0, EPenStyle::Solid);
    x.AddMarker(0, 3.0, 0, EPenStyle::Dot);
    x.AddMarker(5, 4.0, 0, EPenStyle::Dot);
    ASSERT_EQ(x.m_aMarkers.size(), 2u);
    EXPECT_EQ(x.m_aMarkers[0].fValue, 3.0);
    EXPECT_TRUE(x.m_aMarkers[0].strText.isEmpty());
    EXPECT_EQ(x.m_aMarkers[0].eStyle, EPenStyle::Dot);
    EXPECT_EQ(x.m_aMarkers[0].font.nEscapement, 900) << "an X axis writes its markers upwards";
    EXPECT_TRUE(x.m_aMarkers[0].bShowValue);
    EXPECT_EQ(x.m_aMarkers[0].nWidth, 1);
    EXPECT_EQ(graph.m_nInvalidations, 3);

    CXGraphAxis& y = graph.AddAxis(EAxisKind::Y);
    y.AddMarker(0, 1.0, 0, EPenStyle::Solid);
    EXPECT_EQ(y.m_aMarkers[0].font.nEscapement, 0);

    x.DeleteMarker(7);
    x.DeleteMarker(0);
    ASSERT_EQ(x.m_aMarkers.size(), 1u);
    EXPECT_EQ(x.m_aMarkers[0].fValue, 2.0);
}

TEST(AxisCopy, CopiesSettingsRangesHistoryAndMarkersButNotItsPlaceOnTheChart)
{
    CFakeGraph graph;
    CXGraphAxis& source = graph.AddAxis(EAxisKind::Y);
    source.SetRange(2, 8);
    source.m_strTitle = QStringLiteral("Nm");
    source.m_bSelected = true;
    source.m_rect = SRect{1, 2, 3, 4};
    source.m_rcInner = SRect{5, 6, 7, 8};
    source.m_ZoomHistory.push_back(SZoomRange{0, 10});
    source.AddMarker(0, 5, 0, EPenStyle::Solid);
    source.m_aMarkers[0].strText = QStringLiteral("max");
    source.m_ScaleFont.nHeight = 20;
    source.m_ePlacement = EAxisPlacement::Right;

    const CXGraphAxis copy(source);
    EXPECT_EQ(copy.m_fMin, 2);
    EXPECT_EQ(copy.m_fCurMax, 8);
    EXPECT_EQ(copy.m_strTitle, "Nm");
    EXPECT_EQ(copy.m_eOrientation, EAxisOrientation::Vertical);
    EXPECT_EQ(copy.m_ePlacement, EAxisPlacement::Right);
    EXPECT_EQ(copy.m_pGraph, &graph);
    ASSERT_EQ(copy.m_ZoomHistory.size(), 1u);
    ASSERT_EQ(copy.m_aMarkers.size(), 1u);
    EXPECT_EQ(copy.m_aMarkers[0].strText, "max");
    EXPECT_EQ(copy.m_ScaleFont.nHeight, 20);
    EXPECT_FALSE(copy.m_bSelected);
    EXPECT_TRUE(copy.m_rect.IsNull());
    EXPECT_TRUE(copy.m_rcInner.IsNull());
}

TEST(AxisLayout, SeriesMarkerSpaceCountsTheAxisOwnVisibleSeries)
{
    CFakeGraph graph;
    CXGraphAxis& x = graph.AddAxis(EAxisKind::X);
    CXGraphAxis& y0 = graph.AddAxis(EAxisKind::Y);
    CXGraphAxis& y1 = graph.AddAxis(EAxisKind::Y);
    CScreenDC dc;
    EXPECT_EQ(x.GetSerieLabelSpace(&dc, false), 10) << "an X axis keeps one marker's room";
    EXPECT_EQ(y0.GetSerieLabelSpace(&dc, false), 0);
    for (int i = 0; i < 5; ++i)
        graph.m_aSeries.push_back(SSerieInfo{true, 0, i == 4 ? 1 : 0, 0, 0, 0, nullptr, 0, {}});
    graph.m_aSeries.push_back(SSerieInfo{false, 0, 0, 0, 0, 0, nullptr, 0, {}});
    EXPECT_EQ(y0.GetSerieLabelSpace(&dc, false), 20);
    EXPECT_EQ(y1.GetSerieLabelSpace(&dc, false), 10);
    EXPECT_EQ(x.GetSerieLabelSpace(&dc, false), 40);
    x.m_bShowSerieMarkers = false;
    EXPECT_EQ(x.GetSerieLabelSpace(&dc, false), 0);
}

TEST(AxisGeometry, PointToLineDistance)
{
    EXPECT_DOUBLE_EQ(PointToLineDistance(QPoint(0, 0), QPoint(10, 0), QPoint(5, 3)), 3.0);
    EXPECT_DOUBLE_EQ(PointToLineDistance(QPoint(0, 0), QPoint(10, 10), QPoint(0, 10)), std::sqrt(50.0));
    EXPECT_TRUE(std::isnan(PointToLineDistance(QPoint(2, 2), QPoint(2, 2), QPoint(5, 3))));
}

} // namespace
