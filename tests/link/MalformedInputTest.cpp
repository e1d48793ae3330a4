// Bytes from the port, random or cut anywhere, handed to the link's receive path: nothing is read or
// kept past its bounds (the sanitizer builds watch that), and an answer that arrives in pieces
// decodes to the same sensor record as one that arrives whole.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LinkFrames.h"
#include "LinkWithFakesTest.h"
#include "link/ComPort.h"
#include "link/ComPortStates.h"
#include "tests/protocol/BlockFixture.h"
#include "tests/protocol/RandomBytes.h"
#include "RecordingPort.h"
#include "ports/PortMan.h"
#include "link/ComPortTimers.h"

namespace
{
// A read-block answer of the block number with sound sums over content that depends only on the
// number, so two runs see the same stream; a few content bytes are start bytes, doubled on the wire.
std::string SoundBlockAnswer(uint8_t byBlock)
{
    std::mt19937 rng(byBlock + 1u);
    uint8_t abyBlock[32] = {CTervik_Send::TerSend_BlockId(byBlock)};
    for (int i = 1; i < 28; ++i)
        abyBlock[i] = static_cast<uint8_t>(rng() & 0xFF);
    abyBlock[3] = abyBlock[10] = abyBlock[11] = 0x02;
    CTervik_Send::TerSend_BlockChecksum(abyBlock);
    return SensorReply('D', std::string(1, static_cast<char>(byBlock)) +
                                std::string(reinterpret_cast<const char*>(abyBlock), sizeof abyBlock));
}

// What the sensor answers to the link's present expectation; empty when the chain has left the
// answers this test plays.
std::string AnswerToExpectation(const CComPort& link)
{
    switch (link.TerSend_GetExpectedCmd())
    {
    case 'B':
        // A sensor that has just been plugged in announces its restart first; stator id 2 goes out
        // doubled.
        return RestartNotice() + StatusAnswer(0x03, 2, 7);
    case 'D':
        return SoundBlockAnswer(link.TerSend_GetRequestedBlock());
    case TERSEND_ACK:
        return Ack();
    default:
        return {};
    }
}

void Receive(CComPort& link, const std::string& str)
{
    link.COM_OnReceive(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()));
}

void WireToFakes(CComPort& link, CRecordingLinkFrame& frame)
{
    link.COM_AttachMainFrame(&frame);
    link.COM_AttachValueSink(&frame);
    link.COM_SetTimerHost(&frame);
    link.TerSend_SetAddresses(0x01, 0xFF);
}

// What the link holds after an answer: the sensor record, the bytes left for the handlers, the
// state and the expectation.
std::string Snapshot(const CComPort& link)
{
    return DumpRecord(link.LinkView().m_aSensor[0]) + "pending=" + ToHex(link.LinkView().m_strReceiveCOM) +
           "\nstate=" + std::to_string(link.COM_GetState()) +
           "\nexpected=" + std::to_string(link.TerSend_GetExpectedCmd()) + "\n";
}

// Runs the initialisation from its status request, answering each request until the link asks
// for nothing new; bSplit hands every answer over in random pieces. Returns what the link held
// after each answer.
std::vector<std::string> RunInitialisation(CComPort& link, bool bSplit, std::mt19937& rng)
{
    std::vector<std::string> snapshots;
    link.COM_StartInit();
    std::string strPrevious;
    for (int iStep = 0; iStep < 20; ++iStep)
    {
        const std::string strAnswer = AnswerToExpectation(link);
        if (strAnswer.empty() || strAnswer == strPrevious)
            break;
        strPrevious = strAnswer;
        if (!bSplit)
            Receive(link, strAnswer);
        for (size_t nAt = 0; bSplit && nAt < strAnswer.size();)
        {
            const size_t n = std::uniform_int_distribution<size_t>(1, strAnswer.size() - nAt)(rng);
            Receive(link, strAnswer.substr(nAt, n));
            nAt += n;
        }
        snapshots.push_back(Snapshot(link));
    }
    return snapshots;
}

using MalformedInput = CLinkWithFakesTest;

TEST_F(MalformedInput, AnswersInPiecesDecodeAsAnswersInOne)
{
    UseBerlinTime();
    std::mt19937 rng(2024);
    const std::vector<std::string> whole = RunInitialisation(link, false, rng);
    ASSERT_GE(whole.size(), 2u); // the status and at least the first block were answered
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 2);

    for (int iRun = 0; iRun < 40; ++iRun)
    {
        SCOPED_TRACE(iRun);
        CRecordingLinkFrame pieceFrame;
        auto pPieceLink = std::make_unique<CComPort>();
        WireToFakes(*pPieceLink, pieceFrame);
        EXPECT_EQ(RunInitialisation(*pPieceLink, true, rng), whole);
    }
}

// Every state the link knows, and a few it does not.
std::vector<int> AllStates()
{
    std::vector<int> states = {ZM_CONTINUOUS_MODE_ERROR};
    for (int i = 0; i <= 60; ++i)
        states.push_back(i);
    for (int i = 1000; i <= 1007; ++i)
        states.push_back(i);
    return states;
}

// A sound answer of a random kind, cut short or with one byte changed now and then, with random
// noise around it.
std::string RandomTraffic(std::mt19937& rng)
{
    const std::string sound[] = {StatusAnswer(),
                                 SoundBlockAnswer(static_cast<uint8_t>(rng() % 5)),
                                 SoundBlockAnswer(static_cast<uint8_t>(0x80 + rng() % 4)),
                                 Ack(),
                                 Nak(3),
                                 RestartNotice(),
                                 SensorReply('A', RandomBytes(rng, 9))};
    std::string answer = sound[rng() % std::size(sound)];
    switch (rng() % 3)
    {
    case 0:
        answer.resize(rng() % answer.size());
        break;
    case 1:
        answer[rng() % answer.size()] ^= static_cast<char>(1 + rng() % 255);
        break;
    default:
        break;
    }
    return RandomBytes(rng, rng() % 4 == 0 ? 300 : 3) + answer + RandomBytes(rng, 3);
}

TEST(MalformedInputByState, RandomAndDamagedTrafficStaysWithinTheReceiveBuffer)
{
    UseBerlinTime();
    std::mt19937 rng(99);
    for (int iState : AllStates())
    {
        SCOPED_TRACE(iState);
        CRecordingLinkFrame frame;
        auto pLink = std::make_unique<CComPort>();
        WireToFakes(*pLink, frame);
        pLink->COM_SetState(iState);
        // The link waits for the answer to one of its requests.
        const std::function<void(CComPort&, std::string&)> requests[] = {
            [](CComPort& l, std::string& t) { l.TerSend_BuildStatusLong(t); },
            [](CComPort& l, std::string& t) { l.TerSend_BuildReadValues(t); },
            [](CComPort& l, std::string& t) { l.TerSend_BuildControlOn(t); },
            [](CComPort& l, std::string& t) { l.TerSend_BuildRestart(t); },
            [](CComPort& l, std::string& t) { l.TerSend_BuildStartMeasureBoth(t); },
            [](CComPort& l, std::string& t) { l.TerSend_BuildAck(t, true); },
            [&rng](CComPort& l, std::string& t)
            { l.TerSend_BuildReadBlock(&t, static_cast<uint8_t>(rng() % 5)); },
            [&rng](CComPort& l, std::string& t)
            { l.TerSend_BuildReadBlock(&t, static_cast<uint8_t>(0x80 + rng() % 4)); },
        };
        std::string strUnused;
        requests[rng() % std::size(requests)](*pLink, strUnused);
        for (int i = 0; i < 12; ++i)
        {
            const std::string strChunk = i % 2 == 0 ? RandomBytes(rng, 300) : RandomTraffic(rng);
            Receive(*pLink, strChunk);
            ASSERT_LE(pLink->LinkView().m_strReceiveCOM.size(), CComPort::RECEIVE_LIMIT);
        }
    }
}

TEST(MalformedInputByState, AStatusAnswerWithAnyByteChangedDeliversNothing)
{
    UseBerlinTime();
    std::mt19937 rng(7);
    const std::string strSound = Unstuff(StatusAnswer(0x03, 4, 7));
    for (size_t nAt = 0; nAt < strSound.size(); ++nAt)
    {
        for (int iTry = 0; iTry < 4; ++iTry)
        {
            std::string strFrame = strSound;
            strFrame[nAt] = static_cast<char>(strFrame[nAt] ^ (1 + rng() % 255));
            StuffStx(strFrame);
            SCOPED_TRACE(ToHex(strFrame));
            CRecordingLinkFrame frame;
            auto pLink = std::make_unique<CComPort>();
            WireToFakes(*pLink, frame);
            pLink->COM_StartInit();
            const std::string strBefore = DumpRecord(pLink->LinkView().m_aSensor[0]);
            Receive(*pLink, strFrame);
            EXPECT_EQ(DumpRecord(pLink->LinkView().m_aSensor[0]), strBefore);
            EXPECT_EQ(pLink->COM_GetState(), ZM_START_INIT);
        }
    }
}
// The acknowledgement handler stays in its slot after an acknowledgement and is called with whatever
// has arrived of the next answer; the first bytes of another frame must not count as an
// acknowledgement, and a negative acknowledgement counts only whole. Each answer is handed over in
// two pieces, cut at every place, and must do what it does whole.
TEST(MalformedInputByState, ANakOrRestartNoticeInTwoPiecesDoesWhatItDoesWhole)
{
    UseBerlinTime();
    const auto Play = [](int iState, const std::vector<std::string>& pieces)
    {
        CRecordingLinkFrame frame;
        auto pLink = std::make_unique<CComPort>();
        WireToFakes(*pLink, frame);
        pLink->COM_ClearCalibRunning();
        // An acknowledgement of the initialisation has been handled, so its handler is in the
        // slot; the link then moves on to the state and awaits an acknowledgement again.
        pLink->COM_SetState(ZM_START_INIT);
        Receive(*pLink, Ack());
        pLink->COM_SetState(iState);
        std::string strAck;
        pLink->TerSend_BuildAck(strAck, true);
        for (const std::string& strPiece : pieces)
            Receive(*pLink, strPiece);
        std::string strCalls;
        for (const std::string& strCall : frame.calls)
            strCalls += strCall + ";";
        return Snapshot(*pLink) + "calls=" + strCalls;
    };
    for (int iState :
         {ZM_START_INIT, ZM_RESTART_SENSOR, ZM_SET_CTRL_ON, ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION})
        for (const std::string& strAnswer : {Nak(3), RestartNotice()})
        {
            const std::string strWhole = Play(iState, {strAnswer});
            for (size_t nCut = 1; nCut < strAnswer.size(); ++nCut)
                EXPECT_EQ(Play(iState, {strAnswer.substr(0, nCut), strAnswer.substr(nCut)}), strWhole)
                    << "state " << iState << ", " << ToHex(strAnswer) << " cut after " << nCut;
        }
}
} // namespace

namespace
{
// An answer the link waits for, with what it does once the answer is complete; cut anywhere, and
// above all just before its last byte, it must do nothing before and all of it after.
struct SCutAnswerCase
{
    const char* pszName;
    std::function<void(CComPort&, CRecordingLinkFrame&)> setUp; // the request the answer is for
    std::string strAnswer;
};

std::string StreamRecord(int iSequence, int iA, int iB)
{
    return Bytes({iSequence & 0xFF, (iA >> 8) & 0xFF, iA & 0xFF, (iB >> 8) & 0xFF, iB & 0xFF});
}

// What the link did with an answer: besides the record, pending bytes and state, the values handed
// to the frame, the stream's start and sequence, and the search's note of an answering sensor.
std::string Outcome(const CComPort& link, const CRecordingLinkFrame& frame, const std::string& strValues,
                    bool bPending = true)
{
    const SSensorRecord& r = link.LinkView().m_aSensor[0];
    const SPortRecord& rPort = link.LinkView().m_aPortAkt[0];
    return (bPending ? "pending=" + ToHex(link.LinkView().m_strReceiveCOM) + "\n" : std::string()) +
           "state=" + std::to_string(link.COM_GetState()) +
           " expected=" + std::to_string(link.TerSend_GetExpectedCmd()) + "\nvalues=" + strValues +
           "\nstream started=" + std::to_string(link.LinkView().m_bStreamStarted) +
           " sequence=" + std::to_string(link.LinkView().m_bySequence) +
           "\nraw=" + std::to_string(link.LinkView().m_auRawReading[0]) + "," +
           std::to_string(link.LinkView().m_auRawReading[1]) + "\nstator=" + std::to_string(r.m_byStatorId) +
           "/" + std::to_string(r.m_byStatorRev) +
           " answers counted=" + std::to_string(link.LinkView().m_aiAnswerCount[0]) +
           " port answered=" + std::to_string(rPort.m_abAnswered[1]) + " interface check armed=" +
           std::to_string(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_CHECK_INTERFACE)) + "\n";
}
} // namespace

TEST(MalformedInputByState, AnAnswerInTwoPiecesWaitsForItsLastByte)
{
    UseBerlinTime();
    // A measurement of both channels started at the rate of this index (streamed or polled).
    const auto startAtRate = [](int iRateIndex)
    {
        return [iRateIndex](CComPort& l, CRecordingLinkFrame& f)
        {
            f.aiChannelActive[0] = 1;
            f.aiChannelActive[1] = 1;
            f.iRateIndex = iRateIndex;
            l.COM_ApplyRateIndex();
            l.COM_StartMeasurement(-1, true);
        };
    };
    const SCutAnswerCase cases[] = {
        {"acknowledgement of a stream's start, records behind it", startAtRate(0),
         Ack() + StreamRecord(0, 100, -100) + StreamRecord(1, 200, -200)},
        {"value answer to a polled request", startAtRate(13),
         SensorReply('A', Bytes({0x80, 0x01, 0x02, 0x03, 0xFF, 0xFE, 0x01, 0x2C, 0x01}))},
        {"status answer to a search probe",
         [](CComPort& l, CRecordingLinkFrame& f)
         {
             // A search over the one listed port: opened, then probed with a status request.
             f.portCombo = {"COM9   Tervik USB sensor interface port"};
             l.COM_StartSearch(4);
             EXPECT_TRUE(f.Fire(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_OPEN_PORT,
                                [&l] { l.COM_RunFrameTimerStep(TMR_MF_SEARCH_OPEN_PORT); }));
             f.FireAllPauses(l);
             EXPECT_EQ(l.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);
         },
         StatusAnswer(0x03, 4, 7)},
    };
    for (const SCutAnswerCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const auto play = [&c](const std::vector<std::string>& pieces, std::string* pAfterFirst)
        {
            CRecordingPortList portList;
            CRecordingLinkFrame frame;
            auto pLink = std::make_unique<CComPort>();
            WireToFakes(*pLink, frame);
            // The requests go out on a recording port, as the link's do.
            pLink->COM_CreatePortManager(nullptr, &portList);
            EXPECT_TRUE(pLink->COM_OpenMainPort("COM9", 115200));
            frame.bQuietValues = true;
            std::string strValues;
            frame.onChannelValues = [&](EChannelValueUpdate) {
                strValues += std::to_string(pLink->LinkView().m_aiRawValue[0]) + "/" +
                             std::to_string(pLink->LinkView().m_aiRawValue[1]) + " ";
            };
            c.setUp(*pLink, frame);
            if (pAfterFirst != nullptr)
                *pAfterFirst = Outcome(*pLink, frame, strValues, false);
            for (std::size_t i = 0; i < pieces.size(); ++i)
            {
                Receive(*pLink, pieces[i]);
                if (i == 0 && pAfterFirst != nullptr)
                    *pAfterFirst = Outcome(*pLink, frame, strValues, false);
            }
            return Outcome(*pLink, frame, strValues);
        };
        std::string strBefore;
        play({}, &strBefore);
        std::string strAfterFirst;
        const std::string strWhole = play({c.strAnswer}, nullptr);
        ASSERT_NE(strWhole, strBefore) << "the whole answer is taken";
        const std::size_t nLast = c.strAnswer.find(Ack()) == 0 ? Ack().size() - 1 : c.strAnswer.size() - 1;
        for (std::size_t nCut = 1; nCut < c.strAnswer.size(); ++nCut)
        {
            EXPECT_EQ(play({c.strAnswer.substr(0, nCut), c.strAnswer.substr(nCut)}, &strAfterFirst), strWhole)
                << "cut after " << nCut;
            if (nCut == nLast)
            {
                EXPECT_EQ(strAfterFirst, strBefore) << "all but the last byte of the answer does nothing yet";
            }
        }
    }
}
