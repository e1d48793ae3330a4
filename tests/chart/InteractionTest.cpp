// The chart following the mouse, the wheel and the keys: zoom with its history, pan, full range,
// the cursor, measuring, and what the chart reports to its owner.
#include "chart/XGraph.h"

#include "RecordingDC.h"
#include "chart/Markers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// A 600 x 400 chart with the straight line y = x over 0..100 (101 points) and fixed steps, laid
// out by one paint; every notification is recorded as it is emitted.
struct InteractionFixture : ::testing::Test
{
    CXGraph graph;
    std::vector<TDataPoint> points;
    std::vector<SXGNotification> notes;

    void SetUp() override
    {
        graph.resize(600, 400);
        graph.m_bShowLegend = false;
        for (int i = 0; i <= 100; ++i)
            points.push_back({double(i), double(i)});
        graph.SetData(points.data(), static_cast<int>(points.size()), 0, 0, 0, true);
        for (CXGraphAxis* pAxis : {&graph.GetXAxis(0), &graph.GetYAxis(0)})
        {
            pAxis->m_bAutoStep = false;
            pAxis->m_bShowSerieMarkers = false;
        }
        QObject::connect(&graph, &CXGraph::Notify, [this](const SXGNotification& n) { notes.push_back(n); });
        graph.PaintToSnapshot();
    }

    CXGraphAxis& X() { return graph.GetXAxis(0); }
    CXGraphAxis& Y() { return graph.GetYAxis(0); }
    QPoint At(double x, double y) { return QPoint(X().ValueToPixelCoord(x), Y().ValueToPixelCoord(y)); }
    static std::pair<double, double> Range(const CXGraphAxis& axis)
    {
        return {axis.m_fCurMin, axis.m_fCurMax};
    }

    void Mouse(QEvent::Type eType, const QPoint& pt, Qt::MouseButton eButton, Qt::MouseButtons buttons)
    {
        QMouseEvent event(eType, QPointF(pt), QPointF(graph.mapToGlobal(pt)), eButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&graph, &event);
    }
    // Press, one step of the way, and release.
    void Drag(const QPoint& from, const QPoint& to, Qt::MouseButton eButton = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, from, eButton, eButton);
        Mouse(QEvent::MouseMove, from, Qt::NoButton, eButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, eButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, eButton);
        Mouse(QEvent::MouseButtonRelease, to, eButton, Qt::NoButton);
    }
    void Click(const QPoint& pt, Qt::MouseButton eButton = Qt::LeftButton) { Drag(pt, pt, eButton); }
    void Key(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, nKey, modifiers);
        QApplication::sendEvent(&graph, &event);
    }
    void Wheel(int nDelta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF pt(At(50, 50));
        QWheelEvent event(pt, QPointF(graph.mapToGlobal(pt)), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&graph, &event);
    }
    int Count(EXGNotification eMessage, int nParam) const
    {
        return static_cast<int>(std::count_if(notes.begin(), notes.end(),
                                              [&](const SXGNotification& n)
                                              { return n.eMessage == eMessage && n.nParam == nParam; }));
    }
    // One pixel's worth of value on each axis: how exactly a dragged rectangle can name values.
    double XPixel() { return (X().m_fCurMax - X().m_fCurMin) / X().m_nPixelLength; }
    double YPixel() { return (Y().m_fCurMax - Y().m_fCurMin) / Y().m_nPixelLength; }
};

TEST_F(InteractionFixture, ZoomRectangleSetsTheRangesAndZoomBackUnwindsToTheStart)
{
    const auto x0 = Range(X());
    const auto y0 = Range(Y());
    graph.OnZoomMode();
    ASSERT_EQ(graph.m_nInteraction, XG_MODE_ZOOM);
    EXPECT_EQ(graph.cursor().shape(), Qt::CrossCursor);

    // Dragged from the lower right to the upper left: the rectangle is the same.
    const double fTolX = 2 * XPixel(), fTolY = 2 * YPixel();
    Drag(At(60, 30), At(20, 80));
    EXPECT_NEAR(X().m_fCurMin, 20, fTolX);
    EXPECT_NEAR(X().m_fCurMax, 60, fTolX);
    EXPECT_NEAR(Y().m_fCurMin, 30, fTolY);
    EXPECT_NEAR(Y().m_fCurMax, 80, fTolY);
    EXPECT_EQ(Count(WM_XG_ZOOM_CHANGED, 0), 1);
    EXPECT_TRUE(graph.m_rcZoom.IsNull());

    const auto x1 = Range(X());
    const auto y1 = Range(Y());
    graph.PaintToSnapshot();
    const double fTol = 2 * XPixel();
    Drag(At(30, 40), At(40, 70));
    EXPECT_NEAR(X().m_fCurMin, 30, fTol);
    ASSERT_EQ(X().m_ZoomHistory.size(), 2u);
    ASSERT_EQ(Y().m_ZoomHistory.size(), 2u);

    graph.OnZoomBack();
    EXPECT_EQ(Range(X()), x1);
    EXPECT_EQ(Range(Y()), y1);
    graph.OnZoomBack();
    EXPECT_EQ(Range(X()), x0);
    EXPECT_EQ(Range(Y()), y0);
    // An empty history changes nothing, and the owner still hears of it.
    notes.clear();
    graph.OnZoomBack();
    EXPECT_EQ(Range(X()), x0);
    EXPECT_EQ(Count(WM_XG_ZOOM_CHANGED, 0), 1);
}

TEST_F(InteractionFixture, ZoomRectanglesTooSmallOrReachingOutsideThePlot)
{
    graph.OnZoomMode();
    const SRect rcPlot = graph.m_rcPlot;
    const QPoint c = At(50, 50);
    struct Case
    {
        const char* name;
        QPoint from;
        QPoint to;
        bool bZooms;
    };
    const Case cases[] = {
        {"14 pixels wide", c, c + QPoint(14, 40), false},
        {"14 pixels high", c, c + QPoint(40, 14), false},
        {"a click", c, c, false},
        {"15 pixels square", c, c + QPoint(15, 15), true},
        {"beyond the right and bottom edge", c, QPoint(rcPlot.right + 40, rcPlot.bottom + 40), true},
    };
    graph.OnAutoScale();
    graph.PaintToSnapshot();
    const double fXEdge = X().PixelToValue(rcPlot.right);
    const double fYEdge = Y().PixelToValue(rcPlot.bottom);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        graph.OnAutoScale();
        graph.PaintToSnapshot();
        X().m_ZoomHistory.clear();
        notes.clear();
        const auto x0 = Range(X());
        Drag(k.from, k.to);
        EXPECT_EQ(Count(WM_XG_ZOOM_CHANGED, 0), k.bZooms ? 1 : 0);
        EXPECT_EQ(X().m_ZoomHistory.size(), k.bZooms ? 1u : 0u);
        if (!k.bZooms)
        {
            EXPECT_EQ(Range(X()), x0);
        }
    }
    // The last rectangle was clipped to the plot: it ends where the plot ends.
    EXPECT_NEAR(X().m_fCurMax, fXEdge, 1e-9);
    EXPECT_NEAR(Y().m_fCurMin, fYEdge, 1e-9);
}

TEST_F(InteractionFixture, PanShiftsTheRangesByTheMouseDistanceAndFullRangeRestoresThem)
{
    const auto x0 = Range(X());
    const auto y0 = Range(Y());
    // Pan mode pans with the left button, cursor mode with the right one.
    const std::pair<int, Qt::MouseButton> ways[] = {{ID_XG_PAN, Qt::LeftButton},
                                                    {ID_XG_CURSOR, Qt::RightButton}};
    for (const auto& [nCommand, eButton] : ways)
    {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(graph.OnCommand(nCommand));
        EXPECT_FALSE(X().m_bAutoStep);
        graph.OnAutoScale();
        const QPoint from = At(50, 50);
        const QPoint to = from + QPoint(-60, 40);
        const double fDx = X().PixelToValue(to.x()) - X().PixelToValue(from.x());
        const double fDy = Y().PixelToValue(to.y()) - Y().PixelToValue(from.y());
        Drag(from, to, eButton);
        // The curve follows the mouse: the ranges move against it, their spans stay.
        EXPECT_NEAR(X().m_fCurMin, x0.first - fDx, 1e-9);
        EXPECT_NEAR(X().m_fCurMax, x0.second - fDx, 1e-9);
        EXPECT_NEAR(Y().m_fCurMin, y0.first - fDy, 1e-9);
        EXPECT_NEAR(Y().m_fCurMax, y0.second - fDy, 1e-9);
        EXPECT_EQ(graph.m_ptPanAnchor, QPoint(0, 0));
    }
    EXPECT_EQ(graph.cursor().shape(), Qt::CrossCursor);

    graph.OnAutoScale();
    EXPECT_EQ(Range(X()), x0);
    EXPECT_EQ(Range(Y()), y0);
    EXPECT_NEAR(X().m_fStep, 10.0, 1e-12);
}

TEST_F(InteractionFixture, WheelAndKeysScrollAndZoomByATenth)
{
    struct Case
    {
        const char* name;
        std::function<void(InteractionFixture&)> act;
        std::pair<double, double> x;
        std::pair<double, double> y;
    };
    const Case cases[] = {
        {"wheel forward", [](InteractionFixture& f) { f.Wheel(120, Qt::NoModifier); }, {1, 11}, {0, 10}},
        {"wheel back with Shift",
         [](InteractionFixture& f) { f.Wheel(-120, Qt::ShiftModifier); },
         {0, 10},
         {-1, 9}},
        {"left", [](InteractionFixture& f) { f.Key(Qt::Key_Left); }, {1, 11}, {0, 10}},
        {"right", [](InteractionFixture& f) { f.Key(Qt::Key_Right); }, {-1, 9}, {0, 10}},
        {"up", [](InteractionFixture& f) { f.Key(Qt::Key_Up); }, {0, 10}, {-1, 9}},
        {"down", [](InteractionFixture& f) { f.Key(Qt::Key_Down); }, {0, 10}, {1, 11}},
        {"keypad plus",
         [](InteractionFixture& f) { f.Key(Qt::Key_Plus, Qt::KeypadModifier); },
         {1, 9},
         {1, 9}},
        {"keypad minus",
         [](InteractionFixture& f) { f.Key(Qt::Key_Minus, Qt::KeypadModifier); },
         {-1, 11},
         {-1, 11}},
        {"plus of the main keys", [](InteractionFixture& f) { f.Key(Qt::Key_Plus); }, {0, 10}, {0, 10}},
        {"home", [](InteractionFixture& f) { f.Key(Qt::Key_Home); }, {0, 100}, {0, 100}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        X().SetCurrentRange(0, 10);
        Y().SetCurrentRange(0, 10);
        k.act(*this);
        EXPECT_NEAR(X().m_fCurMin, k.x.first, 1e-9);
        EXPECT_NEAR(X().m_fCurMax, k.x.second, 1e-9);
        EXPECT_NEAR(Y().m_fCurMin, k.y.first, 1e-9);
        EXPECT_NEAR(Y().m_fCurMax, k.y.second, 1e-9);
    }
    // In cursor mode the arrows move the cursor, not the ranges.
    graph.OnCursorMode();
    graph.m_ptMouse = QPoint(100, 100);
    X().SetCurrentRange(0, 10);
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(graph.m_ptMouse, QPoint(99, 101));
    EXPECT_EQ(Range(X()), std::make_pair(0.0, 10.0));
}

TEST_F(InteractionFixture, ModeCommandsWaitForInteractionButResetAlwaysActs)
{
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"zoom", [&] { graph.OnZoomMode(); }},     {"pan", [&] { graph.OnPanMode(); }},
        {"cursor", [&] { graph.OnCursorMode(); }}, {"measure", [&] { graph.OnMeasureMode(); }},
        {"edit", [&] { graph.OnEditMode(); }},     {"full range", [&] { graph.OnAutoScale(); }},
    };
    graph.m_bInteraction = false;
    X().SetCurrentRange(10, 20);
    for (const auto& [name, command] : commands)
    {
        SCOPED_TRACE(name);
        command();
        EXPECT_EQ(graph.m_nInteraction, XG_MODE_NONE);
        EXPECT_EQ(Range(X()), std::make_pair(10.0, 20.0));
    }
    // Clicks select nothing and report nothing but the right click.
    Click(At(50, 50));
    Click(At(50, 50), Qt::RightButton);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].eMessage, WM_XG_CONTEXT_MENU);
    EXPECT_FALSE(graph.GetSerie(0).m_bSelected);

    graph.m_bInteraction = true;
    graph.OnCursorMode();
    ASSERT_EQ(graph.m_nInteraction, XG_MODE_CURSOR);
    graph.m_bInteraction = false;
    graph.OnResetMode();
    EXPECT_EQ(graph.m_nInteraction, XG_MODE_NONE);
    EXPECT_FALSE(graph.m_CursorLabel.m_bVisible);
}

// The diagram keeps ten Y axes and shows those in use: the value box (and with it the saved
// picture and the print-out) reads only the visible ones, with the user's decimal separator.
TEST_F(InteractionFixture, ValueBoxReadsOnlyVisibleAxesWithTheUsersSeparator)
{
    graph.SetData(points.data(), static_cast<int>(points.size()), 1, 0, 1, true);
    graph.SetData(points.data(), static_cast<int>(points.size()), 2, 0, 2, true);
    ASSERT_EQ(graph.GetYAxisCount(), 3);
    graph.GetYAxis(1).m_bVisible = false;
    graph.GetYAxis(2).SetLabel(QStringLiteral("Kanal B"));
    graph.SetDecimalSeparator(QLatin1Char(','));
    // The first curve is not drawn: the cursor snaps to a drawn one, not to it.
    graph.GetSerie(0).m_bVisible = false;
    graph.OnCursorMode();
    graph.PaintToSnapshot();
    Mouse(QEvent::MouseMove, At(40.5, 40.5) + QPoint(0, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(graph.m_nSnapSerie, 1);
    graph.PaintToSnapshot();
    const QString strText = graph.m_CursorLabel.m_strText;
    EXPECT_TRUE(strText.contains(QStringLiteral(" Y[01] : "))) << strText.toStdString();
    EXPECT_FALSE(strText.contains(QStringLiteral("Y[02]"))) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral(" Y[03] : "))) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("Kanal B"))) << strText.toStdString();
    const qsizetype nX = strText.indexOf(QStringLiteral("X[01] : "));
    ASSERT_GE(nX, 0);
    EXPECT_EQ(strText.mid(nX + 8, 3), QStringLiteral("40,")) << strText.toStdString();
    EXPECT_FALSE(strText.contains(QLatin1Char('.'))) << strText.toStdString();

    // Hiding an axis while the cursor is on takes its line out at the next paint.
    graph.GetYAxis(2).m_bVisible = false;
    graph.PaintToSnapshot();
    EXPECT_EQ(graph.m_CursorLabel.m_strText.count(QStringLiteral("Y[")), 1)
        << graph.m_CursorLabel.m_strText.toStdString();
}

// Zoomed in deep, the ticks need four or more decimals: the zoomed axes take round steps, and the
// cursor still reads the values in the channel's own three decimals.
TEST_F(InteractionFixture, DeepZoomTakesRoundStepsAndTheCursorKeepsTheChannelsDecimals)
{
    Y().m_strDisplayFormat = QStringLiteral("%0.3f");
    X().m_strDisplayFormat = QStringLiteral("%0.2f");
    graph.SetDecimalSeparator(QLatin1Char(','));
    graph.OnZoomMode();
    // Zoom in until the ticks need more decimals than the channel has.
    for (int i = 0; i < 8 && StepDecimals(Y().m_fStep) <= 3; ++i)
    {
        // Around the point (50, 50) of the line, so that the cursor finds it at the end.
        const QPoint mid = At(50, 50);
        Drag(mid - QPoint(10, 10), mid + QPoint(10, 10));
        graph.PaintToSnapshot();
        EXPECT_TRUE(IsRoundStep(X().m_fStep)) << i << " " << X().m_fStep;
        EXPECT_TRUE(IsRoundStep(Y().m_fStep)) << i << " " << Y().m_fStep;
    }
    ASSERT_GT(StepDecimals(Y().m_fStep), 3) << Y().m_fStep;

    graph.OnCursorMode();
    Mouse(QEvent::MouseMove, At(50, 50), Qt::NoButton, Qt::NoButton);
    graph.PaintToSnapshot();
    const QString strText = graph.m_CursorLabel.m_strText;
    // Every reading: the Y axis line, and the snapped curve's "x, y".
    const QRegularExpression yReading(QStringLiteral("Y\\[01\\] : -?\\d+,(\\d+) "));
    const QRegularExpressionMatch yMatch = yReading.match(strText);
    ASSERT_TRUE(yMatch.hasMatch()) << strText.toStdString();
    EXPECT_EQ(yMatch.captured(1).size(), 3) << strText.toStdString();
    const QRegularExpression serieReading(QStringLiteral("\\[01\\] : +-?\\d+,(\\d+), -?\\d+,(\\d+)\r\n"));
    const QRegularExpressionMatch serieMatch = serieReading.match(strText);
    ASSERT_TRUE(serieMatch.hasMatch()) << strText.toStdString();
    EXPECT_EQ(serieMatch.captured(1).size(), 2) << strText.toStdString();
    EXPECT_EQ(serieMatch.captured(2).size(), 3) << strText.toStdString();
}

// A value that rounds to zero in the channel's decimals reads as zero without a sign, whether it
// is a little below zero or a zero that carries the sign of a negative factor (-0.0).
TEST_F(InteractionFixture, CursorReadingsThatRoundToZeroCarryNoSign)
{
    struct Case
    {
        const char* pszFormat;
        char chSeparator;
        double fValue;
        const char* pszReading;
    };
    const Case cases[] = {
        {"%0.2f", '.', -0.001, "0.00"},       {"%0.2f", ',', -0.004, "0,00"},
        {"%0.2f", ',', -0.0, "0,00"},         {"%0.3f", ',', -0.0004, "0,000"},
        {"%0.1f", '.', -0.04, "0.0"},         {"%0.0f", '.', -0.4, "0"},
        {"%0.2f", ',', -0.006, "-0,01"},      {"%0.2f", ',', 0.0, "0,00"},
        {"%.2e", '.', -1e-300, "-1.00e-300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszFormat << " " << c.fValue);
        Y().m_strDisplayFormat = QString::fromUtf8(c.pszFormat);
        graph.SetDecimalSeparator(QLatin1Char(c.chSeparator));
        EXPECT_EQ(Y().FormatReading(c.fValue), QString::fromUtf8(c.pszReading));
    }

    // The value box of the cursor on a point whose value rounds to zero.
    X().m_strDisplayFormat = QStringLiteral("%0.2f");
    Y().m_strDisplayFormat = QStringLiteral("%0.2f");
    graph.SetDecimalSeparator(QLatin1Char(','));
    graph.OnCursorMode();
    for (const double fY : {-0.001, -0.0})
    {
        SCOPED_TRACE(fY);
        points[10].fY = fY;
        graph.Invalidate();
        graph.PaintToSnapshot();
        Mouse(QEvent::MouseMove, At(10, 0), Qt::NoButton, Qt::NoButton);
        ASSERT_EQ(graph.m_nSnapSerie, 0);
        ASSERT_EQ(graph.m_fCursorY, fY);
        graph.PaintToSnapshot();
        const QString strText = graph.m_CursorLabel.m_strText;
        EXPECT_TRUE(strText.contains(QStringLiteral(", 0,00\r\n"))) << strText.toStdString();
        EXPECT_FALSE(strText.contains(QStringLiteral("-0,00"))) << strText.toStdString();
    }
}

TEST_F(InteractionFixture, CursorSnapsToTheNearestPointAndItsValueBoxNamesIt)
{
    // A two-line axis title, as the diagram gives its Y axes.
    Y().SetLabel(QStringLiteral("Channel A\n[N·m]"));
    graph.OnCursorMode();
    graph.PaintToSnapshot();
    // Four pixels below the curve at x = 40.3: the cursor jumps onto the point there.
    const QPoint near = At(40.3, 40.3) + QPoint(0, 4);
    Mouse(QEvent::MouseMove, near, Qt::NoButton, Qt::NoButton);
    int nIndex = -1;
    X().GetIndexByXVal(nIndex, graph.m_fCursorX, 0);
    EXPECT_EQ(graph.m_nSnapSerie, 0);
    EXPECT_NEAR(graph.m_fCursorX, X().PixelToValue(near.x()), 1e-12);
    EXPECT_EQ(graph.m_fCursorY, points[static_cast<std::size_t>(nIndex)].fY);
    EXPECT_EQ(graph.m_ptMouse.y(), Y().ValueToPixelCoord(graph.m_fCursorY));
    EXPECT_EQ(Count(WM_XG_CURSOR_MOVED, 0), 1);

    graph.PaintToSnapshot();
    ASSERT_TRUE(graph.m_CursorLabel.m_bVisible);
    const QString strText = graph.m_CursorLabel.m_strText;
    EXPECT_TRUE(strText.startsWith(QStringLiteral(" X[01] : "))) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("\r\n Y[01] : "))) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("[01] : ") +
                                 FormatAxisNumber(X().m_strDisplayFormat, graph.m_fCursorX) +
                                 QStringLiteral(", ")))
        << strText.toStdString();
    // One line per reading, and a box that holds them all (its first size is 100 x 75).
    EXPECT_EQ(strText.count(u'\n'), 3) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("Channel A [N·m]"))) << strText.toStdString();
    const SRect rcBox = graph.m_CursorLabel.m_rect;
    EXPECT_GT(rcBox.Width(), 150);
    EXPECT_GE(rcBox.Height(), 3 * 12);

    // A click while the cursor is on the curve puts a notation on the point.
    const std::size_t nObjects = graph.m_Objects.size();
    Click(near);
    EXPECT_EQ(graph.m_Objects.size(), nObjects + 1);

    // Far from the curve the cursor keeps the mouse row and the values of the last series tried.
    const QPoint far = At(40, 80);
    Mouse(QEvent::MouseMove, far, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(graph.m_nSnapSerie, -1);
    EXPECT_EQ(graph.m_ptMouse, far);
    EXPECT_GT(std::abs(graph.m_fCursorY - 80), 10);
}

// When the plot moves (the Y axis' title in another language, wider), the value box stays inside
// the plot, which the drawing clips to, and the frame of a selected note stays on the note.
TEST_F(InteractionFixture, TheValueBoxAndASelectedNoteFollowThePlotWhenItMoves)
{
    Y().SetLabel(QStringLiteral("A"));
    graph.OnCursorMode();
    graph.PaintToSnapshot();
    const QPoint on = At(60, 60);
    Click(on);
    ASSERT_EQ(graph.m_Objects.size(), 2u);
    CXGraphObject* pNote = graph.m_Objects.back();
    graph.PaintToSnapshot();
    // A click on the note selects it.
    Click(QPoint((pNote->m_rect.left + pNote->m_rect.right) / 2, pNote->m_rect.top + 2));
    ASSERT_TRUE(pNote->m_bSizing);
    ASSERT_EQ(graph.m_Objects.size(), 2u);
    const int nPlotLeft = graph.GetPlotRect().left;

    Y().SetLabel(QStringLiteral("A much longer title of the channel"));
    graph.Invalidate();
    graph.PaintToSnapshot();
    ASSERT_GT(graph.GetPlotRect().left, nPlotLeft + 20);
    EXPECT_GT(graph.m_CursorLabel.m_rect.left, graph.GetPlotRect().left);
    EXPECT_EQ(pNote->m_Tracker.m_rect, pNote->m_rect);
}

TEST_F(InteractionFixture, MeasuringSnapsBothEndsAndWritesTheDifference)
{
    graph.OnMeasureMode();
    // Both ends a few pixels off the curve; they snap onto its points.
    Drag(At(20, 20) + QPoint(0, 5), At(60, 60) - QPoint(0, 5));
    ASSERT_EQ(graph.m_aMeasures.size(), 1u);
    const MeasurePair m = graph.m_aMeasures[0];
    EXPECT_EQ(m.nSerie1, 0);
    EXPECT_EQ(m.nSerie2, 0);
    EXPECT_NEAR(points[static_cast<std::size_t>(m.nPoint2)].fY -
                    points[static_cast<std::size_t>(m.nPoint1)].fY,
                40, 1.0);

    // Drawn between the two snapped points: the X difference on top, the Y difference beside.
    Y().SetLabel(QStringLiteral("Nm"));
    CCanvas canvas(600, 400);
    const SRect rc{X().ValueToPixelCoord(20), Y().ValueToPixelCoord(20), X().ValueToPixelCoord(60),
                   Y().ValueToPixelCoord(60)};
    graph.DrawMeasurement(&canvas.DC(), rc);
    const std::vector<QString> texts = canvas.DC().Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NEAR(texts[0].toDouble(), 40, 2 * XPixel());
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral(" Nm")));
    EXPECT_NEAR(texts[1].section(QLatin1Char(' '), 0, -2).toDouble(), 40, 1.0);

    // A measurement 6 pixels wide gets the up-pointing arrow instead of the left-pointing one.
    for (const int nWidth : {6, 7})
    {
        SCOPED_TRACE(nWidth);
        CCanvas measured(600, 400);
        const SRect rcNarrow{rc.left, rc.top, rc.left + nWidth, rc.bottom};
        graph.DrawMeasurement(&measured.DC(), rcNarrow);
        CCanvas expected(600, 400);
        if (nWidth > 6)
            DrawMarkerTriangleLeft(rcNarrow.left, rcNarrow.top - 3, 6, RGB(255, 0, 0), true, &expected.DC());
        else
            DrawMarkerTriangleUp(rcNarrow.right - 3, rcNarrow.top + 3, 6, RGB(255, 0, 0), true,
                                 &expected.DC());
        const std::vector<SDrawn> arrows = measured.DC().Of(SDrawn::Polygon);
        ASSERT_EQ(arrows.size(), 2u);
        EXPECT_EQ(arrows[0].points, expected.DC().Of(SDrawn::Polygon).at(0).points);
    }
}

TEST_F(InteractionFixture, HoverClicksAndTheRightButtonReportToTheOwner)
{
    // Over the curve, then away from it.
    Mouse(QEvent::MouseMove, At(50, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Count(WM_XG_SERIE_HOVER, 0), 1);
    EXPECT_EQ(graph.cursor().shape(), Qt::PointingHandCursor);
    Mouse(QEvent::MouseMove, At(50, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Count(WM_XG_SERIE_HOVER, -1), 1);

    notes.clear();
    Click(At(50, 50));
    EXPECT_EQ(Count(WM_XG_SERIE_CLICKED, 0), 1);
    EXPECT_TRUE(graph.GetSerie(0).m_bSelected);
    EXPECT_EQ(graph.m_nSelectedSerie, 0);

    // A click on the Y axis reports only the axis.
    notes.clear();
    const SRect rcAxis = Y().m_rect;
    Click(QPoint((rcAxis.left + rcAxis.right) / 2, rcAxis.bottom - 2));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].eMessage, WM_XG_YAXIS_CLICKED);
    // ... and the next click in the plot puts a marker line where it hit.
    Click(At(50, 75));
    ASSERT_EQ(Y().m_aMarkers.size(), 1u);
    EXPECT_NEAR(Y().m_aMarkers[0].fValue, 75, 2 * YPixel());
    EXPECT_FALSE(Y().m_bSelected);
    // A right click on the marker's band takes it away and asks for the menu.
    notes.clear();
    Click(At(30, 75) + QPoint(0, 3), Qt::RightButton);
    EXPECT_TRUE(Y().m_aMarkers.empty());
    EXPECT_EQ(Count(WM_XG_CONTEXT_MENU, 0), 1);
}

TEST_F(InteractionFixture, EditModeDragsAPointAndDeleteKeepsTheCursorLabel)
{
    graph.OnEditMode();
    const QPoint on = At(50, 50);
    Mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(graph.m_nSelectedSerie, 0);
    notes.clear();
    Mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(50, 70), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(Count(WM_XG_POINT_MOVED, 0), 1);
    const PointMoveRecord move = notes.back().move;
    EXPECT_EQ(points[static_cast<std::size_t>(move.nPoint)].fY, move.fNewY);
    EXPECT_NEAR(move.fNewY, 70, 2 * YPixel());
    EXPECT_TRUE(graph.m_bShowEditValue);
    Mouse(QEvent::MouseButtonRelease, At(50, 70), Qt::LeftButton, Qt::NoButton);

    // Delete removes an element whose frame shows, never the cursor label.
    graph.OnResetMode();
    CXGraphLabel* pLabel = graph.InsertLabel(QStringLiteral("note"));
    pLabel->m_rect = SRect{100, 100, 160, 140};
    Click(QPoint(120, 120));
    ASSERT_TRUE(pLabel->m_bSizing);
    // Its frame follows a drag from inside: the label moves.
    Drag(QPoint(120, 120), QPoint(150, 130));
    EXPECT_EQ(pLabel->m_rect, (SRect{130, 110, 190, 150}));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&graph, &del);
    EXPECT_EQ(std::count(graph.m_Objects.begin(), graph.m_Objects.end(), pLabel), 0);
    graph.m_CursorLabel.m_bVisible = true;
    graph.m_CursorLabel.m_rect = SRect{300, 100, 360, 140};
    Click(QPoint(320, 120));
    QApplication::sendEvent(&graph, &del);
    EXPECT_EQ(graph.m_Objects.front(), &graph.m_CursorLabel);
}
TEST_F(InteractionFixture, WhatLiesUnderThePointIsFoundWithoutChangingAnything)
{
    Y().AddMarker(0, 75, 0, EPenStyle::Solid);
    CXGraphLabel* pLabel = graph.InsertLabel(QStringLiteral("note"));
    const QPoint ptLabel = At(80, 20);
    pLabel->m_rect = SRect{ptLabel.x() - 20, ptLabel.y() - 15, ptLabel.x() + 20, ptLabel.y() + 15};
    const int nLabel = static_cast<int>(std::find(graph.m_Objects.begin(), graph.m_Objects.end(), pLabel) -
                                        graph.m_Objects.begin());
    const SRect rcY = Y().m_rect;
    struct SCase
    {
        const char* pszWhere;
        QPoint pt;
        SGraphHit expected;
    };
    const SCase cases[] = {
        {"the marker line's grip",
         At(30, 75) + QPoint(0, 3),
         {EGraphHitKind::MarkerLine, EAxisKind::Y, 0, 0}},
        {"the Y axis",
         QPoint((rcY.left + rcY.right) / 2, rcY.bottom - 2),
         {EGraphHitKind::Axis, EAxisKind::Y, 0, -1}},
        {"the label", ptLabel, {EGraphHitKind::Object, EAxisKind::X, nLabel, -1}},
        {"the curve", At(50, 50), {EGraphHitKind::Serie, EAxisKind::X, 0, -1}},
        {"empty plot", At(50, 90), {}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(graph.HitAt(c.pt), c.expected) << c.pszWhere;
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(Y().m_bSelected);
    EXPECT_FALSE(pLabel->m_bSelected);
    EXPECT_FALSE(graph.GetSerie(0).m_bSelected);

    // While a marker line is dragged, its grip no longer counts as under the mouse; the move drags
    // it instead.
    const QPoint ptTo = At(30, 40) + QPoint(0, 3);
    Drag(At(30, 75) + QPoint(0, 3), ptTo);
    ASSERT_EQ(Y().m_aMarkers.size(), 1u);
    EXPECT_NEAR(Y().m_aMarkers[0].fValue, Y().PixelToValue(ptTo.y()), YPixel());
    EXPECT_EQ(graph.HitAt(At(30, 40)), (SGraphHit{EGraphHitKind::MarkerLine, EAxisKind::Y, 0, 0}));
}

} // namespace
