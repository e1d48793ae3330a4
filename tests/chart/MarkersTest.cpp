// The eight marker shapes, recorded through a context that keeps what is drawn.
#include "chart/Markers.h"
#include "tests/chart/RecordingDC.h"

#include <gtest/gtest.h>

namespace
{

// Each row pairs a table index with the one item it must record in the 6 by 6 cell at (10, 20),
// whose far edges are 16 and 26 and whose middle is (13, 23). Points and rectangle are both
// compared, so the one a kind does not use must stay empty.
TEST(Markers, ShapesStandInTheirCell)
{
    using V = std::vector<QPoint>;
    struct SCase
    {
        int nSymbol;
        SDrawn::EKind eKind;
        V points;
        SRect rc;
    } const cases[] = {
        {0, SDrawn::Rectangle, {}, {10, 20, 16, 26}},
        {1, SDrawn::Ellipse, {}, {10, 20, 16, 26}},
        {3, SDrawn::Polygon, V{{13, 20}, {16, 23}, {13, 26}, {10, 23}}, {}},
        {4, SDrawn::Polygon, V{{15, 20}, {10, 23}, {15, 26}}, {}},
        {5, SDrawn::Polygon, V{{13, 20}, {16, 26}, {10, 26}}, {}},
        {6, SDrawn::Polygon, V{{10, 20}, {16, 23}, {10, 26}}, {}},
        {7, SDrawn::Polygon, V{{10, 20}, {16, 20}, {13, 26}}, {}},
    };
    for (const auto& c : cases)
    {
        CRecordingDC dc;
        kMarkerTable[static_cast<size_t>(c.nSymbol)](10, 20, 6, kRed, false, &dc);
        ASSERT_EQ(dc.m_aDrawn.size(), 1u) << c.nSymbol;
        const SDrawn& drawn = dc.m_aDrawn[0];
        EXPECT_EQ(drawn.eKind, c.eKind) << c.nSymbol;
        EXPECT_EQ(drawn.points, c.points) << c.nSymbol;
        EXPECT_EQ(drawn.rc, c.rc) << c.nSymbol;
        EXPECT_EQ(drawn.pen, (SPen{EPenStyle::Solid, 1, kBlack})) << c.nSymbol;
        EXPECT_EQ(drawn.brush, SBrush::Solid(kRed)) << c.nSymbol;
        // The context started with the default pen and brush, so equality with them shows that the
        // marker put back what it found.
        EXPECT_EQ(dc.GetCurrentPen(), SPen{}) << "pen restored";
        EXPECT_EQ(dc.GetCurrentBrush(), SBrush{}) << "brush restored";
    }
}

// The upright side stands at x = 5, not 6, while the height runs the full 0 to 6 with the tip
// halfway at 3.
TEST(Markers, TriangleLeftOfSixAtTheOrigin)
{
    CRecordingDC dc;
    DrawMarkerTriangleLeft(0, 0, 6, kRed, false, &dc);
    ASSERT_EQ(dc.m_aDrawn.size(), 1u);
    EXPECT_EQ(dc.m_aDrawn[0].points, (std::vector<QPoint>{{5, 0}, {0, 3}, {5, 6}}));
}

TEST(Markers, CrossIsTwoWideLinesInTheColour)
{
    CRecordingDC dc;
    DrawMarkerCross(10, 20, 6, kRed, false, &dc);
    const auto lines = dc.Of(SDrawn::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<QPoint>{{10, 20}, {16, 26}}));
    EXPECT_EQ(lines[1].points, (std::vector<QPoint>{{16, 20}, {10, 26}}));
    EXPECT_EQ(lines[0].pen, (SPen{EPenStyle::Solid, 2, kRed}));
}

TEST(Markers, MonoTargetsFillBlackAndPrintersScaleCornersAndOutline)
{
    CRecordingDC mono;
    mono.m_bMono = true;
    DrawMarkerDiamond(0, 0, 6, kRed, false, &mono);
    DrawMarkerCross(0, 0, 6, kRed, false, &mono);
    // The diamond records a single item, so index 1 is the first line of the cross.
    EXPECT_EQ(mono.m_aDrawn[0].brush, SBrush::Solid(kBlack));
    EXPECT_EQ(mono.m_aDrawn[1].pen.crColor, kBlack);

    CRecordingDC printer;
    printer.m_bPrinting = true;
    // The scale is 600 / 96 = 6.25. Corners are scaled, not the size: the right edge is (2 + 6) *
    // 6.25 = 50, whereas 12 plus a scaled width of 37 would give 49. Expected values drop the
    // fraction, as in 12.5 to 12 and 62.5 to 62.
    printer.ComputePrintScale(SDeviceCaps{96, 96, -1}, SDeviceCaps{600, 600, -1});
    DrawMarkerSquare(2, 4, 6, kRed, false, &printer);
    DrawMarkerTriangleDown(2, 4, 6, kRed, false, &printer);
    EXPECT_EQ(printer.m_aDrawn[0].rc, (SRect{12, 25, 50, 62}));
    EXPECT_EQ(printer.m_aDrawn[0].pen.nWidth, 6);
    EXPECT_EQ(printer.m_aDrawn[1].points, (std::vector<QPoint>{{12, 25}, {50, 25}, {31, 62}}));
}

TEST(Markers, SymbolsOutsideTheTableDrawNothing)
{
    CRecordingDC dc;
    // -1 and 8 are the nearest values on either side of the valid indices 0 to 7.
    DrawMarker(-1, 0, 0, 6, kRed, &dc);
    DrawMarker(8, 0, 0, 6, kRed, &dc);
    EXPECT_TRUE(dc.m_aDrawn.empty());
    DrawMarker(1, 0, 0, 6, kRed, &dc);
    EXPECT_EQ(dc.m_aDrawn.size(), 1u);
}

TEST(Markers, FilledSquareOnAPicture)
{
    CCanvas canvas(30, 30);
    DrawMarkerSquare(5, 5, 10, kRed, false, &canvas.DC());
    // The first Pixel call ends the painting, so the marker has to be drawn before it. The square
    // covers 5 to 14, and 15 is still background.
    EXPECT_EQ(canvas.Pixel(5, 5), kBlack);
    EXPECT_EQ(canvas.Pixel(10, 10), kRed);
    EXPECT_EQ(canvas.Pixel(14, 14), kBlack);
    EXPECT_EQ(canvas.Pixel(15, 15), RGB(255, 255, 255));
}

} // namespace
