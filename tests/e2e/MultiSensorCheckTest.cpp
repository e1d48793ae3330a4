// The measure-and-diagram page's check of a multi-sensor interface: shown with several sensors it
// asks the sub-units to become slaves of the first, and a set that stays confirmed while the check
// keeps finding it so is reported once. Until they follow the first, no run starts.

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "base/LangStrings.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "tests/e2e/MeasurePageHost.h"
#include "tests/link/RecordingPort.h"
#include "testsupport/LinkFakes.h"
#include "tests/shell/TempXdgHome.h"

namespace
{
class CCheckedPage : public CDlgMeasureDiagram
{
public:
    using CDlgMeasureDiagram::OnTimer;
};

class MultiSensorCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_link.COM_AttachMainFrame(&m_frame);
        m_link.COM_AttachValueSink(&m_frame);
        m_link.COM_SetTimerHost(&m_frame);
        m_page.SetHost(&m_host);
        ASSERT_TRUE(m_page.Create(&m_parent));
        m_page.hide();
        // The scan lists the four ports of an interface (on recording ports; nothing answers, and the
        // search's next steps are left armed).
        m_link.COM_CreatePortManager(nullptr, &m_portList);
        m_frame.portCombo.clear();
        for (int i = 1; i <= 4; ++i)
            m_frame.portCombo.push_back("COM" + std::to_string(i) + "   Tervik USB sensor interface port");
        m_link.COM_StartSearch(4);
        ASSERT_EQ(m_link.LinkView().m_nScanRecords, 4);
    }

    void TearDown() override { m_link.COM_ReleasePortManagers(); }

    // nSensors of the interface active: the first nSensors rows of the connection list marked
    // active, and the activation opens their ports as the frame runs it.
    void ActivateSensors(int nSensors)
    {
        const std::string strActive = LoadLangString(5125).toStdString();
        m_frame.rows.clear();
        for (int i = 0; i < 4; ++i)
            m_frame.rows.push_back(
                {m_frame.portCombo[static_cast<std::size_t>(i)], 0, "", i < nSensors ? strActive : ""});
        m_link.COM_RestartPortActivation();
        for (int iAttempt = 0; iAttempt < 4; ++iAttempt)
            m_link.COM_OpenNextPort(iAttempt);
        ASSERT_EQ(m_link.LinkView().m_nCountActivePorts, nSensors);
    }

    bool CheckArmed() const
    {
        return m_frame.IsArmed(ELinkTimerWindow::MeasureDiagram, TMR_MD_PROTOCOL_ERROR_CHECK);
    }
    void FireCheck()
    {
        m_frame.armed.erase({ELinkTimerWindow::MeasureDiagram, TMR_MD_PROTOCOL_ERROR_CHECK});
        m_page.OnTimer(TMR_MD_PROTOCOL_ERROR_CHECK);
    }

    CTempXdgHome m_home;
    CRecordingPortList m_portList;
    QWidget m_parent;
    CRecordingLinkFrame m_frame;
    CComPort m_link;
    CCheckedPage m_page;
    CTestHost m_host{m_link, &m_frame, m_frame, m_page};
};

TEST_F(MultiSensorCheck, ShowingThePageWithSeveralSensorsAsksTheSubUnitsOnce)
{
    struct SCase
    {
        int nSensors;
        uint8_t bReady;
        bool bArmed;
    };
    for (const SCase& c : {SCase{1, 0, false}, SCase{2, 1, false}, SCase{2, 0, true}, SCase{4, 0, true}})
    {
        SCOPED_TRACE(c.nSensors);
        m_frame.armed.clear();
        ASSERT_NO_FATAL_FAILURE(ActivateSensors(c.nSensors));
        m_page.SetMultiSensorReady(c.bReady);
        m_parent.show();
        m_page.show();
        EXPECT_EQ(CheckArmed(), c.bArmed);
        if (c.bArmed)
        {
            EXPECT_EQ(m_frame.Delay(ELinkTimerWindow::MeasureDiagram, TMR_MD_PROTOCOL_ERROR_CHECK), 1000u);
        }
        m_page.hide();
    }

    // The check sends the slave broadcast and looks again a second later.
    ASSERT_NO_FATAL_FAILURE(ActivateSensors(2));
    m_page.SetMultiSensorReady(0);
    m_page.show();
    FireCheck();
    EXPECT_EQ(m_link.COM_GetState(), ZM_4xS_SET_234_TO_SLAVE);
    EXPECT_TRUE(CheckArmed());
    EXPECT_TRUE(m_host.messages.empty());

    // It asks nobody while the window writes the sensors' settings back before closing, nor once
    // the page has been left (showing it again asks afresh).
    for (const int iState :
         {ZM_SAVE_SW_CONFIG2_START, ZM_SAVE_SW_CONFIG2_CONTINUE_2, ZM_SAVE_SW_CONFIG2_DONE})
    {
        m_link.COM_SetState(iState);
        FireCheck();
        EXPECT_EQ(m_link.COM_GetState(), iState);
        EXPECT_FALSE(CheckArmed());
    }
    m_link.COM_SetState(ZM_STOP_MEASURE);
    m_page.hide();
    FireCheck();
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_FALSE(CheckArmed());
}

// Only a set still unconfirmed after five re-sent broadcasts is reported; a confirmed set ends the
// check at once and starts the count again.
TEST_F(MultiSensorCheck, AnUnconfirmedSetIsReportedAfterFiveBroadcasts)
{
    ASSERT_NO_FATAL_FAILURE(ActivateSensors(2));
    m_page.SetMultiSensorReady(1);
    FireCheck();
    EXPECT_FALSE(CheckArmed());
    EXPECT_TRUE(m_host.messages.empty());

    m_page.SetMultiSensorReady(0);
    m_parent.show();
    m_page.show();
    for (int i = 0; i < 5; ++i)
    {
        m_link.COM_SetState(ZM_STOP_MEASURE);
        FireCheck();
        ASSERT_TRUE(CheckArmed()) << i;
        EXPECT_EQ(m_link.COM_GetState(), ZM_4xS_SET_234_TO_SLAVE) << i;
        EXPECT_TRUE(m_host.messages.empty()) << i;
    }
    m_link.COM_SetState(ZM_STOP_MEASURE);
    FireCheck();
    EXPECT_FALSE(CheckArmed());
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE) << "no sixth broadcast";
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], "Protokollfehler erkannt. (002)");

    // Two more unanswered checks, then the set answers: the next check ends quietly.
    FireCheck();
    FireCheck();
    m_page.SetMultiSensorReady(1);
    FireCheck();
    EXPECT_FALSE(CheckArmed());
    m_page.SetMultiSensorReady(0);
    for (int i = 0; i < 5; ++i)
        FireCheck();
    EXPECT_EQ(m_host.messages.size(), 1u) << "the count started again";
}

// A single shot to the sensors of an interface holds Start back behind the busy LED until every
// sub-unit has answered; a click on the LED asks them to be slaves again and lets the user start.
TEST_F(MultiSensorCheck, ASingleShotToSeveralSensorsShowsTheBusyLedUntilTheyAnswerOrItIsClicked)
{
    m_parent.show();
    m_page.show();
    QPushButton* pStart = m_page.Button(CDlgMeasureDiagram::IDC_START);
    ASSERT_NE(pStart, nullptr);

    // One sensor: nothing to wait for.
    ASSERT_NO_FATAL_FAILURE(ActivateSensors(1));
    m_page.SetMultiSensorReady(1);
    pStart->setEnabled(true);
    m_page.OnBnClickedSingleShot();
    EXPECT_FALSE(m_page.IsBusyLedShown());
    EXPECT_TRUE(pStart->isEnabled());

    // Two sensors, accepted as the link accepts them: the wait ends with the answers.
    ASSERT_NO_FATAL_FAILURE(ActivateSensors(2));
    m_page.SetSensorActive(1);
    m_page.OnSensorsActivated();
    m_frame.armed.erase({ELinkTimerWindow::MeasureDiagram, TMR_MD_PROTOCOL_ERROR_CHECK});
    m_page.OnBnClickedSingleShot();
    EXPECT_TRUE(m_page.IsBusyLedShown());
    EXPECT_FALSE(pStart->isEnabled());
    EXPECT_EQ(m_page.IsMultiSensorReady(), 0);
    EXPECT_TRUE(CheckArmed()) << "the check asks them to follow the first again";
    m_page.EndMultiSensorWait();
    EXPECT_FALSE(m_page.IsBusyLedShown());
    EXPECT_TRUE(pStart->isEnabled());
    EXPECT_EQ(m_page.IsMultiSensorReady(), 1);

    // ... or with a click on the LED, which sends the slave broadcast again.
    m_page.OnBnClickedSingleShot();
    ASSERT_TRUE(m_page.IsBusyLedShown());
    m_link.COM_SetState(ZM_STOP_MEASURE);
    auto* pLed = m_page.findChild<QAbstractButton*>(QString::number(CDlgMeasureDiagram::IDC_BUSY_LED));
    ASSERT_NE(pLed, nullptr);
    pLed->click();
    EXPECT_EQ(m_link.COM_GetState(), ZM_4xS_SET_234_TO_SLAVE);
    EXPECT_FALSE(m_page.IsBusyLedShown());
    EXPECT_TRUE(pStart->isEnabled());
    EXPECT_EQ(m_page.IsMultiSensorReady(), 1);
}

// While the sub-units do not follow the first, every way the page applies its buttons keeps Start
// and the arming of the trigger behind the busy LED. Their answer then gives the user Start and
// Trigger only where the run state has them.
TEST_F(MultiSensorCheck, TheWaitHoldsStartBackOnEveryPathAndItsEndFollowsTheRunState)
{
    m_parent.show();
    m_page.show();
    ASSERT_NO_FATAL_FAILURE(ActivateSensors(2));
    QPushButton* pStart = m_page.Button(CDlgMeasureDiagram::IDC_START);
    QPushButton* pTrigger = m_page.Button(CDlgMeasureDiagram::IDC_TRIGGER);
    m_page.SetSensorActive(1);
    m_page.SetMultiSensorReady(0);
    const std::pair<const char*, std::function<void()>> paths[] = {
        {"back to ready after a run", [&] { m_page.OnSensorsActivated(); }},
        {"captions of another language", [&] { m_page.SetLanguageTexts(); }},
        {"page shown again",
         [&]
         {
             m_page.hide();
             m_page.show();
         }},
        {"run state applied", [&] { m_page.UpdateTriggerButtonText(); }},
    };
    QPushButton* pSingleShot = m_page.Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT);
    QPushButton* pControl = m_page.Button(CDlgMeasureDiagram::IDC_CONTROL);
    for (const auto& [pszPath, apply] : paths)
    {
        SCOPED_TRACE(pszPath);
        m_page.RunState().sIsVisible.BtnSingleShot = 1;
        m_page.RunState().sIsVisible.BtnCtrl = 1;
        apply();
        EXPECT_FALSE(pStart->isEnabled());
        EXPECT_FALSE(pTrigger->isEnabled());
        // The single measurement and the control signal would go to sub-units that do not answer.
        EXPECT_FALSE(pSingleShot->isEnabled());
        EXPECT_FALSE(pControl->isEnabled());
        EXPECT_TRUE(m_page.IsBusyLedShown());
        const std::size_t nWrites = CRecordingPort::Writes().size();
        m_page.OnBnClickedStart();
        m_page.OnBnClickedTrigger();
        pSingleShot->click();
        pControl->click();
        EXPECT_EQ(m_page.RunState().bMeasuring, 0) << "a run the sub-units cannot follow";
        EXPECT_EQ(CRecordingPort::Writes().size(), nWrites) << "a request the sub-units cannot follow";
    }

    struct SCase
    {
        const char* pszState;
        uint8_t bSensorActive;
        uint8_t bStartOn;
        uint8_t bTriggerOn;
    };
    for (const SCase& c : {SCase{"ready", 1, 1, 1}, SCase{"series start", 1, 0, 1},
                           SCase{"measuring", 1, 0, 0}, SCase{"no sensor", 0, 0, 0}})
    {
        SCOPED_TRACE(c.pszState);
        m_page.SetSensorActive(c.bSensorActive);
        m_page.RunState().sIsVisible.BtnMeasureStart = c.bStartOn;
        m_page.RunState().sIsVisible.BtnTrigger = c.bTriggerOn;
        m_page.RunState().sIsVisible.BtnSingleShot = c.bTriggerOn;
        m_page.RunState().sIsVisible.BtnCtrl = c.bTriggerOn;
        m_page.SetMultiSensorReady(0);
        m_page.EndMultiSensorWait();
        EXPECT_EQ(pStart->isEnabled(), c.bStartOn != 0);
        EXPECT_EQ(pTrigger->isEnabled(), c.bTriggerOn != 0);
        EXPECT_EQ(pSingleShot->isEnabled(), c.bTriggerOn != 0);
        EXPECT_EQ(pControl->isEnabled(), c.bTriggerOn != 0);
        EXPECT_FALSE(m_page.IsBusyLedShown());
    }
}

// Shown with a connected sensor, the page has the main window take one reading shortly after,
// so that its values are the sensor's present ones; not before the window's start-up is done,
// nor while a run streams. The page of an interface whose sub-units do not follow the first yet
// takes it once they do.
TEST_F(MultiSensorCheck, ThePageTakesAReadingWhenShownOnceEverySensorAnswers)
{
    const auto readingArmed = [&]
    { return m_frame.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SINGLE_SHOT); };
    m_parent.show();
    ASSERT_NO_FATAL_FAILURE(ActivateSensors(1));
    m_page.SetSensorActive(1);
    m_page.SetMultiSensorReady(1);
    struct SCase
    {
        const char* pszCase;
        bool bStartUpFinished;
        uint8_t bMeasuring;
        bool bReading;
    };
    for (const SCase& c : {SCase{"connected", true, 0, true}, SCase{"start-up under way", false, 0, false},
                           SCase{"measuring", true, 1, false}})
    {
        SCOPED_TRACE(c.pszCase);
        m_frame.armed.clear();
        m_host.bStartUpFinished = c.bStartUpFinished;
        m_page.RunState().bMeasuring = c.bMeasuring;
        m_page.hide();
        m_page.show();
        ASSERT_EQ(readingArmed(), c.bReading);
        if (c.bReading)
        {
            EXPECT_EQ(m_frame.Delay(ELinkTimerWindow::MainFrame, TMR_MF_SINGLE_SHOT), 50u);
        }
    }
    m_page.RunState().bMeasuring = 0;
    m_host.bStartUpFinished = true;
    m_link.COM_SetState(ZM_STOP_MEASURE);
    m_page.PressSingleShot();
    EXPECT_EQ(m_link.COM_GetState(), ZM_SINGLE_SHOT) << "the value request";

    ASSERT_NO_FATAL_FAILURE(ActivateSensors(2));
    m_link.COM_SetState(ZM_STOP_MEASURE);
    m_page.SetMultiSensorReady(0);
    m_frame.armed.clear();
    m_page.PressSingleShot();
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
    m_page.EndMultiSensorWait();
    ASSERT_TRUE(readingArmed()) << "the reading follows the end of the wait";
    m_page.PressSingleShot();
    EXPECT_EQ(m_link.COM_GetState(), ZM_4xS_SINGLE_SHOT) << "a value request to every sensor";
}

} // namespace
