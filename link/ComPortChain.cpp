// The block-reading chain of the initialisation (state 1) and of the search (state 25): each
// handler waits for its whole 40-byte answer, keeps it, parses it into the current sensor's record,
// applies its block's own steps and asks for the next block. In other states a handler only
// refreshes the record (after a block write).

#include <cstdio>

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkWriteBack.h"

namespace
{
constexpr uint8_t STATOR_QUADRATURE_ENCODER = 9;
constexpr uint8_t LETTER_SPEED = 'Y';
constexpr uint8_t MODE_SPEED = 3;
constexpr uint8_t MODE_ANGLE = 4;
constexpr uint8_t MODE_ANGLE_ZEROING = 7;

const char* const TEXT_DEVICE_MISMATCH = "Device error [Stator ID versus type class].";
const char* const TEXT_ENCODER_UNDEFINED =
    "The switch position of the quadrature encoder is undefined. The rotation speed is set.";
const char* const TEXT_ENCODER_FULL_SCALE_UNDEFINED =
    "The switch position of quadrature encoder ( on \"%s\") from rotation speed measurement to angle "
    "measurement not defined.\nSpeed will be selected by default.";

bool IsAngleMode(uint8_t byMode)
{
    return byMode == MODE_ANGLE || byMode == MODE_ANGLE_ZEROING;
}
} // namespace

// The whole answer at the front of the buffer into the current sensor's record; false (nothing
// done) while it is not complete. Bytes behind the answer stay for the next round.
bool CComPort::COM_TakeBlockAnswer(int (CTervik_Send::*pfnTake)(std::string_view, SSensorRecord&),
                                   std::string& rRawAnswer)
{
    if (m_strReceiveCOM.size() < BLOCK_ANSWER_LENGTH || m_nCurrentSensor < 0 || m_nCurrentSensor >= SENSORS)
        return false;
    const std::string strAnswer = m_strReceiveCOM.substr(0, BLOCK_ANSWER_LENGTH);
    (this->*pfnTake)(strAnswer, m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)]);
    rRawAnswer = strAnswer;
    COM_RemoveFront(BLOCK_ANSWER_LENGTH);
    m_pfnReplyHandler = nullptr;
    return true;
}

void CComPort::COM_ContinueChain(uint8_t byNextBlock)
{
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED)
        COM_StepStartUp();
    else if (m_iZMCOMConfgFlow != ZM_START_INIT)
        return;
    std::string strRequest;
    TerSend_BuildReadBlock(&strRequest, byNextBlock);
    COM_WriteToMainPort(strRequest);
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorHeader()
{
    if (!COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeStatorHeader, m_strRawStatorHeader))
        return;
    if (m_pMainFrame != nullptr)
        if (ILinkWriteBack* pWriteBack = m_pMainFrame->GetWriteBack())
            pWriteBack->AdvanceSensorIndex();
    COM_ContinueChain(TERSEND_BLOCKNR_STATOR_HARDWARE);
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorHardware()
{
    if (COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeStatorHardware, m_strRawStatorHardware))
        COM_ContinueChain(TERSEND_BLOCKNR_STATOR_OPERATION);
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorOperation()
{
    if (COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeStatorOperation, m_strRawStatorOperation))
        COM_ContinueChain(TERSEND_BLOCKNR_STATOR_SW_CONFIG);
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorSoftwareConfig()
{
    if (!COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeStatorSoftwareConfiguration, m_strRawSwConfig))
        return;
    COM_KeepRateIndex(m_nCurrentSensor, m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)].m_iRateIndex);
    if (m_iZMCOMConfgFlow == ZM_START_INIT && m_pMainFrame != nullptr)
        m_pMainFrame->ApplySoftwareScaling(m_nCurrentSensor);
    COM_ContinueChain(TERSEND_BLOCKNR_ROTOR_HEADER);
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorHeader()
{
    if (!COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeRotorHeader, m_strRawRotorHeader))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)];
    if (!COM_CheckStatorAgainstRotor(rSensor))
        return;
    COM_ApplyQuadratureFullScale(rSensor);
    COM_ContinueChain(TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY);
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorCalibFactory()
{
    if (!COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeRotorCalibFactory, m_strRawFactoryCalib))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)];
    if (rSensor.m_chQuantityA == LETTER_SPEED)
    {
        if (rSensor.m_byDigitalFunction == MODE_SPEED)
            rSensor.m_sFactoryCalib.iValueC = 30000;
        else if (IsAngleMode(rSensor.m_byDigitalFunction))
            rSensor.m_sFactoryCalib.iValueC = rSensor.m_byPulsesCode > 8 ? 4000 : 1440;
    }
    COM_ContinueChain(TERSEND_BLOCKNR_ROTOR_CALIB_USER);
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorCalibUser()
{
    if (COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeRotorCalibUser, m_strRawUserCalib))
        COM_ContinueChain(TERSEND_BLOCKNR_ROTOR_OPERATION);
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorOperation()
{
    if (!COM_TakeBlockAnswer(&CTervik_Send::TerSend_TakeRotorOperation, m_strRawRotorOperation))
        return;
    if (m_iZMCOMConfgFlow == ZM_START_INIT)
    {
        if (m_pMainFrame != nullptr)
            m_pMainFrame->ApplySensorRecordToChannels(m_nCurrentSensor, EChannelRecordSetup::FromSensor,
                                                      nullptr);
        COM_CalcScaleFactor(m_nCurrentSensor);
        COM_RequestValues();
    }
    else if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED)
        COM_FinishSearchChain();
}

// A quadrature encoder (stator 9) measures speed or angle ('Y'); every other stator must not.
// A device that says otherwise is not used: the user is told, its port is marked not compatible
// and closed, and the search or the connection goes on without it.
bool CComPort::COM_CheckStatorAgainstRotor(SSensorRecord& rSensor)
{
    const bool bEncoder = rSensor.m_byStatorId == STATOR_QUADRATURE_ENCODER;
    if (bEncoder == (rSensor.m_chQuantityA == LETTER_SPEED))
        return true;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(TEXT_DEVICE_MISMATCH, true);
    COM_RejectInconsistentDevice(rSensor);
    return false;
}

void CComPort::COM_RejectInconsistentDevice(const SSensorRecord& rRead)
{
    COM_TraceLink("Stator-ID und Typklasse passen nicht zusammen", ZMStateToText(m_iZMCOMConfgFlow));
    COM_EmptyReceive();
    m_pfnReplyHandler = nullptr;
    m_bBlockTransferPending = 0;
    if (m_iZMCOMConfgFlow != ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED)
    {
        // At a connection: the row that named the port active names the device as read, not
        // supported, and the port is closed.
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        COM_ReleaseRefusedSensor(rRead);
        return;
    }
    // The search lists it as a device it does not support, under the type it reported.
    if (SPortRecord* pRecord = COM_RecordAt(m_iScanIndex); pRecord != nullptr)
    {
        if (pRecord->m_iState == PORT_REC_COMPATIBLE && m_nCompatibleFound > 0)
            --m_nCompatibleFound;
        pRecord->m_iState = PORT_REC_NOT_COMPATIBLE;
        pRecord->m_sSensor = rRead;
    }
    COM_CloseMainPort();
    m_iLastBaud = -2;
    m_aiBaudList.clear();
    if (m_iScanIndex > 0)
        COM_SearchStep();
    else
        COM_SearchEnd();
}

void CComPort::COM_ApplyQuadratureFullScale(SSensorRecord& rSensor)
{
    if (rSensor.m_byStatorId != STATOR_QUADRATURE_ENCODER || rSensor.m_chQuantityA != LETTER_SPEED)
        return;
    if (rSensor.m_byDigitalFunction == MODE_SPEED)
        rSensor.m_dFullScaleA = 30000.0;
    else if (IsAngleMode(rSensor.m_byDigitalFunction))
        rSensor.m_dFullScaleA = 360.0;
    else
    {
        const std::string strStatus = m_pPortMan ? m_pPortMan->GetStatusText() : std::string();
        char szText[320];
        std::snprintf(szText, sizeof szText, TEXT_ENCODER_FULL_SCALE_UNDEFINED, strStatus.c_str());
        if (m_pMainFrame != nullptr)
            m_pMainFrame->ShowMessageLater(szText, false);
        rSensor.m_byDigitalFunction = MODE_SPEED;
        rSensor.m_dFullScaleA = 30000.0;
    }
}

// The rotor-operation flags of a quadrature encoder follow the switch position of its stator.
void CComPort::COM_ApplyQuadratureFlags(SSensorRecord& rSensor)
{
    if (rSensor.m_byStatorId != STATOR_QUADRATURE_ENCODER)
    {
        rSensor.m_bEncoderSensor = 0;
        return;
    }
    const uint8_t byMode = rSensor.m_byDigitalFunction;
    rSensor.m_bEncoderSensor = 1;
    rSensor.m_bySecondChannelMode = IsAngleMode(byMode) ? 1 : 0;
    rSensor.m_byAngleOption = byMode == MODE_ANGLE_ZEROING ? 1 : 0;
    if (byMode != MODE_SPEED && !IsAngleMode(byMode) && m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(TEXT_ENCODER_UNDEFINED, false);
    rSensor.m_byDigitalInput = 1;
}
