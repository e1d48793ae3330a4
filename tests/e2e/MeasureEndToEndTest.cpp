// Measuring end to end: the measure-and-diagram page starts and stops a measurement through the
// link, the real port library carries the requests and the records at 230400 baud, and the
// simulated sensor streams or answers. Every value the sensor sent must reach the channels in order.

#include "base/LangStrings.h"
#include "display/AFormDiagram.h"
#include "link/ComPort.h"
#include "link/ComPortOwner.h"
#include "link/ComPortTimerHost.h"
#include "measure/DlgMeasureDiagram.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "tests/e2e/MeasurePageHost.h"
#include "tests/e2e/SimulatedPorts.h"
#include "tests/link/LinkOnRecordingPort.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/ports/FakeSysfs.h"
#include "testsupport/LinkFakes.h"
#include "tools/sensorsim/SensorSimulator.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
constexpr int kBaud = 230400;
constexpr int kRate1000PerSecond = 3;
constexpr int kRate10PerSecond = 13;
constexpr int kRate1PerSecond = 14;

struct SDelivery
{
    int iA;
    int iB;
    bool operator==(const SDelivery&) const = default;
};

// The recording frame, with the real measure page in place of its own stand-in.
class CMeasureFrame : public CRecordingLinkFrame
{
public:
    ILinkMeasureDiagram* pPage = nullptr;
    ILinkMeasureDiagram* GetMeasureDiagramPage() override { return pPage; }
    // The diagram the link's start begins recording into, when a test has one.
    IDiagramRecording* pDiagram = nullptr;
    void StartDiagramRecording(bool bClearGraph) override
    {
        CRecordingLinkFrame::StartDiagramRecording(bClearGraph);
        if (pDiagram != nullptr)
            pDiagram->StartGraph(bClearGraph);
    }
};

class MeasureEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SSimSensorSettings settings;
        settings.iBaudRate = kBaud; // the sensor hears nothing at another rate
        m_pSim = std::make_unique<CSensorSimulator>(settings);
        std::string error;
        ASSERT_TRUE(m_pSim->Start(&error)) << error;

        const CPortDetailsEx listed =
            ListSimulatedPorts(m_sysfs, {{m_pSim->SlavePath(), m_strDescription}})[0];
        ASSERT_FALSE(listed.m_strPortName.empty());
        m_frame.portCombo = {listed.m_strDisplayName}; // the diagnostic page's port list

        m_frame.bQuietValues = true;
        m_frame.onChannelValues = [this](EChannelValueUpdate) {
            delivered.push_back({m_link.LinkView().m_aiRawValue[0], m_link.LinkView().m_aiRawValue[1]});
        };
        m_page.SetHost(&m_host);
        ASSERT_TRUE(m_page.Create(&m_parent));
        m_frame.pPage = &m_page;
        m_link.COM_AttachMainFrame(&m_frame);
        m_link.COM_AttachValueSink(&m_frame);
        m_link.COM_SetTimerHost(&m_timers);
        m_link.COM_CreatePortManager(&m_owner);

        // The sensor is searched, found at its rate, connected and read: the page is ready to measure.
        m_link.COM_StartSearch(4);
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return m_link.LinkView().m_bInitCompleted != 0 && m_link.COM_GetState() == ZM_STOP_MEASURE &&
                       !m_timers.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SENSOR_READY);
            },
            30000))
            << "state " << m_link.COM_GetState() << ", sensor requests " << m_pSim->Requests().size();
        ASSERT_EQ(m_link.LinkView().m_iCurrentBaud, kBaud);
        ASSERT_EQ(m_link.LinkView().m_strConnectedPort, listed.m_strDisplayName);
        ASSERT_EQ(m_link.LinkView().m_aSensor[0].m_byStatorId, 5);
        ASSERT_EQ(m_link.LinkView().m_aSensor[0].m_byStatorRev, 6);
        ASSERT_TRUE(m_page.Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
        m_nSetUpRequests = m_pSim->Requests().size();
        delivered.clear(); // the initialisation's value answer
    }

    void TearDown() override
    {
        m_page.StopMultimediaTimer();
        m_link.COM_CloseMainPortOnly();
        ForgetSimulatedPorts();
        m_pSim->Stop();
    }

    // What the frame does when its timers expire, as far as the search and the connection need it.
    // The probe at a rate the sensor does not hear is given up once the sensor has had it; at the
    // sensor's own rate the search waits for the answer however long the machine takes.
    void FrameStep(unsigned uId)
    {
        if (uId == TMR_MF_SENSOR_READY)
            m_link.COM_SetState(ZM_STOP_MEASURE);
        else if (uId == TMR_MF_SEARCH_NO_ANSWER &&
                 (m_link.LinkView().m_iCurrentBaud == kBaud || m_pSim->Requests().empty()))
            m_timers.SetTimer(ELinkTimerWindow::MainFrame, uId, 50);
        else
            m_link.COM_RunFrameTimerStep(uId);
    }

    void StartAt(int iRateIndex, bool bTwoChannels)
    {
        m_frame.iRateIndex = iRateIndex;
        m_frame.aiChannelActive[0] = 1;
        m_frame.aiChannelActive[1] = bTwoChannels ? 1 : 0;
        m_page.Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_EQ(m_page.RunState().bMeasuring, 1);
    }

    // The link is idle again once the page's watchdog has found the values stopped.
    bool WaitForIdle()
    {
        return ProcessEventsUntil([&] { return m_host.nFinished > 0; }, 10000);
    }

    // A one-channel stream leaves channel B at iBLeft, the value it had before.
    static std::vector<SDelivery> Expected(const std::vector<SSimRecord>& sent, bool bTwoChannels,
                                           size_t nCount, int iBLeft = 0)
    {
        std::vector<SDelivery> expected;
        for (size_t i = 0; i < nCount && i < sent.size(); ++i)
            expected.push_back({sent[i].iA, bTwoChannels ? sent[i].iB : iBLeft});
        return expected;
    }

    // The description the port list gives the sensor's port.
    std::string m_strDescription = "Tervik USB sensor interface port";
    std::size_t m_nSetUpRequests = 0; // requests of the search and the initialisation
    CFakeSysfs m_sysfs;
    std::unique_ptr<CSensorSimulator> m_pSim;
    QWidget m_parent;
    CMeasureFrame m_frame;
    CLongStatusAnswerWait m_statusWait; // before the link: it takes the wait when it is made
    CComPort m_link;
    CComPortOwner m_owner{m_link};
    CDlgMeasureDiagram m_page;
    CLinkTimerHost m_timers{m_link, [this](ELinkTimerWindow eWindow, unsigned uId)
                            {
                                if (eWindow == ELinkTimerWindow::MainFrame)
                                    FrameStep(uId);
                                if (eWindow != ELinkTimerWindow::MeasureDiagram)
                                    return;
                                m_link.COM_RunMeasureDiagramTimerStep(uId);
                                m_page.RunTimerStep(uId);
                            }};
    CTestHost m_host{m_link, &m_frame, m_timers, m_page};
    std::vector<SDelivery> delivered;
};

// The rate named beside the sensor summary is that of an accepted sensor: a sensor read again whose
// verdict has not reached the page (found, not yet accepted) names none, though its record holds one.
TEST_F(MeasureEndToEnd, ARateIsNamedOnlyForAnAcceptedSensor)
{
    auto* pRateText = m_page.findChild<QLabel*>(QStringLiteral("1245"));
    ASSERT_NE(pRateText, nullptr);
    EXPECT_FALSE(pRateText->text().endsWith(QStringLiteral("n.a."))) << pRateText->text().toStdString();
    m_page.ResetMeasurementState();
    m_frame.pPage = nullptr; // the verdict goes nowhere
    ASSERT_TRUE(m_link.COM_StartInit());
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_link.LinkView().m_aSensor[0].m_iRateIndex == 9; }, 10000));
    ASSERT_GT(m_link.LinkView().m_nCountActivePorts, 0);
    m_page.ShowMeasureRate();
    EXPECT_TRUE(pRateText->text().endsWith(QStringLiteral(": n.a."))) << pRateText->text().toStdString();
    m_frame.pPage = &m_page;
}

TEST_F(MeasureEndToEnd, StreamedMeasurementDeliversEveryValueInOrderAndStopsCleanly)
{
    for (bool bTwoChannels : {true, false})
    {
        SCOPED_TRACE(bTwoChannels ? "two channels" : "one channel");
        delivered.clear();
        m_host.nFinished = 0;
        const int iBBefore = m_link.LinkView().m_aiRawValue[1]; // a one-channel stream leaves it alone
        ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, bTwoChannels));
        ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 600; }, 10000));
        m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(WaitForIdle());

        EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
        EXPECT_FALSE(m_pSim->IsStreaming());
        EXPECT_TRUE(ProcessEventsUntil([&] { return m_pSim->StopBytesReceived() == 10; }));
        const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
        // In order, each once: a lost or doubled value would shift every one after it.
        ASSERT_EQ(delivered.size(), sent.size());
        EXPECT_EQ(delivered, Expected(sent, bTwoChannels, sent.size(), iBBefore));
        EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
        EXPECT_TRUE(m_page.Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
    }
}

// The stream's sequence bytes: a gap and a repeat break the stream off (once, values so far kept);
// a record one behind counts for two samples, the first of them interpolated.
TEST_F(MeasureEndToEnd, SequenceFaultsOfTheStream)
{
    struct SCase
    {
        const char* pszName;
        SSimStreamFaults faults;
        bool bBreaksOff;
    };
    const SCase cases[] = {
        {"gap", {.iGapAt = 100}, true},
        {"repeat", {.iRepeatAt = 100}, true},
        {"one less", {.iLagAt = 100}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        delivered.clear();
        m_host.nFinished = 0;
        m_pSim->SetStreamFaults(c.faults);
        ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
        if (!c.bBreaksOff)
        {
            ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 300; }, 10000));
            m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
        }
        ASSERT_TRUE(WaitForIdle());
        const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
        ASSERT_GE(sent.size(), c.faults.iGapAt >= 0 ? 101u : 103u); // up to the record that broke off
        std::vector<SDelivery> expected = Expected(sent, true, 100);
        if (c.faults.iGapAt >= 0)
        {
            EXPECT_EQ(delivered, expected);
            // The stream was stopped by the link once; the watchdog's stop sends its own.
            EXPECT_TRUE(ProcessEventsUntil([&] { return m_pSim->StopBytesReceived() == 20; }))
                << m_pSim->StopBytesReceived();
        }
        else if (c.faults.iRepeatAt >= 0)
        {
            // The copy lags by one: the mean of the record and its copy, then the copy; the record
            // after it is then two behind.
            expected.push_back({sent[100].iA, sent[100].iB});
            expected.push_back({(sent[100].iA + sent[101].iA) / 2, (sent[100].iB + sent[101].iB) / 2});
            expected.push_back({sent[101].iA, sent[101].iB});
            EXPECT_EQ(delivered, expected);
        }
        else
        {
            expected.push_back({(sent[99].iA + sent[100].iA) / 2, (sent[99].iB + sent[100].iB) / 2});
            for (size_t i = 100; i < sent.size(); ++i)
                expected.push_back({sent[i].iA, sent[i].iB});
            EXPECT_EQ(delivered, expected);
            EXPECT_TRUE(ProcessEventsUntil([&] { return m_pSim->StopBytesReceived() == 10; }))
                << m_pSim->StopBytesReceived();
        }
        // A run the watchdog ended says so; a sensor on the maker's interface then just goes on.
        EXPECT_EQ(m_page.StatusFieldText().contains(QStringLiteral("Protokollfehler")), c.bBreaksOff)
            << m_page.StatusFieldText().toStdString();
        EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
        EXPECT_EQ(m_host.nReconnects, 0);
        EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
        m_pSim->SetStreamFaults({});
    }
}

// The sensor falls silent for a moment now and then while it streams: the watchdog, firing once
// everything it sent has been taken, warns. Values read between two such firings show the sensor
// answers: each firing only warns, and the run ends as the user stops it.
TEST_F(MeasureEndToEnd, WatchdogFiringsWithValuesBetweenThemOnlyWarn)
{
    // The sensor falls silent; true once every value it sent has been taken.
    const auto fallSilent = [&]
    {
        m_pSim->SilenceStream();
        return ProcessEventsUntil([&] { return delivered.size() >= m_pSim->StreamedRecords().size(); },
                                  10000);
    };
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    for (int nSilence = 0; nSilence < 3; ++nSilence)
    {
        const std::size_t nBefore = delivered.size();
        ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= nBefore + 50; }, 10000))
            << "silence " << nSilence;
        ASSERT_TRUE(fallSilent()) << "silence " << nSilence;
        m_page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
        EXPECT_EQ(m_page.RunState().bMeasuring, 1) << "silence " << nSilence;
        EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0) << "silence " << nSilence;
        EXPECT_EQ(m_page.IsWatchdogWarned(), 1) << "silence " << nSilence;
        m_pSim->ResumeStream();
    }
    const std::size_t nBefore = delivered.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= nBefore + 50; }, 10000));
    m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
    EXPECT_FALSE(m_page.StatusFieldText().contains(QStringLiteral("Protokollfehler")))
        << m_page.StatusFieldText().toStdString();
    const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
    ASSERT_EQ(delivered.size(), sent.size());
    EXPECT_EQ(delivered, Expected(sent, true, sent.size()));
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);

    // Without a value between them, the second firing still ends the run.
    delivered.clear();
    m_host.nFinished = 0;
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 50; }, 10000));
    ASSERT_TRUE(fallSilent());
    m_page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    m_page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    EXPECT_EQ(m_page.RunState().bMeasuring, 0);
    EXPECT_TRUE(m_page.StatusFieldText().contains(QStringLiteral("Protokollfehler")))
        << m_page.StatusFieldText().toStdString();
    ASSERT_TRUE(WaitForIdle());
}

// The window's thread held up (a busy machine) while the sensor streams on: its values wait for the
// thread in the port's line, with the reader and in the thread's queue. The watchdog's timer, come
// due meanwhile, may be served before them, even twice; values on their way are no silence: the
// run goes on without a warning. Held up again and then let run as it comes, it goes on as well, and
// every value arrives in order.
TEST_F(MeasureEndToEnd, ValuesWaitingForAHeldUpWindowAreNoSilence)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 50; }, 10000));
    const int iTimeoutMs = m_link.LinkView().m_iAnswerTimeout;
    // Holds the thread, handling no event, until the sensor has streamed for longer than two
    // time-outs (at 1000 values a second, one value a millisecond) and its values wait for the link.
    const auto holdUp = [&]
    {
        const std::size_t nUntil =
            m_pSim->StreamedRecords().size() + 3 * static_cast<std::size_t>(iTimeoutMs);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((m_pSim->StreamedRecords().size() < nUntil || !m_link.COM_IsReceiveWaiting()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_link.COM_IsReceiveWaiting();
    };

    ASSERT_TRUE(holdUp());
    m_page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    m_page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    EXPECT_EQ(m_page.RunState().bMeasuring, 1);
    EXPECT_EQ(m_page.IsWatchdogWarned(), 0);
    EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);

    for (int nHoldUp = 0; nHoldUp < 2; ++nHoldUp)
    {
        const std::size_t nSent = m_pSim->StreamedRecords().size();
        ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= nSent; }, 10000)) << nHoldUp;
        ASSERT_TRUE(holdUp()) << nHoldUp;
    }
    const std::size_t nSent = m_pSim->StreamedRecords().size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= nSent; }, 10000));
    EXPECT_EQ(m_page.RunState().bMeasuring, 1);
    EXPECT_EQ(m_page.IsWatchdogWarned(), 0);
    m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
    const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
    ASSERT_EQ(delivered.size(), sent.size());
    EXPECT_EQ(delivered, Expected(sent, true, sent.size()));
}

TEST_F(MeasureEndToEnd, RefusedStartEndsWithoutStopBytes)
{
    m_pSim->SetStreamFaults({.byRefuse = 43});
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(m_pSim->StopBytesReceived(), 0);
    EXPECT_TRUE(m_page.StatusFieldText().contains(QStringLiteral("Protokollfehler")))
        << m_page.StatusFieldText().toStdString();
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
}

// A power channel in a unit of the user's own cannot be computed: Start is refused with a message
// and nothing is asked of the sensor. Auto-repeat with every picture under one name is allowed, with
// a notice that each trigger event overwrites the picture before.
TEST_F(MeasureEndToEnd, StartAndAutoRepeatTellWhatStandsInTheWay)
{
    m_host.bPowerUnitsUsable = false;
    m_page.Button(CDlgMeasureDiagram::IDC_START)->click();
    EXPECT_EQ(m_page.RunState().bMeasuring, 0);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0], LoadLangString(5399).toStdString());
    m_host.bPowerUnitsUsable = true;

    auto* pAutoRepeat = m_page.findChild<QCheckBox*>(QStringLiteral("1341"));
    ASSERT_NE(pAutoRepeat, nullptr);
    pAutoRepeat->setChecked(false);
    pAutoRepeat->click();
    EXPECT_EQ(m_host.messages.size(), 1u) << "pictures under their own names";
    pAutoRepeat->click();
    m_host.bPicturesUnderOneName = true;
    pAutoRepeat->click();
    ASSERT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_host.messages[1], LoadLangString(5427).toStdString());
    EXPECT_TRUE(pAutoRepeat->isChecked());
    pAutoRepeat->click();
    EXPECT_EQ(m_host.messages.size(), 2u) << "unchecking says nothing";
}

// The same end on a sensor whose line is not the maker's interface (an RS-485 converter): the user
// is asked to switch the sensor off and on, and it is searched again; the note stays until the
// next start.
class MeasureEndToEndOnAnRs485Line : public MeasureEndToEnd
{
protected:
    MeasureEndToEndOnAnRs485Line() { m_strDescription = "USB-RS485 converter"; }
};

TEST_F(MeasureEndToEndOnAnRs485Line, WatchdogEndReconnectsTheSensor)
{
    // A sensor interface of its own, not an amplifier, as the sensor says.
    ASSERT_EQ(m_link.LinkView().m_aSensor[0].m_byDeviceKind, 0);
    m_pSim->SetStreamFaults({.byRefuse = 43});
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    // A loaded machine may take its time over the two watchdog periods.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_host.nFinished > 0; }, 30000))
        << "status '" << m_page.StatusFieldText().toStdString() << "', measuring "
        << int(m_page.RunState().bMeasuring);
    EXPECT_EQ(m_page.IsProtocolErrorNoted(), 1)
        << "port '" << GetPortDetailArray().GetDisplayNameOf(m_link.LinkView().m_strConnectedPort) << "'";
    EXPECT_EQ(m_host.nReconnects, 1);
    const std::string strAsk = LoadLangString(5377).toStdString();
    EXPECT_NE(std::find(m_host.messages.begin(), m_host.messages.end(), strAsk), m_host.messages.end());
}

// Polled on an RS-485 line, a period without a value ends the run; but an answer that has come and
// waits for the window's thread (held up on a busy machine) is no silence: the tick takes it first.
TEST_F(MeasureEndToEndOnAnRs485Line, AnAnswerWaitingForAHeldUpWindowIsNoSilence)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate10PerSecond, true));
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 2; }, 10000));
    // Nothing was taken since the tick before; the answer to the next request is on its way.
    m_host.bValuesArrived = false;
    const std::size_t nDelivered = delivered.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_link.COM_IsReceiveWaiting(); }, 10000));
    ASSERT_TRUE(m_link.COM_RequestSingleShot());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_link.COM_IsReceiveWaiting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(m_link.COM_IsReceiveWaiting());
    m_page.OnMultimediaTimerTick();
    EXPECT_EQ(m_page.RunState().bMeasuring, 1);
    EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
    m_host.bValuesArrived = true;
    EXPECT_TRUE(ProcessEventsUntil([&] { return delivered.size() > nDelivered; }, 10000));
    m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
}

// Polled at 10/s: the page's tick asks every period and each answer the link waits for is one
// value. (On a loaded machine the last request may still be unanswered when the run ends, so the
// count is bounded, not exact.)
TEST_F(MeasureEndToEnd, PolledMeasurementDeliversTheAnsweredValues)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate10PerSecond, true));
    EXPECT_TRUE(m_page.IsMultimediaTimerRunning());
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 4; }, 10000));
    m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
    EXPECT_FALSE(m_page.IsMultimediaTimerRunning());
    ASSERT_TRUE(WaitForIdle());

    size_t nRequests = 0;
    const std::vector<SSimRequest> requests = m_pSim->Requests();
    for (std::size_t i = m_nSetUpRequests; i < requests.size(); ++i)
        nRequests += requests[i].byCode == 'A' ? 1 : 0;
    EXPECT_GE(delivered.size(), 4u);
    EXPECT_LE(delivered.size(), nRequests);
    for (const SDelivery& d : delivered)
        EXPECT_EQ(d, (SDelivery{1234, 1500}));
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(m_pSim->StopBytesReceived(), 0);
}

// A healthy polled run on the maker's interface goes on as long as the user lets it: each value
// re-arms the receive watchdog for two periods and the answer time-out, so no value comes too late
// for it. After five seconds (several periods at 1/sek) it has warned of nothing, not ended, and
// taken every answer the sensor gave. At 1/sek a period is long enough that only a watchdog too
// short or left unarmed warns; at 10/sek a held-up machine may warn, so only the end is judged.
TEST_F(MeasureEndToEnd, HealthyPolledRunsNeitherWarnNorEndAndRecordEveryValue)
{
    struct SCase
    {
        const char* pszRate;
        int iRateIndex;
        std::size_t nMinValues;
        bool bJudgeWarnings;
    };
    const auto valuesAsked = [&](std::size_t nFrom)
    {
        const std::vector<SSimRequest> requests = m_pSim->Requests();
        return static_cast<std::size_t>(std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(nFrom),
                                                      requests.end(),
                                                      [](const SSimRequest& r) { return r.byCode == 'A'; }));
    };
    for (const SCase& c :
         {SCase{"1/sek", kRate1PerSecond, 6, true}, SCase{"10/sek", kRate10PerSecond, 50, false}})
    {
        SCOPED_TRACE(c.pszRate);
        delivered.clear();
        m_host.nFinished = 0;
        const std::size_t nRequestsBefore = m_pSim->Requests().size();
        ASSERT_NO_FATAL_FAILURE(StartAt(c.iRateIndex, true));
        const auto tStart = std::chrono::steady_clock::now();
        bool bWarned = false;
        // Five seconds at least, then until every value asked for has been taken (between two ticks).
        // That moment passes with the next request, which the simulator may note before the wait
        // looks again: once seen, it counts.
        bool bSeen = false;
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                bWarned = bWarned || m_page.IsWatchdogWarned() != 0;
                bSeen = bSeen || m_host.nFinished > 0 ||
                        (std::chrono::steady_clock::now() - tStart >= std::chrono::seconds(5) &&
                         delivered.size() >= c.nMinValues && delivered.size() == valuesAsked(nRequestsBefore));
                return bSeen;
            },
            30000))
            << delivered.size() << " values of " << valuesAsked(nRequestsBefore);
        EXPECT_EQ(m_host.nFinished, 0);
        EXPECT_EQ(m_page.RunState().bMeasuring, 1);
        EXPECT_FALSE(c.bJudgeWarnings && bWarned) << m_page.StatusFieldText().toStdString();
        m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(m_page.IsProtocolErrorNoted(), 0);
        EXPECT_EQ(delivered.size(), valuesAsked(nRequestsBefore));
        for (const SDelivery& d : delivered)
            EXPECT_EQ(d, (SDelivery{1234, 1500}));
    }
}

// A sensor held up before the start of a polled run on the maker's interface never answers: the
// watchdog armed by the start ends the run after its warning, with the notice that no values came.
TEST_F(MeasureEndToEnd, PolledRunOfASensorHeldBeforeTheStartEndsWithTheNotice)
{
    m_pSim->HoldAnswers();
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate10PerSecond, true));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_host.nFinished > 0; }, 10000))
        << "status '" << m_page.StatusFieldText().toStdString() << "'";
    EXPECT_EQ(m_page.RunState().bMeasuring, 0);
    EXPECT_FALSE(m_page.IsMultimediaTimerRunning());
    EXPECT_TRUE(delivered.empty());
    const std::string strNotice = LoadLangString(5376).toStdString();
    EXPECT_NE(std::find(m_host.messages.begin(), m_host.messages.end(), strNotice), m_host.messages.end());
}

// A request sent into the stream ends it; the sensor answers it and the link goes on in the state
// the request chose.
TEST_F(MeasureEndToEnd, RequestSentIntoTheStreamIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 50; }, 10000));
    // The control signal switched on while the stream runs, as the measure page does.
    ASSERT_TRUE(m_link.COM_ControlSignalOnStreaming());
    // The acknowledgement switches the control signal on and starts a new stream.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_pSim->StreamsStarted() == 2 && m_pSim->StreamedRecords().size() > 20 &&
                   m_link.LinkView().m_bStreamStarted == 1;
        },
        10000))
        << "streams " << m_pSim->StreamsStarted() << ", records " << m_pSim->StreamedRecords().size()
        << ", started " << m_link.LinkView().m_bStreamStarted << ", state " << m_link.COM_GetState()
        << ", run ends " << m_host.nFinished;
    EXPECT_EQ(m_page.RunState().iCtrlSignal, 1);
    bool bControlOn = false;
    m_pSim->WithSensor([&](CSimSensor& rSensor) { bControlOn = rSensor.ControlSignal(); });
    EXPECT_TRUE(bControlOn);
    m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(WaitForIdle());
}

// The measure page on a link whose port the test feeds: the records arrive exactly as the test
// hands them in, so the page's watchdog can be shown any number of them.
class MeasurePageOnFedPort : public TLinkOnRecordingPort<CMeasureFrame>
{
protected:
    void SetUp() override
    {
        link.TerSend_SetAddresses(0x01, 0xFF);
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
        frame.bQuietValues = true;
        page.SetHost(&host);
        ASSERT_TRUE(page.Create(&parent));
        frame.pPage = &page;
        ASSERT_NO_FATAL_FAILURE(ConnectSensor());
    }
    void TearDown() override
    {
        page.StopMultimediaTimer();
        TLinkOnRecordingPort::TearDown();
    }

    // n records of channel A with the sequence bytes the sensor would send next, in chunks of a
    // port read. Stream records go on the wire as they are: no frame start, no doubled 0x02.
    void ReceiveRecords(int n)
    {
        for (int i = 0; i < n; ++i, ++m_nSent)
        {
            const int iValue = 1000 + m_nSent % 500;
            Receive(std::string{static_cast<char>(m_nSent & 0xFF), static_cast<char>((iValue >> 8) & 0xFF),
                                static_cast<char>(iValue & 0xFF)});
        }
    }

    QWidget parent;
    CDlgMeasureDiagram page;
    CTestHost host{link, &frame, frame, page};
    int m_nSent = 0;
};

// Values that came between two firings of the watchdog end the silence it warned of, however many
// they are: 256 of them bring the 8-bit sequence byte back to where it stood at the warning. Only a
// firing with no value since the warning ends the run.
TEST_F(MeasurePageOnFedPort, AnyNumberOfValuesAfterAWarningEndTheSilence)
{
    frame.iRateIndex = kRate1000PerSecond;
    frame.aiChannelActive[0] = 1;
    frame.aiChannelActive[1] = 0;
    ASSERT_TRUE(page.Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
    page.Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_EQ(page.RunState().bMeasuring, 1);
    ASSERT_EQ(link.COM_GetState(), ZM_START_MEASURE_SOSM);
    Receive(Ack());
    ASSERT_EQ(link.LinkView().m_bStreamStarted, 1);
    ReceiveRecords(10);

    for (const int nBetween : {256, 1, 512, 255})
    {
        page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
        ASSERT_EQ(page.IsWatchdogWarned(), 1) << "before " << nBetween;
        const int nBefore = link.LinkView().m_nRecordCount;
        ReceiveRecords(nBetween);
        ASSERT_GE(link.LinkView().m_nRecordCount - nBefore, nBetween) << "the records were taken";
        page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
        EXPECT_EQ(page.RunState().bMeasuring, 1) << nBetween << " values between the firings";
        EXPECT_EQ(page.IsProtocolErrorNoted(), 0) << nBetween << " values between the firings";
        EXPECT_EQ(host.nFinished, 0) << nBetween << " values between the firings";
        ReceiveRecords(1);
    }
    page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    EXPECT_EQ(page.RunState().bMeasuring, 0);
    EXPECT_TRUE(page.StatusFieldText().contains(QStringLiteral("Protokollfehler")))
        << page.StatusFieldText().toStdString();
    EXPECT_EQ(host.nFinished, 1);
}

// A line that goes on delivering bytes that never form a value (here a stream out of step that
// keeps coming): such records do not put the watchdog off, and bytes on their way do so only for a
// few looks without a value; then it warns and ends the run as for a silent line.
TEST_F(MeasurePageOnFedPort, BytesThatNeverFormValuesStillEndTheRun)
{
    frame.iRateIndex = kRate1000PerSecond;
    frame.aiChannelActive[0] = 1;
    frame.aiChannelActive[1] = 0;
    page.Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_EQ(page.RunState().bMeasuring, 1);
    Receive(Ack());
    ReceiveRecords(10);
    // A record out of step breaks the stream off.
    Receive(std::string{static_cast<char>((m_nSent + 99) & 0xFF), 0x12, 0x34});
    ASSERT_EQ(link.LinkView().m_bMeasureActive, 0);
    const int nRecords = link.LinkView().m_nRecordCount;

    CRecordingPort::InQueue() = 64; // the line always holds more
    int nLooks = 0;
    for (; nLooks < 40 && page.RunState().bMeasuring != 0; ++nLooks)
    {
        // More records out of step: taken off the line, none an answer that puts the watchdog off.
        frame.armed.clear();
        Receive(std::string{static_cast<char>((m_nSent + 100 + nLooks) & 0xFF), 0x12, 0x34});
        EXPECT_FALSE(frame.IsArmed(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG)) << nLooks;
        page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
    }
    EXPECT_EQ(link.LinkView().m_nRecordCount, nRecords) << "nothing was taken from the noise";
    EXPECT_EQ(page.RunState().bMeasuring, 0) << nLooks << " looks";
    EXPECT_LE(nLooks, 8);
    EXPECT_TRUE(page.StatusFieldText().contains(QStringLiteral("Protokollfehler")))
        << page.StatusFieldText().toStdString();
    EXPECT_EQ(host.nFinished, 1);
}

// During the calibration's acquisition the page's tick sends a value request only when the link
// asks for one, and takes the request back.
TEST_F(MeasureEndToEnd, CalibrationTickRequestsValuesOnlyWhenAsked)
{
    // A phase begins asking for a value; the page's own timer is stopped so that only the ticks
    // below run (no events are handled in between, so no answer comes back either).
    m_link.COM_StartRawCalibAcquisition(ECalibPhase::Zero);
    m_page.StopMultimediaTimer();
    ASSERT_EQ(m_link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
    ASSERT_EQ(m_link.LinkView().m_iCalibValueRequest, 1);
    m_page.OnMultimediaTimerTick();
    EXPECT_EQ(m_link.LinkView().m_iCalibValueRequest, 0);
    m_page.OnMultimediaTimerTick(); // not asked: nothing is sent
    m_page.OnMultimediaTimerTick();
    // A request written after the ticks comes second: the ticks sent exactly one.
    std::string strStatus;
    m_link.TerSend_BuildStatusLong(strStatus);
    ASSERT_TRUE(m_link.COM_WriteToMainPort(strStatus));
    ASSERT_TRUE(m_pSim->WaitForRequests(m_nSetUpRequests + 2, std::chrono::seconds(5)));
    const std::vector<SSimRequest> all = m_pSim->Requests();
    ASSERT_EQ(all.size(), m_nSetUpRequests + 2);
    const std::vector<SSimRequest> requests(all.begin() + static_cast<std::ptrdiff_t>(m_nSetUpRequests),
                                            all.end());
    EXPECT_EQ(requests[0].byCode, 'A');
    EXPECT_EQ(requests[1].byCode, 'B');
    EXPECT_EQ(m_link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
}

// An angle zeroing asked for on the page is served by the next polled tick in place of a value
// request: the zeroing goes to the sensor. During a run the channel processing's offsets go
// with it; otherwise the zeroing is handed on for the angle at the next run's start.
TEST_F(MeasureEndToEnd, PolledTickHandsOnTheAngleZeroingOutsideARun)
{
    for (const bool bDuringRun : {true, false})
    {
        SCOPED_TRACE(bDuringRun ? "during a run" : "no run");
        if (bDuringRun)
        {
            ASSERT_NO_FATAL_FAILURE(StartAt(kRate1PerSecond, true));
        }
        // Only the tick below runs.
        m_page.StopMultimediaTimer();
        m_host.abAngleZeroAtStart = {0, 0};
        m_page.RunState().abAngleSupported[0] = 1;
        m_page.OnBnClickedAngleZero();
        m_page.RunState().abAngleZeroRequest[0] = 1; // as the page's options ask for it
        m_page.OnMultimediaTimerTick();
        EXPECT_EQ(m_link.COM_GetState(), ZM_SET_ANGLE_TO_ZERO) << "the zeroing went out";
        EXPECT_EQ(m_page.RunState().abAngleZeroRequest[0], 0) << "served once";
        EXPECT_EQ(m_host.abAngleZeroAtStart[0], bDuringRun ? 0 : 1);
        EXPECT_EQ(m_host.abAngleZeroAtStart[1], 0);
        if (bDuringRun)
        {
            m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
            ASSERT_TRUE(WaitForIdle());
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_link.COM_GetState() == ZM_STOP_MEASURE; }, 10000));
        }
    }
}

// The diagram records the run: the page's start begins the diagram's recording through its
// recording-start hook, and every value the channels received lands in the curve store, in order.
// The store starts small, so its curves are handed over to the chart while the view refreshes.
TEST_F(MeasureEndToEnd, DiagramStoresExactlyTheValuesTheChannelsReceived)
{
    CAFormDiagram form;
    form.resize(640, 400);
    form.OnInitialUpdate(nullptr);
    const std::array<uint8_t, kChannelCount> abUsed{1, 1, 0, 0, 0, 0};
    bool bDiagramPrepared = false;
    m_page.SetRecordingStartHook([&] { bDiagramPrepared = PrepareDiagramRecording(form, abUsed, 1000); });
    m_frame.pDiagram = &form;
    m_frame.onChannelValues = [&](EChannelValueUpdate)
    {
        delivered.push_back({m_link.LinkView().m_aiRawValue[0], m_link.LinkView().m_aiRawValue[1]});
        form.AddSample({static_cast<double>(m_link.LinkView().m_aiRawValue[0]),
                        static_cast<double>(m_link.LinkView().m_aiRawValue[1]), 0, 0, 0, 0},
                       false, abUsed, 3);
    };

    ASSERT_NO_FATAL_FAILURE(StartAt(kRate1000PerSecond, true));
    ASSERT_TRUE(bDiagramPrepared);
    ASSERT_TRUE(form.IsRecordingRunning()) << "the link's start began the recording";
    // About two seconds of stream; a run that ends early (the watchdog, a broken sequence) ends the
    // wait at once and says how far it came.
    ASSERT_TRUE(ProcessEventsUntil([&] { return delivered.size() >= 3000 || m_host.nFinished > 0; }, 60000));
    ASSERT_GE(delivered.size(), 3000u) << "records sent " << m_pSim->StreamedRecords().size() << ", run ends "
                                       << m_host.nFinished << ", status '"
                                       << m_page.StatusFieldText().toStdString() << "'";
    m_page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(WaitForIdle());
    form.UpdateView(EViewRefresh::Final);
    m_frame.pDiagram = nullptr;

    const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
    ASSERT_EQ(delivered, Expected(sent, true, sent.size()));
    CDataManager& store = *form.GraphWnd()->DataManager();
    ASSERT_EQ(store.getCount(0), static_cast<int>(delivered.size()));
    ASSERT_EQ(store.getCount(1), static_cast<int>(delivered.size()));
    EXPECT_GT(store.GetCapacity(0), 1000) << "the curves grew during the run";
    int nMismatches = 0;
    for (std::size_t i = 0; i < delivered.size(); ++i)
    {
        const DATAPOINT& a = store.GetCurveData(0)[i];
        const DATAPOINT& b = store.GetCurveData(1)[i];
        if (a.fY != delivered[i].iA || b.fY != delivered[i].iB || a.fX != b.fX)
            ++nMismatches;
    }
    EXPECT_EQ(nMismatches, 0);
    EXPECT_EQ(form.GraphWnd()->GetCurvePointCount(0), static_cast<int>(delivered.size()))
        << "the final refresh shows every point";
}

// Polled, the page asks every period whether or not the answer before has come. One answer late by
// more than a period leaves two answers for the one the link waits for; the second comes while the
// link is back at rest. It is a value of the run, taken as it comes, whether the run then goes on,
// falls silent (the watchdog ends it) or is stopped (the watchdog ends it after the stop); so is an
// answer that comes after the stop, before the end. An answer that comes after the end stays out.
TEST_F(MeasurePageOnFedPort, PolledAnswersThatCameBeforeTheEndAreValuesOfTheRun)
{
    enum class EEnd
    {
        SensorFallsSilent,
        StopThenAnswers,
    };
    struct SCase
    {
        const char* pszName;
        EEnd eEnd;
    };
    const auto answer = [](int iValue)
    {
        std::string strData(9, '\0');
        strData[4] = static_cast<char>(iValue >> 8); // channel A, high byte first
        strData[5] = static_cast<char>(iValue & 0xFF);
        return SensorReply('A', strData);
    };
    std::vector<int> values;
    frame.onChannelValues = [&](EChannelValueUpdate) { values.push_back(link.LinkView().m_aiRawValue[0]); };
    frame.iRateIndex = kRate10PerSecond;
    frame.aiChannelActive[0] = 1;
    frame.aiChannelActive[1] = 1;
    for (const SCase& c : {SCase{"the sensor falls silent", EEnd::SensorFallsSilent},
                           SCase{"stopped, then the answers come", EEnd::StopThenAnswers}})
    {
        SCOPED_TRACE(c.pszName);
        values.clear();
        host.nFinished = 0;
        page.Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_EQ(page.RunState().bMeasuring, 1);
        page.OnMultimediaTimerTick(); // the first answer is late: the second request goes out
        Receive(answer(101));
        if (c.eEnd == EEnd::StopThenAnswers)
            page.Button(CDlgMeasureDiagram::IDC_STOP)->click();
        Receive(answer(102));
        if (c.eEnd == EEnd::SensorFallsSilent)
        {
            EXPECT_EQ(values, (std::vector<int>{101, 102})) << "taken as it came";
            page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
            page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
        }
        else
            page.RunTimerStep(TMR_MD_RECEIVE_WATCHDOG);
        EXPECT_EQ(page.RunState().bMeasuring, 0);
        EXPECT_EQ(host.nFinished, 1);
        EXPECT_EQ(values, (std::vector<int>{101, 102}));
        Receive(answer(103)); // an answer the sensor still owed to the ended run
        EXPECT_EQ(values, (std::vector<int>{101, 102}));
    }
}

} // namespace
