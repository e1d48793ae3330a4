#pragma once

// The link wired to a recording frame (of the test's kind) as its frame and timer host, its main
// port manager open on the recording port "COM9": every request it writes can be read back, and
// received bytes are handed in by the test. Writes are cleared for each test. A test brings the
// link into a state the way the program does: a sensor connected through the initialisation, the
// ports of a multi-sensor interface found by a search and opened by the activation.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/LangStrings.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "tests/link/LinkFrames.h"
#include "tests/link/RecordingPort.h"
#include "testsupport/LinkFakes.h"

template <class TFrame = CRecordingLinkFrame> class TLinkOnRecordingPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CRecordingPort::Writes().clear();
        CRecordingPort::RefuseWrites() = false;
        CRecordingPort::InQueue() = 0;
        link.COM_AttachMainFrame(&frame);
        link.COM_AttachValueSink(&frame);
        link.COM_SetTimerHost(&frame);
        link.COM_CreatePortManager(nullptr, &portList);
        if (m_bOpenOnSetUp)
            OpenRecordingPort();
    }

    void OpenRecordingPort() { ASSERT_TRUE(link.COM_OpenMainPort("COM9", 115200)); }

    void Receive(const std::string& str)
    {
        link.COM_OnReceive(static_cast<int>(str.size()), reinterpret_cast<const uint8_t*>(str.data()));
    }

    void TearDown() override
    {
        CRecordingPort::RefuseWrites() = false;
        CRecordingPort::InQueue() = 0;
    }

    static std::vector<std::string> Writes() { return CRecordingPort::Writes(); }

    // A sensor's answers to the initialisation, on the wire: its long status, the eight blocks by
    // number (a block not given answers as BlockAnswer of its number; any reply may stand in for
    // one, a refusal too) and its first values.
    struct SSensorAnswers
    {
        std::string strStatus = StatusAnswer();
        std::map<uint8_t, std::string> blocks;
    };

    // Connects the sensor through the link's own initialisation: the status request, the reading of
    // the eight blocks and the first values, each answered as given. The link then holds what the
    // sensor sent, one active port, and waits in the idle state. What the connection wrote and what
    // the frame recorded meanwhile are cleared, so a test sees only what follows.
    void ConnectSensor(const SSensorAnswers& answers = {})
    {
        ASSERT_TRUE(link.COM_StartInit());
        Receive(answers.strStatus);
        for (uint8_t byBlock : {0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83})
        {
            const auto it = answers.blocks.find(byBlock);
            Receive(it != answers.blocks.end() ? it->second : BlockAnswer(byBlock));
        }
        Receive(SensorReply('A', std::string(9, '\0')));
        ASSERT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
        ASSERT_EQ(link.LinkView().m_nCountActivePorts, 1);
        ASSERT_TRUE(link.LinkView().m_strReceiveCOM.empty());
        CRecordingPort::Writes().clear();
        frame.calls.clear();
        frame.log.clear();
        frame.messages.clear();
        frame.armed.clear();
        frame.pauses.clear();
        frame.timerCalls.clear();
    }

    // Searches the ports the diagnostic page lists, as the program's search does: every request the
    // link writes is answered at once with what answer gives for it (the request undoubled, and
    // the scan record under test; nothing when it gives an empty text), every step the link leaves
    // to a pause of its own or to a timer of the frame is taken as soon as nothing else is pending.
    // Returns when the search is done (the frame's timer that follows it is armed, not run).
    void RunSearch(const std::vector<std::string>& ports,
                   const std::function<std::string(const std::string& strRequest, int iRecord)>& answer)
    {
        frame.portCombo = ports;
        std::size_t nAnswered = CRecordingPort::Writes().size();
        link.COM_StartSearch(4);
        for (int i = 0; i < 10000 && !frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE); ++i)
        {
            if (nAnswered < CRecordingPort::Writes().size())
            {
                const std::string strReply =
                    answer(Unstuff(CRecordingPort::Writes()[nAnswered++]), link.LinkView().m_iScanIndex);
                if (!strReply.empty())
                    Receive(strReply);
                continue;
            }
            if (frame.FirePause(link))
                continue;
            const auto it = std::find_if(frame.armed.begin(), frame.armed.end(), [](const auto& rEntry)
                                         { return rEntry.first.first == TIMER_WND_MAIN_FRAME; });
            if (it == frame.armed.end())
                break;
            const unsigned uId = it->first.second;
            frame.Fire(TIMER_WND_MAIN_FRAME, uId, [this, uId] { link.COM_RunFrameTimerStep(uId); });
        }
        ASSERT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE));
    }

    // Opens the ports of a multi-sensor interface one after the other, as the frame's activation
    // does after a search, for the first nRows rows of the connection list, left active ("aktiv").
    void ActivatePorts(int nRows)
    {
        constexpr int TEXT_ROW_ACTIVE = 5125;
        frame.rows.resize(static_cast<std::size_t>(nRows));
        for (auto& rRow : frame.rows)
            rRow.strStatus = LoadLangString(TEXT_ROW_ACTIVE).toStdString();
        link.COM_RestartPortActivation();
        for (int iAttempt = 0; iAttempt < 4; ++iAttempt)
            link.COM_OpenNextPort(iAttempt);
    }

    // A sensor's answer to the status and block requests of a search (LinkFrames.h's defaults);
    // nothing for any other request.
    static std::string SensorAnswer(const std::string& strRequest, int /*iRecord*/)
    {
        if (strRequest.size() > 5 && strRequest[1] == 'B')
            return StatusAnswer();
        if (strRequest.size() > 5 && strRequest[1] == 'D')
            return BlockAnswer(static_cast<uint8_t>(strRequest[5]));
        return {};
    }

    // A frame as the sensor sends it: every 0x02 after the first doubled.
    static std::string OnTheWire(std::string strFrame)
    {
        StuffStx(strFrame);
        return strFrame;
    }

    // A fixture whose tests open the port themselves clears this in its constructor; one that
    // needs the link set up before the port manager is made (its line rate) does so there too.
    bool m_bOpenOnSetUp = true;

    CRecordingPortList portList;
    TFrame frame;
    CComPort link;
};
