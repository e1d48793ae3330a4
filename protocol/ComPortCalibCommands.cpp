// The requests the calibration readings continue with: the control signal switched on and off for
// the control phase, and the new user calibration once the adjustment has been computed. Each sets
// its state before it is written; the acknowledgement analyser continues by that state.

#include <ctime>

#include "protocol/ComPort.h"
#include "protocol/ILinkFrame.h"
#include "protocol/ILinkSensorCalibration.h"

bool CComPort::COM_ControlSignalOn()
{
    m_iZMCOMConfgFlow = ZM_SET_CTRL_ON;
    std::string strRequest;
    TerSend_BuildControlOn(strRequest);
    return COM_WriteToMainPort(strRequest);
}

bool CComPort::COM_ControlSignalOff()
{
    m_iZMCOMConfgFlow = ZM_SET_CTRL_OFF;
    std::string strRequest;
    TerSend_BuildControlOff(strRequest);
    return COM_WriteToMainPort(strRequest);
}

// The user-calibration block as read at connection, with gain, zero offset and control value of
// both channels from the adjustment, the page's values C and D and no uncertainties.
bool CComPort::COM_WriteNewUserCalib()
{
    ILinkSensorCalibration* pPage =
        m_pMainFrame != nullptr ? m_pMainFrame->GetSensorCalibrationPage() : nullptr;
    if (pPage == nullptr || pPage->GetUserCalib() != 1)
        return false;
    pPage->ShowControlElements_RELEASE(false);
    m_iZMCOMConfgFlow = ZM_SET_NEW_USERCALIB;
    m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseAck;

    std::string strText = m_strRawUserCalib;
    TerSend_BuildWriteBlock(strText, TERSEND_BLOCKNR_ROTOR_CALIB_USER);
    const int64_t tNow = static_cast<int64_t>(std::time(nullptr));
    const int32_t iGainA = m_sCalib.a.uScaleFactor;
    const int32_t iOffsetA = m_sCalib.a.iZeroOffset;
    const int32_t iGainB = m_sCalib.b.uScaleFactor;
    const int32_t iOffsetB = m_sCalib.b.iZeroOffset;
    const int32_t iControlA = m_sCalib.a.uControlFactor;
    const int32_t iControlB = m_sCalib.b.uControlFactor;
    const auto iValueC = static_cast<int32_t>(pPage->GetDigitsA());
    const auto iValueD = static_cast<int32_t>(pPage->GetDigitsB());
    const int32_t iNoUncertainty = 0;
    TerSend_WriteBlockSetContentRotorCalibUser(strText, &tNow, &iGainA, &iOffsetA, &iGainB, &iOffsetB,
                                               &iControlA, &iControlB, &iValueC, &iValueD, &iNoUncertainty,
                                               &iNoUncertainty);
    COM_EmptyReceive();
    return COM_WriteToMainPort(TerSend_FinishWriteFrame(strText, false));
}
