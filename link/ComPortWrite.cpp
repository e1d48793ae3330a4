// The configuration writes of the stator blocks, the software configuration and the rotor operation
// block, with the restarts that follow a baud-rate or low-pass change.
//
// A write starts from the text of its block that the sensor last accepted (the read answer, or the
// last acknowledged write), changes only its own fields and stamps the current time. The finished
// frame becomes the block's text only once it has gone out, so a write that was refused or could
// not be sent never leaves a text behind that a later write would carry to the sensor.

#include <cstdio>
#include <ctime>

#include "base/LangStrings.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkStartUp.h"

namespace
{
constexpr unsigned RESTART_STEP_MS = 100;
constexpr unsigned WAIT_MEASURE_STOP_MS = 500;
constexpr int FILTER_DEFAULT_HZ = 3000;
// "The sensor did not confirm the change ..."
constexpr int IDS_WRITE_NOT_CONFIRMED = 5997;

// The frame without the doubling of its start bytes, as the block texts are kept.
std::string Undoubled(const std::string& strWire)
{
    std::string strFrame;
    for (std::size_t i = 0; i < strWire.size(); ++i)
    {
        strFrame.push_back(strWire[i]);
        if (i > 0 && strWire[i] == static_cast<char>(TERSEND_STX) && i + 1 < strWire.size() &&
            strWire[i + 1] == static_cast<char>(TERSEND_STX))
            ++i;
    }
    return strFrame;
}
} // namespace

uint8_t CComPort::COM_BaudCodeOfRate(int iRate)
{
    return iRate == 230400 ? 16 : 9;
}

void CComPort::COM_TakeNewBaudCode(int iBaudCode)
{
    m_iCurrentBaud = iBaudCode == COM_BaudCodeOfRate(230400) ? 230400 : 115200;
}

int64_t CComPort::COM_WriteTime() const
{
    return m_fnWriteClock ? m_fnWriteClock() : static_cast<int64_t>(std::time(nullptr));
}

// Turns the base text into the write request of its block, lets fill change the content and returns
// the wire text; *pSealed receives the finished frame without doubling.
std::string CComPort::COM_SealWriteFrame(std::string strBase, uint8_t byBlock,
                                         const std::function<void(std::string&)>& fill, bool bInvalid,
                                         std::string* pSealed)
{
    TerSend_BuildWriteBlock(strBase, byBlock);
    if (fill)
        fill(strBase);
    std::string strWire = TerSend_FinishWriteFrame(strBase, bInvalid);
    if (pSealed != nullptr)
        *pSealed = Undoubled(strWire);
    return strWire;
}

bool CComPort::COM_WriteToPortOfSensor(int iSensor, const std::string& strRequest)
{
    if (m_nCountActivePorts < 2)
        return COM_WriteToMainPort(strRequest);
    if (!COM_IsSensorIndex(iSensor))
        return false;
    const std::shared_ptr<CPortMan>& pPortMan = m_apPortMan[static_cast<std::size_t>(iSensor)];
    return pPortMan != nullptr && pPortMan->WriteString(strRequest);
}

void CComPort::COM_BeginBlockWrite(int iState)
{
    m_iZMCOMConfgFlow = iState;
    if (m_pMainFrame != nullptr)
        if (ILinkSensorCalibration* pPage = m_pMainFrame->GetSensorCalibrationPage())
            pPage->ShowControlElements_RELEASE(false);
    m_bBlockTransferPending = 1;
    m_nBlockWriteExtensions = 0;
    COM_ArmBlockWriteBound();
}

void CComPort::COM_ArmBlockWriteBound()
{
    COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BLOCK_WRITE_OVERDUE, BLOCK_WRITE_WAIT_MS);
}

// A sensor that never acknowledges a write, or ignores a request while it restarts, would leave the
// write awaited for good, and the frame refuses every page switch meanwhile. While the sensor is
// being read or searched for, the wait is extended a few times: those steps have guards of their
// own, and their end releases the pages.
void CComPort::COM_OnBlockWriteOverdue()
{
    if (m_bBlockTransferPending == 0)
        return;
    const bool bReading = m_iZMCOMConfgFlow == ZM_START_INIT || m_iZMCOMConfgFlow == ZM_RESTART_SENSOR_AFTER_INIT ||
                          m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED ||
                          m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES ||
                          m_iZMCOMConfgFlow == ZM_CNFG_NEW_BAUDRATE_IS_SETTED;
    if (bReading && m_nBlockWriteExtensions < BLOCK_WRITE_EXTENSIONS)
    {
        ++m_nBlockWriteExtensions;
        COM_ArmBlockWriteBound();
        return;
    }
    COM_TraceLink("Schreiben nicht bestaetigt", ZMStateToText(m_iZMCOMConfgFlow));
    m_bBlockTransferPending = 0;
    COM_EndBusyCursor();
    if (bReading)
        return;
    COM_EmptyReceive();
    m_pfnReplyHandler = nullptr;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(LoadLangString(IDS_WRITE_NOT_CONFIRMED).toStdString(), true);
}

// A stored stator-operation block that did not pass its check must not be written back half valid:
// the sensor gets a complete block of known values.
void CComPort::COM_ApplyStatorOperationDefaults(SSensorRecord& rSensor, uint8_t byBaudCode)
{
    rSensor.m_byOperationByte12 = 0;
    rSensor.m_byOperationByte13 = 1;
    rSensor.m_byOperationFlag = 0;
    rSensor.m_byBaudCode = byBaudCode;
    rSensor.m_byDigitalFunction = 1;
    rSensor.m_byOperationByte18 = 2;
}

// Writes the stator-operation or stator-hardware block of sensor iSensor from its record, stamped
// with the write time; the block as written becomes the stored one once it went out.
bool CComPort::COM_WriteStatorBlock(int iSensor, int iState, bool bHardware)
{
    COM_BeginBlockWrite(iState);
    SSensorRecord sFields = m_aSensor[static_cast<std::size_t>(iSensor)];
    (bHardware ? sFields.m_tHardwareTime : sFields.m_tOperationTime) = COM_WriteTime();
    std::string& rStored = bHardware ? m_strRawStatorHardware : m_strRawStatorOperation;
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        rStored, bHardware ? TERSEND_BLOCKNR_STATOR_HARDWARE : TERSEND_BLOCKNR_STATOR_OPERATION,
        [&](std::string& text)
        {
            if (bHardware)
                TerSend_FillStatorHardware(text, sFields);
            else
                TerSend_FillStatorOperation(text, sFields);
        },
        false, &strSealed);
    if (!COM_WriteToPortOfSensor(iSensor, strWire))
        return false;
    rStored = strSealed;
    return true;
}

bool CComPort::COM_WriteStatorOperationBlock(int iSensor)
{
    if (!COM_IsSensorIndex(iSensor))
        return false;
    const bool bWritten = COM_WriteStatorBlock(iSensor, ZM_CNFG_ST_OPERATION_BLOCK, false);
    if (m_nCountActivePorts >= 2)
    {
        // The first answer on any port ends the write and restarts all ports.
        m_iZMCOMConfgFlow = ZM_4xS_CNFG_ST_OPERATION_BLOCK;
        m_iNextZMCOMConfgFlow = ZM_4xS_CNFG_ST_OPERATION_BLOCK;
    }
    return bWritten;
}

bool CComPort::COM_WriteLowPassFilter(int iSensor)
{
    if (!COM_IsSensorIndex(iSensor))
        return false;
    const int iRealSensor = m_aiChannelPort[static_cast<std::size_t>(iSensor)];
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    // The sub-units of an interface each keep their own block: the write starts from what this
    // sensor holds, so no byte of another sensor's block (its limits, its digital input) is written
    // into it.
    const bool bOwnBlock = m_nCountActivePorts >= 2 && !rSensor.m_strWriteBackStatorOperation.empty();
    std::string& rBase = bOwnBlock ? rSensor.m_strWriteBackStatorOperation : m_strRawStatorOperation;
    const int iVerdict = bOwnBlock ? rSensor.m_iStatorOperationVerdict
                                   : TerSend_GetBlockSlot(TERSEND_SLOT_STATOR_OPERATION).nReadVerdict;
    if (iVerdict != TERSEND_BLOCK_OK)
        COM_ApplyStatorOperationDefaults(rSensor, COM_BaudCodeOfRate(m_iCurrentBaud));
    if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
    {
        rSensor.m_iLowPassA = pPage->GetLowPassHz(iRealSensor, 0);
        rSensor.m_iLowPassB = pPage->GetLowPassHz(iRealSensor, 1);
    }
    char szTrace[128];
    std::snprintf(szTrace, sizeof szTrace, "nSensorNo %d, nRealSensorNo %d,  FilterA %d,   FilterB %d",
                  iSensor, iRealSensor, static_cast<int>(rSensor.m_iLowPassA),
                  static_cast<int>(rSensor.m_iLowPassB));
    COM_TraceLink("COM_WriteLowPassFilter", szTrace);

    COM_BeginBlockWrite(ZM_CNFG_SET_NEW_LOW_PASS_FILTER);
    SSensorRecord sFields = rSensor;
    sFields.m_tOperationTime = COM_WriteTime();
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        rBase, TERSEND_BLOCKNR_STATOR_OPERATION,
        [&](std::string& text) { TerSend_FillStatorOperation(text, sFields); }, false, &strSealed);
    const bool bWritten = COM_WriteToPortOfSensor(iSensor, strWire);
    if (bWritten)
        rBase = strSealed;
    return bWritten;
}

// The start-up dialog's progress and the connection page's baud-change mark end with a failed change.
void CComPort::COM_EndBaudChange()
{
    if (ILinkStartUp* pDialog = COM_StartUpDialog())
        pDialog->EndSearchProgress();
    if (m_pMainFrame != nullptr)
        if (ILinkSensorConnection* pPage = m_pMainFrame->GetSensorConnectionPage())
            pPage->SetBaudChangeRunning(false);
}

bool CComPort::COM_WriteBaudRate(int /*iRow*/, int iBaudCode)
{
    SSensorRecord& rSensor = m_aSensor[0];
    if (TerSend_CheckBlock(m_strRawStatorOperation) != TERSEND_BLOCK_OK)
    {
        COM_ApplyStatorOperationDefaults(rSensor, rSensor.m_byBaudCode);
        rSensor.m_iLowPassA = FILTER_DEFAULT_HZ;
        rSensor.m_iLowPassB = FILTER_DEFAULT_HZ;
    }
    rSensor.m_byBaudCode = static_cast<uint8_t>(iBaudCode);

    COM_BeginBlockWrite(ZM_CNFG_SET_NEW_BAUDRATE);
    SSensorRecord sFields = rSensor;
    sFields.m_tOperationTime = COM_WriteTime();
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        m_strRawStatorOperation, TERSEND_BLOCKNR_STATOR_OPERATION,
        [&](std::string& text) { TerSend_FillStatorOperation(text, sFields); }, false, &strSealed);
    if (!COM_WriteToMainPort(strWire))
    {
        COM_EndBaudChange();
        return false;
    }
    m_strRawStatorOperation = strSealed;
    return true;
}

// The sensor takes a new baud rate at its restart: restart it, then close the port and search again,
// which finds the sensor at its new rate.
bool CComPort::COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice()
{
    std::string strRequest;
    TerSend_BuildRestart(strRequest);
    m_iZMCOMConfgFlow = ZM_CNFG_NEW_BAUDRATE_IS_SETTED;
    if (!COM_WriteToMainPort(strRequest))
    {
        COM_EndBaudChange();
        return false;
    }
    COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_CLOSE, RESTART_STEP_MS);
    return true;
}

bool CComPort::COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice()
{
    std::string strRequest;
    TerSend_BuildRestart(strRequest);
    m_iZMCOMConfgFlow = ZM_CNFG_NEW_LOW_PASS_IS_SETTED;
    if (COM_WriteToPortOfSensor(m_nCurrentSensor, strRequest))
        return true;
    if (m_pMainFrame != nullptr)
    {
        const std::string strStatus = m_pPortMan != nullptr ? m_pPortMan->GetStatusText() : std::string();
        m_pMainFrame->ShowMessageLater(
            "COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice() for " + strStatus + " - ERROR!", true);
    }
    return false;
}

bool CComPort::COM_WriteRotorOperationBlock(int iSensor, ERotorTextChoice eWhich)
{
    if (!COM_IsSensorIndex(iSensor))
        return false;
    COM_BeginBlockWrite(m_nCountActivePorts >= 2 ? ZM_4xS_SET_SERIAL_NUMBER_ROTOR_OPERATION
                                                 : ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION);
    const SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    const int64_t tTime = COM_WriteTime();
    const std::string* pTextA = eWhich != ERotorTextChoice::TextB ? &rSensor.m_strSerialA : nullptr;
    const std::string* pTextB = eWhich != ERotorTextChoice::TextA ? &rSensor.m_strSerialB : nullptr;
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        m_strRawRotorOperation, TERSEND_BLOCKNR_ROTOR_OPERATION,
        [&](std::string& text) { TerSend_WriteBlockSetContentRotorOperation(text, &tTime, pTextA, pTextB); },
        false, &strSealed);
    SetTraceTextStr(strWire);
    const bool bWritten = COM_WriteToPortOfSensor(iSensor, strWire);
    if (bWritten)
        m_strRawRotorOperation = strSealed;
    return bWritten;
}

bool CComPort::COM_WriteSensorChannelSettings(int iSensor, const SSensorChannelSettings& s)
{
    if (iSensor < 0 || iSensor >= static_cast<int>(m_aSensor.size()))
        return false;
    COM_TakeSensorChannelSettings(iSensor, s);
    return COM_WriteSoftwareConfigBlock(iSensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
}

void CComPort::COM_SetChannelKind(int iSensor, bool bChannelB, uint8_t byKind)
{
    if (!COM_IsSensorIndex(iSensor))
        return;
    SSensorRecord& r = m_aSensor[static_cast<std::size_t>(iSensor)];
    (bChannelB ? r.m_byChannelKindB : r.m_byChannelKindA) = byKind;
}

void CComPort::COM_TakeSensorChannelSettings(int iSensor, const SSensorChannelSettings& s)
{
    if (iSensor >= 0 && iSensor < static_cast<int>(m_aSensor.size()))
        s.ApplyTo(m_aSensor[static_cast<std::size_t>(iSensor)]);
}

void SSensorChannelSettings::ApplyTo(SSensorRecord& r) const
{
    r.m_byDecimalsA = byDecimalsA;
    r.m_byDecimalsB = byDecimalsB;
    r.m_byAveragingA = byAveragingA;
    r.m_byAveragingB = byAveragingB;
    r.m_bySignA = bySignA;
    r.m_bySignB = bySignB;
    r.m_byChannelKindA = byChannelKindA;
    r.m_byChannelKindB = byChannelKindB;
    r.m_byUnitIndexA = byUnitIndexA;
    r.m_byUnitIndexB = byUnitIndexB;
    r.m_iReductionFactor = iReductionFactor;
    r.m_iRateIndex = iRateIndex;
}

bool CComPort::COM_WriteSoftwareConfigBlock(int iSensor, int iState)
{
    // A measurement holds the line: the write waits until it has stopped.
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
        pPage != nullptr && pPage->RunState().bMeasuring != 0)
    {
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WAIT_MEASURE_STOP, WAIT_MEASURE_STOP_MS);
        return false;
    }
    COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WAIT_MEASURE_STOP);
    if (!COM_IsSensorIndex(iSensor))
        return false;

    m_strSwConfigWritten = m_strRawSwConfig;
    m_iZMCOMConfgFlow = iState;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    rSensor.m_byConfigKind = 4;
    if (iState == ZM_CNFG_SW_CONFIG_SET_SCALING_A)
        rSensor.m_byScalingActiveA = 1;
    else if (iState == ZM_CNFG_SW_CONFIG_SET_SCALING_B)
        rSensor.m_byScalingActiveB = 1;
    else if (iState == ZM_CNFG_SW_CONFIG_DELETE_BLOCK)
    {
        rSensor.m_byScalingActiveA = 0;
        rSensor.m_byScalingActiveB = 0;
    }

    // A channel the user re-scaled is active exactly when its channel has a slot for the sensor's
    // own scaling.
    const auto HasScalingSlot = [this](int iChannel)
    {
        SChannelScaling sScaling;
        return m_pMainFrame != nullptr && m_pMainFrame->GetChannelScaling(iChannel, sScaling) &&
               sScaling.iScalingSlot > 0;
    };
    if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
    {
        const int iRealSensor = m_aiChannelPort[static_cast<std::size_t>(iSensor)];
        if (pPage->IsChannelRescaled(iRealSensor))
        {
            const uint8_t byActive = HasScalingSlot(iRealSensor) ? 1 : 0;
            if (rSensor.m_chQuantityA == 'Y' && rSensor.m_bySecondChannelMode != 0)
                rSensor.m_byScalingActiveB = byActive;
            else
                rSensor.m_byScalingActiveA = byActive;
        }
        if (m_nCountActivePorts < 2 && pPage->IsChannelRescaled(1))
            rSensor.m_byScalingActiveB = HasScalingSlot(1) ? 1 : 0;
    }

    if (rSensor.m_bySwConfigRead == 0)
    {
        // The sensor keeps no software configuration: there is nothing to write to.
        COM_EndBusyCursor();
        return false;
    }
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        m_strSwConfigWritten, TERSEND_BLOCKNR_STATOR_SW_CONFIG,
        [&](std::string& text) { TerSend_FillStatorSoftwareConfiguration(text, rSensor); }, false,
        &strSealed);
    m_strSwConfigWritten = strSealed;
    const bool bWritten = COM_WriteToPortOfSensor(iSensor, strWire);
    if (bWritten)
        m_aiUnconfirmedRateIndex[static_cast<std::size_t>(iSensor)] = rSensor.m_iRateIndex;
    return bWritten;
}

bool CComPort::COM_WriteStatorHardwareBlock(int iSensor, int iState)
{
    if (m_nCountActivePorts >= 2)
        return COM_WriteStatorHardwareToPort(iSensor, iState);
    // One sensor: its record and the main port, whatever index the caller names.
    return COM_WriteStatorBlock(0, iState < 1 ? ZM_CNFG_ST_HARDWARE_BLOCK : iState, true);
}

bool CComPort::COM_WriteStatorHardwareToPort(int iSensor, int iState)
{
    if (!COM_IsSensorIndex(iSensor))
        return false;
    return COM_WriteStatorBlock(iSensor, iState, true);
}
