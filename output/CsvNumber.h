#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Every x86-64 processor has SSE2.
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

// The digit count of an eight-digit text without its leading zeros (at least one digit).
inline int SignificantDigits(uint64_t uText)
{
    // The leading zeros are the low zero bytes of the digit values; the last digit always counts.
    const uint64_t uValues = (uText ^ 0x3030303030303030ull) | (uint64_t{1} << 56);
    return 8 - static_cast<int>(static_cast<unsigned>(std::countr_zero(uValues)) / 8);
}

// The eight-digit text uText (nDigits of them significant) with its last nDecimals digits after
// cPoint, at p. The leading zeros are shifted out by the digit count and the text is stored in
// whole registers: no branch on the value's length and no small stores read back.
inline char* PutDigitText(char* p, uint64_t uText, int nDigits, int nDecimals, char cPoint)
{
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

// uUnits (below 10^8) with nDecimals of its digits after cPoint, at p.
inline char* PutEightDigits(char* p, uint32_t uUnits, int nDecimals, char cPoint)
{
    const uint64_t uText = EightDigitText(uUnits);
    return PutDigitText(p, uText, SignificantDigits(uText), nDecimals, cPoint);
}

// Rounding to whole units by adding 1.5 * 2^52: the sum keeps no fraction, and its low bits are the
// units (the program always rounds to nearest).
inline constexpr double kRoundingShift = 6755399441055744.0;
// The largest scaled value the short path takes: eight digits.
inline constexpr double kShortMax = 99999999.0;
// How far from the middle between two units the scaled value must be for its rounding to be the one
// of the exact decimal expansion the library uses: the product is rounded once, by far less.
inline constexpr double kRestMax = 0.5 - 1e-6;
} // namespace csv_number_detail

// The digits of a value on WriteFixed's short path, for PutFixedText.
struct SFixedDigits
{
    uint64_t uText; // eight digits, the first in the lowest byte
    int nDigits;    // without the leading zeros
    bool bMinus;    // a sign is written
};

// The digits of two values worked out side by side (two cells of a row, or two rows of a column).
struct SFixedPair
{
    SFixedDigits aDigits[2];
};

// Works out the digits of two values, each with its own format, in one pass: the arithmetic of
// both runs side by side in SSE2 registers, at about the cost of one. Returns false when either
// value needs WriteFixed's long path; the caller writes those one by one.
template <ENegativeZero eZero = ENegativeZero::Keep>
inline bool ShortFixedPair(double dFirst, double dSecond, const SFixedFormat& first,
                           const SFixedFormat& second, SFixedPair& pair);
// The digits of one value of a run (ENegativeZero::Drop), or, for a value that needs WriteFixed's
// long path (and the odd last value of a run), a mark to write it with WriteFixed.
struct SRunDigits
{
    SFixedDigits digits;
    bool bAlone;
};

// How many values WorkOutRunDigits works out at a time.
enum class EDigitWidth
{
    Widest, // four where the processor has AVX2, else two
    Two,    // two on every processor (to compare the two ways)
};

// The digits of nValues values of one format, the value i being the double at pValues + i * nStride
// bytes (a column of a recording), for PutFixedText. Values go in pairs, the first at index 0, so
// the same values come out with bAlone whatever the width.
void WorkOutRunDigits(const char* pValues, std::size_t nStride, int nValues, const SFixedFormat& format,
                      SRunDigits* pOut, EDigitWidth eWidth = EDigitWidth::Widest);

// The text of digits from ShortFixedPair at p, with the format they were worked out with; returns
// the end.
inline char* PutFixedText(char* p, const SFixedDigits& digits, const SFixedFormat& format)
{
    *p = '-';
    p += digits.bMinus ? 1 : 0;
    return csv_number_detail::PutDigitText(p, digits.uText, digits.nDigits, format.nDecimals, format.cPoint);
}

inline SFixedFormat::SFixedFormat(int nDecimalsIn, bool bComma)
    : nDecimals(std::clamp(nDecimalsIn, 0, 8)), dScale(csv_number_detail::kPow10[nDecimals]),
      cPoint(bComma ? ',' : '.')
{
}

template <ENegativeZero eZero> inline char* WriteFixed(char* p, double dValue, const SFixedFormat& format)
{
    using namespace csv_number_detail;
    const double dScaled = std::fabs(dValue) * format.dScale;
    const double dRounded = dScaled + kRoundingShift;
    const double dRest = dScaled - (dRounded - kRoundingShift); // exact, -0.5 to 0.5
    // The short path takes values of up to eight digits, the usual case; NaN and infinity fail the
    // comparison.
    if (!(dScaled < kShortMax) || std::fabs(dRest) > kRestMax)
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

template <ENegativeZero eZero>
inline bool ShortFixedPair(double dFirst, double dSecond, const SFixedFormat& first,
                           const SFixedFormat& second, SFixedPair& pair)
{
    using namespace csv_number_detail;
#if defined(__x86_64__)
    // The scaling and rounding of WriteFixed, for both values at once (the first in the low half).
    const __m128d vValue = _mm_set_pd(dSecond, dFirst);
    const __m128d vSignBit = _mm_set1_pd(-0.0);
    const __m128d vScaled =
        _mm_mul_pd(_mm_andnot_pd(vSignBit, vValue), _mm_set_pd(second.dScale, first.dScale));
    const __m128d vShift = _mm_set1_pd(kRoundingShift);
    const __m128d vRounded = _mm_add_pd(vScaled, vShift);
    const __m128d vRest = _mm_andnot_pd(vSignBit, _mm_sub_pd(vScaled, _mm_sub_pd(vRounded, vShift)));
    const __m128d vShort =
        _mm_and_pd(_mm_cmplt_pd(vScaled, _mm_set1_pd(kShortMax)), _mm_cmple_pd(vRest, _mm_set1_pd(kRestMax)));
    if (_mm_movemask_pd(vShort) != 3)
        return false;
    // The units are the low 32 bits of each half. Each splits into two four-digit groups:
    // x / 10000 is x * 0xD1B71759 >> 45 for every 32-bit x.
    const __m128i vUnits = _mm_castpd_si128(vRounded);
    const __m128i vHigh =
        _mm_srli_epi64(_mm_mul_epu32(vUnits, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
    const __m128i vLow = _mm_sub_epi32(vUnits, _mm_mul_epu32(vHigh, _mm_set1_epi32(10000)));
    // 16-bit lanes: high group, low group (then lanes not used), times four for the divisions below;
    // the first value in lanes 0..1, the second in lanes 4..5.
    const __m128i vGroups = _mm_slli_epi16(_mm_or_si128(vHigh, _mm_slli_epi64(vLow, 16)), 2);
    // Each group x in four lanes, divided there by 1000, 100, 10 and 1 (a multiply keeping the high
    // half, then a shift done as one more such multiply); less ten times the lane before it, each
    // lane is one digit. The constants were checked for every x below 10000.
    const auto digits = [](__m128i vPairOfGroups)
    {
        constexpr short kOne = static_cast<short>(0x8000); // 2^15: the high half of a product with it halves
        const __m128i vGroup = _mm_unpacklo_epi32(vPairOfGroups, vPairOfGroups);
        const __m128i vQuotient = _mm_mulhi_epu16(
            _mm_mulhi_epu16(vGroup, _mm_set_epi16(kOne, 13108, 5243, 8389, kOne, 13108, 5243, 8389)),
            _mm_set_epi16(kOne, 1 << 13, 1 << 11, 1 << 7, kOne, 1 << 13, 1 << 11, 1 << 7));
        return _mm_sub_epi16(vQuotient, _mm_slli_epi64(_mm_mullo_epi16(vQuotient, _mm_set1_epi16(10)), 16));
    };
    const __m128i vDigits = _mm_packus_epi16(digits(_mm_unpacklo_epi16(vGroups, vGroups)),
                                             digits(_mm_unpackhi_epi16(vGroups, vGroups)));
    const __m128i vText = _mm_or_si128(vDigits, _mm_set1_epi8('0'));
    // One bit per zero digit: the leading zeros of each value, and whether all eight are zero.
    const auto uZeros =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(vDigits, _mm_setzero_si128())));
    const int iSigns = _mm_movemask_pd(vValue);
    pair.aDigits[0].uText = static_cast<uint64_t>(_mm_cvtsi128_si64(vText));
    pair.aDigits[1].uText = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(vText, vText)));
    for (int i = 0; i < 2; ++i)
    {
        const unsigned uOwnZeros = (uZeros >> (8 * i)) & 0xFFu;
        pair.aDigits[i].nDigits = 8 - std::countr_one(uOwnZeros & 0x7Fu);
        pair.aDigits[i].bMinus =
            ((iSigns >> i) & 1) != 0 && (eZero == ENegativeZero::Keep || uOwnZeros != 0xFFu);
    }
    return true;
#else
    const double adValue[2] = {dFirst, dSecond};
    const SFixedFormat* apFormat[2] = {&first, &second};
    for (int i = 0; i < 2; ++i)
    {
        const double dScaled = std::fabs(adValue[i]) * apFormat[i]->dScale;
        const double dRounded = dScaled + kRoundingShift;
        if (!(dScaled < kShortMax) || std::fabs(dScaled - (dRounded - kRoundingShift)) > kRestMax)
            return false;
        const auto uUnits = static_cast<uint32_t>(std::bit_cast<uint64_t>(dRounded));
        pair.aDigits[i].uText = EightDigitText(uUnits);
        pair.aDigits[i].nDigits = SignificantDigits(pair.aDigits[i].uText);
        pair.aDigits[i].bMinus = std::signbit(adValue[i]) && (eZero == ENegativeZero::Keep || uUnits != 0);
    }
    return true;
#endif
}
