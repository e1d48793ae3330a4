#include "output/CsvNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
