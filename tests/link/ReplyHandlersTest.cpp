// The acknowledgement, negative-acknowledgement and restart-notice analysis, state by state.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "LinkFrames.h"
#include "LinkWithFakesTest.h"
#include "link/ComPort.h"

namespace
{
using Handler = CComPort::ReplyHandler;
using Calls = std::vector<std::string>;

// The slots before the reply (see PrepareSlots): the handler of an earlier refusal, the status
// handler saved.
const Handler OLD_HANDLER = &CComPort::ZMCOMConfg_AnalyseNak;
const Handler KEEP = &CComPort::ZMCOMConfg_AnalyseStreamOneChannel; // marks "slot unchanged"
constexpr uint8_t EARLIER_ERROR = 0x0C;                             // the error of that refusal

// A value answer: raw readings, channels A and B, control signal, all 0.
std::string ValueAnswer()
{
    return SensorReply('A', std::string(9, '\0'));
}

// The calibration page runs a phase: each tick asks for a value, each answer counts.
void RunCalibPhase(SLinkWithFakes& c, ECalibPhase ePhase, int nAnswers)
{
    c.link.COM_StartRawCalibAcquisition(ePhase);
    for (int i = 0; i < nAnswers; ++i)
    {
        c.link.COM_OnCalibTick();
        c.Receive(ValueAnswer());
    }
}

// The diagnostic page's status request, answered with the given flags (bit 5 no digital input,
// bit 6 PXA amplifier).
void AnswerStatus(SLinkWithFakes& c, uint8_t byFlags)
{
    c.link.COM_SendRawRequest(ERawRequest::ReadStatusLong);
    c.Receive(StatusAnswer(byFlags, 5, 7));
    ASSERT_EQ(c.link.COM_GetState(), ZM_STOP_MEASURE);
}

// A sensor interface with a digital input answered the status request; its software configuration
// was read and a new one written, which the sensor has not acknowledged yet.
void ConnectInterface(SLinkWithFakes& c)
{
    ASSERT_NO_FATAL_FAILURE(AnswerStatus(c, 0x03));
    c.link.COM_StartInit();
    c.link.TerSend_BuildReadBlock(nullptr, TERSEND_BLOCKNR_STATOR_SW_CONFIG);
    c.Receive(BlockAnswer(TERSEND_BLOCKNR_STATOR_SW_CONFIG, 0x41));
    ASSERT_EQ(c.link.LinkView().m_aSensor[0].m_bySwConfigRead, 1);
    c.link.COM_WriteSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
    ASSERT_NE(c.link.LinkView().m_strSwConfigWritten, c.link.LinkView().m_strRawSwConfig);
}

// The user's scaling of channel A written and acknowledged: the software configuration the sensor
// holds is valid and scales channel A.
void AcknowledgeScalingA(SLinkWithFakes& c)
{
    c.link.COM_WriteSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_SET_SCALING_A);
    c.Receive(Ack());
    ASSERT_EQ(c.link.LinkView().m_aSensor[0].m_bySwConfigValid, 1);
    ASSERT_EQ(c.link.LinkView().m_aSensor[0].m_byScalingActiveA, 1);
}

// The slots as the program leaves them when the diagnostic page's status request meets noise
// (nothing found: the status handler is saved) and then a serial-number write is refused (the
// refusal's handler stays in the slot). Last, noise reaches the initialisation while it waits for
// the status answer, so the expectation the receive path looked at last is the status answer's.
void PrepareSlots(SLinkWithFakes& c)
{
    const std::string strNoise = Bytes({0x11, 0x22, 0x33});
    c.link.COM_StartInit();
    c.link.COM_SendRawRequest(ERawRequest::ReadStatusLong);
    c.Receive(strNoise);
    c.link.COM_WriteRotorOperationBlock(0, ERotorTextChoice::Both);
    c.Receive(Nak(EARLIER_ERROR));
    c.link.COM_SendRawRequest(ERawRequest::ReadStatusLong);
    c.link.COM_SetState(ZM_START_INIT);
    c.Receive(strNoise);
    c.link.COM_SendRawRequest(ERawRequest::ReadStatusLong); // drops the noise
    ASSERT_EQ(c.link.LinkView().m_pfnReplyHandler, OLD_HANDLER);
    ASSERT_EQ(c.link.LinkView().m_pfnSavedReplyHandler, &CComPort::ZMCOMConfg_AnalyseStatusLong);
    ASSERT_TRUE(c.link.LinkView().m_strReceiveCOM.empty());
}

struct SReplyCase
{
    const char* pszName;
    int iState;
    std::function<void(SLinkWithFakes&)> setUp; // may be empty
    int iStateAfter;
    Calls calls;
    Calls timers;                      // SetTimer/KillTimer calls
    std::string strLeft;               // what stays in the buffer ("*" = as received)
    Handler pfnHandlerAfter;           // KEEP = unchanged
    std::vector<unsigned> pauses = {}; // the link's own pauses, each ended by hand in turn
    int iExpectedCmdAfter = -1;        // -1: not looked at
};

class ReplyHandlers : public CLinkWithFakesTest
{
protected:
    // Runs one handler on the given reply in the case's state and compares everything it did. Each
    // case has a link of its own (pCase): an interface connected as ConnectInterface leaves it, the
    // case's own steps, the slots as PrepareSlots leaves them, then the case's state. The reply
    // arrives while the link pauses, so it waits in the buffer as it came, and the handler is called
    // on it. The handler's own pauses follow that pause; each ends as its timer would.
    void Run(const SReplyCase& c, const std::string& strBuffer, void (CComPort::*pfnRun)(), int iExpectedLen)
    {
        SCOPED_TRACE(c.pszName);
        pCase = std::make_unique<SLinkWithFakes>();
        CComPort& rLink = pCase->link;
        CRecordingLinkFrame& rFrame = pCase->frame;
        ASSERT_NO_FATAL_FAILURE(ConnectInterface(*pCase));
        if (commonSetUp)
        {
            ASSERT_NO_FATAL_FAILURE(commonSetUp(*pCase));
        }
        if (c.setUp)
        {
            ASSERT_NO_FATAL_FAILURE(c.setUp(*pCase));
        }
        ASSERT_NO_FATAL_FAILURE(PrepareSlots(*pCase));
        rLink.COM_SetState(c.iState);
        rLink.TerSend_SetExpectedLen(iExpectedLen);
        ReceiveDuringPause(rLink, strBuffer);
        strReadBefore = rLink.LinkView().m_strRawSwConfig;
        strWrittenBefore = rLink.LinkView().m_strSwConfigWritten;
        rFrame.calls.clear();
        rFrame.timerCalls.clear();
        rFrame.pauses.clear();

        (rLink.*pfnRun)();
        if (!c.pauses.empty())
            rFrame.FireAllPauses(rLink);

        EXPECT_EQ(rLink.COM_GetState(), c.iStateAfter);
        EXPECT_EQ(rFrame.calls, c.calls);
        EXPECT_EQ(rFrame.timerCalls, c.timers);
        EXPECT_EQ(ToHex(rLink.LinkView().m_strReceiveCOM), ToHex(c.strLeft == "*" ? strBuffer : c.strLeft));
        EXPECT_EQ(rLink.LinkView().m_pfnReplyHandler,
                  c.pfnHandlerAfter == KEEP ? OLD_HANDLER : c.pfnHandlerAfter);
        if (c.iExpectedCmdAfter >= 0)
        {
            EXPECT_EQ(rLink.TerSend_GetExpectedCmd(), c.iExpectedCmdAfter);
        }
        // A handler expected not to pause is looked at while the reply's pause still runs; ending
        // that pause then starts none of the handler's.
        if (c.pauses.empty())
            rFrame.FirePause(rLink);
        EXPECT_EQ(rFrame.pauses, c.pauses);
    }

    const CComPort& CaseLink() const { return pCase->link; }

    std::function<void(SLinkWithFakes&)> commonSetUp; // before each case's own steps
    std::unique_ptr<SLinkWithFakes> pCase;
    std::string strReadBefore;    // the software configuration the sensor holds, before the reply
    std::string strWrittenBefore; // the one written and not yet acknowledged
};

void CalibIdle(SLinkWithFakes& c)
{
    c.link.COM_ClearCalibRunning();
}

std::string Timer(unsigned uId, int iDelay, ELinkTimerWindow eWindow = TIMER_WND_MAIN_FRAME)
{
    return TimerCall("SetTimer", eWindow, uId, iDelay);
}

TEST_F(ReplyHandlers, AcknowledgementByState)
{
    const SReplyCase cases[] = {
        {"init asks for values", 1, {}, 1, {}, {}, "", KEEP, {}, 'A'},
        {"restart", 2, {}, 2, {"EndBusyCursor"}, {}, "", nullptr},
        {"control on during calibration",
         7,
         {},
         ZM_SINGLE_SHOT,
         {"ShowControlSignalLed(1)"},
         {},
         "",
         nullptr,
         {150},
         'A'},
        {"control on starts the control phase",
         7,
         CalibIdle,
         ZM_READ_RAW_CALIB_INIT,
         {"ShowControlSignalLed(1)", "ResetAverageFilters", "StartMultimediaTimer(25)"},
         {},
         "",
         &CComPort::ZMCOMConfg_AnalyseValuesCalib},
        {"control on with control phases done",
         7,
         [](SLinkWithFakes& c)
         {
             // Both channels without a control signal: the control phase takes one answer.
             c.link.COM_SetCalibWithoutControl(1, 1);
             RunCalibPhase(c, ECalibPhase::Control, 1);
             ASSERT_EQ(c.link.LinkView().m_sCalib.b.bControlDone, 1);
             CalibIdle(c);
         },
         7,
         {"ShowControlSignalLed(1)"},
         {},
         "",
         KEEP},
        {"control off during calibration",
         8,
         {},
         ZM_SINGLE_SHOT,
         {"ShowControlSignalLed(0)"},
         {},
         "",
         nullptr,
         {150}},
        {"control off with a zero phase done closes the zero dialog",
         8,
         [](SLinkWithFakes& c)
         {
             RunCalibPhase(c, ECalibPhase::Zero, CComPort::CALIB_PHASE_ANSWERS);
             ASSERT_EQ(c.link.LinkView().m_sCalib.a.bZeroDone, 1);
             CalibIdle(c);
         },
         8,
         {"ShowControlSignalLed(0)", "ScheduleClose"},
         {},
         "",
         KEEP},
        {"control on while streaming",
         16,
         {},
         ZM_START_MEASURE_SOSM,
         {"ShowControlSignalLed(1)", "ResetChannelAverages(2)"},
         {"SetTimer(138,5,800)"}, // the stream asked anew must answer within its watchdog
         "",
         KEEP,
         {},
         'Z'},
        {"control off while streaming",
         17,
         {},
         ZM_START_MEASURE_SOSM,
         {"ShowControlSignalLed(0)", "ResetChannelAverages(2)"},
         {"SetTimer(138,5,800)"}, // the stream asked anew must answer within its watchdog
         "",
         KEEP,
         {},
         'Z'},
        {"user calibration deactivated", 18, {}, 18, {}, {}, "", nullptr, {1111, 1111}, 'K'},
        {"user calibration activated", 19, {}, 19, {}, {}, "", nullptr, {1111, 1111}, 'K'},
        {"new user calibration", 20, {}, 20, {"StepCalibProgress(1)"}, {}, "", nullptr, {1111, 1111}, 'K'},
        {"new factory calibration", 21, {}, 21, {"StepCalibProgress(1)"}, {}, "", nullptr, {1111, 1111}, 'K'},
        {"user uncertainty", 23, {}, 23, {}, {Timer(TMR_MF_RESTART_SENSOR, 200)}, "", nullptr},
        {"factory uncertainty", 24, {}, 24, {}, {}, "", nullptr, {1111, 1111}},
        {"scaling A",
         35,
         {},
         35,
         {"SetChannelScalingUnit(0)", "SetChannelScalingUnit(1)", "OnChannelUnitChanged(0)",
          "UpdateScalingButton(0)", "EndBusyCursor"},
         {},
         "",
         nullptr},
        {"scaling B",
         36,
         {},
         36,
         {"SetChannelScalingUnit(0)", "SetChannelScalingUnit(1)", "OnChannelUnitChanged(1)",
          "UpdateScalingButton(1)", "EndBusyCursor"},
         {},
         "",
         nullptr},
        {"channel settings", 37, {}, 37, {"EndBusyCursor"}, {}, "", nullptr},
        {"software configuration deleted",
         38,
         {},
         38,
         {"SetChannelScalingUnit(0)", "SetChannelScalingUnit(1)", "RefreshFromSensor"},
         {},
         "",
         nullptr},
        {"new baud rate", 39, {}, 39, {}, {Timer(TMR_MF_BAUDRATE_RESTART, 100)}, "", nullptr},
        {"serial number", 42, {}, ZM_STOP_MEASURE, {"OnLinkCheckResult(0)"}, {}, "", nullptr},
        {"factory calibration activated", 43, {}, 43, {}, {}, "", nullptr, {1111, 1111}},
        {"factory calibration deactivated", 44, {}, 44, {}, {}, "", nullptr, {1111, 1111}},
        {"low-pass filters", 46, {}, 46, {}, {Timer(TMR_MF_LOWPASS_RESTART, 100)}, "", nullptr},
        {"angle to zero",
         51,
         [](SLinkWithFakes& c)
         {
             for (int i = 0; i < 3; ++i) // three single shots answered
             {
                 c.link.COM_RequestSingleShot();
                 c.Receive(ValueAnswer());
             }
             ASSERT_EQ(c.link.LinkView().m_nRecordCount, 3);
         },
         ZM_SINGLE_SHOT,
         {},
         {},
         "",
         nullptr,
         {},
         'A'},
        {"angle to zero with stop", 52, {}, 52, {"OnSeriesFinished(0)"}, {}, "", nullptr},
        {"write-back start", 53, {}, 54, {"RunStep(1)"}, {}, "", KEEP},
        {"write-back start, amplifier without digital input",
         53,
         [](SLinkWithFakes& c) { AnswerStatus(c, 0x63); }, // PXA amplifier, no digital input
         55,
         {"RunStep(2)"},
         {},
         "",
         KEEP},
        {"write-back start, amplifier with digital input",
         53,
         [](SLinkWithFakes& c) { AnswerStatus(c, 0x43); }, // PXA amplifier with digital input
         54,
         {"RunStep(1)"},
         {},
         "",
         KEEP},
        {"write-back continue", 54, {}, 55, {"RunStep(2)"}, {}, "", KEEP},
        {"write-back done", 55, {}, 57, {}, {Timer(TMR_MF_CLOSE, 1000)}, "*", KEEP},
        {"idle leaves the ack", 5, {}, 5, {}, {}, "*", KEEP},
        {"single shot leaves the ack", 6, {}, 6, {}, {}, "*", KEEP},
    };
    for (const auto& c : cases)
    {
        Run(c, Ack(), &CComPort::ZMCOMConfg_AnalyseAck, 7);
        if (HasFatalFailure())
            return;
        const bool bCommitsWrite = c.iState >= 35 && c.iState <= 38;
        EXPECT_EQ(CaseLink().LinkView().m_strRawSwConfig, bCommitsWrite ? strWrittenBefore : strReadBefore)
            << c.pszName;
        EXPECT_EQ(CaseLink().LinkView().m_bWriteBackDone, c.iState == 55 ? 1 : 0) << c.pszName;
        if (c.iState == 51)
        {
            EXPECT_EQ(CaseLink().LinkView().m_nRecordCount, 0);
        }
    }
}

TEST_F(ReplyHandlers, ContinueAsAckedDoesWhatAnAckInThatStateDoes)
{
    // One sensor on the main port (no interface with several ports found); an acknowledgement waits
    // in the buffer while the link pauses.
    ASSERT_LT(link.LinkView().m_nCountActivePorts, 2);
    ReceiveDuringPause(link, Ack());
    link.COM_ContinueAsAcked(ZM_SAVE_SW_CONFIG2_CONTINUE_1);
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_CONTINUE_2);
    EXPECT_EQ(frame.calls, Calls{"RunStep(2)"});
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
}

TEST_F(ReplyHandlers, NegativeAcknowledgementByState)
{
    const std::string strTail = Bytes({0x02, 0x40});
    const SReplyCase cases[] = {
        {"init goes on with the rotor blocks",
         1,
         {},
         1,
         {"ApplySoftwareScaling(0)"},
         {},
         strTail,
         KEEP,
         {},
         'D'},
        {"search goes on with the rotor blocks",
         25,
         {},
         25,
         {"StepSearchProgress(0)", "ApplySoftwareScaling(0)"},
         {},
         strTail,
         KEEP,
         {},
         'D'},
        {"new baud rate refused", 39, {}, 39, {"EndSearchProgress", "SetBaudChangeRunning(0)"}, {}, "", KEEP},
        {"serial number refused", 42, {}, 42, {}, {}, "", KEEP},
        {"low-pass filters refused", 46, {}, 46, {}, {}, "", KEEP},
        {"factory calibration stays", 21, {}, 21, {}, {}, "*", KEEP},
        {"factory uncertainty stays", 24, {}, 24, {}, {}, "*", KEEP},
        {"diagnostic configuration stays", 28, {}, 28, {}, {}, "*", KEEP},
        {"factory activation stays", 43, {}, 43, {}, {}, "*", KEEP},
        {"factory deactivation stays", 44, {}, 44, {}, {}, "*", KEEP},
        {"control on", 7, {}, 7, {}, {}, strTail, nullptr},
        {"angle to zero", 51, {}, 51, {}, {}, strTail, nullptr},
        {"idle", 5, {}, 5, {}, {}, strTail, nullptr},
    };
    commonSetUp = AcknowledgeScalingA;
    for (const auto& c : cases)
    {
        Run(c, Nak(0x0B) + strTail, &CComPort::ZMCOMConfg_AnalyseNak, 8);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(CaseLink().LinkView().m_aSensor[0].m_byLastError, 0x0B) << c.pszName;
        if (c.iState == 1 || c.iState == 25)
        {
            EXPECT_EQ(CaseLink().TerSend_GetRequestedBlock(), 0x80);
            EXPECT_EQ(CaseLink().LinkView().m_aSensor[0].m_bySwConfigValid, 0);
            EXPECT_EQ(CaseLink().LinkView().m_aSensor[0].m_byScalingActiveA, 0);
        }
    }

    // Five bytes or fewer: nothing happens at all; the error of the earlier refusal stays.
    Run({"too short", 7, {}, 7, {}, {}, "*", KEEP}, Nak(0x0B).substr(0, 5), &CComPort::ZMCOMConfg_AnalyseNak,
        8);
    EXPECT_EQ(CaseLink().LinkView().m_aSensor[0].m_byLastError, EARLIER_ERROR);
}

TEST_F(ReplyHandlers, RestartNoticeByState)
{
    const std::string strTail = Bytes({0x02, 0x42});
    const Handler STATUS = &CComPort::ZMCOMConfg_AnalyseStatusLong;
    const SReplyCase cases[] = {
        // The initialisation waits on for its status answer; nothing is sent.
        {"init", 1, {}, 1, {}, {}, strTail, STATUS, {}, 'B'},
        {"restart requested", 2, {}, ZM_SINGLE_SHOT, {"OnLinkCheckResult(0)"}, {}, "", nullptr, {}, 'A'},
        {"idle", 5, {}, 5, {}, {}, "", nullptr},
        {"search", 25, {}, 25, {"ShowSensorNotFound", "EndBusyCursor"}, {}, strTail, KEEP},
        {"restart after init",
         45,
         {},
         1,
         {},
         {Timer(TMR_MD_DEFERRED_STEP, 100, TIMER_WND_MEASURE_DIAGRAM)},
         "",
         STATUS,
         {},
         'B'},
        {"single shot", 6, {}, 6, {}, {}, strTail, KEEP},
    };
    for (const auto& c : cases)
        Run(c, RestartNotice() + strTail, &CComPort::ZMCOMConfg_AnalyseRestartNotice, 8);

    // After a configuration write the sensor is read again.
    for (int iState : {18, 19, 20, 21, 23, 24, 33, 34, 43, 44, 46})
    {
        const SReplyCase c{"after a write",
                           iState,
                           {},
                           ZM_START_INIT,
                           {},
                           {Timer(TMR_MD_DEFERRED_STEP, 100, TIMER_WND_MEASURE_DIAGRAM)},
                           "",
                           STATUS,
                           {},
                           'B'};
        SCOPED_TRACE(iState);
        Run(c, RestartNotice() + strTail, &CComPort::ZMCOMConfg_AnalyseRestartNotice, 8);
    }
}
} // namespace
