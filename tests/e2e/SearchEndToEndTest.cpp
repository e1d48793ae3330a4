// The sensor search and the connection end to end: simulated sensors on pseudo-terminals, listed
// by the real port library, probed and read by the real link through its main port manager. The
// frame's and the pages' timer steps run on the real timer host with shortened delays; a probe
// that the test knows cannot be answered (a stalled sensor, a sensor at another rate) has its
// no-answer timer fired as soon as the probe has reached it, so silence costs no waiting.

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "ports/MemoryKeyValueStore.h"
#include "ports/PortDetailArray.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ComPortOwner.h"
#include "link/ComPortTimerHost.h"
#include "base/LangStrings.h"
#include "tests/e2e/SimulatedPorts.h"
#include "testsupport/LinkFakes.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/ports/FakeSysfs.h"
#include "tests/protocol/HexBytes.h"
#include "tools/sensorsim/SensorSimulator.h"

using namespace std::chrono_literals;

namespace
{
const char* const INTERFACE = "Tervik USB sensor interface port";

// The frame stand-in whose diagnostic page lists the ports the port library sees now.
class CListingFrame : public CRecordingLinkFrame
{
public:
    void FillPortCombo() override
    {
        calls.push_back("FillPortCombo");
        RefreshPortList();
        portCombo.clear();
        for (const auto& entry : GetPortDetailArray().GetEntries())
            if (entry.m_bPresent && entry.m_strPortName.rfind("COM", 0) == 0)
                portCombo.push_back(entry.m_strDisplayName);
    }
};

// Real timers, a tenth of their delay; the no-answer timer waits for the test's verdict instead,
// and the search watchdog and the status answer's wait are fired by hand.
class CShortTimerHost : public CLinkTimerHost
{
public:
    CShortTimerHost(CComPort& rLink, StepHandler stepHandler)
        : CLinkTimerHost(rLink, std::move(stepHandler)), m_rLink(rLink)
    {
    }
    void SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs) override
    {
        if (eWindow == ELinkTimerWindow::MainFrame && uId == TMR_MF_SEARCH_NO_ANSWER)
        {
            // One more probe went to the port under test.
            const int iIndex = m_rLink.LinkView().m_iScanIndex;
            if (iIndex >= 0 && iIndex < CComPort::SCAN_RECORDS)
                ++m_probes[m_rLink.LinkView().m_aPortAkt[static_cast<std::size_t>(iIndex)].m_strName];
            uDelayMs = 10000;
        }
        else if ((eWindow == ELinkTimerWindow::SensorConnection && uId == TMR_SC_SEARCH_WATCHDOG) ||
                 (eWindow == ELinkTimerWindow::MeasureDiagram && uId == TMR_MD_DEFERRED_STEP) ||
                 (eWindow == ELinkTimerWindow::MainFrame && uId == TMR_MF_BAUDRATE_SET_CLOSE) ||
                 (eWindow == ELinkTimerWindow::Link && uId == TMR_LINK_CHAIN_ANSWER))
            // The search watchdog, the status wait, the close after a restart request and the wait
            // for a chain answer: the tests fire them by hand. The close empties the port's queues,
            // so it must not come before the sensor has read the restart request; a chain answer
            // may take its time on a busy machine.
            uDelayMs = 10000;
        else
            uDelayMs = std::max(1u, uDelayMs / 10);
        if (eWindow == ELinkTimerWindow::MainFrame)
        {
            ++m_armings[uId];
            if (uId == m_uHeld)
                uDelayMs = 10000;
        }
        CLinkTimerHost::SetTimer(eWindow, uId, uDelayMs);
    }
    // The frame's timer uId, once armed, waits until the test moves on (0: none held).
    void Hold(unsigned uId) { m_uHeld = uId; }
    // How often the frame's timer uId has been armed.
    std::size_t Armings(unsigned uId) const
    {
        const auto it = m_armings.find(uId);
        return it != m_armings.end() ? it->second : 0;
    }
    // Probes written to a port (its no-answer timer armed after each).
    std::size_t Probes(const std::string& strName) const
    {
        const auto it = m_probes.find(strName);
        return it != m_probes.end() ? it->second : 0;
    }

private:
    CComPort& m_rLink;
    std::map<std::string, std::size_t> m_probes;
    std::map<unsigned, std::size_t> m_armings;
    unsigned m_uHeld = 0;
};

struct SPortUnderTest
{
    std::unique_ptr<CSensorSimulator> pSim;
    std::string strDescription;
    bool bStalled = false;
    std::string strLink;
    std::string strName; // the port library's text, "COM<n>   description"
};

class SearchEndToEnd : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_link.COM_CloseMainPortOnly();
        for (auto& rPort : m_ports)
            rPort.pSim->Stop();
        ForgetSimulatedPorts();
    }

    // Adds a simulated sensor; call before ListPorts.
    CSensorSimulator& AddSensor(const SSimSensorSettings& settings,
                                const std::string& strDescription = INTERFACE, bool bStalled = false)
    {
        SPortUnderTest port;
        port.pSim = std::make_unique<CSensorSimulator>(settings);
        // Listed by a link of its own: a pulled sensor's terminal number may come back as another
        // test's terminal, its link never does.
        std::string error;
        const std::string strLink = m_sysfs.DevRoot() + "/sensor" + std::to_string(m_ports.size());
        EXPECT_TRUE(port.pSim->Start(&error, strLink)) << error;
        port.strLink = strLink;
        if (bStalled)
            port.pSim->Stall();
        port.strDescription = strDescription;
        port.bStalled = bStalled;
        m_ports.push_back(std::move(port));
        return *m_ports.back().pSim;
    }

    // The sensors' terminals as the only ports, in the order they were added; the link's main
    // port manager made on them.
    void ListPorts()
    {
        std::vector<SSimulatedPort> ports;
        for (const auto& rPort : m_ports)
            ports.push_back({rPort.strLink, rPort.strDescription});
        const std::vector<CPortDetailsEx> listed = ListSimulatedPorts(m_sysfs, ports);
        for (std::size_t i = 0; i < m_ports.size(); ++i)
            m_ports[i].strName = listed[i].m_strDisplayName;

        m_link.COM_AttachMainFrame(&m_frame);

        m_link.COM_AttachValueSink(&m_frame);
        m_link.COM_SetTimerHost(&m_host);
        m_link.COM_CreatePortManager(&m_owner);
    }

    SPortUnderTest* PortNamed(const std::string& strName)
    {
        for (auto& rPort : m_ports)
            if (rPort.strName == strName)
                return &rPort;
        return nullptr;
    }

    const SPortRecord* RecordOf(const SPortUnderTest& rPort) const
    {
        for (const SPortRecord& rRecord : m_link.LinkView().m_aPortAkt)
            if (rRecord.m_strName == rPort.strName)
                return &rRecord;
        return nullptr;
    }

    // The probe of the port under test has reached a sensor that will not answer it.
    bool ProbeUnanswered()
    {
        if (!m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_NO_ANSWER))
            return false;
        const int iIndex = m_link.LinkView().m_iScanIndex;
        const SPortRecord* pRecord = iIndex >= 0 && iIndex < CComPort::SCAN_RECORDS
                                         ? &m_link.LinkView().m_aPortAkt[static_cast<std::size_t>(iIndex)]
                                         : nullptr;
        SPortUnderTest* pPort = pRecord != nullptr ? PortNamed(pRecord->m_strName) : nullptr;
        if (pPort == nullptr)
            return true;
        // Only once the sensor has heard the latest probe: fired earlier, the search would close the
        // port before the probe arrives.
        const auto requests = pPort->pSim->Requests();
        const auto nHeard = static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(),
                          [](const SSimRequest& r) { return r.byCode == TERSEND_STATUS_LONG; }));
        const auto itOther = m_otherStatusRequests.find(pPort->strName);
        const std::size_t nOther = itOther != m_otherStatusRequests.end() ? itOther->second : 0;
        if (nHeard < nOther + m_host.Probes(pPort->strName))
            return false;
        const SSimSensorSettings settings = Settings(*pPort->pSim);
        return pPort->bStalled ||
               (settings.iBaudRate != 0 && settings.iBaudRate != m_link.LinkView().m_iCurrentBaud) ||
               (settings.byAddress != 1 && !settings.bAnswerEveryAddress);
    }

    static SSimSensorSettings Settings(CSensorSimulator& rSim)
    {
        SSimSensorSettings settings;
        rSim.WithSensor([&settings](CSimSensor& sensor) { settings = sensor.Settings(); });
        return settings;
    }

    // Runs the user-interface thread until done() holds, firing the no-answer timer of probes that
    // cannot be answered.
    bool RunUntil(const std::function<bool()>& done, int iMs = 15000)
    {
        return ProcessEventsUntil(
            [&]
            {
                if (ProbeUnanswered())
                    m_host.Fire(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_NO_ANSWER);
                return done();
            },
            iMs);
    }

    // What the search left behind, for a failure's message.
    // The search has ended with nothing found: the start-up dialog says so, nothing is left to
    // connect, and no port stays open; the only port's record holds iPortState.
    void ExpectNothingFound(int iPortState)
    {
        ASSERT_TRUE(RunUntil(
            [this]
            {
                return Called("ShowSensorNotFound") &&
                       !m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_DONE) &&
                       !m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_CONNECT);
            }))
            << Dump();
        EXPECT_EQ(RecordOf(m_ports[0])->m_iState, iPortState);
        EXPECT_EQ(m_link.LinkView().m_nCompatibleFound, 0);
        EXPECT_FALSE(m_link.COM_IsMainPortOpen());
    }

    std::string Dump() const
    {
        std::string str = "state " + std::to_string(m_link.COM_GetState()) + ", scan index " +
                          std::to_string(m_link.LinkView().m_iScanIndex) + ", paused " +
                          std::to_string(m_link.COM_IsPaused()) + "\n";
        for (const auto& rPort : m_ports)
        {
            const SPortRecord* pRecord = RecordOf(rPort);
            str += rPort.strName + ": " + (pRecord ? std::to_string(pRecord->m_iState) : "-") + ", " +
                   std::to_string(rPort.pSim->Requests().size()) + " requests\n";
        }
        for (const auto& strCall : m_frame.calls)
            str += strCall + " ";
        return str;
    }

    bool Called(const std::string& strCall) const
    {
        return std::find(m_frame.calls.begin(), m_frame.calls.end(), strCall) != m_frame.calls.end();
    }

    // The search has ended and the connection update has run.
    bool SearchAndUpdateDone() const { return Called("EnableControlsAfterScan"); }
    // An initialisation has finished and the connection is complete (sensor-ready timer armed).
    bool Connected()
    {
        return m_link.LinkView().m_bInitCompleted != 0 && m_link.COM_GetState() == ZM_STOP_MEASURE &&
               m_link.LinkView().m_nCountActivePorts == 1 &&
               !m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SENSOR_READY);
    }

    // What the frame and the pages do when their timers expire.
    void Step(ELinkTimerWindow eWindow, unsigned uId)
    {
        if (eWindow == ELinkTimerWindow::MainFrame)
        {
            if (uId == TMR_MF_SENSOR_READY)
                m_link.COM_SetState(ZM_STOP_MEASURE);
            else
                m_link.COM_RunFrameTimerStep(uId);
        }
        else if (eWindow == ELinkTimerWindow::MeasureDiagram)
            m_link.COM_RunMeasureDiagramTimerStep(uId);
        else if (eWindow == ELinkTimerWindow::SensorConnection && uId == TMR_SC_SEARCH_WATCHDOG)
            m_host.SetTimer(ELinkTimerWindow::MainFrame, TMR_MF_START_SEARCH, 1000);
    }

    // The frame a sensor at bySensor answers a read of block byBlock with, from its stored block.
    static std::string StoredBlockAnswer(CSensorSimulator& rSim, uint8_t byBlock, uint8_t bySensor = 1)
    {
        std::string strBlock;
        rSim.WithSensor([&](CSimSensor& sensor) { strBlock = sensor.StoredBlock(byBlock).value_or(""); });
        return CSimSensor::Frame(TERSEND_READ_BLOCK, 0xFF, bySensor,
                                 std::string(1, static_cast<char>(byBlock)) + strBlock);
    }

    // Status requests a port heard that were no probes (an initialisation's), so only probes are
    // matched against the probes written.
    std::map<std::string, std::size_t> m_otherStatusRequests;
    CFakeSysfs m_sysfs;
    std::vector<SPortUnderTest> m_ports;
    CListingFrame m_frame;
    CComPort m_link;
    CComPortOwner m_owner{m_link};
    CShortTimerHost m_host{m_link, [this](ELinkTimerWindow eWindow, unsigned uId) { Step(eWindow, uId); }};
};

TEST_F(SearchEndToEnd, SearchMarksEachPortAndConnectsTheOneCompatibleSensor)
{
    AddSensor({}, INTERFACE, true); // silent
    SSimSensorSettings old;
    old.byStatorRev = 5;
    AddSensor(old, "Generic serial port"); // answers, not compatible
    SSimSensorSettings fast;
    fast.iBaudRate = 230400;
    CSensorSimulator& rFast = AddSensor(fast); // compatible, at 230400 only
    SSimSensorSettings second;
    second.byAddress = 2;
    AddSensor(second); // at bus address 2: the probe asks address 1
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();

    const SPortRecord* pSilent = RecordOf(m_ports[0]);
    const SPortRecord* pOld = RecordOf(m_ports[1]);
    const SPortRecord* pFast = RecordOf(m_ports[2]);
    const SPortRecord* pSecond = RecordOf(m_ports[3]);
    ASSERT_TRUE(pSilent && pOld && pFast && pSecond);
    EXPECT_EQ(pSilent->m_iState, PORT_REC_NO_ANSWER);
    EXPECT_EQ(pOld->m_iState, PORT_REC_NOT_COMPATIBLE);
    EXPECT_EQ(pFast->m_iState, PORT_REC_CONNECTED);
    EXPECT_EQ(pSecond->m_iState, PORT_REC_NO_ANSWER);
    EXPECT_EQ(pFast->m_iBaud, 230400);
    EXPECT_EQ(pOld->m_iBaud, 115200);
    EXPECT_EQ(m_link.LinkView().m_nCompatibleFound, 1);

    // The rates are remembered per port number; a silent port has none.
    const auto NumberOf = [](const std::string& strName) { return std::stoi(strName.substr(3)); };
    EXPECT_EQ(m_link.COM_RememberedBaud(NumberOf(m_ports[2].strName)), 230400);
    EXPECT_EQ(m_link.COM_RememberedBaud(NumberOf(m_ports[1].strName)), 115200);
    EXPECT_LT(m_link.COM_RememberedBaud(NumberOf(m_ports[0].strName)), 0);

    // The silent sensors heard the probe at both standard rates; the fast one at 115200 first.
    for (int i : {0, 3})
        EXPECT_EQ(m_ports[static_cast<std::size_t>(i)].pSim->Requests().size(), 2u) << i;

    // The connection list shows every port by its display name.
    ASSERT_EQ(m_frame.rows.size(), 4u);
    const std::string strFastNumber = m_ports[2].strName.substr(0, m_ports[2].strName.find(' '));
    const std::string strOldNumber = m_ports[1].strName.substr(0, m_ports[1].strName.find(' '));
    bool bFastRow = false;
    bool bOldRow = false;
    for (const auto& row : m_frame.rows)
    {
        bFastRow |=
            row.strDisplay == "Tervik USB   [" + strFastNumber + "]" && row.iState == PORT_REC_CONNECTED;
        bOldRow |= row.strDisplay == "Generic serial port   [" + strOldNumber + "]";
    }
    EXPECT_TRUE(bFastRow);
    EXPECT_TRUE(bOldRow);

    // The fast sensor was read twice: by the search (state 25) and by the initialisation, each in
    // the chain's order, the initialisation after its status request and before its value request.
    const auto requests = rFast.Requests();
    std::vector<std::string> kinds;
    for (const auto& r : requests)
        kinds.push_back(
            std::string(1, static_cast<char>(r.byCode)) +
            (r.byCode == TERSEND_READ_BLOCK ? std::to_string(static_cast<uint8_t>(r.data[0])) : ""));
    const std::vector<std::string> chain = {"D0", "D1", "D2", "D3", "D128", "D129", "D130", "D131"};
    std::vector<std::string> expected = {"B", "B"}; // probes at 115200 (not heard) and 230400
    expected.insert(expected.end(), chain.begin(), chain.end());
    expected.push_back("B");
    expected.insert(expected.end(), chain.begin(), chain.end());
    expected.push_back("A");
    EXPECT_EQ(kinds, expected);
    // Exact bytes of the requests to bus address 1.
    ASSERT_GE(requests.size(), 11u);
    EXPECT_EQ(ToHex(requests[2].frame), "02 44 01 FF 01 00 45 58");
    EXPECT_EQ(ToHex(requests[10].frame), "02 42 01 FF 00 42 0A");

    // The sensor record is what the sensor stores.
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawStatorHeader), ToHex(StoredBlockAnswer(rFast, 0x00)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawStatorHardware), ToHex(StoredBlockAnswer(rFast, 0x01)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawStatorOperation), ToHex(StoredBlockAnswer(rFast, 0x02)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawSwConfig), ToHex(StoredBlockAnswer(rFast, 0x03)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawRotorHeader), ToHex(StoredBlockAnswer(rFast, 0x80)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawFactoryCalib), ToHex(StoredBlockAnswer(rFast, 0x81)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawUserCalib), ToHex(StoredBlockAnswer(rFast, 0x82)));
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawRotorOperation), ToHex(StoredBlockAnswer(rFast, 0x83)));
    const SSensorRecord& rSensor = m_link.LinkView().m_aSensor[0];
    EXPECT_EQ(rSensor.m_iSerialNumber, 123456);
    EXPECT_EQ(rSensor.m_iRotorSerialNumber, 654321);
    EXPECT_EQ(rSensor.m_byHeaderByteA, 0); // a plain single sensor
    EXPECT_EQ(rSensor.m_chQuantityA, 'D');
    EXPECT_DOUBLE_EQ(rSensor.m_dFullScaleA, 500.0);
    EXPECT_EQ(rSensor.m_strUnitA, "N·m");
    EXPECT_EQ(rSensor.m_iStatorHeaderVerdict, 0);
    EXPECT_EQ(rSensor.m_iRotorOperationVerdict, 0);
    EXPECT_TRUE(m_link.COM_IsMainPortOpen());
    EXPECT_EQ(m_link.LinkView().m_strActivePort, m_ports[2].strName);
    EXPECT_TRUE(Called("CheckSensorRecordVersions"));
}

TEST_F(SearchEndToEnd, ASensorAnsweringFromAddressTwoIsReadAtThatAddress)
{
    SSimSensorSettings settings;
    settings.byAddress = 2;
    settings.bAnswerEveryAddress = true;
    CSensorSimulator& rSim = AddSensor(settings);
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    const SPortRecord* pRecord = RecordOf(m_ports[0]);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_iState, PORT_REC_CONNECTED);
    EXPECT_EQ(pRecord->m_byAddress, 2);
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_bySensorAddress, 2);
    // Every block request after the probe went to address 2 (doubled on the wire, whole here).
    const auto requests = rSim.Requests();
    ASSERT_GT(requests.size(), 2u);
    EXPECT_EQ(requests[0].byDest, 1);
    for (std::size_t i = 1; i < requests.size(); ++i)
    {
        EXPECT_EQ(requests[i].byDest, 2) << i;
        EXPECT_TRUE(requests[i].bCheckOk) << i;
    }
    EXPECT_EQ(ToHex(m_link.LinkView().m_strRawRotorOperation), ToHex(StoredBlockAnswer(rSim, 0x83, 2)));
}

TEST_F(SearchEndToEnd, AnInconsistentDeviceIsMarkedNotCompatibleAndTheSearchGoesOn)
{
    AddSensor({}); // compatible, probed last
    SSimSensorSettings bad;
    bad.bStatorRotorMismatch = true;
    bad.byStatorRev = 7;
    AddSensor(bad);
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    EXPECT_EQ(RecordOf(m_ports[1])->m_iState, PORT_REC_NOT_COMPATIBLE);
    // Its row names it by the type it reported.
    EXPECT_EQ(RecordOf(m_ports[1])->m_sSensor.m_byStatorRev, 7);
    EXPECT_EQ(RecordOf(m_ports[0])->m_iState, PORT_REC_CONNECTED);
    EXPECT_EQ(m_link.LinkView().m_nCompatibleFound, 1);
    ASSERT_FALSE(m_frame.messages.empty());
    EXPECT_EQ(m_frame.messages[0], "Device error [Stator ID versus type class].");
}

// The only device that answered as compatible turns out inconsistent: the search has found nothing.
TEST_F(SearchEndToEnd, AnInconsistentDeviceAloneLeavesTheSearchWithNothingFound)
{
    SSimSensorSettings bad;
    bad.bStatorRotorMismatch = true;
    AddSensor(bad);
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    ASSERT_NO_FATAL_FAILURE(ExpectNothingFound(PORT_REC_NOT_COMPATIBLE));
}

// Of two compatible sensors, the one on the port used last time is connected, whichever it is.
// Two sensors have serial numbers of their own (one serial number is one interface's sub-units).
class SearchWithTwoSensors : public SearchEndToEnd, public ::testing::WithParamInterface<int>
{
};

TEST_P(SearchWithTwoSensors, TheSensorOnTheRememberedPortIsConnected)
{
    AddSensor({});
    SSimSensorSettings second;
    second.iSerialNumber = 654321;
    AddSensor(second);
    ASSERT_NO_FATAL_FAILURE(ListPorts());
    const auto uRemembered = static_cast<std::size_t>(GetParam());
    m_link.COM_SetLastUsedPort(m_ports[uRemembered].strName); // as the profile remembers it

    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    EXPECT_EQ(m_link.LinkView().m_nCompatibleFound, 2);
    EXPECT_EQ(RecordOf(m_ports[uRemembered])->m_iState, PORT_REC_CONNECTED);
    EXPECT_EQ(RecordOf(m_ports[1 - uRemembered])->m_iState, PORT_REC_COMPATIBLE);
    EXPECT_EQ(m_link.LinkView().m_strActivePort, m_ports[uRemembered].strName);
}

INSTANTIATE_TEST_SUITE_P(EitherPort, SearchWithTwoSensors, ::testing::Values(0, 1));

// A search begun anew as the last one ends (a device change settling as the search for the lost
// sensor finds it again) is the only one left: the sensor is connected once, at its end, and
// nothing of the earlier search follows that connection.
TEST_F(SearchEndToEnd, ASearchBegunAnewAsTheLastOneEndsConnectsTheSensorOnce)
{
    AddSensor({});
    ASSERT_NO_FATAL_FAILURE(ListPorts());
    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_DONE); }))
        << Dump();

    m_frame.calls.clear();
    m_link.COM_StartSearch(0);
    const auto nConnections = [this]
    { return std::count(m_frame.calls.begin(), m_frame.calls.end(), std::string("EnableControlsAfterScan")); };
    ASSERT_TRUE(RunUntil([&] { return nConnections() > 0 && Connected(); })) << Dump();
    // Whatever the earlier search had still to do has had its time.
    ASSERT_TRUE(RunUntil(
        [this]
        {
            return !m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_DONE) &&
                   !m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_CONNECT) &&
                   !m_host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_STEP) && !m_link.COM_IsPaused();
        }))
        << Dump();
    EXPECT_EQ(nConnections(), 1) << Dump();
    EXPECT_TRUE(Connected()) << Dump();
    EXPECT_TRUE(m_link.COM_IsMainPortOpen());
}

// A search begun anew while the one before it still has a step to come, whichever step that is
// (the device change that begins it comes at any moment): nothing of the earlier search is left to
// come, the new search connects the sensor once, and with the sensor gone by then nothing. For the
// next rate's step, and for the wait for a probe's answer (no late answer comes then), the sensor
// answers only at the second rate. The new
// search's own first step (it opens its first port, or, with no port listed, it ends at once) would
// hide an earlier step of the same kind: that step is taken where it is not.
struct SPendingStep
{
    const char* pszName;
    unsigned uTimer; // the frame timer of the earlier search's step to come
    bool bSensorGone;
    int iBaudRate = 0; // the only rate the sensor answers at; 0 any
};

class SearchBegunAnew : public SearchEndToEnd, public ::testing::WithParamInterface<SPendingStep>
{
};

TEST_P(SearchBegunAnew, LeavesNothingOfTheEarlierSearch)
{
    const SPendingStep& c = GetParam();
    SSimSensorSettings settings;
    settings.iBaudRate = c.iBaudRate;
    AddSensor(settings);
    ASSERT_NO_FATAL_FAILURE(ListPorts());
    m_host.Hold(c.uTimer);
    m_link.COM_StartSearch(4);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            if (m_host.IsArmed(ELinkTimerWindow::MainFrame, c.uTimer))
                return true;
            if (ProbeUnanswered())
                m_host.Fire(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_NO_ANSWER);
            return false;
        },
        15000))
        << Dump();
    m_host.Hold(0);
    if (c.bSensorGone)
    {
        m_ports[0].pSim->Stop();
        ASSERT_FALSE(std::filesystem::exists(m_ports[0].strLink));
    }
    const std::size_t nArmings = m_host.Armings(c.uTimer);

    m_frame.calls.clear();
    m_link.COM_StartSearch(0);
    // The earlier search's step is gone, unless the new search has armed its own.
    EXPECT_TRUE(!m_host.IsArmed(ELinkTimerWindow::MainFrame, c.uTimer) || m_host.Armings(c.uTimer) > nArmings)
        << Dump();
    const auto nConnections = [this]
    { return std::count(m_frame.calls.begin(), m_frame.calls.end(), std::string("EnableControlsAfterScan")); };
    // Connected: its record reads so and its port is open.
    const auto connected = [this]
    {
        const SPortRecord* pRecord = RecordOf(m_ports[0]);
        return pRecord != nullptr && pRecord->m_iState == PORT_REC_CONNECTED && m_link.COM_IsMainPortOpen();
    };
    ASSERT_TRUE(RunUntil([&] { return nConnections() > 0 && (c.bSensorGone || connected()); })) << Dump();
    // Whatever the earlier search could still have done has had its time.
    ASSERT_TRUE(RunUntil(
        [this]
        {
            for (unsigned uId : {TMR_MF_SEARCH_TEST_PORT, TMR_MF_SEARCH_OPEN_PORT, TMR_MF_CHECK_INTERFACE,
                                 TMR_MF_SEARCH_STEP, TMR_MF_SEARCH_DONE, TMR_MF_CONNECT})
                if (m_host.IsArmed(ELinkTimerWindow::MainFrame, uId))
                    return false;
            return !m_link.COM_IsPaused();
        }))
        << Dump();
    EXPECT_EQ(nConnections(), 1) << Dump();
    EXPECT_EQ(m_link.COM_IsMainPortOpen(), !c.bSensorGone) << Dump();
    EXPECT_EQ(connected(), !c.bSensorGone) << Dump();
}

INSTANTIATE_TEST_SUITE_P(
    PendingSteps, SearchBegunAnew,
    ::testing::Values(SPendingStep{"NextRate", TMR_MF_SEARCH_TEST_PORT, false, 230400},
                      SPendingStep{"OpenPortOfAPortGone", TMR_MF_SEARCH_OPEN_PORT, true},
                      SPendingStep{"NoAnswer", TMR_MF_SEARCH_NO_ANSWER, false, 230400},
                      SPendingStep{"CheckInterface", TMR_MF_CHECK_INTERFACE, false},
                      SPendingStep{"NextPort", TMR_MF_SEARCH_STEP, false},
                      SPendingStep{"SearchDone", TMR_MF_SEARCH_DONE, false},
                      SPendingStep{"Connect", TMR_MF_CONNECT, false}),
    [](const ::testing::TestParamInfo<SPendingStep>& info) { return info.param.pszName; });

TEST_F(SearchEndToEnd, ASensorUnpluggedDuringTheChainLeavesTheSearchToItsWatchdog)
{
    AddSensor({}); // probed last
    CSensorSimulator& rGone = AddSensor({});
    rGone.StallAfter(3); // the probe and two blocks are answered
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    // Pulled while its blocks are read: the chain waits for an answer that never comes.
    ASSERT_TRUE(RunUntil([&] { return rGone.Requests().size() >= 4; }));
    EXPECT_EQ(m_link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED);
    rGone.Unplug();
    ASSERT_TRUE(RunUntil([this] { return !m_link.COM_IsMainPortOpen(); }));
    EXPECT_FALSE(SearchAndUpdateDone());
    ASSERT_TRUE(m_host.IsArmed(ELinkTimerWindow::SensorConnection, TMR_SC_SEARCH_WATCHDOG));

    // The watchdog starts the search again; the pulled port is no longer listed.
    m_frame.calls.clear();
    ASSERT_TRUE(m_host.Fire(ELinkTimerWindow::SensorConnection, TMR_SC_SEARCH_WATCHDOG));
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    EXPECT_EQ(RecordOf(m_ports[0])->m_iState, PORT_REC_CONNECTED);
    EXPECT_EQ(RecordOf(m_ports[1]), nullptr);
    EXPECT_EQ(m_link.LinkView().m_nScanRecords, 1);
}

TEST_F(SearchEndToEnd, ASensorThatStallsDuringTheChainIsSearchedAgainAndFoundSilent)
{
    CSensorSimulator& rStalling = AddSensor({});
    rStalling.StallAfter(4); // the probe and three blocks are answered
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([&] { return rStalling.Requests().size() >= 5; }));
    EXPECT_EQ(m_link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED);
    EXPECT_FALSE(SearchAndUpdateDone());

    // The watchdog starts the search again; the sensor no longer answers anything.
    m_ports[0].bStalled = true;
    ASSERT_TRUE(m_host.Fire(ELinkTimerWindow::SensorConnection, TMR_SC_SEARCH_WATCHDOG));
    // Nothing found at the first search: the start-up dialog says so and nothing is connected.
    ASSERT_NO_FATAL_FAILURE(ExpectNothingFound(PORT_REC_NO_ANSWER));
}

TEST_F(SearchEndToEnd, NoStatusAnswerToTheInitialisationClosesTheUnstableConnection)
{
    CSensorSimulator& rSim = AddSensor({});
    ASSERT_NO_FATAL_FAILURE(ListPorts());
    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();

    // No status answer (a spoilt one is asked for again, see SearchWithASpoiltAnswer): the 100 ms
    // wait ends in the unstable-connection handling.
    rSim.Stall();
    const std::size_t nBefore = rSim.Requests().size();
    ASSERT_TRUE(m_link.COM_StartInit());
    ASSERT_TRUE(RunUntil([&] { return rSim.Requests().size() > nBefore; }));
    EXPECT_EQ(m_link.COM_GetState(), ZM_START_INIT);
    ASSERT_TRUE(m_host.Fire(ELinkTimerWindow::MeasureDiagram, TMR_MD_DEFERRED_STEP));
    EXPECT_FALSE(m_link.COM_IsMainPortOpen());
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(m_link.LinkView().m_strActivePort, m_link.LinkView().m_strClosedStatus);
    ASSERT_FALSE(m_frame.messages.empty());
    EXPECT_EQ(m_frame.messages.back(), LoadLangString(5292).toStdString());
    EXPECT_EQ(m_frame.rows.at(0).strStatus, LoadLangString(5126).toStdString());
}

// An initialisation broken off while it waits for the sensor's status answer, by a search (a port
// came or went, the user searches) or by its port closed after a device change, is no unstable
// connection when that wait runs out: no message, and the search that follows reads and connects
// the sensor without its port being closed under it.
TEST_F(SearchEndToEnd, AnInitialisationBrokenOffIsNoUnstableConnectionWhenItsWaitRunsOut)
{
    CSensorSimulator& rSim = AddSensor({});
    ASSERT_NO_FATAL_FAILURE(ListPorts());
    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    // Each case begins with the sensor connected and the status request of a new initialisation
    // sent to it, not yet answered.
    const struct
    {
        const char* pszWhat;
        bool bAfterDeviceChange; // else the list's refresh closes the main port
        bool bWaitEndsDuringProbe;
    } cases[] = {
        {"the list's refresh, the wait running out while the search probes", false, true},
        {"a device change, the wait running out before the search", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        rSim.Stall();
        const std::size_t nBefore = rSim.Requests().size();
        ASSERT_TRUE(m_link.COM_StartInit());
        ASSERT_TRUE(RunUntil([&] { return rSim.Requests().size() > nBefore; }));
        ASSERT_EQ(m_link.COM_GetState(), ZM_START_INIT);
        rSim.Resume();
        m_frame.calls.clear();
        if (c.bAfterDeviceChange)
            m_link.COM_ClosePortsAfterNodesChange();
        else
            m_link.COM_CloseMainPortOnly();
        if (!c.bWaitEndsDuringProbe)
            m_host.Fire(ELinkTimerWindow::MeasureDiagram, TMR_MD_DEFERRED_STEP);
        m_link.COM_StartSearch(4);
        if (c.bWaitEndsDuringProbe)
        {
            ASSERT_TRUE(RunUntil([this] { return m_link.COM_IsMainPortOpen(); })) << Dump();
            m_host.Fire(ELinkTimerWindow::MeasureDiagram, TMR_MD_DEFERRED_STEP);
        }
        EXPECT_TRUE(RunUntil(
            [this] { return SearchAndUpdateDone() && Connected() && Called(Call("SetSensorInitDone", 1)); }))
            << Dump();
        EXPECT_TRUE(m_link.COM_IsMainPortOpen());
        EXPECT_TRUE(m_frame.messages.empty()) << m_frame.messages.front();
    }
}

// A new baud rate is written to the connected sensor, which takes it at the restart that follows;
// the port is closed and searched again, silent at the old rate, and the sensor is found and
// connected at the new one.
TEST_F(SearchEndToEnd, ABaudRateChangeRestartsTheSensorAndTheLinkFindsItAtTheNewRate)
{
    SSimSensorSettings settings;
    settings.iBaudRate = 115200;
    CSensorSimulator& rSim = AddSensor(settings);
    rSim.SetRestartDelay(std::chrono::milliseconds(0));
    ASSERT_NO_FATAL_FAILURE(ListPorts());
    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    ASSERT_EQ(m_link.LinkView().m_iCurrentBaud, 115200);

    const auto StatusRequests = [&rSim]
    {
        const auto requests = rSim.Requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                      [](const SSimRequest& r) { return r.byCode == 'B'; }));
    };
    m_otherStatusRequests[m_ports[0].strName] = StatusRequests() - m_host.Probes(m_ports[0].strName);
    const std::size_t nRequestsBefore = rSim.Requests().size();
    m_frame.calls.clear();

    ASSERT_TRUE(m_link.COM_WriteBaudRate(0, 16));
    // The port closes once the sensor has heard the restart request.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const auto requests = rSim.Requests();
            return std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(nRequestsBefore),
                               requests.end(), [](const SSimRequest& r) { return r.byCode == 'K'; });
        }))
        << Dump();
    ASSERT_TRUE(m_host.Fire(ELinkTimerWindow::MainFrame, TMR_MF_BAUDRATE_SET_CLOSE));
    // Connected anew: the initialisation after the new search has ended (the calls were cleared).
    const auto reconnected = [this]
    { return SearchAndUpdateDone() && Connected() && Called(Call("SetSensorInitDone", 1)); };
    ASSERT_TRUE(RunUntil(reconnected)) << Dump();

    // The write and the restart went out at the old rate, before anything else.
    const auto requests = rSim.Requests();
    ASSERT_GT(requests.size(), nRequestsBefore + 2);
    EXPECT_EQ(requests[nRequestsBefore].byCode, 'F');
    EXPECT_EQ(requests[nRequestsBefore].data.substr(0, 2), std::string("\x02\x13", 2));
    EXPECT_EQ(static_cast<uint8_t>(requests[nRequestsBefore].data[11]), 16); // the new code
    EXPECT_EQ(requests[nRequestsBefore + 1].byCode, 'K');
    EXPECT_EQ(Settings(rSim).iBaudRate, 230400);

    // Found again at the new rate, read and connected: the link talks at 230400 now.
    const SPortRecord* pRecord = RecordOf(m_ports[0]);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->m_iState, PORT_REC_CONNECTED);
    EXPECT_EQ(pRecord->m_iBaud, 230400);
    EXPECT_EQ(m_link.LinkView().m_iCurrentBaud, 230400);
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_byBaudCode, 16);
    EXPECT_TRUE(m_link.COM_IsMainPortOpen());
    EXPECT_EQ(m_link.COM_GetState(), ZM_STOP_MEASURE);
}

// One answer of the search and the connection, in turn each one, comes with a spoilt check byte:
// it is asked for again and the sensor is connected in the end.
class SearchWithASpoiltAnswer : public SearchEndToEnd, public ::testing::WithParamInterface<int>
{
};

TEST_P(SearchWithASpoiltAnswer, TheSensorIsConnectedInTheEnd)
{
    CSensorSimulator& rSim = AddSensor({});
    rSim.CorruptReplyAt(GetParam());
    ASSERT_NO_FATAL_FAILURE(ListPorts());

    m_link.COM_StartSearch(4);
    ASSERT_TRUE(RunUntil([this] { return SearchAndUpdateDone() && Connected(); })) << Dump();
    EXPECT_EQ(RecordOf(m_ports[0])->m_iState, PORT_REC_CONNECTED);
    EXPECT_TRUE(m_frame.messages.empty());
    // The probe, the eight blocks of the search, and the status, eight blocks and values of the
    // initialisation: nineteen answers, one of them asked for twice.
    EXPECT_EQ(rSim.Requests().size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, SearchWithASpoiltAnswer, ::testing::Range(1, 20));

} // namespace
