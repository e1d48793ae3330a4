// The simulated sensor's configuration blocks as a factory would leave them: a torque sensor with
// channel A torque ('D', 500 N·m) and channel B speed ('Y', 20000 1/min). Every block the program
// may write is made with the codec's own fillers and write-frame assembly, so it passes the
// program's block checks exactly as a real sensor's block does.

#include "tools/sensorsim/SimSensor.h"

#include "protocol/TervikSend.h"

#include <cstring>

namespace
{
constexpr uint8_t kProgramAddress = 0xFF;
constexpr size_t kSumOffset = 28;

// Frame offsets of the 40-byte block frame: byte 6 is the block id, 7..33 the content.
void PutFrameBytes(std::string& text, size_t iFrom, std::initializer_list<int> bytes)
{
    for (int b : bytes)
    {
        text[iFrom++] = static_cast<char>(b);
    }
}

// Values nobody has set yet: the limits kept in spare bytes and the trigger values.
constexpr uint8_t kUnset = 0xFF;
} // namespace

std::string CSimSensor::BlockFrame(uint8_t byNumber, const std::string& block) const
{
    return Frame(TERSEND_READ_BLOCK, kProgramAddress, m_settings.byAddress,
                 std::string(1, static_cast<char>(byNumber)) + block);
}

// A read reply of the block with empty content, turned into the head of its write request.
std::string CSimSensor::WriteTemplate(CTervik_Send& codec, uint8_t byNumber) const
{
    std::string text = BlockFrame(byNumber, std::string(kBlockLength, '\0'));
    codec.TerSend_BuildWriteBlock(text, byNumber);
    return text;
}

// The block as the finished write request carries it.
std::string CSimSensor::SealedBlock(const std::string& text, bool bInvalid)
{
    CSimFrameReader reader;
    const auto frames = reader.Feed(CTervik_Send::TerSend_FinishWriteFrame(text, bInvalid));
    return frames.size() == 1 ? frames[0].data.substr(1) : std::string();
}

// The two header blocks have no filler (the program never writes them): id, content, sums.
std::string CSimSensor::HeaderBlock(uint8_t byNumber, const std::string& content)
{
    std::string block(kBlockLength, '\0');
    block[0] = static_cast<char>(CTervik_Send::TerSend_BlockId(byNumber));
    block.replace(1, std::min(content.size(), kSumOffset - 1), content.substr(0, kSumOffset - 1));
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

void CSimSensor::BuildDefaultBlocks()
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(m_settings.byAddress, kProgramAddress);
    const int64_t tTime = m_settings.iTimeStamp;

    // Stator header: sensor type number 4520 (24 bits), serial number (32 bits, most significant
    // first), header byte A 0 for a single sensor (1 for a multi-sensor interface), header byte B 0.
    std::string strStatorHeader("\x00\x11\xA8\x00\x00\x00\x00\x00\x00", 9);
    for (int b = 0; b < 4; ++b)
        strStatorHeader[static_cast<std::size_t>(3 + b)] =
            static_cast<char>((static_cast<uint32_t>(m_settings.iSerialNumber) >> (8 * (3 - b))) & 0xFF);
    strStatorHeader[7] = static_cast<char>(m_settings.bMultiSensorInterface ? 1 : 0);
    m_blocks[0x00] = HeaderBlock(0x00, strStatorHeader);

    // Stator hardware: no option, 60 pulses per revolution unless set otherwise.
    {
        std::string text = WriteTemplate(codec, 0x01);
        const uint8_t byOption = 0;
        const uint8_t byPulseCode = m_settings.byPulsesCode;
        codec.TerSend_WriteBlockSetContentStatorHardware(text, &tTime, &byOption, &byPulseCode);
        m_blocks[0x01] = SealedBlock(text, false);
    }

    // Stator operation: 115200 baud, digital input measures speed, 1000 Hz filters, no limits.
    {
        std::string text = WriteTemplate(codec, 0x02);
        PutFrameBytes(text, 23,
                      {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 0, kUnset, kUnset});
        PutFrameBytes(text, 11, {kUnset});
        PutFrameBytes(text, 14, {kUnset});
        const uint8_t byByte12 = 0;
        const uint8_t byByte13 = 1;
        const uint8_t byFlag = 0;
        const uint8_t byBaudCode = 9;
        const uint8_t byMode = 3;
        const uint8_t byByte18 = 2;
        const int32_t iFilter = 1000;
        codec.TerSend_WriteBlockSetContentStatorOperation(
            text, &tTime, &byByte12, &byByte13, &byFlag, &byBaudCode, &byMode, &byByte18, &iFilter, &iFilter);
        m_blocks[0x02] = SealedBlock(text, false);
    }

    // Software configuration: torque in N·m with two decimals, speed in 1/min, no scaling, both
    // channel bars shown (an older program version's settings: kind 1, bars hidden).
    if (m_settings.bHasSoftwareConfig)
    {
        std::string text = WriteTemplate(codec, 0x03);
        const uint8_t byKind = m_settings.bLegacySettings ? 1 : 4;
        const uint8_t byViewState = m_settings.bLegacySettings ? 0 : 1;
        const double dFactor = 1.0;
        // A quadrature encoder (stator 9) measures speed on channel A: it keeps a speed unit there,
        // 1/min with one decimal, not the torque sensor's N·m (whose index would name rad/min).
        const bool bEncoder = m_settings.byStatorId == 9;
        std::string strUnitA = bEncoder ? "1/min" : "N·m";
        std::string strUnitB = "1/min";
        const uint8_t byUnitIndexA = bEncoder ? 0 : 1; // 1/min in the speed units, N·m in the torque units
        const uint8_t byUnitIndexB = 0;                // 1/min in the speed units
        const uint8_t byDecimalsA = bEncoder ? 1 : 2;
        const uint8_t byDecimalsB = 0;
        const uint8_t byZero = 0;
        const int32_t iReduction = 1;
        const int32_t iRateIndex = m_settings.iRateIndex;
        codec.TerSend_WriteBlockSetContentStatorSoftwareConfiguration(
            text, &byKind, &dFactor, &dFactor, &strUnitA, &strUnitB, &byUnitIndexA, &byUnitIndexB,
            &byDecimalsA, &byDecimalsB, &byZero, &byZero, &byZero, &byZero, &byZero, &byZero, &byViewState,
            &byViewState, &iReduction, &iRateIndex);
        m_blocks[0x03] = SealedBlock(text, false);
    }

    // Rotor header: its serial number (654321 unless set); channel A torque, full scale 500 (word
    // 0x2500), class 0.1; channel B speed, full scale 20000 (word 0x4200), class 0.1.
    // A quadrature encoder (stator 9) measures speed on channel A; an inconsistent device claims
    // speed without one.
    std::string strRotorHeader("\x09\xFB\xF1\x00\x00\x00\x02\x00"
                               "D\x25\x00\xC8"
                               "Y\x42\x00\xC8",
                               16);
    for (int k = 0; k < 3; ++k)
        strRotorHeader[static_cast<std::size_t>(k)] =
            static_cast<char>((m_settings.iRotorSerialNumber >> (8 * (2 - k))) & 0xFF);
    if ((m_settings.byStatorId == 9) != m_settings.bStatorRotorMismatch)
        strRotorHeader[8] = 'Y';
    m_blocks[0x80] = HeaderBlock(0x80, strRotorHeader);

    // Factory calibration: gains 1.0, no offsets, control signal at half scale, 30000 digits at
    // full scale, uncertainty 0.025 on both channels.
    const int32_t iGain = 0x8000;
    const int32_t iOffset = 0;
    const int32_t iControl = 0x4000;
    const int32_t iDigits = 30000;
    const int32_t iUncertainty = 250;
    {
        std::string text = WriteTemplate(codec, 0x81);
        PutFrameBytes(text, 31, {kUnset, kUnset, kUnset});
        codec.TerSend_WriteBlockSetContentRotorCalibFactory(text, &tTime, &iGain, &iOffset, &iGain, &iOffset,
                                                            &iControl, &iControl, &iDigits, &iDigits,
                                                            &iUncertainty, &iUncertainty, false);
        m_blocks[0x81] = SealedBlock(text, false);
    }

    // User calibration: the factory values with uncertainties of its own (0.040 on channel A,
    // 0.060 on B), switched off (spoilt sums) so the factory calibration is in force and the
    // program can switch the user one on; or in force from the start.
    {
        std::string text = WriteTemplate(codec, 0x82);
        PutFrameBytes(text, 31, {kUnset, kUnset, kUnset});
        const int32_t iUserUncertaintyA = 400;
        const int32_t iUserUncertaintyB = 600;
        codec.TerSend_WriteBlockSetContentRotorCalibUser(text, &tTime, &iGain, &iOffset, &iGain, &iOffset,
                                                         &iControl, &iControl, &iDigits, &iDigits,
                                                         &iUserUncertaintyA, &iUserUncertaintyB);
        m_blocks[0x82] = SealedBlock(text, !m_settings.bUserCalibInForce);
    }

    // Rotor operation: no triggers (largest single as the trigger values) unless a stop condition is
    // kept, identification texts;
    // the diagram shows channel A on Y1 and channel B on Y2 over time, both curves on (an older
    // program version's settings: both bytes 0).
    {
        std::string text = WriteTemplate(codec, 0x83);
        // Axis in bits 7-5, the channel's view shown in bit 4, its curve shown in bit 3.
        constexpr uint8_t kChannelAOnY1Shown = 0x38;
        constexpr uint8_t kChannelBOnY2Shown = 0x58;
        // Channel A on no axis (7), its curve shown; channel B on X (0).
        constexpr uint8_t kChannelAOnNoAxis = 0xF8;
        constexpr uint8_t kChannelBOnX = 0x18;
        if (m_settings.bLegacySettings)
            PutFrameBytes(text, 12, {0x00, 0x00});
        else if (m_settings.bChannelBOnX)
            PutFrameBytes(text, 12, {kChannelAOnNoAxis, kChannelBOnX});
        else
            PutFrameBytes(text, 12, {kChannelAOnY1Shown, kChannelBOnY2Shown});
        PutFrameBytes(text, 14, {0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0x7F});
        // The stop kind in bits 4..3 of the trigger flags, its number least significant byte first
        // in place of the stop value.
        const auto putStopData = [&](uint32_t uData)
        {
            PutFrameBytes(text, 18,
                          {static_cast<int>(uData & 0xFF), static_cast<int>((uData >> 8) & 0xFF),
                           static_cast<int>((uData >> 16) & 0xFF), static_cast<int>(uData >> 24)});
        };
        if (const uint32_t uSeconds = m_settings.uStopSeconds; uSeconds != 0)
        {
            constexpr uint8_t kStopByDuration = 2 << 3;
            PutFrameBytes(text, 11, {kStopByDuration});
            putStopData(uSeconds);
        }
        else if (const uint32_t uCount = m_settings.uStopCount; uCount != 0)
        {
            constexpr uint8_t kStopByCount = 3 << 3;
            PutFrameBytes(text, 11, {kStopByCount});
            putStopData(uCount);
        }
        else if (m_settings.optStopOverA)
        {
            // A threshold (kind 0) that channel A over-runs (direction bit 2 clear, bit 0 of byte 22
            // clear), shown with two decimals (bits 4..2 of byte 22).
            constexpr uint8_t kStopThresholdOverRun = 0;
            constexpr uint8_t kStopOnATwoDecimals = 2 << 2;
            PutFrameBytes(text, 11, {kStopThresholdOverRun});
            PutFrameBytes(text, 22, {kStopOnATwoDecimals});
            uint32_t uBits = 0;
            const float fValue = *m_settings.optStopOverA;
            std::memcpy(&uBits, &fValue, sizeof uBits);
            putStopData(uBits);
        }
        PutFrameBytes(text, 33, {kUnset});
        const std::string strTextA = "TQ7SIM";
        const std::string strTextB = "000001";
        codec.TerSend_WriteBlockSetContentRotorOperation(text, &tTime, &strTextA, &strTextB);
        m_blocks[0x83] = SealedBlock(text, false);
    }
}

// The calibration in force: the user calibration while its block is sound, else the factory one,
// else none.
void CSimSensor::TakeCalibrationKind()
{
    auto sound = [&](uint8_t byNumber)
    {
        const auto it = m_blocks.find(byNumber);
        return it != m_blocks.end() &&
               CTervik_Send::TerSend_CheckBlock(BlockFrame(byNumber, it->second)) == TERSEND_BLOCK_OK;
    };
    m_byCalibrationKind = sound(0x82) ? 3 : sound(0x81) ? 2 : 1;
}
