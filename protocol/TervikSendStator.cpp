// The four stator blocks: parsers and fillers.
//
// Stator header (0, id 0x10, read only)
//   @7..9 serial number, @10..13 header number, @14 byte A, @15 byte B
// Stator hardware (1, id 0x12)
//   @7..10 time stamp, @16 option byte, @17 pulse code
// Stator operation (2, id 0x13)
//   @7..10 time stamp, @11 limit 2 lower MSB, @12 byte 12, @13 byte 13, @14 limit 2 lower 3rd byte,
//   @15 bit 0 flag, @16 baud-rate code, @17 digital-input mode, @18 byte 18, @19..20 low-pass A,
//   @21..22 low-pass B, @23..26 limit 1 lower (LSB first), @27..30 limit 1 upper (LSB first),
//   @31 decimals and limit flags, @32 limit 2 lower 2nd byte, @33 limit 2 lower LSB
// Software configuration (3, id 0x14)
//   @7 kind, @8..11 and @12..15 scale factors A, B (sensor float, MSB first), @16..20 and @21..25
//   unit texts A, B (Windows-1252, blank padded), @26/27 unit index bits 4..0 and decimals 7..5,
//   @28/29 averaging 3..0, channel kind 5..4, scaling active 6, sign 7, @30..31 reduction factor,
//   @32 rate index
// Multi-byte values are most significant byte first unless marked.

#include "protocol/BlockBytes.h"
#include "protocol/Cp1252.h"
#include "protocol/TervikSend.h"

using BlockBytes::At;
using BlockBytes::GetBigEndian;
using BlockBytes::GetBits;
using BlockBytes::Put;
using BlockBytes::PutBits;
using BlockBytes::PutByte;
using BlockBytes::PutTime;
using BlockBytes::PutU16At;
using BlockBytes::Store;

namespace
{
// Cuts five raw bytes, trims them while they still hold one byte per character, and only then
// converts to UTF-8, so the result can be longer than five bytes. substr throws std::out_of_range
// when iFrom lies beyond the end; the caller passes the padded block.
std::string UnitText(std::string_view block, int iFrom)
{
    return Cp1252::ToUtf8(
        BlockBytes::TrimBlockText(std::string(block.substr(static_cast<size_t>(iFrom), 5))));
}

// The first five characters of the trimmed text, blank padded.
void PutUnitText(std::string& text, int iFrom, std::string* pstrUnit)
{
    // A null unit keeps the five bytes already in the text, so one channel's unit can be changed
    // without touching the other's.
    if (pstrUnit == nullptr)
    {
        return;
    }
    // This trims the caller's own string, which is why the pointer is not const: after the call
    // the caller sees its unit without the trailing blanks.
    BlockBytes::TrimTrailingSpace(*pstrUnit);
    std::string bytes = Cp1252::FromUtf8(*pstrUnit);
    // The length is counted after the conversion, so a character that takes two bytes in UTF-8
    // fills one place here. The resize pads as well as cuts: "kg" gets three blanks, "Newton"
    // becomes "Newto".
    bytes.resize(5, ' ');
    for (int i = 0; i < 5; ++i)
    {
        // The index is not checked, so the text must already reach iFrom + 5 bytes; the filler
        // pads it before it calls here.
        text[static_cast<size_t>(iFrom + i)] = bytes[static_cast<size_t>(i)];
    }
}
} // namespace

// Common first step of the readers: keeps the reply in its slot, pads it and checks it. The
// verdict goes both to the slot and to iVerdict, and the padded copy is returned so that the
// readers can use fixed offsets even on a short reply. A failed check does not stop the decoding.
std::string CTervik_Send::ReceiveBlockReply(int iSlot, std::string_view reply, std::string* pDescription,
                                            int& iVerdict)
{
    // at() throws std::out_of_range for a slot number outside the array, before anything is
    // stored.
    BlockSlot& slot = m_aBlock.at(static_cast<size_t>(iSlot));
    // The slot keeps its own copy of the unpadded bytes, so the true reply length stays known and
    // the data outlives the buffer behind the view.
    slot.strRead = std::string(reply);
    std::string padded = TerSend_PadTo40(reply);
    iVerdict = TerSend_CheckBlock(padded, pDescription);
    slot.nReadVerdict = iVerdict;
    return padded;
}

int CTervik_Send::TerSend_ReadBlockGetContentStatorHeader(std::string_view reply, int32_t* piSensorType,
                                                          int32_t* piSerial, uint8_t* pbyA, uint8_t* pbyB,
                                                          std::string* pDescription)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_STATOR_HEADER, reply, pDescription, iVerdict);
    // Three bytes, most significant first: 01 02 03 gives 0x010203, that is 66051. The four bytes
    // from 10 on are joined the same way.
    Store(piSensorType, GetBigEndian(block, 7, 3));
    Store(piSerial, GetBigEndian(block, 10, 4));
    Store(pbyA, At(block, 14));
    Store(pbyB, At(block, 15));
    // The outputs have been stored whatever the verdict says, so a caller has to test the return
    // value before it relies on them.
    return iVerdict;
}

int CTervik_Send::TerSend_ReadBlockGetContentStatorHardware(std::string_view reply, int64_t* pTime,
                                                            SLocalTime* pLocal, uint8_t* pbyOption,
                                                            uint8_t* pbyPulseCode, std::string* pDateText,
                                                            std::string* pDescription)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_STATOR_HARDWARE, reply, pDescription, iVerdict);
    // The result is not tested: a time outside the plausible range shows up as an error text in
    // pDateText and does not change the verdict.
    TerSend_BlockDateText(block, pTime, pLocal, pDateText, nullptr);
    Store(pbyOption, At(block, 16));
    Store(pbyPulseCode, At(block, 17));
    return iVerdict;
}

// Leaves the limit bytes undecoded; only the time stamp, bytes 12, 13 and 15..18 and the two
// filters are read here.
int CTervik_Send::TerSend_ReadBlockGetContentStatorOperation(
    std::string_view reply, int64_t* pTime, SLocalTime* pLocal, uint8_t* pbyByte12, uint8_t* pbyByte12Bit0,
    uint8_t* pbyByte13, uint8_t* pbyFlag, uint8_t* pbyBaudCode, uint8_t* pbyMode, uint8_t* pbyByte18,
    int32_t* piFilterA, int32_t* piFilterB, std::string* pDateText, std::string* pDescription)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_STATOR_OPERATION, reply, pDescription, iVerdict);
    TerSend_BlockDateText(block, pTime, pLocal, pDateText, nullptr);
    Store(pbyByte12, At(block, 12));
    // Byte 12 is delivered twice, whole and as its lowest bit alone: 0x05 gives 5 and 1.
    Store(pbyByte12Bit0, GetBits(block, 12, 0, 0x01));
    Store(pbyByte13, At(block, 13));
    Store(pbyFlag, GetBits(block, 15, 0, 0x01));
    Store(pbyBaudCode, At(block, 16));
    Store(pbyMode, At(block, 17));
    Store(pbyByte18, At(block, 18));
    // Two bytes each, so the range is 0..65535: 03 E8 gives 1000.
    Store(piFilterA, GetBigEndian(block, 19, 2));
    Store(piFilterB, GetBigEndian(block, 21, 2));
    return iVerdict;
}

int CTervik_Send::TerSend_ReadBlockGetContentStatorSoftwareConfiguration(
    std::string_view reply, uint8_t* pbyKind, double* pdFactorA, double* pdFactorB, std::string* pstrUnitA,
    std::string* pstrUnitB, uint8_t* pbyUnitIndexA, uint8_t* pbyUnitIndexB, uint8_t* pbyDecimalsA,
    uint8_t* pbyDecimalsB, uint8_t* pbyAveragingA, uint8_t* pbyAveragingB, uint8_t* pbySignA,
    uint8_t* pbySignB, uint8_t* pbyScalingA, uint8_t* pbyScalingB, int32_t* piReduction, int32_t* piRateIndex,
    uint8_t* pbyChannelKindA, uint8_t* pbyChannelKindB, std::string* pDescription)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_STATOR_SW_CONFIG, reply, pDescription, iVerdict);
    Store(pbyKind, At(block, 7));
    // The null test stands here because the four bytes go through the converter, which is called
    // only for a factor that was asked for.
    if (pdFactorA != nullptr)
    {
        *pdFactorA = m_pFloat32->Decode(At(block, 8), At(block, 9), At(block, 10), At(block, 11));
    }
    if (pdFactorB != nullptr)
    {
        *pdFactorB = m_pFloat32->Decode(At(block, 12), At(block, 13), At(block, 14), At(block, 15));
    }
    Store(pstrUnitA, UnitText(block, 16));
    Store(pstrUnitB, UnitText(block, 21));
    // Bytes 26 and 27 each pack two fields: 0x45 is 010 00101 in binary, so the unit index is 5
    // and the decimals are 2.
    Store(pbyUnitIndexA, GetBits(block, 26, 0, 0x1F));
    Store(pbyUnitIndexB, GetBits(block, 27, 0, 0x1F));
    Store(pbyDecimalsA, GetBits(block, 26, 5, 0xE0));
    Store(pbyDecimalsB, GetBits(block, 27, 5, 0xE0));
    // Bytes 28 and 29 each pack four fields: 0xD3 gives averaging 3, channel kind 1, scaling
    // active 1 and sign 1.
    Store(pbyAveragingA, GetBits(block, 28, 0, 0x0F));
    Store(pbyAveragingB, GetBits(block, 29, 0, 0x0F));
    Store(pbySignA, GetBits(block, 28, 7, 0x80));
    Store(pbySignB, GetBits(block, 29, 7, 0x80));
    Store(pbyChannelKindA, GetBits(block, 28, 4, 0x30));
    Store(pbyChannelKindB, GetBits(block, 29, 4, 0x30));
    // A sensor's own scaling counts only when the block it came in is sound.
    const bool bSound = iVerdict == TERSEND_BLOCK_OK;
    // Scaling is the one field that falls back to 0 on a failed verdict; the others are handed out
    // as decoded.
    Store(pbyScalingA, bSound && GetBits(block, 28, 6, 0x40) != 0 ? 1 : 0);
    Store(pbyScalingB, bSound && GetBits(block, 29, 6, 0x40) != 0 ? 1 : 0);
    const uint32_t uReduction = GetBigEndian(block, 30, 2);
    // Callers see 1..9999 only: 0 and 10000 both turn into 1, while 9999 stays.
    Store(piReduction, uReduction == 0 || uReduction > 9999 ? 1u : uReduction);
    Store(piRateIndex, At(block, 32));
    return iVerdict;
}

// The text is input and output: it is padded in place and takes the fields at their fixed offsets.
// The slot holds the result in strWrite, beside the last reply in strRead.
void CTervik_Send::TerSend_WriteBlockSetContentStatorHardware(std::string& text, const int64_t* pTime,
                                                              const uint8_t* pbyOption,
                                                              const uint8_t* pbyPulseCode)
{
    text = TerSend_PadTo40(text);
    PutTime(text, pTime);
    PutByte(text, 16, pbyOption);
    PutByte(text, 17, pbyPulseCode);
    // The copy is taken last; a field put into the text after this line would be missing from the
    // slot.
    m_aBlock[TERSEND_SLOT_STATOR_HARDWARE].strWrite = text;
}

// Puts no limit bytes, so the text should start as the block read before if the limits in it are
// to be kept.
void CTervik_Send::TerSend_WriteBlockSetContentStatorOperation(
    std::string& text, const int64_t* pTime, const uint8_t* pbyByte12, const uint8_t* pbyByte13,
    const uint8_t* pbyFlag, const uint8_t* pbyBaudCode, const uint8_t* pbyMode, const uint8_t* pbyByte18,
    const int32_t* piFilterA, const int32_t* piFilterB)
{
    text = TerSend_PadTo40(text);
    PutTime(text, pTime);
    PutByte(text, 12, pbyByte12);
    PutByte(text, 13, pbyByte13);
    // A null flag leaves bit 0 as it is, whereas a value such as 2 clears it.
    if (pbyFlag != nullptr)
    {
        // Only the value 1 sets the flag; bits 1..7 of the byte are not ours.
        PutBits(text, 15, 0, 0x01, *pbyFlag == 1 ? 1u : 0u);
    }
    PutByte(text, 16, pbyBaudCode);
    PutByte(text, 17, pbyMode);
    PutByte(text, 18, pbyByte18);
    PutU16At(text, 19, piFilterA);
    PutU16At(text, 21, piFilterB);
    m_aBlock[TERSEND_SLOT_STATOR_OPERATION].strWrite = text;
}

void CTervik_Send::TerSend_WriteBlockSetContentStatorSoftwareConfiguration(
    std::string& text, const uint8_t* pbyKind, const double* pdFactorA, const double* pdFactorB,
    std::string* pstrUnitA, std::string* pstrUnitB, const uint8_t* pbyUnitIndexA,
    const uint8_t* pbyUnitIndexB, const uint8_t* pbyDecimalsA, const uint8_t* pbyDecimalsB,
    const uint8_t* pbyAveragingA, const uint8_t* pbyAveragingB, const uint8_t* pbySignA,
    const uint8_t* pbySignB, const uint8_t* pbyScalingA, const uint8_t* pbyScalingB,
    const uint8_t* pbyChannelKindA, const uint8_t* pbyChannelKindB, const int32_t* piReduction,
    const int32_t* piRateIndex)
{
    // Padding comes first because PutUnitText writes by index without a length check.
    text = TerSend_PadTo40(text);
    PutByte(text, 7, pbyKind);
    // Encode leaves its result inside the shared converter, so the bytes are copied out before the
    // next factor is encoded. Encoding A and B first and copying afterwards would write B twice.
    const auto putFactor = [this, &text](int iFrom, const double* pdFactor)
    {
        if (pdFactor == nullptr)
        {
            return;
        }
        // A clamped factor is written clamped; the sensor float has no better form for it.
        m_pFloat32->Encode(*pdFactor);
        const auto& aby = m_pFloat32->GetEncodedBytes();
        for (int i = 0; i < 4; ++i)
        {
            Put(text, iFrom + i, aby[static_cast<size_t>(i)]);
        }
    };
    putFactor(8, pdFactorA);
    putFactor(12, pdFactorB);
    // Both calls also trim the caller's unit strings.
    PutUnitText(text, 16, pstrUnitA);
    PutUnitText(text, 21, pstrUnitB);

    // A null value leaves the field's bits as they are in the text; the mask names the bits that
    // belong to the field.
    const auto putField = [&text](int i, int iShift, uint8_t byMask, const uint8_t* pbyValue)
    {
        if (pbyValue != nullptr)
        {
            PutBits(text, i, iShift, byMask, *pbyValue);
        }
    };
    // The mask is derived from the bit number, 7 giving 0x80 and 6 giving 0x40; the bool arrives
    // as 1 or 0.
    const auto putFlag = [&text](int i, int iBit, bool bSet)
    { PutBits(text, i, iBit, uint8_t(1u << iBit), bSet); };
    // Channel A lies in bytes 26 and 28, channel B in 27 and 29, so adding the channel number to
    // the offset picks the byte.
    for (int iChannel = 0; iChannel < 2; ++iChannel)
    {
        const bool bA = iChannel == 0;
        putField(26 + iChannel, 0, 0x1F, bA ? pbyUnitIndexA : pbyUnitIndexB);
        putField(26 + iChannel, 5, 0xE0, bA ? pbyDecimalsA : pbyDecimalsB);
        putField(28 + iChannel, 0, 0x0F, bA ? pbyAveragingA : pbyAveragingB);
        putField(28 + iChannel, 4, 0x30, bA ? pbyChannelKindA : pbyChannelKindB);
        // The two flags are read differently: any nonzero value sets the sign, but only exactly 1
        // sets scaling. A 2 therefore sets the one and clears the other. Null leaves either bit
        // alone.
        if (const uint8_t* pbySign = bA ? pbySignA : pbySignB)
        {
            putFlag(28 + iChannel, 7, *pbySign != 0);
        }
        if (const uint8_t* pbyScaling = bA ? pbyScalingA : pbyScalingB)
        {
            putFlag(28 + iChannel, 6, *pbyScaling == 1);
        }
    }
    // The reader reports anything outside 1..9999 as 1, so such a value does not come back as it
    // was given.
    PutU16At(text, 30, piReduction);
    if (piRateIndex != nullptr)
    {
        // One byte holds the index, and the cast keeps the low eight bits: 12 stays 12, 256 would
        // be stored as 0.
        Put(text, 32, static_cast<uint8_t>(*piRateIndex));
    }
    m_aBlock[TERSEND_SLOT_STATOR_SW_CONFIG].strWrite = text;
}
