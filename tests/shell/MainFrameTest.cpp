#include "shell/MainFrame.h"

#include "MainFrameFakes.h"
#include "TempXdgHome.h"
#include "platform/BusyCursor.h"
#include "platform/MessageIds.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedBoxPresenter.h"
#include "platform/WindowTimers.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "sensorpages/DlgStartUp.h"
#include "shell/LangStrings.h"
#include "shell/PageDialog.h"
#include "shell/Tq7App.h"
#include "shell/Tq7View.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{

// Every test gets its own settings and folders, boxes answered by a script and device events only
// from the test.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDeviceEventSourceFactory([] { return std::make_unique<CHandFedDeviceSource>(); });
        auto pBoxes = std::make_unique<CScriptedBoxPresenter>();
        m_pBoxes = pBoxes.get();
        CMessageBoxService::InstallPresenter(std::move(pBoxes));
    }
    void TearDown() override
    {
        CMessageBoxService::InstallPresenter(nullptr);
        SetDeviceEventSourceFactory({});
        CHandFedDeviceSource::Reset();
        GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
        while (CBusyCursor::Count() > 0)
            CBusyCursor::End();
    }

    CTempXdgHome m_home;
    CScriptedBoxPresenter* m_pBoxes = nullptr;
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
        frame.m_pApp = &app;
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
        EXPECT_EQ(frame.m_bInitPending, 0);
        EXPECT_EQ(frame.m_bStartUpDone, 1);
        EXPECT_EQ(frame.m_nStartUpCompletions, 1);

        // Later registrations do not run it again.
        QObject late;
        EXPECT_EQ(frame.OnRegisterView(&late, 0, ERegisterKind::CalibDeleteCalib), 0);
        EXPECT_EQ(frame.OnRegisterView(&late, 1, ERegisterKind::ChannelA), 0);
        EXPECT_EQ(frame.m_nStartUpCompletions, 1);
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
    {
        CTq7App app;
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        CMainFrame& frame = *app.MainFrame();
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame.m_bInitPending == 0; }));
        for (int nSlot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 23})
            EXPECT_NE(frame.RegisteredView(nSlot), nullptr) << nSlot;
        EXPECT_EQ(frame.RegisteredMainView(), frame.MainView());
        EXPECT_EQ(frame.m_iLastStatusId, CMainFrame::IDS_SENSOR_DISCONNECTED);
        EXPECT_EQ(frame.statusBar()->currentMessage(), LoadLangString(5271));
        EXPECT_NE(frame.m_pPortMan, nullptr);
        EXPECT_NE(frame.MainPortOwner(), nullptr);
        ASSERT_NE(frame.m_pDlgStartUp, nullptr);
        EXPECT_TRUE(frame.m_pDlgStartUp->isVisible());
        EXPECT_EQ(frame.FrameTimers().IntervalOf(TMR_MF_START_SEARCH), 200);
        EXPECT_EQ(frame.m_iActivDisplayMenu, 135) << "an empty profile starts with the measure configuration";
        EXPECT_EQ(frame.m_nStartUpCompletions, 1);

        // What this run changed, written at exit.
        frame.StoreLanguageOffset(LANG_GERMAN);
        frame.m_iActivDisplayMenu = 139;
        frame.m_bWriteLogFile = 0;
        frame.m_sTreeCtrl.ai[2] = 0;
        frame.m_pDlgStartUp->SetOnlyUsb(true);
        frame.m_aPortAkt[0].m_strName = "COM2   Tervik USB sensor interface port";
        frame.m_aPortAkt[0].m_iState = PORT_REC_CONNECTED;
        frame.m_aPortAkt[0].m_iCheckValue = 1;
        frame.m_aPortAkt[0].m_iBaud = 230400;
        frame.close();
        EXPECT_TRUE(frame.IsDestroyed());
        app.ExitInstance(0);
    }
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.m_bInitPending == 0; }));
    EXPECT_EQ(frame.m_iLanguageOffset, LANG_GERMAN);
    EXPECT_EQ(frame.StatusText(), "Sensor getrennt");
    EXPECT_EQ(frame.m_iActivDisplayMenu, 139);
    EXPECT_TRUE(frame.MainView()->findChild<CPageDialog*>("Dialog139")->isVisible());
    EXPECT_EQ(frame.m_bWriteLogFile, 0);
    EXPECT_EQ(frame.m_sTreeCtrl.ai[2], 0);
    EXPECT_EQ(frame.m_sTreeCtrl.ai[1], 1);
    EXPECT_TRUE(frame.m_pDlgStartUp->GetOnlyUsb());
    EXPECT_EQ(frame.m_aPortAkt[0].m_strRememberedName, "COM2   Tervik USB sensor interface port");
    EXPECT_EQ(frame.m_aPortAkt[0].m_iRememberedCheckValue, 1);
    EXPECT_EQ(frame.m_aPortAkt[1].m_strRememberedName, "n.a.");
    EXPECT_EQ(frame.m_aPortAkt[1].m_iRememberedCheckValue, -11);
    EXPECT_EQ(app.Profile().GetProfileInt("COM Einstellungen", "000_Baudrate", 0), 230400);
    EXPECT_EQ(app.Profile().GetProfileInt("COM Einstellungen", "000_State  ID", 0), PORT_REC_CONNECTED);
    frame.close();
    app.ExitInstance(0);
}

} // namespace
