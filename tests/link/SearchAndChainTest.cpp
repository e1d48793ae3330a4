// The search's small rules (display names, baud lists, compatibility, bounded tables) and the
// block-reading chain on a recording port: what each answer makes the link write next, and what it
// does with damaged, split and inconsistent answers.

#include <algorithm>
#include <map>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "base/LangStrings.h"
#include "testsupport/LinkTestAccess.h"
#include "testsupport/LinkFakes.h"
#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "LinkWithFakesTest.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"

namespace
{
// The full-scale word a sensor stores for dValue.
uint16_t FullScaleWord(double dValue)
{
    for (uint32_t uWord = 0; uWord <= 0xFFFF; ++uWord)
        if (CTervik_Send::TerSend_FullScaleValue(uWord) == dValue)
            return static_cast<uint16_t>(uWord);
    ADD_FAILURE() << "no full-scale word for " << dValue;
    return 0;
}

TEST(SearchNames, DisplayNameAndItsInverse)
{
    struct SCase
    {
        const char* pszPort;
        const char* pszDisplay;
    };
    const SCase cases[] = {
        {"COM7   Tervik USB sensor interface port", "Tervik USB   [COM7]"},
        {"COM3   Generic serial port", "Generic serial port   [COM3]"},
        {"COM12   Lantronix CPR Port", "Lantronix CPR Port   [COM12]"},
        {"COM255   tervik usb sensor interface port (2)", "Tervik USB   [COM255]"},
    };
    for (const SCase& c : cases)
    {
        CComPort link;
        EXPECT_EQ(link.COM_MakePortDisplayName(c.pszPort), c.pszDisplay) << c.pszPort;
        EXPECT_EQ(link.COM_PortNameFromDisplay(c.pszDisplay), c.pszPort) << c.pszDisplay;
    }
}

TEST(SearchNames, NameTestsAndCompatibility)
{
    EXPECT_TRUE(CComPort::IsTervikUsbPortName("com7   tervik usb sensor interface port"));
    EXPECT_FALSE(CComPort::IsTervikUsbPortName("COM7   Tervik USB sensor interface port")); // not lowered
    EXPECT_TRUE(CComPort::IsLantronixCprPortName("COM9   Lantronix CPR Port"));
    EXPECT_FALSE(CComPort::IsLantronixCprPortName("COM9   Lantronix port"));

    struct SCase
    {
        uint8_t byId, byRev, byOem;
        bool bCompatible;
    };
    const SCase cases[] = {{4, 6, 0, true},    {5, 6, 0, true},  {9, 6, 0, true},  {5, 255, 0, true},
                           {5, 5, 0, false},   {5, 6, 1, false}, {6, 6, 0, false}, {0, 6, 0, false},
                           {3, 200, 0, false}, {9, 0, 0, false}};
    for (const SCase& c : cases)
        EXPECT_EQ(CComPort::COM_IsCompatibleDevice(c.byId, c.byRev, c.byOem), c.bCompatible)
            << int(c.byId) << "/" << int(c.byRev) << "/" << int(c.byOem);
}

TEST(SearchNames, BaudListOfANewPort)
{
    struct SCase
    {
        int iFirst;
        bool bEthernet, bOnlyPrevious;
        std::vector<int> list;
    };
    const SCase cases[] = {
        {-3, false, false, {115200, 230400}},     // nothing remembered
        {230400, false, false, {230400, 115200}}, // answered at 230400 before
        {115200, false, true, {115200, 230400}},  // forced or remembered 115200
        {9600, false, false, {9600, 115200, 230400}},
        {-3, true, false, {115200, 230400}},    // Ethernet module, no remembered rate
        {-3, true, true, {-1}},                 // the same while only previous ports count
        {230400, true, true, {230400, 115200}}, // a remembered rate wins
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CComPort::COM_MakeBaudList(c.iFirst, c.bEthernet, c.bOnlyPrevious), c.list) << c.iFirst;
}

TEST(SearchNames, BoundedTablesAndEmptyCases)
{
    CComPort link;
    for (int iNumber : {-1, 256, 300, 100000})
        EXPECT_EQ(link.COM_RememberedBaud(iNumber), -1) << iNumber;
    EXPECT_FALSE(link.COM_IsRememberedPortMissing()); // nothing connected
    link.COM_RestartPortActivation();                 // no port of an interface open
    EXPECT_TRUE(link.COM_AllPortsAnswered());
    LinkStateForTest(link).m_nCountActivePorts =
        9; // more than there are ports: only four flags are looked at
    LinkStateForTest(link).m_abPortAnswered = {1, 1, 1, 1};
    EXPECT_TRUE(link.COM_AllPortsAnswered());
}

class SearchAndChain : public TLinkOnRecordingPort<>
{
protected:
    void SetUp() override
    {
        CRecordingPort::RefusedLink() = "/dev/recording/COM77";
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
    }

    void TearDown() override { CRecordingPort::RefusedLink().clear(); }

    // The block numbers of the read-block requests written so far.
    static std::vector<int> RequestedBlocks()
    {
        std::vector<int> blocks;
        for (const std::string& strWrite : CRecordingPort::Writes())
        {
            const std::string strFrame = Unstuff(strWrite);
            if (strFrame.size() > 5 && strFrame[1] == 'D')
                blocks.push_back(static_cast<uint8_t>(strFrame[5]));
        }
        return blocks;
    }

    // A rotor header answer with the measurand letter A (frame byte 15).
    static std::string RotorHeader(char chLetterA)
    {
        std::string strBlock(32, '\0');
        strBlock[0] = 0x40;
        strBlock[9] = chLetterA;
        return SensorReply('D', std::string(1, '\x80') + strBlock);
    }

    // A block answer with the given frame bytes set (offsets as in the read-block reply).
    static std::string Block(uint8_t byBlock, std::initializer_list<std::pair<int, int>> bytes)
    {
        std::string strBlock(32, '\0');
        strBlock[0] = static_cast<char>(CTervik_Send::TerSend_BlockId(byBlock));
        for (const auto& [iOffset, iValue] : bytes)
            strBlock[static_cast<std::size_t>(iOffset - 6)] = static_cast<char>(iValue);
        return SensorReply('D', std::string(1, static_cast<char>(byBlock)) + strBlock);
    }

    bool FireFrameStep(unsigned uId)
    {
        return frame.Fire(TIMER_WND_MAIN_FRAME, uId, [this, uId] { link.COM_RunFrameTimerStep(uId); });
    }

    // Runs the search over the listed ports (recording ports) until it has ended, its steps as soon
    // as they are armed. The probe of record iAnswering at iRate is answered by a compatible sensor
    // (stator 4), whose eight blocks follow; every other probe stays unanswered. With bReadBlocks
    // false the search is left waiting for that sensor's first block. False when it got stuck.
    bool Search(const std::vector<std::string>& ports, int iAnswering, int iRate = 115200,
                bool bReadBlocks = true)
    {
        frame.portCombo = ports;
        link.COM_StartSearch(4);
        bool bAnswered = false;
        for (int i = 0; i < 1000; ++i)
        {
            frame.FireAllPauses(link);
            if (frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE))
                return true;
            if (FireFrameStep(TMR_MF_SEARCH_OPEN_PORT) || FireFrameStep(TMR_MF_SEARCH_TEST_PORT) ||
                FireFrameStep(TMR_MF_SEARCH_STEP))
                continue;
            if (FireFrameStep(TMR_MF_CHECK_INTERFACE))
            {
                if (!bReadBlocks)
                    return true;
                for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83})
                    Receive(BlockAnswer(byBlock));
                continue;
            }
            if (!frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER))
                return false;
            if (!bAnswered && link.LinkView().m_iScanIndex == iAnswering &&
                link.LinkView().m_iCurrentBaud == iRate)
            {
                bAnswered = true;
                Receive(StatusAnswer());
            }
            else
                FireFrameStep(TMR_MF_SEARCH_NO_ANSWER);
        }
        return false;
    }

    // The search's end: its port closed, then the connection chooses and connects a port.
    void Connect()
    {
        ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_DONE));
        ASSERT_TRUE(FireFrameStep(TMR_MF_CONNECT));
    }

    // The sensor read from start to end: status (calibration kind 3, stator 4), the given blocks
    // (filled with 0 where none is given), the first values.
    void Initialise(const std::map<uint8_t, std::string>& blocks = {})
    {
        ASSERT_TRUE(link.COM_StartInit());
        Receive(StatusAnswer());
        for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83})
        {
            const auto it = blocks.find(byBlock);
            Receive(it != blocks.end() ? it->second : BlockAnswer(byBlock));
        }
        Receive(SensorReply('A', std::string(9, '\0')));
        ASSERT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    }

    // nSensors ports of an interface activated, as the frame runs it after a scan that listed four.
    void ActivateSensors(int nSensors)
    {
        frame.portCombo = {"COM1   a", "COM2   b", "COM3   c", "COM4   d"};
        link.COM_StartSearch(4);
        const std::string strActive = LoadLangString(5125).toStdString();
        frame.rows.clear();
        for (int i = 0; i < 4; ++i)
            frame.rows.push_back(
                {frame.portCombo[static_cast<std::size_t>(i)], 0, "", i < nSensors ? strActive : ""});
        link.COM_RestartPortActivation();
        for (int iAttempt = 0; iAttempt < 4; ++iAttempt)
            link.COM_OpenNextPort(iAttempt);
        ASSERT_EQ(link.LinkView().m_nCountActivePorts, nSensors);
        link.COM_ReleasePortManagers();
    }
};

// On a busy machine the answer to the probe at the last rate can come after the search has given
// the port up as silent: while it finishes the port (nine small steps of the search bar, the first
// at once, each further one after a pause) or once it has armed the step to the next port. The
// sensor is read all the same, and the search goes on from the end of its blocks; the port is not
// closed under the block reading.
TEST_F(SearchAndChain, AnAnswerThatComesAfterTheLastRateWasGivenUpIsStillRead)
{
    struct SCase
    {
        const char* pszPort; // a port of its own each: no rate remembered from the case before
        int nPausesEnded;    // of the finishing when the answer arrives
    };
    const SCase cases[] = {
        {"COM1   a", 0}, // after the first step
        {"COM2   b", 2}, // after the third of nine
        {"COM3   c", 9}, // all nine made, the step to the next port armed
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszPort);
        frame.portCombo = {c.pszPort};
        link.COM_StartSearch(4);
        for (const int iRate : {115200, 230400})
        {
            ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_OPEN_PORT)) << iRate;
            frame.FireAllPauses(link);
            ASSERT_EQ(link.LinkView().m_iCurrentBaud, iRate);
            frame.calls.clear();
            ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_NO_ANSWER)) << iRate;
            FireFrameStep(TMR_MF_SEARCH_TEST_PORT);
        }
        ASSERT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_NO_ANSWER);
        for (int i = 0; i < c.nPausesEnded; ++i)
            ASSERT_TRUE(frame.FirePause(link)) << i;
        ASSERT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "StepSearchProgress(0)"),
                  std::min(c.nPausesEnded + 1, 9));
        ASSERT_EQ(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP), c.nPausesEnded == 9);

        Receive(StatusAnswer());
        frame.FireAllPauses(link);
        EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP));
        ASSERT_TRUE(FireFrameStep(TMR_MF_CHECK_INTERFACE));
        EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_COMPATIBLE);
        for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83})
            Receive(BlockAnswer(byBlock));
        frame.FireAllPauses(link);
        ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_STEP));
        EXPECT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE));
        EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_COMPATIBLE);
        EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iBaud, 230400);
        EXPECT_EQ(link.LinkView().m_nCompatibleFound, 1);
    }
}

// A search started again (a refresh, the search's watchdog) while the one before finishes a silent
// port: that port's remaining small steps end there, and do not move the new search on to the
// next port while it waits for its probe's answer.
TEST_F(SearchAndChain, ASearchStartedWhileAPortIsFinishedWaitsForItsOwnProbe)
{
    frame.portCombo = {"COM1   a"};
    link.COM_StartSearch(4);
    for (const int iRate : {115200, 230400})
    {
        ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_OPEN_PORT)) << iRate;
        frame.FireAllPauses(link);
        ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_NO_ANSWER)) << iRate;
        FireFrameStep(TMR_MF_SEARCH_TEST_PORT);
    }
    ASSERT_TRUE(frame.FirePause(link));
    ASSERT_TRUE(frame.FirePause(link)); // three of nine steps made

    link.COM_StartSearch(4);
    ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_OPEN_PORT));
    frame.FireAllPauses(link);
    EXPECT_EQ(link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);
    EXPECT_EQ(link.LinkView().m_iCurrentBaud, 115200);
    EXPECT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER));
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP));

    // The sensor answers the new probe and is read.
    Receive(StatusAnswer());
    ASSERT_TRUE(FireFrameStep(TMR_MF_CHECK_INTERFACE));
    for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83})
        Receive(BlockAnswer(byBlock));
    frame.FireAllPauses(link);
    ASSERT_TRUE(FireFrameStep(TMR_MF_SEARCH_STEP));
    EXPECT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE));
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_COMPATIBLE);
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iBaud, 115200);
    EXPECT_EQ(link.LinkView().m_nCompatibleFound, 1);
}

// Only bus addresses 0 and 1 have a text slot; a higher one is still recorded. The address is the
// one the sensor answered the status request from.
TEST_F(SearchAndChain, OnlyBusAddressesZeroAndOneHaveATextSlot)
{
    ASSERT_TRUE(link.COM_StartInit());
    Receive(StatusAnswer(0x03, 4, 7, 2));
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_bySensorAddress, 2);
    link.COM_StoreSensorText("x");
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_byAddress, 2);
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_abAnswered, (std::array<uint8_t, 2>{0, 0}));
    ASSERT_TRUE(link.COM_StartInit());
    Receive(StatusAnswer(0x03, 4, 7, 1));
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_bySensorAddress, 1);
    link.COM_StoreSensorText(std::string(100, 'y'));
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_abAnswered, (std::array<uint8_t, 2>{0, 1}));
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_aszSensorText[1].size(), SPortRecord::SENSOR_TEXT_SIZE);
}

// The rate a sensor answered at is remembered by port number, up to the highest number kept.
TEST_F(SearchAndChain, TheRateASensorAnsweredAtIsRememberedUpToTheHighestNumberKept)
{
    for (const auto& [iNumber, iRemembered] :
         std::vector<std::pair<int, int>>{{253, 230400}, {254, 230400}, {255, -3}})
    {
        // Silent at 115200, answering at 230400: the status answer the search noted for the port.
        const std::string strPort = "COM" + std::to_string(iNumber) + "   Tervik USB sensor interface port";
        ASSERT_TRUE(Search({strPort}, 0, 230400, false)) << iNumber;
        EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iBaud, 230400) << iNumber;
        EXPECT_EQ(link.COM_RememberedBaud(iNumber), iRemembered) << iNumber;
    }
}

TEST_F(SearchAndChain, TheInitialisationReadsTheEightBlocksInOrderThenAsksForValues)
{
    ASSERT_TRUE(link.COM_StartInit());
    Receive(StatusAnswer());
    for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82})
        Receive(BlockAnswer(byBlock));
    Receive(BlockAnswer(0x83));
    EXPECT_EQ(RequestedBlocks(), (std::vector<int>{0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83}));
    ASSERT_FALSE(CRecordingPort::Writes().empty());
    EXPECT_EQ(CRecordingPort::Writes().back()[1], 'A'); // the value request
    EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
    EXPECT_EQ(frame.PageCalls().front(), "BeginBusyCursor");
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
}

TEST_F(SearchAndChain, AnAnswerConsumedTakesOnlyItsFrameAndTheRestIsHandledNext)
{
    ASSERT_TRUE(link.COM_StartInit());
    Receive(StatusAnswer());
    // A restart notice and the block answer in one chunk, then the next answer split across two.
    Receive(RestartNotice() + BlockAnswer(0x00) + BlockAnswer(0x01).substr(0, 12));
    EXPECT_EQ(RequestedBlocks(), (std::vector<int>{0x00, 0x01}));
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, BlockAnswer(0x01).substr(0, 12));
    Receive(BlockAnswer(0x01).substr(12));
    EXPECT_EQ(RequestedBlocks(), (std::vector<int>{0x00, 0x01, 0x02}));
    EXPECT_EQ(link.LinkView().m_strRawStatorHeader, Unstuff(BlockAnswer(0x00)));
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
}

// Every answer of the initialisation in order: status, the eight blocks, the first values.
static std::vector<std::string> InitAnswers()
{
    std::vector<std::string> answers{StatusAnswer()};
    for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83})
        answers.push_back(BlockAnswer(byBlock, 0x33));
    answers.push_back(SensorReply('A', std::string(9, '\0')));
    return answers;
}

static std::string Spoilt(std::string strAnswer)
{
    strAnswer.back() = static_cast<char>(strAnswer.back() ^ 0x01);
    return strAnswer;
}

// One answer of the chain fails its check: it is dropped, the same request goes out again, and the
// sound answer to it carries the chain on to the end.
TEST_F(SearchAndChain, ASpoiltAnswerAtAnyStepIsAskedForAgainAndTheInitialisationEnds)
{
    const std::vector<std::string> answers = InitAnswers();
    for (std::size_t nSpoilt = 0; nSpoilt < answers.size(); ++nSpoilt)
    {
        SCOPED_TRACE("spoilt answer " + std::to_string(nSpoilt));
        CRecordingPort::Writes().clear();
        frame.calls.clear();
        link.COM_ResetSensorRecords();
        ASSERT_TRUE(link.COM_StartInit());
        for (std::size_t i = 0; i < answers.size(); ++i)
        {
            if (i == nSpoilt)
            {
                const std::size_t nWrites = CRecordingPort::Writes().size();
                Receive(Spoilt(answers[i]));
                ASSERT_EQ(CRecordingPort::Writes().size(), nWrites + 1);
                EXPECT_EQ(CRecordingPort::Writes().back(), CRecordingPort::Writes()[nWrites - 1]);
                EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
            }
            Receive(answers[i]);
        }
        std::vector<int> expected{0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83};
        if (nSpoilt >= 1 && nSpoilt <= expected.size())
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(nSpoilt), expected[nSpoilt - 1]);
        EXPECT_EQ(RequestedBlocks(), expected);
        EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
        EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), Call("SetSensorInitDone", 1)),
                  frame.calls.end());
        EXPECT_FALSE(frame.IsArmed(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER));
        EXPECT_TRUE(frame.messages.empty());
    }
}

// A request whose answer stays away (or comes spoilt every time) is written again twice; then the
// initialisation gives up as an unstable connection, with its message and the port closed.
TEST_F(SearchAndChain, ABlockThatIsNeverAnsweredEndsTheInitialisationAsUnstable)
{
    ASSERT_TRUE(link.COM_StartInit());
    Receive(StatusAnswer());
    Receive(Spoilt(BlockAnswer(0x00))); // asked again at once
    ASSERT_TRUE(frame.Fire(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER,
                           [this] { link.COM_OnLinkTimer(TMR_LINK_CHAIN_ANSWER); })); // and once more
    EXPECT_EQ(RequestedBlocks(), (std::vector<int>{0x00, 0x00, 0x00}));
    EXPECT_TRUE(link.COM_IsMainPortOpen());
    EXPECT_TRUE(frame.messages.empty());
    ASSERT_TRUE(frame.Fire(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER,
                           [this] { link.COM_OnLinkTimer(TMR_LINK_CHAIN_ANSWER); }));
    EXPECT_EQ(RequestedBlocks().size(), 3u);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_FALSE(link.COM_IsMainPortOpen());
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_FALSE(frame.IsArmed(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER));
}

// A raw long-status request in the middle of the initialisation becomes the request the link
// waits on: the guard on the block request ends, and the answer is taken as the long status.
// The acknowledgements and the restart wait for nothing: the guard goes on repeating the block
// request, not them.
TEST_F(SearchAndChain, ARawRequestIsSentByTheLinkAndKeepsItsGuardInStep)
{
    const auto FireChainTimer = [this]
    {
        return frame.Fire(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER,
                          [this] { link.COM_OnLinkTimer(TMR_LINK_CHAIN_ANSWER); });
    };
    struct SCase
    {
        ERawRequest eRequest;
        char chCode;
    };
    const SCase noAnswer[] = {
        {ERawRequest::Ack, 0x06}, {ERawRequest::Nack, 0x15}, {ERawRequest::Restart, 'K'}};
    for (const SCase& c : noAnswer)
    {
        SCOPED_TRACE(c.chCode);
        CRecordingPort::Writes().clear();
        ASSERT_TRUE(link.COM_StartInit());
        Receive(StatusAnswer());
        ASSERT_EQ(RequestedBlocks(), (std::vector<int>{0x00}));
        Receive(BlockAnswer(0x00).substr(0, 12)); // the start of an answer, still pending
        ASSERT_FALSE(link.LinkView().m_strReceiveCOM.empty());
        ASSERT_TRUE(link.COM_SendRawRequest(c.eRequest));
        ASSERT_EQ(CRecordingPort::Writes().size(), 3u);
        EXPECT_EQ(Unstuff(CRecordingPort::Writes().back())[1], c.chCode);
        EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
        EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
        ASSERT_TRUE(FireChainTimer());
        EXPECT_EQ(RequestedBlocks(), (std::vector<int>{0x00, 0x00}));
        EXPECT_EQ(CRecordingPort::Writes().size(), 4u);
    }

    CRecordingPort::Writes().clear();
    ASSERT_TRUE(link.COM_StartInit());
    Receive(StatusAnswer());
    ASSERT_TRUE(frame.IsArmed(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER));
    Receive(BlockAnswer(0x00).substr(0, 12));
    ASSERT_FALSE(link.LinkView().m_strReceiveCOM.empty());
    ASSERT_TRUE(link.COM_SendRawRequest(ERawRequest::ReadStatusLong));
    ASSERT_EQ(CRecordingPort::Writes().size(), 3u);
    EXPECT_EQ(Unstuff(CRecordingPort::Writes().back())[1], 'B');
    EXPECT_EQ(link.COM_GetState(), ZM_GET_STATUS_LONG);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_FALSE(frame.IsArmed(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER))
        << "the guard must not wait on the block request any longer";
    Receive(StatusAnswer(0x03, 9, 8));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 9);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(RequestedBlocks(), (std::vector<int>{0x00}));

    // Without a port manager nothing is written, and the link says so.
    CComPort unwired;
    EXPECT_FALSE(unwired.COM_SendRawRequest(ERawRequest::Ack));
    EXPECT_FALSE(unwired.COM_SendRawRequest(ERawRequest::ReadStatusLong));
}

// The search reads a sensor it found compatible, and its block stays unanswered: the guard gives
// the sensor up, and it no longer counts as found.
TEST_F(SearchAndChain, ASensorTheSearchGivesUpOnIsNoLongerCountedCompatible)
{
    ASSERT_TRUE(Search({"COM9   here"}, 0, 115200, false));
    ASSERT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_COMPATIBLE);
    ASSERT_EQ(link.LinkView().m_nCompatibleFound, 1);
    ASSERT_EQ(RequestedBlocks(), (std::vector<int>{0x00}));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame.Fire(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER,
                               [this] { link.COM_OnLinkTimer(TMR_LINK_CHAIN_ANSWER); }))
            << i;
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_NO_ANSWER);
    EXPECT_EQ(link.LinkView().m_nCompatibleFound, 0);
}

TEST_F(SearchAndChain, AStatorRotorMismatchDuringTheInitialisationMarksThePortAndCloses)
{
    // The search finds a sensor on the fourth port; connecting it starts the initialisation.
    ASSERT_TRUE(Search({"COM1   a", "COM2   b", "COM3   c", "COM9   x"}, 3));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_EQ(link.LinkView().m_aPortAkt[3].m_iState, PORT_REC_CONNECTED);
    ASSERT_EQ(link.LinkView().m_strActivePort, "COM9   x");
    ASSERT_EQ(link.COM_GetState(), ZM_START_INIT);
    Receive(StatusAnswer(0x03, 5, 7)); // stator 5: not a quadrature encoder
    for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03})
        Receive(BlockAnswer(byBlock));
    Receive(RotorHeader('Y'));

    EXPECT_EQ(link.LinkView().m_aPortAkt[3].m_iState, PORT_REC_NOT_COMPATIBLE);
    // The row that named the port active now names the device read there (stator 5, not the
    // search's stator 4) as not supported.
    ASSERT_GT(frame.rows.size(), 3u);
    EXPECT_EQ(frame.rows[3].iState, PORT_REC_NOT_COMPATIBLE);
    EXPECT_EQ(link.LinkView().m_aPortAkt[3].m_sSensor.m_byStatorId, 5);
    EXPECT_FALSE(link.COM_IsMainPortOpen());
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(link.LinkView().m_strActivePort, link.LinkView().m_strClosedStatus);
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Device error [Stator ID versus type class]."});
    EXPECT_EQ(RequestedBlocks().back(), 0x80); // nothing more is read
    // The row's connection has ended: the list takes the next pick of a row again and no search
    // counts as running.
    const auto called = [&](const char* pszCall)
    { return std::find(frame.calls.begin(), frame.calls.end(), pszCall) != frame.calls.end(); };
    EXPECT_TRUE(called("SetBaudChangeRunning(0)"));
    EXPECT_TRUE(called("EndSearchProgress"));
}

// A connection that ends with no sensor connected (as the search after a row's new rate may end)
// leaves the list ready for the next pick of a row, and no search counts as running: a search
// that found no sensor, and a sensor found that does not answer its connection.
TEST_F(SearchAndChain, AConnectionThatEndsWithoutASensorLeavesTheListReadyForTheNextPick)
{
    // The sensor found first: the program's first search, which stays open while nothing is found.
    for (const bool bSensorFound : {true, false})
    {
        SCOPED_TRACE(bSensorFound ? "sensor found, then silent" : "no sensor found");
        ASSERT_TRUE(Search({"COM1   a", "COM9   x"}, bSensorFound ? 1 : -1));
        frame.calls.clear();
        ASSERT_NO_FATAL_FAILURE(Connect());
        if (bSensorFound)
        {
            ASSERT_EQ(link.COM_GetState(), ZM_START_INIT);
            ASSERT_TRUE(frame.Fire(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP,
                                   [this] { link.COM_RunMeasureDiagramTimerStep(TMR_MD_DEFERRED_STEP); }));
        }
        EXPECT_FALSE(link.COM_IsMainPortOpen());
        const auto called = [&](const char* pszCall)
        { return std::find(frame.calls.begin(), frame.calls.end(), pszCall) != frame.calls.end(); };
        EXPECT_TRUE(called("SetBaudChangeRunning(0)"));
        EXPECT_TRUE(called("EndSearchProgress"));
    }
}

TEST_F(SearchAndChain, AQuadratureEncoderTakesItsFullScaleAndDigitsFromItsSwitchPosition)
{
    struct SCase
    {
        int iPulseCode, iMode;
        double dFullScaleA;
        int iValueC, iModeAfter;
        bool bMessage;
    };
    const SCase cases[] = {{8, 7, 360.0, 1440, 7, false},
                           {20, 7, 360.0, 4000, 7, false},
                           {20, 4, 360.0, 4000, 4, false},
                           {8, 3, 30000.0, 30000, 3, false},
                           {8, 2, 30000.0, 30000, 3, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.iMode);
        CRecordingPort::Writes().clear();
        frame.messages.clear();
        ASSERT_TRUE(link.COM_StartInit());
        Receive(StatusAnswer(0x03, 9, 7)); // stator 9: a quadrature encoder
        Receive(Block(0x00, {}));
        Receive(Block(0x01, {{17, c.iPulseCode}}));
        Receive(Block(0x02, {{17, c.iMode}}));
        Receive(Block(0x03, {}));
        Receive(Block(0x80, {{15, 'Y'}}));
        Receive(Block(0x81, {}));
        const SSensorRecord& rSensor = link.LinkView().m_aSensor[0];
        EXPECT_DOUBLE_EQ(rSensor.m_dFullScaleA, c.dFullScaleA);
        EXPECT_EQ(rSensor.m_sFactoryCalib.iValueC, c.iValueC);
        EXPECT_EQ(rSensor.m_byDigitalFunction, c.iModeAfter);
        EXPECT_EQ(frame.messages.size(), c.bMessage ? 1u : 0u);
        EXPECT_EQ(RequestedBlocks().back(), 0x82); // the chain goes on
    }
}

TEST_F(SearchAndChain, ScaleFactorsOfASingleSensorAndItsPowerChannel)
{
    // The sensor read, its rotor header giving a full scale of 500 (bytes 16, 17).
    const uint16_t wFullScale500 = FullScaleWord(500.0);
    ASSERT_NO_FATAL_FAILURE(
        Initialise({{0x80, Block(0x80, {{16, wFullScale500 >> 8}, {17, wFullScale500 & 0xFF}})}}));
    ASSERT_EQ(link.LinkView().m_nCountActivePorts, 1);
    ASSERT_DOUBLE_EQ(link.LinkView().m_aSensor[0].m_dFullScaleA, 500.0);
    frame.aScaling[0] = {20000, 0, 1.0};
    link.COM_CalcScaleFactor(0);
    EXPECT_DOUBLE_EQ(link.LinkView().m_adChannelFactor[0], 0.025);
    EXPECT_DOUBLE_EQ(frame.adDigitValue[0], 0.025);

    frame.aScaling[0].iSelectedUnitId = 5319; // "ADU"
    link.COM_CalcScaleFactor(0);
    EXPECT_DOUBLE_EQ(link.LinkView().m_adChannelFactor[0], 1.0);

    // The power channel P1 of a single sensor keeps to its own slot: channel A's factor stays.
    frame.aScaling[0].iSelectedUnitId = 0;
    link.COM_CalcScaleFactor(0);
    frame.aScaling[4] = {0, 0, 1.0};
    link.COM_CalcScaleFactor(4);
    EXPECT_DOUBLE_EQ(link.LinkView().m_adChannelFactor[0], 0.025);
    EXPECT_NEAR(link.LinkView().m_adChannelFactor[4], 2.0 * std::numbers::pi / 60.0, 1e-12);
}

TEST_F(SearchAndChain, ListingSkipsNamesThatAreNoComPortAndProbesTheLastFirst)
{
    frame.portCombo = {"COM1   a", "COMX   b", "COM3   c", "COM7   d", "LPT1   e"};
    link.COM_StartSearch(4);
    EXPECT_EQ(link.LinkView().m_nScanRecords, 3);
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_strName, "COM1   a");
    EXPECT_EQ(link.LinkView().m_aPortAkt[1].m_strName,
              "COM3   c"); // COMX's record was taken by the next item
    EXPECT_EQ(link.LinkView().m_aPortAkt[2].m_strName, "COM7   d");
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iState, PORT_REC_LISTED);
    // The first port under test is the last listed one, at 115200 (nothing remembered).
    EXPECT_EQ(link.LinkView().m_iScanIndex, 2);
    EXPECT_EQ(link.LinkView().m_iCurrentBaud, 115200);
    EXPECT_EQ(link.LinkView().m_aiBaudList, std::vector<int>{230400});
    EXPECT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_OPEN_PORT));
    EXPECT_EQ(frame.Delay(TIMER_WND_SENSOR_CONNECTION, TMR_SC_SEARCH_WATCHDOG), 80000u);
}

TEST_F(SearchAndChain, OpeningForAProbeTriesTwiceAHundredMillisecondsApart)
{
    // The search finds the sensor on the second port at 230400; the first cannot be opened.
    ASSERT_TRUE(Search({"COM77   not there", "COM9   here"}, 1, 230400));
    ASSERT_EQ(link.LinkView().m_aPortAkt[1].m_iBaud, 230400);
    frame.pauses.clear();
    int iResult = -1;
    link.COM_ActivatePort(0, [&iResult](bool bOpen) { iResult = bOpen ? 1 : 0; });
    EXPECT_FALSE(link.COM_IsMainPortOpen()); // closed first, then a pause
    EXPECT_EQ(iResult, -1);
    frame.FireAllPauses(link);
    EXPECT_EQ(frame.pauses, (std::vector<unsigned>{100, 100}));
    EXPECT_EQ(iResult, 0);

    link.COM_ActivatePort(1, [&iResult](bool bOpen) { iResult = bOpen ? 1 : 0; });
    frame.FireAllPauses(link);
    EXPECT_EQ(iResult, 1);
    EXPECT_EQ(link.LinkView().m_iCurrentBaud, 230400);
    EXPECT_EQ(link.COM_MainPortManager()->m_dcb.BaudRate, 230400u);
}

TEST_F(SearchAndChain, ConnectingARecordWithoutAnAnswerOpensNothing)
{
    link.COM_CloseMainPortOnly();
    EXPECT_EQ(link.COM_ConnectPortIndex(0, "COM9   here", 0, PORT_REC_NO_ANSWER), PORT_REC_NO_ANSWER);
    EXPECT_EQ(link.COM_ConnectPortIndex(0, "COM9   here", 0, PORT_REC_NOT_COMPATIBLE),
              PORT_REC_NOT_COMPATIBLE);
    EXPECT_FALSE(link.COM_IsMainPortOpen());
    EXPECT_FALSE(CComPort::COM_IsSupportedBaud(9600));
}

TEST_F(SearchAndChain, InaccuracyAndThePrepareErrorText)
{
    // A user calibration in force (status flags 3) whose block gives uncertainties of 0.025 and 5.0
    // (1/10000 units, bytes 27..30).
    ASSERT_NO_FATAL_FAILURE(
        Initialise({{0x82, Block(0x82, {{27, 0x00}, {28, 250}, {29, 50000 >> 8}, {30, 50000 & 0xFF}})}}));
    ASSERT_EQ(link.LinkView().m_aSensor[0].ucUsedCalib, 3);
    uint8_t byFlag = 9;
    uint8_t byKind = 0;
    EXPECT_DOUBLE_EQ(link.COM_GetInaccuracy(0, &byFlag, &byKind, nullptr, true), 0.025);
    EXPECT_EQ(byFlag, 1);
    EXPECT_EQ(byKind, 3);
    EXPECT_DOUBLE_EQ(link.COM_GetInaccuracy(0, &byFlag, &byKind, nullptr, false), 5.0);
    EXPECT_EQ(byFlag, 0);

    ASSERT_NO_FATAL_FAILURE(ActivateSensors(3));
    frame.messages.clear();
    link.COM_ShowPrepareError();
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].rfind("Es konnten nicht alle von drei Sensoren", 0), 0u) << frame.messages[0];
}

TEST_F(SearchAndChain, MarkingARowWalksNoFurtherThanTheList)
{
    frame.rows.resize(2);
    frame.rows[0].strDisplay = "Tervik USB   [COM4]";
    frame.rows[1].strDisplay = "Other   [COM5]";
    // The scan listed six ports; the rows show two.
    frame.portCombo = {"COM1   a", "COM2   b", "COM3   c", "COM4   d", "COM7   e", "COM8   f"};
    link.COM_StartSearch(4);
    ASSERT_EQ(link.LinkView().m_aPortAkt[5].m_iState, PORT_REC_LISTED);
    EXPECT_TRUE(link.COM_SelectPortFromList(-1, "COM6   nowhere", 0));
    EXPECT_EQ(link.LinkView().m_aPortAkt[5].m_iState, PORT_REC_LISTED);
    EXPECT_TRUE(link.COM_SelectPortFromList(-1, "COM5   Other", 2));
    EXPECT_EQ(link.LinkView().m_aPortAkt[1].m_iState, PORT_REC_COMPATIBLE);
    EXPECT_EQ(frame.rows[1].strHeader, "n.a.");
    EXPECT_FALSE(link.COM_SelectPortFromList(0, "", 7));
}
} // namespace

namespace
{
// The connection update at the end of a search that connected nothing: the link is idle whether the
// search ended while checking a found device or while checking the addresses of an interface, so
// that no probe answer is awaited any more.
TEST(ConnectionUpdate, ASearchThatConnectedNothingLeavesTheLinkIdle)
{
    for (const int iState : {ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED, ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES})
    {
        SCOPED_TRACE(iState);
        SLinkWithFakes c;
        SLinkState& rState = LinkStateForTest(c.link);
        rState.m_bFirstSearch = 0;
        rState.m_nCompatibleFound = 0;
        c.link.COM_SetState(iState);
        c.link.COM_UpdateConnection(0, 3);
        EXPECT_EQ(c.link.COM_GetState(), ZM_STOP_MEASURE);
        EXPECT_NE(std::find(c.frame.calls.begin(), c.frame.calls.end(), "OnSensorDisconnected"),
                  c.frame.calls.end());
    }
}

// An interface found again (by the refresh, or on ports that came back with sensors marked as an
// interface's) is grouped and activated anew, and the measuring page knows at once that its
// sensors are on their way: no run starts from the first sensor alone.
TEST(ConnectionUpdate, AnInterfaceFoundAgainIsAnnouncedToTheMeasuringPage)
{
    for (const bool bRefresh : {true, false})
    {
        SCOPED_TRACE(bRefresh ? "refresh" : "ports came back");
        SLinkWithFakes c;
        SLinkState& rState = LinkStateForTest(c.link);
        rState.m_bFirstSearch = 0;
        rState.m_nCompatibleFound = 2;
        rState.m_strActivePort = rState.m_strClosedStatus;
        for (std::size_t i = 0; i < 2; ++i)
        {
            rState.m_aPortAkt[i].m_strName = "COM" + std::to_string(i + 1) + "   Tervik USB sensor interface port";
            rState.m_aPortAkt[i].m_iState = PORT_REC_COMPATIBLE;
            rState.m_aPortAkt[i].m_sSensor.m_byHeaderByteA = static_cast<uint8_t>(i + 1);
        }
        rState.m_bRefreshSearch = bRefresh ? 1 : 0;
        rState.m_bPortsChanged = bRefresh ? 0 : 1;
        c.link.COM_SetState(ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED);
        c.link.COM_UpdateConnection(0, 3);
        ASSERT_TRUE(c.frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_STOP_PORT_FOR_DIAGNOSTIC));
        EXPECT_TRUE(c.frame.bInterfaceActivating);
    }
}
} // namespace
