#pragma once

#include <cstdint>
#include <string>

#include "link/LinkState.h"

struct AdjustPhaseValues;
struct SSensorRecord;

// Which identification texts a rotor-operation write carries; the other keeps its read value.
enum class ERotorTextChoice : int
{
    TextA = 0,
    TextB = 1,
    Both = -1,
};

// The raw requests of the diagnostic page.
enum class ERawRequest : int
{
    Ack,
    Nack,
    ReadStatusLong,
    Restart,
};

// The display settings a sensor keeps in its software configuration, as the measure settings give
// them: decimals, averaging, sign, channel kind and unit of channels A and B, the reduction factor
// and the measuring rate.
struct SSensorChannelSettings
{
    uint8_t byDecimalsA = 0;
    uint8_t byDecimalsB = 0;
    uint8_t byAveragingA = 0;
    uint8_t byAveragingB = 0;
    uint8_t bySignA = 0;
    uint8_t bySignB = 0;
    uint8_t byChannelKindA = 0;
    uint8_t byChannelKindB = 0;
    uint8_t byUnitIndexA = 0;
    uint8_t byUnitIndexB = 0;
    int iReductionFactor = 1;
    int iRateIndex = 0; // measuring rate 0..19

    // Takes these settings into a sensor's record.
    void ApplyTo(SSensorRecord& r) const;
};

// What the pages may do with the link: read what it knows through the const view, and change it
// only through the operations below. The link (CComPort) implements it; the pages' hosts hand it out.
class ILinkOperations
{
public:
    static constexpr int SCAN_RECORDS = LINK_SCAN_RECORDS;
    static constexpr int SENSORS = LINK_SENSORS;
    static constexpr int RATE_COUNT = 20;
    static constexpr int FIRST_POLLED_RATE = 13;

    virtual ~ILinkOperations() = default;

    // What the link knows, to read.
    virtual const SLinkState& LinkView() const = 0;

    // --- state ---------------------------------------------------------------------------------
    virtual int COM_GetState() const = 0;
    virtual int COM_SetState(int iState) = 0;
    virtual bool COM_IsNotRestarting() const = 0;
    // A search probes a port or reads the sensor it found, or a connection initialises its sensor:
    // the link's state is theirs until they end.
    virtual bool COM_IsConnectionChainUnderWay() const = 0;
    // A software-configuration write is out and the sensor has not acknowledged it yet.
    virtual bool COM_IsSoftwareConfigWriteUnanswered() const = 0;
    // The sensor's blocks are read or written: the pages may be switched again.
    virtual void COM_EndBlockTransfer() = 0;
    // The process monitor's test values: every measured value replaced by a counter per port.
    virtual void COM_SetArtificialValues(bool bOn) = 0;
    // Writes a raw request of the diagnostic page to the main port (see CComPort).
    virtual bool COM_SendRawRequest(ERawRequest eRequest) = 0;

    // --- measuring -----------------------------------------------------------------------------
    virtual void COM_ApplyRateIndex() = 0;
    virtual void COM_UpdateAnswerTimeout() = 0;
    virtual int COM_StartMeasurement(int iState = -1, bool bClearGraph = true) = 0;
    virtual int COM_StopMeasurement() = 0;
    virtual bool COM_RequestSingleShot() = 0;
    virtual void COM_StartSingleShot(bool bForSoftwareConfig, int iSensor) = 0;
    virtual void COM_SendSlaveBroadcast() = 0;
    // The count of value records received starts again from 0.
    virtual void COM_ResetRecordCount() = 0;
    // Bytes the sensors sent that the link has not taken yet: waiting in a port's line, with its
    // reader or in the window thread's queue. While there are, no sensor has fallen silent.
    virtual bool COM_IsReceiveWaiting() = 0;
    // The end of a polled run: the value answers already whole in the link's pending bytes came
    // before it and are taken as values of the run. Returns how many were taken.
    virtual int COM_TakeWaitingValues() = 0;

    // --- channels ------------------------------------------------------------------------------
    virtual void COM_ResetChannelValues() = 0;
    virtual int COM_SensorOfChannel(int iChannel) const = 0;
    virtual double COM_GetInaccuracy(int iSensor, uint8_t* pbyFlag, uint8_t* pbyKind, const double* pdValue,
                                     bool bChannelA) const = 0;
    virtual bool COM_IsUserCalibSameAsFactory(int iSensor) const = 0;
    static bool IsPxaWithDigitalInput(const SSensorRecord& rSensor);
    static bool COM_IsCompatibleDevice(uint8_t byStatorId, uint8_t byStatorRev, uint8_t byOem);

    // --- the settings of a connected sensor, kept in its record until a write sends them -------
    // The measuring rate (index into the rate table) of sensor iSensor.
    virtual void COM_SetRateIndex(int iSensor, int iRateIndex) = 0;
    // Whether the angle of sensor iSensor's encoder is zeroed at the start of a run.
    virtual void COM_SetAngleOption(int iSensor, bool bZeroAtStart) = 0;
    // The digital input of sensor iSensor measures the angle (else the speed); its digital function
    // follows, the angle zeroed at the start when the angle option is set.
    virtual void COM_SetDigitalInputMode(int iSensor, bool bAngle) = 0;
    // The user's scaling factor and unit of channel A or B of sensor iSensor.
    virtual void COM_SetSensorScaling(int iSensor, bool bChannelB, double dFactor,
                                      const std::string& strUnit) = 0;
    // The serial number of channel A or B of sensor iSensor.
    virtual void COM_SetSerialNumber(int iSensor, bool bChannelB, const std::string& strSerial) = 0;
    // The pulses-per-revolution code of sensor iSensor, and the count it stands for.
    virtual void COM_SetPulsesCode(int iSensor, uint8_t byCode) = 0;

    // --- configuration writes and device commands -----------------------------------------------
    virtual bool COM_WriteStatorOperationBlock(int iSensor) = 0;
    virtual bool COM_WriteLowPassFilter(int iSensor) = 0;
    virtual bool COM_ActivateUserCalib(int iSensor) = 0;
    virtual bool COM_DeactivateUserCalib(int iSensor) = 0;
    virtual bool COM_WriteUserCalibInaccuracy(int iSensor, double dUncertainty) = 0;
    virtual bool COM_WriteSoftwareConfigBlock(int iSensor, int iState) = 0;
    // Sensor iSensor's record takes the settings and its software configuration is written
    // (the measure settings' write); false when nothing was sent.
    virtual bool COM_WriteSensorChannelSettings(int iSensor, const SSensorChannelSettings& sSettings) = 0;
    virtual bool COM_WriteStatorHardwareBlock(int iSensor, int iState) = 0;
    virtual bool COM_ControlSignalOn() = 0;
    virtual bool COM_ControlSignalOff() = 0;
    virtual bool COM_ControlSignalOnStreaming() = 0;
    virtual bool COM_ControlSignalOffStreaming() = 0;
    virtual bool COM_SetAngleToZero(bool bSetState) = 0;
    virtual void COM_ResetSensorRecords() = 0;

    // --- calibration ---------------------------------------------------------------------------
    virtual void COM_ResetCalib() = 0;
    virtual void COM_SetCalibRunning() = 0;
    virtual void COM_ClearCalibRunning() = 0;
    virtual void COM_SetCalibWithoutControl(uint8_t bWithoutControlA, uint8_t bWithoutControlB) = 0;
    virtual void COM_TakeAdjustment(const AdjustPhaseValues& sAdjusted) = 0;
    virtual void COM_SplitMultiPort() = 0;
    virtual int COM_StartRawCalibAcquisition(ECalibPhase ePhase) = 0;
    virtual void COM_OnCalibTick() = 0;
    // The calibration page has started a procedure.
    virtual void COM_BeginCalibProcedure() = 0;

protected:
    ILinkOperations() = default;
    ILinkOperations(const ILinkOperations&) = default;
    ILinkOperations& operator=(const ILinkOperations&) = default;
};
