// The writes of the rotor's user calibration: a new calibration, switching it on and off, and its
// measurement uncertainties. Each is acknowledged, then the sensor is restarted after a pause and
// read again (the acknowledgement and restart handling is the generic one).
//
// Switching the user calibration off rewrites the block with spoilt sums: the sensor then falls back
// to its factory calibration while the user's values stay readable in the block, and switching it
// on again writes the same block with correct sums.

#include <cmath>
#include <cstdint>

#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkSensorCalibration.h"

namespace
{
constexpr uint8_t CALIB_KIND_FACTORY = 2;
constexpr uint8_t CALIB_KIND_USER = 3;
constexpr double UNCERTAINTY_LIMIT = 5.0;

bool IsValidUncertainty(double dValue)
{
    return dValue > 0.0 && dValue < UNCERTAINTY_LIMIT;
}

// The block keeps the uncertainty in ten-thousandths; anything that is not a usable number is none.
int32_t StoredUncertainty(double dValue)
{
    if (!(dValue > 0.0))
        return 0;
    const double dStored = std::round(dValue * 10000.0);
    return dStored > 65535.0 ? 65535 : static_cast<int32_t>(dStored);
}
} // namespace

bool CComPort::COM_WriteUserCalibBlock(int iSensor, int iState, bool bInvalid)
{
    if (!COM_IsSensorIndex(iSensor))
        return false;
    COM_BeginBlockWrite(iState);
    std::string strSealed;
    const std::string strWire =
        COM_SealWriteFrame(m_strRawUserCalib, TERSEND_BLOCKNR_ROTOR_CALIB_USER, {}, bInvalid, &strSealed);
    if (!COM_WriteToMainPort(strWire))
        return false;
    m_strRawUserCalib = strSealed;
    return true;
}

bool CComPort::COM_ActivateUserCalib(int iSensor)
{
    if (!COM_IsSensorIndex(iSensor) ||
        m_aSensor[static_cast<std::size_t>(iSensor)].ucUsedCalib != CALIB_KIND_FACTORY)
        return false;
    return COM_WriteUserCalibBlock(iSensor, ZM_USERCALIB_ACTIVATE, false);
}

bool CComPort::COM_DeactivateUserCalib(int iSensor)
{
    if (!COM_IsSensorIndex(iSensor) ||
        m_aSensor[static_cast<std::size_t>(iSensor)].ucUsedCalib != CALIB_KIND_USER)
        return false;
    return COM_WriteUserCalibBlock(iSensor, ZM_USERCALIB_DEACTIVATE, true);
}

// The calibration the user has just run: gain, zero offset and control value of both channels from
// the acquisition, the page's digit counts, no uncertainties yet.
bool CComPort::COM_WriteNewUserCalib()
{
    ILinkSensorCalibration* pPage =
        m_pMainFrame != nullptr ? m_pMainFrame->GetSensorCalibrationPage() : nullptr;
    if (pPage == nullptr || pPage->GetUserCalib() != 1)
        return false;
    COM_BeginBlockWrite(ZM_SET_NEW_USERCALIB);
    const int64_t tTime = COM_WriteTime();
    const int32_t iGainA = m_sCalib.a.uScaleFactor;
    const int32_t iOffsetA = m_sCalib.a.iZeroOffset;
    const int32_t iGainB = m_sCalib.b.uScaleFactor;
    const int32_t iOffsetB = m_sCalib.b.iZeroOffset;
    const int32_t iControlA = m_sCalib.a.uControlFactor;
    const int32_t iControlB = m_sCalib.b.uControlFactor;
    const auto iValueC = static_cast<int32_t>(pPage->GetDigitsA());
    const auto iValueD = static_cast<int32_t>(pPage->GetDigitsB());
    const int32_t iNone = 0;
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        m_strRawUserCalib, TERSEND_BLOCKNR_ROTOR_CALIB_USER,
        [&](std::string& text)
        {
            TerSend_WriteBlockSetContentRotorCalibUser(text, &tTime, &iGainA, &iOffsetA, &iGainB, &iOffsetB,
                                                       &iControlA, &iControlB, &iValueC, &iValueD, &iNone,
                                                       &iNone);
        },
        false, &strSealed);
    if (m_iZMCOMConfgFlow != ZM_SET_NEW_USERCALIB || !COM_WriteToMainPort(strWire))
        return false;
    m_strRawUserCalib = strSealed;
    return true;
}

// The uncertainty of one channel of the user calibration is changed or deleted. With the factory
// calibration in force the new user block starts from the factory block; that base is only a local
// copy until the frame has gone out, so a refused or failed write leaves the user block the link
// keeps as it was, and no later write can send the factory values as the user's.
bool CComPort::COM_WriteUserCalibInaccuracy(int iSensor, double dUncertainty)
{
    ILinkSensorCalibration* pPage =
        m_pMainFrame != nullptr ? m_pMainFrame->GetSensorCalibrationPage() : nullptr;
    if (pPage == nullptr || !COM_IsSensorIndex(iSensor))
        return false;
    const EUncertaintyKind eKind = pPage->GetUncertaintyKind();
    const bool bDelete = eKind == EUncertaintyKind::DeleteA || eKind == EUncertaintyKind::DeleteB;
    if (!IsValidUncertainty(dUncertainty) && !bDelete)
        return false;
    const int32_t iStored = StoredUncertainty(dUncertainty);

    const SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    std::string strBase = m_strRawUserCalib;
    bool bCheckGood = true;
    if (rSensor.ucUsedCalib == CALIB_KIND_FACTORY)
    {
        strBase = m_strRawFactoryCalib;
        bCheckGood = TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_FACTORY).nReadVerdict == TERSEND_BLOCK_OK;
    }
    else if (rSensor.ucUsedCalib == CALIB_KIND_USER)
        bCheckGood = TerSend_GetBlockSlot(TERSEND_SLOT_ROTOR_CALIB_USER).nReadVerdict == TERSEND_BLOCK_OK;

    if (pPage->GetUserUncertainty() != 1)
        return false;
    COM_BeginBlockWrite(ZM_SET_INACCURACY_USERCALIB);

    const bool bChannelA = eKind == EUncertaintyKind::ChangeA || eKind == EUncertaintyKind::DeleteA;
    bool bInvalid = false;
    if (bDelete)
    {
        // Without any valid uncertainty left, a user calibration equal to the factory one is
        // written unusable, so the sensor runs on its factory calibration.
        uint8_t byOtherValid = 0;
        COM_GetInaccuracy(iSensor, &byOtherValid, nullptr, nullptr, !bChannelA);
        if (!bCheckGood)
            bInvalid = true;
        else if (byOtherValid != 0)
            bInvalid = false;
        else
            bInvalid = COM_IsUserCalibSameAsFactory(iSensor);
    }

    const int64_t tTime = COM_WriteTime();
    std::string strSealed;
    const std::string strWire = COM_SealWriteFrame(
        strBase, TERSEND_BLOCKNR_ROTOR_CALIB_USER,
        [&](std::string& text)
        {
            TerSend_WriteBlockSetContentRotorCalibUser(
                text, &tTime, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                bChannelA ? &iStored : nullptr, bChannelA ? nullptr : &iStored);
        },
        bInvalid, &strSealed);
    if (m_iZMCOMConfgFlow != ZM_SET_INACCURACY_USERCALIB || !COM_WriteToMainPort(strWire))
        return false;
    m_strRawUserCalib = strSealed;
    return true;
}
