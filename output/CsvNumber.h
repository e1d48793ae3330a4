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

// Writes a value as "%.<nDecimals>f" would (nDecimals 0..8), with ',' in place of the point when
// bComma, at p (room for kFixedTextMax characters); returns the end. Plain integer arithmetic for
// the usual magnitudes, the C library for the rest and for values next to a rounding boundary, so
// the text is always the library's own.
inline char* WriteFixed(char* p, double dValue, int nDecimals, bool bComma);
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
    char* Write(char* p) const;
    void Next();

    static constexpr std::size_t kRowNumberRoom = 24;

private:
    long long m_nValue;
    int m_nWidth;
    bool m_bText; // false for a negative number or a width beyond the buffer: WriteRowNumber
    // The text ends at kRowNumberRoom; what follows is only read by the fixed-size copy.
    char m_szText[2 * kRowNumberRoom];
    int m_iFirst = static_cast<int>(kRowNumberRoom); // the leading digit
    int m_iStart = static_cast<int>(kRowNumberRoom); // the first blank (or digit)
};

namespace csv_number_detail
{
// Every value the short path below does not take: the library's text for the rare ones, longer
// digit strings for the large ones.
char* WriteFixedLong(char* p, double dValue, int nDecimals, bool bComma);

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
    const int nDigits = 8 - std::countr_zero((uText ^ 0x3030303030303030ull) | (uint64_t{1} << 56)) / 8;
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

inline char* WriteFixed(char* p, double dValue, int nDecimals, bool bComma)
{
    using namespace csv_number_detail;
    nDecimals = std::clamp(nDecimals, 0, 8);
    const double dScaled = std::fabs(dValue) * kPow10[nDecimals];
    // Values of up to eight digits, the usual case; NaN and infinity fail the comparison.
    if (!(dScaled < 99999999.0))
        return WriteFixedLong(p, dValue, nDecimals, bComma);
    const auto uWhole = static_cast<uint32_t>(static_cast<int32_t>(dScaled));
    const double dFraction = dScaled - static_cast<double>(static_cast<int32_t>(uWhole));
    // The product is rounded once; only a fraction near one half can round the other way than the
    // exact decimal expansion the library uses.
    if (dFraction > 0.5 - 1e-6 && dFraction < 0.5 + 1e-6)
        return WriteFixedLong(p, dValue, nDecimals, bComma);
    const uint32_t uUnits = uWhole + (dFraction > 0.5 ? 1u : 0u);
    *p = '-';
    p += std::signbit(dValue) ? 1 : 0;
    return PutEightDigits(p, uUnits, nDecimals, bComma ? ',' : '.');
}
