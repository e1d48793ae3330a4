// Free labels and data notations: placement, texts, drawing and in-place editing.
#include "chart/XGraphDataNotation.h"
#include "chart/XGraphLabel.h"
#include "platform/OleDate.h"
#include "tests/chart/FakeGraph.h"
#include "tests/chart/RecordingDC.h"
#include "tests/shell/QtPrint.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{

// These tests drive labels and point notations against a fake graph and check the result in two
// ways: by the drawing calls a recording device keeps, and by single pixels of a painted canvas.
// The fixture builds the graph's axes and series afresh for each test, so a test may change
// titles, points or series freely. A notation takes its text from the graph when it is created and
// its box when it is drawn, so the tests set up the data, create, draw and only then read the
// rectangle. The last tests follow a label through sizing and in-place editing.
constexpr COLORREF kPlot = RGB(0, 128, 0);

// A chart with one series of twelve points on X axis 0 (seconds) and Y axis 0 (Nm).
class Elements : public ::testing::Test
{
protected:
    CFakeGraph m_graph;
    // The series in the graph is given a raw pointer into this vector. Tests may overwrite
    // elements in place and the graph sees the new values, but growing the vector after SetUp
    // could move its storage and leave that pointer dangling.
    std::vector<TDataPoint> m_points;

    void SetUp() override
    {
        // Point i lies at (i * 0.5 - 4, i * 0.25 + 0.5), so point 3 is (-2.5, 1.25) and point 6 is
        // (-1, 2). The tests below count on these values.
        for (int i = 0; i < 12; ++i)
            m_points.push_back(TDataPoint{i * 0.5 - 4.0, i * 0.25 + 0.5});
        m_points[11] = TDataPoint{1.5, 3.25};
        CXGraphAxis& x = m_graph.AddAxis(EAxisKind::X);
        CXGraphAxis& y = m_graph.AddAxis(EAxisKind::Y);
        // The ranges and pixel lengths fix the scale: 400 pixels for 6 units in X and 300 pixels
        // for 4 units in Y, or 75 pixels per Y unit.
        x.SetRange(-4, 2);
        y.SetRange(0, 4);
        x.m_nPixelLength = 400;
        y.m_nPixelLength = 300;
        x.SetLabel(QStringLiteral("s"));
        y.SetLabel(QStringLiteral("Nm"));
        m_graph.m_aSeries.push_back(SSerieInfo{true, 0, 0, RGB(255, 0, 0), 0, 0, m_points.data(), 12, {}});
    }
};

TEST_F(Elements, NewLabelIsCentredOnThePlot)
{
    // The plot's centre is (300, 200), and the new label is a 100 by 100 box around it.
    EXPECT_EQ(CXGraphLabel::CentredRect(SRect{100, 50, 500, 350}), (SRect{250, 150, 350, 250}));
    const CXGraphLabel label;
    EXPECT_TRUE(label.m_bMovable && label.m_bSizable && label.m_bEditable);
    EXPECT_EQ(label.m_strText, " ");
    EXPECT_EQ(label.m_nSerie, -1);
    EXPECT_EQ(label.m_Font.nHeight, 14);
}

TEST_F(Elements, NotationTextNamesThePointAndItsValuesWithTheirUnits)
{
    const auto pNotation = CXGraphDataNotation::Create(&m_graph, 0, 11);
    ASSERT_TRUE(pNotation);
    // The text counts points from one, so index 11 reads [12], while m_nPoint keeps the index from
    // zero. Values have three decimals and the axis title follows without a space.
    EXPECT_EQ(pNotation->m_strText, "[12] : 1.500s,3.250Nm");
    EXPECT_EQ(pNotation->m_fX, 1.5);
    EXPECT_EQ(pNotation->m_nPoint, 11);
    EXPECT_FALSE(pNotation->m_bMovable || pNotation->m_bSizable || pNotation->m_bEditable);

    // Series 1 and point 12 are the first indices past the end, so these cases catch a bound check
    // that is off by one.
    EXPECT_FALSE(CXGraphDataNotation::Create(&m_graph, 1, 0)) << "no such series";
    EXPECT_FALSE(CXGraphDataNotation::Create(&m_graph, 0, 12)) << "no such point";
    EXPECT_FALSE(CXGraphDataNotation::Create(nullptr, 0, 0));
}

TEST_F(Elements, NotationOnATimeAxisShowsTheDate)
{
    CXGraphAxis& x = m_graph.m_aXAxes[0];
    x.m_bDateTime = true;
    x.m_strDisplayFormat = QStringLiteral("%d.%m.%Y %H:%M");
    // The date is stored as a plain number in fX, and the axis format turns it into text. Only X
    // changes, so Y still reads 1.250 for point 3.
    m_points[3].fX = COleDate::FromDateTime(QDateTime(QDate(2024, 7, 1), QTime(8, 30)));
    const auto pNotation = CXGraphDataNotation::Create(&m_graph, 0, 3);
    ASSERT_TRUE(pNotation);
    EXPECT_EQ(pNotation->m_strText, "[4] : 01.07.2024 08:30s,1.250Nm");
}

TEST_F(Elements, NotationBoxStandsAboveItsPointAndKeepsItsFirstSize)
{
    // A point with room for the box above it and to its right.
    auto pNotation = CXGraphDataNotation::Create(&m_graph, 0, 3);
    CCanvas canvas(640, 400, 96.0, kPlot);
    pNotation->Draw(&canvas.DC());
    const int x = m_graph.m_aXAxes[0].ValueToPixelCoord(-2.5);
    const int y = m_graph.m_aYAxes[0].ValueToPixelCoord(1.25);
    const SRect rc = pNotation->m_rect;
    EXPECT_EQ(rc.left, x);
    EXPECT_EQ(rc.top, y - 20);
    EXPECT_GT(rc.Width(), 40);
    const QSize measured(rc.Width(), rc.Height());

    // A larger font would need a larger box. The size must still match the first drawing, because
    // the notation measures its text once and keeps the result.
    pNotation->m_Font.nHeight = 30;
    CCanvas again(640, 400, 96.0, kPlot);
    pNotation->Draw(&again.DC());
    EXPECT_EQ(QSize(pNotation->m_rect.Width(), pNotation->m_rect.Height()), measured);

    // The point's mark reaches one pixel diagonally from its centre, and two pixels away the plot
    // colour shows again.
    EXPECT_EQ(canvas.Pixel(x, y), kBlack) << "the point";
    EXPECT_EQ(canvas.Pixel(x + 1, y + 1), kBlack);
    EXPECT_EQ(canvas.Pixel(x + 2, y + 2), kPlot);
    // The frame lies one pixel outside m_rect, so the pixel at the rectangle's own top right is
    // already the white inside.
    EXPECT_EQ(canvas.Pixel(rc.left - 1, rc.top - 1), kBlack) << "the frame";
    EXPECT_EQ(canvas.Pixel(rc.right - 1, rc.top), kWhite) << "the box";
    EXPECT_EQ(canvas.Pixel(x, (y + rc.bottom) / 2), kBlack) << "the leader";
}

// The diagram titles its axes in two lines, the channel's name over its unit. A note writes each
// title on one line and its box holds every line of the note whole, measured in the fonts the
// tests ship; a note near the plot's right or top edge, or its corner, stays whole inside the plot
// (below its point where there is no room above), its leader reaching from the point to the box.
// A point zoomed out of the plot keeps its note beside it, out of sight.
TEST_F(Elements, NotationBoxHoldsItsTextInsideThePlot)
{
    // The line break inside a title must become a space in the note, as the expected text below
    // shows.
    m_graph.m_aXAxes[0].SetLabel(QStringLiteral("Zeit\n[s]"));
    m_graph.m_aYAxes[0].SetLabel(QStringLiteral("Kanal A\n[N\u00b7m]"));
    const struct
    {
        const char* pszWhere;
        TDataPoint point;
        bool bInPlot;
    } cases[] = {
        {"middle", {-2.0, 1.5}, true},          {"right edge", {1.9, 1.5}, true},
        {"top edge", {-2.0, 3.95}, true},       {"top right corner", {1.95, 4.0}, true},
        {"out of the plot", {2.5, 1.5}, false},
    };
    const SRect rcPlot = m_graph.m_rcPlot;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhere);
        // The point must be written before Create, which puts its values into the text.
        m_points[4] = c.point;
        const auto pNotation = CXGraphDataNotation::Create(&m_graph, 0, 4);
        ASSERT_TRUE(pNotation);
        EXPECT_EQ(pNotation->m_strText, QStringLiteral("[5] : %1Zeit [s],%2Kanal A [N\u00b7m]")
                                            .arg(m_graph.m_aXAxes[0].FormatLabel(c.point.fX),
                                                 m_graph.m_aYAxes[0].FormatLabel(c.point.fY)));
        CCanvas canvas(640, 400, 96.0, kPlot);
        pNotation->Draw(&canvas.DC());
        const auto texts = canvas.DC().Of(SDrawn::Text);
        ASSERT_EQ(texts.size(), 1u);
        const SRect rc = pNotation->m_rect;
        const QStringList lines = texts[0].strText.split(QLatin1Char('\n'));
        // The metrics are taken for the device behind the canvas, since a font's pixel size can
        // depend on the device's resolution.
        const QFontMetrics metrics(CDCEx::ToQFont(texts[0].font), &canvas.End());
        for (const QString& line : lines)
        {
            // Slanted or overhanging glyphs can be wider than their advance, so the larger of both
            // widths counts. The 2 added below leaves one pixel free on each side.
            const int nInk = std::max(metrics.horizontalAdvance(line), metrics.boundingRect(line).width());
            EXPECT_LE(nInk + 2, rc.Width()) << line.toStdString() << ": clear of the frame on both sides";
        }
        EXPECT_LE(metrics.height() * lines.size(), texts[0].rc.Height());
        EXPECT_LE(texts[0].rc.bottom, rc.bottom);

        const QPoint pt(m_graph.m_aXAxes[0].ValueToPixelCoord(c.point.fX),
                        m_graph.m_aYAxes[0].ValueToPixelCoord(c.point.fY));
        if (!c.bInPlot)
        {
            // Outside the plot the box is not pushed back in. It keeps the plain placement, with
            // its top left corner 20 pixels above the point.
            EXPECT_EQ(QPoint(rc.left, rc.top), pt - QPoint(0, 20));
            continue;
        }
        // The extra pixel on each side accounts for the frame, which is drawn around m_rect.
        EXPECT_GE(rc.left - 1, rcPlot.left);
        EXPECT_GE(rc.top - 1, rcPlot.top);
        EXPECT_LE(rc.right + 1, rcPlot.right);
        EXPECT_LE(rc.bottom + 1, rcPlot.bottom);
        const auto leaders = canvas.DC().Of(SDrawn::Line);
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_EQ(leaders[0].points[0], pt);
        // The leader ends at the bottom edge when the box is above its point and at the top edge
        // when it is below.
        EXPECT_TRUE(leaders[0].points[1].y() == rc.top || leaders[0].points[1].y() == rc.bottom)
            << "the leader ends at the box";
        EXPECT_FALSE(pt.y() > rc.top - 1 && pt.y() <= rc.bottom) << "the box leaves its point free";
    }
}

TEST_F(Elements, ElementsOfASeriesThatIsGoneAreSkipped)
{
    auto pNotation = CXGraphDataNotation::Create(&m_graph, 0, 2);
    CXGraphLabel label;
    label.m_pGraph = &m_graph;
    label.m_rect = SRect{250, 150, 350, 250};
    label.m_nSerie = 0;
    // The notation was created while the series existed, so Draw itself has to notice that its
    // index no longer leads to a series.
    m_graph.m_aSeries.clear();
    CRecordingDC dc;
    pNotation->Draw(&dc);
    EXPECT_TRUE(dc.m_aDrawn.empty());
    label.Draw(&dc);
    EXPECT_TRUE(dc.Of(SDrawn::Line).empty()) << "no tie to a series that is gone";
    EXPECT_FALSE(dc.Of(SDrawn::Text).empty()) << "the label itself is drawn";
}

TEST_F(Elements, LabelDrawsBackgroundBorderTieAndAlignedText)
{
    CXGraphLabel label;
    label.m_pGraph = &m_graph;
    label.m_rect = SRect{250, 150, 350, 250};
    label.m_strText = QStringLiteral("Peak");
    label.m_crBack = RGB(255, 255, 200);
    label.m_nAlign = 2;
    label.m_nSerie = 0;
    CCanvas canvas(640, 400, 96.0, kPlot);
    label.Draw(&canvas.DC());
    const auto lines = canvas.DC().Of(SDrawn::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The tie starts at the middle point of the series: 12 / 2 = 6.
    const TDataPoint& middle = m_points[6];
    EXPECT_EQ(lines[0].points[0], QPoint(m_graph.m_aXAxes[0].ValueToPixelCoord(middle.fX),
                                         m_graph.m_aYAxes[0].ValueToPixelCoord(middle.fY)));
    // The other end of the tie is the label's centre, (250 + 350) / 2 and (150 + 250) / 2.
    EXPECT_EQ(lines[0].points[1], QPoint(300, 200));
    const auto texts = canvas.DC().Of(SDrawn::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The text area is the label's rectangle less one pixel on each side, which keeps the text off
    // the border.
    EXPECT_EQ(texts[0].rc, (SRect{251, 151, 349, 249}));
    EXPECT_EQ(texts[0].nFormat, unsigned(DT_RIGHT));
    // Unlike a notation's frame, a label's border lies on the rectangle's own edge pixels.
    EXPECT_EQ(canvas.Pixel(250, 240), kBlack) << "border";
    EXPECT_EQ(canvas.Pixel(260, 240), RGB(255, 255, 200)) << "background";
}

TEST_F(Elements, TransparentLabelShowsWhatIsBelow)
{
    CXGraphLabel label;
    // No graph is set here: a label tied to no series must draw without one.
    label.m_rect = SRect{250, 150, 350, 250};
    label.m_bTransparent = true;
    label.m_bBorder = false;
    label.m_strText = QStringLiteral("x");
    CCanvas canvas(640, 400, 96.0, kPlot);
    label.Draw(&canvas.DC());
    EXPECT_EQ(canvas.Pixel(300, 240), kPlot);
    // The corner pixel would be black if the border were still drawn.
    EXPECT_EQ(canvas.Pixel(250, 150), kPlot);

    CXGraphLabel mono;
    mono.m_rect = SRect{250, 150, 350, 250};
    // A dark background colour makes it visible that the mono device overrides it.
    mono.m_crBack = RGB(0, 0, 128);
    CCanvas monoCanvas(640, 400, 96.0, kPlot);
    monoCanvas.DC().m_bMono = true;
    mono.Draw(&monoCanvas.DC());
    EXPECT_EQ(monoCanvas.Pixel(300, 240), kWhite) << "a mono target gets a white background";
}

TEST_F(Elements, SizingShowsTheTrackerAroundTheLabel)
{
    CXGraphLabel label;
    label.m_rect = SRect{250, 150, 350, 250};
    label.BeginSize();
    EXPECT_TRUE(label.m_bSizing);
    EXPECT_EQ(label.m_Tracker.m_nStyle, 20u);
    EXPECT_EQ(label.m_Tracker.m_rect, label.m_rect);
    CCanvas canvas(640, 400, 96.0, kPlot);
    label.Draw(&canvas.DC());
    // The handle is 5 pixels left of and above the label's corner, so only the tracker can have
    // painted it.
    EXPECT_EQ(canvas.Pixel(245, 145), kBlack) << "top-left handle outside the label";
    label.EndSize();
    EXPECT_FALSE(label.m_bSizing);
}

TEST_F(Elements, EditingInPlaceTakesTheEditedText)
{
    QWidget chart;
    chart.resize(640, 400);
    m_graph.m_pWidget = &chart;
    CXGraphLabel label;
    label.m_pGraph = &m_graph;
    label.m_rect = SRect{250, 150, 350, 250};
    label.m_strText = QStringLiteral("old");
    // Sizing is switched on first to show that BeginEdit ends it.
    label.m_bSizing = true;
    label.BeginEdit();
    ASSERT_TRUE(label.GetEditControl());
    EXPECT_TRUE(label.m_bEditing);
    EXPECT_FALSE(label.m_bSizing);
    EXPECT_EQ(label.GetEditControl()->parentWidget(), &chart);
    // The editor covers the same inner area as the drawn text: it starts at (251, 151) and is 100
    // - 2 = 98 pixels wide and high.
    EXPECT_EQ(label.GetEditControl()->geometry(), QRect(251, 151, 98, 98));
    EXPECT_EQ(label.GetEditControl()->toPlainText(), "old");
    EXPECT_GE(m_graph.m_nInvalidations, 1);
    label.GetEditControl()->setPlainText(QStringLiteral("line 1\nline 2"));
    label.EndEdit();
    EXPECT_FALSE(label.m_bEditing);
    EXPECT_FALSE(label.GetEditControl());
    EXPECT_EQ(label.m_strText, "line 1\nline 2");
    // No event loop runs between EndEdit and this check, so the editor must be gone at once. One
    // handed to deleteLater would still be found as a child.
    EXPECT_TRUE(chart.findChildren<QPlainTextEdit*>().isEmpty());

    // The cursor's value box is a label that cannot be edited.
    CXGraphLabel cursor;
    cursor.m_pGraph = &m_graph;
    // The graph still has its widget from above, so the flag alone must stop the edit.
    cursor.m_bEditable = false;
    cursor.BeginEdit();
    EXPECT_FALSE(cursor.m_bEditing);
    EXPECT_FALSE(cursor.GetEditControl());
}

} // namespace
