// The settings of a connected sensor the pages change in its record; a write sends them.

#include "base/ByteHelpers.h"
#include "link/ComPort.h"

namespace
{
// Digital functions of the stator operation block.
constexpr uint8_t DIGITAL_SPEED = 3;
constexpr uint8_t DIGITAL_ANGLE = 4;
constexpr uint8_t DIGITAL_ANGLE_ZEROED = 7;
} // namespace

void CComPort::COM_SetRateIndex(int iSensor, int iRateIndex)
{
    if (COM_IsSensorIndex(iSensor))
        m_aSensor[static_cast<std::size_t>(iSensor)].m_iRateIndex = iRateIndex;
}

void CComPort::COM_SetAngleOption(int iSensor, bool bZeroAtStart)
{
    if (COM_IsSensorIndex(iSensor))
        m_aSensor[static_cast<std::size_t>(iSensor)].m_byAngleOption = bZeroAtStart ? 1 : 0;
}

void CComPort::COM_SetDigitalInputMode(int iSensor, bool bAngle)
{
    if (!COM_IsSensorIndex(iSensor))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    rSensor.m_bySecondChannelMode = bAngle ? 1 : 0;
    if (bAngle)
        rSensor.m_byDigitalFunction = rSensor.m_byAngleOption != 0 ? DIGITAL_ANGLE_ZEROED : DIGITAL_ANGLE;
    else
        rSensor.m_byDigitalFunction = DIGITAL_SPEED;
}

void CComPort::COM_SetSensorScaling(int iSensor, bool bChannelB, double dFactor, const std::string& strUnit)
{
    if (!COM_IsSensorIndex(iSensor))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    (bChannelB ? rSensor.m_dScaleFactorB : rSensor.m_dScaleFactorA) = dFactor;
    (bChannelB ? rSensor.m_strUnitB : rSensor.m_strUnitA) = strUnit;
}

void CComPort::COM_SetSerialNumber(int iSensor, bool bChannelB, const std::string& strSerial)
{
    if (!COM_IsSensorIndex(iSensor))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    (bChannelB ? rSensor.m_strSerialB : rSensor.m_strSerialA) = strSerial;
}

void CComPort::COM_SetPulsesCode(int iSensor, uint8_t byCode)
{
    if (!COM_IsSensorIndex(iSensor))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    rSensor.m_byPulsesCode = byCode;
    // The count goes with the code: the sensor is not read again after the restart that follows.
    rSensor.m_iPulsesPerRevolution = PulseCountFromIndex(byCode);
}
