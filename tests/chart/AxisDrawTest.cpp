// How an axis draws itself: ticks and labels, logarithmic decades, title room, invisible axes,
// marker lines, series markers, grid lines and printing.
#include "chart/DrawingObjects.h"
#include "chart/XGraphAxis.h"
#include "tests/chart/FakeGraph.h"
#include "tests/chart/RecordingDC.h"
#include "tests/shell/QtPrint.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Ticks and grid lines are picked out of a recording by this pen colour alone.
constexpr COLORREF kGrid = 0x969696;

// A chart with the plot 100,50 .. 500,350 inside the area 5,5 .. 635,395, and axes placed at the
// plot's left and bottom edges as the chart's layout places them.
class AxisDraw : public ::testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so every test begins with a graph
    // that has none of another test's axes.
    CFakeGraph m_graph;

    CXGraphAxis& Axis(EAxisKind eKind, double fMin, double fMax, double fStep)
    {
        // Several tests hold the references of two axes at once, so adding an axis must not move
        // the earlier ones.
        CXGraphAxis& axis = m_graph.AddAxis(eKind);
        axis.m_nOriginX = 100;
        axis.m_nOriginY = 350;
        axis.m_rcInner = SRect{5, 5, 635, 395};
        axis.m_ePlacement = EAxisPlacement::Left;
        axis.SetCurrentRange(fMin, fMax, fStep);
        // The given step stays in force while drawing. A test that passes step 0 has to turn this
        // on again, call AutoStep or set a step itself.
        axis.m_bAutoStep = false;
        return axis;
    }

    // The tick labels in the order they were drawn, told from other texts by the axis's scale
    // font.
    static std::vector<QString> Labels(const CRecordingDC& dc, const CXGraphAxis& axis)
    {
        std::vector<QString> labels;
        for (const SDrawn& drawn : dc.Of(SDrawn::Text))
            if (drawn.font == axis.m_ScaleFont)
                labels.push_back(drawn.strText);
        return labels;
    }

    // Ticks and grid lines use the same pen, so a short tick is found here too when the grid is
    // off.
    static std::vector<SDrawn> GridLines(const CRecordingDC& dc)
    {
        std::vector<SDrawn> lines;
        for (const SDrawn& drawn : dc.Of(SDrawn::Line))
            if (drawn.pen.crColor == kGrid)
                lines.push_back(drawn);
        return lines;
    }
};

// The same range and step give six labels on the Y axis and five on the X axis, where the 10 at
// the end is left out.
TEST_F(AxisDraw, YAxisLabelsItsEndValueAndXAxisDoesNot)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
    CXGraphAxis& x = Axis(EAxisKind::X, 0, 10, 2);
    CCanvas canvas;
    y.Draw(&canvas.DC());
    const std::vector<QString> yLabels = Labels(canvas.DC(), y);
    // A step of 2 needs no decimals, whatever the display format's three.
    EXPECT_EQ(yLabels, (std::vector<QString>{"0", "2", "4", "6", "8", "10"}));
    // The recording goes on across drawings, so the Y axis's texts and lines must go before the X
    // axis is examined.
    canvas.DC().m_aDrawn.clear();
    x.Draw(&canvas.DC());
    EXPECT_EQ(Labels(canvas.DC(), x), (std::vector<QString>{"0", "2", "4", "6", "8"}));

    // The X labels stand centred under evenly spaced ticks from the origin on.
    const auto texts = canvas.DC().Of(SDrawn::Text);
    const auto grid = GridLines(canvas.DC());
    ASSERT_EQ(grid.size(), 5u);
    // The first tick stands at the origin set by the fixture.
    EXPECT_EQ(grid[0].points[0].x(), 100);
    const int nStep = grid[1].points[0].x() - grid[0].points[0].x();
    EXPECT_GT(nStep, 50);
    // Each tick is rounded to a whole pixel, so over four steps the distance may differ by up to
    // one pixel a step.
    EXPECT_NEAR(grid[4].points[0].x() - grid[0].points[0].x(), 4 * nStep, 4);
}

TEST_F(AxisDraw, LogAxisTicksEveryDigitAndLabelsOnlyTheDecades)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 1, 1000, 0);
    y.m_bLinear = false;
    // The helper set the range on a linear axis with step 0. It is set again now that the axis is
    // logarithmic, and the step is left to the axis.
    y.SetRange(1, 1000);
    y.m_bAutoStep = true;
    CCanvas canvas;
    y.Draw(&canvas.DC());
    // The end value 1000 gets no label here, unlike the end value of a linear Y axis.
    EXPECT_EQ(Labels(canvas.DC(), y), (std::vector<QString>{"1.000", "10.000", "100.000"}));
    const auto grid = GridLines(canvas.DC());
    ASSERT_EQ(grid.size(), 27u);
    // Decades are evenly spaced.
    const int y1 = grid[0].points[0].y();
    const int y10 = grid[9].points[0].y();
    const int y100 = grid[18].points[0].y();
    EXPECT_NEAR(y1 - y10, y10 - y100, 1);
    // The lowest value of the range stands at the origin, not one tick above it.
    EXPECT_EQ(y1, 350);
}

TEST_F(AxisDraw, TheBlankTitleCountsAndItsRoomIsKeptTwice)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
    CXGraphAxis& x = Axis(EAxisKind::X, 0, 10, 2);
    // The expected lengths below rest on this default title: a single blank draws nothing visible
    // but still has an extent.
    ASSERT_EQ(y.m_strTitle, " ");
    CCanvas canvas;
    const QSize titleY = y.GetTitleExtent(&canvas.DC());
    const QSize titleX = x.GetTitleExtent(&canvas.DC());
    ASSERT_GT(titleY.height(), 0);
    y.Draw(&canvas.DC());
    x.Draw(&canvas.DC());
    // The title's height counts twice in the end margin but once in the pixel length. A height of
    // 16 would give a margin of 10 + 32 = 42 and a length of 350 - 76 = 274.
    EXPECT_EQ(y.m_fEndMargin, 2 * 5 + 2 * titleY.height());
    EXPECT_EQ(y.m_nPixelLength, 350 - (50 + 10 + titleY.height()));
    // On the X axis the title's width takes the place of its height, and the fixed part is 20
    // instead of 10.
    EXPECT_EQ(x.m_fEndMargin, 4 * 5 + 2 * titleX.width());
    // Five pixels to either side of the axis line at 100, from the inner area's top at 5 down to
    // the origin at 350.
    EXPECT_EQ(y.m_rect, (SRect{95, 5, 105, 350}));
    // Five pixels above and below the line at 350; the right end is the plot's edge at 500 less
    // 10.
    EXPECT_EQ(x.m_rect, (SRect{100, 345, 490, 355}))
        << "an X axis ends one marker's room before the plot's edge";
}

TEST_F(AxisDraw, InvisibleAxisDrawsNothingButLaysItselfOut)
{
    CXGraphAxis& shown = Axis(EAxisKind::Y, 0, 10, 2);
    CXGraphAxis& hidden = Axis(EAxisKind::Y, 0, 10, 2);
    hidden.m_bVisible = false;
    // Being selected must not bring an invisible axis back into view.
    hidden.m_bSelected = true;
    CCanvas reference;
    shown.Draw(&reference.DC());
    // A background that is neither black nor white shows up painting in either of them.
    CCanvas canvas(640, 400, 96.0, RGB(10, 20, 30));
    hidden.Draw(&canvas.DC());
    EXPECT_TRUE(canvas.DC().m_aDrawn.empty());
    const QImage image = canvas.End();
    // Looks at the pixels as well as the recorded list, taking every third one in both directions.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_EQ(FromQColor(QColor(image.pixel(x, y))), RGB(10, 20, 30)) << x << "," << y;
    // The layout has to equal that of the visible axis, so that values map to the same pixels
    // whether the axis is shown or not.
    EXPECT_EQ(hidden.m_nPixelLength, shown.m_nPixelLength);
    EXPECT_EQ(hidden.m_fEndMargin, shown.m_fEndMargin);
    EXPECT_EQ(hidden.m_rect, shown.m_rect);
}

TEST_F(AxisDraw, MarkerLinesCrossThePlotOnlyForValuesInTheRange)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
    y.AddMarker(0, 5, RGB(255, 0, 0), EPenStyle::Solid);
    // 25 lies outside the range 0 to 10, so neither its line nor its value may appear.
    y.AddMarker(1, 25, RGB(0, 255, 0), EPenStyle::Solid);
    y.m_aMarkers[0].strText = QStringLiteral("limit");
    CCanvas canvas;
    y.Draw(&canvas.DC());
    std::vector<SDrawn> red;
    for (const SDrawn& line : canvas.DC().Of(SDrawn::Line))
    {
        // Each marker has a pen colour of its own, which tells the two apart in the recording.
        EXPECT_NE(line.pen.crColor, RGB(0, 255, 0));
        if (line.pen.crColor == RGB(255, 0, 0))
            red.push_back(line);
    }
    ASSERT_EQ(red.size(), 1u);
    // The line runs level at the value's pixel, from the plot's left edge at 100 to its right edge
    // at 500.
    EXPECT_EQ(red[0].points[0], QPoint(100, y.ValueToPixelCoord(5)));
    EXPECT_EQ(red[0].points[1], QPoint(500, y.ValueToPixelCoord(5)));
    const std::vector<QString> texts = canvas.DC().Texts();
    // Tick labels in steps of 2 carry no decimals, so "5.000" can only be the marker's value.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "5.000"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "limit"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "25.000"), texts.end());
}

TEST_F(AxisDraw, XMarkerTextIsWrittenUpwards)
{
    CXGraphAxis& x = Axis(EAxisKind::X, 0, 10, 2);
    CCanvas canvas;
    x.Draw(&canvas.DC()); // lays the axis out
    x.AddMarker(0, 5, RGB(255, 0, 0), EPenStyle::Solid);
    // With the value switched off, the marker's own text is the only writing to be measured.
    x.m_aMarkers[0].bShowValue = false;
    x.m_aMarkers[0].strText = QStringLiteral("Maximum");
    // A fresh canvas keeps the axis line and the tick labels of the first drawing out of the pixel
    // search.
    CCanvas markers;
    x.DrawAxisMarkers(&markers.DC());
    const QImage image = markers.End();
    // The box starts inside out. If no dark pixel is found, right stays at -1 and the check below
    // stops the test.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
        {
            const QColor c(image.pixel(px, py));
            // All three parts must be dark, which passes over the red marker line with its 255 in
            // red and finds the text.
            if (c.red() < 128 && c.green() < 128 && c.blue() < 128)
            {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
    ASSERT_GE(right, left) << "the text is drawn";
    // The word is much wider than high when written level, so a box more than twice as high as
    // wide shows that it was turned.
    EXPECT_GT(bottom - top, 2 * (right - left));
    EXPECT_LT(right, x.ValueToPixelCoord(5)) << "the text stands left of its line";
}

TEST_F(AxisDraw, SeriesMarkerNumbersContrastWithTheirBox)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
    // Yellow gets a black number and blue a white one. On a monochrome device the box is black and
    // the number white, whatever the series colour.
    struct SCase
    {
        COLORREF crBox;
        bool bMono;
        COLORREF crFill, crNumber;
    } const cases[] = {
        {RGB(255, 255, 0), false, RGB(255, 255, 0), kBlack},
        {RGB(0, 0, 255), false, RGB(0, 0, 255), kWhite},
        {RGB(0, 0, 255), true, kBlack, kWhite},
        {RGB(255, 255, 0), true, kBlack, kWhite},
    };
    for (const SCase& c : cases)
    {
        CCanvas canvas;
        canvas.DC().m_bMono = c.bMono;
        // Series index 2 is shown as "3", since the numbers count from one. The box starts at
        // 20,30 with a side of 10 and so ends at 30,40.
        y.DrawSerieMarker(&canvas.DC(), 20, 30, 2, 10, c.crBox, false);
        const auto fills = canvas.DC().Of(SDrawn::Fill);
        const auto texts = canvas.DC().Of(SDrawn::Text);
        ASSERT_EQ(fills.size(), 1u);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(fills[0].rc, (SRect{20, 30, 30, 40}));
        EXPECT_EQ(fills[0].crFill, c.crFill);
        EXPECT_EQ(texts[0].strText, "3");
        EXPECT_EQ(texts[0].crText, c.crNumber);
        EXPECT_EQ(canvas.DC().GetTextColor(), kBlack) << "the text colour is restored";
    }
    CCanvas symbol;
    // The last argument asks for the series symbol in place of the numbered box.
    y.DrawSerieMarker(&symbol.DC(), 20, 30, 5, 10, RGB(255, 0, 0), true);
    ASSERT_EQ(symbol.DC().Of(SDrawn::Polygon).size(), 1u) << "symbol 5 is the upward triangle";
}

TEST_F(AxisDraw, SeriesMarkersStandBesideTheirAxis)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
    // Four series that differ in a single value: the fourth has 1 where the others have 0, and it
    // is the one drawn as a symbol.
    for (int i = 0; i < 4; ++i)
        m_graph.m_aSeries.push_back(
            SSerieInfo{true, 0, 0, RGB(0, 0, 255), i == 3 ? 1 : 0, 1, nullptr, 0, {}});
    CCanvas canvas;
    // The space equals two markers of ten pixels, although the four markers below stand in three
    // columns and two rows.
    EXPECT_EQ(y.GetSerieLabelSpace(&canvas.DC(), true), 20);
    const auto fills = canvas.DC().Of(SDrawn::Fill);
    ASSERT_EQ(fills.size(), 3u);
    // The boxes go leftwards from 95 in steps of their width of ten pixels.
    EXPECT_EQ(fills[0].rc.left, 95);
    EXPECT_EQ(fills[1].rc.left, 85);
    EXPECT_EQ(fills[2].rc.left, 75);
    EXPECT_EQ(fills[0].rc.top, 5);
    const auto circles = canvas.DC().Of(SDrawn::Ellipse);
    ASSERT_EQ(circles.size(), 1u) << "the fourth series shows its symbol, the circle";
    // The fourth marker begins a second row: back at 95 and ten pixels lower, at 15.
    EXPECT_EQ(circles[0].rc, (SRect{95, 15, 105, 25}));
}

TEST_F(AxisDraw, GridLinesCrossThePlotExceptAtTheOrigin)
{
    for (const bool bGrid : {false, true})
    {
        CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
        y.m_bShowGrid = bGrid;
        CCanvas canvas;
        y.Draw(&canvas.DC());
        const auto grid = GridLines(canvas.DC());
        // Switching the grid on lengthens the ticks but adds no lines: 0 to 10 in steps of 2 gives
        // six either way.
        ASSERT_EQ(grid.size(), 6u);
        for (const SDrawn& line : grid)
        {
            EXPECT_EQ(line.points[0].x(), 95);
            // The line at y 350 belongs to the value 0 at the origin and stays a short tick even
            // with the grid on.
            const bool bLong = bGrid && line.points[0].y() != 350;
            // A tick runs from 95 to the axis line at 100; with the grid it goes on to the plot's
            // right edge at 500.
            EXPECT_EQ(line.points[1].x(), bLong ? 500 : 100) << line.points[0].y();
            EXPECT_EQ(line.pen.eStyle, EPenStyle::Dot);
            EXPECT_EQ(line.eBkMode, EBkMode::Transparent);
        }
    }
}

// A zoomed (or panned) range has ends anywhere: its step is a round one, and its ticks stand on
// the step's multiples inside the range, where the axis puts those values.
TEST_F(AxisDraw, AZoomedRangeIsLabelledInRoundStepsOnTheirMultiples)
{
    // Narrow and wide ranges with uneven ends, one of them across zero, on both kinds of axis.
    struct SCase
    {
        EAxisKind eKind;
        double fMin, fMax;
    } const cases[] = {
        {EAxisKind::Y, 1.45817, 1.52309}, {EAxisKind::Y, -0.0373, 0.0841}, {EAxisKind::Y, 1234.5, 1301.7},
        {EAxisKind::X, 1.45817, 1.52309}, {EAxisKind::X, 12.061, 17.943},
    };
    for (const SCase& c : cases)
    {
        CXGraphAxis& axis = Axis(c.eKind, c.fMin, c.fMax, 0);
        // As the chart lays a Y axis out: its line reaches up to the plot's top, so that the ticks
        // and the curves share one scale.
        axis.m_rcInner.top = m_graph.m_rcPlot.top;
        axis.m_strDisplayFormat = QStringLiteral("%0.3f");
        // The helper passed step 0 and switched auto step off, so the step is chosen here, once
        // the plot's height and the label format are set, and drawing then keeps it.
        axis.AutoStep();
        const double fStep = axis.m_fStep;
        const std::string strCase = std::to_string(c.fMin) + ".." + std::to_string(c.fMax);
        EXPECT_TRUE(IsRoundStep(fStep)) << strCase << " step " << fStep;
        CRecordingDC dc;
        axis.Draw(&dc);
        const std::vector<QString> labels = Labels(dc, axis);
        const std::vector<SDrawn> grid = GridLines(dc);
        ASSERT_GE(labels.size(), 2u) << strCase;
        // The checks below pair label i with line i, which needs equal counts.
        ASSERT_EQ(grid.size(), labels.size()) << strCase;
        for (std::size_t i = 0; i < labels.size(); ++i)
        {
            bool bNumber = false;
            const double fValue = labels[i].toDouble(&bNumber);
            ASSERT_TRUE(bNumber) << strCase << " " << labels[i].toStdString();
            // A multiple of the step divides to a whole number: with a step of 0.01 the label 1.46
            // gives 146. The tolerance takes up the rounding of the division.
            EXPECT_NEAR(fValue / fStep, std::round(fValue / fStep), 1e-6)
                << strCase << " " << labels[i].toStdString();
            EXPECT_GE(fValue, c.fMin - 1e-9) << strCase;
            EXPECT_LE(fValue, c.fMax + 1e-9) << strCase;
            // Counts the characters behind the point: "1.46" has 4, the point is at index 1, and 4
            // - 1 - 1 leaves 2 decimals.
            const int nDecimals = labels[i].contains(u'.')
                                      ? static_cast<int>(labels[i].size() - labels[i].indexOf(u'.') - 1)
                                      : 0;
            EXPECT_EQ(nDecimals, StepDecimals(fStep)) << strCase << " " << labels[i].toStdString();
            if (i > 0)
            {
                // Neighbours lie exactly one step apart, so no multiple within the labelled
                // stretch is skipped.
                EXPECT_NEAR(fValue - labels[i - 1].toDouble(), fStep, 1e-9) << strCase;
            }
            const int nPixel = c.eKind == EAxisKind::Y ? grid[i].points[0].y() : grid[i].points[0].x();
            // The line must stand where the axis maps the labelled value, give or take the
            // rounding to a pixel.
            EXPECT_NEAR(nPixel, axis.ValueToPixelCoord(fValue), 1)
                << strCase << " " << labels[i].toStdString();
        }
    }
}

// Tick labels never run into each other: side by side along an X axis, one above the other up a Y
// axis. The drawing chooses the step (auto step), or the axis keeps the step a zoom, the wheel or a
// pan chose for it; on a long and a short axis, with the blank title and with a unit that takes
// room (given after the last drawing, as a new unit comes with a new range), over ranges whose
// labels need decimals, with a decimal point and a decimal comma.
TEST_F(AxisDraw, TickLabelsKeepApartOnZoomedAndScrolledRanges)
{
    // One plot of 400 by 300 pixels and one of 230 by 120.
    const SRect plots[] = {SRect{100, 50, 500, 350}, SRect{100, 50, 330, 170}};
    // A Y label is written downwards from the top of its rectangle, a whole line high.
    int nLineHeight = 0;
    {
        CRecordingDC dc;
        CFontSelector font(CXGraphAxis().m_ScaleFont, &dc);
        // Measured once with the scale font of a default axis; the overlap check for Y labels
        // below uses it as the height of each label.
        nLineHeight = GetMultiLineTextExtent(&dc, QStringLiteral("0.5")).height();
    }
    for (const QChar chSeparator : {QLatin1Char('.'), QLatin1Char(',')})
    {
        m_graph.m_chDecimalSeparator = chSeparator;
        for (const SRect& rcPlot : plots)
        {
            m_graph.m_rcPlot = rcPlot;
            for (const EAxisKind eKind : {EAxisKind::X, EAxisKind::Y})
            {
                for (const bool bAutoStep : {true, false})
                {
                    for (const char* pszTitle : {" ", "Drehmoment [N\u00b7m]"})
                    {
                        // Ranges from a hundredth to a thousand wide, lying below, across and
                        // above zero.
                        int nRange = 0;
                        // Growing by 19 percent each time gives about seventy widths, so the
                        // chosen steps pass through many sizes instead of a few round cases.
                        for (double fSpan = 0.0123; fSpan < 2000.0; fSpan *= 1.19, ++nRange)
                        {
                            // The first factor cycles through -0.7, 0 and 0.7 of the width, and
                            // the second part shifts the ends off round values. The first range
                            // runs from -0.00861 to 0.00369.
                            const double fMin = (nRange % 3 - 1) * 0.7 * fSpan + 0.01 * nRange;
                            CXGraphAxis& axis = Axis(eKind, fMin, fMin + fSpan, 0);
                            // Laid out as the chart does: an X axis at the plot's left and bottom
                            // edges, a Y axis up to the plot's top.
                            axis.m_nOriginX = rcPlot.left - 1;
                            axis.m_nOriginY = rcPlot.bottom;
                            axis.m_rcInner.top = rcPlot.top;
                            axis.m_strDisplayFormat = QStringLiteral("%0.3f");
                            CRecordingDC first;
                            // Lays the axis out with the blank title, so the title set next is one
                            // that this layout did not allow for.
                            axis.Draw(&first);
                            axis.m_strTitle = QString::fromUtf8(pszTitle);
                            axis.m_bAutoStep = bAutoStep;
                            // Stands in for the zoom or pan that chose a step earlier; the drawing
                            // below then has to keep it.
                            if (!bAutoStep)
                                axis.AutoStep();
                            CRecordingDC dc;
                            axis.Draw(&dc);
                            std::vector<SDrawn> labels;
                            for (const SDrawn& drawn : dc.Of(SDrawn::Text))
                                if (drawn.font == axis.m_ScaleFont)
                                    labels.push_back(drawn);
                            // One label is enough, since a lone label cannot touch another; the
                            // loop then has nothing to compare.
                            ASSERT_GE(labels.size(), 1u) << fMin << ".." << fMin + fSpan;
                            for (std::size_t i = 0; i + 1 < labels.size(); ++i)
                            {
                                const SRect& rc = labels[i].rc;
                                const SRect& rcNext = labels[i + 1].rc;
                                EXPECT_TRUE(eKind == EAxisKind::X ? rc.right < rcNext.left
                                                                  : rcNext.top + nLineHeight <= rc.top)
                                    << (eKind == EAxisKind::X ? "X " : "Y ") << rcPlot.Width() << "x"
                                    << rcPlot.Height() << " '" << pszTitle << "' "
                                    << (bAutoStep ? "auto step" : "kept step") << ", " << fMin << ".."
                                    << fMin + fSpan << " drawn " << axis.m_fCurMin << ".." << axis.m_fCurMax
                                    << " in steps of " << axis.m_fStep << ": '"
                                    << labels[i].strText.toStdString() << "' runs into '"
                                    << labels[i + 1].strText.toStdString() << "'";
                            }
                            // Each range is tested with a single axis in the graph. The reference
                            // taken above must not be used after this.
                            m_graph.m_aXAxes.clear();
                            m_graph.m_aYAxes.clear();
                        }
                    }
                }
            }
        }
    }
}

TEST_F(AxisDraw, TickLoopsEndWhateverTheStep)
{
    struct SCase
    {
        // At 1e20 neighbouring doubles lie 16384 apart, so adding 1 changes nothing and a plain
        // loop would not advance. Steps of zero or below never reach the end, and 1e-9 would need
        // a thousand million ticks.
        const char* pszName;
        double fMin, fMax, fStep;
        size_t nMaxTicks;
    } const cases[] = {
        {"step lost in the value", 1e20, 1e20 + 1e6, 1, 1},
        {"step of zero", 0, 10, 0, 1},
        {"negative step", 0, 10, -1, 1},
        {"tiny step", 0, 1, 1e-9, 10000},
    };
    for (const SCase& c : cases)
    {
        CXGraphAxis& x = Axis(EAxisKind::X, c.fMin, c.fMax, 1);
        // Written straight into the field after the helper has set a valid step of 1, so the
        // drawing itself meets the bad value.
        x.m_fStep = c.fStep;
        x.m_bShowGrid = false;
        x.m_strDisplayFormat = QStringLiteral("%g");
        CRecordingDC dc;
        x.Draw(&dc);
        EXPECT_LE(GridLines(dc).size(), c.nMaxTicks) << c.pszName;
        // Stopping early must not mean drawing nothing: the first tick is still expected.
        EXPECT_GE(GridLines(dc).size(), 1u) << c.pszName;
    }
}

TEST_F(AxisDraw, PrintingDrawsTheScreenLayoutAtThePrinterScale)
{
    CXGraphAxis& y = Axis(EAxisKind::Y, 0, 10, 2);
    CXGraphAxis& reference = Axis(EAxisKind::Y, 0, 10, 2);
    CCanvas screen;
    reference.Draw(&screen.DC());
    // 600 dots per inch against the screen's 96 is a factor of 6.25, and 4000 by 2500 is 640 by
    // 400 at that factor.
    CCanvas printer(4000, 2500, 600.0);
    printer.DC().m_bPrinting = true;
    y.Draw(&printer.DC());
    // Text is measured in the printer's font and brought back, within a pixel of the screen's.
    EXPECT_NEAR(y.m_nPixelLength, reference.m_nPixelLength, 1) << "the layout stays in screen units";
    // The rectangle stays in screen units as well; only the drawing is scaled up.
    EXPECT_EQ(y.m_rect, reference.m_rect);
    const auto lines = printer.DC().Of(SDrawn::Line);
    // Looks for the axis line by its start, the origin 100,350 scaled by 6.25: 625 and 2187.5, cut
    // to 2187.
    const auto axisLine = std::find_if(
        lines.begin(), lines.end(),
        [](const SDrawn& line) { return line.pen.crColor == kBlack && line.points[0] == QPoint(625, 2187); });
    ASSERT_NE(axisLine, lines.end());
    // A line one pixel wide on the screen becomes 6.25 wide, cut to 6.
    EXPECT_EQ(axisLine->pen.nWidth, 6);
    EXPECT_EQ(GridLines(printer.DC()).front().pen.nWidth, 1) << "a dotted pen keeps its width";
    // The line of width 6 lies around x 625, so 623 and 627 are inside it and 632 is clear of it.
    EXPECT_EQ(printer.Pixel(623, 1500), kBlack);
    EXPECT_EQ(printer.Pixel(627, 1500), kBlack);
    EXPECT_EQ(printer.Pixel(632, 1500), kWhite);
}

} // namespace
