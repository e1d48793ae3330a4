// The chart's drawing context: printer scaling, mono targets, pixel conventions, scoped objects,
// text measuring and the flicker-free picture.
#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"
#include "chart/MemDC_Tervik.h"
#include "tests/chart/RecordingDC.h"

#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

namespace
{

// One row of the scaling table: a screen and a target, each given as two resolutions and a colour
// count, with the factors and the mono flag expected from them.
struct SScaleCase
{
    const char* pszName;
    SDeviceCaps screen;
    SDeviceCaps target;
    float fScaleX;
    float fScaleY;
    bool bMono;
};

TEST(DrawingContext, ScaleFactorsAreTheLargerResolutionOverTheSmaller)
{
    // Dividing the larger resolution by the smaller keeps a factor from dropping below 1: 96
    // against 72 gives 1.33, not 0.75. The axes are worked out separately, so a missing resolution
    // of 0 leaves X at 1 while Y still gets 600 / 96 = 6.25. Counts of 2 and 20 colours make a
    // target mono; 256 and -1 do not.
    const SScaleCase cases[] = {
        {"screen", {96, 96, -1}, {96, 96, -1}, 1.0f, 1.0f, false},
        {"600 dpi printer", {96, 96, -1}, {600, 600, -1}, 6.25f, 6.25f, false},
        {"lower resolution", {96, 96, -1}, {72, 48, -1}, 96.0f / 72.0f, 2.0f, false},
        {"palette screen with 20 colours", {96, 96, -1}, {96, 96, 20}, 1.0f, 1.0f, true},
        {"256 colours", {96, 96, -1}, {96, 96, 256}, 1.0f, 1.0f, false},
        {"two-colour printer", {96, 96, -1}, {300, 300, 2}, 3.125f, 3.125f, true},
        {"resolution missing", {96, 96, -1}, {0, 600, -1}, 1.0f, 6.25f, false},
    };
    for (const SScaleCase& c : cases)
    {
        // A fresh context for each row, so no factor or flag can be left over from the row before.
        CDCEx dc;
        dc.ComputePrintScale(c.screen, c.target);
        EXPECT_TRUE(dc.m_bScaleValid) << c.pszName;
        EXPECT_FLOAT_EQ(dc.m_fScaleX, c.fScaleX) << c.pszName;
        EXPECT_FLOAT_EQ(dc.m_fScaleY, c.fScaleY) << c.pszName;
        EXPECT_EQ(dc.m_bMono, c.bMono) << c.pszName;
    }
}

TEST(DrawingContext, OnTheScreenNothingIsScaled)
{
    CCanvas canvas;
    CDCEx& dc = canvas.DC();
    // The printing flag alone must not change anything: with factors of 1 the rectangle comes back
    // as it went in.
    dc.m_bPrinting = true;
    dc.ComputePrintScale();
    EXPECT_FLOAT_EQ(dc.m_fScaleX, 1.0f);
    EXPECT_FALSE(dc.m_bMono);
    EXPECT_EQ(dc.ScaleRect(SRect{1, 2, 30, 40}), (SRect{1, 2, 30, 40}));
}

TEST(DrawingContext, PrintingScalesCoordinatesSolidPensAndFonts)
{
    // 600 dpi against the screen's 96 gives the factor 6.25 that the numbers below are built on.
    CCanvas canvas(400, 400, 600.0);
    CRecordingDC& dc = canvas.DC();
    dc.m_bPrinting = true;
    {
        CPenSelector solid(kBlack, 2, &dc);
        // 2 * 6.25 = 12.5, cut down to 12. The block ends the selector's life, which puts the
        // earlier pen back.
        EXPECT_EQ(dc.GetCurrentPen().nWidth, 12);
        dc.MoveTo(1, 2);
        dc.LineTo(10, 2);
    }
    {
        CPenSelector dotted(kBlack, 2, &dc, EPenStyle::Dot);
        // A dotted pen keeps its width of 2 even while printing; only the solid one is widened.
        EXPECT_EQ(dc.GetCurrentPen().nWidth, 2);
    }
    EXPECT_EQ(dc.GetCurrentPen().nWidth, 1) << "the previous pen is back";
    SLogFont font;
    font.nHeight = 14;
    font.nWidth = 4;
    {
        CFontSelector scaled(font, &dc);
        EXPECT_EQ(dc.GetCurrentFont().nHeight, 81); // (14 - 1) * 6.25
        // The width is multiplied as it stands, 4 * 6.25 = 25, without the 1 that is first taken
        // off the height.
        EXPECT_EQ(dc.GetCurrentFont().nWidth, 25);
    }
    {
        // The third argument switches the scaling off for this font, although the context is still
        // printing.
        CFontSelector unscaled(font, &dc, false);
        EXPECT_EQ(dc.GetCurrentFont().nHeight, 14);
    }
    const auto lines = dc.Of(SDrawn::Line);
    ASSERT_EQ(lines.size(), 1u);
    // Scaled coordinates lose their fraction: (1, 2) becomes (6.25, 12.5) and is drawn at (6, 12),
    // and x = 10 becomes 62.5 and then 62.
    EXPECT_EQ(lines[0].points[0], QPoint(6, 12));
    EXPECT_EQ(lines[0].points[1], QPoint(62, 12));

    // The last two numbers before the colour are a width and a height. The square starts at 10 *
    // 6.25 = 62.5, cut to 62, and is about 25 pixels wide, so pixel 88 already lies outside it.
    dc.FillSolidRect(10, 10, 4, 4, kRed);
    EXPECT_EQ(canvas.Pixel(62, 62), kRed);
    EXPECT_EQ(canvas.Pixel(88, 88), kWhite);
}

TEST(DrawingContext, LinesLeaveOutTheirEndPixelAndRectanglesTheirRightAndBottomEdge)
{
    CCanvas canvas(40, 40);
    CDCEx& dc = canvas.DC();
    dc.MoveTo(2, 2);
    // From x = 2 to x = 10 the line sets pixels 2 to 9.
    dc.LineTo(10, 2);
    dc.SelectBrush(SBrush::Solid(kRed));
    // The rectangle covers columns 20 to 29 and rows 20 to 25. Its border is drawn with the
    // current pen, and the brush fills only what lies inside the border.
    dc.Rectangle(20, 20, 30, 26);
    EXPECT_EQ(canvas.Pixel(9, 2), kBlack);
    EXPECT_EQ(canvas.Pixel(10, 2), kWhite);
    EXPECT_EQ(canvas.Pixel(20, 20), kBlack);
    EXPECT_EQ(canvas.Pixel(29, 25), kBlack);
    EXPECT_EQ(canvas.Pixel(30, 25), kWhite);
    EXPECT_EQ(canvas.Pixel(29, 26), kWhite);
    EXPECT_EQ(canvas.Pixel(25, 23), kRed);
}

TEST(DrawingContext, DashStylesAreDrawnSolidOnlyByWidePens)
{
    CCanvas canvas(100, 40);
    CDCEx& dc = canvas.DC();
    // With transparent gaps the canvas shows between the dots, so the black pixels counted below
    // belong to the pen alone.
    dc.SetBkMode(EBkMode::Transparent);
    dc.SelectPen(SPen{EPenStyle::Dot, 1, kBlack});
    dc.MoveTo(0, 5);
    dc.LineTo(100, 5);
    dc.SelectPen(SPen{EPenStyle::Dot, 3, kBlack});
    dc.MoveTo(0, 20);
    dc.LineTo(100, 20);
    const QImage image = canvas.End();
    int nThin = 0, nWide = 0;
    // Columns 10 to 89 are 80 pixels well inside both lines, so the way a line starts or ends does
    // not affect the counts.
    for (int x = 10; x < 90; ++x)
    {
        nThin += image.pixel(x, 5) == 0xFF000000u;
        nWide += image.pixel(x, 20) == 0xFF000000u;
    }
    // A solid line would give 80 and a missing one 0. The two limits accept a dot pattern that
    // blackens 21 to 59 of the 80 pixels, without fixing its exact lengths.
    EXPECT_GT(nThin, 20);
    EXPECT_LT(nThin, 60);
    EXPECT_EQ(nWide, 80);
}

TEST(DrawingContext, ThinLinesSetOnAPictureAreThePaintersLines)
{
    // A line one pixel wide on a picture of 32-bit pixels is set pixel by pixel: every style, with
    // the gaps transparent or in the background colour, in every direction, reaching beyond the
    // picture and cut by a clip rectangle, gives the painter's own pixels.
    struct SLine
    {
        QPoint from;
        QPoint to;
    };
    // Besides the plain directions there are a line whose start and end are the same pixel and,
    // last, one that stays left of the picture throughout, its x running from -5 to -1.
    const SLine lines[] = {{{3, 5}, {117, 5}},     {{117, 9}, {3, 9}},     {{7, 2}, {7, 77}},
                           {{9, 77}, {9, 2}},      {{0, 0}, {119, 79}},    {{119, 0}, {0, 79}},
                           {{-30, 40}, {150, 47}}, {{60, -20}, {53, 100}}, {{20, 30}, {21, 70}},
                           {{5, 60}, {110, 59}},   {{40, 40}, {40, 40}},   {{-5, -5}, {-1, 90}}};
    const EPenStyle styles[] = {EPenStyle::Solid, EPenStyle::Dash, EPenStyle::Dot, EPenStyle::DashDot,
                                EPenStyle::DashDotDot};
    for (const EPenStyle eStyle : styles)
        for (const EBkMode eMode : {EBkMode::Transparent, EBkMode::Opaque})
            for (const bool bClip : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(eStyle) << ", opaque "
                                                << (eMode == EBkMode::Opaque) << ", clip " << bClip);
                // QRect counts its last column and row as inside: 11 + 70 - 1 = 80 and 13 + 50 - 1
                // = 62. SRect leaves its right and bottom edge out, so 1 is added to each to clip
                // the same pixels.
                const QRect rcClip(11, 13, 70, 50);
                QImage set(120, 80, QImage::Format_RGB32);
                set.fill(Qt::white);
                // A copy with its own pixels, so both drawings start from the same white picture
                // without touching each other.
                QImage painted = set.copy();
                {
                    // The block ends the painter before the images are compared. The context is
                    // declared after the painter it draws through and so is destroyed first.
                    QPainter painter(&set);
                    CDCEx dc(&painter);
                    if (bClip)
                        dc.SetClipRect(
                            SRect{rcClip.left(), rcClip.top(), rcClip.right() + 1, rcClip.bottom() + 1});
                    dc.SetBkMode(eMode);
                    dc.SetBkColor(kRed);
                    dc.SelectPen(SPen{eStyle, 1, RGB(0, 0, 255)});
                    for (const SLine& line : lines)
                    {
                        dc.MoveTo(line.from.x(), line.from.y());
                        dc.LineTo(line.to.x(), line.to.y());
                    }
                }
                {
                    QPainter painter(&painted);
                    if (bClip)
                        painter.setClipRect(rcClip);
                    QPen pen(QColor(0, 0, 255));
                    // Width 0 is Qt's cosmetic pen, one device pixel wide. The flat cap keeps
                    // dashes from being lengthened into the gaps.
                    pen.setWidth(0);
                    pen.setCapStyle(Qt::FlatCap);
                    pen.setJoinStyle(Qt::MiterJoin);
                    if (eStyle != EPenStyle::Solid)
                    {
                        const std::vector<int> pattern = StyledPenPattern(eStyle);
                        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
                    }
                    QPen gap(QColor(255, 0, 0));
                    gap.setWidth(0);
                    gap.setCapStyle(Qt::FlatCap);
                    for (const SLine& line : lines)
                    {
                        // The painter leaves the gaps of a dashed pen untouched, so opaque mode is
                        // imitated by a solid red line first and the dashes over it. The order
                        // matters, as the red line would otherwise cover the dashes. A solid pen
                        // has no gaps to fill.
                        if (eMode == EBkMode::Opaque && eStyle != EPenStyle::Solid)
                        {
                            painter.setPen(gap);
                            painter.drawLine(line.from, line.to);
                        }
                        painter.setPen(pen);
                        painter.drawLine(line.from, line.to);
                    }
                }
                // Whole images are compared, so a single differing pixel fails this combination of
                // style, mode and clip.
                EXPECT_EQ(set, painted);
            }
}

TEST(DrawingContext, OpaqueTextFillsItsCellAndTransparentTextDoesNot)
{
    for (const EBkMode eMode : {EBkMode::Opaque, EBkMode::Transparent})
    {
        CCanvas canvas(200, 60);
        CDCEx& dc = canvas.DC();
        // Red differs from both the white canvas and the black text, so the pixel read below tells
        // whether the cell was filled.
        dc.SetBkColor(kRed);
        dc.SetBkMode(eMode);
        SRect rc{10, 10, 190, 50};
        dc.DrawTextEx(QStringLiteral("..."), rc, DT_LEFT);
        // The cell's top-left corner lies above the dots.
        EXPECT_EQ(canvas.Pixel(11, 11), eMode == EBkMode::Opaque ? kRed : kWhite);
    }
}

TEST(DrawingContext, MeasuringWhilePrintingGivesDevicePixels)
{
    CCanvas screen;
    CCanvas printer(400, 400, 600.0);
    printer.DC().m_bPrinting = true;
    SRect rcScreen{10, 10, 10, 10};
    SRect rcPrinter{10, 10, 10, 10};
    // DT_CALCRECT draws nothing and writes the measured size back into the rectangle, which is why
    // both start out empty.
    screen.DC().DrawTextEx(QStringLiteral("Nm"), rcScreen, DT_CALCRECT);
    printer.DC().DrawTextEx(QStringLiteral("Nm"), rcPrinter, DT_CALCRECT);
    // The corner is scaled like any other coordinate: 10 * 6.25 = 62.5, cut to 62.
    EXPECT_EQ(rcPrinter.left, 62);
    EXPECT_EQ(rcPrinter.top, 62);
    // The same font is the same number of device pixels: the text is not scaled, its place is.
    EXPECT_EQ(rcPrinter.Height(), rcScreen.Height());
}

TEST(DrawingContext, HatchGapsShowTheBackgroundOnlyInOpaqueMode)
{
    for (const EBkMode eMode : {EBkMode::Opaque, EBkMode::Transparent})
    {
        CCanvas canvas(40, 40);
        CDCEx& dc = canvas.DC();
        dc.SetBkMode(eMode);
        dc.SetBkColor(kRed);
        // Without an outline, every black pixel counted below comes from the hatch.
        dc.SelectPen(SPen{EPenStyle::Null, 1, 0});
        dc.SelectBrush(SBrush{false, kBlack, 0}); // horizontal hatch
        const QPoint square[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
        dc.Polygon(square, 4);
        const QImage image = canvas.End();
        int nBlack = 0, nRed = 0, nWhite = 0;
        for (int y = 0; y < 40; ++y)
        {
            // One column is enough, because it crosses every horizontal hatch line from top to
            // bottom.
            const COLORREF cr = FromQColor(QColor(image.pixel(20, y)));
            nBlack += cr == kBlack;
            nRed += cr == kRed;
            nWhite += cr == kWhite;
        }
        EXPECT_GT(nBlack, 3);
        // The rows between the hatch lines are red in opaque mode and keep the white canvas in
        // transparent mode, never a mix of the two.
        EXPECT_EQ(nRed > 0, eMode == EBkMode::Opaque);
        EXPECT_EQ(nWhite > 0, eMode == EBkMode::Transparent);
    }
}

TEST(DrawingContext, MultiLineExtentCountsTheLines)
{
    CCanvas canvas;
    CDCEx& dc = canvas.DC();
    const QSize one = GetMultiLineTextExtent(&dc, QStringLiteral("torque speed"));
    // The line break takes the place of the space, so each line holds one word and is narrower
    // than the two words side by side.
    const QSize two = GetMultiLineTextExtent(&dc, QStringLiteral("torque\nspeed"));
    EXPECT_GT(one.height(), 0);
    EXPECT_EQ(two.height(), 2 * one.height());
    EXPECT_LT(two.width(), one.width());
}

TEST(DrawingContext, XorDrawingUndoesItselfOnPicturesAndIsPlainOnOtherTargets)
{
    CCanvas canvas(40, 40);
    CDCEx& dc = canvas.DC();
    dc.SetROP2(ERop2::XorPen);
    // White turns every bit over: on the white canvas the first pass gives black, and the second
    // pass over the same pixels gives white again.
    dc.SelectPen(SPen{EPenStyle::Solid, 1, kWhite});
    dc.MoveTo(0, 5);
    dc.LineTo(20, 5);
    dc.DrawFocusRect(SRect{10, 10, 30, 30});
    // Drawing the focus rectangle must leave the caller's drawing mode as it was.
    EXPECT_EQ(canvas.DC().GetROP2(), ERop2::XorPen);
    dc.MoveTo(0, 5);
    dc.LineTo(20, 5);
    dc.DrawFocusRect(SRect{10, 10, 30, 30});
    const QImage image = canvas.End();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;

    // A recorded picture (as a printer gets) has no pixels to combine: the line is drawn plainly.
    QPicture picture;
    {
        // The painter has to end before the picture is played, hence the block around the
        // recording.
        QPainter painter(&picture);
        CDCEx recorded(&painter);
        recorded.SetROP2(ERop2::XorPen);
        // Black shows the difference: combined by XOR it would leave a white pixel white, while
        // plain drawing turns it black.
        recorded.SelectPen(SPen{EPenStyle::Solid, 1, kBlack});
        EXPECT_FALSE(recorded.IsRasterTarget());
        recorded.MoveTo(0, 5);
        recorded.LineTo(20, 5);
        recorded.Detach();
    }
    QImage replay(40, 40, QImage::Format_RGB32);
    replay.fill(Qt::white);
    {
        QPainter painter(&replay);
        picture.play(&painter);
    }
    EXPECT_EQ(replay.pixel(5, 5), 0xFF000000u);
}

TEST(DrawingContext, MemoryPictureReachesTheTargetWhenItGoes)
{
    CCanvas canvas(100, 100);
    {
        // The block matters: the picture is copied to the canvas when this object is destroyed, so
        // the pixels can be checked only after it.
        CMemDC_Tervik memDC(&canvas.DC(), SRect{20, 20, 80, 80});
        ASSERT_FALSE(memDC.IsDirect());
        // Drawing into the memory picture uses the target's own coordinates, with no shift to the
        // picture's corner.
        CDCEx dc(memDC.GetPainter());
        dc.FillSolidRect(SRect{20, 20, 80, 80}, kRed);
        // The canvas keeps its own painter meanwhile: its device is still 100 pixels wide, not the
        // 60 of the buffered area.
        EXPECT_EQ(canvas.DC().GetPainter()->device()->width(), 100);
    }
    EXPECT_EQ(canvas.Pixel(20, 20), kRed);
    EXPECT_EQ(canvas.Pixel(79, 79), kRed);
    EXPECT_EQ(canvas.Pixel(80, 80), kWhite);
    EXPECT_EQ(canvas.Pixel(19, 19), kWhite);

    CCanvas printer(100, 100);
    // While printing there is no picture in between, and the caller draws straight through the
    // printer's painter.
    printer.DC().m_bPrinting = true;
    CMemDC_Tervik direct(&printer.DC(), SRect{0, 0, 100, 100});
    EXPECT_TRUE(direct.IsDirect());
    EXPECT_EQ(direct.GetPainter(), printer.DC().GetPainter());
}

} // namespace
