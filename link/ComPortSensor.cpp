// What the link itself writes into the records of the connected sensors.

#include "link/ComPort.h"
#include "link/ILinkFrame.h"

namespace
{
bool IsSensorIndex(int iSensor)
{
    return iSensor >= 0 && iSensor < CComPort::SENSORS;
}
} // namespace

bool CComPort::IsPxaWithoutDigitalInput(const SSensorRecord& rSensor)
{
    return rSensor.m_byDeviceKind == 1 && rSensor.m_byDigitalInput == 1;
}

void CComPort::COM_SetPxaNoDigitalInput(bool bSet)
{
    m_bPxaNoDigitalInput = bSet ? 1 : 0;
}

void CComPort::COM_SetLastError(int iSensor, uint8_t byError)
{
    if (IsSensorIndex(iSensor))
        m_aSensor[static_cast<std::size_t>(iSensor)].m_byLastError = byError;
}

// The flags the software-configuration block handler sets; cleared, the sensor runs without its own
// scaling.
void CComPort::COM_ClearSoftwareConfigFlags(int iSensor)
{
    if (!IsSensorIndex(iSensor))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    rSensor.m_bySwConfigValidKind = 0;
    rSensor.m_byScalingActiveA = 0;
    rSensor.m_byScalingActiveB = 0;
    rSensor.m_bySwConfigValid = 0;
    rSensor.m_bySwConfigRead = 0;
}

// The status answer at the front of the receive buffer into the status fields of sensor iSensor.
void CComPort::COM_StoreStatusAnswer(int iSensor)
{
    if (!IsSensorIndex(iSensor))
        return;
    SStatusLong sStatus;
    if (!TerSend_DecodeStatusLong(m_strReceiveCOM, sStatus, nullptr))
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    rSensor.m_bySensorAddress = sStatus.byAddress;
    rSensor.m_byStatusOk = sStatus.byOk;
    rSensor.ucUsedCalib = sStatus.byCalibrationKind;
    rSensor.m_bySupportInfo = sStatus.bySupportInfo;
    rSensor.m_byDigitalInput = sStatus.byDigitalInput;
    rSensor.m_byDeviceKind = sStatus.byDeviceKind;
    rSensor.m_byOemFlag = sStatus.byVersion;
    rSensor.m_byStatorId = sStatus.byStatorId;
    rSensor.m_byStatorRev = sStatus.byStatorRev;
    rSensor.m_byRotorId = sStatus.byRotorId;
    rSensor.m_byRotorRev = sStatus.byRotorRev;
    if (sStatus.bWatchdogPresent)
        rSensor.m_byWatchdog = sStatus.byWatchdog;
}

// Every decoded value back to 0, except the values that mean "nothing known" otherwise: no digital
// input, a PXA amplifier, no software configuration (kind 0xFF, factors 1.0, channel settings 0xFF,
// reduction 1, rate index and verdict -1). The address, the texts and the raw blocks stay.
void CComPort::COM_ResetSensorRecords()
{
    ++m_uSensorRecordGeneration;
    m_aiKeptRateIndex.fill(-1);
    m_aiUnconfirmedRateIndex.fill(-1);
    for (SSensorRecord& rSensor : m_aSensor)
    {
        SSensorRecord sCleared;
        sCleared.m_bySensorAddress = rSensor.m_bySensorAddress;
        sCleared.m_strUnitA = std::move(rSensor.m_strUnitA);
        sCleared.m_strUnitB = std::move(rSensor.m_strUnitB);
        sCleared.m_strSerialA = std::move(rSensor.m_strSerialA);
        sCleared.m_strSerialB = std::move(rSensor.m_strSerialB);
        sCleared.m_strWriteBackStatorOperation = std::move(rSensor.m_strWriteBackStatorOperation);
        sCleared.m_strWriteBackRotorOperation = std::move(rSensor.m_strWriteBackRotorOperation);
        sCleared.m_strWriteBackRotorCalibUser = std::move(rSensor.m_strWriteBackRotorCalibUser);
        sCleared.m_byDigitalInput = 1;
        sCleared.m_byDeviceKind = 1;
        sCleared.m_byConfigKind = 0xFF;
        sCleared.m_dScaleFactorA = 1.0;
        sCleared.m_dScaleFactorB = 1.0;
        sCleared.m_byUnitIndexA = sCleared.m_byUnitIndexB = 0xFF;
        sCleared.m_byDecimalsA = sCleared.m_byDecimalsB = 0xFF;
        sCleared.m_byAveragingA = sCleared.m_byAveragingB = 0xFF;
        sCleared.m_bySignA = sCleared.m_bySignB = 0xFF;
        sCleared.m_byChannelKindA = sCleared.m_byChannelKindB = 0xFF;
        sCleared.m_iReductionFactor = 1;
        sCleared.m_iRateIndex = -1;
        sCleared.m_iSwConfigVerdict = -1;
        rSensor = std::move(sCleared);
    }
}

