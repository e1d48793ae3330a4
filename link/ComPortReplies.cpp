// The three reply handlers every link state shares: acknowledgement, negative acknowledgement and
// the restart notice a sensor sends by itself.

#include <algorithm>

#include "link/ComPort.h"
#include "link/ILinkCalibZeroDialog.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkStartUp.h"
#include "link/ILinkWriteBack.h"

namespace
{
constexpr std::size_t NAK_FRAME_LENGTH = 8;
constexpr unsigned CALIB_SETTLE_MS = 150;
} // namespace

ILinkMeasureDiagram* CComPort::COM_MeasureDiagramPage() const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetMeasureDiagramPage() : nullptr;
}

ILinkMeasureAdjust* CComPort::COM_MeasureAdjustPage() const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetMeasureAdjustPage() : nullptr;
}

ILinkStartUp* CComPort::COM_StartUpDialog() const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetStartUpDialog() : nullptr;
}

void CComPort::COM_EndBusyCursor()
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->EndBusyCursor();
}

// The page's control-signal state follows what the sensor acknowledged.
void CComPort::COM_ShowControlSignal(int iCtrlSignal)
{
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
    {
        pPage->RunState().iCtrlSignal = iCtrlSignal;
        pPage->ShowControlSignalLed();
    }
}

void CComPort::COM_TellLinkCheckResult(ELinkCheckResult eResult)
{
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->OnLinkCheckResult(eResult);
}

void CComPort::COM_RunWriteBackStep(EWriteBackStep eStep)
{
    if (m_pMainFrame != nullptr)
        if (ILinkWriteBack* pWriteBack = m_pMainFrame->GetWriteBack())
            pWriteBack->RunStep(eStep);
}

// The software-configuration write was acknowledged: what was written is now what the sensor holds.
void CComPort::COM_CommitSoftwareConfigWrite()
{
    m_strRawSwConfig = m_strSwConfigWritten;
    const int iSensor = m_nCountActivePorts >= 2 ? m_nCurrentSensor : 0;
    if (COM_IsSensorIndex(iSensor))
    {
        const auto i = static_cast<std::size_t>(iSensor);
        if (m_aiUnconfirmedRateIndex[i] >= 0)
            COM_KeepRateIndex(iSensor, m_aiUnconfirmedRateIndex[i]);
    }
}

void CComPort::COM_KeepRateIndex(int iSensor, int iRateIndex)
{
    if (!COM_IsSensorIndex(iSensor))
        return;
    const auto i = static_cast<std::size_t>(iSensor);
    m_aiKeptRateIndex[i] = iRateIndex;
    m_aiUnconfirmedRateIndex[i] = -1;
    if (iSensor == 0)
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            pPage->ShowMeasureRate();
}

// Pending bytes that cannot be the start of the answer this handler takes (an acknowledgement, or
// the frame of the expected code): a lone start byte, noise, or a frame with another code (a
// negative acknowledgement whose first bytes came alone). Nothing pending is a continuation, as
// after a time-out.
static bool CannotBeAck(const std::string& strPending, uint8_t byExpectedCmd)
{
    if (strPending.empty())
        return false;
    if (strPending.size() < 2 || static_cast<uint8_t>(strPending[0]) != TERSEND_STX)
        return true;
    const auto byCode = static_cast<uint8_t>(strPending[1]);
    return byCode != TERSEND_ACK && byCode != byExpectedCmd;
}

void CComPort::ZMCOMConfg_AnalyseAck()
{
    // The handler stays in its slot after an acknowledgement and is called with whatever has arrived
    // of the next answer; such bytes wait until the synchroniser finds the whole frame.
    if (CannotBeAck(m_strReceiveCOM, TerSend_GetExpectedCmd()))
        return;
    switch (m_iZMCOMConfgFlow)
    {
    case ZM_START_INIT:
        COM_EmptyReceive();
        COM_SetLastError(m_nCurrentSensor, 0);
        COM_RequestValues();
        break;
    case ZM_RESTART_SENSOR:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_EndBusyCursor();
        break;
    case ZM_SET_CTRL_ON:
        COM_ShowControlSignal(1);
        COM_EmptyReceive();
        if (COM_IsCalibRunning())
        {
            COM_PauseThen(CALIB_SETTLE_MS, [this] { COM_RequestSingleShot(); });
            m_pfnReplyHandler = nullptr;
        }
        else if (m_sCalib.a.bControlDone == 0 && m_sCalib.b.bControlDone == 0)
            COM_StartRawCalibAcquisition(ECalibPhase::Control);
        break;
    case ZM_SET_CTRL_OFF:
        COM_ShowControlSignal(0);
        COM_EmptyReceive();
        if (COM_IsCalibRunning())
        {
            COM_PauseThen(CALIB_SETTLE_MS, [this] { COM_RequestSingleShot(); });
            m_pfnReplyHandler = nullptr;
        }
        else if (m_sCalib.a.bZeroDone == 0 && m_sCalib.b.bZeroDone == 0)
            COM_StartRawCalibAcquisition(ECalibPhase::Zero);
        else if (m_pMainFrame != nullptr)
        {
            if (ILinkCalibZeroDialog* pDialog = m_pMainFrame->GetCalibZeroDialog())
                pDialog->ScheduleClose();
        }
        break;
    case ZM_SET_CTRL_ON_SOSM:
    case ZM_SET_CTRL_OFF_SOSM:
        // The stream goes on: the acknowledgement stays in the buffer for the stream parser.
        COM_ShowControlSignal(m_iZMCOMConfgFlow == ZM_SET_CTRL_ON_SOSM ? 1 : 0);
        m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
        if (m_pMainFrame != nullptr)
            m_pMainFrame->ResetChannelAverages(EChannelAverageReset::PerChannel);
        COM_SendStartMeasure();
        break;
    case ZM_SET_NEW_USERCALIB:
    case ZM_SET_NEW_FACCALIB:
        if (m_pMainFrame != nullptr)
            if (ILinkSensorCalibration* pPage = m_pMainFrame->GetSensorCalibrationPage())
                pPage->StepCalibProgress(ECalibProgressStep::BlockWrite);
        [[fallthrough]];
    case ZM_USERCALIB_DEACTIVATE:
    case ZM_USERCALIB_ACTIVATE:
    case ZM_SET_INACCURACY_FACTORYCALIB:
    case ZM_FACTORYCALIB_ACTIVATE:
    case ZM_FACTORYCALIB_DEACTIVATE:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_RestartSensorDelayed();
        break;
    case ZM_SET_INACCURACY_USERCALIB:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_RESTART_SENSOR, 200);
        break;
    case ZM_CNFG_SW_CONFIG_SET_SCALING_A:
    case ZM_CNFG_SW_CONFIG_SET_SCALING_B:
    {
        const int iChannel = m_iZMCOMConfgFlow == ZM_CNFG_SW_CONFIG_SET_SCALING_A ? 0 : 1;
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_CommitSoftwareConfigWrite();
        ZMCOMConfg_TakeSoftwareConfigBlock();
        if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
        {
            pPage->OnChannelUnitChanged(iChannel);
            pPage->UpdateScalingButton(iChannel);
        }
        COM_EndBusyCursor();
        break;
    }
    case ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS:
        COM_CommitSoftwareConfigWrite();
        COM_EmptyReceive();
        COM_EndBusyCursor();
        m_pfnReplyHandler = nullptr;
        break;
    case ZM_CNFG_SW_CONFIG_DELETE_BLOCK:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_CommitSoftwareConfigWrite();
        ZMCOMConfg_TakeSoftwareConfigBlock();
        if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
            pPage->RefreshFromSensor();
        break;
    case ZM_CNFG_SET_NEW_BAUDRATE:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_RESTART, 100);
        break;
    case ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        COM_TellLinkCheckResult(ELinkCheckResult::Accepted);
        break;
    case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_LOWPASS_RESTART, 100);
        break;
    case ZM_SET_ANGLE_TO_ZERO:
        COM_EmptyReceive();
        m_nRecordCount = 0;
        COM_RequestSingleShot();
        m_pfnReplyHandler = nullptr;
        break;
    case ZM_SET_ANGLE_TO_ZERO_MSR_STOP:
        COM_EmptyReceive();
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            pPage->OnSeriesFinished(ESeriesEnd::RestartCount);
        m_pfnReplyHandler = nullptr;
        break;
    case ZM_SAVE_SW_CONFIG2_START:
        // An amplifier without digital input has no user calibration to write back.
        COM_EmptyReceive();
        if (IsPxaWithoutDigitalInput(m_aSensor[0]))
        {
            m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_CONTINUE_2;
            COM_RunWriteBackStep(EWriteBackStep::RotorOperation);
        }
        else
        {
            m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_CONTINUE_1;
            COM_RunWriteBackStep(EWriteBackStep::RotorUserCalib);
        }
        break;
    case ZM_SAVE_SW_CONFIG2_CONTINUE_1:
        COM_EmptyReceive();
        m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_CONTINUE_2;
        COM_RunWriteBackStep(EWriteBackStep::RotorOperation);
        break;
    case ZM_SAVE_SW_CONFIG2_CONTINUE_2:
        m_bWriteBackDone = 1;
        m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_DONE;
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CLOSE, 1000);
        break;
    default:
        break; // the acknowledgement stays in the buffer
    }
}

void CComPort::ZMCOMConfg_AnalyseNak()
{
    // Only a whole negative acknowledgement counts: one whose check bytes are still on their way has
    // not been checked, and bytes of another answer hold no error code.
    if (m_strReceiveCOM.size() < NAK_FRAME_LENGTH ||
        static_cast<uint8_t>(m_strReceiveCOM[0]) != TERSEND_STX ||
        static_cast<uint8_t>(m_strReceiveCOM[1]) != TERSEND_NAK)
        return;
    COM_SetLastError(m_nCurrentSensor, static_cast<uint8_t>(m_strReceiveCOM[5]));

    switch (m_iZMCOMConfgFlow)
    {
    case ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED:
        COM_RemoveFront(NAK_FRAME_LENGTH);
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->StepSearchProgress(ESearchProgressStep::Small);
        COM_ContinueChainWithoutSoftwareConfig();
        break;
    case ZM_START_INIT:
        COM_RemoveFront(NAK_FRAME_LENGTH);
        COM_ContinueChainWithoutSoftwareConfig();
        break;
    case ZM_CNFG_SET_NEW_BAUDRATE:
        COM_EmptyReceive();
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->EndSearchProgress();
        if (m_pMainFrame != nullptr)
            if (ILinkSensorConnection* pPage = m_pMainFrame->GetSensorConnectionPage())
                pPage->SetBaudChangeRunning(false);
        break;
    case ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION:
    case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
        COM_EmptyReceive();
        break;
    case ZM_SET_NEW_FACCALIB:
    case ZM_SET_INACCURACY_FACTORYCALIB:
    case ZM_CONFIGURE_SENSOR:
    case ZM_FACTORYCALIB_ACTIVATE:
    case ZM_FACTORYCALIB_DEACTIVATE:
        break; // the refusal stays in the buffer
    default:
        COM_RemoveFront(NAK_FRAME_LENGTH);
        m_pfnReplyHandler = nullptr;
        break;
    }
}

// A sensor without a software configuration refuses that block: it runs without software scaling, and
// the block-reading chain goes on with the rotor blocks whichever request was refused.
void CComPort::COM_ContinueChainWithoutSoftwareConfig()
{
    COM_ClearSoftwareConfigFlags(m_nCurrentSensor);
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ApplySoftwareScaling(m_nCurrentSensor);
    std::string strRequest;
    TerSend_BuildReadBlock(&strRequest, TERSEND_BLOCKNR_ROTOR_HEADER);
    COM_WriteToMainPort(strRequest);
}

void CComPort::ZMCOMConfg_AnalyseRestartNotice()
{
    COM_RemoveFront(static_cast<std::size_t>(std::max(0, TerSend_GetExpectedLen())));

    switch (m_iZMCOMConfgFlow)
    {
    case ZM_START_INIT:
    {
        // The initialisation still waits for its answer: only the expectation comes back. That is
        // the one in force before the notice, so a notice between two block reads leaves the chain
        // waiting for its block (expecting a status answer there would leave it waiting forever);
        // while the status answer is awaited it is the status request's.
        m_pfnReplyHandler = m_pfnSavedReplyHandler;
        if (m_sBeforeSync.byCmd != 0 && m_sBeforeSync.byCmd != TERSEND_RESTART_NOTICE)
        {
            TerSend_SetExpectedCmd(m_sBeforeSync.byCmd);
            TerSend_SetExpectedLen(m_sBeforeSync.iLen);
        }
        else
        {
            std::string strUnsent;
            TerSend_BuildStatusLong(strUnsent);
        }
        break;
    }
    case ZM_RESTART_SENSOR:
        COM_TellLinkCheckResult(ELinkCheckResult::Accepted);
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        COM_StartSingleShot(false, -1);
        break;
    case ZM_STOP_MEASURE:
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        break;
    case ZM_USERCALIB_DEACTIVATE:
    case ZM_USERCALIB_ACTIVATE:
    case ZM_SET_NEW_USERCALIB:
    case ZM_SET_NEW_FACCALIB:
    case ZM_SET_INACCURACY_USERCALIB:
    case ZM_SET_INACCURACY_FACTORYCALIB:
    case ZM_CNFG_ST_OPERATION_BLOCK:
    case ZM_CNFG_RT_FACTORY_CALIB_NEW:
    case ZM_FACTORYCALIB_ACTIVATE:
    case ZM_FACTORYCALIB_DEACTIVATE:
    case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
        // The sensor restarted after a configuration write: read it again.
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        COM_InitSensor();
        break;
    case ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED:
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->ShowSensorNotFound();
        COM_EndBusyCursor();
        break;
    case ZM_RESTART_SENSOR_AFTER_INIT:
        COM_StartInit();
        break;
    default:
        break;
    }
}
