#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The longest text AppendFixed can write (a value formatted by the C library with 8 decimals).
constexpr std::size_t kFixedTextMax = 330;

// How the values of one column are written, worked out once for the column so that a value costs no
// clamp, table look-up or choice of the decimal character.
struct SFixedFormat
{
    SFixedFormat() = default;
    // nDecimals 0..8 (clamped); ',' in place of the point when bComma.
    SFixedFormat(int nDecimals, bool bComma);

    int nDecimals = 0;
    double dScale = 1.0; // 10^nDecimals
    char cPoint = '.';
};

// A negative value whose text is all zeros ("-0,00"): the C library keeps its sign, the
// measured-value file drops it.
enum class ENegativeZero
{
    Keep,
    Drop
};

// Writes a value as "%.<nDecimals>f" would, with the format's decimal character, at p (room for
// kFixedTextMax characters); returns the end. Plain integer arithmetic for the usual magnitudes,
// the C library for the rest and for values next to a rounding boundary, so the text is always the
// library's own (less the sign of an all-zero text with ENegativeZero::Drop).
template <ENegativeZero eZero = ENegativeZero::Keep>
inline char* WriteFixed(char* p, double dValue, const SFixedFormat& format);
inline char* WriteFixed(char* p, double dValue, int nDecimals, bool bComma)
{
    return WriteFixed(p, dValue, SFixedFormat(nDecimals, bComma));
}
void AppendFixed(std::string& strOut, double dValue, int nDecimals, bool bComma);
// The number right-aligned with blanks in nWidth characters (as "%*d").
char* WriteRowNumber(char* p, long long nValue, int nWidth);

// The running row number of the rows, kept as text (blank-padded to the width) and counted up in
// place, so consecutive rows cost no conversion; written as WriteRowNumber writes it.
class CRowNumberText
{
public:
    CRowNumberText(long long nFirst, int nWidth);
    // Needs room for kRowNumberRoom characters at p; returns the end of the text.
    char* Write(char* p) const
    {
        if (!m_bText)
            return WriteRowNumber(p, m_nValue, m_nWidth);
        // The last eight characters, which change from row to row, come from a register; the text
        // in memory changes only at a carry. (Reading characters back right after storing them one
        // by one would make every row wait for those stores.)
        const int nLength = static_cast<int>(kRowNumberRoom) - m_iStart;
        if (nLength <= 8)
        {
            const uint64_t uShown = m_uLast8 >> (8 * (8 - nLength));
            std::memcpy(p, &uShown, 8);
            return p + nLength;
        }
        std::memcpy(p, m_szText + m_iStart, 16);
        std::memcpy(p + nLength - 8, &m_uLast8, 8);
        return p + nLength;
    }
    void Next()
    {
        // Nine rows in ten only count up their last digit (the register's highest byte).
        if (m_bText && (m_uLast8 >> 56) != '9')
        {
            ++m_nValue;
            m_uLast8 += uint64_t{1} << 56;
            return;
        }
        NextWithCarry();
    }

    static constexpr std::size_t kRowNumberRoom = 24;

private:
    void NextWithCarry();

    long long m_nValue;
    int m_nWidth;
    bool m_bText; // false for a negative number or a width beyond the buffer: WriteRowNumber
    // The text ends at kRowNumberRoom; what follows is only read by the fixed-size copy. Its last
    // eight characters are current in m_uLast8 only.
    char m_szText[2 * kRowNumberRoom];
    uint64_t m_uLast8 = 0;
    int m_iFirst = static_cast<int>(kRowNumberRoom); // the leading digit
    int m_iStart = static_cast<int>(kRowNumberRoom); // the first blank (or digit)
};

namespace csv_number_detail
{
// Every value the short path below does not take: the library's text for the rare ones, longer
// digit strings for the large ones.
char* WriteFixedLong(char* p, double dValue, const SFixedFormat& format, ENegativeZero eZero);

inline constexpr double kPow10[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// The eight digits of uValue (below 10^8, leading zeros included) as text in one register, the
// first digit in the lowest byte. Computed in lanes side by side: no table to miss in the cache.
inline uint64_t EightDigitText(uint32_t uValue)
{
    // Two four-digit halves in 32-bit lanes, the leading half first.
    uint64_t x = (uValue / 10000) | (static_cast<uint64_t>(uValue % 10000) << 32);
    // Each lane below 10^4: x * 10486 >> 20 is x / 100 there.
    uint64_t y = ((x * 10486) >> 20) & 0x0000007F0000007Full;
    x = y | ((x - 100 * y) << 16);
    // Each 16-bit lane below 100: x * 103 >> 10 is x / 10 there.
    y = ((x * 103) >> 10) & 0x000F000F000F000Full;
    x = y | ((x - 10 * y) << 8);
    return x | 0x3030303030303030ull;
}

// uUnits (below 10^8) with nDecimals of its digits after cPoint, at p. The eight digits are put side
// by side in one register, the leading zeros are shifted out by the digit count and the text is
// stored whole: no branch on the value's length and no small stores read back.
inline char* PutEightDigits(char* p, uint32_t uUnits, int nDecimals, char cPoint)
{
    const uint64_t uText = EightDigitText(uUnits);
    // The leading zeros are the low zero bytes of the digit values; the last digit always counts.
    const int nDigits = 8 - static_cast<int>(static_cast<unsigned>(std::countr_zero(
                                                 (uText ^ 0x3030303030303030ull) | (uint64_t{1} << 56))) /
                                             8);
    if (nDecimals >= 8)
    {
        // All eight digits are decimals: the whole part is a zero.
        p[0] = '0';
        p[1] = cPoint;
        std::memcpy(p + 2, &uText, 8);
        return p + 10;
    }
    // At least one digit before the point.
    const int nShown = std::max(nDigits, nDecimals + 1);
    const uint64_t uShown = uText >> (8 * (8 - nShown));
    // Whole-register stores; the destination has room for kFixedTextMax characters and the bytes
    // past the text are overwritten next.
    std::memcpy(p, &uShown, 8);
    if (nDecimals == 0)
        return p + nShown;
    const int nWhole = nShown - nDecimals;
    const uint64_t uFraction = uShown >> (8 * nWhole);
    std::memcpy(p + nWhole + 1, &uFraction, 8);
    p[nWhole] = cPoint;
    return p + nShown + 1;
}
} // namespace csv_number_detail

inline SFixedFormat::SFixedFormat(int nDecimalsIn, bool bComma)
    : nDecimals(std::clamp(nDecimalsIn, 0, 8)), dScale(csv_number_detail::kPow10[nDecimals]),
      cPoint(bComma ? ',' : '.')
{
}

template <ENegativeZero eZero> inline char* WriteFixed(char* p, double dValue, const SFixedFormat& format)
{
    using namespace csv_number_detail;
    const double dScaled = std::fabs(dValue) * format.dScale;
    // Values of up to eight digits, the usual case; NaN and infinity fail the comparison.
    if (!(dScaled < 99999999.0))
        return WriteFixedLong(p, dValue, format, eZero);
    // Rounded to whole units by adding 1.5 * 2^52: the sum keeps no fraction, and its low bits are
    // the units. What the rounding took off is exact, -0.5 to 0.5.
    constexpr double kRoundingShift = 6755399441055744.0;
    const double dRounded = dScaled + kRoundingShift;
    const double dRest = dScaled - (dRounded - kRoundingShift);
    // The product is rounded once; only a value near the middle between two units can round the
    // other way than the exact decimal expansion the library uses.
    if (std::fabs(dRest) > 0.5 - 1e-6)
        return WriteFixedLong(p, dValue, format, eZero);
    const auto uUnits = static_cast<uint32_t>(std::bit_cast<uint64_t>(dRounded));
    // All digits zero is the rounded value zero.
    bool bMinus = std::signbit(dValue);
    if constexpr (eZero == ENegativeZero::Drop)
        bMinus &= uUnits != 0;
    *p = '-';
    p += bMinus ? 1 : 0;
    return PutEightDigits(p, uUnits, format.nDecimals, format.cPoint);
}
