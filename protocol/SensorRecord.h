#pragma once

#include "protocol/LocalTime.h"

#include <cstdint>
#include <string>

// Values of one calibration block (factory or user; both share the layout). The raw integers are
// what the sensor stores; the doubles are the factors and uncertainties they stand for.
struct SCalibBlockValues
{
    int64_t tTime = 0;
    SLocalTime sTime;
    int32_t iGainARaw = 0; // factor = raw / 32768
    double dGainA = 0.0;
    int32_t iOffsetA = 0; // signed 16 bits
    int32_t iGainBRaw = 0;
    double dGainB = 0.0;
    int32_t iOffsetB = 0;
    int32_t iControlARaw = 0; // factor = raw / 32768
    double dControlA = 0.0;
    int32_t iControlBRaw = 0;
    double dControlB = 0.0;
    int32_t iValueC = 0;          // digit count of channel A
    int32_t iValueD = 0;          // digit count of channel B
    int32_t iUncertaintyARaw = 0; // value * 10000; 0 means none
    int32_t iUncertaintyBRaw = 0;
    double dUncertaintyA = 0.0;
    double dUncertaintyB = 0.0;
    int32_t iVerdict = 0; // block check of the last read
};

// Everything the program knows of one connected sensor: its long status, the decoded contents of
// its eight configuration blocks with their check verdicts, a few values derived from them, and
// the three raw blocks that the write-back at exit compares against.
//
// Texts are UTF-8 here; on the wire they are Windows-1252 (unit texts) or the 64-character
// identification alphabet. Limit values live in spare block bytes; a value whose four bytes are
// all 0xFF, or the largest finite single, means "no limit".
struct SSensorRecord
{
    // ---- head
    uint8_t m_byHead = 0;

    // ---- long status ('B' reply)
    uint8_t m_bySensorAddress = 0;
    uint8_t m_byStatusOk = 0;
    uint8_t ucUsedCalib = 0; // 0 undefined, 1 none, 2 factory, 3 user
    uint8_t m_bySupportInfo = 0;
    uint8_t m_byDigitalInput = 0; // 0 with a digital input, 1 without
    uint8_t m_byDeviceKind = 0;   // 0 sensor interface, 1 PXA measuring amplifier
    uint8_t m_byOemFlag = 0;      // 0 the maker's, 1 OEM
    uint8_t m_byStatorId = 0;
    uint8_t m_byStatorRev = 0;
    uint8_t m_byRotorId = 0;
    uint8_t m_byRotorRev = 0;
    uint8_t m_byWatchdog = 0;
    uint8_t m_byLastError = 0; // error code of the sensor's last negative acknowledgement

    // ---- stator header (block 0)
    // The block's 24-bit number is the sensor type number, its 32-bit number the serial number:
    // the serial number names the sensor in the connection list, the information page, the
    // measured-value file and the sensor log, and the sub-units of a multi-sensor interface all
    // report the interface's serial number there.
    int32_t m_iSensorType = 0;   // 24 bits used
    int32_t m_iSerialNumber = 0; // 0 (or all bits set) = none
    uint8_t m_byHeaderByteA = 0;
    uint8_t m_byHeaderByteB = 0;
    int32_t m_iStatorHeaderVerdict = 0;

    // ---- stator hardware (block 1)
    int64_t m_tHardwareTime = 0;
    SLocalTime m_sHardwareTime;
    uint8_t m_byHardwareOption = 0;
    int32_t m_iHardwareOptionClass = 0; // 0 for 0x00/0xFF, 1 for 0x01, 2 otherwise
    uint8_t m_byPulsesCode = 0;
    int32_t m_iPulsesPerRevolution = 0;
    int32_t m_iStatorHardwareVerdict = 0;

    // ---- stator operation (block 2)
    int64_t m_tOperationTime = 0;
    SLocalTime m_sOperationTime;
    uint8_t m_byOperationByte12 = 0;
    uint8_t m_byOperationByte12Bit0 = 0;
    uint8_t m_byOperationByte13 = 0; // 1..249
    uint8_t m_byOperationFlag = 0;   // bit 0 of byte 15
    uint8_t m_byBaudCode = 0;        // 9 = 115200, 16 = 230400 baud
    uint8_t m_byDigitalFunction = 0; // 3 speed, 4 angle, 7 angle with zeroing
    uint8_t m_byOperationByte18 = 0;
    int32_t m_iDigitalFunctionTextId = 0;
    int32_t m_iLowPassA = 0; // Hz
    int32_t m_iLowPassB = 0;
    uint8_t m_byAngleZeroing = 0; // 1 when the digital-input mode is 7
    float m_fLimitLower = 0.0f;
    float m_fLimitUpper = 0.0f;
    uint8_t m_byLimitLowerDecimals = 0;
    uint8_t m_byLimitUpperDecimals = 0;
    uint8_t m_byLimitCondition = 0; // limit flag a
    uint8_t m_bLimitOnPower = 0;    // limit flag b
    float m_fLimitLowerB = 0.0f;
    float m_fLimitUpperB = 0.0f;
    uint8_t m_byLimitLowerDecimalsB = 0;
    uint8_t m_byLimitUpperDecimalsB = 0;
    int32_t m_iStatorOperationVerdict = 0;

    // ---- software configuration (block 3)
    uint8_t m_byConfigKind = 0; // 4 = the current kind
    double m_dScaleFactorA = 0.0;
    double m_dScaleFactorB = 0.0;
    std::string m_strUnitA; // at most 5 characters
    std::string m_strUnitB;
    uint8_t m_byUnitIndexA = 0;
    uint8_t m_byUnitIndexB = 0;
    uint8_t m_byDecimalsA = 0;
    uint8_t m_byDecimalsB = 0;
    uint8_t m_byAveragingA = 0;
    uint8_t m_byAveragingB = 0;
    uint8_t m_bySignA = 0;
    uint8_t m_bySignB = 0;
    int32_t m_iReductionFactor = 0; // 1..9999
    int32_t m_iRateIndex = 0;
    uint8_t m_byChannelKindA = 0;
    uint8_t m_byChannelKindB = 0;
    uint8_t m_bySwConfigValidKind = 0;
    uint8_t m_byScalingActiveA = 0;
    uint8_t m_byScalingActiveB = 0;
    uint8_t m_bySwConfigValid = 0;
    uint8_t m_bySwConfigRead = 0;
    int32_t m_iSwConfigVerdict = 0;

    // ---- rotor header (block 0x80)
    int32_t m_iRotorSerialNumber = 0;
    int32_t m_iRotorHeaderNumber = 0;
    uint8_t m_byRotorHeaderByte = 0;
    uint8_t m_chQuantityA = 0; // TypeClass letter
    int32_t m_wFullScaleA = 0; // raw 16-bit word
    double m_dFullScaleA = 0.0;
    uint8_t m_byAccuracyClassA = 0;
    uint8_t m_chQuantityB = 0;
    int32_t m_wFullScaleB = 0;
    double m_dFullScaleB = 0.0;
    uint8_t m_byAccuracyClassB = 0;
    int32_t m_iRotorHeaderVerdict = 0;

    // ---- rotor factory and user calibration (blocks 0x81, 0x82)
    SCalibBlockValues m_sFactoryCalib;
    SCalibBlockValues m_sUserCalib;

    // ---- rotor operation (block 0x83)
    int64_t m_tRotorOperationTime = 0;
    SLocalTime m_sRotorOperationTime;
    std::string m_strSerialA; // identification texts, up to 6 characters
    std::string m_strSerialB;
    uint8_t m_byTriggerFlags = 0;
    uint8_t m_byDisplayFlags = 0;  // diagram byte 1
    uint8_t m_byPowerSettings = 0; // diagram byte 2
    uint8_t m_byDisplayFlagsB = 0; // its second copy
    uint32_t m_uTrigStartData = 0; // as stored, least significant byte first
    uint32_t m_uTrigStopData = 0;
    uint8_t m_byTrigStartDecimals = 0;
    uint8_t m_byTrigStopDecimals = 0;
    uint8_t m_bTrigStartOnB = 0;
    uint8_t m_bTrigStopOnB = 0;
    int32_t m_iRotorOperationVerdict = 0;
    uint8_t m_bEncoderSensor = 0;
    uint8_t m_bySecondChannelMode = 0; // angle measurement
    uint8_t m_byAngleOption = 0;       // angle zeroing

    // ---- raw blocks kept for the write-back at exit (read-block replies as received)
    std::string m_strWriteBackStatorOperation;
    std::string m_strWriteBackRotorOperation;
    std::string m_strWriteBackRotorCalibUser;
};
