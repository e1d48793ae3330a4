// Measuring with one sensor: the rate table, the start and the stop of a streamed or a polled
// measurement, the answer time-out, the value answer 'A' and the unwrap of angle counts. The stream
// records themselves are cut in ComPortStream.cpp.

#include <cmath>
#include <ctime>

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkDocumentation.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"
#include "link/ILinkSoftwareConfig.h"

namespace
{
// Rate index -> (streams, values per 50 ms, period of the polled request in ms). The rows below
// FIRST_POLLED_RATE stream; their periods only matter if such a rate were ever polled.
constexpr CComPort::SRateRow kRateTable[CComPort::RATE_COUNT] = {
    {true, 250, 1},     // 5000/sek
    {true, 125, 1},     // 2500/sek
    {true, 62, 1},      // 1250/sek
    {true, 50, 1},      // 1000/sek
    {true, 25, 2},      // 500/sek
    {true, 12, 4},      // 250/sek
    {true, 10, 5},      // 200/sek
    {true, 10, 6},      // 185/sek
    {true, 5, 10},      // 100/sek
    {true, 2, 20},      // 50/sek
    {true, 1, 33},      // 33/sek
    {true, 1, 40},      // 25/sek
    {true, 1, 50},      // 20/sek
    {false, 1, 100},    // 10/sek
    {false, 1, 1000},   // 1/sek
    {false, 1, 1200},   // 50/min
    {false, 1, 3000},   // 20/min
    {false, 1, 6000},   // 10/min
    {false, 1, 60000},  // 1/min
    {false, 1, 3600000} // 1/h
};

constexpr int ANSWER_TIMEOUT_MIN_MS = 250;
constexpr int ANSWER_TIMEOUT_MAX_MS = 800;
constexpr double ANSWER_TIMEOUT_PER_SECOND = 2100.0;
constexpr int STOP_BYTE_COUNT = 10;
constexpr unsigned MULTI_STOP_EXTRA_MS = 50;

// Bytes of the value answer 'A' (frame with STX, code, two addresses and the length first).
constexpr std::size_t VALUE_ANSWER_LENGTH = 16;
constexpr std::size_t VAL_RAW_A = 5;      // unsigned 16 bit, high byte first
constexpr std::size_t VAL_RAW_B = 7;      // unsigned 16 bit
constexpr std::size_t VAL_CHANNEL_A = 9;  // signed 16 bit
constexpr std::size_t VAL_CHANNEL_B = 11; // signed 16 bit
constexpr std::size_t VAL_CONTROL = 13;   // nonzero: control signal on

// Angle counts wrap at 16 bits; a jump larger than this between two readings is a wrap.
constexpr double UNWRAP_JUMP = 20000.0;
constexpr double UNWRAP_SPAN = 65536.0;

uint8_t ByteAt(const std::string& str, std::size_t i)
{
    return static_cast<uint8_t>(str[i]);
}

int U16At(const std::string& str, std::size_t i)
{
    return (ByteAt(str, i) << 8) | ByteAt(str, i + 1);
}
} // namespace

CComPort::SRateRow CComPort::COM_RateRow(int iRateIndex)
{
    if (iRateIndex < 0 || iRateIndex >= RATE_COUNT)
        iRateIndex = iRateIndex < 0 ? 0 : RATE_COUNT - 1;
    return kRateTable[iRateIndex];
}

void CComPort::COM_ApplyRateIndex()
{
    const int iIndex = m_pMainFrame != nullptr ? m_pMainFrame->GetMeasureRateIndex() : 0;
    const SRateRow row = COM_RateRow(iIndex);
    m_bStreamingMode = iIndex < FIRST_POLLED_RATE ? 1 : 0;
    m_nValuesPer50ms = row.nValuesPer50ms;
    m_nDisplayCountdown = m_nValuesPer50ms;
    m_nSamplePeriodMs = row.nSamplePeriodMs;
}

void CComPort::COM_UpdateAnswerTimeout()
{
    ILinkMeasureAdjust* pAdjust = COM_MeasureAdjustPage();
    const double dInterval = pAdjust != nullptr ? pAdjust->GetSampleInterval() : 0.0;
    const double dTimeout = dInterval * ANSWER_TIMEOUT_PER_SECOND;
    // A broken interval (not a number, or huge) falls to a bound instead of an undefined conversion.
    int iTimeout = ANSWER_TIMEOUT_MAX_MS;
    if (dTimeout <= ANSWER_TIMEOUT_MIN_MS)
        iTimeout = ANSWER_TIMEOUT_MIN_MS;
    else if (dTimeout < ANSWER_TIMEOUT_MAX_MS)
        iTimeout = static_cast<int>(dTimeout);
    m_iAnswerTimeout = iTimeout;
}

int CComPort::COM_StartMeasurement(int iState, bool bClearGraph)
{
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    if (m_pMainFrame != nullptr)
    {
        m_pMainFrame->ClearMeasureStartFlags();
        TerSend_SetRateIndex(m_pMainFrame->GetMeasureRateIndex());
        m_pMainFrame->ResetChannelAverages(EChannelAverageReset::FromSettings);
        m_pMainFrame->StartDiagramRecording(bClearGraph);
    }
    m_bStreamRefused = 0;
    if (pPage != nullptr)
    {
        pPage->RunState().bMeasuring = 1;
        pPage->SetWatchdogWarned(0);
        pPage->SetProtocolErrorNoted(0);
    }
    m_bMeasureActive = 1;
    // No request has been sent into the new stream yet.
    m_iNextZMCOMConfgFlow = -1;

    if (m_bStreamingMode != 0)
    {
        const bool bSeveralPorts = m_nCountActivePorts >= 2;
        m_iZMCOMConfgFlow = iState != -1 ? iState : (bSeveralPorts ? ZM_4xS_START_SSOSM : ZM_START_MEASURE_SOSM);
        if (bSeveralPorts)
        {
            for (unsigned uId : {TMR_MF_MODE_SWITCH_ALLOWED, TMR_MF_CLOCK, TMR_MF_DATE, TMR_MF_PANE3,
                                 TMR_MF_STATUS_RESET_ALLOWED})
                COM_KillTimer(TIMER_WND_MAIN_FRAME, uId);
            COM_SendStartMeasureMulti();
        }
        else
            COM_SendStartMeasure();
        return 1;
    }

    m_iZMCOMConfgFlow = iState != -1 ? iState : ZM_START_MEASURE_NO_SOSM;
    // Answers the sensor still owed to an earlier run are none of this one.
    COM_EmptyReceive();
    COM_RequestSingleShot();
    if (pPage != nullptr)
        pPage->StartMultimediaTimer(static_cast<unsigned>(m_nSamplePeriodMs));
    COM_ArmPolledRunWatchdog();
    return 1;
}

// A polled run is watched as a stream is: each value re-arms the page's watchdog, so a sensor that
// stops answering ends the run on every kind of port, not only where the page's tick judges the
// line itself. The several sensors of an interface answer on ports of their own and are watched by
// their own path.
void CComPort::COM_ArmPolledRunWatchdog()
{
    if (m_nCountActivePorts >= 2)
        return;
    COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG,
                 static_cast<unsigned>(ReceiveWatchdogMs(*this)));
}

bool CComPort::COM_IsPolledRunMeasuring()
{
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    return m_bStreamingMode == 0 && m_nCountActivePorts < 2 && pPage != nullptr && pPage->RunState().bMeasuring != 0;
}

int CComPort::COM_StopMeasurement()
{
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    if (pPage != nullptr && pPage->RunState().bMeasuring != 0)
    {
        COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_TRIGGER_LED);
        SMsureDgrm& rRun = pPage->RunState();
        rRun.iTriggerLed = 0;
        rRun.bMeasuring = 0;
        rRun.bTriggerArmed = 0;
        if (m_pMainFrame != nullptr)
            m_pMainFrame->ClearTriggerStarted();
    }

    if (m_bStreamingMode == 0)
    {
        // The last answer may still come; the watchdog ends the measurement after the time-out.
        if (pPage != nullptr)
            pPage->StopMultimediaTimer();
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG, static_cast<unsigned>(m_iAnswerTimeout));
        return 1;
    }
    if (m_bStreamRefused != 0)
    {
        m_bStreamRefused = 0; // the sensor never streamed: there is nothing to stop
        return 1;
    }

    const std::string strStop(1, static_cast<char>(TERSEND_STX));
    if (m_nCountActivePorts >= 2)
    {
        for (int iPort = 0; iPort < SENSORS && iPort < m_nCountActivePorts; ++iPort)
        {
            const auto& pPortMan = m_apPortMan[static_cast<std::size_t>(iPort)];
            for (int i = 0; pPortMan && i < STOP_BYTE_COUNT; ++i)
                pPortMan->WriteString(strStop);
        }
        if (pPage != nullptr)
            pPage->SetMultiSensorReady(0);
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_PROTOCOL_ERROR_CHECK,
                     static_cast<unsigned>(m_iAnswerTimeout) + MULTI_STOP_EXTRA_MS);
        return 1;
    }
    // The single-port stream ends when its records stop: the watchdog the parsers re-arm fires then.
    for (int i = 0; i < STOP_BYTE_COUNT; ++i)
        COM_WriteToMainPort(strStop);
    return 1;
}

int CComPort::COM_ChannelBValue(int iReceived) const
{
    if (IsPxaWithDigitalInput(m_aSensor[static_cast<std::size_t>(m_nCurrentSensor >= 0 && m_nCurrentSensor < SENSORS
                                                                    ? m_nCurrentSensor
                                                                    : 0)]))
        return iReceived >= 0 ? 1 : 0;
    return iReceived;
}

double CComPort::COM_Unwrap16(int iSlot, int iValue, int iReset)
{
    if (iSlot < 0 || iSlot >= static_cast<int>(m_aUnwrap.size()))
        return iValue;
    SUnwrapSlot& rSlot = m_aUnwrap[static_cast<std::size_t>(iSlot)];
    if (iReset == -1)
        rSlot.dOffset = 0.0;
    else
    {
        const double d = rSlot.dLast - iValue;
        if (d > UNWRAP_JUMP)
            rSlot.dOffset += UNWRAP_SPAN;
        else if (d < -UNWRAP_JUMP)
            rSlot.dOffset -= UNWRAP_SPAN;
    }
    rSlot.dLast = iValue;
    return iValue + rSlot.dOffset;
}

void CComPort::ZMCOMConfg_AnalyseValues()
{
    if (m_strReceiveCOM.size() < VALUE_ANSWER_LENGTH)
        return; // the rest of the answer is still on its way
    const std::string& s = m_strReceiveCOM;
    m_auRawReading[0] = U16At(s, VAL_RAW_A);
    m_auRawReading[1] = U16At(s, VAL_RAW_B);
    m_aiRawValue[0] = TerSend_GetS16(ByteAt(s, VAL_CHANNEL_A), ByteAt(s, VAL_CHANNEL_A + 1));
    m_aiRawValue[1] =
        COM_ChannelBValue(TerSend_GetS16(ByteAt(s, VAL_CHANNEL_B), ByteAt(s, VAL_CHANNEL_B + 1)));
    m_abControlSignal[0] = ByteAt(s, VAL_CONTROL) != 0 ? 1 : 0;
    ++m_nRecordCount;
    COM_RemoveFront(VALUE_ANSWER_LENGTH);

    // At rest during a polled run: a second answer to one wait of the link (ComPortReceive.cpp).
    if (m_iZMCOMConfgFlow == ZM_SINGLE_SHOT || (m_iZMCOMConfgFlow == ZM_STOP_MEASURE && COM_IsPolledRunMeasuring()))
    {
        // The frame takes polled values as values of a running measurement.
        m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
        COM_PassValues(EChannelValueUpdate::Polled);
        m_aiLastRawValue[0] = m_aiRawValue[0];
        m_aiLastRawValue[1] = m_aiRawValue[1];
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        m_pfnReplyHandler = nullptr;
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
            pPage != nullptr && pPage->RunState().bMeasuring != 0)
            COM_ArmPolledRunWatchdog();
        if (m_bValueToSoftwareConfig != 0)
            if (ILinkMeasureAdjust* pAdjust = COM_MeasureAdjustPage())
                if (ILinkSoftwareConfig* pDialog = pAdjust->GetSoftwareConfigDialog())
                    pDialog->ShowCurrentValue(m_aiRawValue[0], m_aiRawValue[1]);
    }
    else if (m_iZMCOMConfgFlow == ZM_READ_RAW_CALIB_INIT)
    {
        // The acquisition counts its answers itself; the page shows one more reading.
        if (m_pMainFrame != nullptr)
            if (ILinkSensorCalibration* pPage = m_pMainFrame->GetSensorCalibrationPage())
                pPage->StepCalibProgress(ECalibProgressStep::Reading);
    }
    m_bValueToSoftwareConfig = 0;
}

// A stream out of step: the sensor is told to stop, the moment is noted for the documentation, and
// later records are taken off the line without values until the stream ends.
void CComPort::COM_BreakStreamOff()
{
    const std::string strStop(1, static_cast<char>(TERSEND_STX));
    for (int i = 0; i < STOP_BYTE_COUNT; ++i)
        COM_WriteToMainPort(strStop);
    if (m_pMainFrame != nullptr)
        if (ILinkDocumentation* pPage = m_pMainFrame->GetDocumentationPage())
            pPage->SetMeasureStopTime(static_cast<int64_t>(std::time(nullptr)));
    m_bMeasureActive = 0;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->NoteRunEnd(ERunEnd::ProtocolError);
    COM_TraceLink("Messwertstrom aus dem Takt", "Folgenummer " + std::to_string(m_bySequence));
}
