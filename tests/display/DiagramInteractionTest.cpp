// The diagram window's menu commands driving the chart's modes, and what the window does when the
// chart reports a zoom, a series under the mouse and a right click.
#include "display/GraphicDisplayWnd.h"

#include "chart/RangeSlider.h"
#include "chart/XGraph.h"
#include "platform/WindowTimers.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "testsupport/ScopedBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

namespace
{
// A diagram window with one curve: a rising sine over x = 0..100.
struct DiagramInteraction : ::testing::Test
{
    QWidget parent;
    CGraphicDisplayWnd wnd;
    CXGraph* pChart = nullptr;

    void SetUp() override
    {
        CGraphicDisplayWnd::ResetStorageMessage();
        parent.resize(640, 400);
        ASSERT_TRUE(wnd.Create(&parent, 1209));
        wnd.setGeometry(0, 0, 640, 400);
        const bool abInUse[6] = {true, false, false, false, false, false};
        ASSERT_TRUE(wnd.ReallocateStorage(1000, abInUse));
        for (int i = 1; i <= 400; ++i)
            wnd.AddPoint(0, i * 0.25, 5.0 * std::sin(i * 0.05) + i * 0.02);
        wnd.showCurve(0, true, true, true);
        // The form shows the whole recording.
        wnd.SetXRange(0, 100);
        pChart = wnd.Graph();
        // A first picture of the window settles its children's sizes, as showing it would.
        wnd.grab();
        pChart->PaintToSnapshot();
    }

    QPoint At(double x, double y)
    {
        return QPoint(pChart->GetXAxis(0).ValueToPixelCoord(x), pChart->GetYAxis(0).ValueToPixelCoord(y));
    }
    void Mouse(QEvent::Type eType, const QPoint& pt, Qt::MouseButton eButton, Qt::MouseButtons buttons)
    {
        QMouseEvent event(eType, QPointF(pt), QPointF(pChart->mapToGlobal(pt)), eButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(pChart, &event);
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void SavePicture(const char* pszName)
    {
        if (qEnvironmentVariableIsSet("TQ7_SAVE_PICTURES"))
            wnd.grab().save(QString::fromLatin1(pszName));
    }
};

TEST_F(DiagramInteraction, MenuCommandsSetTheChartsModes)
{
    struct Case
    {
        EDiagramCommand eCommand;
        EXGMode eMode;
        bool bInteraction;
    };
    const Case cases[] = {
        {ID_DIAGRAM_ZOOM_IN, XG_MODE_ZOOM, true},  {ID_DIAGRAM_PAN, XG_MODE_PAN, true},
        {ID_DIAGRAM_CURSOR, XG_MODE_CURSOR, true}, {ID_DIAGRAM_MEASURE, XG_MODE_MEASURE, true},
        {ID_DIAGRAM_RESET, XG_MODE_NONE, false},   {ID_DIAGRAM_ZOOM_OUT, XG_MODE_ZOOM, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.eCommand);
        wnd.OnCommand(c.eCommand);
        EXPECT_EQ(pChart->m_nInteraction, c.eMode);
        EXPECT_EQ(pChart->m_bInteraction, c.bInteraction);
    }
}

TEST_F(DiagramInteraction, ZoomRectangleMovesTheSlidersAndZoomOutRestoresTheRange)
{
    double fFullMin = 0, fFullMax = 0, fStep = 0;
    pChart->GetXAxis(0).GetCurrentRange(fFullMin, fFullMax, fStep);
    wnd.OnCommand(ID_DIAGRAM_ZOOM_IN);
    Mouse(QEvent::MouseButtonPress, At(40, 4), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(70, -4), Qt::NoButton, Qt::LeftButton);
    SavePicture("diagram_zoom_drag.png");
    Mouse(QEvent::MouseButtonRelease, At(70, -4), Qt::LeftButton, Qt::NoButton);

    // The window hears of the zoom after the chart's handler and takes over the chart's X range.
    double fMin = 0, fMax = 0;
    pChart->GetXAxis(0).GetCurrentRange(fMin, fMax, fStep);
    EXPECT_NEAR(fMin, 40, 0.5);
    EXPECT_NEAR(fMax, 70, 0.5);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.XTo() == fMax; }));
    EXPECT_EQ(wnd.XFrom(), fMin);
    double fLeft = 0, fRight = 0;
    wnd.IntervalSlider()->GetRange(fLeft, fRight);
    EXPECT_DOUBLE_EQ(fLeft, fMin);
    EXPECT_DOUBLE_EQ(fRight, fMax);
    EXPECT_EQ(wnd.SliderPos(), static_cast<int>(fMax / 100.0 * 10000));

    // A look as the user sees it: the zoomed curve with the data cursor on it.
    wnd.OnCommand(ID_DIAGRAM_CURSOR);
    pChart->PaintToSnapshot();
    Mouse(QEvent::MouseMove, At(55, 5.0 * std::sin(55 * 4 * 0.05) + 55 * 4 * 0.02) + QPoint(0, 3),
          Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(pChart->m_nSnapSerie, 0);
    SavePicture("diagram_zoom_cursor.png");

    // Measuring from the valley to the slope: one stored measurement between two curve points.
    wnd.OnCommand(ID_DIAGRAM_MEASURE);
    Drag(At(50, 0) + QPoint(0, 6), At(62, 4) - QPoint(0, 6));
    EXPECT_EQ(pChart->m_aMeasures.size(), 1u);
    SavePicture("diagram_measure.png");

    wnd.OnCommand(ID_DIAGRAM_ZOOM_OUT);
    pChart->GetXAxis(0).GetCurrentRange(fMin, fMax, fStep);
    EXPECT_EQ(fMin, fFullMin);
    EXPECT_EQ(fMax, fFullMax);
}

// Scrolling and the cursor switch the axes' own steps off. "Zoom out" gives them back, so the
// axes read tidy ticks again, and the interval slider shows the whole range once more.
TEST_F(DiagramInteraction, ZoomOutAfterTheCursorGivesBackTheStepsAndTheWholeSlider)
{
    wnd.OnCommand(ID_DIAGRAM_ZOOM_IN);
    Drag(At(40, 4), At(70, -4));
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.XTo() < 80; }));
    wnd.OnCommand(ID_DIAGRAM_CURSOR);
    CXGraphAxis& x = pChart->GetXAxis(0);
    EXPECT_FALSE(x.m_bAutoStep);

    wnd.OnCommand(ID_DIAGRAM_ZOOM_OUT);
    EXPECT_TRUE(x.m_bAutoStep);
    for (int j = 0; j < pChart->GetYAxisCount(); ++j)
        EXPECT_TRUE(pChart->GetYAxis(j).m_bAutoStep) << "Y axis " << j;
    double fLeft = 0, fRight = 0;
    wnd.IntervalSlider()->GetRange(fLeft, fRight);
    EXPECT_DOUBLE_EQ(fLeft, 0.0);
    EXPECT_DOUBLE_EQ(fRight, 100.0);
    EXPECT_EQ(wnd.XFrom(), 0.0);
    EXPECT_EQ(wnd.XTo(), 100.0);

    // The next picture steps the X axis by 1, 2 or 5 times a power of ten, and its ticks carry no
    // more digits than that step needs.
    pChart->PaintToSnapshot();
    const double fMantissa = x.m_fStep / std::pow(10.0, std::floor(std::log10(x.m_fStep)));
    EXPECT_TRUE(std::fabs(fMantissa - 1) < 1e-9 || std::fabs(fMantissa - 2) < 1e-9 ||
                std::fabs(fMantissa - 5) < 1e-9)
        << x.m_fStep;
    EXPECT_EQ(x.FormatTickText(x.m_fCurMin + x.m_fStep, false).size(),
              QString::number(x.m_fCurMin + x.m_fStep, 'f', StepDecimals(x.m_fStep)).size());
    wnd.SetXRange(0, 100);
    SavePicture("diagram_after_cursor_zoom_out.png");
}

// The chart's own "save as picture" opens in the folder its owner names (the documentation page's
// folder of diagram pictures), not in the program's working folder.
TEST_F(DiagramInteraction, SavePictureFromTheMenuOpensInTheOwnersFolder)
{
    CScopedBoxes boxes;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    wnd.SetChartOutputMenuTexts(QStringLiteral("Print"), QStringLiteral("Save"), QStringLiteral("failed"));
    wnd.SetOutputFolderSource([&] { return folder.path(); });
    wnd.OnContextMenu(QPoint(10, 10));
    auto* pMenu = wnd.findChild<QMenu*>();
    ASSERT_NE(pMenu, nullptr);
    auto* pSave = pMenu->findChild<QAction*>(QStringLiteral("ChartSavePicture"));
    ASSERT_NE(pSave, nullptr);
    pSave->trigger();
    ASSERT_EQ(boxes->Dialogs().size(), 1u);
    EXPECT_EQ(boxes->Dialogs()[0].strDirectory, QDir(folder.path()).absolutePath());
    pMenu->close();
}

// In cursor mode the value box is the chart's first element, and a click on the curve adds a
// note. A click on the box or on a note selects it (no note is added over it), and a right click
// inside it then brings up its own "Properties" menu, not the window's, whose item opens the label
// dialog; the same again on a second try.
TEST_F(DiagramInteraction, ARightClickOnAClickedBoxOrNoteOffersItsLabelDialog)
{
    CScopedBoxes boxes;
    wnd.OnCommand(ID_DIAGRAM_CURSOR);
    pChart->PaintToSnapshot();
    ASSERT_TRUE(pChart->m_CursorLabel.m_bVisible);
    ASSERT_EQ(pChart->m_Objects.front(), &pChart->m_CursorLabel);
    const auto clickLeft = [this](const QPoint& pt)
    {
        Mouse(QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
        pChart->PaintToSnapshot();
    };
    // A note on the curve where it rises steeply, away from the box: the curve runs on through
    // the note's box, right of its point.
    const auto curve = [](double x) { return 5.0 * std::sin(x * 0.2) + x * 0.08; };
    const std::size_t nElements = pChart->m_Objects.size() + 1;
    clickLeft(At(31.25, curve(31.25)));
    ASSERT_EQ(pChart->m_Objects.size(), nElements);
    CXGraphObject* pNote = pChart->m_Objects.back();
    ASSERT_NE(pNote, &pChart->m_CursorLabel);

    for (CXGraphObject* pElement : {static_cast<CXGraphObject*>(&pChart->m_CursorLabel), pNote})
    {
        SCOPED_TRACE(pElement == pNote ? "note" : "value box");
        // Inside the box at its top: it grows and shrinks at its bottom with the lines it reads.
        // Inside the note on the curve, where the cursor snaps to a point.
        const SRect rcBox = pElement->m_rect;
        QPoint in((rcBox.left + rcBox.right) / 2, rcBox.top + 2);
        if (pElement == pNote)
        {
            in = QPoint(-1, -1);
            for (int x = rcBox.left + 1; x < rcBox.right - 1 && in.x() < 0; ++x)
            {
                const int y = At(0, curve(pChart->GetXAxis(0).PixelToValue(x))).y();
                if (y > rcBox.top && y < rcBox.bottom - 1)
                    in = QPoint(x, y);
            }
            ASSERT_GE(in.x(), 0);
        }
        for (int nTry = 1; nTry <= 2; ++nTry)
        {
            SCOPED_TRACE(nTry);
            clickLeft(in);
            EXPECT_EQ(pChart->m_Objects.size(), nElements);
            EXPECT_TRUE(pElement->m_bSelected);
            // The window system follows the right press with a context-menu request for the chart.
            Mouse(QEvent::MouseButtonPress, in, Qt::RightButton, Qt::RightButton);
            QContextMenuEvent request(QContextMenuEvent::Mouse, in, pChart->mapToGlobal(in));
            QApplication::sendEvent(pChart, &request);
            if (QApplication::activePopupWidget() == nullptr)
                Mouse(QEvent::MouseButtonRelease, in, Qt::RightButton, Qt::NoButton);
            ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
            // The window's own menu would come with the chart's report, in a later turn.
            QCoreApplication::processEvents();
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            EXPECT_EQ(pMenu->objectName(), QStringLiteral("XGraphLabelMenu"));
            ASSERT_EQ(pMenu->actions().size(), 1);
            EXPECT_EQ(pMenu->actions().front()->text(), QStringLiteral("Properties"));
            const std::size_t nDialogs = boxes->Dialogs().size();
            pMenu->actions().front()->trigger();
            ASSERT_EQ(boxes->Dialogs().size(), nDialogs + 1);
            EXPECT_EQ(boxes->Dialogs().back().strObjectName, QStringLiteral("LabelDlg"));
            pMenu->close();
            ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        }
    }
    EXPECT_EQ(pChart->m_Objects.size(), nElements);
    EXPECT_EQ(pChart->m_nInteraction, XG_MODE_CURSOR);
}

TEST_F(DiagramInteraction, HoverOverTheCurveShowsTheTipAndARightClickTheMenu)
{
    // Resting on the curve: the window arms its tip timer and shows the tip when it fires.
    const QPoint on = At(30, 5.0 * std::sin(30 * 4 * 0.05) + 30 * 4 * 0.02);
    Mouse(QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.Timers().IsArmed(CGraphicDisplayWnd::TIMER_TIP_SHOW); }));
    wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_TIP_SHOW);
    EXPECT_TRUE(wnd.IsTipShown());

    // A right click away from every element brings up the window's menu.
    Mouse(QEvent::MouseButtonPress, At(80, 0), Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, At(80, 0), Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QApplication::activePopupWidget()->close();
}
} // namespace
