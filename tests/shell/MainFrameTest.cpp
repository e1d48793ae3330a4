#include "testsupport/LinkTestAccess.h"
#include "frame/MainFrame.h"

#include "display/AFormChannelX.h"
#include "link/ILinkMeasureDiagram.h"
#include "protocol/SensorRecord.h"

#include "MainFrameFakes.h"
#include "ProgramFixture.h"
#include "ShownMainWindow.h"
#include "TempXdgHome.h"
#include "base/LangStrings.h"
#include "base/PageDialog.h"
#include "frame/OperatingModes.h"
#include "frame/Tq7App.h"
#include "frame/Tq7View.h"
#include "platform/BusyCursor.h"
#include "platform/MessageIds.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedBoxPresenter.h"
#include "platform/WindowTimers.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/link/ScriptedSensorPeer.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimHub.h"
#include "tools/sensorsim/SimSensor.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeWidgetItem>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

namespace
{

// Every test gets its own settings and folders, boxes answered by a script and device events only
// from the test.
class MainFrameTest : public CProgramFixture
{
protected:

};

// The kinds start-up waits for.
const std::vector<ERegisterKind> kRequiredKinds = {
    ERegisterKind::ChannelA,          ERegisterKind::ChannelB,
    ERegisterKind::ChannelC,          ERegisterKind::ChannelD,
    ERegisterKind::ChannelP1,         ERegisterKind::ChannelP2,
    ERegisterKind::LightView,         ERegisterKind::DiagramView,
    ERegisterKind::MainView,          ERegisterKind::PageBackdrop,
    ERegisterKind::PageSensorConnection, ERegisterKind::PageSensorInformation,
    ERegisterKind::PageMeasureAdjust, ERegisterKind::PageDocumentation,
    ERegisterKind::PageSensorCalibration, ERegisterKind::PageMeasureDiagram,
    ERegisterKind::PageDiagnostic,    ERegisterKind::TriggerDialog,
};

TEST_F(MainFrameTest, StartUpCompletesOnceAtTheRegistrationThatFillsTheLastRequiredSlot)
{
    CTq7App app;
    std::mt19937 random(7);
    for (int iRound = 0; iRound < 4; ++iRound)
    {
        SCOPED_TRACE(iRound);
        std::vector<ERegisterKind> order = kRequiredKinds;
        if (iRound == 1)
            std::reverse(order.begin(), order.end());
        else if (iRound > 1)
            std::shuffle(order.begin(), order.end(), random);

        CMainFrame frame;
        frame.AttachToApplication(&app);
        std::vector<std::unique_ptr<QObject>> windows;
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            windows.push_back(std::make_unique<QObject>());
            // A calibration dialog may come at any time; it is not waited for.
            if (i == 3)
            {
                EXPECT_EQ(frame.OnRegisterView(windows.back().get(), 0, ERegisterKind::CalibDoCalib), 0);
            }
            const int iResult = frame.OnRegisterView(windows.back().get(), 1, order[i]);
            EXPECT_EQ(iResult, i + 1 == order.size() ? 1 : 0) << static_cast<unsigned>(order[i]);
        }
        EXPECT_FALSE(frame.IsFrameInitPending());
        EXPECT_TRUE(frame.IsStartUpComplete());
        EXPECT_EQ(frame.StartUpCompletions(), 1);

        // Later registrations do not run it again.
        QObject late;
        EXPECT_EQ(frame.OnRegisterView(&late, 0, ERegisterKind::CalibDeleteCalib), 0);
        EXPECT_EQ(frame.OnRegisterView(&late, 1, ERegisterKind::ChannelA), 0);
        EXPECT_EQ(frame.StartUpCompletions(), 1);
        EXPECT_NE(frame.RegisteredView(CMainFrame::VT_CHANNEL_A), &late) << "a filled slot keeps its window";
        EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_CALIB_DELETE_CALIB), &late);
        EXPECT_NE(frame.RegisteredView(CMainFrame::VT_CALIB_DO_CALIB), nullptr);
    }
}

TEST_F(MainFrameTest, RegistrationKeepsTheFirstWindowPerSlotAndIgnoresTheTriggerWindowsOwnNumber)
{
    CMainFrame frame; // no application: start-up never completes, the table still fills
    QObject doCalib, saveNotice, trigger, other;
    EXPECT_EQ(frame.OnRegisterView(&doCalib, 0, ERegisterKind::CalibDoCalib), 0);
    frame.OnRegisterView(&saveNotice, 0, ERegisterKind::CalibDoCalib);
    EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_CALIB_DO_CALIB), &doCalib);

    // The trigger window sends the number to its parent without parameters: nothing is stored.
    CWindowMessages::Send(&frame, WM_REGISTER_TRIGGER_DIALOG, CWindowMessages::ParamOf(&other), 0);
    EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_TRIGGER_DIALOG), nullptr);
    CWindowMessages::Send(&frame, WM_REGISTER_TRIGGER_DIALOG, CWindowMessages::ParamOf(&trigger),
                          WM_REGISTER_TRIGGER_DIALOG);
    EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_TRIGGER_DIALOG), &trigger);

    // Messages name their slots: channel views by channel, pages by position, the light view.
    struct SCase
    {
        unsigned int nMessage;
        int nSlot;
    };
    const SCase cases[] = {{WM_REGISTER_CHANNEL_VIEW + 5, CMainFrame::VT_CHANNEL_P2},
                           {WM_REGISTER_MODE_PAGE + 7, CMainFrame::VT_PAGE_DIAGNOSTIC},
                           {WM_REGISTER_MODE_PAGE + 2, CMainFrame::VT_PAGE_SENSOR_INFORMATION},
                           {WM_REGISTER_LIGHT_VIEW, CMainFrame::VT_LIGHT_VIEW},
                           {WM_REGISTER_DIAGRAM_VIEW, CMainFrame::VT_DIAGRAM_VIEW},
                           {WM_REGISTER_CALIB_DELETE_CALIB, CMainFrame::VT_CALIB_DELETE_CALIB},
                           {WM_REGISTER_START_UP_DIALOG, CMainFrame::VT_START_UP_DIALOG}};
    for (const SCase& c : cases)
    {
        QObject window;
        CWindowMessages::Send(&frame, c.nMessage, CWindowMessages::ParamOf(&window), c.nMessage);
        EXPECT_EQ(frame.RegisteredView(c.nSlot), &window) << c.nMessage;
    }
    EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_WRITE_BACK), nullptr) << "the write-back is not a window";
}

// The program's own start: every view and page registers, start-up completes, the status says
// the sensor is disconnected, the main port manager is there and the start-up dialog starts the
// first search. What the window stores at exit is what the next start reads.
TEST_F(MainFrameTest, ProgramStartCompletesAndTheNextStartReadsWhatTheExitStored)
{
    // A simulated sensor on the one port listed.
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    const CScopedVariable ports("TQ7_EXTRA_PORTS",
                                (simulator.SlavePath() + "=Tervik USB sensor interface port").c_str());
    SPortRecord connected;
    {
        CTq7App app;
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        CMainFrame& frame = *app.MainFrame();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
        for (int nSlot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 23})
            EXPECT_NE(frame.RegisteredView(nSlot), nullptr) << nSlot;
        EXPECT_EQ(frame.RegisteredMainView(), frame.MainView());
        EXPECT_EQ(frame.LastStatusId(), CMainFrame::IDS_SENSOR_DISCONNECTED);
        EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(5271));
        EXPECT_NE(frame.COM_MainPortManager(), nullptr);
        EXPECT_NE(frame.MainPortOwner(), nullptr);
        ASSERT_NE(frame.StartUpDialog(), nullptr);
        EXPECT_TRUE(frame.StartUpDialog()->isVisible());
        EXPECT_EQ(frame.FrameTimers().IntervalOf(TMR_MF_START_SEARCH), 200);
        EXPECT_EQ(frame.GetOperatingMode(), 135) << "an empty profile starts with the measure configuration";
        EXPECT_EQ(frame.StartUpCompletions(), 1);

        // The start-up search finds the sensor: its port is the first of the scan.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return frame.LastStatusId() == 5270 && frame.COM_GetState() == ZM_STOP_MEASURE; }, 60000))
            << "status " << frame.LastStatusId() << ", link state " << frame.COM_GetState();
        connected = frame.LinkView().m_aPortAkt[0];
        ASSERT_EQ(connected.m_iState, PORT_REC_CONNECTED) << connected.m_strName;

        // What this run changed, written at exit.
        frame.StoreLanguageOffset(LANG_GERMAN);
        // The switch waits until the pages have taken the connected sensor.
        bool bSwitched = false;
        ASSERT_TRUE(ProcessEventsUntil([&] { return bSwitched = bSwitched || frame.SwitchOperatingMode(139); }));
        ASSERT_EQ(frame.GetOperatingMode(), 139);
        frame.ToggleSensorLog();
        ASSERT_TRUE(frame.IsSensorLogWritten());
        ASSERT_NE(frame.NavTreeItem(NavTree::FolderData(2)), nullptr);
        frame.NavTreeItem(NavTree::FolderData(2))->setExpanded(false); // the user closes the folder
        ASSERT_EQ(frame.TreeCtrlState().ai[2], 0);
        frame.StartUpDialog()->SetOnlyUsb(true);
        // The close writes changed settings back to the sensor first.
        frame.close();
        EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
        app.ExitInstance(0);
    }
    simulator.Stop(); // the next start finds no sensor
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    EXPECT_EQ(frame.GetLanguageOffset(), LANG_GERMAN);
    EXPECT_EQ(frame.StatusText(), "Sensor getrennt");
    EXPECT_EQ(frame.GetOperatingMode(), 139);
    EXPECT_TRUE(frame.MainView()->findChild<CPageDialog*>("Dialog139")->isVisible());
    EXPECT_FALSE(frame.IsSensorLogOff());
    EXPECT_EQ(frame.TreeCtrlState().ai[2], 0);
    EXPECT_EQ(frame.TreeCtrlState().ai[1], 1);
    EXPECT_TRUE(frame.StartUpDialog()->GetOnlyUsb());
    EXPECT_EQ(frame.LinkView().m_aPortAkt[0].m_strRememberedName, connected.m_strName);
    EXPECT_EQ(frame.LinkView().m_aPortAkt[0].m_iRememberedCheckValue, connected.m_iCheckValue);
    EXPECT_EQ(frame.LinkView().m_aPortAkt[1].m_strRememberedName, "n.a.");
    EXPECT_EQ(frame.LinkView().m_aPortAkt[1].m_iRememberedCheckValue, -11);
    EXPECT_EQ(app.Profile().GetProfileInt("COM Einstellungen", "000_Baudrate", 0), connected.m_iBaud);
    EXPECT_EQ(app.Profile().GetProfileInt("COM Einstellungen", "000_State  ID", 0), PORT_REC_CONNECTED);
    frame.close();
    app.ExitInstance(0);
}

// The program's own start with a simulated sensor on a pseudo-terminal, as the run script starts
// it: the start-up search finds the sensor on its own, the connection reads it, and the status bar
// then says the sensor is ready; a close while connected ends the program and stores the port as
// the connected one.
TEST_F(MainFrameTest, TheStartUpSearchConnectsTheSensorAndTheStatusBarSaysItIsReady)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    const std::string strPorts = simulator.SlavePath() + "=Tervik USB sensor interface port";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.LastStatusId() == 5270; }, 60000))
        << "status " << frame.LastStatusId() << ", link state " << frame.COM_GetState();
    EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(5270));
    EXPECT_EQ(frame.LinkView().m_nCountActivePorts, 1);
    EXPECT_EQ(frame.LinkView().m_aSensor[0].m_iSerialNumber, 123456);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.StartUpDialog()->isVisible(); }));
    // The measure configuration's refresh after the connection ends the wait cursor, so the user
    // can switch pages.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !frame.IsBusyCursorShown(); }, 10000));

    // The close first writes changed settings back to the sensor, then the window goes.
    frame.close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
    EXPECT_EQ(app.Profile().GetProfileInt("DespiteReset", "LastUsedSerialNo", 0), 123456);
    app.ExitInstance(0);
}

// The measure page's verdict on the sensor the link has read decides the status text: a sensor
// this program supports is ready, any other leaves the program disconnected; either way the link
// is idle and the wait cursor ends.
TEST_F(MainFrameTest, TheMeasurePagesVerdictOnTheSensorSetsTheStatusText)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    frame.StartUpDialog()->hide();
    ILinkMeasureDiagram* pPage = frame.GetMeasureDiagramPage();
    ASSERT_NE(pPage, nullptr) << "the program's own page 138 answers the link";

    struct SCase
    {
        const char* pszName;
        uint8_t byStatorId;
        uint8_t byStatorRev;
        uint8_t byOem;
        int iStatus;
    };
    const SCase cases[] = {
        {"torque sensor", 4, 6, 0, 5270},
        {"quadrature encoder", 9, 7, 0, 5270},
        {"revision too old", 4, 5, 0, 5271},
        {"unknown stator", 3, 6, 0, 5271},
        {"OEM sensor", 5, 6, 1, 5271},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        frame.ShowStatusMessage(c.iStatus == 5270 ? 5271 : 5270);
        ReceiveStatusLong(frame, c.byOem != 0 ? STATUS_FLAGS_OEM_INTERFACE : STATUS_FLAGS_INTERFACE,
                          c.byStatorId, c.byStatorRev);
        ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byOemFlag, c.byOem);
        frame.COM_SetState(ZM_START_INIT);
        frame.BeginBusyCursor();
        pPage->OnLinkCheckResult(ELinkCheckResult::Accepted);
        EXPECT_EQ(frame.LastStatusId(), c.iStatus);
        EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(c.iStatus));
        EXPECT_EQ(frame.COM_GetState(), ZM_STOP_MEASURE);
        EXPECT_FALSE(frame.IsBusyCursorShown());
    }

    // A connected sensor that goes away: the status says so again.
    frame.BeginBusyCursor();
    pPage->OnSensorDisconnected();
    EXPECT_EQ(frame.LastStatusId(), 5271);
    EXPECT_FALSE(frame.IsBusyCursorShown());
    frame.close();
    app.ExitInstance(0);
}

} // namespace

namespace
{

// A started program whose measure pages are the test's: they register before the real ones.
struct SStartedProgram
{
    CTq7App app;
    CFakeMeasureDiagramPage measure;
    CFakeMeasureAdjustPage adjust;
    CFakeWriteBack* pWriteBack = nullptr;

    CMainFrame& Frame() { return *app.MainFrame(); }

    bool Start()
    {
        if (!app.InitInstance({"tq7"}))
            return false;
        Frame().OnRegisterView(&measure, 0, ERegisterKind::PageMeasureDiagram);
        Frame().OnRegisterView(&adjust, 0, ERegisterKind::PageMeasureAdjust);
        auto pFake = std::make_unique<CFakeWriteBack>();
        pWriteBack = pFake.get();
        Frame().SetWriteBack(std::move(pFake));
        return ProcessEventsUntil([this] { return !Frame().IsFrameInitPending(); });
    }
    bool SettingsSaved() { return app.Profile().HasEntry("DespiteReset", "ApplicationVersion"); }
    ~SStartedProgram() { app.ExitInstance(0); }
};

TEST_F(MainFrameTest, CloseIsIgnoredWhileTheSensorInitialisesOrRestarts)
{
    for (int iState : {ZM_START_INIT, ZM_RESTART_SENSOR, ZM_RESTART_SENSOR_AFTER_INIT})
    {
        SCOPED_TRACE(iState);
        SStartedProgram program;
        ASSERT_TRUE(program.Start());
        CMainFrame& frame = program.Frame();
        frame.COM_SetState(iState);
        frame.close();
        EXPECT_TRUE(frame.isVisible());
        EXPECT_FALSE(frame.IsDestroyed());
        EXPECT_FALSE(program.SettingsSaved());
        EXPECT_EQ(program.adjust.nCloseShown, 1);
        EXPECT_TRUE(frame.IsBusyCursorShown()) << "the wait cursor stays until a later step ends it";
        EXPECT_EQ(program.pWriteBack->nStarts, 0);
    }
}

TEST_F(MainFrameTest, CloseDuringAMeasurementStopsItFirstAndClosesWhenRepeated)
{
    SStartedProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    frame.COM_SetState(ZM_STOP_MEASURE);
    frame.COM_FinishInit(); // a sensor is connected
    ASSERT_EQ(frame.LinkView().m_nCountActivePorts, 1);
    frame.ChannelValues().Settings().m_iMeasureRateIndex = 14; // 1/s: a polled run
    program.measure.state.bMeasuring = 1;
    frame.StartUpDialog()->hide();

    frame.close();
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_EQ(program.measure.nStops, 1);
    EXPECT_TRUE(frame.CloseState().bAfterPollStop);
    EXPECT_TRUE(frame.CloseState().bWhileActive);
    EXPECT_EQ(program.pWriteBack->nStarts, 0);

    // The page has stopped and repeats the close: now the write-back runs, and when it is done it
    // closes the window once more.
    program.measure.state.bMeasuring = 0;
    frame.close();
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_EQ(program.pWriteBack->nStarts, 1);
    EXPECT_EQ(frame.COM_GetState(), ZM_SAVE_SW_CONFIG2_START);
    // No sensor acknowledges the write-back's blocks: each wait for an acknowledgement runs out and
    // the chain goes on; its last step closes the window again.
    for (int i = 0; i < 3 && frame.COM_GetState() != ZM_SAVE_SW_CONFIG2_DONE; ++i)
    {
        frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK, CComPort::WRITE_BACK_ACK_MS);
        ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_WRITE_BACK_NO_ACK));
    }
    ASSERT_EQ(frame.COM_GetState(), ZM_SAVE_SW_CONFIG2_DONE);
    ASSERT_TRUE(frame.LinkView().m_bWriteBackDone);
    EXPECT_EQ(frame.FrameTimers().IntervalOf(TMR_MF_CLOSE), 1000);
    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_CLOSE));
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_EQ(frame.COM_GetState(), ZM_SAVE_SW_CONFIG2_DONE);
    EXPECT_EQ(program.adjust.nCloseToggled, 1);
    EXPECT_FALSE(frame.IsBusyCursorShown());
    EXPECT_TRUE(program.SettingsSaved());
    // The settings keep the version of the diagram window they were saved with.
    EXPECT_EQ(program.app.Profile().GetProfileString("DespiteReset", "GrafikklasseVersion"), "1.01");
}

// A sensor searched again after a run it ended keeps the wait cursor on until the search is over,
// although the page ends its own wait at once and the search lets its wait go between steps, also
// for longer than two looks on a busy machine; a search that never ends does not keep it on for more
// than a minute.
TEST_F(MainFrameTest, ASensorSearchedAgainKeepsTheWaitCursorUntilTheSearchIsOver)
{
    SStartedProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    // The start-up's search is due: this test plays the search's steps itself.
    frame.FrameTimers().Kill(TMR_MF_START_SEARCH);
    frame.EndBusyCursor();
    const int nBefore = CBusyCursor::Count();
    const auto lookAtTheSearch = [&] { return frame.FrameTimers().Fire(TMR_MF_RECONNECT_BUSY); };

    frame.BeginBusyCursor();
    frame.ReconnectSensor(true);
    frame.EndBusyCursor();
    EXPECT_EQ(CBusyCursor::Count(), nBefore + 1);
    // The search works under its own wait and lets it go for a moment between two steps.
    frame.BeginBusyCursor();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(lookAtTheSearch());
    frame.EndBusyCursor();
    ASSERT_TRUE(lookAtTheSearch());
    frame.BeginBusyCursor();
    ASSERT_TRUE(lookAtTheSearch());
    frame.EndBusyCursor();
    EXPECT_EQ(CBusyCursor::Count(), nBefore + 1);
    // A busy machine holds the search's next step up for longer than two looks: between two rates
    // or ports (its watchdog runs from its first port to its end), before the connection that
    // follows its end, before its deferred start. The cursor stays while the step is pending.
    struct SPendingStep
    {
        CWindowTimers& timers;
        unsigned uId;
    };
    for (const SPendingStep& step : {SPendingStep{frame.PageTimers(ELinkTimerWindow::SensorConnection),
                                                  TMR_SC_SEARCH_WATCHDOG},
                                     SPendingStep{frame.FrameTimers(), TMR_MF_CONNECT},
                                     SPendingStep{frame.PageTimers(ELinkTimerWindow::MeasureDiagram),
                                                  TMR_MD_LINK_STEP}})
    {
        SCOPED_TRACE(step.uId);
        step.timers.Arm(step.uId, 60000);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(lookAtTheSearch());
        step.timers.Kill(step.uId);
        EXPECT_EQ(CBusyCursor::Count(), nBefore + 1);
    }
    // Over: the cursor goes at the second look.
    ASSERT_TRUE(lookAtTheSearch());
    EXPECT_EQ(CBusyCursor::Count(), nBefore + 1);
    ASSERT_TRUE(lookAtTheSearch());
    EXPECT_FALSE(lookAtTheSearch());
    EXPECT_EQ(CBusyCursor::Count(), nBefore);

    // A search that goes on and on.
    frame.ReconnectSensor(false);
    frame.BeginBusyCursor();
    int nLooks = 0;
    while (lookAtTheSearch())
        ++nLooks;
    EXPECT_EQ(nLooks, 120);
    EXPECT_FALSE(frame.IsReconnectionBusy());
    frame.EndBusyCursor();
    EXPECT_EQ(CBusyCursor::Count(), nBefore);
}

// The close stops a run the way the rate in the settings runs it: a streaming rate's stop ends a
// stream, a polled rate's a polled run; the link's rate data follow that rate.
TEST_F(MainFrameTest, CloseDuringAMeasurementStopsItTheWayItsRateRuns)
{
    struct SCase
    {
        int iRateIndex;
        bool bStreams;
        int nSamplePeriodMs;
    };
    for (const SCase& c : {SCase{9, true, 20}, SCase{3, true, 1}, SCase{14, false, 1000}})
    {
        SCOPED_TRACE(c.iRateIndex);
        SStartedProgram program;
        ASSERT_TRUE(program.Start());
        CMainFrame& frame = program.Frame();
        frame.COM_SetState(ZM_STOP_MEASURE);
        frame.COM_FinishInit();
        frame.ChannelValues().Settings().m_iMeasureRateIndex = c.iRateIndex;
        program.measure.state.bMeasuring = 1;
        frame.StartUpDialog()->hide();

        frame.close();
        EXPECT_FALSE(frame.IsDestroyed());
        EXPECT_EQ(program.measure.nStops, 1);
        EXPECT_EQ(frame.CloseState().bAfterStreamStop, c.bStreams);
        EXPECT_EQ(frame.CloseState().bAfterPollStop, !c.bStreams);
        EXPECT_EQ(frame.LinkView().m_bStreamingMode != 0, c.bStreams);
        EXPECT_EQ(frame.LinkView().m_nSamplePeriodMs, c.nSamplePeriodMs);
        program.measure.state.bMeasuring = 0;
    }
}

TEST_F(MainFrameTest, CloseWithSeveralSensorsOnAnActiveMeasurePageIsRefused)
{
    // A multi-sensor interface of two sub-units, both activated by the start-up search.
    SSimHubSettings hubSettings;
    hubSettings.nUnits = 2;
    CSimHub hub(hubSettings);
    std::string strError;
    ASSERT_TRUE(hub.Start(&strError)) << strError;
    const CScopedVariable ports("TQ7_EXTRA_PORTS", (hub.PortPath(0) + "=Tervik USB sensor interface port;" +
                                                    hub.PortPath(1) + "=Tervik USB sensor interface port")
                                                       .c_str());
    SStartedProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(WaitForTwoActivatedSensors(frame));
    auto& rVisible = program.measure.state.sIsVisible;
    rVisible.BtnMeasureStart = 1;
    rVisible.BtnTrigger = 1;
    frame.close();
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_FALSE(frame.IsBusyCursorShown());
    EXPECT_EQ(program.measure.nStops, 0);
    EXPECT_EQ(program.pWriteBack->nStarts, 0);
}

TEST_F(MainFrameTest, CloseWhileConnectedWritesBackFirstAndASecondCloseDuringItSkipsTheStart)
{
    SStartedProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    frame.StartUpDialog()->hide();
    frame.COM_SetState(ZM_STOP_MEASURE);
    frame.COM_FinishInit(); // a sensor is connected
    ASSERT_EQ(frame.LinkView().m_nCountActivePorts, 1);

    frame.close();
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_EQ(program.pWriteBack->nStarts, 1);
    EXPECT_EQ(frame.COM_GetState(), ZM_SAVE_SW_CONFIG2_START);

    frame.COM_SetState(ZM_SAVE_SW_CONFIG2_CONTINUE_1);
    frame.close();
    EXPECT_EQ(program.pWriteBack->nStarts, 1);
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_TRUE(program.SettingsSaved());
    EXPECT_NE(std::find(frame.SensorLogTail().begin(), frame.SensorLogTail().end(), "OnCloseApp()"),
              frame.SensorLogTail().end());
}

TEST_F(MainFrameTest, CloseDuringTheStartUpSearchClosesAtOnce)
{
    SStartedProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(frame.StartUpDialog()->isVisible());
    frame.COM_SetState(ZM_GET_STATUS_LONG);
    frame.close();
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_EQ(program.pWriteBack->nStarts, 0);
    EXPECT_TRUE(frame.CloseState().bLogPending);
    EXPECT_TRUE(program.SettingsSaved());
}

} // namespace

namespace
{

// A window with its bars and view but no application: start-up never completes, the steps run.
struct SCreatedFrame
{
    CStepRecordingFrame frame;
    CFakeMeasureDiagramPage measure;

    SCreatedFrame()
    {
        frame.LoadFrame("TQ7");
        frame.OnRegisterView(&measure, 0, ERegisterKind::PageMeasureDiagram);
        frame.MainView()->OnInitialUpdate();
        QCoreApplication::processEvents();
    }
    bool Fire(unsigned uId, unsigned uDelay = 10)
    {
        frame.SetTimer(TIMER_WND_MAIN_FRAME, uId, uDelay);
        return frame.FrameTimers().Fire(uId);
    }
    int Interval(unsigned uId) const { return frame.FrameTimers().IntervalOf(uId); }
};

TEST_F(MainFrameTest, ATimerArmedTwiceRunsItsStepOnceAndUnknownIdsOnlyDie)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CONNECT, 100);
    frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CONNECT, 100);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !frame.FrameTimers().IsArmed(TMR_MF_CONNECT); }));
    EXPECT_EQ(frame.linkCalls, (std::vector<std::string>{"UpdateConnection 3"}));

    const int nBusy = CBusyCursor::Count();
    ASSERT_TRUE(created.Fire(45));
    EXPECT_FALSE(frame.FrameTimers().IsArmed(45));
    EXPECT_EQ(frame.linkCalls.size(), 1u);
    EXPECT_EQ(CBusyCursor::Count(), nBusy);
}

// While one of the steps that group an interface's ports and open them one after the other is
// armed, the measuring page knows the interface's sensors are on their way: each step of the window
// tells it anew, also one that has nothing to do with the interface.
TEST_F(MainFrameTest, EveryStepTellsTheMeasuringPageWhetherAnInterfaceIsBeingActivated)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    for (const unsigned uId :
         {TMR_MF_STOP_PORT_FOR_DIAGNOSTIC, TMR_MF_ACTIVATE_MULTIPORT, TMR_MF_MULTIPORT_ACTIVATION})
    {
        SCOPED_TRACE(uId);
        frame.SetTimer(TIMER_WND_MAIN_FRAME, uId, 60000);
        ASSERT_TRUE(created.Fire(TMR_MF_STATUS_RESET_ALLOWED));
        EXPECT_TRUE(created.measure.bInterfaceActivating);
        frame.KillTimer(TIMER_WND_MAIN_FRAME, uId);
        ASSERT_TRUE(created.Fire(TMR_MF_STATUS_RESET_ALLOWED));
        EXPECT_FALSE(created.measure.bInterfaceActivating);
    }
}

TEST_F(MainFrameTest, DeferredStepsDoWhatTheirIdsSay)
{
    // Five ports the search lists, under names of this test only; nothing answers on them.
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    std::array<std::unique_ptr<CScriptedSensorPeer>, 5> apPort;
    std::string strPorts;
    for (std::size_t i = 0; i < apPort.size(); ++i)
    {
        apPort[i] = std::make_unique<CScriptedSensorPeer>(std::vector<std::pair<std::string, std::string>>{});
        ASSERT_TRUE(apPort[i]->IsValid());
        const QString strLink = links.filePath(QStringLiteral("port%1").arg(i));
        ASSERT_TRUE(QFile::link(QString::fromStdString(apPort[i]->Path()), strLink));
        strPorts += strLink.toStdString() + "=Tervik USB sensor interface port;";
    }
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;

    // The search's steps hand on to the link.
    ASSERT_TRUE(created.Fire(TMR_MF_START_SEARCH));
    ASSERT_TRUE(created.Fire(TMR_MF_SEARCH_TEST_PORT));
    ASSERT_TRUE(created.Fire(TMR_MF_SEARCH_OPEN_PORT));
    // The link lists the five ports and takes the last first (the steps that probe it are the
    // window's, recorded here).
    frame.COM_StartSearch(4);
    ASSERT_EQ(frame.LinkView().m_iScanIndex, 4);
    ASSERT_EQ(frame.LinkView().m_aPortAkt[4].m_iState, PORT_REC_LISTED);
    ASSERT_TRUE(created.Fire(TMR_MF_SEARCH_NO_ANSWER));
    EXPECT_EQ(frame.LinkView().m_aPortAkt[4].m_iState, PORT_REC_NO_ANSWER);
    EXPECT_EQ(frame.linkCalls, (std::vector<std::string>{"StartSearch 4", "SearchActivatePort 1",
                                                         "SearchActivatePort 2", "SearchStep"}));
    frame.EndBusyCursor(); // the search's wait cursor; its remaining steps are not run here

    // The end of the search connects 100 ms later; a baud-rate change searches again.
    ASSERT_TRUE(created.Fire(TMR_MF_SEARCH_DONE));
    EXPECT_EQ(created.Interval(TMR_MF_CONNECT), 100);
    // The start of an answer whose rest has not come yet.
    ReceiveFromSensor(frame, Ack().substr(0, 3));
    ASSERT_FALSE(frame.LinkView().m_strReceiveCOM.empty());
    ASSERT_TRUE(created.Fire(TMR_MF_BAUDRATE_SET_CLOSE));
    EXPECT_TRUE(frame.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(created.Interval(TMR_MF_BAUDRATE_SET_SEARCH), 100);

    // Mode switches are allowed again every 50 ms once the first one armed it.
    frame.SwitchOperatingMode(OPMODE_SENSOR_CONNECTION);
    ASSERT_FALSE(frame.IsModeSwitchAllowed());
    ASSERT_TRUE(created.Fire(TMR_MF_MODE_SWITCH_ALLOWED));
    EXPECT_TRUE(frame.IsModeSwitchAllowed());
    EXPECT_EQ(created.Interval(TMR_MF_MODE_SWITCH_ALLOWED), 50);

    // The sensor is ready: the link idles and the measure configuration refreshes on its timer.
    frame.COM_SetState(ZM_CNFG_RT_OPERATION_BLOCK);
    ASSERT_TRUE(created.Fire(TMR_MF_SENSOR_READY));
    EXPECT_EQ(frame.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(frame.PageTimers(ELinkTimerWindow::MeasureAdjust).IntervalOf(TMR_MA_REFRESH), 20);

    // The old-configuration notice.
    ASSERT_TRUE(created.Fire(TMR_MF_OLD_CONFIG_NOTICE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pBoxes->Boxes().size() == 1; })) << "the box opens after the step";
    EXPECT_EQ(m_pBoxes->Boxes()[0].strText, LoadLangString(CMainFrame::IDS_OLD_CONFIG_NOTICE));
    EXPECT_EQ(m_pBoxes->Boxes()[0].eIcon, EBoxIcon::Information);
}

// Only a software configuration of another kind than the current one (4) brings the notice; the
// valid-and-kind flag beside the kind byte says nothing about which kind it is.
TEST_F(MainFrameTest, OnlyASensorWithAnOlderSettingsKindBringsTheOldSettingsNotice)
{
    const struct
    {
        uint8_t byKind;
        uint8_t byValidKindFlag;
        bool bNotice;
    } cases[] = {{4, 1, false}, {1, 1, true}, {0, 0, true}};
    for (const auto& c : cases)
    {
        SCreatedFrame created;
        CStepRecordingFrame& frame = created.frame;
        // The link reads a sensor whose software configuration is of this kind (frame byte 7).
        CSensorBehindMainPort port(frame);
        CSimSensor sensor;
        EditBlock(sensor, TERSEND_BLOCKNR_STATOR_SW_CONFIG, {{7, c.byKind}});
        ASSERT_TRUE(port.ReadSensor(sensor));
        ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byConfigKind, c.byKind);
        ASSERT_EQ(frame.LinkView().m_aSensor[0].m_bySwConfigValidKind, c.byValidKindFlag);
        frame.KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_OLD_CONFIG_NOTICE);
        frame.CheckSensorRecordVersions();
        EXPECT_EQ(created.Interval(TMR_MF_OLD_CONFIG_NOTICE) == 876, c.bNotice) << "kind " << int(c.byKind);
    }
}

TEST_F(MainFrameTest, WaitingForTheMeasurementStopRepeatsUntilItHasStopped)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    created.measure.state.bMeasuring = 1;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(created.Fire(TMR_MF_WAIT_MEASURE_STOP, 500));
        EXPECT_EQ(created.Interval(TMR_MF_WAIT_MEASURE_STOP), 500);
    }
    EXPECT_TRUE(frame.linkCalls.empty());
    created.measure.state.bMeasuring = 0;
    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_WAIT_MEASURE_STOP));
    EXPECT_FALSE(frame.FrameTimers().IsArmed(TMR_MF_WAIT_MEASURE_STOP));
    EXPECT_EQ(frame.linkCalls,
              (std::vector<std::string>{"WriteSoftwareConfigBlock " + std::to_string(ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS)}));
}

TEST_F(MainFrameTest, TheRowBaudRateWaitsForTheEndOfTheInitialisation)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    frame.SetSensorInitDone(0);
    ReceiveFromSensor(frame, Ack().substr(0, 3));
    ASSERT_FALSE(frame.LinkView().m_strReceiveCOM.empty());
    ASSERT_TRUE(created.Fire(TMR_MF_APPLY_ROW_BAUDRATE));
    EXPECT_TRUE(frame.linkCalls.empty());
    EXPECT_TRUE(frame.LinkView().m_strReceiveCOM.empty());
}

TEST_F(MainFrameTest, OneActivatedSensorOfAnInterfaceIsReportedInTheFramesLanguage)
{
    struct SCase
    {
        int iOffset;
        const char* pszStart;
    };
    const SCase cases[] = {{LANG_GERMAN, "TQ7 hat ein HB-USB3 erkannt."},
                           {LANG_ENGLISH, "TQ7 has detected a device HB-USB3."},
                           {LANG_FRENCH, "TQ7 a reconnu un HB-USB3."},
                           {LANG_SPANISH, "TQ7 has detected a device HB-USB3."}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.iOffset);
        SCreatedFrame created;
        CStepRecordingFrame& frame = created.frame;
        frame.StoreLanguageOffset(c.iOffset);
        frame.COM_FinishInit(); // the interface's first sensor is connected
        ASSERT_EQ(frame.LinkView().m_nCountActivePorts, 1);
        m_pBoxes->ClearRecord();
        // Three attempts keep the wait cursor; the fourth ends the activation.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(created.Fire(TMR_MF_MULTIPORT_ACTIVATION));
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pBoxes->Boxes().size() == 1; }));
        EXPECT_TRUE(m_pBoxes->Boxes()[0].strText.startsWith(QString::fromUtf8(c.pszStart)));
        EXPECT_EQ(frame.COM_GetState(), ZM_STOP_MEASURE);
        EXPECT_FALSE(frame.IsBusyCursorShown());
    }
}

TEST_F(MainFrameTest, BusyCursorDoesNotNestAndTheMinimumSizeFollowsTheWorkArea)
{
    CMainFrame frame;
    const int nBefore = CBusyCursor::Count();
    frame.BeginBusyCursor();
    frame.BeginBusyCursor();
    EXPECT_EQ(CBusyCursor::Count(), nBefore + 1);
    frame.EndBusyCursor();
    EXPECT_EQ(CBusyCursor::Count(), nBefore);
    EXPECT_FALSE(frame.IsBusyCursorShown());

    EXPECT_EQ(frame.MinimumTrackSize(1920, 1080), QSize(800, 705));
    EXPECT_EQ(frame.MinimumTrackSize(640, 480), QSize(640, 480));
    // The measure-and-diagram mode asks for 735 rows only of a shown window that high (the
    // page-fit test shows it); a window not yet placed keeps the smaller minimum.
    LoadStoredOperatingMode(frame, 138);
    frame.resize(1088, 900);
    EXPECT_EQ(frame.MinimumTrackSize(1920, 1080), QSize(800, 705));
    EXPECT_EQ(frame.MinimumTrackSize(1920, 700), QSize(800, 700));
}

} // namespace

namespace
{

TEST_F(MainFrameTest, AnEmptyProfileGivesTheDefaults)
{
    CMainFrame frame;
    frame.LoadSettings();
    EXPECT_EQ(frame.GetLanguageOffset(), frame.EnvReg().iSysLanguageOffset == LANG_SPANISH
                                           ? LANG_ENGLISH
                                           : frame.EnvReg().iSysLanguageOffset);
    EXPECT_TRUE(frame.IsSensorLogOff());
    EXPECT_EQ(frame.GetOperatingMode(), 0);
    const std::array<int32_t, 15> expected{1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 1, 1, 1};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.TreeCtrlState().ai.begin()));
    for (int i : {0, 1, 255})
    {
        EXPECT_EQ(frame.LinkView().m_aPortAkt[static_cast<std::size_t>(i)].m_strRememberedName, "n.a.");
        EXPECT_EQ(frame.LinkView().m_aPortAkt[static_cast<std::size_t>(i)].m_iRememberedCheckValue, -11);
    }
}

TEST_F(MainFrameTest, StoredValuesAreCheckedWhenRead)
{
    struct SCase
    {
        int iStoredLanguage;
        int iLanguage;
        int iViewUse;
        bool bFirst;
        bool bSecond;
    };
    // Spanish and unknown languages become English; the display options are bit 0 and "above 1".
    const SCase cases[] = {{3000, 1000, 3, true, true}, {2000, 2000, 2, false, true},
                           {0, 0, 1, true, false},      {1234, 1000, 0, false, false},
                           {4000, 1000, 1, true, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.iStoredLanguage);
        CTempXdgHome home;
        {
            CMainFrame first; // the first start takes the desktop's language
            first.LoadSettings();
        }
        CProfileStore profile;
        profile.WriteProfileInt("Language", "Language", c.iStoredLanguage);
        profile.WriteProfileInt("Language", "ViewUseShowWindow", c.iViewUse);
        CMainFrame frame;
        CFakeMeasureAdjustPage adjust;
        frame.OnRegisterView(&adjust, 0, ERegisterKind::PageMeasureAdjust);
        frame.LoadSettings();
        frame.LoadPersistentSettings();
        EXPECT_EQ(frame.GetLanguageOffset(), c.iLanguage);
        EXPECT_EQ(g_iLanguageOffset, c.iLanguage);
        EXPECT_EQ(adjust.bFirst, c.bFirst);
        EXPECT_EQ(adjust.bSecond, c.bSecond);
    }
    SetLanguageOffset(LANG_ENGLISH);
}

TEST_F(MainFrameTest, ThePortListIsSavedUpToItsFirstUnlistedRecord)
{
    EXPECT_EQ(CMainFrame::PortEntryName(7, "State  ID"), "007_State  ID");
    EXPECT_EQ(CMainFrame::PortEntryName(0, "Name"), "000_Name");
    EXPECT_EQ(CMainFrame::PortEntryName(123, "Disabled"), "123_Disabled");
    // Sensors on the first three ports and the fifth; the fourth is a plain serial port, which a
    // search for the maker's USB ports only passes over without listing it.
    // The ports have names of this test only.
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const auto linkPath = [&](int i) { return links.filePath(QStringLiteral("port%1").arg(i)).toStdString(); };
    std::array<CSensorSimulator, 4> simulators;
    std::string strError;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(simulators[static_cast<std::size_t>(i)].Start(&strError, linkPath(i < 3 ? i : 4))) << strError;
    CScriptedSensorPeer plainPort({});
    ASSERT_TRUE(plainPort.IsValid());
    ASSERT_TRUE(QFile::link(QString::fromStdString(plainPort.Path()), QString::fromStdString(linkPath(3))));
    const std::string strUsb = "=Tervik USB sensor interface port;";
    const std::string strPorts = linkPath(0) + strUsb + linkPath(1) + strUsb + linkPath(2) + strUsb + linkPath(3) +
                                 "=Serial port;" + linkPath(4) + strUsb;
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());
    {
        CProfileStore profile;
        profile.WriteProfileString("Version", "Version", CTq7App::VersionForProfile());
        profile.WriteProfileInt("Settings", "SearchForOnlyUSBPorts", 1);
        profile.WriteProfileString("COM Einstellungen", "005_Name", "COM9   earlier");
        profile.WriteProfileString("COM Einstellungen", "003_Name", "COM8   earlier");
    }
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_aPortAkt[2].m_iState == PORT_REC_COMPATIBLE &&
                   (frame.LinkView().m_aPortAkt[4].m_iState == PORT_REC_COMPATIBLE ||
                    frame.LinkView().m_aPortAkt[4].m_iState == PORT_REC_CONNECTED) &&
                   frame.COM_GetState() == ZM_STOP_MEASURE && !frame.IsBusyCursorShown();
        },
        60000))
        << "link state " << frame.COM_GetState() << ", record states " << frame.LinkView().m_aPortAkt[2].m_iState
        << " " << frame.LinkView().m_aPortAkt[3].m_iState << " " << frame.LinkView().m_aPortAkt[4].m_iState;
    ASSERT_EQ(frame.LinkView().m_aPortAkt[3].m_iState, PORT_REC_RESET) << frame.LinkView().m_aPortAkt[3].m_strName;
    const std::string strThirdPort = frame.LinkView().m_aPortAkt[2].m_strName;
    frame.StoreLanguageOffset(LANG_FRENCH);
    frame.SaveSettings();

    CProfileStore& profile = app.Profile();
    EXPECT_EQ(profile.GetProfileString("COM Einstellungen", "002_Name").toStdString(), strThirdPort);
    EXPECT_EQ(profile.GetProfileInt("COM Einstellungen", "002_State  ID", 0), PORT_REC_COMPATIBLE);
    EXPECT_EQ(profile.GetProfileString("COM Einstellungen", "003_Name"), "COM8   earlier");
    EXPECT_FALSE(profile.HasEntry("COM Einstellungen", "004_Name"));
    EXPECT_EQ(profile.GetProfileString("COM Einstellungen", "005_Name"), "COM9   earlier");
    EXPECT_EQ(profile.GetProfileInt("Language", "Language", 0), LANG_FRENCH) ;
    EXPECT_EQ(profile.GetProfileString("Version", "Version"), "3.03");
    EXPECT_EQ(profile.GetProfileString("DespiteReset", "ApplicationVersion"), "3.03");

    // The view-state record is stored with its check words.
    STreeCtrlStruct stored;
    ASSERT_TRUE(profile.GetProfileBinary("AllViewState\\Configs\\TreeState", "TreeCtrlStruct", stored.ai.data(),
                                         STreeCtrlStruct::BYTES));
    EXPECT_EQ(stored.ai[STreeCtrlStruct::CHECK_LENGTH], STreeCtrlStruct::BYTES);
    EXPECT_TRUE(CEnvironment::RecordChecksum({reinterpret_cast<uint8_t*>(stored.ai.data()), 72}, 72, 60, 64, 68,
                                             CEnvironment::CHECKSUM_VERIFY));
    frame.close();
    ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
}

TEST_F(MainFrameTest, ADocumentationRecordOfAnotherLengthCountsAsMissing)
{
    CMainFrame frame;
    std::array<uint8_t, 60> record{};
    record.fill(0xAA);
    {
        CProfileStore profile;
        const QByteArray shortRecord(59, '\x01');
        profile.WriteProfileBinary("DespiteReset", "DocumentationStruct", shortRecord);
    }
    EXPECT_FALSE(frame.LoadDocumentationRecord(record));
    EXPECT_EQ(record[0], 0xAA);
    {
        CProfileStore profile;
        profile.WriteProfileBinary("DespiteReset", "DocumentationStruct", QByteArray(60, '\x02'));
    }
    EXPECT_TRUE(frame.LoadDocumentationRecord(record));
    EXPECT_EQ(record[59], 0x02);
}

TEST_F(MainFrameTest, AStoredLayoutNamingAnUnknownBarIsNotLoadedButTheProgramStarts)
{
    CMainFrame frame;
    frame.LoadFrame("TQ7");
    const QString strSection = "AllViewState\\BarState\\ViewBar";
    EXPECT_EQ(frame.VerifyBarState(strSection), 1) << "no stored layout";
    CProfileStore profile;
    profile.WriteProfileString(strSection, "DockBarIds", "110,115,119,185,121,0");
    EXPECT_EQ(frame.VerifyBarState(strSection), 1);
    profile.WriteProfileString(strSection, "DockBarIds", QString::number(0x10000 + 110));
    EXPECT_EQ(frame.VerifyBarState(strSection), 1) << "ids above 16 bits count by their low bits";
    profile.WriteProfileString(strSection, "DockBarIds", "110,4711");
    EXPECT_EQ(frame.VerifyBarState(strSection), 0);
    profile.WriteProfileString("Version", "Version", "3.03"); // else the start resets everything
    ASSERT_TRUE(profile.Flush());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !app.MainFrame()->IsFrameInitPending(); }));
    EXPECT_FALSE(app.MainFrame()->IsStoredBarStateValid());
    app.MainFrame()->close();
    app.ExitInstance(0);
}

} // namespace

namespace
{

TEST_F(MainFrameTest, ARemovalThatFindsAMissingPortManagerBlocksNotificationsUntilTheEndOfTheBusyState)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    LinkStateForTest(frame).m_nCountActivePorts = 2;
    const SDeviceNotification removed{SDeviceNotification::EKind::Device, true, "COM4"};
    EXPECT_EQ(frame.OnDeviceChange(EDeviceChange::RemoveComplete, removed), 1);
    EXPECT_TRUE(frame.DeviceChangeState().bBlocked);
    EXPECT_EQ(created.Interval(TMR_MF_END_BUSY), 2500);
    EXPECT_EQ(frame.linkCalls, (std::vector<std::string>{"UpdateConnection 0"}));
    EXPECT_EQ(frame.OnDeviceChange(EDeviceChange::Arrival, removed), 0) << "ignored while blocked";

    // The end of the busy state lets notifications through again.
    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_END_BUSY));
    EXPECT_FALSE(frame.DeviceChangeState().bBlocked);
    EXPECT_EQ(frame.LinkView().m_nCountActivePorts, 0);
    EXPECT_EQ(frame.OnDeviceChange(EDeviceChange::Arrival, removed), 1);
}

// One port of an interface is back while the removal of its other port is still to come: that
// removal blocks device notifications, and the settling step of the arrival falls into the block.
// The removal starts no search of its own (it could find the interface half back); the arrival
// still settles (its port is searched) once the block has ended.
TEST_F(MainFrameTest, AnArrivalWhoseSettlingFallsIntoABlockSettlesAfterIt)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    LinkStateForTest(frame).m_nCountActivePorts = 2;
    const SDeviceNotification first{SDeviceNotification::EKind::Device, true, "COM4"};
    const SDeviceNotification second{SDeviceNotification::EKind::Device, true, "COM5"};
    frame.OnDeviceChange(EDeviceChange::Arrival, first);
    frame.OnDeviceChange(EDeviceChange::NodesChanged, {});
    ASSERT_TRUE(frame.DeviceChangeState().bPortArrivalPending);
    ASSERT_TRUE(frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED));
    frame.OnDeviceChange(EDeviceChange::RemoveComplete, second);
    ASSERT_TRUE(frame.DeviceChangeState().bBlocked);
    EXPECT_TRUE(frame.linkCalls.empty());

    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_DEVNODES_CHANGED));
    frame.OnDeviceChange(EDeviceChange::Arrival, second);
    frame.OnDeviceChange(EDeviceChange::NodesChanged, {});
    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_END_BUSY));
    for (int i = 0; i < 4 && frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED); ++i)
        ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_DEVNODES_CHANGED));
    EXPECT_FALSE(frame.DeviceChangeState().bPortArrivalPending);
    EXPECT_EQ(frame.DeviceChangeState().nNodesChanged, 0);
    EXPECT_FALSE(frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED));
}

// The window with its pages whose connection updates reach the link (the step-recording frame only
// notes them): a device change's search runs as in the program.
class CSearchingFrame : public CStepRecordingFrame
{
protected:
    void LinkUpdateConnection(int iMode) override
    {
        CStepRecordingFrame::LinkUpdateConnection(iMode);
        CMainFrame::LinkUpdateConnection(iMode);
    }
};

struct SSearchingFrame
{
    CSearchingFrame frame;
    CFakeMeasureDiagramPage measure;

    SSearchingFrame()
    {
        frame.LoadFrame("TQ7");
        frame.OnRegisterView(&measure, 0, ERegisterKind::PageMeasureDiagram);
        frame.MainView()->OnInitialUpdate();
        QCoreApplication::processEvents();
        // The start-up search is over: a device change searches again.
        LinkStateForTest(frame).m_bFirstSearch = 0;
    }
    CWindowTimers& MeasurePageTimers() { return frame.PageTimers(ELinkTimerWindow::MeasureDiagram); }
};

// A device that came or went is searched for a moment later: the search start its change asks for
// waits on the measuring page's timer under the busy cursor, and the search runs when that ends. A
// search started meanwhile (F5, Refresh) takes the waiting start's place instead of being begun
// anew in its middle.
TEST_F(MainFrameTest, TheSearchAfterADeviceChangeStartsAMomentLater)
{
    enum class EChange
    {
        PortCame,
        PortWent,
        PortWentAndTheUserSearches
    };
    for (const EChange eChange : {EChange::PortCame, EChange::PortWent, EChange::PortWentAndTheUserSearches})
    {
        SCOPED_TRACE(static_cast<int>(eChange));
        SSearchingFrame created;
        CSearchingFrame& frame = created.frame;
        ASSERT_NE(frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION), nullptr);
        const SDeviceNotification port{SDeviceNotification::EKind::Device, true, "COM4"};
        if (eChange == EChange::PortCame)
        {
            frame.OnDeviceChange(EDeviceChange::Arrival, port);
            frame.OnDeviceChange(EDeviceChange::NodesChanged, {});
            ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_DEVNODES_CHANGED)); // the nodes have settled
        }
        else
            frame.OnDeviceChange(EDeviceChange::RemoveComplete, port);

        EXPECT_EQ(created.MeasurePageTimers().IntervalOf(TMR_MD_LINK_STEP), 2500);
        EXPECT_EQ(frame.LinkView().m_bSearchDeferred, 0);
        EXPECT_TRUE(frame.IsBusyCursorShown());
        EXPECT_FALSE(frame.FrameTimers().IsArmed(TMR_MF_SEARCH_DONE)) << "searched at once";
        if (eChange == EChange::PortWentAndTheUserSearches)
        {
            frame.COM_StartSearch(4); // as F5 or Refresh start it
            EXPECT_FALSE(created.MeasurePageTimers().IsArmed(TMR_MD_LINK_STEP));
        }
        else
        {
            // No port is listed: the search ends at once and its connection step follows.
            ASSERT_TRUE(created.MeasurePageTimers().Fire(TMR_MD_LINK_STEP));
            EXPECT_EQ(frame.LinkView().m_bSearchDeferred, 0);
        }
        EXPECT_TRUE(frame.FrameTimers().IsArmed(TMR_MF_SEARCH_DONE));
    }
}

// The search's watchdog starts a search that stalled again, also one begun while a sensor was
// connected (F5, Refresh, a row's new rate), but never into a run started meanwhile: that search
// follows the run. The refresh's own follow-up searches only when the refresh has connected no
// sensor and nothing of its search is still under way: not while it probes, nor while the sensor it
// found initialises or an interface it found is activated (slow on a busy machine), which a search
// would break off.
TEST_F(MainFrameTest, AStalledSearchIsStartedAgainAndTheRefreshFollowsUpOnlyWhenNothingIsConnected)
{
    enum class ETimer
    {
        Watchdog,
        RefreshFollowUp
    };
    enum class EUnderWay
    {
        Nothing,
        Probing,
        Initialising,
        ActivatingAnInterface
    };
    const struct
    {
        const char* pszWhat;
        ETimer eTimer;
        bool bSensorInitialised;
        bool bMeasuring;
        EUnderWay eUnderWay;
        bool bSearches;
    } cases[] = {
        {"watchdog, nothing connected", ETimer::Watchdog, false, false, EUnderWay::Probing, true},
        {"watchdog, a search begun beside a connected sensor", ETimer::Watchdog, true, false,
         EUnderWay::Probing, true},
        {"watchdog, a run started meanwhile", ETimer::Watchdog, true, true, EUnderWay::Probing, false},
        {"follow-up, nothing connected", ETimer::RefreshFollowUp, false, false, EUnderWay::Nothing, true},
        {"follow-up, a sensor connected", ETimer::RefreshFollowUp, true, false, EUnderWay::Nothing, false},
        {"follow-up, the search still probing", ETimer::RefreshFollowUp, false, false, EUnderWay::Probing,
         false},
        {"follow-up, the sensor found still initialising", ETimer::RefreshFollowUp, false, false,
         EUnderWay::Initialising, false},
        {"follow-up, the interface found still being activated", ETimer::RefreshFollowUp, false, false,
         EUnderWay::ActivatingAnInterface, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        SSearchingFrame created;
        CSearchingFrame& frame = created.frame;
        auto* pList = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
        ASSERT_NE(pList, nullptr);
        frame.SetSensorInitDone(c.bSensorInitialised ? 1 : 0);
        created.measure.state.bMeasuring = c.bMeasuring ? 1 : 0;
        if (c.eUnderWay == EUnderWay::Probing)
            frame.SetTimer(TIMER_WND_SENSOR_CONNECTION, TMR_SC_SEARCH_WATCHDOG, 80000);
        else if (c.eUnderWay == EUnderWay::Initialising)
            frame.COM_SetState(ZM_START_INIT);
        else if (c.eUnderWay == EUnderWay::ActivatingAnInterface)
            frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_ACTIVATION, 100);
        if (c.eTimer == ETimer::Watchdog)
            ASSERT_TRUE(frame.PageTimers(ELinkTimerWindow::SensorConnection).Fire(TMR_SC_SEARCH_WATCHDOG));
        else
            pList->RunTimerStep(CDlgSensorConnection::TMR_ARM_SCAN);
        EXPECT_EQ(frame.FrameTimers().IntervalOf(TMR_MF_START_SEARCH), c.bSearches ? 1000 : -1);
        // A search the watchdog could not start now is due once the run has ended.
        EXPECT_EQ(pList->RefreshListIfPending(), c.bMeasuring);
        frame.FrameTimers().Kill(TMR_MF_MULTIPORT_ACTIVATION);
    }
}

// The sensor's port goes during a run. Once the run has ended the sensor counts as disconnected and
// is searched again: by the connection list's refresh when another port came during the run (that
// search reads every port, the one that came too), else by the link's connection update. Never
// both: two searches at once would cross on the line.
TEST_F(MainFrameTest, ASensorLostDuringARunIsSearchedOnceAfterIt)
{
    for (const bool bPortCame : {false, true})
    {
        SCOPED_TRACE(bPortCame ? "another port came during the run" : "no port came");
        SCreatedFrame created;
        CStepRecordingFrame& frame = created.frame;
        auto* pList = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
        ASSERT_NE(pList, nullptr);
        CSensorBehindMainPort sensorPort(frame);
        LinkStateForTest(frame).m_strConnectedPort = frame.COM_MainPortStatus();
        ASSERT_FALSE(frame.LinkView().m_strConnectedPort.empty());
        frame.SetSensorInitDone(1);
        created.measure.state.bMeasuring = 1;
        if (bPortCame)
            frame.OnDeviceChange(EDeviceChange::Arrival, {SDeviceNotification::EKind::Device, true, "COM7"});
        ASSERT_EQ(pList->IsListRefreshPending(), bPortCame);
        frame.OnDeviceChange(EDeviceChange::RemoveComplete,
                             {SDeviceNotification::EKind::Device, true, frame.LinkView().m_strConnectedPort});
        ASSERT_TRUE(frame.IsSensorLostDuringMeasurement());
        EXPECT_EQ(created.measure.nStops, 1);
        EXPECT_TRUE(frame.linkCalls.empty()) << "nothing is searched while the run ends";

        created.measure.state.bMeasuring = 0;
        frame.FinishMeasurement();
        EXPECT_EQ(created.measure.nDisconnected, 1);
        EXPECT_FALSE(pList->IsListRefreshPending());
        const auto nUpdates =
            std::count(frame.linkCalls.begin(), frame.linkCalls.end(), "UpdateConnection 0");
        EXPECT_EQ(nUpdates, bPortCame ? 0 : 1);
        // Found nowhere by that search (not plugged back in yet, or slow to answer on a busy
        // machine), it is not taken as connected by the refresh's follow-up: that searches again.
        frame.FrameTimers().Kill(TMR_MF_START_SEARCH);
        pList->RunTimerStep(CDlgSensorConnection::TMR_ARM_SCAN);
        EXPECT_TRUE(frame.FrameTimers().IsArmed(TMR_MF_START_SEARCH));
    }
}

TEST_F(MainFrameTest, ARemovalKeptForLaterIsACopy)
{
    SCreatedFrame created;
    CStepRecordingFrame& frame = created.frame;
    frame.UseMultiSensorPort(0);
    {
        const SDeviceNotification removed{SDeviceNotification::EKind::Device, true, "COM5"};
        EXPECT_EQ(frame.OnDeviceChange(EDeviceChange::RemoveComplete, removed), 1);
    } // the notification is gone; the window kept its own copy
    EXPECT_EQ(created.Interval(TMR_MF_DEVICE_REMOVED), 1000);
    EXPECT_TRUE(frame.IsBusyCursorShown());
    ASSERT_TRUE(frame.KeptRemoval().has_value());
    EXPECT_EQ(frame.KeptRemoval()->strName, "COM5");
    EXPECT_TRUE(frame.linkCalls.empty());

    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_DEVICE_REMOVED));
    EXPECT_EQ(frame.linkCalls, (std::vector<std::string>{"UpdateConnection 0"}));
    EXPECT_EQ(frame.DeviceChangeState().nRemovals, 0);
    EXPECT_FALSE(frame.KeptRemoval().has_value());
}

TEST_F(MainFrameTest, DeviceEventsReachTheWindowThroughItsOwnThread)
{
    // A sensor the start-up search connects.
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    const CScopedVariable ports("TQ7_EXTRA_PORTS",
                                (simulator.SlavePath() + "=Tervik USB sensor interface port").c_str());
    SStartedProgram program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !frame.LinkView().m_strConnectedPort.empty() && frame.COM_GetState() == ZM_STOP_MEASURE; },
        60000))
        << "link state " << frame.COM_GetState();
    const int nCalls = frame.DeviceChangeState().nCalls;

    // An arrival waits for the device nodes to settle before the list is read again.
    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = "/dev/ttyUSB7";
    arrival.strPortName = "COM7";
    CHandFedDeviceSource::Deliver(arrival);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.DeviceChangeState().nCalls == nCalls + 2; }));
    EXPECT_TRUE(frame.DeviceChangeState().bPortArrivalPending);
    EXPECT_EQ(frame.DeviceChangeState().nNodesChanged, 1);
    EXPECT_TRUE(frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED));
    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_DEVNODES_CHANGED));
    EXPECT_FALSE(frame.DeviceChangeState().bPortArrivalPending);
    EXPECT_EQ(frame.DeviceChangeState().nNodesChanged, 0);

    // A removal while a measurement runs on another port leaves the measurement alone.
    program.measure.state.bMeasuring = 1;
    SDeviceEvent removal;
    removal.strDeviceNode = "/dev/ttyUSB7";
    removal.strPortName = "COM7";
    CHandFedDeviceSource::Deliver(removal);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.DeviceChangeState().nCalls == nCalls + 5; }));
    EXPECT_EQ(program.measure.nStops, 0);
    EXPECT_FALSE(frame.IsSensorLostDuringMeasurement());
    program.measure.state.bMeasuring = 0;
    frame.close();
}

} // namespace

namespace
{

// The whole program, with its own pages, against a sensor on a stable path that the start-up search
// connects; a second path is listed too, where a second sensor may be plugged in later.
struct SProgramWithSensors
{
    QTemporaryDir folder;
    std::string strFirst = (folder.path() + QStringLiteral("/sensor0")).toStdString();
    std::string strSecond = (folder.path() + QStringLiteral("/sensor1")).toStdString();
    CSensorSimulator first;
    CSensorSimulator second{[]
                            {
                                SSimSensorSettings settings;
                                settings.iSerialNumber = 654321;
                                return settings;
                            }()};
    std::unique_ptr<CScopedVariable> pPorts;
    CTq7App app;

    CMainFrame& Frame() { return *app.MainFrame(); }
    // Call through ASSERT_NO_FATAL_FAILURE.
    void StartConnected()
    {
        std::string strError;
        ASSERT_TRUE(first.Start(&strError, strFirst)) << strError;
        pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS",
                                                   (strFirst + "=Tervik USB sensor interface port;" +
                                                    strSecond + "=Tervik USB sensor interface port")
                                                       .c_str());
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Idle() && Frame().IsSensorReadyOnMainPort(); }, 60000))
            << "link state " << Frame().COM_GetState();
    }
    // The second sensor comes on its path, and the desktop reports it.
    void PlugInSecond()
    {
        std::string strError;
        ASSERT_TRUE(second.Start(&strError, strSecond)) << strError;
        SDeviceEvent arrival;
        arrival.bArrival = true;
        arrival.strDeviceNode = strSecond;
        CHandFedDeviceSource::Deliver(arrival);
    }
    bool Idle()
    {
        return Frame().IsSensorInitDone() && !Frame().IsBusyCursorShown() && !Frame().IsSearchUnderWay() &&
               !Frame().DeviceChangeState().bPortArrivalPending && Frame().COM_GetState() == ZM_STOP_MEASURE;
    }
    CDlgSensorConnection* List()
    {
        return Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    }
    ~SProgramWithSensors()
    {
        if (CMainFrame* pFrame = app.MainFrame(); pFrame != nullptr && !pFrame->IsDestroyed())
        {
            pFrame->close();
            ProcessEventsUntil([&] { return pFrame->IsDestroyed(); }, 30000);
        }
        app.ExitInstance(0);
    }
};

// Ports that came or went while the connection list was hidden, with no search since: showing the
// list searches the ports anew, and the sensor is connected again.
TEST_F(MainFrameTest, ShowingTheConnectionListCatchesUpOnPortsThatChanged)
{
    SProgramWithSensors program;
    ASSERT_NO_FATAL_FAILURE(program.StartConnected());
    CMainFrame& frame = program.Frame();
    const std::size_t nRequests = program.first.Requests().size();
    frame.COM_NotePortsChanged();
    ASSERT_TRUE(frame.SwitchOperatingMode(133));
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return program.first.Requests().size() > nRequests && !frame.COM_ArePortsChanged() &&
                   program.Idle() && frame.IsSensorReadyOnMainPort();
        },
        60000))
        << "requests " << nRequests << " -> " << program.first.Requests().size() << ", link state "
        << frame.COM_GetState();
}

// A second sensor plugged in beside one that is connected and ready is searched for like any port
// that comes: it is listed as available, and the first stays connected.
TEST_F(MainFrameTest, ASensorPluggedInBesideAReadyOneIsListed)
{
    SProgramWithSensors program;
    ASSERT_NO_FATAL_FAILURE(program.StartConnected());
    CMainFrame& frame = program.Frame();
    ASSERT_NO_FATAL_FAILURE(program.PlugInSecond());
    const std::string strAvailable = LoadLangString(5126).toStdString();
    const std::string strActive = LoadLangString(5125).toStdString();
    const auto listed = [&](const std::string& strStatus)
    {
        CDlgSensorConnection* pList = program.List();
        for (int r = 0; pList != nullptr && r < pList->GetRowCount(); ++r)
            if (pList->GetRowStatusText(r) == strStatus)
                return true;
        return false;
    };
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !program.second.Requests().empty() && program.Idle() && frame.IsSensorReadyOnMainPort() &&
                   listed(strAvailable) && listed(strActive);
        },
        60000))
        << "requests of the second sensor " << program.second.Requests().size() << ", link state "
        << frame.COM_GetState();
}

// A port that came while a sensor was ready is searched once the device nodes have settled, also
// when the user has connected that sensor again in the meantime (the port's coming closed it): it
// was ready when the port came, so it has not merely been found again on a port of its own that
// came back.
TEST_F(MainFrameTest, APortThatCameBesideAReadySensorIsSearchedAlsoWhenTheSensorWasConnectedAgainMeanwhile)
{
    SProgramWithSensors program;
    ASSERT_NO_FATAL_FAILURE(program.StartConnected());
    CMainFrame& frame = program.Frame();
    CDlgSensorConnection* pList = program.List();
    ASSERT_NE(pList, nullptr);
    ASSERT_NO_FATAL_FAILURE(program.PlugInSecond());
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return frame.DeviceChangeState().bPortArrivalPending && !frame.COM_IsMainPortOpen(); }, 30000));
    // The user connects the sensor again before the nodes have settled.
    frame.FrameTimers().Kill(TMR_MF_DEVNODES_CHANGED);
    const int iRow = pList->FindActiveRow();
    ASSERT_GE(iRow, 0);
    pList->ConnectPortOfRow(iRow, ERowConnectMode::UserPick); // it reads "active": let go
    pList->ConnectPortOfRow(iRow, ERowConnectMode::UserPick); // "available": connected
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsSensorReadyOnMainPort(); }, 30000))
        << "link state " << frame.COM_GetState();
    ASSERT_TRUE(program.second.Requests().empty());

    frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DEVNODES_CHANGED, 1000);
    ASSERT_TRUE(frame.FrameTimers().Fire(TMR_MF_DEVNODES_CHANGED));
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        { return !program.second.Requests().empty() && program.Idle() && frame.IsSensorReadyOnMainPort(); },
        60000))
        << "requests of the second sensor " << program.second.Requests().size() << ", link state "
        << frame.COM_GetState();
}

} // namespace

namespace
{

TEST_F(MainFrameTest, AWindowMovedBeforeStartUpStaysInsideItsMonitor)
{
    const SRect monitor{0, 0, 1920, 1080};
    struct SCase
    {
        SRect rect;
        SRect expected;
    };
    const SCase cases[] = {
        {SRect::FromSize(100, 100, 800, 600), SRect::FromSize(100, 100, 800, 600)},   // inside: unchanged
        {SRect::FromSize(1500, 700, 800, 600), SRect::FromSize(1120, 480, 800, 600)}, // over the right and bottom
        {SRect::FromSize(-50, -20, 800, 600), SRect::FromSize(0, 0, 800, 600)},       // over the left and top
        {SRect::FromSize(-10, 10, 2000, 600), SRect::FromSize(0, 10, 2000, 600)},     // wider: the left edge shows
    };
    for (const SCase& c : cases)
    {
        const SRect shifted = CMainFrame::ShiftIntoArea(c.rect, monitor);
        EXPECT_EQ(std::tie(shifted.left, shifted.top, shifted.right, shifted.bottom),
                  std::tie(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
            << c.rect.left << "," << c.rect.top;
    }
}

} // namespace

namespace
{

TEST_F(MainFrameTest, ASensorRecordAppliedThroughTheLinkCallReachesChannelAsViewAndItsValues)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    frame.StoreLanguageOffset(LANG_GERMAN);
    for (int c = CHANNEL_A; c <= CHANNEL_P2; ++c)
        ASSERT_NE(frame.ChannelViewTable().View(c), nullptr) << "the bar's view registered for channel " << c;
    CAFormChannelX& viewA = *frame.ChannelViewTable().View(CHANNEL_A);
    EXPECT_EQ(frame.RegisteredView(CHANNEL_A), &viewA);

    // A torque sensor of 5 cN·m on channel A.
    SSensorRecord sensor{};
    sensor.m_chQuantityA = 'D';
    sensor.m_chQuantityB = 'Y';
    sensor.m_wFullScaleA = 0x0500;
    sensor.m_wFullScaleB = 0x0500;
    sensor.m_dFullScaleA = 500.0;
    sensor.ucUsedCalib = 2;
    sensor.m_sFactoryCalib.iValueC = 30000;
    sensor.m_sFactoryCalib.iValueD = 20000;
    ILinkFrame& link = frame;
    link.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, &sensor);
    EXPECT_EQ(frame.ChannelSettings()[CHANNEL_A].SelectedUnitText(), QStringLiteral("cN·m"));

    // Values arrive from the link, which delivers to the channel values themselves: the view shows
    // them with the unit once its refresh period allows the rewrite.
    CChannelValues& values = frame.ChannelValues();
    ASSERT_EQ(frame.COM_ValueSink(), &values);
    values.SetShownChannels(true, true, false, false);
    // The link's scale factor of channel A from the record, and a sensor that answers a single
    // value request with 250 digits on channel A; the link hands the values on as polled ones.
    frame.COM_CalcScaleFactor(CHANNEL_A);
    SSimSensorSettings sensorSettings;
    sensorSettings.iChannelA = 250;
    CSimSensor simulatedSensor(sensorSettings);
    SSimRequest valueRequest;
    valueRequest.byCode = TERSEND_READ_VALUES;
    valueRequest.byDest = sensorSettings.byAddress;
    valueRequest.bySrc = 0xFF;
    std::string strValues = simulatedSensor.Answer(valueRequest).frames.at(0);
    StuffStx(strValues);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        frame.COM_RequestSingleShot();
        ReceiveFromSensor(frame, strValues);
        return viewA.Field(EChannelField::Value)->text().endsWith(QStringLiteral(" cN·m"));
    })) << viewA.Field(EChannelField::Value)->text().toStdString();
    EXPECT_EQ(frame.LinkView().m_aiRawValue[0], 250);
    EXPECT_FALSE(values.FieldText(CHANNEL_A, EChannelField::Value).isEmpty());
    EXPECT_EQ(viewA.Field(EChannelField::Value)->text(), values.FieldText(CHANNEL_A, EChannelField::Value) +
                                                             QStringLiteral(" cN·m"));
    frame.close();
    app.ExitInstance(0);
}

// A run that ends because the sensor stops answering, its stream breaks the protocol or its port
// goes says so; "ready" does not come back until the sensor has answered again or a run starts.
// A trigger stop that cut a multi-sensor stream short leaves the ports' data dropped only until
// the run is finished: the interface's next answers are taken again.
TEST_F(MainFrameTest, TheEndOfARunTakesTheInterfacesAnswersAgain)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    frame.StartUpDialog()->hide();
    frame.SetMultiPortSyncError(true);
    frame.FinishMeasurement();
    EXPECT_FALSE(frame.IsMultiPortSyncError());
    frame.close();
    app.ExitInstance(0);
}

TEST_F(MainFrameTest, ARunEndedByAFailureSaysSoUntilTheSensorAnswersAgain)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    frame.StartUpDialog()->hide();
    ILinkMeasureDiagram* pPage = frame.GetMeasureDiagramPage();
    ASSERT_NE(pPage, nullptr);
    ReceiveStatusLong(frame, STATUS_FLAGS_INTERFACE, 4, 6);
    ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byStatorId, 4);

    struct SCase
    {
        const char* pszName;
        ERunEnd eEnd;
        int iStatus;
    };
    const SCase cases[] = {
        {"no answer", ERunEnd::NoAnswer, STATUS_RUN_ENDED_NO_ANSWER},
        {"protocol error", ERunEnd::ProtocolError, STATUS_RUN_ENDED_PROTOCOL_ERROR},
        {"port lost", ERunEnd::PortLost, STATUS_RUN_ENDED_PORT_LOST},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        frame.ShowStatusMessage(STATUS_MEASURING);
        frame.NoteRunEnd(c.eEnd);
        EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(c.iStatus));
        EXPECT_FALSE(LoadLangString(c.iStatus).isEmpty());
        // The watchdog that notices the silence afterwards does not hide the first cause, and the
        // end of the recording does not claim a ready sensor.
        frame.NoteRunEnd(ERunEnd::NoAnswer);
        frame.ShowStatusMessage(STATUS_SENSOR_READY);
        EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(c.iStatus));
        EXPECT_EQ(frame.LastStatusId(), c.iStatus);
        // The sensor answers a new initialisation: ready again.
        frame.COM_SetState(ZM_START_INIT);
        pPage->OnLinkCheckResult(ELinkCheckResult::Accepted);
        EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(STATUS_SENSOR_READY));
    }
    // A new run clears it as well.
    frame.NoteRunEnd(ERunEnd::NoAnswer);
    frame.ShowStatusMessage(STATUS_WAIT_TRIGGER_START);
    frame.ShowStatusMessage(STATUS_SENSOR_READY);
    EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(STATUS_SENSOR_READY));
    frame.close();
    app.ExitInstance(0);
}

} // namespace

namespace
{

// The header of a measured-value file names the start and the stop source of the run, each by the
// text of its own list: a start at a system time with a stop after a count is not a stop at a
// system time.
TEST_F(MainFrameTest, TheFileHeaderNamesTheStartAndTheStopSourceEachByItsOwnText)
{
    SCreatedFrame created;
    CMainFrame& frame = created.frame;
    struct SCase
    {
        int iStart, iStop;
        int iStartText, iStopText;
    };
    const SCase aCases[] = {
        {7, 8, 5159, 5161}, // system time / number of values
        {8, 7, 5430, 5160}, // series / duration
        {0, 1, 5188, 5321}, // button / channel A
        {2, 0, 5322, 5189}, // channel B / button
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.iStart << ", stop " << c.iStop);
        frame.ChannelValues().SetTriggerSources(c.iStart, c.iStop);
        const SCsvHeaderFacts facts = frame.CsvHeaderFacts();
        EXPECT_EQ(facts.strStartSource, LoadLangString(c.iStartText));
        EXPECT_EQ(facts.strStopSource, LoadLangString(c.iStopText));
        EXPECT_FALSE(facts.strStopSource.isEmpty());
    }
}

} // namespace
