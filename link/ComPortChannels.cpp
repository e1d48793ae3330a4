// The connected sensors' channel scale factors, the resets of the channel value set, and the small
// tests on sensor kinds, rates and calibrations.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/ComPort.h"
#include "base/ChannelValueSink.h"
#include "link/ILinkFrame.h"

namespace
{
// Derives the factor kept for each channel slot from a sensor's full scale and the unit the main
// frame reports, and hands the value of one digit back to the frame. A value reset clears the raw
// values, then recalculates the factors of the active sensors and of the power channels that are
// on. With fewer than two active ports channel B of the one sensor sits in slot 1; otherwise a
// channel-to-port map picks the slot. The small queries only read the records, and the last method
// evaluates a written configuration block into the current sensor's record.
constexpr double FACTOR_NOT_KNOWN = 1.00000123;
constexpr int UNIT_ADU = 5319;
constexpr int UNIT_CELSIUS = 5539;
constexpr double CELSIUS_PER_DIGIT = 0.03125;
constexpr uint8_t CALIB_FACTORY = 2;
constexpr uint8_t CALIB_USER = 3;
} // namespace

void CComPort::COM_CalcScaleFactor(int iChannel)
{
    if (m_pMainFrame == nullptr)
    {
        COM_TraceLink("The calculation of scale factors will be made later", std::string());
        return;
    }
    if (iChannel < 0 || iChannel >= static_cast<int>(m_adChannelFactor.size()))
        return;
    // In the state ZM_CNFG_ST_OPERATION_MEASURE_CONFIG the port map picks the slot even when a
    // single sensor is connected.
    const bool bSingle = m_nCountActivePorts < 2 && m_iZMCOMConfgFlow != ZM_CNFG_ST_OPERATION_MEASURE_CONFIG;
    const bool bPowerChannel = iChannel >= SENSORS;
    // A power channel of a single sensor has its own factor slot, as on a multi-sensor interface:
    // it must not take the slot of channel A, and no sensor record stands behind it.
    int k = bSingle && !bPowerChannel ? 0 : m_aiChannelPort[static_cast<std::size_t>(iChannel)];
    // A map entry outside the factor array is moved to its nearest slot, so the writes below stay
    // in bounds.
    k = std::clamp(k, 0, static_cast<int>(m_adChannelFactor.size()) - 1);
    // The placeholder goes in before the frame is asked, so a channel without scaling does not
    // keep an outdated factor.
    m_adChannelFactor[static_cast<std::size_t>(k)] = k < SENSORS ? FACTOR_NOT_KNOWN : 0.0;

    // Channel 0 puts slots 1 to 5 back to 1.0, so it has to be calculated before the channels
    // whose factors are to stay.
    if (iChannel == 0 && m_iZMCOMConfgFlow != ZM_CNFG_SW_CONFIG_SET_SCALING_A &&
        m_iZMCOMConfgFlow != ZM_CNFG_SW_CONFIG_SET_SCALING_B)
        for (int i = 1; i < 6; ++i)
        {
            m_adChannelFactor[static_cast<std::size_t>(i)] = 1.0;
            m_pMainFrame->SetChannelDigitValue(i, 1.0);
        }

    SChannelScaling sScaling;
    if (!m_pMainFrame->GetChannelScaling(iChannel, sScaling))
        return;
    if (k >= SENSORS || bPowerChannel)
    {
        // 2 pi / 60 turns revolutions per minute into radians per second: a unit factor of 1 gives
        // about 0.10472.
        m_adChannelFactor[static_cast<std::size_t>(k)] =
            sScaling.dSelectedUnitFactor * 2.0 * std::numbers::pi / 60.0;
        return;
    }
    const SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iChannel)];
    if (sScaling.iFullScaleDigits != 0)
    {
        // A full scale of 100 over 25000 digits gives 0.004 per digit; a unit factor of 1000 makes
        // the channel factor 4. Zero digits skip this division and leave the placeholder.
        const double dDigit = rSensor.m_dFullScaleA / sScaling.iFullScaleDigits;
        m_pMainFrame->SetChannelDigitValue(iChannel, dDigit);
        double dFactor = dDigit * sScaling.dSelectedUnitFactor;
        if (sScaling.iSelectedUnitId == UNIT_ADU)
            dFactor = 1.0;
        else if (sScaling.iSelectedUnitId == UNIT_CELSIUS)
            dFactor = CELSIUS_PER_DIGIT;
        m_adChannelFactor[static_cast<std::size_t>(k)] = dFactor;
    }

    // Channel B of a single sensor.
    SChannelScaling sScalingB;
    // Independent of channel A's digits, and placed after the loop above because that loop sets
    // slot 1 to 1.0.
    if (bSingle && m_pMainFrame->GetChannelScaling(1, sScalingB) && sScalingB.iFullScaleDigits != 0)
    {
        const double dDigit = rSensor.m_dFullScaleB / sScalingB.iFullScaleDigits;
        m_pMainFrame->SetChannelDigitValue(1, dDigit);
        m_adChannelFactor[1] = IsPxaWithDigitalInput(m_aSensor[0]) || sScalingB.iSelectedUnitId == UNIT_ADU
                                   ? 1.0
                                   : dDigit * sScalingB.dSelectedUnitFactor;
    }
}

void CComPort::COM_ResetChannelValues()
{
    if (!m_bRawValuesCleared)
    {
        m_aiRawValue.fill(0);
        m_bRawValuesCleared = true;
    }
    // Each last value is made to differ from its raw value (0 becomes 1, 500 becomes 501), so a
    // comparison of the two sees a change even if the next reading is the same.
    for (std::size_t k = 0; k < m_aiRawValue.size(); ++k)
        m_aiLastRawValue[k] = m_aiRawValue[k] + 1;
    // The values the views show are the channel values': minimum and maximum start again there.
    if (m_pValueSink != nullptr)
        m_pValueSink->ResetChannelValues();
    if (m_nCountActivePorts < 0)
        return;
    // Ascending order matters, as the pass for channel 0 overwrites slots 1 to 5; the power
    // channels follow for the same reason.
    for (int i = 0; i < SENSORS && i < m_nCountActivePorts; ++i)
        COM_CalcScaleFactor(i);
    for (int iPower = 0; iPower < 2; ++iPower)
        if (m_pMainFrame != nullptr && m_pMainFrame->IsPowerChannelOn(iPower))
            COM_CalcScaleFactor(SENSORS + iPower);
}

double CComPort::COM_GetInaccuracy(int iSensor, uint8_t* pbyFlag, uint8_t* pbyKind, const double* pdValue,
                                   bool bChannelA) const
{
    double dValue = 0.0;
    uint8_t byKind = 0;
    if (iSensor >= 0 && iSensor < SENSORS)
    {
        const SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
        byKind = rSensor.ucUsedCalib;
        // A value passed in wins over both calibration blocks, while the kind still comes from the
        // record.
        if (pdValue != nullptr)
            dValue = *pdValue;
        else if (byKind == CALIB_FACTORY)
            dValue =
                bChannelA ? rSensor.m_sFactoryCalib.dUncertaintyA : rSensor.m_sFactoryCalib.dUncertaintyB;
        else if (byKind == CALIB_USER)
            dValue = bChannelA ? rSensor.m_sUserCalib.dUncertaintyA : rSensor.m_sUserCalib.dUncertaintyB;
    }
    else if (pdValue != nullptr)
        dValue = *pdValue;
    if (pbyKind != nullptr)
        *pbyKind = byKind;
    // Both limits are excluded: 0.1 sets the flag, 0.0 and 5.0 clear it.
    if (pbyFlag != nullptr)
        *pbyFlag = dValue > 0.0 && dValue < 5.0 ? 1 : 0;
    return dValue;
}

bool CComPort::COM_IsUserCalibSameAsFactory(int iSensor) const
{
    if (iSensor < 0 || iSensor >= SENSORS)
        return false;
    const SSensorRecord& r = m_aSensor[static_cast<std::size_t>(iSensor)];
    const SCalibBlockValues& f = r.m_sFactoryCalib;
    const SCalibBlockValues& u = r.m_sUserCalib;
    // False whenever the user calibration is not the one in use, even if the blocks match. The
    // uncertainties are not compared.
    return r.ucUsedCalib == CALIB_USER && f.iGainARaw == u.iGainARaw && f.iOffsetA == u.iOffsetA &&
           f.iGainBRaw == u.iGainBRaw && f.iOffsetB == u.iOffsetB && f.iControlARaw == u.iControlARaw &&
           f.iControlBRaw == u.iControlBRaw && f.iValueC == u.iValueC && f.iValueD == u.iValueD;
}

// An unsupported rate leaves *piRate untouched, so a caller passing its current rate keeps it.
bool CComPort::COM_IsSupportedBaud(int iRate, int* piRate)
{
    if (iRate != 115200 && iRate != 230400)
        return false;
    if (piRate != nullptr)
        *piRate = iRate;
    return true;
}

int CComPort::COM_SensorOfChannel(int iChannel) const
{
    // An invalid channel yields 0, which a caller cannot tell from sensor 0.
    if (iChannel < 0 || iChannel >= static_cast<int>(m_aiChannelSensor.size()))
        return 0;
    return m_nCountActivePorts >= 2 ? m_aiChannelSensor[static_cast<std::size_t>(iChannel)] : iChannel;
}

void CComPort::COM_ResetChannelMap()
{
    for (int i = 0; i < SENSORS; ++i)
    {
        m_aiChannelPort[static_cast<std::size_t>(i)] = i;
        m_aiChannelSensor[static_cast<std::size_t>(i)] = i;
    }
}

bool CComPort::COM_AnyPortMarked() const
{
    // The first record without a name ends the list; marked records behind it are not seen.
    for (const SPortRecord& rRecord : m_aPortAkt)
    {
        if (rRecord.m_strName.empty())
            break;
        if (rRecord.m_sSensor.m_byHeaderByteA > 0)
            return true;
    }
    return false;
}

bool ILinkOperations::IsPxaWithDigitalInput(const SSensorRecord& rSensor)
{
    return rSensor.m_byDeviceKind == 1 && rSensor.m_byDigitalInput == 0 && rSensor.m_byStatorId == 5;
}

// The software-configuration block last written, evaluated as if it had been read.
void CComPort::ZMCOMConfg_TakeSoftwareConfigBlock()
{
    TerSend_BuildReadBlock(nullptr, TERSEND_BLOCKNR_STATOR_SW_CONFIG);
    if (m_nCurrentSensor < 0 || m_nCurrentSensor >= SENSORS)
        return;
    // Kept without the doubling of its start bytes, like every block text of the link.
    const std::string strAnswer = m_strRawSwConfig.substr(0, BLOCK_ANSWER_LENGTH);
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)];
    TerSend_TakeStatorSoftwareConfiguration(strAnswer, rSensor);
    // A single sensor always feeds channel 0, whatever the current sensor index is.
    const int j = m_nCountActivePorts >= 2 ? m_nCurrentSensor : 0;
    const bool bUseB = rSensor.m_chQuantityA == 'Y' && rSensor.m_bySecondChannelMode != 0;
    if (m_pMainFrame != nullptr)
    {
        m_pMainFrame->SetChannelScalingUnit(j, bUseB ? rSensor.m_dScaleFactorB : rSensor.m_dScaleFactorA,
                                            bUseB ? rSensor.m_strUnitB : rSensor.m_strUnitA);
        if (m_nCountActivePorts < 2 && !IsPxaWithDigitalInput(m_aSensor[0]))
            m_pMainFrame->SetChannelScalingUnit(1, m_aSensor[0].m_dScaleFactorB, m_aSensor[0].m_strUnitB);
    }
    COM_EmptyReceive();
}
