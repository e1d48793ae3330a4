#include "output/CsvNumber.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteByLibrary(char* p, double dValue, const SFixedFormat& format, ENegativeZero eZero)
{
    char szText[kFixedTextMax + 8];
    int n = std::snprintf(szText, sizeof(szText), "%.*f", format.nDecimals, dValue);
    if (n <= 0)
        return p;
    if (n > static_cast<int>(kFixedTextMax))
        n = static_cast<int>(kFixedTextMax);
    int i = 0;
    // The rounded value zero: a text of zeros and the point only.
    if (eZero == ENegativeZero::Drop && szText[0] == '-' &&
        std::strspn(szText + 1, "0.") == static_cast<std::size_t>(n - 1))
        i = 1;
    for (; i < n; ++i)
        *p++ = szText[i] == '.' ? format.cPoint : szText[i];
    return p;
}
} // namespace

namespace
{
// Writes exactly nCount digits of uValue ending at q (leading zeros included); returns the start
// and leaves what is above those digits in uValue.
template <typename U> inline char* PutLowDigits(char* q, U& uValue, int nCount)
{
    for (; nCount >= 2; nCount -= 2)
    {
        q -= 2;
        std::memcpy(q, kDigitPairs + static_cast<unsigned>(uValue % 100) * 2, 2);
        uValue /= 100;
    }
    if (nCount > 0)
    {
        *--q = static_cast<char>('0' + static_cast<unsigned>(uValue % 10));
        uValue /= 10;
    }
    return q;
}

// Writes the digits of uValue (at least one) ending at q; returns the start.
template <typename U> char* PutDigits(char* q, U uValue)
{
    while (uValue >= 100)
    {
        q -= 2;
        std::memcpy(q, kDigitPairs + static_cast<unsigned>(uValue % 100) * 2, 2);
        uValue /= 100;
    }
    if (uValue >= 10)
    {
        q -= 2;
        std::memcpy(q, kDigitPairs + static_cast<unsigned>(uValue) * 2, 2);
    }
    else
    {
        *--q = static_cast<char>('0' + static_cast<unsigned>(uValue));
    }
    return q;
}

// The decimals as a constant, so the digit loops unroll.
template <int N, typename U> char* PutFixed(char* pEnd, U uUnits, char cPoint)
{
    char* q = pEnd;
    if constexpr (N > 0)
    {
        q = PutLowDigits(q, uUnits, N);
        *--q = cPoint;
    }
    return PutDigits(q, uUnits);
}

template <typename U> char* PutFixed(char* pEnd, U uUnits, int nDecimals, char cPoint)
{
    switch (nDecimals)
    {
    case 0:
        return PutFixed<0>(pEnd, uUnits, cPoint);
    case 1:
        return PutFixed<1>(pEnd, uUnits, cPoint);
    case 2:
        return PutFixed<2>(pEnd, uUnits, cPoint);
    case 3:
        return PutFixed<3>(pEnd, uUnits, cPoint);
    case 4:
        return PutFixed<4>(pEnd, uUnits, cPoint);
    case 5:
        return PutFixed<5>(pEnd, uUnits, cPoint);
    case 6:
        return PutFixed<6>(pEnd, uUnits, cPoint);
    case 7:
        return PutFixed<7>(pEnd, uUnits, cPoint);
    default:
        return PutFixed<8>(pEnd, uUnits, cPoint);
    }
}

} // namespace

char* csv_number_detail::WriteFixedLong(char* p, double dValue, const SFixedFormat& format,
                                        ENegativeZero eZero)
{
    const int nDecimals = format.nDecimals;
    const double dScaled = std::fabs(dValue) * format.dScale;
    // Beyond 2^52 the scaled value has no fraction left to round; NaN and infinity go to the
    // library as well.
    if (!(dScaled < 4.0e15))
        return WriteByLibrary(p, dValue, format, eZero);
    // Below 2^52 the signed conversion is exact and cheaper than the unsigned one.
    const auto uWhole = static_cast<uint64_t>(static_cast<int64_t>(dScaled));
    const double dFraction = dScaled - static_cast<double>(static_cast<int64_t>(uWhole));
    // The product is rounded once; only a fraction near one half can round the other way than the
    // exact decimal expansion the library uses.
    if (dFraction > 0.5 - 1e-6 && dFraction < 0.5 + 1e-6)
        return WriteByLibrary(p, dValue, format, eZero);
    const uint64_t uUnits = uWhole + (dFraction > 0.5 ? 1u : 0u);
    if (std::signbit(dValue) && (uUnits != 0 || eZero == ENegativeZero::Keep))
        *p++ = '-';
    const char cPoint = format.cPoint;
    if (uUnits < 100000000u)
        return PutEightDigits(p, static_cast<uint32_t>(uUnits), nDecimals, cPoint);
    // The text is built backwards at the end of a small buffer (16 digits, the point) and copied
    // out in one piece; 32-bit arithmetic serves the usual magnitudes.
    char szText[48];
    char* const pEnd = szText + 24;
    const char* q = uUnits <= 0xFFFFFFFFu ? PutFixed(pEnd, static_cast<uint32_t>(uUnits), nDecimals, cPoint)
                                          : PutFixed(pEnd, uUnits, nDecimals, cPoint);
    // A fixed-size copy (the longest text is 17 characters) is cheaper than one of the exact length;
    // the destination has room for kFixedTextMax characters.
    std::memcpy(p, q, 24);
    return p + (pEnd - q);
}

void AppendFixed(std::string& strOut, double dValue, int nDecimals, bool bComma)
{
    char szText[kFixedTextMax + 8];
    const char* pEnd = WriteFixed(szText, dValue, nDecimals, bComma);
    strOut.append(szText, static_cast<std::size_t>(pEnd - szText));
}

char* WriteRowNumber(char* p, long long nValue, int nWidth)
{
    char szDigits[24];
    int nDigits = 0;
    const bool bNegative = nValue < 0;
    unsigned long long u =
        bNegative ? 0ull - static_cast<unsigned long long>(nValue) : static_cast<unsigned long long>(nValue);
    do
    {
        szDigits[nDigits++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (bNegative)
        szDigits[nDigits++] = '-';
    for (int i = nDigits; i < nWidth; ++i)
        *p++ = ' ';
    while (nDigits > 0)
        *p++ = szDigits[--nDigits];
    return p;
}

CRowNumberText::CRowNumberText(long long nFirst, int nWidth)
    : m_nValue(nFirst), m_nWidth(nWidth), m_bText(nFirst >= 0 && nWidth <= static_cast<int>(kRowNumberRoom))
{
    std::memset(m_szText, ' ', sizeof(m_szText));
    if (!m_bText)
        return;
    unsigned long long u = static_cast<unsigned long long>(nFirst);
    do
    {
        m_szText[--m_iFirst] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    m_iStart = std::min(m_iFirst, static_cast<int>(kRowNumberRoom) - std::max(m_nWidth, 0));
    std::memcpy(&m_uLast8, m_szText + kRowNumberRoom - 8, 8);
}

void CRowNumberText::NextWithCarry()
{
    ++m_nValue;
    if (!m_bText)
    {
        // Counting up from below zero: text again from zero on.
        if (m_nValue == 0)
            *this = CRowNumberText(m_nValue, m_nWidth);
        return;
    }
    std::memcpy(m_szText + kRowNumberRoom - 8, &m_uLast8, 8);
    int i = static_cast<int>(kRowNumberRoom) - 1;
    while (i >= m_iFirst && m_szText[i] == '9')
        m_szText[i--] = '0';
    if (i >= m_iFirst)
    {
        ++m_szText[i];
    }
    else
    {
        m_szText[--m_iFirst] = '1';
        m_iStart = std::min(m_iStart, m_iFirst);
    }
    std::memcpy(&m_uLast8, m_szText + kRowNumberRoom - 8, 8);
}

namespace
{
double RunValue(const char* pValues, std::size_t nStride, int i)
{
    double d;
    std::memcpy(&d, pValues + static_cast<std::size_t>(i) * nStride, sizeof(d));
    return d;
}

// The values [iFrom, nValues) two at a time; the odd last one alone.
void RunDigitsByTwo(const char* pValues, std::size_t nStride, int iFrom, int nValues,
                    const SFixedFormat& format, SRunDigits* pOut)
{
    int k = iFrom;
    for (; k + 1 < nValues; k += 2)
    {
        SFixedPair pair;
        if (ShortFixedPair<ENegativeZero::Drop>(RunValue(pValues, nStride, k),
                                                RunValue(pValues, nStride, k + 1), format, format, pair))
        {
            pOut[k] = {pair.aDigits[0], false};
            pOut[k + 1] = {pair.aDigits[1], false};
        }
        else
        {
            pOut[k].bAlone = true;
            pOut[k + 1].bAlone = true;
        }
    }
    if (k < nValues)
        pOut[k].bAlone = true;
}

#if defined(__x86_64__)
// ShortFixedPair's digit split for four values: each 128-bit half holds two, as ShortFixedPair's
// register does.
__attribute__((target("avx2"))) __m256i EightDigitsOfTwo(__m256i vPairOfGroups)
{
    constexpr short kOne = static_cast<short>(0x8000);
    const __m256i vGroup = _mm256_unpacklo_epi32(vPairOfGroups, vPairOfGroups);
    const __m256i vQuotient = _mm256_mulhi_epu16(
        _mm256_mulhi_epu16(vGroup, _mm256_set_epi16(kOne, 13108, 5243, 8389, kOne, 13108, 5243, 8389, kOne,
                                                    13108, 5243, 8389, kOne, 13108, 5243, 8389)),
        _mm256_set_epi16(kOne, 1 << 13, 1 << 11, 1 << 7, kOne, 1 << 13, 1 << 11, 1 << 7, kOne, 1 << 13,
                         1 << 11, 1 << 7, kOne, 1 << 13, 1 << 11, 1 << 7));
    return _mm256_sub_epi16(vQuotient,
                            _mm256_slli_epi64(_mm256_mullo_epi16(vQuotient, _mm256_set1_epi16(10)), 16));
}

// ShortFixedPair's arithmetic for four values at once in AVX2 registers; a group of four with a value
// for the long path goes by two.
__attribute__((target("avx2"))) void RunDigitsByFour(const char* pValues, std::size_t nStride, int nValues,
                                                     const SFixedFormat& format, SRunDigits* pOut)
{
    using namespace csv_number_detail;
    const __m256d vSignBit = _mm256_set1_pd(-0.0);
    const __m256d vScale = _mm256_set1_pd(format.dScale);
    const __m256d vShift = _mm256_set1_pd(kRoundingShift);
    int k = 0;
    for (; k + 3 < nValues; k += 4)
    {
        const __m256d vValue =
            _mm256_set_pd(RunValue(pValues, nStride, k + 3), RunValue(pValues, nStride, k + 2),
                          RunValue(pValues, nStride, k + 1), RunValue(pValues, nStride, k));
        const __m256d vScaled = _mm256_mul_pd(_mm256_andnot_pd(vSignBit, vValue), vScale);
        const __m256d vRounded = _mm256_add_pd(vScaled, vShift);
        const __m256d vRest =
            _mm256_andnot_pd(vSignBit, _mm256_sub_pd(vScaled, _mm256_sub_pd(vRounded, vShift)));
        const __m256d vShort = _mm256_and_pd(_mm256_cmp_pd(vScaled, _mm256_set1_pd(kShortMax), _CMP_LT_OQ),
                                             _mm256_cmp_pd(vRest, _mm256_set1_pd(kRestMax), _CMP_LE_OQ));
        if (_mm256_movemask_pd(vShort) != 15)
        {
            RunDigitsByTwo(pValues, nStride, k, k + 4, format, pOut);
            continue;
        }
        const __m256i vUnits = _mm256_castpd_si256(vRounded);
        const __m256i vHigh =
            _mm256_srli_epi64(_mm256_mul_epu32(vUnits, _mm256_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
        const __m256i vLow = _mm256_sub_epi32(vUnits, _mm256_mul_epu32(vHigh, _mm256_set1_epi32(10000)));
        const __m256i vGroups = _mm256_slli_epi16(_mm256_or_si256(vHigh, _mm256_slli_epi64(vLow, 16)), 2);
        // Per 128-bit half: the first value's eight digits, then the second's.
        const __m256i vDigits =
            _mm256_packus_epi16(EightDigitsOfTwo(_mm256_unpacklo_epi16(vGroups, vGroups)),
                                EightDigitsOfTwo(_mm256_unpackhi_epi16(vGroups, vGroups)));
        const __m256i vText = _mm256_or_si256(vDigits, _mm256_set1_epi8('0'));
        // The digit count (without leading zeros, at least one) and the sign of each, worked out
        // beside the text: the count of powers of ten up to the units, the sign when the units are
        // not zero. Each value's text and these two go to its record with one store, laid out as
        // SFixedDigits is.
        const __m256i vUnitsOnly = _mm256_and_si256(vUnits, _mm256_set1_epi64x(0xFFFFFFFF));
        __m256i vCount = _mm256_set1_epi64x(1);
        for (const long long nBelow : {10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL})
            vCount = _mm256_sub_epi64(vCount, _mm256_cmpgt_epi64(vUnitsOnly, _mm256_set1_epi64x(nBelow - 1)));
        const __m256i vMinus = _mm256_andnot_si256(_mm256_cmpeq_epi64(vUnitsOnly, _mm256_setzero_si256()),
                                                   _mm256_srli_epi64(_mm256_castpd_si256(vValue), 63));
        const __m256i vCountAndSign = _mm256_or_si256(vCount, _mm256_slli_epi64(vMinus, 32));
        const __m256i vFirstAndThird = _mm256_unpacklo_epi64(vText, vCountAndSign);
        const __m256i vSecondAndFourth = _mm256_unpackhi_epi64(vText, vCountAndSign);
        const auto store = [&](int i, __m128i vRecord)
        {
            static_assert(offsetof(SFixedDigits, uText) == 0 && offsetof(SFixedDigits, nDigits) == 8 &&
                          offsetof(SFixedDigits, bMinus) == 12 && sizeof(SFixedDigits) == 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&pOut[k + i].digits), vRecord);
            pOut[k + i].bAlone = false;
        };
        store(0, _mm256_castsi256_si128(vFirstAndThird));
        store(1, _mm256_castsi256_si128(vSecondAndFourth));
        store(2, _mm256_extracti128_si256(vFirstAndThird, 1));
        store(3, _mm256_extracti128_si256(vSecondAndFourth, 1));
    }
    RunDigitsByTwo(pValues, nStride, k, nValues, format, pOut);
}
#endif
} // namespace

void WorkOutRunDigits(const char* pValues, std::size_t nStride, int nValues, const SFixedFormat& format,
                      SRunDigits* pOut, EDigitWidth eWidth)
{
#if defined(__x86_64__)
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    if (eWidth == EDigitWidth::Widest && bAvx2)
    {
        RunDigitsByFour(pValues, nStride, nValues, format, pOut);
        return;
    }
#endif
    RunDigitsByTwo(pValues, nStride, 0, nValues, format, pOut);
}
