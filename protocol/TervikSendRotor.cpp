// The four rotor blocks: parsers and fillers.
//
// Rotor header (0x80, id 0x40, read only)
//   @7..9 serial number, @10..13 header number, @14 header byte, @15 letter A, @16..17 full-scale
//   word A, @18 accuracy class A, @19 letter B, @20..21 full-scale word B, @22 accuracy class B
// Calibration (factory 0x81 id 0x41, user 0x82 id 0x42)
//   @7..10 time stamp, @11..12 gain A (/32768), @13..14 offset A (signed), @15..16 gain B,
//   @17..18 offset B, @19..20 control A (/32768), @21..22 control B, @23..24 value C,
//   @25..26 value D, @27..28 uncertainty A (/10000; 0 and 0xFFFF none), @29..30 uncertainty B,
//   @31..33 user block only: low three bytes of the limit 2 upper value (LSB first)
// Rotor operation (0x83, id 0x43)
//   @7..10 time stamp, @11 trigger flags, @12 diagram byte 1, @13 diagram byte 2,
//   @14..17 start trigger value and @18..21 stop trigger value (LSB first), @22 trigger decimals
//   and source bits, @23..31 identification texts (packed, below), @32 limit 2 decimals,
//   @33 limit 2 upper MSB
// Multi-byte values are most significant byte first unless marked.

#include "protocol/BlockBytes.h"
#include "protocol/Cp1252.h"
#include "protocol/TervikSend.h"

#include <algorithm>
#include <array>

using BlockBytes::At;
using BlockBytes::GetBigEndian;
using BlockBytes::Put;
using BlockBytes::PutTime;
using BlockBytes::PutU16At;
using BlockBytes::Store;

namespace
{
constexpr int kTextsAt = 23; // first of the nine bytes holding both identification texts
constexpr int kTextLen = 6;
constexpr uint8_t kNoTextCode = 63;
constexpr const char* kNoText = "n.a.";

double Factor32768(uint32_t uRaw)
{
    return static_cast<double>(uRaw) / 32768.0;
}

// 0x0000 and 0xFFFF both mean that no uncertainty is stored.
uint32_t UncertaintyRaw(uint32_t uRaw)
{
    return uRaw == 0xFFFF ? 0u : uRaw;
}

// Identification texts: twelve 6-bit codes in bytes 23..31.
//   text A, character k: bits 5..0 of byte 23 + k
//   text B, characters 0..2: bits 5..0 of bytes 29..31
//   text B, character 3 + j: bits 7..6 of bytes 23 + 3j, 24 + 3j, 25 + 3j, giving its code bits
//   1..0, 3..2, 5..4 (bit 6 the lower of each pair)
std::array<uint8_t, 2 * kTextLen> UnpackTextCodes(std::string_view block)
{
    std::array<uint8_t, 2 * kTextLen> aCodes{};
    for (int k = 0; k < kTextLen; ++k)
    {
        aCodes[static_cast<size_t>(k)] = At(block, kTextsAt + k) & 0x3F;
    }
    for (int j = 0; j < 3; ++j)
    {
        aCodes[static_cast<size_t>(kTextLen + j)] = At(block, kTextsAt + 6 + j) & 0x3F;
        unsigned uCode = 0;
        for (int i = 0; i < 3; ++i)
        {
            uCode |= static_cast<unsigned>((At(block, kTextsAt + 3 * j + i) >> 6) & 0x03) << (2 * i);
        }
        aCodes[static_cast<size_t>(kTextLen + 3 + j)] = static_cast<uint8_t>(uCode);
    }
    return aCodes;
}

void PackTextCodesA(std::string& text, const std::array<uint8_t, kTextLen>& aCodes)
{
    for (int k = 0; k < kTextLen; ++k)
    {
        BlockBytes::PutBits(text, kTextsAt + k, 0, 0x3F, aCodes[static_cast<size_t>(k)]);
    }
}

void PackTextCodesB(std::string& text, const std::array<uint8_t, kTextLen>& aCodes)
{
    for (int j = 0; j < 3; ++j)
    {
        BlockBytes::PutBits(text, kTextsAt + 6 + j, 0, 0x3F, aCodes[static_cast<size_t>(j)]);
        const unsigned uCode = aCodes[static_cast<size_t>(3 + j)];
        for (int i = 0; i < 3; ++i)
        {
            BlockBytes::PutBits(text, kTextsAt + 3 * j + i, 6, 0xC0, (uCode >> (2 * i)) & 0x03);
        }
    }
}

std::string CodesToText(const uint8_t* pbyCodes)
{
    std::string text(kTextLen, ' ');
    for (int k = 0; k < kTextLen; ++k)
    {
        text[static_cast<size_t>(k)] = CTervik_Send::TerSend_TextCodeToChar(pbyCodes[k]);
    }
    BlockBytes::TrimTrailingSpace(text);
    return text;
}

// "n.a." stands for no text and is written as all question marks; every character outside the
// alphabet becomes the question-mark code as well.
std::array<uint8_t, kTextLen> TextToCodes(const std::string& text)
{
    std::string chars = text == kNoText ? std::string(kTextLen, '?') : text;
    BlockBytes::TrimTrailingSpace(chars);
    // One code per character, so a UTF-8 sequence must become one byte first.
    chars = Cp1252::FromUtf8(chars);
    chars.resize(kTextLen, ' ');
    std::array<uint8_t, kTextLen> aCodes{};
    for (int k = 0; k < kTextLen; ++k)
    {
        aCodes[static_cast<size_t>(k)] = CTervik_Send::TerSend_TextCharToCode(chars[static_cast<size_t>(k)]);
    }
    return aCodes;
}
} // namespace

int CTervik_Send::TerSend_ReadBlockGetContentRotorHeader(
    std::string_view reply, int32_t* piSerial, int32_t* piHeaderNumber, uint8_t* pbyHeaderByte,
    uint8_t* pchLetterA, int32_t* piWordA, double* pdValueA, uint8_t* pbyAccuracyA, uint8_t* pchLetterB,
    int32_t* piWordB, double* pdValueB, uint8_t* pbyAccuracyB, std::string* pDescription)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_ROTOR_HEADER, reply, pDescription, iVerdict);
    Store(piSerial, GetBigEndian(block, 7, 3));
    Store(piHeaderNumber, GetBigEndian(block, 10, 4));
    Store(pbyHeaderByte, At(block, 14));
    Store(pchLetterA, At(block, 15));
    Store(piWordA, GetBigEndian(block, 16, 2));
    Store(pdValueA, TerSend_FullScaleValue(GetBigEndian(block, 16, 2)));
    Store(pbyAccuracyA, At(block, 18));
    Store(pchLetterB, At(block, 19));
    Store(piWordB, GetBigEndian(block, 20, 2));
    Store(pdValueB, TerSend_FullScaleValue(GetBigEndian(block, 20, 2)));
    Store(pbyAccuracyB, At(block, 22));
    return iVerdict;
}

int CTervik_Send::TerSend_ReadBlockGetContentRotorCalibFactory(
    std::string_view reply, int64_t* pTime, SLocalTime* pLocal, int32_t* piGainARaw, double* pdGainA,
    int32_t* piOffsetA, int32_t* piGainBRaw, double* pdGainB, int32_t* piOffsetB, int32_t* piControlARaw,
    double* pdControlA, int32_t* piControlBRaw, double* pdControlB, int32_t* piValueC, int32_t* piValueD,
    int32_t* piUncertaintyARaw, double* pdUncertaintyA, int32_t* piUncertaintyBRaw, double* pdUncertaintyB,
    std::string* pDateText, std::string* pDescription, bool bPrepared, uint32_t* puRawTime)
{
    int iVerdict = 0;
    // The user-calibration parser has kept and checked the reply already; the copy is padded here
    // all the same, so a short reply is never read past.
    const std::string block =
        bPrepared ? TerSend_PadTo40(reply)
                  : ReceiveBlockReply(TERSEND_SLOT_ROTOR_CALIB_FACTORY, reply, pDescription, iVerdict);
    if (bPrepared)
    {
        iVerdict = m_aBlock[TERSEND_SLOT_ROTOR_CALIB_USER].nReadVerdict;
    }
    TerSend_BlockDateText(block, pTime, pLocal, pDateText, puRawTime);
    Store(piGainARaw, GetBigEndian(block, 11, 2));
    Store(pdGainA, Factor32768(GetBigEndian(block, 11, 2)));
    Store(piOffsetA, TerSend_GetS16(At(block, 13), At(block, 14)));
    Store(piGainBRaw, GetBigEndian(block, 15, 2));
    Store(pdGainB, Factor32768(GetBigEndian(block, 15, 2)));
    Store(piOffsetB, TerSend_GetS16(At(block, 17), At(block, 18)));
    Store(piControlARaw, GetBigEndian(block, 19, 2));
    Store(pdControlA, Factor32768(GetBigEndian(block, 19, 2)));
    Store(piControlBRaw, GetBigEndian(block, 21, 2));
    Store(pdControlB, Factor32768(GetBigEndian(block, 21, 2)));
    Store(piValueC, GetBigEndian(block, 23, 2));
    Store(piValueD, GetBigEndian(block, 25, 2));
    const uint32_t uUncertaintyA = UncertaintyRaw(GetBigEndian(block, 27, 2));
    const uint32_t uUncertaintyB = UncertaintyRaw(GetBigEndian(block, 29, 2));
    Store(piUncertaintyARaw, uUncertaintyA);
    Store(pdUncertaintyA, uUncertaintyA / 10000.0);
    Store(piUncertaintyBRaw, uUncertaintyB);
    Store(pdUncertaintyB, uUncertaintyB / 10000.0);
    return iVerdict;
}

int CTervik_Send::TerSend_ReadBlockGetContentRotorCalibUser(
    std::string_view reply, int64_t* pTime, SLocalTime* pLocal, int32_t* piGainARaw, double* pdGainA,
    int32_t* piOffsetA, int32_t* piGainBRaw, double* pdGainB, int32_t* piOffsetB, int32_t* piControlARaw,
    double* pdControlA, int32_t* piControlBRaw, double* pdControlB, int32_t* piValueC, int32_t* piValueD,
    int32_t* piUncertaintyARaw, double* pdUncertaintyA, int32_t* piUncertaintyBRaw, double* pdUncertaintyB,
    std::string* pDateText, std::string* pDescription, uint32_t* puRawTime)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_ROTOR_CALIB_USER, reply, pDescription, iVerdict);
    TerSend_ReadBlockGetContentRotorCalibFactory(
        block, pTime, pLocal, piGainARaw, pdGainA, piOffsetA, piGainBRaw, pdGainB, piOffsetB, piControlARaw,
        pdControlA, piControlBRaw, pdControlB, piValueC, piValueD, piUncertaintyARaw, pdUncertaintyA,
        piUncertaintyBRaw, pdUncertaintyB, pDateText, nullptr, true, puRawTime);
    return iVerdict;
}

int CTervik_Send::TerSend_ReadBlockGetContentRotorOperation(std::string_view reply, int64_t* pTime,
                                                            SLocalTime* pLocal, std::string* pDateText,
                                                            std::string* pstrTextA, std::string* pstrTextB,
                                                            std::string* pDescription)
{
    int iVerdict = 0;
    const std::string block = ReceiveBlockReply(TERSEND_SLOT_ROTOR_OPERATION, reply, pDescription, iVerdict);
    TerSend_BlockDateText(block, pTime, pLocal, pDateText, nullptr);
    const std::string_view texts = std::string_view(block).substr(kTextsAt, 9);
    const bool bNoTexts = std::all_of(texts.begin(), texts.end(), [](char c) { return uint8_t(c) == 0xFF; });
    // An erased block (every byte 0x00) holds no texts, though code 0 would read as "aaaaaa".
    const std::string_view whole = std::string_view(block).substr(6, 32);
    const bool bErased = std::all_of(whole.begin(), whole.end(), [](char c) { return c == '\0'; });
    const auto aCodes = UnpackTextCodes(block);
    const auto text = [&](int iFirstCode)
    {
        if (bErased)
        {
            return std::string();
        }
        return bNoTexts ? std::string(kNoText) : CodesToText(aCodes.data() + iFirstCode);
    };
    Store(pstrTextA, text(0));
    Store(pstrTextB, text(kTextLen));
    return iVerdict;
}

void CTervik_Send::TerSend_WriteBlockSetContentRotorCalibFactory(
    std::string& text, const int64_t* pTime, const int32_t* piGainA, const int32_t* piOffsetA,
    const int32_t* piGainB, const int32_t* piOffsetB, const int32_t* piControlA, const int32_t* piControlB,
    const int32_t* piValueC, const int32_t* piValueD, const int32_t* piUncertaintyA,
    const int32_t* piUncertaintyB, bool bUser)
{
    text = TerSend_PadTo40(text);
    PutTime(text, pTime);
    const auto putS16 = [&text](int i, const int32_t* piValue)
    {
        if (piValue == nullptr)
        {
            return;
        }
        uint8_t byHigh = 0;
        uint8_t byLow = 0;
        // An offset outside -32767..32767 is refused and the bytes stay as read.
        if (TerSend_PutS16(*piValue, &byHigh, &byLow))
        {
            Put(text, i, byHigh);
            Put(text, i + 1, byLow);
        }
    };
    PutU16At(text, 11, piGainA);
    putS16(13, piOffsetA);
    PutU16At(text, 15, piGainB);
    putS16(17, piOffsetB);
    PutU16At(text, 19, piControlA);
    PutU16At(text, 21, piControlB);
    PutU16At(text, 23, piValueC);
    PutU16At(text, 25, piValueD);
    PutU16At(text, 27, piUncertaintyA);
    PutU16At(text, 29, piUncertaintyB);
    m_aBlock[bUser ? TERSEND_SLOT_ROTOR_CALIB_USER : TERSEND_SLOT_ROTOR_CALIB_FACTORY].strWrite = text;
}

void CTervik_Send::TerSend_WriteBlockSetContentRotorCalibUser(
    std::string& text, const int64_t* pTime, const int32_t* piGainA, const int32_t* piOffsetA,
    const int32_t* piGainB, const int32_t* piOffsetB, const int32_t* piControlA, const int32_t* piControlB,
    const int32_t* piValueC, const int32_t* piValueD, const int32_t* piUncertaintyA,
    const int32_t* piUncertaintyB)
{
    TerSend_WriteBlockSetContentRotorCalibFactory(text, pTime, piGainA, piOffsetA, piGainB, piOffsetB,
                                                  piControlA, piControlB, piValueC, piValueD, piUncertaintyA,
                                                  piUncertaintyB, true);
}

void CTervik_Send::TerSend_WriteBlockSetContentRotorOperation(std::string& text, const int64_t* pTime,
                                                              const std::string* pstrTextA,
                                                              const std::string* pstrTextB)
{
    text = TerSend_PadTo40(text);
    PutTime(text, pTime);
    if (pstrTextA != nullptr)
    {
        PackTextCodesA(text, TextToCodes(*pstrTextA));
    }
    if (pstrTextB != nullptr)
    {
        PackTextCodesB(text, TextToCodes(*pstrTextB));
    }
    m_aBlock[TERSEND_SLOT_ROTOR_OPERATION].strWrite = text;
}
