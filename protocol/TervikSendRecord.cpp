// Whole-record forms of the block parsers and fillers, with the values the record derives from a
// block: the limit and trigger values kept in spare block bytes, the digital-input mode text, the
// pulses per revolution, the software-configuration flags and the raw blocks for the write-back.

#include "protocol/BlockBytes.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <bit>

using BlockBytes::At;
using BlockBytes::GetBits;
using BlockBytes::GetLittleEndian;

namespace
{
// String ids of the digital-input mode texts ("Drehzahl", "Drehwinkel", "nicht verfügbar").
constexpr int kTextIdSpeed = 5032;
constexpr int kTextIdAngle = 5031;
constexpr int kTextIdNotAvailable = 5129;

constexpr uint8_t kModeSpeed = 3;
constexpr uint8_t kModeAngle = 4;
// Shares the angle text with mode 4; m_byAngleZeroing tells the two apart in the record.
constexpr uint8_t kModeAngleZeroing = 7;

float FloatFromBits(uint32_t uBits)
{
    return std::bit_cast<float>(uBits);
}

uint32_t BitsOfFloat(float f)
{
    return std::bit_cast<uint32_t>(f);
}

int DigitalFunctionTextId(uint8_t byMode)
{
    switch (byMode)
    {
    case kModeSpeed:
        return kTextIdSpeed;
    case kModeAngle:
    case kModeAngleZeroing:
        return kTextIdAngle;
    default:
        return kTextIdNotAvailable;
    }
}

// 0x00 and 0xFF give class 0, 0x01 gives 1, and every other value, such as 0x05, gives 2.
int HardwareOptionClass(uint8_t byOption)
{
    if (byOption == 0x00 || byOption == 0xFF)
    {
        return 0;
    }
    return byOption == 0x01 ? 1 : 2;
}
} // namespace

int CTervik_Send::TerSend_TakeStatorHeader(std::string_view reply, SSensorRecord& rec)
{
    rec.m_iStatorHeaderVerdict = TerSend_ReadBlockGetContentStatorHeader(
        reply, &rec.m_iSensorType, &rec.m_iSerialNumber, &rec.m_byHeaderByteA, &rec.m_byHeaderByteB);
    return rec.m_iStatorHeaderVerdict;
}

int CTervik_Send::TerSend_TakeStatorHardware(std::string_view reply, SSensorRecord& rec)
{
    rec.m_iStatorHardwareVerdict =
        TerSend_ReadBlockGetContentStatorHardware(reply, &rec.m_tHardwareTime, &rec.m_sHardwareTime,
                                                  &rec.m_byHardwareOption, &rec.m_byPulsesCode, nullptr);
    // The class and the pulse count derive from bytes the parser has just stored, so both steps
    // must follow it.
    rec.m_iHardwareOptionClass = HardwareOptionClass(rec.m_byHardwareOption);
    std::string text;
    TerSend_PulseCount(text, rec.m_byPulsesCode, nullptr, &rec.m_iPulsesPerRevolution);
    return rec.m_iStatorHardwareVerdict;
}

int CTervik_Send::TerSend_TakeStatorOperation(std::string_view reply, SSensorRecord& rec)
{
    rec.m_iStatorOperationVerdict = TerSend_ReadBlockGetContentStatorOperation(
        reply, &rec.m_tOperationTime, &rec.m_sOperationTime, &rec.m_byOperationByte12,
        &rec.m_byOperationByte12Bit0, &rec.m_byOperationByte13, &rec.m_byOperationFlag, &rec.m_byBaudCode,
        &rec.m_byDigitalFunction, &rec.m_byOperationByte18, &rec.m_iLowPassA, &rec.m_iLowPassB, nullptr);
    rec.m_strWriteBackStatorOperation = std::string(reply);

    // Padding to 40 makes the fixed offsets up to 33 exist for a short reply too. Missing bytes
    // then read as blanks (0x20), not as zero, so the verdict decides whether the values mean
    // anything.
    const std::string block = TerSend_PadTo40(reply);
    // The offsets run from the least significant byte up: 00 00 20 41 in bytes 23..26 gives
    // 0x41200000, a limit of 10.0.
    rec.m_fLimitLower = FloatFromBits(GetLittleEndian(block, 23, 24, 25, 26));
    rec.m_fLimitUpper = FloatFromBits(GetLittleEndian(block, 27, 28, 29, 30));
    // Byte 31 packs two decimals counts and two flags: 0x4B gives 2 decimals for the lower limit,
    // 2 for the upper, condition 1 and the power flag set.
    rec.m_byLimitLowerDecimals = GetBits(block, 31, 5, 0xE0);
    rec.m_byLimitUpperDecimals = GetBits(block, 31, 2, 0x1C);
    rec.m_byLimitCondition = GetBits(block, 31, 1, 0x02);
    rec.m_bLimitOnPower = GetBits(block, 31, 0, 0x01);
    // This limit lies in four scattered bytes: 33 holds the least significant, 11 the most
    // significant.
    rec.m_fLimitLowerB = FloatFromBits(GetLittleEndian(block, 33, 32, 14, 11));

    rec.m_iDigitalFunctionTextId = DigitalFunctionTextId(rec.m_byDigitalFunction);
    rec.m_byAngleZeroing = rec.m_byDigitalFunction == kModeAngleZeroing ? 1 : 0;
    // The sensor accepts 1..249 only; the kept raw block still shows what it sent.
    if (rec.m_byOperationByte13 == 0 || rec.m_byOperationByte13 > 249)
    {
        // 0 and 250..255 become 1, and TerSend_FillStatorOperation hands on this 1 rather than the
        // byte received.
        rec.m_byOperationByte13 = 1;
    }
    return rec.m_iStatorOperationVerdict;
}

int CTervik_Send::TerSend_TakeStatorSoftwareConfiguration(std::string_view reply, SSensorRecord& rec)
{
    rec.m_iSwConfigVerdict = TerSend_ReadBlockGetContentStatorSoftwareConfiguration(
        reply, &rec.m_byConfigKind, &rec.m_dScaleFactorA, &rec.m_dScaleFactorB, &rec.m_strUnitA,
        &rec.m_strUnitB, &rec.m_byUnitIndexA, &rec.m_byUnitIndexB, &rec.m_byDecimalsA, &rec.m_byDecimalsB,
        &rec.m_byAveragingA, &rec.m_byAveragingB, &rec.m_bySignA, &rec.m_bySignB, &rec.m_byScalingActiveA,
        &rec.m_byScalingActiveB, &rec.m_iReductionFactor, &rec.m_iRateIndex, &rec.m_byChannelKindA,
        &rec.m_byChannelKindB);
    const bool bSound = rec.m_iSwConfigVerdict == TERSEND_BLOCK_OK;
    rec.m_bySwConfigValid = bSound ? 1 : 0;
    // A sound block of kind 2 gives valid 1 but valid kind 0; only kinds 1 and 4 set both. A block
    // that fails its check gives 0 for both, while m_bySwConfigRead is set for any reply.
    rec.m_bySwConfigValidKind = bSound && (rec.m_byConfigKind == 1 || rec.m_byConfigKind == 4) ? 1 : 0;
    rec.m_bySwConfigRead = 1;
    return rec.m_iSwConfigVerdict;
}

int CTervik_Send::TerSend_TakeRotorHeader(std::string_view reply, SSensorRecord& rec)
{
    // The parser goes on to its fields even when the block fails the check, so the stored verdict
    // must be looked at before they are used.
    rec.m_iRotorHeaderVerdict = TerSend_ReadBlockGetContentRotorHeader(
        reply, &rec.m_iRotorSerialNumber, &rec.m_iRotorHeaderNumber, &rec.m_byRotorHeaderByte,
        &rec.m_chQuantityA, &rec.m_wFullScaleA, &rec.m_dFullScaleA, &rec.m_byAccuracyClassA,
        &rec.m_chQuantityB, &rec.m_wFullScaleB, &rec.m_dFullScaleB, &rec.m_byAccuracyClassB);
    return rec.m_iRotorHeaderVerdict;
}

int CTervik_Send::TerSend_TakeRotorCalibFactory(std::string_view reply, SSensorRecord& rec)
{
    SCalibBlockValues& c = rec.m_sFactoryCalib;
    c.iVerdict = TerSend_ReadBlockGetContentRotorCalibFactory(
        reply, &c.tTime, &c.sTime, &c.iGainARaw, &c.dGainA, &c.iOffsetA, &c.iGainBRaw, &c.dGainB, &c.iOffsetB,
        &c.iControlARaw, &c.dControlA, &c.iControlBRaw, &c.dControlB, &c.iValueC, &c.iValueD,
        &c.iUncertaintyARaw, &c.dUncertaintyA, &c.iUncertaintyBRaw, &c.dUncertaintyB, nullptr);
    return c.iVerdict;
}

int CTervik_Send::TerSend_TakeRotorCalibUser(std::string_view reply, SSensorRecord& rec)
{
    SCalibBlockValues& c = rec.m_sUserCalib;
    c.iVerdict = TerSend_ReadBlockGetContentRotorCalibUser(
        reply, &c.tTime, &c.sTime, &c.iGainARaw, &c.dGainA, &c.iOffsetA, &c.iGainBRaw, &c.dGainB, &c.iOffsetB,
        &c.iControlARaw, &c.dControlA, &c.iControlBRaw, &c.dControlB, &c.iValueC, &c.iValueD,
        &c.iUncertaintyARaw, &c.dUncertaintyA, &c.iUncertaintyBRaw, &c.dUncertaintyB, nullptr);
    rec.m_strWriteBackRotorCalibUser = std::string(reply);

    // The low three bytes of the limit 2 upper value; its most significant byte is in the rotor
    // operation block.
    const std::string block = TerSend_PadTo40(reply);
    const uint32_t uLow =
        uint32_t{At(block, 31)} | (uint32_t{At(block, 32)} << 8) | (uint32_t{At(block, 33)} << 16);
    // Each of the two blocks replaces only its own bytes of the value, so they may be taken in
    // either order. Bytes 00 00 C9 here and 0x42 from the rotor operation block make 0x42C90000,
    // which is 100.5. With only one block taken, the value is still a mixture of new and old
    // bytes.
    rec.m_fLimitUpperB = FloatFromBits((BitsOfFloat(rec.m_fLimitUpperB) & 0xFF000000u) | uLow);
    return c.iVerdict;
}

int CTervik_Send::TerSend_TakeRotorOperation(std::string_view reply, SSensorRecord& rec)
{
    // The texts come back as n.a. when bytes 23..31 are all 0xFF, and empty when the whole block
    // is 0x00.
    rec.m_iRotorOperationVerdict = TerSend_ReadBlockGetContentRotorOperation(
        reply, &rec.m_tRotorOperationTime, &rec.m_sRotorOperationTime, nullptr, &rec.m_strSerialA,
        &rec.m_strSerialB);
    rec.m_strWriteBackRotorOperation = std::string(reply);

    const std::string block = TerSend_PadTo40(reply);
    rec.m_byTriggerFlags = At(block, 11);
    rec.m_byDisplayFlags = At(block, 12);
    // Byte 13 is kept under two names, so code that changes one field must keep the other in step.
    rec.m_byPowerSettings = At(block, 13);
    rec.m_byDisplayFlagsB = At(block, 13);
    // The trigger values stay raw 32-bit words, unlike the limits, which are turned into floats at
    // once.
    rec.m_uTrigStartData = GetLittleEndian(block, 14, 15, 16, 17);
    rec.m_uTrigStopData = GetLittleEndian(block, 18, 19, 20, 21);
    rec.m_byTrigStartDecimals = GetBits(block, 22, 5, 0xE0);
    rec.m_byTrigStopDecimals = GetBits(block, 22, 2, 0x1C);
    rec.m_bTrigStartOnB = GetBits(block, 22, 1, 0x02);
    rec.m_bTrigStopOnB = GetBits(block, 22, 0, 0x01);
    rec.m_byLimitLowerDecimalsB = GetBits(block, 32, 5, 0xE0);
    rec.m_byLimitUpperDecimalsB = GetBits(block, 32, 2, 0x1C);
    const uint32_t uHigh = uint32_t{At(block, 33)} << 24;
    rec.m_fLimitUpperB = FloatFromBits((BitsOfFloat(rec.m_fLimitUpperB) & 0x00FFFFFFu) | uHigh);
    return rec.m_iRotorOperationVerdict;
}

void CTervik_Send::TerSend_FillStatorHardware(std::string& text, const SSensorRecord& rec)
{
    // Only the codes go back. The option class and the pulse count are derived on reading, so
    // changing those alone does not alter the block.
    TerSend_WriteBlockSetContentStatorHardware(text, &rec.m_tHardwareTime, &rec.m_byHardwareOption,
                                               &rec.m_byPulsesCode);
}

void CTervik_Send::TerSend_FillStatorOperation(std::string& text, const SSensorRecord& rec)
{
    // The limits, their decimals and flags, and m_byOperationByte12Bit0 are not passed on, so a
    // change to them in the record does not reach the block through this call.
    TerSend_WriteBlockSetContentStatorOperation(text, &rec.m_tOperationTime, &rec.m_byOperationByte12,
                                                &rec.m_byOperationByte13, &rec.m_byOperationFlag,
                                                &rec.m_byBaudCode, &rec.m_byDigitalFunction,
                                                &rec.m_byOperationByte18, &rec.m_iLowPassA, &rec.m_iLowPassB);
}

void CTervik_Send::TerSend_FillStatorSoftwareConfiguration(std::string& text, const SSensorRecord& rec)
{
    // The writer gets the addresses of copies, so the unit texts in the record stay as they are.
    std::string strUnitA = rec.m_strUnitA;
    std::string strUnitB = rec.m_strUnitB;
    // The argument order differs from the reading call: here the channel kinds come before the
    // reduction factor and the rate index, there after them.
    TerSend_WriteBlockSetContentStatorSoftwareConfiguration(
        text, &rec.m_byConfigKind, &rec.m_dScaleFactorA, &rec.m_dScaleFactorB, &strUnitA, &strUnitB,
        &rec.m_byUnitIndexA, &rec.m_byUnitIndexB, &rec.m_byDecimalsA, &rec.m_byDecimalsB, &rec.m_byAveragingA,
        &rec.m_byAveragingB, &rec.m_bySignA, &rec.m_bySignB, &rec.m_byScalingActiveA, &rec.m_byScalingActiveB,
        &rec.m_byChannelKindA, &rec.m_byChannelKindB, &rec.m_iReductionFactor, &rec.m_iRateIndex);
}

void CTervik_Send::TerSend_FillRotorCalibUser(std::string& text, const SSensorRecord& rec)
{
    const SCalibBlockValues& c = rec.m_sUserCalib;
    // Only the raw integers are passed, so a changed dGainA has no effect unless iGainARaw changes
    // with it. The limit bytes 31..33 stay as text holds them.
    TerSend_WriteBlockSetContentRotorCalibUser(text, &c.tTime, &c.iGainARaw, &c.iOffsetA, &c.iGainBRaw,
                                               &c.iOffsetB, &c.iControlARaw, &c.iControlBRaw, &c.iValueC,
                                               &c.iValueD, &c.iUncertaintyARaw, &c.iUncertaintyBRaw);
}

void CTervik_Send::TerSend_FillRotorOperation(std::string& text, const SSensorRecord& rec)
{
    // Sets only the time stamp and both texts, so text must start as the kept reply if triggers,
    // flags and limits are to survive. Each text is cut or filled with blanks to six characters,
    // and n.a. becomes six question marks. The request header and the sums come from
    // TerSend_BuildWriteBlock and TerSend_FinishWriteFrame.
    TerSend_WriteBlockSetContentRotorOperation(text, &rec.m_tRotorOperationTime, &rec.m_strSerialA,
                                               &rec.m_strSerialB);
}
