#include "output/CsvNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr double kPow10[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteByLibrary(char* p, double dValue, int nDecimals, bool bComma)
{
    char szText[kFixedTextMax + 8];
    int n = std::snprintf(szText, sizeof(szText), "%.*f", nDecimals, dValue);
    if (n <= 0)
        return p;
    if (n > static_cast<int>(kFixedTextMax))
        n = static_cast<int>(kFixedTextMax);
    for (int i = 0; i < n; ++i)
        *p++ = bComma && szText[i] == '.' ? ',' : szText[i];
    return p;
}
} // namespace

char* WriteFixed(char* p, double dValue, int nDecimals, bool bComma)
{
    if (nDecimals < 0)
        nDecimals = 0;
    if (nDecimals > 8)
        nDecimals = 8;
    const double dScaled = std::fabs(dValue) * kPow10[nDecimals];
    // Beyond 2^52 the scaled value has no fraction left to round; NaN and infinity go to the
    // library as well.
    if (!(dScaled < 4.0e15))
        return WriteByLibrary(p, dValue, nDecimals, bComma);
    const uint64_t uWhole = static_cast<uint64_t>(dScaled);
    const double dFraction = dScaled - static_cast<double>(uWhole);
    // The product is rounded once; only a fraction near one half can round the other way than the
    // exact decimal expansion the library uses.
    if (dFraction > 0.5 - 1e-6 && dFraction < 0.5 + 1e-6)
        return WriteByLibrary(p, dValue, nDecimals, bComma);
    uint64_t uUnits = uWhole + (dFraction > 0.5 ? 1u : 0u);
    char szDigits[24];
    int nDigits = 0;
    // Two digits per division.
    while (uUnits >= 100)
    {
        const unsigned uPair = static_cast<unsigned>(uUnits % 100) * 2;
        uUnits /= 100;
        szDigits[nDigits++] = kDigitPairs[uPair + 1];
        szDigits[nDigits++] = kDigitPairs[uPair];
    }
    if (uUnits >= 10)
    {
        szDigits[nDigits++] = kDigitPairs[uUnits * 2 + 1];
        szDigits[nDigits++] = kDigitPairs[uUnits * 2];
    }
    else
    {
        szDigits[nDigits++] = static_cast<char>('0' + uUnits);
    }
    while (nDigits <= nDecimals)
        szDigits[nDigits++] = '0';
    if (std::signbit(dValue))
        *p++ = '-';
    for (int i = nDigits - 1; i >= 0; --i)
    {
        *p++ = szDigits[i];
        if (i == nDecimals && nDecimals > 0)
            *p++ = bComma ? ',' : '.';
    }
    return p;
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
