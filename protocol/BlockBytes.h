#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte access inside a 40-byte block frame. Callers pass texts padded to 40 bytes and offsets
// below 40, so no access leaves the text.
namespace BlockBytes
{
inline uint8_t At(std::string_view text, int i)
{
    return static_cast<uint8_t>(text[static_cast<size_t>(i)]);
}

inline void Put(std::string& text, int i, uint8_t by)
{
    text[static_cast<size_t>(i)] = static_cast<char>(by);
}

// Most significant byte first, nBytes of 1..4.
inline uint32_t GetBigEndian(std::string_view text, int iFrom, int nBytes)
{
    uint32_t u = 0;
    for (int i = 0; i < nBytes; ++i)
    {
        u = (u << 8) | At(text, iFrom + i);
    }
    return u;
}

// Least significant byte first, four bytes at the given offsets (the spare-byte values).
inline uint32_t GetLittleEndian(std::string_view text, int i0, int i1, int i2, int i3)
{
    return uint32_t{At(text, i0)} | (uint32_t{At(text, i1)} << 8) | (uint32_t{At(text, i2)} << 16) |
           (uint32_t{At(text, i3)} << 24);
}

// Replaces bits (mask) of byte i by the bits of uValue shifted to iShift; the other bits stay.
inline void PutBits(std::string& text, int i, int iShift, uint8_t byMask, unsigned uValue)
{
    const auto byField = static_cast<uint8_t>((uValue << iShift) & byMask);
    Put(text, i, static_cast<uint8_t>((At(text, i) & ~byMask) | byField));
}

inline uint8_t GetBits(std::string_view text, int i, int iShift, uint8_t byMask)
{
    return static_cast<uint8_t>((At(text, i) & byMask) >> iShift);
}

inline void TrimTrailingSpace(std::string& text)
{
    const size_t nEnd = text.find_last_not_of(" \t\n\v\f\r");
    text.erase(nEnd == std::string::npos ? 0 : nEnd + 1);
}

// Block texts: 0x00 counts as a blank (an erased block reads as empty texts), then trailing white
// space goes.
inline std::string TrimBlockText(std::string text)
{
    for (char& c : text)
    {
        if (c == '\0')
        {
            c = ' ';
        }
    }
    TrimTrailingSpace(text);
    return text;
}
// A null target skips the field.
template <typename T, typename V> void Store(T* pTarget, V value)
{
    if (pTarget != nullptr)
    {
        *pTarget = static_cast<T>(value);
    }
}

// Most significant byte first.
inline void PutU32(uint64_t uValue, uint8_t abyOut[4])
{
    abyOut[0] = static_cast<uint8_t>(uValue >> 24);
    abyOut[1] = static_cast<uint8_t>(uValue >> 16);
    abyOut[2] = static_cast<uint8_t>(uValue >> 8);
    abyOut[3] = static_cast<uint8_t>(uValue);
}

// An unrepresentable value (negative, or above 0xFFFF) writes 80 00 and reports false.
inline bool PutU16(int64_t iValue, uint8_t* pbyHigh, uint8_t* pbyLow)
{
    const bool bFits = iValue >= 0 && iValue <= 0xFFFF;
    const auto uBits = bFits ? static_cast<uint16_t>(iValue) : uint16_t{0x8000};
    if (pbyHigh != nullptr)
    {
        *pbyHigh = static_cast<uint8_t>(uBits >> 8);
    }
    if (pbyLow != nullptr)
    {
        *pbyLow = static_cast<uint8_t>(uBits);
    }
    return bFits;
}

inline void PutTime(std::string& text, const int64_t* pTime)
{
    if (pTime == nullptr)
    {
        return;
    }
    uint8_t aby[4];
    PutU32(static_cast<uint64_t>(*pTime), aby);
    for (int i = 0; i < 4; ++i)
    {
        Put(text, 7 + i, aby[i]);
    }
}

inline void PutU16At(std::string& text, int i, const int32_t* piValue)
{
    if (piValue == nullptr)
    {
        return;
    }
    uint8_t byHigh = 0;
    uint8_t byLow = 0;
    PutU16(*piValue, &byHigh, &byLow);
    Put(text, i, byHigh);
    Put(text, i + 1, byLow);
}

inline void PutByte(std::string& text, int i, const uint8_t* pbyValue)
{
    if (pbyValue != nullptr)
    {
        Put(text, i, *pbyValue);
    }
}

} // namespace BlockBytes
