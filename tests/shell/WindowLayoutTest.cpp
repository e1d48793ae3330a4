// The main window's size and its bars as the user handles them: a smallest window size, docks that
// come back to their sizes with Reset Views, the Around Trigger window, and the texts of the
// connection list, the menus and the diagram's context menu after a language switch.
#include "frame/MainFrame.h"

#include "ProgramFixture.h"
#include "ShownMainWindow.h"
#include "base/LangStrings.h"
#include "base/PortNames.h"
#include "display/AFormDiagram.h"
#include "display/GraphicDisplayWnd.h"
#include "frame/MainMenu.h"
#include "frame/MenuCommands.h"
#include "frame/NavigationTree.h"
#include "frame/Tq7App.h"
#include "measure/DlgMeasureDiagram.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Waits are conditions with a deadline long enough for a loaded machine.
constexpr int kWaitMs = 30000;

class WindowLayout : public CProgramFixture
{
protected:
    void StartProgram()
    {
        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
        CMainFrame& frame = Frame();
        ASSERT_TRUE(ShowMainWindow(frame, kWaitMs));
        if (frame.StartUpDialog())
            frame.StartUpDialog()->hide();
    }
    void TearDown() override
    {
        if (m_pApp)
        {
            m_pApp->ExitInstance(0);
            m_pApp.reset();
        }
        CProgramFixture::TearDown();
    }
    CMainFrame& Frame() const { return *m_pApp->MainFrame(); }
    bool Run(int iCommand)
    {
        QAction* pAction = Frame().MainMenu() != nullptr ? Frame().MainMenu()->Action(iCommand) : nullptr;
        if (pAction == nullptr || !pAction->isEnabled())
            return false;
        pAction->trigger();
        QCoreApplication::processEvents();
        return true;
    }
    std::unique_ptr<CTq7App> m_pApp;
};

TEST_F(WindowLayout, TheWindowKeepsAMinimumSizeAndResetViewsBringsTheBarsBack)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CMainFrame& frame = Frame();
    EXPECT_GE(frame.minimumWidth(), 800);
    EXPECT_GE(frame.minimumHeight(), 705);
    QDockWidget* pNavi = frame.NavigationBar();
    ASSERT_NE(pNavi, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pNavi->isVisible() && pNavi->width() > 100; }, kWaitMs));
    const int iNaviWidth = pNavi->width();

    // Shrinking as far as the window lets and enlarging again.
    frame.resize(300, 200);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.width() != 1280; }, kWaitMs));
    EXPECT_GE(frame.width(), frame.minimumWidth());
    EXPECT_GE(frame.height(), frame.minimumHeight());
    // The user drags the navigation bar narrow, then makes the window large again.
    frame.resizeDocks({pNavi}, {60}, Qt::Horizontal);
    frame.resize(1280, 900);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.width() == 1280 && pNavi->width() < iNaviWidth; }, kWaitMs));

    const int iSqueezed = pNavi->width();
    ASSERT_TRUE(Run(ID_VIEW_RESET));
    // Its own size again: every text of the tree whole, no wider than at the start.
    const int iOwnWidth = std::max(pNavi->sizeHint().width(), iNaviWidth);
    EXPECT_GT(iOwnWidth, iSqueezed + 50);
    CMyTreeCtrl* pTree = frame.NavigationTree();
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return pTree->width() >= pTree->WidthForWholeTexts() && pNavi->width() <= iOwnWidth + 2; },
        kWaitMs))
        << pNavi->width() << " against " << iOwnWidth << ", the texts need " << pTree->WidthForWholeTexts();
}

TEST_F(WindowLayout, AroundTriggerOpensAWindowOfItsOwnAndTheMenuFollowsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CMainFrame& frame = Frame();
    auto* pDialog = qobject_cast<QWidget*>(frame.RegisteredView(CMainFrame::VT_TRIGGER_DIALOG));
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(Run(ID_VIEW_AROUND_TRIGGER));
    // Shown whatever page is in front (here not the measuring page that owns it).
    EXPECT_TRUE(ProcessEventsUntil([&] { return pDialog->isVisible(); }, kWaitMs));
    EXPECT_TRUE(pDialog->isWindow());
    EXPECT_GT(pDialog->width(), 100);
    frame.MainMenu()->UpdateCommandUi();
    EXPECT_TRUE(frame.MainMenu()->Action(ID_VIEW_AROUND_TRIGGER)->isChecked());

    pDialog->close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !pDialog->isVisible(); }, kWaitMs));
    frame.MainMenu()->UpdateCommandUi();
    EXPECT_FALSE(frame.MainMenu()->Action(ID_VIEW_AROUND_TRIGGER)->isChecked());
}

// Every text named here follows a switch to each language, including pages that were hidden
// at the switch.
TEST_F(WindowLayout, TextsFollowTheLanguageSwitch)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    CMainFrame& frame = Frame();
    struct SCase
    {
        int iCommand;
        const char* pszSerialPort;
        const char* pszZoomIn;
    } const cases[] = {
        {ID_LANGUAGE_FRENCH, "Port série", "Zoom avant"},
        {ID_LANGUAGE_GERMAN, "Serielle Schnittstelle", "Zoom in"},
        {ID_LANGUAGE_ENGLISH, "Serial Port", "Zoom in"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszSerialPort);
        ASSERT_TRUE(ProcessEventsUntil([&] { return Run(c.iCommand); }, kWaitMs));
        // The language's own name, whatever the language.
        EXPECT_EQ(frame.MainMenu()->Action(ID_LANGUAGE_FRENCH)->text().remove(u'&'),
                  QStringLiteral("Français"));
        EXPECT_EQ(LocalisePortDescription(QStringLiteral("COM2   Serial Port (ttyS1)")),
                  QStringLiteral("COM2   %1 (ttyS1)").arg(QString::fromUtf8(c.pszSerialPort)));
        EXPECT_EQ(LocalisePortDescription(QStringLiteral("COM3   FT232R USB UART")),
                  "COM3   FT232R USB UART");

        auto* pDiagram = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
        ASSERT_NE(pDiagram, nullptr);
        EXPECT_EQ(pDiagram->GraphWnd()->MenuText(ID_DIAGRAM_ZOOM_IN), QString::fromUtf8(c.pszZoomIn));

        // The connection list, shown after the switch: its titles are the language's and none is cut.
        // The program refuses a mode switch while it is busy, so the user chooses it again a moment later.
        auto* pList =
            frame.findChild<QTableWidget*>(QStringLiteral("Control%1").arg(CDlgSensorConnection::IDC_LIST));
        ASSERT_NE(pList, nullptr);
        const QDeadlineTimer deadline(kWaitMs);
        while (!pList->isVisible() && !deadline.hasExpired())
        {
            Run(ID_MODE_SENSOR_CONNECTION);
            ProcessEventsUntil([&] { return pList->isVisible(); }, 1000);
        }
        ASSERT_TRUE(pList->isVisible());
        for (int iColumn :
             {CDlgSensorConnection::CONNCOL_INTERFACE, CDlgSensorConnection::CONNCOL_RANGE_END_VALUE,
              CDlgSensorConnection::CONNCOL_STATUS, CDlgSensorConnection::CONNCOL_SENSOR_TYPE})
        {
            const QString strTitle = pList->horizontalHeaderItem(iColumn)->text();
            EXPECT_EQ(strTitle,
                      LoadLangString(iColumn == CDlgSensorConnection::CONNCOL_INTERFACE         ? 5127
                                     : iColumn == CDlgSensorConnection::CONNCOL_RANGE_END_VALUE ? 5118
                                     : iColumn == CDlgSensorConnection::CONNCOL_STATUS          ? 5128
                                                                                                : 5112));
            EXPECT_GE(pList->columnWidth(iColumn),
                      pList->horizontalHeader()->fontMetrics().horizontalAdvance(strTitle))
                << strTitle.toStdString();
        }
    }
}

// A window closed with a squeezed navigation bar: the next start shows the bar at its own size.
TEST_F(WindowLayout, ASqueezedLayoutIsNotWhatTheNextStartShows)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    QDockWidget* pNavi = Frame().NavigationBar();
    ASSERT_TRUE(ProcessEventsUntil([&] { return pNavi->isVisible() && pNavi->width() > 100; }, kWaitMs));
    const int iOwnWidth = std::max(pNavi->sizeHint().width(), pNavi->width());
    Frame().resizeDocks({pNavi}, {60}, Qt::Horizontal);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pNavi->width() < 100; }, kWaitMs));
    // The user closes the program, which stores its window and bars.
    Frame().close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().isVisible(); }, kWaitMs));
    m_pApp->ExitInstance(0);
    m_pApp.reset();

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    pNavi = Frame().NavigationBar();
    // What the end of the start-up search does once the sensor is shown: the stored window and bars.
    ASSERT_TRUE(Frame().IsStoredBarStateValid());
    Frame().RestoreWindowAndBarState();
    // Every text of the tree whole, no wider than the bar was before it was squeezed.
    CMyTreeCtrl* pTree = Frame().NavigationTree();
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pNavi->isVisible() && pTree->width() >= pTree->WidthForWholeTexts() &&
                   pNavi->width() <= iOwnWidth + 2;
        },
        kWaitMs))
        << pNavi->width() << " against " << iOwnWidth << ", the texts need " << pTree->WidthForWholeTexts();
}

// No sensor at start: the channel bars stay hidden, behind the start-up search and over the page
// shown after it, as their greyed view commands say.
TEST_F(WindowLayout, WithoutASensorNoChannelBarIsShown)
{
    m_pApp = std::make_unique<CTq7App>();
    ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    CMainFrame& frame = Frame();
    bool bBarSeen = false;
    const auto noteBars = [&]
    {
        for (int iBar = 0; iBar < CMainFrame::VIEW_BARS; ++iBar)
            bBarSeen = bBarSeen || (frame.ViewBar(iBar) != nullptr && frame.ViewBar(iBar)->isVisible());
    };
    frame.resize(1088, 705);
    frame.show();
    // The search ends without a sensor: the start-up dialog offers to search again.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            noteBars();
            const auto* pAgain =
                frame.StartUpDialog() != nullptr
                    ? frame.StartUpDialog()->findChild<QPushButton*>(QStringLiteral("Control1257"))
                    : nullptr;
            return frame.IsStartUpComplete() && pAgain != nullptr && pAgain->isVisible();
        },
        kWaitMs));
    // A few more turns of the event loop: whatever the start-up leaves queued.
    for (int i = 0; i < 20; ++i)
    {
        QCoreApplication::processEvents();
        noteBars();
    }
    EXPECT_FALSE(bBarSeen);
    EXPECT_LT(frame.LinkView().m_nCountActivePorts, 1);
}

} // namespace
