// The acknowledgement, negative-acknowledgement and restart-notice analysis, state by state.

#include <functional>

#include <gtest/gtest.h>

#include "LinkFrames.h"
#include "LinkWithFakesTest.h"
#include "link/ComPort.h"
#include "testsupport/LinkTestAccess.h"

namespace
{
using Handler = CComPort::ReplyHandler;
using Calls = std::vector<std::string>;

const Handler OLD_HANDLER = &CComPort::ZMCOMConfg_AnalyseValues;
const Handler KEEP = &CComPort::ZMCOMConfg_AnalyseStreamOneChannel; // marks "slot unchanged"

struct SReplyCase
{
    const char* pszName;
    int iState;
    std::function<void(CComPort&)> setUp; // may be empty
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
    // Runs one handler on the given buffer in the case's state and compares everything it did.
    void Run(const SReplyCase& c, const std::string& strBuffer, void (CComPort::*pfnRun)(), int iExpectedLen)
    {
        SCOPED_TRACE(c.pszName);
        link.COM_SetState(c.iState);
        LinkStateForTest(link).m_pfnReplyHandler = OLD_HANDLER;
        LinkStateForTest(link).m_pfnSavedReplyHandler = &CComPort::ZMCOMConfg_AnalyseStatusLong;
        link.TerSend_SetExpectedLen(iExpectedLen);
        LinkStateForTest(link).m_strReceiveCOM = strBuffer;
        frame.calls.clear();
        frame.timerCalls.clear();
        frame.pauses.clear();
        if (c.setUp)
            c.setUp(link);

        (link.*pfnRun)();
        frame.FireAllPauses(link); // each pause ends as its timer would

        EXPECT_EQ(link.COM_GetState(), c.iStateAfter);
        EXPECT_EQ(frame.calls, c.calls);
        EXPECT_EQ(frame.timerCalls, c.timers);
        EXPECT_EQ(ToHex(link.LinkView().m_strReceiveCOM), ToHex(c.strLeft == "*" ? strBuffer : c.strLeft));
        EXPECT_EQ(link.LinkView().m_pfnReplyHandler,
                  c.pfnHandlerAfter == KEEP ? OLD_HANDLER : c.pfnHandlerAfter);
        EXPECT_EQ(frame.pauses, c.pauses);
        if (c.iExpectedCmdAfter >= 0)
        {
            EXPECT_EQ(link.TerSend_GetExpectedCmd(), c.iExpectedCmdAfter);
        }
    }
};

void CalibIdle(CComPort& link)
{
    link.COM_ClearCalibRunning();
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
         [](CComPort& l)
         {
             CalibIdle(l);
             LinkStateForTest(l).m_sCalib.b.bControlDone = 1;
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
         [](CComPort& l)
         {
             CalibIdle(l);
             LinkStateForTest(l).m_sCalib.a.bZeroDone = 1;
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
         [](CComPort& l) { LinkStateForTest(l).m_nRecordCount = 17; },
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
         [](CComPort& l)
         {
             LinkStateForTest(l).m_aSensor[0].m_byDeviceKind = 1;
             LinkStateForTest(l).m_aSensor[0].m_byDigitalInput = 1;
         },
         55,
         {"RunStep(2)"},
         {},
         "",
         KEEP},
        {"write-back start, amplifier with digital input",
         53,
         [](CComPort& l)
         {
             LinkStateForTest(l).m_aSensor[0].m_byDeviceKind = 1;
             LinkStateForTest(l).m_aSensor[0].m_byDigitalInput = 0;
         },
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
        LinkStateForTest(link).m_aSensor[0] = SSensorRecord{};
        LinkStateForTest(link).m_strSwConfigWritten = "written";
        LinkStateForTest(link).m_strRawSwConfig = "read";
        LinkStateForTest(link).m_bWriteBackDone = 0;
        link.COM_ResetCalib();
        Run(c, Ack(), &CComPort::ZMCOMConfg_AnalyseAck, 7);
        const bool bCommitsWrite = c.iState >= 35 && c.iState <= 38;
        EXPECT_EQ(link.LinkView().m_strRawSwConfig, bCommitsWrite ? "written" : "read") << c.pszName;
        EXPECT_EQ(link.LinkView().m_bWriteBackDone, c.iState == 55 ? 1 : 0) << c.pszName;
        if (c.iState == 51)
        {
            EXPECT_EQ(link.LinkView().m_nRecordCount, 0);
        }
    }
}

TEST_F(ReplyHandlers, ContinueAsAckedDoesWhatAnAckInThatStateDoes)
{
    LinkStateForTest(link).m_nCountActivePorts = 1;
    LinkStateForTest(link).m_strReceiveCOM = Ack();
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
    for (const auto& c : cases)
    {
        LinkStateForTest(link).m_aSensor[0] = SSensorRecord{};
        LinkStateForTest(link).m_aSensor[0].m_bySwConfigValid = 1;
        LinkStateForTest(link).m_aSensor[0].m_byScalingActiveA = 1;
        Run(c, Nak(0x0B) + strTail, &CComPort::ZMCOMConfg_AnalyseNak, 8);
        EXPECT_EQ(link.LinkView().m_aSensor[0].m_byLastError, 0x0B) << c.pszName;
        if (c.iState == 1 || c.iState == 25)
        {
            EXPECT_EQ(link.TerSend_GetRequestedBlock(), 0x80);
            EXPECT_EQ(link.LinkView().m_aSensor[0].m_bySwConfigValid, 0);
            EXPECT_EQ(link.LinkView().m_aSensor[0].m_byScalingActiveA, 0);
        }
    }

    // Five bytes or fewer: nothing happens at all.
    LinkStateForTest(link).m_aSensor[0].m_byLastError = 3;
    Run({"too short", 7, {}, 7, {}, {}, "*", KEEP}, Nak(0x0B).substr(0, 5), &CComPort::ZMCOMConfg_AnalyseNak,
        8);
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byLastError, 3);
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
