// The multi-sensor interface's link operations with recording stand-ins: the slave broadcast, the
// channel slots from the sensor indices, the serial-number check, the frame check of a port buffer,
// the round assembly with its repair of one lost value, the synchronisation errors, the value
// answers of all ports, the write-back acknowledgements and the detector's groups.

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/LinkTestAccess.h"
#include "LinkFrames.h"
#include "LinkWithFakesTest.h"
#include "link/ILinkMultiPortFrame.h"
#include "link/MasterSlaveDetector.h"
#include "base/LangStrings.h"
#include "ports/Port.h"
#include "ports/PortList.h"
#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimHub.h"

namespace
{
// The multi-port side of the frame; it keeps the streamed rounds as the four raw channel values
// and hands every other delivery on to the recording frame.
class CMultiPortFrame : public ILinkMultiPortFrame, public ILinkValueSink
{
public:
    explicit CMultiPortFrame(CRecordingLinkFrame& rFrame) : m_rFrame(rFrame) {}

    bool IsP1Possible() override { return false; }
    bool IsP2Possible() override { return false; }
    int CountAvailablePowerChannels() override { return 0; }
    void MarkP2Available() override {}
    bool IsStoppedByTrigger() override { return bStoppedByTrigger; }
    bool IsMultiPortSyncError() override { return bSyncError; }
    void SetMultiPortSyncError(bool b) override { bSyncError = b; }
    bool IsStartTriggerArmed() override { return false; }
    void TakeLinkValues(const SLinkValues& sValues) override
    {
        if (sValues.eKind == EChannelValueUpdate::Streamed)
            rounds.push_back(sValues.aiRawValue);
        else
            m_rFrame.TakeLinkValues(sValues);
    }
    void ResetChannelValues() override { m_rFrame.ResetChannelValues(); }
    uint32_t GetConnectionRowColour(int iRow) override
    {
        return iRow < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(iRow)] : 0;
    }

    std::vector<std::array<int, 4>> rounds;
    std::vector<uint32_t> colours;
    bool bStoppedByTrigger = false;
    bool bSyncError = false;

private:
    CRecordingLinkFrame& m_rFrame;
};

std::string Record(int iSequence, int iValue)
{
    const auto u = static_cast<uint16_t>(iValue);
    return Bytes({iSequence & 0xFF, u >> 8, u & 0xFF});
}

// One port of the test's port list: a sub-unit of a simulated interface (the simulator's own, not
// started: no pseudo-terminal), or silent. What the link writes to it while it is open is answered
// by the sub-unit; the answers wait here until the test hands them to the link.
struct SSubUnitPort
{
    std::shared_ptr<CSimHub> pHub; // null: nothing answers on this port
    int iUnit = 0;
    CSimFrameReader reader;
    std::string strAnswers;
    bool bOpen = false;
};

// The ports listed now, "COM1", "COM2", ... in order.
std::vector<std::shared_ptr<SSubUnitPort>>& SubUnitPorts()
{
    static std::vector<std::shared_ptr<SSubUnitPort>> ports;
    return ports;
}

std::string PortNameOf(const std::string& strName)
{
    return strName.substr(0, strName.find(' '));
}

class CSubUnitPort : public CPort
{
public:
    using CPort::CPort;

    bool Open(const std::string& strLink, const SDcb&, CPortDataTarget*, unsigned int, CPortEventTarget*,
              uint32_t) override
    {
        for (std::size_t i = 0; i < SubUnitPorts().size(); ++i)
            if (strLink == "/dev/subunit/COM" + std::to_string(i + 1))
                m_pPort = SubUnitPorts()[i];
        if (!m_pPort)
            return false;
        m_pPort->bOpen = true;
        return true;
    }
    bool Close(bool) override
    {
        if (m_pPort)
        {
            m_pPort->bOpen = false;
            m_pPort->strAnswers.clear();
        }
        m_pPort.reset();
        return true;
    }
    bool Write(const unsigned char* pBytes, size_t nCount) override
    {
        if (!m_pPort)
            return false;
        if (!m_pPort->pHub)
            return true;
        const std::string_view bytes(reinterpret_cast<const char*>(pBytes), nCount);
        for (const SSimRequest& request : m_pPort->reader.Feed(bytes))
            m_pPort->pHub->WithUnit(m_pPort->iUnit,
                                    [&](CSimSensor& rSensor)
                                    {
                                        for (std::string strFrame : rSensor.Answer(request).frames)
                                        {
                                            StuffStx(strFrame);
                                            m_pPort->strAnswers += strFrame;
                                        }
                                    });
        return true;
    }

    static std::unique_ptr<CPort> Create(CPortMan& rManager, uint8_t byOption)
    {
        return std::make_unique<CSubUnitPort>(&rManager, byOption);
    }

private:
    std::shared_ptr<SSubUnitPort> m_pPort;
};

class CSubUnitPortList : public IPortList
{
public:
    void RefreshPortList() override {}
    void EnsurePortListed(const std::string&) override {}
    std::string GetDisplayNameOf(const std::string& strName) override
    {
        return PortNameOf(strName) + "   Sub-unit";
    }
    std::string GetSymbolicLinkOf(const std::string& strName) override
    {
        return "/dev/subunit/" + PortNameOf(strName);
    }
    bool IsSameEntry(const std::string& strName1, const std::string& strName2) override
    {
        return PortNameOf(strName1) == PortNameOf(strName2);
    }
    PortFactory GetFactory(const std::string&) override { return &CSubUnitPort::Create; }
    void MarkPortPresent(const std::string&, bool) override {}
};

// The sub-units of one simulated interface with these sensor indices and serial number, a port each.
std::vector<std::shared_ptr<SSubUnitPort>> Interface(const std::vector<uint8_t>& abyIndex,
                                                     int32_t iSerialNumber = 0x00123456)
{
    SSimHubSettings settings;
    settings.nUnits = static_cast<int>(abyIndex.size());
    settings.abySensorIndex = abyIndex;
    settings.iSerialNumber = iSerialNumber;
    auto pHub = std::make_shared<CSimHub>(settings);
    std::vector<std::shared_ptr<SSubUnitPort>> ports;
    for (int i = 0; i < settings.nUnits; ++i)
    {
        ports.push_back(std::make_shared<SSubUnitPort>());
        ports.back()->pHub = pHub;
        ports.back()->iUnit = i;
    }
    return ports;
}

// A port on which nothing answers.
std::vector<std::shared_ptr<SSubUnitPort>> SilentPort()
{
    return {std::make_shared<SSubUnitPort>()};
}

// The given ports, group after group, become the only ones listed (the diagnostic page offers them
// to the search), and the link makes its main port manager on the test's port list.
void ListPorts(CComPort& rLink, CRecordingLinkFrame& rFrame,
               const std::vector<std::vector<std::shared_ptr<SSubUnitPort>>>& groups)
{
    static CSubUnitPortList s_portList;
    SubUnitPorts().clear();
    rFrame.portCombo.clear();
    for (const auto& group : groups)
        for (const auto& pPort : group)
        {
            SubUnitPorts().push_back(pPort);
            rFrame.portCombo.push_back("COM" + std::to_string(SubUnitPorts().size()) + "   Sub-unit");
        }
    rLink.COM_CreatePortManager(nullptr, &s_portList);
}

// The search over the listed ports as the frame paces it: the answers of the open port are handed
// to the link, then the armed timer of the link, the frame or the measure page with the shortest
// delay runs, until the search has ended and the frame has closed its port.
void Search(CComPort& rLink, CRecordingLinkFrame& rFrame)
{
    rLink.COM_StartSearch(4);
    for (int iStep = 0; iStep < 20000 && !rFrame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE); ++iStep)
    {
        bool bDelivered = false;
        for (const auto& pPort : SubUnitPorts())
            if (pPort->bOpen && !pPort->strAnswers.empty())
            {
                const std::string strAnswers = std::move(pPort->strAnswers);
                pPort->strAnswers.clear();
                rLink.COM_OnReceive(static_cast<int>(strAnswers.size()),
                                    reinterpret_cast<const uint8_t*>(strAnswers.data()));
                bDelivered = true;
            }
        if (bDelivered)
            continue;
        const std::pair<ELinkTimerWindow, unsigned>* pNext = nullptr;
        unsigned uShortest = 0;
        for (const auto& [key, uDelay] : rFrame.armed)
        {
            const bool bRuns = key.first == ELinkTimerWindow::Link || key.first == TIMER_WND_MAIN_FRAME ||
                               key.first == TIMER_WND_MEASURE_DIAGRAM;
            if (bRuns && (pNext == nullptr || uDelay < uShortest))
            {
                pNext = &key;
                uShortest = uDelay;
            }
        }
        ASSERT_NE(pNext, nullptr) << "the search stopped before its end";
        const auto [eWindow, uId] = *pNext;
        rFrame.Fire(eWindow, uId,
                    [&rLink, eWindow, uId]
                    {
                        if (eWindow == ELinkTimerWindow::Link)
                            rLink.COM_OnLinkTimer(uId);
                        else if (eWindow == TIMER_WND_MAIN_FRAME)
                            rLink.COM_RunFrameTimerStep(uId);
                        else
                            rLink.COM_RunMeasureDiagramTimerStep(uId);
                    });
    }
    ASSERT_TRUE(rFrame.Fire(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE,
                            [&rLink] { rLink.COM_RunFrameTimerStep(TMR_MF_SEARCH_DONE); }));
}

// The frame's activation of the interface after the search: the rows the connection page marks
// active are opened, one port per attempt; the others are marked available. With more than one
// port the channel slots follow the sensor indices. The recordings of the stand-ins start afresh.
void Activate(CComPort& rLink, CRecordingLinkFrame& rFrame, const std::vector<bool>& abActive)
{
    const std::string strActive = LoadLangString(5125).toStdString();
    const std::string strAvailable = LoadLangString(5126).toStdString();
    rFrame.rows.clear();
    for (std::size_t i = 0; i < abActive.size(); ++i)
        rFrame.rows.push_back({rFrame.portCombo[i], 0, "", abActive[i] ? strActive : strAvailable});
    rLink.COM_SetState(ZM_CNFG_ST_OPERATION_MEASURE_CONFIG);
    for (int iAttempt = 0; iAttempt < 4; ++iAttempt)
        rLink.COM_OpenNextPort(iAttempt);
    if (rLink.LinkView().m_nCountActivePorts > 1)
        rLink.COM_MapHubSensorIndex();
    rFrame.calls.clear();
    rFrame.messages.clear();
    rFrame.armed.clear();
}

class MultiPort : public CLinkWithFakesTest
{
protected:
    void SetUp() override
    {
        CLinkWithFakesTest::SetUp();
        link.COM_AttachMultiPortFrame(&multi);
        link.COM_AttachValueSink(&multi);
    }

    void Port(int iPort, const std::string& str)
    {
        link.COM_OnPortData(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()), iPort);
    }

    // An interface whose sub-units report these sensor indices, found by the search and every
    // sub-unit activated.
    void Connect(const std::vector<uint8_t>& abyIndex)
    {
        ListPorts(link, frame, {Interface(abyIndex)});
        ASSERT_NO_FATAL_FAILURE(Search(link, frame));
        ASSERT_NO_FATAL_FAILURE(Activate(link, frame, std::vector<bool>(abyIndex.size(), true)));
        ASSERT_EQ(link.LinkView().m_nCountActivePorts, static_cast<int>(abyIndex.size()));
    }

    // A measurement at a streamed rate started on the connected ports: the start request is out.
    void StartMeasurement()
    {
        link.COM_ApplyRateIndex();
        link.COM_StartMeasurement();
        ASSERT_EQ(link.COM_GetState(), ZM_4xS_START_SSOSM);
        frame.calls.clear();
    }

    // A stream on the ports of a connected interface, started by the master's acknowledgement.
    void StartStream()
    {
        ASSERT_NO_FATAL_FAILURE(StartMeasurement());
        Port(0, Ack());
        ASSERT_EQ(link.LinkView().m_bStreamStarted, 1);
        ASSERT_EQ(link.LinkView().m_bMeasureActive, 1);
        frame.calls.clear();
    }

    // The same on an interface of nPorts sub-units reporting indices 1, 2, ...: port p feeds channel p.
    void StartStream(int nPorts)
    {
        std::vector<uint8_t> abyIndex;
        for (int i = 0; i < nPorts; ++i)
            abyIndex.push_back(static_cast<uint8_t>(i + 1));
        ASSERT_NO_FATAL_FAILURE(Connect(abyIndex));
        ASSERT_NO_FATAL_FAILURE(StartStream());
    }

    int Count(const std::string& strCall) const
    {
        int n = 0;
        for (const auto& s : frame.calls)
            n += s == strCall ? 1 : 0;
        return n;
    }

    CMultiPortFrame multi{frame};
};

TEST_F(MultiPort, SlaveBroadcastIsTheSetSlaveFrameWithCheckBytesThenDoubling)
{
    // LEN 2 is a 0x02 after the start and is doubled; the check bytes are those of the plain frame.
    EXPECT_EQ(CComPort::COM_BuildSlaveBroadcast(), Bytes({0x02, 0x5A, 0x01, 0xFF, 0x02, 0x02, 0x04, 0x41, 0xA1, 0x6E}));

    ASSERT_NO_FATAL_FAILURE(Connect({1, 2, 3}));
    link.COM_SendSlaveBroadcast();
    EXPECT_EQ(link.COM_GetState(), ZM_4xS_SET_234_TO_SLAVE);
    EXPECT_EQ(frame.Delay(ELinkTimerWindow::MainFrame, TMR_MF_MULTIPORT_PREPARE_ERROR), 1250u);

    // Each slave's acknowledgement counts once, even when it arrives in two pieces.
    const std::string strAck = Ack();
    Port(1, strAck);
    Port(2, strAck.substr(0, 3));
    EXPECT_EQ(Count("EndMultiSensorWait"), 0);
    Port(2, strAck.substr(3));
    EXPECT_EQ(link.LinkView().m_nSlaveAckCount, 2);
    EXPECT_EQ(Count("EndMultiSensorWait"), 1);
    EXPECT_FALSE(frame.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_MULTIPORT_PREPARE_ERROR));

    // Nothing is sent while the trigger watches the stream.
    link.COM_SetState(ZM_TRIGGER_ACTIV);
    link.COM_SendSlaveBroadcast();
    EXPECT_EQ(link.COM_GetState(), ZM_TRIGGER_ACTIV);
}

// An answer that reaches a waiting port in pieces: its first piece is noted in the sensor log with
// the name the measuring page gives the state the link waits in. Whole answers, the rest of the
// piece and a stream leave no such line, nor does a program whose sensor log is off.
TEST_F(MultiPort, AnAnswerInPiecesIsNotedInTheSensorLogWithTheStateItWaitsIn)
{
    ASSERT_NO_FATAL_FAILURE(Connect({1, 2, 3}));
    link.COM_SendSlaveBroadcast();
    frame.log.clear();
    const std::string strAck = Ack();
    Port(1, strAck);
    EXPECT_TRUE(frame.log.empty());
    Port(2, strAck.substr(0, 3));
    ASSERT_EQ(frame.log.size(), 1u);
    EXPECT_EQ(frame.log[0].first, "3 Zeichen in Empfangskette von Port 2");
    EXPECT_EQ(frame.log[0].second, "ZM steht auf: \t" + Call("Zm", ZM_4xS_SET_234_TO_SLAVE));
    Port(2, strAck.substr(3));
    EXPECT_EQ(frame.log.size(), 1u);
    EXPECT_EQ(link.LinkView().m_nSlaveAckCount, 2);

    frame.iWriteLogFile = 1;
    link.COM_SendSlaveBroadcast();
    Port(1, strAck.substr(0, 3));
    EXPECT_EQ(frame.log.size(), 1u);
    Port(1, strAck.substr(3));
    frame.iWriteLogFile = 0;

    ASSERT_NO_FATAL_FAILURE(StartStream());
    frame.log.clear();
    Port(1, Record(0, 5));
    EXPECT_TRUE(frame.log.empty());
}

TEST_F(MultiPort, ChannelSlotsFollowTheSensorIndices)
{
    struct SCase
    {
        std::vector<int> aiIndex; // header byte A of the connected records, in scan order
        int nPorts;
        std::array<int, 4> aiChannelPort;
        std::array<int, 4> aiChannelSensor;
        bool bMessage;
    };
    const SCase aCase[] = {
        {{3, 1, 2}, 3, {2, 0, 1, 3}, {1, 2, 0, 3}, false},
        {{1, 2, 3, 4}, 4, {0, 1, 2, 3}, {0, 1, 2, 3}, false},
        {{2, 1}, 2, {1, 0, 2, 3}, {1, 0, 2, 3}, false},
        {{0, 2}, 2, {0, 1, 2, 3}, {0, 1, 2, 3}, true},
        {{1, 5}, 2, {0, 1, 2, 3}, {0, 1, 2, 3}, true},
        // Fewer connected records than ports: the rest keep their identity.
        {{2}, 3, {0, 1, 2, 3}, {0, 1, 2, 3}, false},
    };
    for (const SCase& c : aCase)
    {
        SCOPED_TRACE(testing::PrintToString(c.aiIndex));
        CRecordingLinkFrame caseFrame;
        CComPort caseLink;
        caseLink.COM_AttachMainFrame(&caseFrame);
        caseLink.COM_AttachValueSink(&caseFrame);
        caseLink.COM_SetTimerHost(&caseFrame);
        // A sensor of another interface is found first; its row is left available, so its record
        // does not count (were it counted, its index 0 would be refused).
        std::vector<uint8_t> abyIndex;
        for (int iIndex : c.aiIndex)
            abyIndex.push_back(static_cast<uint8_t>(iIndex));
        // Fewer connected records than ports: the user sets the rows of the ports opened beyond
        // them back to available.
        while (static_cast<int>(abyIndex.size()) < c.nPorts)
            abyIndex.push_back(static_cast<uint8_t>(abyIndex.size() + 1));
        ListPorts(caseLink, caseFrame, {Interface({0}, 4711), Interface(abyIndex)});
        ASSERT_NO_FATAL_FAILURE(Search(caseLink, caseFrame));
        std::vector<bool> abActive(abyIndex.size() + 1, true);
        abActive[0] = false;
        ASSERT_NO_FATAL_FAILURE(Activate(caseLink, caseFrame, abActive));
        ASSERT_EQ(caseLink.LinkView().m_nCountActivePorts, c.nPorts);
        for (std::size_t j = c.aiIndex.size(); j < abyIndex.size(); ++j)
            caseLink.COM_SelectPortFromList(static_cast<int>(j) + 1, "", 0);
        caseFrame.messages.clear();

        caseLink.COM_MapHubSensorIndex();
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(caseLink.LinkView().m_aiChannelPort[static_cast<std::size_t>(k)],
                      c.aiChannelPort[static_cast<std::size_t>(k)])
                << k;
            if (!c.bMessage)
            {
                EXPECT_EQ(caseLink.LinkView().m_aiChannelSensor[static_cast<std::size_t>(k)],
                          c.aiChannelSensor[static_cast<std::size_t>(k)])
                    << k;
            }
        }
        EXPECT_EQ(!caseFrame.messages.empty(), c.bMessage);
    }

    // A row the connection list marks as not to be used is passed over: one port activated, the
    // other row then marked "aktiv" by the user.
    ListPorts(link, frame, {Interface({1, 2})});
    ASSERT_NO_FATAL_FAILURE(Search(link, frame));
    ASSERT_NO_FATAL_FAILURE(Activate(link, frame, {true, false}));
    link.COM_SelectPortFromList(1, "", 1);
    multi.colours = {0xFFFFFF, 0};
    ASSERT_EQ(link.LinkView().m_nCountActivePorts, 1);
    link.COM_MapHubSensorIndex();
    EXPECT_EQ(link.LinkView().m_aiChannelSensor[0], 1);
}

TEST_F(MultiPort, SerialNumbersOfTheReadySensors)
{
    struct SCase
    {
        std::vector<int32_t> aiSerial;
        bool bResult;
        // The ready sensors refused for want of a serial number (after the silent port: records 1..).
        std::vector<int> aiRefused;
    };
    const SCase aCase[] = {
        {{4711, 4711, 4711}, true, {}},
        {{4711, 4712}, false, {}},
        {{0, 4711}, false, {1}},
        {{-1, -1}, false, {1, 2}}, // 0xFFFFFFFF: not assigned yet
        {{0, 4711, 0}, false, {1, 3}},
    };
    for (const SCase& c : aCase)
    {
        SCOPED_TRACE(testing::PrintToString(c.aiSerial));
        CRecordingLinkFrame caseFrame;
        CComPort caseLink;
        CMultiPortFrame caseMulti{caseFrame};
        caseLink.COM_AttachMainFrame(&caseFrame);
        caseLink.COM_SetTimerHost(&caseFrame);
        caseLink.COM_AttachMultiPortFrame(&caseMulti);
        caseLink.COM_AttachValueSink(&caseMulti);
        // The ready sensors of the search, one interface each, after a port where nothing
        // answers: records in other states are not compared (its serial number is none).
        std::vector<std::vector<std::shared_ptr<SSubUnitPort>>> groups{SilentPort()};
        for (int32_t iSerial : c.aiSerial)
            groups.push_back(Interface({1}, iSerial));
        ListPorts(caseLink, caseFrame, groups);
        ASSERT_NO_FATAL_FAILURE(Search(caseLink, caseFrame));
        ASSERT_EQ(caseLink.LinkView().m_nCompatibleFound, static_cast<int>(c.aiSerial.size()));
        caseFrame.messages.clear();
        caseFrame.armed.clear();
        EXPECT_EQ(caseLink.COM_CheckSerialNumbers(), c.bResult);
        // A refusal is told once; the program goes on without those sensors, the others stay ready.
        const bool bRefused = !c.aiRefused.empty();
        EXPECT_EQ(caseFrame.messages.size(), bRefused ? 1u : 0u);
        EXPECT_FALSE(caseFrame.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_CLOSE));
        EXPECT_EQ(caseLink.LinkView().m_nCompatibleFound,
                  static_cast<int>(c.aiSerial.size() - c.aiRefused.size()));
        for (int r = 1; r <= static_cast<int>(c.aiSerial.size()); ++r)
            EXPECT_EQ(caseLink.LinkView().m_aPortAkt[static_cast<std::size_t>(r)].m_iState,
                      std::count(c.aiRefused.begin(), c.aiRefused.end(), r) != 0 ? PORT_REC_NOT_COMPATIBLE
                                                                               : PORT_REC_COMPATIBLE)
                << "record " << r;
        if (bRefused)
        {
            EXPECT_NE(caseFrame.messages[0].find("TQ7"), std::string::npos);
            EXPECT_EQ(caseFrame.messages[0].find("<this app>"), std::string::npos);
        }
    }
}

TEST_F(MultiPort, FrameCheckOfAPortBuffer)
{
    const std::string strAck = Ack();
    auto Verdict = [](std::string str)
    { return CComPort::COM_CheckPortFrame(reinterpret_cast<const uint8_t*>(str.data()), static_cast<int>(str.size())); };
    std::string strSecond = strAck;
    strSecond[6] = static_cast<char>(strSecond[6] ^ 0x01);
    std::string strFirst = strAck;
    strFirst[5] = static_cast<char>(strFirst[5] ^ 0x01);
    std::string strBoth = strFirst;
    strBoth[6] = strSecond[6];
    EXPECT_EQ(Verdict(strAck), 0);
    EXPECT_EQ(Verdict(strSecond), 8);
    EXPECT_EQ(Verdict(strFirst), 4);
    EXPECT_EQ(Verdict(strBoth), 12);
    EXPECT_EQ(Verdict(std::string(42, '\x01')), 16);
    // A length byte that claims more than the buffer holds is not read past.
    EXPECT_NE(Verdict(Bytes({0x02, 0x41, 0xFF, 0x01, 0x21, 0x00, 0x00})), 0);
}

TEST_F(MultiPort, RoundMasks)
{
    using A = std::array<uint8_t, 4>;
    EXPECT_EQ(SRoundState::Mask(2), (A{1, 1, 0xFF, 0xFF}));
    EXPECT_EQ(SRoundState::Mask(3), (A{1, 1, 1, 0xFF}));
    EXPECT_EQ(SRoundState::Mask(4), (A{1, 1, 1, 1}));
    EXPECT_EQ(SRoundState::Fresh(2), (A{0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(SRoundState::Fresh(3), (A{0, 0, 0, 0xFF}));
    EXPECT_EQ(SRoundState::Fresh(4), (A{0, 0, 0, 0}));
}

TEST_F(MultiPort, TwoPortRoundIsDeliveredOnceBothPortsHaveAValue)
{
    // Channel slots: port 0 feeds B, port 1 feeds A (their sensor indices are 2 and 1).
    ASSERT_NO_FATAL_FAILURE(Connect({2, 1}));
    ASSERT_NO_FATAL_FAILURE(StartStream());

    Port(0, Record(0, 10) + Record(1, 11) + Record(2, 12));
    EXPECT_TRUE(multi.rounds.empty());
    Port(1, Record(0, -20));
    ASSERT_EQ(multi.rounds.size(), 1u);
    EXPECT_EQ(multi.rounds[0][0], -20);
    EXPECT_EQ(multi.rounds[0][1], 10);
    EXPECT_EQ(link.LinkView().m_aPortStream[0].nQueueLength, 2);

    // The next round completes only when both ports have delivered again.
    Port(0, Record(3, 13));
    EXPECT_EQ(multi.rounds.size(), 1u);
    Port(1, Record(1, -21));
    ASSERT_EQ(multi.rounds.size(), 2u);
    EXPECT_EQ(multi.rounds[1][0], -21);
    EXPECT_EQ(multi.rounds[1][1], 11);

    // A record in two pieces waits for its rest; port 1 is ahead now, and the rounds complete when
    // port 0 delivers again.
    Port(1, Record(2, -22).substr(0, 2));
    Port(1, Record(2, -22).substr(2) + Record(3, -23));
    EXPECT_EQ(multi.rounds.size(), 2u);
    Port(0, Record(4, 14));
    ASSERT_EQ(multi.rounds.size(), 4u);
    EXPECT_EQ(multi.rounds[3][0], -23);
    EXPECT_EQ(multi.rounds[3][1], 13);
    EXPECT_FALSE(multi.bSyncError);
    EXPECT_TRUE(frame.messages.empty());
}

// A port whose reader is held up for a second of the fastest rate (5000 values a second) while
// the other keeps streaming: every round still reaches the channels, in order, once it catches up.
TEST_F(MultiPort, APortHeldUpForASecondOfTheFastestRateLosesNoRound)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(2));
    static constexpr int N_VALUES = 5000;
    auto chunk = [](int iFirst, int iOffset)
    {
        std::string str;
        for (int i = iFirst; i < std::min(iFirst + 250, N_VALUES); ++i)
            str += Record(i, i + iOffset);
        return str;
    };
    for (int i = 0; i < N_VALUES; i += 250)
        Port(0, chunk(i, 0));
    EXPECT_TRUE(multi.rounds.empty());
    for (int i = 0; i < N_VALUES; i += 250)
        Port(1, chunk(i, 10000));
    // The stream goes on: the next record completes a round and every waiting round is delivered.
    Port(0, Record(N_VALUES, N_VALUES));

    EXPECT_FALSE(multi.bSyncError);
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 1);
    ASSERT_EQ(multi.rounds.size(), static_cast<std::size_t>(N_VALUES));
    int nOutOfOrder = 0;
    for (int i = 0; i < N_VALUES; ++i)
        nOutOfOrder += multi.rounds[static_cast<std::size_t>(i)][0] != i ||
                       multi.rounds[static_cast<std::size_t>(i)][1] != i + 10000;
    EXPECT_EQ(nOutOfOrder, 0);
}

TEST_F(MultiPort, OneLostValueIsReplacedByTheMeanOfItsNeighbours)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(2));
    // The rounds of sequence 0 to 254, port 0's last value 50.
    for (int i = 0; i < 255; ++i)
    {
        Port(0, Record(i, 50));
        Port(1, Record(i, 6));
    }
    ASSERT_EQ(multi.rounds.size(), 255u);
    ASSERT_EQ(link.LinkView().m_aPortStream[0].byExpected, 255);
    ASSERT_EQ(link.LinkView().m_aPortStream[1].byExpected, 255);
    multi.rounds.clear();
    frame.calls.clear();

    // Expected 255, record 0: the record of 255 was lost.
    Port(0, Record(0, 101));
    EXPECT_EQ(link.LinkView().m_aPortStream[0].byExpected, 1);
    EXPECT_EQ(Count("SetMissingValueCount(0,-1)"), 1);
    // The round rebuilt after the repair completes only with the next fresh round.
    Port(1, Record(255, 7) + Record(0, 8));
    EXPECT_TRUE(multi.rounds.empty());
    Port(0, Record(1, 102));
    Port(1, Record(1, 9));
    ASSERT_EQ(multi.rounds.size(), 3u);
    EXPECT_EQ(multi.rounds[0][0], 75); // (50 + 101) / 2
    EXPECT_EQ(multi.rounds[0][1], 7);
    EXPECT_EQ(multi.rounds[1][0], 101);
    EXPECT_EQ(multi.rounds[1][1], 8);
    EXPECT_EQ(multi.rounds[2][0], 102);
    EXPECT_EQ(multi.rounds[2][1], 9);
    EXPECT_FALSE(multi.bSyncError);
}

TEST_F(MultiPort, OutOfStepRecordStopsTheMeasurementOnceAndKeepsTheValues)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(2));
    Port(0, Record(0, 1));
    Port(1, Record(0, 2));
    ASSERT_EQ(multi.rounds.size(), 1u);

    // Rounds 1 to 9 follow; port 0's next record comes with sequence 12 instead of 10.
    for (int i = 1; i < 10; ++i)
    {
        Port(0, Record(i, 1));
        Port(1, Record(i, 2));
    }
    ASSERT_EQ(link.LinkView().m_aPortStream[0].byExpected, 10);
    const std::size_t nDelivered = multi.rounds.size();
    Port(0, Record(12, 3));
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 0);
    EXPECT_TRUE(multi.bSyncError);
    EXPECT_EQ(link.LinkView().m_bSyncErrorShown, 1);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], LoadLangString(5497).toStdString());
    EXPECT_EQ(Count("SetStatusFieldText(...vvv--[-...]v)"), 1);
    EXPECT_EQ(Count("SetMultiSensorReady(0)"), 1);
    EXPECT_EQ(link.LinkView().m_aPortRx[0].Length(), 0);
    EXPECT_EQ(multi.rounds.size(), nDelivered); // what was delivered stays
    // The rest of the broken stream is dropped; no second message.
    Port(0, Record(13, 4) + Record(14, 5));
    EXPECT_EQ(frame.messages.size(), 1u);
    // The preparation error stays quiet after it.
    link.COM_ShowPrepareError();
    EXPECT_EQ(frame.messages.size(), 1u);
}

TEST_F(MultiPort, BytesLeftOverOrOverflowingAPortAreASynchronisationError)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(2));
    // Bytes a parser call left behind (it returned early) when new ones arrive; both records are in
    // step, so only the left-over bytes count against the port.
    const std::string strLeftOver = Record(0, 1);
    LinkStateForTest(link).m_aPortRx[1].Append(reinterpret_cast<const uint8_t*>(strLeftOver.data()),
                             static_cast<int>(strLeftOver.size()));
    Port(1, Record(1, 2));
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 0);
    EXPECT_EQ(frame.messages.size(), 1u);

    // A port that floods its buffer before the stream starts.
    multi.bSyncError = false;
    frame.messages.clear();
    ASSERT_NO_FATAL_FAILURE(StartMeasurement());
    const std::string strFlood(4000, '\x01');
    for (int i = 0; i < 3; ++i)
        Port(1, strFlood);
    EXPECT_LE(link.LinkView().m_aPortRx[1].Length(), CPortBuffer::CAPACITY);
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 0);
    EXPECT_EQ(frame.messages.size(), 1u);
}

TEST_F(MultiPort, StreamStartFromASlaveIsAProtocolError)
{
    ASSERT_NO_FATAL_FAILURE(Connect({1, 2}));
    ASSERT_NO_FATAL_FAILURE(StartMeasurement());
    Port(1, Ack());
    EXPECT_EQ(link.LinkView().m_bStreamStarted, 0);
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 0);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], "Protocol error: can't find a source for the beginn of Measure");
    EXPECT_EQ(Count("SetStatusFieldText(master signal from the slave)"), 1);
}

TEST_F(MultiPort, ValueAnswersOfAllPortsAreTakenTogether)
{
    // Channel slots C, A, B for the ports (their sensor indices are 3, 1 and 2).
    ASSERT_NO_FATAL_FAILURE(Connect({3, 1, 2}));
    link.COM_RequestValuesAllPorts(-1);
    EXPECT_EQ(link.COM_GetState(), ZM_4xS_SINGLE_SHOT);
    auto Answer = [](int iValue)
    {
        std::string strData(9, '\0');
        strData[4] = static_cast<char>((iValue >> 8) & 0xFF);
        strData[5] = static_cast<char>(iValue & 0xFF);
        strData[8] = 1; // control signal on
        return SensorReply('A', strData);
    };
    Port(0, Answer(300));
    Port(2, Answer(302));
    EXPECT_EQ(Count("TakeLinkValues(1)"), 0);
    Port(1, Answer(301));
    EXPECT_EQ(Count("TakeLinkValues(1)"), 1);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(link.LinkView().m_aiRawValue[2], 300);
    EXPECT_EQ(link.LinkView().m_aiRawValue[0], 301);
    EXPECT_EQ(link.LinkView().m_aiRawValue[1], 302);
    EXPECT_EQ(link.LinkView().m_abControlSignal[0], 1);
}

TEST_F(MultiPort, WriteBackAcknowledgementsRunStepZeroThenTwoPerSensor)
{
    ASSERT_NO_FATAL_FAILURE(Connect({1, 2}));
    link.COM_SetState(ZM_SAVE_SW_CONFIG2_START);
    link.TerSend_SetExpectedCmd(0x06);
    // A refusal notes the sensor's error; the chain waits.
    Port(1, Nak(43));
    EXPECT_EQ(link.LinkView().m_aSensor[1].m_byLastError, 43);
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_START);
    EXPECT_EQ(link.LinkView().m_aPortRx[1].Length(), 0);
    Port(1, Ack());
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_CONTINUE_2);
    EXPECT_EQ(Count("RunStep(2)"), 1);
    // An acknowledgement in two pieces acts once it is whole.
    Port(1, Ack().substr(0, 4));
    EXPECT_EQ(Count("NextSensor"), 0);
    Port(1, Ack().substr(4));
    EXPECT_EQ(Count("NextSensor"), 1);
    EXPECT_EQ(link.LinkView().m_bWriteBackDone, 1);
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_DONE);
    EXPECT_EQ(frame.Delay(ELinkTimerWindow::MainFrame, TMR_MF_CLOSE), 1000u);
}

// A sensor that acknowledges its new scaling renews the scaling button of its own row, whichever
// port it hangs on: port 0 reports index 3 (row C), port 1 index 1 (row A), port 2 index 2 (row B).
TEST_F(MultiPort, ScalingAcknowledgedByASensorRenewsTheButtonOfItsRow)
{
    ASSERT_NO_FATAL_FAILURE(Connect({3, 1, 2}));
    for (const auto& [iPort, iRow] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{2, 1}})
    {
        SCOPED_TRACE(iPort);
        ASSERT_TRUE(link.COM_WriteSoftwareConfigBlock(iPort, ZM_CNFG_SW_CONFIG_SET_SCALING_A));
        frame.calls.clear();
        Port(iPort, Ack());
        EXPECT_EQ(Count(Call("OnChannelUnitChanged", iRow)), 1);
        EXPECT_EQ(Count(Call("UpdateScalingButton", iRow)), 1);
    }
}

TEST_F(MultiPort, PortIndexOutsideTheInterfaceIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(2));
    Port(4, Record(0, 1));
    Port(-1, Record(0, 1));
    EXPECT_TRUE(multi.rounds.empty());
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 1);
}

TEST(MasterSlaveDetector, GroupsBySerialNumber)
{
    struct SEntry
    {
        char cPort;
        int32_t iSerial;
        int iIndex;
        int iCount;
    };
    struct SCase
    {
        const char* pszName;
        std::vector<SEntry> aEntry;
        std::vector<std::string> aResult;
        std::vector<bool> abComplete;
        int nErrors;
    };
    const SCase aCase[] = {
        {"three of three, head listed last", {{'B', 7, 2, 3}, {'C', 7, 3, 3}, {'A', 7, 1, 3}}, {"ABC"}, {true}, 0},
        {"two of three", {{'A', 7, 1, 3}, {'B', 7, 2, 3}}, {"AB"}, {false}, 0},
        {"two devices", {{'A', 7, 1, 2}, {'C', 9, 1, 2}, {'B', 7, 2, 2}, {'D', 9, 2, 2}}, {"AB", "CD"}, {true, true}, 0},
        {"counts differ", {{'A', 7, 1, 2}, {'B', 7, 2, 3}}, {"A"}, {false}, 1},
        {"index beyond the count", {{'A', 7, 1, 2}, {'B', 7, 9, 2}}, {"AB"}, {false}, 0},
        {"no head", {{'A', 7, 2, 2}}, {}, {}, 0},
    };
    for (const SCase& c : aCase)
    {
        SCOPED_TRACE(c.pszName);
        CMasterSlaveDetector detector;
        int nErrors = 0;
        detector.SetErrorSink([&](const std::string&) { ++nErrors; });
        detector.m_nEntries = static_cast<int>(c.aEntry.size());
        for (std::size_t i = 0; i < c.aEntry.size(); ++i)
        {
            auto& r = detector.m_aEntry[i];
            r.byPort = static_cast<uint8_t>(c.aEntry[i].cPort);
            r.strName = std::string("port ") + c.aEntry[i].cPort;
            r.iSerialNumber = c.aEntry[i].iSerial;
            r.byDeviceIndex = static_cast<uint8_t>(c.aEntry[i].iIndex);
            r.byDeviceCount = static_cast<uint8_t>(c.aEntry[i].iCount);
        }
        std::vector<bool> abComplete;
        for (int iHead = detector.NextGroup(); iHead >= 0; iHead = detector.NextGroup())
        {
            abComplete.push_back(detector.CollectGroup(iHead));
            detector.BuildGroupText();
        }
        std::vector<std::string> aResult;
        detector.GetResults(aResult);
        EXPECT_EQ(aResult, c.aResult);
        EXPECT_EQ(abComplete, c.abComplete);
        EXPECT_EQ(nErrors, c.nErrors);
        // Detect runs the same walk from the start.
        detector.m_iCurrent = -1;
        detector.Detect();
        detector.GetResults(aResult);
        EXPECT_EQ(aResult, c.aResult);
        if (!c.aResult.empty())
        {
            EXPECT_TRUE(detector.IsPortInGroup(static_cast<uint8_t>(c.aResult[0][0])));
        }
        EXPECT_FALSE(detector.IsPortInGroup('Z'));
    }
}

TEST_F(MultiPort, ArtificialValuesCountPerPortAndTheOneGapTestIsRepaired)
{
    link.COM_SetArtificialValues(true);
    // An earlier stream leaves the counters at 7; it is stopped and a new one started.
    ASSERT_NO_FATAL_FAILURE(StartStream(2));
    for (int i = 0; i < 7; ++i)
    {
        Port(0, Record(i, 999));
        Port(1, Record(i, -5));
    }
    ASSERT_EQ(multi.rounds.size(), 7u);
    ASSERT_EQ(multi.rounds[6][0], 6);
    link.COM_StopMultiPortStream();
    multi.rounds.clear();
    ASSERT_NO_FATAL_FAILURE(StartStream());
    Port(0, Record(0, 999));
    Port(1, Record(0, -5));
    Port(0, Record(1, 999));
    Port(1, Record(1, -5).substr(0, 1));
    Port(1, Record(1, -5).substr(1)); // a record in two pieces still gets one counter value
    ASSERT_EQ(multi.rounds.size(), 2u);

    // The gap: port 1's next arrival that begins with sequence byte 2 is lost on its way, once.
    frame.gapTest = {true, 1, 2, 0};
    Port(1, Record(2, -5));
    Port(0, Record(2, 999));
    Port(1, Record(3, -5));
    Port(0, Record(3, 999));
    Port(1, Record(4, -5));
    Port(0, Record(4, 999));
    ASSERT_EQ(multi.rounds.size(), 5u);
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ(multi.rounds[static_cast<std::size_t>(r)][0], r) << r;
        EXPECT_EQ(multi.rounds[static_cast<std::size_t>(r)][1], r) << r; // round 2 repaired as (1 + 3) / 2
    }
    EXPECT_EQ(Count("SetMissingValueCount(1,-1)"), 1);
    EXPECT_FALSE(multi.bSyncError);

    // With the trigger active at the last stop, neither hook acts in the next stream, although the
    // slave's answer between the two streams lets the gap test fire again.
    link.COM_StopMultiPortStream();
    link.COM_SetArtificialValues(true);
    frame.RunState().bTrggrWasActiveLastTime = 1;
    link.COM_SendSlaveBroadcast();
    Port(1, Ack());
    ASSERT_NO_FATAL_FAILURE(StartStream());
    for (int i = 0; i < 3; ++i)
    {
        Port(0, Record(i, 999));
        Port(1, Record(i, 555));
    }
    ASSERT_EQ(multi.rounds.size(), 8u);
    for (std::size_t r = 5; r < 8; ++r)
    {
        EXPECT_EQ(multi.rounds[r][0], 999) << r;
        EXPECT_EQ(multi.rounds[r][1], 555) << r;
    }
}

} // namespace

namespace
{
// The sub-units of one interface found again while the port used last is a later sub-unit's: their
// serial numbers agree, so the interface is connected from its first sub-unit, as at its first
// connection. Sensors that are not one interface's go to the port used last.
TEST(ConnectionUpdate, AnInterfaceFoundAgainIsConnectedFromItsFirstSubUnit)
{
    for (const bool bOneInterface : {true, false})
    {
        SCOPED_TRACE(bOneInterface ? "one interface" : "two sensors");
        SLinkWithFakes c;
        SLinkState& rState = LinkStateForTest(c.link);
        rState.m_bFirstSearch = 0;
        rState.m_nCompatibleFound = 2;
        rState.m_nScanRecords = 2;
        rState.m_strActivePort = rState.m_strClosedStatus;
        for (std::size_t i = 0; i < 2; ++i)
        {
            SPortRecord& rRecord = rState.m_aPortAkt[i];
            rRecord.m_strName = "COM" + std::to_string(i + 1) + "   Tervik USB sensor interface port";
            rRecord.m_iState = PORT_REC_COMPATIBLE;
            rRecord.m_iBaud = 115200;
            rRecord.m_sSensor.m_iSerialNumber = bOneInterface ? 4711 : 4711 + static_cast<int32_t>(i);
        }
        rState.m_strLastUsedComPort = rState.m_aPortAkt[1].m_strName;
        c.link.COM_UpdateConnection(0, 3);
        EXPECT_EQ(c.link.LinkView().m_iChosenRecord, bOneInterface ? 0 : 1);
    }
}
} // namespace

namespace
{
// A search that found no sensor to connect while the start-up search has still found none (a device
// refused, a port silent): the connection list shows each port as the search found it, no longer
// "checking the interface", and takes the next refresh.
TEST(ConnectionUpdate, TheListShowsWhatTheSearchFoundAlsoWhenNothingIsConnected)
{
    SLinkWithFakes c;
    SLinkState& rState = LinkStateForTest(c.link);
    ASSERT_EQ(rState.m_bFirstSearch, 1);
    rState.m_nCompatibleFound = 0;
    const int aiState[] = {PORT_REC_NOT_COMPATIBLE, PORT_REC_NO_ANSWER};
    for (std::size_t i = 0; i < std::size(aiState); ++i)
    {
        rState.m_aPortAkt[i].m_strName =
            "COM" + std::to_string(i + 1) + "   Tervik USB sensor interface port";
        rState.m_aPortAkt[i].m_iState = aiState[i];
    }
    rState.m_aPortAkt[std::size(aiState)].m_strName.clear(); // the search listed no more ports
    c.link.COM_UpdateConnection(0, 3);
    ASSERT_EQ(c.frame.rows.size(), std::size(aiState));
    for (std::size_t i = 0; i < std::size(aiState); ++i)
        EXPECT_EQ(c.frame.rows[i].iState, aiState[i]) << i;
    EXPECT_NE(std::find(c.frame.calls.begin(), c.frame.calls.end(), "EnableControlsAfterScan"),
              c.frame.calls.end());
    EXPECT_FALSE(c.link.COM_IsMainPortOpen());
}
} // namespace
