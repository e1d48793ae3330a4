// The readings of a user calibration: the measure page's timer ticks are driven by hand, the value
// answers are handed in as a sensor would send them, and the requests are read back from a port
// that records every write.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/LinkFakes.h"
#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"

namespace
{
struct SReading
{
    int iRawA = 0x8000;
    int iRawB = 0x8000;
    int iChannelA = 0;
    int iChannelB = 0;
    bool bControl = false;
};

std::string U16(int i)
{
    return Bytes({(i >> 8) & 0xFF, i & 0xFF});
}

std::string ValueAnswer(const SReading& r)
{
    return SensorReply('A', U16(r.iRawA) + U16(r.iRawB) + U16(r.iChannelA) + U16(r.iChannelB) +
                                std::string(1, r.bControl ? '\1' : '\0'));
}

// Requests as the link writes them to sensor 1.
std::string Request(void (CTervik_Send::*pfnBuild)(std::string&))
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(0x01, 0xFF);
    std::string str;
    (codec.*pfnBuild)(str);
    return str;
}

std::string ValueRequest()
{
    return Request(&CTervik_Send::TerSend_BuildReadValues);
}

// The calibration page's adjustment, scripted: each call takes the next result and error bits, and
// hands the adjustment to the link as the page does.
class CCalibFrame : public CRecordingLinkFrame
{
public:
    struct SResult
    {
        bool bUsable = true;
        int iErrors = 0;
    };
    std::vector<SResult> results;
    std::vector<std::string> adjustments; // "ask,input" per call
    ILinkOperations* pLink = nullptr;
    AdjustPhaseValues adjusted; // zero offsets and factors the computation gives

    bool ComputeAdjustment(bool bAsk, EAdjustmentInput eInput, int* piErrors) override
    {
        adjustments.push_back(std::to_string(bAsk ? 1 : 0) + "," + std::to_string(LinkTypeNumber(eInput)));
        const SResult r = adjustments.size() <= results.size() ? results[adjustments.size() - 1] : SResult{};
        if (pLink != nullptr)
            pLink->COM_TakeAdjustment(adjusted);
        *piErrors = r.iErrors;
        return r.bUsable;
    }
};

class CalibAcquisition : public TLinkOnRecordingPort<CCalibFrame>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
        frame.pLink = &link;
        // As the zero dialog leaves it when it starts the readings.
        link.COM_ResetCalib();
        link.COM_ClearCalibRunning();
    }

    int Count(const std::string& strCall) const
    {
        return static_cast<int>(std::count(frame.calls.begin(), frame.calls.end(), strCall));
    }

    bool TimerRunning() const
    {
        for (auto it = frame.calls.rbegin(); it != frame.calls.rend(); ++it)
        {
            if (*it == "StopMultimediaTimer")
                return false;
            if (it->rfind("StartMultimediaTimer", 0) == 0)
                return true;
        }
        return false;
    }

    int ValueRequests() const
    {
        const auto& w = CRecordingPort::Writes();
        return static_cast<int>(std::count(w.begin(), w.end(), ValueRequest()));
    }

    // One tick, and the answer to the request it sent.
    void TickAndAnswer(const SReading& r)
    {
        const int nBefore = ValueRequests();
        link.COM_OnCalibTick();
        ASSERT_EQ(ValueRequests(), nBefore + 1);
        Receive(ValueAnswer(r));
    }

    // A whole phase of readings, and their means as the calibration must keep them.
    SCalibChannel RunPhase(int nAnswers, const std::function<SReading(int)>& reading)
    {
        SCalibChannel sum;
        for (int i = 0; i < nAnswers && !HasFailure(); ++i)
        {
            const SReading r = reading(i);
            sum.dRawZero += r.iRawA;
            sum.dRawScale += r.iRawB;
            sum.dScalZero += r.iChannelA;
            sum.dScalScale += r.iChannelB;
            TickAndAnswer(r);
        }
        SCalibChannel mean; // raw A, raw B, scaled A, scaled B in the zero/scale slots
        mean.dRawZero = sum.dRawZero / nAnswers;
        mean.dRawScale = sum.dRawScale / nAnswers;
        mean.dScalZero = sum.dScalZero / nAnswers;
        mean.dScalScale = sum.dScalScale / nAnswers;
        return mean;
    }
};

// Readings that differ from answer to answer and between the channels.
SReading Unloaded(int i)
{
    return {0x8000 + 10 + i % 7, 0x8000 - 20 + i % 5, 10 + i % 7, -20 + i % 5, false};
}

SReading ControlOn(int i)
{
    return {0x8000 + 16010 + i % 3, 0x8000 + 7980 + i % 4, 16010 + i % 3, 7980 + i % 4, true};
}

// The whole procedure of a sensor with control signals: zero point, control signal on, control
// phase, control signal off, zero dialog closed; every answer counted once and shown as progress.
TEST_F(CalibAcquisition, ZeroAndControlPhasesKeepTheMeansOfTheirAnswers)
{
    EXPECT_EQ(link.COM_StartRawCalibAcquisition(ECalibPhase::Zero), 1);
    EXPECT_EQ(link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
    EXPECT_EQ(frame.calls.front(), "ResetAverageFilters");
    EXPECT_EQ(Count("StartMultimediaTimer(25)"), 1);

    const SCalibChannel zero = RunPhase(300, Unloaded);
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(Count("StepCalibProgress(0)"), 300);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.a.dRawZero, zero.dRawZero);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.b.dRawZero, zero.dRawScale);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.a.dScalZero, zero.dScalZero);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.b.dScalZero, zero.dScalScale);
    EXPECT_EQ(link.LinkView().m_sCalib.a.iScalZero, 13);  // 12.99
    EXPECT_EQ(link.LinkView().m_sCalib.b.iScalZero, -18); // -18.0
    EXPECT_EQ(link.LinkView().m_sCalib.a.iRawZero, 0x8000 + 13);
    EXPECT_TRUE(link.LinkView().m_sCalib.a.bZeroDone && link.LinkView().m_sCalib.b.bZeroDone);
    EXPECT_FALSE(link.LinkView().m_sCalib.a.bControlDone);

    // The control signal goes on; its acknowledgement starts the control phase.
    EXPECT_EQ(link.COM_GetState(), ZM_SET_CTRL_ON);
    EXPECT_EQ(CRecordingPort::Writes().back(), Request(&CTervik_Send::TerSend_BuildControlOn));
    Receive(Ack());
    EXPECT_EQ(link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
    EXPECT_EQ(link.LinkView().m_iCalibPhase, ECalibPhase::Control);
    EXPECT_TRUE(TimerRunning());

    const SCalibChannel control = RunPhase(300, ControlOn);
    EXPECT_FALSE(TimerRunning());
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.a.dScalControl, control.dScalZero);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.b.dScalControl, control.dScalScale);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.a.dRawControl, control.dRawZero);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.b.dRawControl, control.dRawScale);
    EXPECT_EQ(link.LinkView().m_sCalib.a.iScalControl, 16011); // 16011.0
    EXPECT_EQ(link.LinkView().m_sCalib.b.iScalControl, 7982);  // 7981.5 written with no decimals
    EXPECT_TRUE(link.LinkView().m_sCalib.a.bControlDone && link.LinkView().m_sCalib.b.bControlDone);
    // The zero means stay as they were.
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.a.dScalZero, zero.dScalZero);

    // The control signal goes off; with the zero point done the zero dialog closes.
    EXPECT_EQ(link.COM_GetState(), ZM_SET_CTRL_OFF);
    EXPECT_EQ(CRecordingPort::Writes().back(), Request(&CTervik_Send::TerSend_BuildControlOff));
    Receive(Ack());
    EXPECT_EQ(Count("ScheduleClose"), 1);
    EXPECT_EQ(Count("StepCalibProgress(0)"), 600);
    EXPECT_EQ(ValueRequests(), 600);
}

// One request at a time: the next tick asks only once the answer is in. An answer that never
// comes is asked for again after ten silent ticks; one that comes only in part must not spoil the
// answers after it. The phase counts and averages only the answers that arrive whole.
TEST_F(CalibAcquisition, LostAnswerIsAskedForAgainAfterTenSilentTicks)
{
    link.COM_StartRawCalibAcquisition(ECalibPhase::Zero);
    link.COM_OnCalibTick();
    EXPECT_EQ(ValueRequests(), 1);
    for (int i = 1; i < CComPort::CALIB_RESEND_TICKS; ++i)
        link.COM_OnCalibTick();
    EXPECT_EQ(ValueRequests(), 1);
    link.COM_OnCalibTick();
    EXPECT_EQ(ValueRequests(), 2);

    // The start of an answer arrives, its rest never does; every later request is answered.
    Receive(ValueAnswer(Unloaded(0)).substr(0, 6));
    for (int i = 0; i < 3 * CComPort::CALIB_RESEND_TICKS && link.LinkView().m_nCalibValueCount == 0; ++i)
    {
        const int nBefore = ValueRequests();
        link.COM_OnCalibTick();
        if (ValueRequests() > nBefore)
            Receive(ValueAnswer(Unloaded(0)));
    }
    ASSERT_EQ(link.LinkView().m_nCalibValueCount, 1);

    RunPhase(299, [](int i) { return Unloaded(i + 1); });
    EXPECT_TRUE(link.LinkView().m_sCalib.a.bZeroDone);
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.a.dScalZero,
                     10 + 897.0 / 300); // the same 300 readings as always
    EXPECT_DOUBLE_EQ(link.LinkView().m_sCalib.b.dScalZero, -18.0);
    EXPECT_EQ(Count("StepCalibProgress(0)"), 300);
}

// Without control signals to measure (both channels declared so), the control phase takes one
// answer; a PXA amplifier without digital input has channel A only: its B readings are A's, and
// channel A alone decides whether there is a control phase.
TEST_F(CalibAcquisition, ControlPhaseWithoutControlSignalTakesOneAnswer)
{
    struct SCase
    {
        const char* pszName;
        bool bPxaOneChannel;
        bool bWithoutA;
        bool bWithoutB;
        bool bOneAnswer;
    };
    const SCase cases[] = {
        {"both without control", false, true, true, true},
        {"only A without control", false, true, false, false},
        {"PXA, A without control", true, true, false, true},
        {"PXA, A with control", true, false, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        link.COM_ResetCalib();
        link.COM_ClearCalibRunning();
        link.COM_SetPxaNoDigitalInput(c.bPxaOneChannel); // as the frame's channel set-up decides
        link.COM_SetCalibWithoutControl(c.bWithoutA ? 1 : 0, c.bWithoutB ? 1 : 0); // the zero dialog's options
        link.COM_StartRawCalibAcquisition(ECalibPhase::Control);
        EXPECT_EQ(link.LinkView().m_sCalib.bNoControlPhase, c.bOneAnswer ? 1 : 0);

        TickAndAnswer(ControlOn(0));
        EXPECT_EQ(link.COM_GetState(), c.bOneAnswer ? ZM_SET_CTRL_OFF : ZM_READ_RAW_CALIB_INIT);
        if (!c.bOneAnswer)
            continue;
        EXPECT_TRUE(link.LinkView().m_sCalib.a.bControlDone);
        EXPECT_EQ(link.LinkView().m_sCalib.a.iScalControl, ControlOn(0).iChannelA);
        EXPECT_EQ(link.LinkView().m_sCalib.b.iScalControl,
                  c.bPxaOneChannel ? ControlOn(0).iChannelA : ControlOn(0).iChannelB);
        EXPECT_EQ(link.LinkView().m_sCalib.b.iRawControl,
                  c.bPxaOneChannel ? ControlOn(0).iRawA : ControlOn(0).iRawB);
    }
}

// A zero point after a completed control phase closes the zero dialog instead of switching the
// control signal on again. (The procedure started with the control signal on: the control phase
// first; the acknowledgement of the control signal going off starts the zero point.)
TEST_F(CalibAcquisition, ZeroPointAfterAControlPhaseClosesTheZeroDialog)
{
    link.COM_StartRawCalibAcquisition(ECalibPhase::Control);
    RunPhase(300, ControlOn);
    ASSERT_EQ(link.COM_GetState(), ZM_SET_CTRL_OFF);
    ASSERT_TRUE(link.LinkView().m_sCalib.b.bControlDone);
    CRecordingPort::Writes().clear();
    Receive(Ack());
    ASSERT_EQ(link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
    ASSERT_EQ(link.LinkView().m_iCalibPhase, ECalibPhase::Zero);
    RunPhase(300, Unloaded);
    EXPECT_EQ(link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
    EXPECT_EQ(Count("ScheduleClose"), 1);
    EXPECT_EQ(ValueRequests(), 300); // nothing but value requests was sent
}

// The scaling phase notes a sensor that looks unloaded: after 50 answers by their sum (taken as
// unsigned), after 300 by their mean. The cases run one after another with no zero point between
// them: each scaling phase is judged on its own answers, not on the sum of those before.
TEST_F(CalibAcquisition, ScalingPhaseNotesASensorThatLooksUnloaded)
{
    struct SCase
    {
        const char* pszName;
        int iSum50;  // sum of the first 50 channel-A values
        int iSum300; // sum of all 300
        int nHints;
    };
    const SCase cases[] = {
        {"sum 24999 after 50", 24999, 300000, 1}, {"sum 25000 after 50", 25000, 300000, 0},
        {"mean 999.99", 25000, 299999, 1},        {"mean 999", 25000, 299700, 1},
        {"negative sum after 50", -5, 300000, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        frame.calls.clear();
        link.COM_ResetCalib();
        link.COM_ClearCalibRunning();
        link.COM_StartRawCalibAcquisition(ECalibPhase::Scaling);
        const int iRest = c.iSum300 - c.iSum50; // spread over answers 51..300
        RunPhase(300,
                 [&](int i)
                 {
                     SReading r;
                     if (i == 0)
                         r.iChannelA = c.iSum50;
                     else if (i >= 50)
                         r.iChannelA = iRest / 250 + (i == 50 ? iRest % 250 : 0);
                     return r;
                 });
        EXPECT_EQ(Count("ShowNotLoadedHint"), c.nHints);
        EXPECT_TRUE(link.LinkView().m_sCalib.a.bScaleDone);
        EXPECT_FALSE(TimerRunning());
        EXPECT_TRUE(frame.adjustments.empty()); // no zero point yet: nothing to compute
    }
}

// With all readings in, the calibration page computes the adjustment; a usable one is written as
// the new user calibration, an unusable one is reported and ends the procedure.
TEST_F(CalibAcquisition, CompletedReadingsLeadToTheAdjustment)
{
    struct SCase
    {
        const char* pszName;
        uint8_t byCalibKind;
        bool bRunning;
        std::vector<CCalibFrame::SResult> results;
        std::vector<std::string> adjustments;
        bool bWritten;
    };
    const SCase cases[] = {
        {"usable", 2, false, {{false, 0}, {true, 0}}, {"0,0", "1,0"}, true},
        {"both ends too small, factory calibration",
         2,
         false,
         {{false, 0x30}, {false, 0x30}},
         {"0,0", "0,0"},
         false},
        {"one end too small", 2, false, {{false, 0x10}, {false, 0x10}}, {"0,0", "1,0"}, false},
        {"no calibration: last try on the channel values",
         1,
         false,
         {{false, 0}, {false, 0}, {true, 0}},
         {"0,0", "1,0", "1,1"},
         true},
        {"refused while a channel is still running",
         2,
         true,
         {{false, 0}, {false, 0}},
         {"0,0", "1,0"},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        frame.calls.clear();
        frame.messages.clear();
        frame.adjustments.clear();
        frame.results = c.results;
        CRecordingPort::Writes().clear();
        // A sensor with the given calibration in force; the page starts its procedure.
        SSensorAnswers sensor;
        sensor.strStatus = StatusAnswer(c.byCalibKind);
        ASSERT_NO_FATAL_FAILURE(ConnectSensor(sensor));
        link.COM_ResetCalib();
        link.COM_ClearCalibRunning();
        link.COM_BeginCalibProcedure();
        // Zero point and control signal read; the scaling value comes last.
        link.COM_StartRawCalibAcquisition(ECalibPhase::Zero);
        RunPhase(300, Unloaded);
        Receive(Ack()); // control signal on: the control phase starts
        RunPhase(300, ControlOn);
        Receive(Ack()); // control signal off: the zero dialog closes
        ASSERT_TRUE(link.LinkView().m_sCalib.a.bZeroDone && link.LinkView().m_sCalib.b.bZeroDone);
        ASSERT_TRUE(link.LinkView().m_sCalib.a.bControlDone && link.LinkView().m_sCalib.b.bControlDone);
        frame.calls.clear();
        frame.messages.clear();
        CRecordingPort::Writes().clear();
        frame.adjusted = AdjustPhaseValues{};
        frame.adjusted.a.uScaleFactor = 0x8123;
        frame.adjusted.a.iZeroOffset = -12;
        link.COM_StartRawCalibAcquisition(ECalibPhase::Scaling);
        if (c.bRunning)
            link.COM_SetCalibRunning();
        RunPhase(300, [](int) { return SReading{0x9000, 0x9000, 4000, 4000, false}; });

        EXPECT_EQ(frame.adjustments, c.adjustments);
        if (c.bWritten)
        {
            EXPECT_EQ(link.COM_GetState(), ZM_SET_NEW_USERCALIB);
            const std::string strWrite = Unstuff(CRecordingPort::Writes().back());
            ASSERT_GE(strWrite.size(), 40u);
            EXPECT_EQ(ToHex(strWrite.substr(0, 6)), "02 46 01 FF 21 82");
            EXPECT_EQ(ToHex(strWrite.substr(11, 4)), "81 23 FF F4"); // gain A, zero offset A
            EXPECT_TRUE(frame.messages.empty());
            EXPECT_EQ(link.LinkView().m_bCalibProcedureActive, 1);
            continue;
        }
        EXPECT_EQ(link.COM_GetState(), ZM_READ_RAW_CALIB_INIT);
        EXPECT_EQ(ValueRequests(), static_cast<int>(CRecordingPort::Writes().size()));
        ASSERT_EQ(frame.messages.size(), 1u);
        EXPECT_NE(frame.messages[0].find("Justierung"), std::string::npos);
        EXPECT_EQ(Count("CloseAfterAcquisition"), c.bRunning ? 0 : 1);
        EXPECT_EQ(link.LinkView().m_bCalibProcedureActive, c.bRunning ? 1 : 0);
    }
}

// The same handler ends the sensor initialisation and serves the connection list's raw request:
// neither counts as a calibration reading.
TEST_F(CalibAcquisition, ValueAnswerOutsideTheReadingsIsNoReading)
{
    link.COM_SetState(ZM_LIST_CTRL_CHANGE_READ_RAW);
    std::string strRequest;
    link.TerSend_BuildReadValues(strRequest); // expects the value answer
    Receive(ValueAnswer({0x8100, 0x7F00, 256, -256, true}));
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(link.LinkView().m_aiRawValue[0], 256);
    EXPECT_EQ(link.LinkView().m_aiRawValue[1], -256);
    EXPECT_EQ(Count("TakeLinkValues(2)"), 1);
    EXPECT_EQ(Count("SetControlSignalState(1)"), 1);
    EXPECT_EQ(Count("StepCalibProgress(0)"), 0);
    EXPECT_EQ(link.LinkView().m_nCalibValueCount, 0);
    EXPECT_EQ(frame.calibRings[0].GetCount(), 0);
}
} // namespace
