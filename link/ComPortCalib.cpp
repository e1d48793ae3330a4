// The readings of a user calibration: three phases (zero point, control signal, scaling value) of
// 300 value answers each, asked for one at a time on the ticks of the measure page's periodic
// timer. The answers feed the frame's calibration rings; at the end of a phase their means become
// the phase's readings in m_sCalib, and the last phase lets the calibration page compute the
// adjustment, which is then written as the new user calibration.
//
// The same value handler ends the sensor initialisation (the first values of a newly connected
// sensor) and serves the raw-value request of the connection list.

#include <cstdio>
#include <cstdlib>

#include "link/ComPort.h"
#include "link/ILinkCalibEndDialog.h"
#include "link/ILinkCalibZeroDialog.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"

namespace
{
constexpr std::size_t VALUE_ANSWER_LENGTH = 16;
// Answers of the scaling phase after which the load is looked at first, and the sums below which
// the sensor looks unloaded.
constexpr int LOAD_CHECK_ANSWERS = 50;
constexpr uint32_t LOAD_CHECK_MIN_SUM = 25000;
constexpr int32_t LOAD_CHECK_MIN_MEAN = 1000;
// The adjustment's error bits: the end reading of channel A / B is too close to its zero reading.
constexpr int ADJUST_ERROR_END_A = 0x10;
constexpr int ADJUST_ERROR_END_B = 0x20;
constexpr int TEXT_CHECK_LOAD_AND_REPEAT = 5269;
constexpr uint8_t CALIB_KIND_NONE = 1;

uint8_t At(const std::string& str, std::size_t i)
{
    return static_cast<uint8_t>(str[i]);
}

// A mean as the integer the calibration keeps: written with no decimals, then read back.
int CalibMeanToInt(double dMean)
{
    char szText[64];
    std::snprintf(szText, sizeof szText, "%.0f", dMean);
    return static_cast<int>(std::strtol(szText, nullptr, 10));
}

const char* PhaseName(ECalibPhase ePhase)
{
    switch (ePhase)
    {
    case ECalibPhase::Zero:
        return "Nullpunkt";
    case ECalibPhase::Scaling:
        return "Skalierwert";
    case ECalibPhase::Control:
        return "Kontrollsignal";
    }
    return "?";
}
} // namespace

// --- the phases ------------------------------------------------------------------------------------

int CComPort::COM_StartRawCalibAcquisition(ECalibPhase ePhase)
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ResetAverageFilters();
    m_iCalibPhase = ePhase;
    m_iZMCOMConfgFlow = ZM_READ_RAW_CALIB_INIT;
    m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseValuesCalib;
    m_nCalibValueCount = 0;
    // A phase begins with nothing outstanding: an answer lost at the end of an abandoned phase
    // must not hold back the first request of this one.
    m_iCalibValueRequest = 1;
    m_nCalibSilentTicks = 0;
    // A repeated scaling phase is judged on its own answers, not on those of the one before.
    if (ePhase == ECalibPhase::Scaling)
        m_iCalibScaleSumA = 0;
    const bool bPxaOneChannel = m_bPxaNoDigitalInput != 0;
    m_sCalib.bNoControlPhase =
        (bPxaOneChannel ? m_sCalib.a.bWithoutControl != 0
                        : m_sCalib.a.bWithoutControl != 0 && m_sCalib.b.bWithoutControl != 0)
            ? 1
            : 0;
    COM_TraceLink("Kalibrierung: Messwerte erfassen", PhaseName(ePhase));
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->StartMultimediaTimer(CALIB_TICK_MS);
    return 1;
}

void CComPort::COM_OnCalibTick()
{
    if (m_iZMCOMConfgFlow != ZM_READ_RAW_CALIB_INIT)
        return;
    if (m_iCalibValueRequest == 1)
    {
        m_iCalibValueRequest = 0;
        m_nCalibSilentTicks = 0;
        COM_RequestValues();
        return;
    }
    if (++m_nCalibSilentTicks < CALIB_RESEND_TICKS)
        return;
    // The answer is overdue: taken as lost, with whatever part of it has arrived, and asked for
    // again. The phase goes on with the next answer as if nothing had happened.
    m_nCalibSilentTicks = 0;
    COM_EmptyReceive();
    COM_TraceLink("Kalibrierung: Antwort ausgeblieben, Wertanfrage wiederholt", PhaseName(m_iCalibPhase));
    COM_RequestValues();
}

void CComPort::COM_StopCalibTimer()
{
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->StopMultimediaTimer();
}

// --- the value answer --------------------------------------------------------------------------------

void CComPort::ZMCOMConfg_AnalyseValuesCalib()
{
    m_iCalibValueRequest = 1;
    if (!COM_TakeCalibValueAnswer())
        return;

    switch (m_iZMCOMConfgFlow)
    {
    case ZM_START_INIT:
    {
        // The first values of a newly connected sensor end its initialisation.
        m_pfnReplyHandler = nullptr;
        if (m_pMainFrame != nullptr && m_nCountActivePorts >= 1)
        {
            m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
            COM_PassValues(EChannelValueUpdate::CalibReadings);
            m_iZMCOMConfgFlow = ZM_START_INIT;
        }
        // The page refuses a sensor this program does not support and empties its record: what was
        // read of it is kept for its row, and only a supported one is a connection to complete.
        const SSensorRecord read = m_aSensor[0];
        COM_FinishInit();
        if (COM_IsCompatibleDevice(read.m_byStatorId, read.m_byStatorRev, read.m_byOemFlag))
            COM_CompleteConnection();
        else
            COM_ReleaseRefusedSensor(read);
        break;
    }
    case ZM_LIST_CTRL_CHANGE_READ_RAW:
        m_pfnReplyHandler = nullptr;
        m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
        COM_PassValues(EChannelValueUpdate::CalibReadings);
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        break;
    case ZM_READ_RAW_CALIB_INIT:
        COM_CollectCalibReadings();
        switch (m_iCalibPhase)
        {
        case ECalibPhase::Zero:
            COM_CalibZeroStep();
            break;
        case ECalibPhase::Control:
            COM_CalibControlStep();
            break;
        case ECalibPhase::Scaling:
            COM_CalibScalingStep();
            break;
        }
        break;
    default:
        break;
    }
}

// Takes the value answer at the front of the buffer: raw bridge readings, channel values (channel B
// of a PXA amplifier with digital input is the input's state) and the control-signal state, which
// the measure page is told. In the calibration state the answer is counted and the calibration page
// advances its progress. False, with nothing taken, while the answer is not complete.
bool CComPort::COM_TakeCalibValueAnswer()
{
    if (m_strReceiveCOM.size() < VALUE_ANSWER_LENGTH)
        return false;
    const std::string strAnswer = m_strReceiveCOM.substr(0, VALUE_ANSWER_LENGTH);
    COM_RemoveFront(VALUE_ANSWER_LENGTH);

    m_aiCalibRawReading[0] = TerSend_GetU16(At(strAnswer, 5), At(strAnswer, 6));
    m_aiCalibRawReading[1] = TerSend_GetU16(At(strAnswer, 7), At(strAnswer, 8));
    m_aiRawValue[0] = TerSend_GetS16(At(strAnswer, 9), At(strAnswer, 10));
    const int iChannelB = TerSend_GetS16(At(strAnswer, 11), At(strAnswer, 12));
    const std::size_t iSensor =
        m_nCurrentSensor >= 0 && m_nCurrentSensor < SENSORS ? static_cast<std::size_t>(m_nCurrentSensor) : 0;
    m_aiRawValue[1] = IsPxaWithDigitalInput(m_aSensor[iSensor]) ? (iChannelB >= 0 ? 1 : 0) : iChannelB;
    const uint8_t bControlSignal = At(strAnswer, 13) != 0 ? 1 : 0;
    ++m_nRecordCount;
    m_bValueToSoftwareConfig = 0;

    if (m_iZMCOMConfgFlow == ZM_READ_RAW_CALIB_INIT)
    {
        ++m_nCalibValueCount;
        if (m_pMainFrame != nullptr)
            if (ILinkSensorCalibration* pPage = m_pMainFrame->GetSensorCalibrationPage())
                pPage->StepCalibProgress(ECalibProgressStep::Reading);
    }
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->SetControlSignalState(bControlSignal);
    return true;
}

// A PXA amplifier without digital input has channel A only: its B rings follow A, so both
// channels of the calibration get the same readings.
void CComPort::COM_CollectCalibReadings()
{
    if (m_pMainFrame == nullptr)
        return;
    SCalibReadings sReadings;
    sReadings.dRawA = m_aiCalibRawReading[0];
    sReadings.dScaledA = m_aiRawValue[0];
    const bool bChannelAOnly = m_bPxaNoDigitalInput != 0;
    sReadings.dRawB = bChannelAOnly ? sReadings.dRawA : m_aiCalibRawReading[1];
    sReadings.dScaledB = bChannelAOnly ? sReadings.dScaledA : m_aiRawValue[1];
    m_pMainFrame->PushCalibReadings(sReadings);
}

void CComPort::COM_StoreCalibMeans(ECalibPhase ePhase)
{
    const SCalibReadings sMeans = m_pMainFrame != nullptr ? m_pMainFrame->GetCalibMeans() : SCalibReadings{};
    const auto store = [ePhase](SCalibChannel& rPart, double dRaw, double dScaled)
    {
        switch (ePhase)
        {
        case ECalibPhase::Zero:
            rPart.dRawZero = dRaw;
            rPart.dScalZero = dScaled;
            rPart.iRawZero = CalibMeanToInt(dRaw);
            rPart.iScalZero = CalibMeanToInt(dScaled);
            rPart.bZeroDone = 1;
            break;
        case ECalibPhase::Control:
            rPart.dRawControl = dRaw;
            rPart.dScalControl = dScaled;
            rPart.iRawControl = CalibMeanToInt(dRaw);
            rPart.iScalControl = CalibMeanToInt(dScaled);
            rPart.bControlDone = 1;
            break;
        case ECalibPhase::Scaling:
            rPart.dRawScale = dRaw;
            rPart.dScalScale = dScaled;
            rPart.iRawScale = CalibMeanToInt(dRaw);
            rPart.iScalScale = CalibMeanToInt(dScaled);
            rPart.bScaleDone = 1;
            break;
        }
    };
    store(m_sCalib.a, sMeans.dRawA, sMeans.dScaledA);
    store(m_sCalib.b, sMeans.dRawB, sMeans.dScaledB);
}

// The zero point is complete: the control phase follows unless it is done already or no channel
// has a control signal to switch; otherwise the zero dialog closes itself.
void CComPort::COM_CalibZeroStep()
{
    if (m_nCalibValueCount != CALIB_PHASE_ANSWERS)
        return;
    m_iCalibScaleSumA = 0;
    COM_StopCalibTimer();
    COM_StoreCalibMeans(ECalibPhase::Zero);
    if (m_sCalib.a.bControlDone == 0 && m_sCalib.b.bControlDone == 0 && m_sCalib.bNoControlPhase == 0)
        COM_ControlSignalOn();
    else if (m_pMainFrame != nullptr)
        if (ILinkCalibZeroDialog* pDialog = m_pMainFrame->GetCalibZeroDialog())
            pDialog->ScheduleClose();
}

// Without a control signal to measure, the phase takes a single answer.
void CComPort::COM_CalibControlStep()
{
    if (m_nCalibValueCount != CALIB_PHASE_ANSWERS &&
        !(m_sCalib.bNoControlPhase != 0 && m_nCalibValueCount == 1))
        return;
    COM_StopCalibTimer();
    COM_StoreCalibMeans(ECalibPhase::Control);
    COM_ControlSignalOff();
}

void CComPort::COM_CalibScalingStep()
{
    m_iCalibScaleSumA += m_aiRawValue[0];
    ILinkCalibEndDialog* pEndDialog = m_pMainFrame != nullptr ? m_pMainFrame->GetCalibEndDialog() : nullptr;
    if (m_nCalibValueCount == LOAD_CHECK_ANSWERS &&
        static_cast<uint32_t>(m_iCalibScaleSumA) < LOAD_CHECK_MIN_SUM && pEndDialog != nullptr)
        pEndDialog->ShowNotLoadedHint();
    if (m_nCalibValueCount != CALIB_PHASE_ANSWERS)
        return;

    COM_StopCalibTimer();
    if (m_iCalibScaleSumA / CALIB_PHASE_ANSWERS < LOAD_CHECK_MIN_MEAN && pEndDialog != nullptr)
        pEndDialog->ShowNotLoadedHint();
    COM_StoreCalibMeans(ECalibPhase::Scaling);
    const bool bZeroDone = m_sCalib.a.bZeroDone != 0 && m_sCalib.b.bZeroDone != 0;
    const bool bControlDone =
        (m_sCalib.a.bControlDone != 0 && m_sCalib.b.bControlDone != 0) || m_sCalib.bNoControlPhase != 0;
    if (bZeroDone && bControlDone)
        COM_ComputeAdjustmentAndWrite();
}

// The calibration page computes gain, zero offset and control value from the readings. When both
// end readings look too small, asking about the control readings would only lead the user astray,
// so the second computation asks nothing either. A sensor without a calibration of its own gets a
// last try on the channel values.
void CComPort::COM_ComputeAdjustmentAndWrite()
{
    ILinkSensorCalibration* pPage =
        m_pMainFrame != nullptr ? m_pMainFrame->GetSensorCalibrationPage() : nullptr;
    if (pPage == nullptr)
        return;
    int iErrors = 0;
    pPage->ComputeAdjustment(false, EAdjustmentInput::Raw, &iErrors);
    const bool bBothEndsTooSmall =
        (iErrors & (ADJUST_ERROR_END_A | ADJUST_ERROR_END_B)) == (ADJUST_ERROR_END_A | ADJUST_ERROR_END_B);
    iErrors = 0;
    bool bUsable = pPage->ComputeAdjustment(!bBothEndsTooSmall, EAdjustmentInput::Raw, &iErrors);
    const std::size_t iSensor =
        m_nCurrentSensor >= 0 && m_nCurrentSensor < SENSORS ? static_cast<std::size_t>(m_nCurrentSensor) : 0;
    if (!bUsable && m_aSensor[iSensor].ucUsedCalib == CALIB_KIND_NONE)
    {
        iErrors = 0;
        bUsable = pPage->ComputeAdjustment(true, EAdjustmentInput::Scaled, &iErrors);
    }
    if (bUsable)
    {
        COM_WriteNewUserCalib();
        return;
    }
    COM_TraceLink("Kalibrierung: Justierung nicht moeglich", std::string());
    m_pMainFrame->ShowMessageLater(COM_Text(TEXT_CHECK_LOAD_AND_REPEAT), true);
    if (!COM_IsCalibRunning())
    {
        m_bCalibProcedureActive = 0;
        if (ILinkCalibEndDialog* pEndDialog = m_pMainFrame->GetCalibEndDialog())
            pEndDialog->CloseAfterAcquisition();
    }
}
