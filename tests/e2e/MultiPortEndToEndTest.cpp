// A multi-sensor interface, simulated on one pseudo-terminal per sub-unit, through the real port
// library: the link opens a port manager per sub-unit, maps the sub-units to channel slots by
// their sensor indices, makes the others slaves of the first, starts them together and assembles
// their records into rounds that reach the frame one round at a time.

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "measure/ProcessMonitor.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "link/ComPort.h"
#include "link/ComPortOwner.h"
#include "link/ILinkMultiPortFrame.h"
#include "link/SensorWriteBack.h"
#include "protocol/TervikSend.h"
#include "base/LangStrings.h"
#include "tests/e2e/MeasurePageHost.h"
#include "tests/e2e/SimulatedPorts.h"
#include "testsupport/LinkFakes.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/protocol/HexBytes.h"
#include "tests/ports/FakeSysfs.h"
#include "tests/shell/TempXdgHome.h"
#include "tools/sensorsim/SimHub.h"

using namespace std::chrono_literals;

namespace
{
// Keeps every delivered round as the four raw channel values.
class CRoundFrame : public ILinkMultiPortFrame, public ILinkValueSink
{
public:
    bool IsP1Possible() override { return false; }
    bool IsP2Possible() override { return false; }
    int CountAvailablePowerChannels() override { return 0; }
    void MarkP2Available() override {}
    bool IsStoppedByTrigger() override { return false; }
    bool IsMultiPortSyncError() override { return bSyncError; }
    void SetMultiPortSyncError(bool b) override { bSyncError = b; }
    bool IsStartTriggerArmed() override { return false; }
    void TakeLinkValues(const SLinkValues& sValues) override
    {
        if (sValues.eKind == EChannelValueUpdate::Streamed)
            rounds.push_back(sValues.aiRawValue);
    }
    void ResetChannelValues() override {}
    uint32_t GetConnectionRowColour(int) override { return 0; }

    std::vector<std::array<int, 4>> rounds;
    bool bSyncError = false;
};

// The recording frame, with the real measure page in place of its own stand-in when a test has one.
class CPageFrame : public CRecordingLinkFrame
{
public:
    CDlgMeasureDiagram* pPage = nullptr;
    ILinkMeasureDiagram* GetMeasureDiagramPage() override
    {
        return pPage != nullptr ? pPage : CRecordingLinkFrame::GetMeasureDiagramPage();
    }
};

class MultiPortEndToEnd : public ::testing::Test
{
protected:
    // nUnits sub-units; abyIndex the sensor index each reports. prepare runs on the started
    // interface before the link searches it (a test's changes to what the sub-units store);
    // searched runs once the search has connected the first sub-unit, before the activation.
    void Open(int nUnits, std::vector<uint8_t> abyIndex, SSimHubSettings settings = {},
              const std::function<void()>& prepare = {}, const std::function<void()>& searched = {})
    {
        settings.nUnits = nUnits;
        settings.abySensorIndex = abyIndex;
        m_pHub = std::make_unique<CSimHub>(settings);
        std::string error;
        ASSERT_TRUE(m_pHub->Start(&error)) << error;
        if (prepare)
            prepare();

        std::vector<SSimulatedPort> ports;
        for (int i = 0; i < nUnits; ++i)
            ports.push_back({m_pHub->PortPath(i)});
        const std::vector<CPortDetailsEx> listed = ListSimulatedPorts(m_sysfs, ports);
        // The diagnostic page lists the sub-units' ports in their order.
        m_frame.portCombo.clear();
        for (const CPortDetailsEx& rEntry : listed)
        {
            ASSERT_FALSE(rEntry.m_strPortName.empty());
            m_frame.portCombo.push_back(rEntry.m_strDisplayName);
        }

        m_link.COM_AttachMainFrame(&m_frame);
        m_link.COM_SetTimerHost(&m_frame);
        m_link.COM_AttachMultiPortFrame(&m_rounds);
        m_link.COM_AttachValueSink(&m_rounds);
        m_link.COM_CreatePortManager(&m_owner);

        // The search finds every sub-unit compatible and reads it, and the first one is connected
        // and read again; the frame's steps run as soon as they are armed (every sub-unit answers,
        // so no probe waits for its no-answer time).
        m_link.COM_StartSearch(4);
        ASSERT_TRUE(RunUntil(
            [&]
            {
                m_frame.FirePause(m_link);
                for (unsigned uId : {TMR_MF_SEARCH_OPEN_PORT, TMR_MF_CHECK_INTERFACE, TMR_MF_SEARCH_STEP,
                                     TMR_MF_SEARCH_TEST_PORT, TMR_MF_SEARCH_DONE, TMR_MF_CONNECT})
                    m_frame.Fire(TIMER_WND_MAIN_FRAME, uId, [&] { m_link.COM_RunFrameTimerStep(uId); });
                m_frame.Fire(TIMER_WND_MAIN_FRAME, TMR_MF_SENSOR_READY,
                             [&] { m_link.COM_SetState(ZM_STOP_MEASURE); });
                return Called("EnableControlsAfterScan") && Called(Call("SetSensorInitDone", 1)) &&
                       m_link.COM_GetState() == ZM_STOP_MEASURE && !m_link.COM_IsPaused();
            },
            30000))
            << "state " << m_link.COM_GetState() << ", compatible " << m_link.LinkView().m_nCompatibleFound;
        ASSERT_EQ(m_link.LinkView().m_nCompatibleFound, nUnits);
        if (searched)
            searched();

        // The activation as the frame runs it once the user has chosen the interface: every row of
        // the connection list marked active, four attempts, each opening at most one port.
        const std::string strActive = LoadLangString(5125).toStdString();
        ASSERT_EQ(m_frame.rows.size(), static_cast<std::size_t>(nUnits));
        for (auto& rRow : m_frame.rows)
            rRow.strStatus = strActive;
        m_link.COM_RestartPortActivation();
        for (int iAttempt = 0; iAttempt < 4; ++iAttempt)
            m_link.COM_OpenNextPort(iAttempt);
        ASSERT_EQ(m_link.LinkView().m_nCountActivePorts, nUnits);
        m_link.COM_MapHubSensorIndex();
        m_link.TerSend_SetAddresses(1, 0xFF);
        m_frame.calls.clear();
    }

    bool Called(const std::string& strCall) const
    {
        return std::find(m_frame.calls.begin(), m_frame.calls.end(), strCall) != m_frame.calls.end();
    }

    void TearDown() override
    {
        m_link.COM_ReleasePortManagers();
        if (m_pHub)
            m_pHub->Stop();
        ForgetSimulatedPorts();
    }

    static bool RunUntil(const std::function<bool()>& done, int iMs = 10000)
    {
        return ProcessEventsUntil(done, iMs);
    }

    // Broadcast, slaves acknowledge, the master starts the stream. Records of a stream that was
    // just stopped may still be on their way and spoil an acknowledgement; the measure page then
    // sends the broadcast again, and so does this.
    void StartStream()
    {
        bool bAcknowledged = false;
        for (int iTry = 0; iTry < 5 && !bAcknowledged; ++iTry)
        {
            m_frame.calls.clear();
            if (m_frame.pPage != nullptr)
                m_frame.pPage->SetMultiSensorReady(0);
            m_link.COM_SendSlaveBroadcast();
            bAcknowledged = RunUntil(
                [&] {
                    return std::count(m_frame.calls.begin(), m_frame.calls.end(), "EndMultiSensorWait") >= 1 ||
                           (m_frame.pPage != nullptr && m_frame.pPage->IsMultiSensorReady() != 0);
                },
                3000);
        }
        ASSERT_TRUE(bAcknowledged);
        // The start as the measure page gives it, at the rate whose code the sensors' start
        // request carries unless told otherwise (25: a round every 5 ms).
        m_frame.iRateIndex = 6;
        m_link.COM_ApplyRateIndex();
        m_link.COM_StartMeasurement();
        ASSERT_EQ(m_link.COM_GetState(), ZM_4xS_START_SSOSM);
        ASSERT_EQ(m_link.LinkView().m_bMeasureActive, 1);
    }

    void StopStream()
    {
        m_link.COM_StopMultiPortStream();
        ASSERT_TRUE(m_pHub->WaitForStreamEnd(30s));
    }

    // Round r holds, in channel slot k, the value of the sub-unit reporting index k + 1.
    void ExpectRoundsInStep(const std::vector<uint8_t>& abyIndex, std::size_t nRounds)
    {
        ASSERT_GE(m_rounds.rounds.size(), nRounds);
        for (std::size_t r = 0; r < nRounds; ++r)
            for (std::size_t u = 0; u < abyIndex.size(); ++u)
            {
                const std::size_t k = abyIndex[u] - 1u;
                ASSERT_EQ(m_rounds.rounds[r][k], CSimHub::ValueOf(static_cast<int>(u), static_cast<int>(r)))
                    << "round " << r << " sub-unit " << u;
            }
    }

    CFakeSysfs m_sysfs;
    CPageFrame m_frame;
    CComPort m_link;
    CComPortOwner m_owner{m_link};
    CRoundFrame m_rounds;
    std::unique_ptr<CSimHub> m_pHub;
};

// Two and four sub-units, each on a link of its own.
class MultiPortEndToEndOfSize : public MultiPortEndToEnd, public ::testing::WithParamInterface<int>
{
};

TEST_P(MultiPortEndToEndOfSize, SubUnitsStreamInStepAndEveryRoundReachesTheChannels)
{
    const int nUnits = GetParam();
    // Port order differs from the sensor indices: the indices decide the channel slots.
    const std::vector<uint8_t> abyIndex =
        nUnits == 2 ? std::vector<uint8_t>{2, 1} : std::vector<uint8_t>{3, 1, 4, 2};
    ASSERT_NO_FATAL_FAILURE(Open(nUnits, abyIndex));
    ASSERT_NO_FATAL_FAILURE(StartStream());
    ASSERT_TRUE(RunUntil([&] { return m_rounds.rounds.size() >= 400; }));
    ASSERT_NO_FATAL_FAILURE(StopStream());
    ExpectRoundsInStep(abyIndex, 400);
    EXPECT_TRUE(m_frame.messages.empty());
    EXPECT_EQ(m_link.LinkView().m_bMeasureActive, 0);
    // Only the slaves heard the broadcast; only the master the start.
    for (int u = 0; u < nUnits; ++u)
    {
        const auto requests = m_pHub->Requests(u);
        const bool bBroadcast = std::any_of(requests.begin(), requests.end(), [](const SSimRequest& r) {
            return r.byCode == 'Z' && r.data == std::string("\x04" "A", 2);
        });
        EXPECT_EQ(bBroadcast, u != 0) << u;
    }
}

INSTANTIATE_TEST_SUITE_P(TwoAndFour, MultiPortEndToEndOfSize, ::testing::Values(2, 4));

TEST_F(MultiPortEndToEnd, LostRecordIsRepaired)
{
    const std::vector<uint8_t> abyIndex{1, 2};
    ASSERT_NO_FATAL_FAILURE(Open(2, abyIndex));
    m_pHub->LoseRecord(1, 100);
    ASSERT_NO_FATAL_FAILURE(StartStream());
    ASSERT_TRUE(RunUntil([&] { return m_rounds.rounds.size() >= 300; }));
    ASSERT_NO_FATAL_FAILURE(StopStream());
    // The values are linear in the round, so the mean of the neighbours is the lost value itself.
    ExpectRoundsInStep(abyIndex, 300);
    EXPECT_EQ(std::count(m_frame.calls.begin(), m_frame.calls.end(), "SetMissingValueCount(1,-1)"), 1);
    EXPECT_TRUE(m_frame.messages.empty());
}

TEST_F(MultiPortEndToEnd, OutOfStepRecordStopsTheMeasurementAndKeepsTheValues)
{
    const std::vector<uint8_t> abyIndex{1, 2, 3};
    ASSERT_NO_FATAL_FAILURE(Open(3, abyIndex));
    m_pHub->SendOutOfStep(2, 150);
    ASSERT_NO_FATAL_FAILURE(StartStream());
    ASSERT_TRUE(RunUntil([&] { return m_link.LinkView().m_bMeasureActive == 0; }));
    // The stop bytes reached every sub-unit.
    ASSERT_TRUE(m_pHub->WaitForStreamEnd(30s));
    ASSERT_EQ(m_frame.messages.size(), 1u);
    EXPECT_EQ(m_frame.messages[0], LoadLangString(5497).toStdString());
    EXPECT_TRUE(m_rounds.bSyncError);
    // The frame hears why the run ended, once.
    EXPECT_EQ(m_frame.runEnds, std::vector<ERunEnd>{ERunEnd::ProtocolError});
    // The rounds delivered before the broken one are in step. How many there are depends on how
    // far the other ports' readers had got when the broken record arrived, so only the upper end
    // is fixed.
    EXPECT_LE(m_rounds.rounds.size(), 150u);
    ExpectRoundsInStep(abyIndex, m_rounds.rounds.size());

    // The set stays usable: the next broadcast and start stream again.
    m_rounds.rounds.clear();
    m_frame.messages.clear();
    ASSERT_NO_FATAL_FAILURE(StartStream());
    ASSERT_TRUE(RunUntil([&] { return m_rounds.rounds.size() >= 100; }))
        << "rounds " << m_rounds.rounds.size() << " active " << int(m_link.LinkView().m_bMeasureActive)
        << " state " << m_link.COM_GetState() << " messages " << m_frame.messages.size() << " sync "
        << m_rounds.bSyncError << " started " << int(m_link.LinkView().m_bStreamStarted) << " rx "
        << m_link.LinkView().m_aPortRx[0].Length() << "/" << m_link.LinkView().m_aPortRx[1].Length() << "/"
        << m_link.LinkView().m_aPortRx[2].Length();
    ASSERT_NO_FATAL_FAILURE(StopStream());
    EXPECT_TRUE(m_frame.messages.empty());
    EXPECT_EQ(m_frame.runEnds.size(), 1u) << "a stop by the user is no break-off";
}

constexpr std::size_t FRAME_TO_BLOCK = 6; // frame byte n is byte n - 6 of a stored block

// The sensor's reply to a block read, as the link receives it.
std::string ReadReply(CSimSensor& rSensor, uint8_t byBlock)
{
    return rSensor.ReadBlockReply(byBlock);
}

std::vector<uint8_t> BlocksWritten(const std::vector<SSimRequest>& requests)
{
    std::vector<uint8_t> blocks;
    for (const SSimRequest& request : requests)
        if (request.byCode == TERSEND_WRITE_BLOCK && !request.data.empty())
            blocks.push_back(static_cast<uint8_t>(request.data[0]));
    return blocks;
}

// At the close, each sub-unit gets the blocks whose settings changed for its own channel: a limit
// on channel A for the first, a low-pass frequency of channel B's sensor for the second. The
// sub-units otherwise keep what the page holds (no trigger, no diagram axis).
TEST_F(MultiPortEndToEnd, ClosingWritesEachSensorItsOwnChangedBlocks)
{
    ASSERT_NO_FATAL_FAILURE(Open(2, {1, 2}));
    CSensorWriteBack writeBack(m_link);
    m_frame.pWriteBack = &writeBack;
    std::array<std::string, 2> astrStatorBefore;
    std::array<std::string, 2> astrRotorBefore;
    for (int u = 0; u < 2; ++u)
        m_pHub->WithUnit(u,
                         [&](CSimSensor& rSensor)
                         {
                             std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value();
                             block[11 - FRAME_TO_BLOCK] = static_cast<char>(0xC0);
                             block[12 - FRAME_TO_BLOCK] = static_cast<char>(0xE0);
                             block[13 - FRAME_TO_BLOCK] = 0; // no power channel settings
                             CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
                             rSensor.StoreBlock(TERSEND_BLOCKNR_ROTOR_OPERATION, block);
                             astrStatorBefore[static_cast<std::size_t>(u)] =
                                 rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
                             astrRotorBefore[static_cast<std::size_t>(u)] = block;
                             writeBack.StoreStatorOperationBlock(ReadReply(rSensor, TERSEND_BLOCKNR_STATOR_OPERATION), u);
                             writeBack.StoreRotorUserCalibBlock(ReadReply(rSensor, TERSEND_BLOCKNR_ROTOR_CALIB_USER), u);
                             writeBack.StoreRotorOperationBlock(ReadReply(rSensor, TERSEND_BLOCKNR_ROTOR_OPERATION), u);
                         });
    m_frame.asLimit[0].iChannel = 0;
    m_frame.asLimit[0].bHasLower = true;
    m_frame.asLimit[0].dLower = 2.0;
    m_frame.aaiLowPass[1][0] = 300;

    m_link.COM_SetState(ZM_SAVE_SW_CONFIG2_START);
    writeBack.Start();
    ASSERT_TRUE(RunUntil([&] { return m_link.LinkView().m_bWriteBackDone != 0; }));

    for (int u = 0; u < 2; ++u)
    {
        SCOPED_TRACE(u);
        EXPECT_EQ(BlocksWritten(m_pHub->Requests(u)), std::vector<uint8_t>{TERSEND_BLOCKNR_STATOR_OPERATION});
        m_pHub->WithUnit(u,
                         [&](CSimSensor& rSensor)
                         {
                             const std::string strStator = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
                             const std::string& strBefore = astrStatorBefore[static_cast<std::size_t>(u)];
                             std::vector<std::size_t> differ;
                             for (std::size_t n = 7; n <= 33; ++n)
                                 if (strStator[n - FRAME_TO_BLOCK] != strBefore[n - FRAME_TO_BLOCK])
                                     differ.push_back(n);
                             // Limit 1 lower 2.0 (bytes 23..26) or low-pass A 300 Hz (bytes 19, 20).
                             const std::vector<std::size_t> expected =
                                 u == 0 ? std::vector<std::size_t>{23, 24, 25, 26} : std::vector<std::size_t>{19, 20};
                             EXPECT_EQ(differ, expected);
                             EXPECT_EQ(rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value(),
                                       astrRotorBefore[static_cast<std::size_t>(u)]);
                         });
    }
}

TEST_F(MultiPortEndToEnd, ProcessMonitorCountsWhileHiddenAndArtificialValuesReachTheChannels)
{
    const std::vector<uint8_t> abyIndex{1, 2};
    ASSERT_NO_FATAL_FAILURE(Open(2, abyIndex));
    QWidget parent;
    CDlgMeasureDiagram page;
    CTestHost host{m_link, &m_frame, m_frame, page};
    page.SetHost(&host);
    {
        const CTempXdgHome home; // the settings name no developer
        ASSERT_TRUE(page.Create(&parent));
    }
    m_frame.pPage = &page;
    struct SDetach
    {
        CPageFrame& rFrame;
        ~SDetach() { rFrame.pPage = nullptr; }
    } detach{m_frame};
    m_pHub->LoseRecord(1, 100);
    ASSERT_NO_FATAL_FAILURE(StartStream());
    ASSERT_TRUE(RunUntil([&] { return m_rounds.rounds.size() >= 300; }));
    ASSERT_NO_FATAL_FAILURE(StopStream());
    ExpectRoundsInStep(abyIndex, 300);

    EXPECT_TRUE(page.ProcessMonitor()->isHidden());
    EXPECT_EQ(page.MonitorValue(CDlgMeasureDiagram::MON_MISSING, 1), 1);
    EXPECT_EQ(page.MonitorValue(CDlgMeasureDiagram::MON_MISSING, 0), 0);
    EXPECT_EQ(page.findChild<QLabel*>("1382")->text(), "1");
    EXPECT_GE(page.MonitorValue(CDlgMeasureDiagram::MON_MAX_RECEIVE, 0), 3);
    EXPECT_EQ(page.findChild<QLabel*>("1401")->text(),
              QString::number(page.MonitorValue(CDlgMeasureDiagram::MON_MAX_RECEIVE, 0)));

    // The artificial values: every channel counts the rounds from 0, whatever the sensors measure.
    page.ProcessMonitor()->Box(CProcessMonitor::IDC_ARTIFICIAL)->click();
    ASSERT_EQ(m_link.LinkView().m_bArtificialValues, 1);
    m_rounds.rounds.clear();
    ASSERT_NO_FATAL_FAILURE(StartStream());
    ASSERT_TRUE(RunUntil([&] { return m_rounds.rounds.size() >= 200; }));
    ASSERT_NO_FATAL_FAILURE(StopStream());
    for (std::size_t r = 0; r < 200; ++r)
    {
        ASSERT_EQ(m_rounds.rounds[r][0], static_cast<int>(r)) << r;
        ASSERT_EQ(m_rounds.rounds[r][1], static_cast<int>(r)) << r;
    }
    EXPECT_TRUE(m_frame.messages.empty());
}

// The search connects the first sub-unit of an interface alone and only then has the ports grouped
// and the others opened. From its acceptance on, the measuring page offers neither Start nor the
// trigger's arming, and its busy LED says why: a run now would stream from the first alone.
TEST_F(MultiPortEndToEnd, TheFirstSensorOfAnInterfaceOffersNoStartBeforeTheOthersFollow)
{
    QWidget parent;
    CDlgMeasureDiagram page;
    CTestHost host{m_link, &m_frame, m_frame, page};
    page.SetHost(&host);
    {
        const CTempXdgHome home;
        ASSERT_TRUE(page.Create(&parent));
    }
    struct SDetach
    {
        CPageFrame& rFrame;
        ~SDetach() { rFrame.pPage = nullptr; }
    } detach{m_frame};
    // Not shown: the page's state is read, never painted (the raster engine fills large areas on
    // pooled threads whose hand-overs the thread checker cannot see).
    m_frame.nSupportedPorts = 2;
    ASSERT_NO_FATAL_FAILURE(Open(
        2, {1, 2}, {}, [&] { m_frame.pPage = &page; },
        [&]
        {
            ASSERT_TRUE(m_frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_STOP_PORT_FOR_DIAGNOSTIC))
                << "the ports are grouped next";
            EXPECT_EQ(m_link.LinkView().m_nCountActivePorts, 1);
            EXPECT_NE(page.IsSensorActive(), 0);
            EXPECT_FALSE(page.Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
            EXPECT_FALSE(page.Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled());
            EXPECT_TRUE(page.IsBusyLedShown());
            // A start asked for otherwise than by the button (the window's key, the next run of a
            // trigger series) waits the same.
            page.OnBnClickedStart();
            EXPECT_EQ(page.RunState().bMeasuring, 0) << "started before the other sensors follow";
        }));
}

// The receive watchdog counts no silence while values are on their way to the link: bytes a
// further sub-unit sent, not yet taken because the window's thread is held up, count as well as
// the first sub-unit's.
TEST_F(MultiPortEndToEnd, BytesOfAFurtherSensorNotYetTakenAreOnTheirWay)
{
    ASSERT_NO_FATAL_FAILURE(Open(2, {1, 2}));
    ASSERT_TRUE(RunUntil([&] { return !m_link.COM_IsReceiveWaiting(); }));
    // Only the second sub-unit is asked (the slave request); no event is handled while its answer
    // comes, as when the window's thread is busy.
    m_link.COM_SendSlaveBroadcast();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!m_link.COM_IsReceiveWaiting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(m_link.COM_IsReceiveWaiting()) << "the second sensor's answer is not counted";
    EXPECT_TRUE(RunUntil([&] { return m_link.LinkView().m_nSlaveAckCount >= 1; }));
}

// An interface that goes while its sensors are on their way to being active channels takes its
// activation with it: a single sensor connected next waits for no further sensor.
TEST_F(MultiPortEndToEnd, ASingleSensorAfterAnInterfaceThatWentWaitsForNoOtherSensor)
{
    QWidget parent;
    CDlgMeasureDiagram page;
    CTestHost host{m_link, &m_frame, m_frame, page};
    page.SetHost(&host);
    {
        const CTempXdgHome home;
        ASSERT_TRUE(page.Create(&parent));
    }
    page.SetSensorActive(1);
    page.SetInterfaceActivation(true);
    ASSERT_TRUE(page.IsBusyLedShown()) << "the interface's further sensors are awaited";

    page.ResetMeasurementState();
    page.SetSensorActive(1);
    page.SetMultiSensorReady(0);
    EXPECT_FALSE(page.IsBusyLedShown()) << "the gone interface's activation is still awaited";
}

// A new low-pass filter for the second sensor of an interface: only its sub-unit gets the filters
// and the restart, and once it is back the link is ready again, with no transfer left pending (the
// frame refuses every page switch while one is).
TEST_F(MultiPortEndToEnd, ANewLowPassFilterGoesToItsSensorAndTheLinkIsReadyAfterItsRestart)
{
    SSimHubSettings settings;
    settings.bAnnounceRestart = true;
    // Each sub-unit's block as the connection reads it, with a limit only the first one holds; the
    // first one's is read last (by the connection's initialisation).
    std::array<std::string, 2> astrBefore;
    const auto prepare = [&]
    {
        for (int u : {1, 0})
            m_pHub->WithUnit(u, [&](CSimSensor& rSensor) {
                std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
                if (u == 0)
                    block[23 - FRAME_TO_BLOCK] = 0x40;
                CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
                rSensor.StoreBlock(TERSEND_BLOCKNR_STATOR_OPERATION, block);
                astrBefore[static_cast<std::size_t>(u)] = block;
            });
    };
    ASSERT_NO_FATAL_FAILURE(Open(2, {1, 2}, settings, prepare));
    m_pHub->WithUnit(0, [&](CSimSensor& rSensor) {
        ASSERT_EQ(ToHex(m_link.LinkView().m_strRawStatorOperation),
                  ToHex(ReadReply(rSensor, TERSEND_BLOCKNR_STATOR_OPERATION)));
    });
    m_link.COM_SetState(ZM_STOP_MEASURE);
    m_frame.aaiLowPass[1][0] = 300;
    m_frame.aaiLowPass[1][1] = 30;
    ASSERT_TRUE(m_link.COM_WriteLowPassFilter(1));
    EXPECT_EQ(m_link.LinkView().m_bBlockTransferPending, 1);
    ASSERT_TRUE(RunUntil([&] { return m_frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_LOWPASS_RESTART); }));
    ASSERT_TRUE(m_frame.Fire(TIMER_WND_MAIN_FRAME, TMR_MF_LOWPASS_RESTART,
                             [&] { m_link.COM_RunWriteTimerStep(TMR_MF_LOWPASS_RESTART); }));
    ASSERT_TRUE(RunUntil(
        [&] {
            return m_link.COM_GetState() == ZM_STOP_MEASURE && m_link.LinkView().m_bBlockTransferPending == 0;
        }))
        << "state " << m_link.COM_GetState() << " pending " << int(m_link.LinkView().m_bBlockTransferPending);

    const auto restarts = [&](int u)
    {
        const auto requests = m_pHub->Requests(u);
        return std::count_if(requests.begin(), requests.end(),
                             [](const SSimRequest& r) { return r.byCode == TERSEND_RESTART; });
    };
    EXPECT_EQ(restarts(0), 0);
    EXPECT_EQ(restarts(1), 1);
    EXPECT_TRUE(BlocksWritten(m_pHub->Requests(0)).empty());
    for (int u = 0; u < 2; ++u)
        m_pHub->WithUnit(u, [&](CSimSensor& rSensor) {
            SCOPED_TRACE(u);
            const std::string strStator = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
            const std::string& strBefore = astrBefore[static_cast<std::size_t>(u)];
            std::vector<std::size_t> differ;
            for (std::size_t n = 11; n <= 33; ++n) // past the time stamp
                if (strStator[n - FRAME_TO_BLOCK] != strBefore[n - FRAME_TO_BLOCK])
                    differ.push_back(n);
            // Low-pass A 300 Hz (bytes 19, 20) and B 30 Hz (21, 22), high byte first.
            const std::vector<std::size_t> expected =
                u == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{19, 20, 21, 22};
            EXPECT_EQ(differ, expected);
            if (u == 1)
            {
                EXPECT_EQ(static_cast<uint8_t>(strStator[19 - FRAME_TO_BLOCK]) * 256 +
                              static_cast<uint8_t>(strStator[20 - FRAME_TO_BLOCK]), 300);
                EXPECT_EQ(static_cast<uint8_t>(strStator[21 - FRAME_TO_BLOCK]) * 256 +
                              static_cast<uint8_t>(strStator[22 - FRAME_TO_BLOCK]), 30);
            }
        });
    EXPECT_TRUE(m_frame.messages.empty());
}

} // namespace
