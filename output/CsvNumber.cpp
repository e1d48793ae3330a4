#include "output/CsvNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
constexpr double kPow10[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

void AppendByLibrary(std::string& strOut, double dValue, int nDecimals, bool bComma)
{
    char szText[352];
    const int n = std::snprintf(szText, sizeof(szText), "%.*f", nDecimals, dValue);
    if (n <= 0)
        return;
    const std::size_t nStart = strOut.size();
    strOut.append(szText,
                  static_cast<std::size_t>(n < static_cast<int>(sizeof(szText)) ? n : sizeof(szText) - 1));
    if (bComma)
        for (std::size_t i = nStart; i < strOut.size(); ++i)
            if (strOut[i] == '.')
                strOut[i] = ',';
}
} // namespace

void AppendFixed(std::string& strOut, double dValue, int nDecimals, bool bComma)
{
    if (nDecimals < 0)
        nDecimals = 0;
    if (nDecimals > 8)
        nDecimals = 8;
    const double dScaled = std::fabs(dValue) * kPow10[nDecimals];
    // Beyond 2^52 the scaled value has no fraction left to round; NaN and infinity go to the
    // library as well.
    if (!(dScaled < 4.0e15))
    {
        AppendByLibrary(strOut, dValue, nDecimals, bComma);
        return;
    }
    const double dFloor = std::floor(dScaled);
    const double dFraction = dScaled - dFloor;
    // The product is rounded once; only a fraction near one half can round the other way than the
    // exact decimal expansion the library uses.
    if (std::fabs(dFraction - 0.5) < 1e-6)
    {
        AppendByLibrary(strOut, dValue, nDecimals, bComma);
        return;
    }
    uint64_t uUnits = static_cast<uint64_t>(dFloor) + (dFraction > 0.5 ? 1u : 0u);
    char szDigits[32];
    int nDigits = 0;
    do
    {
        szDigits[nDigits++] = static_cast<char>('0' + uUnits % 10);
        uUnits /= 10;
    } while (uUnits != 0);
    while (nDigits <= nDecimals)
        szDigits[nDigits++] = '0';
    if (std::signbit(dValue))
        strOut.push_back('-');
    for (int i = nDigits - 1; i >= 0; --i)
    {
        strOut.push_back(szDigits[i]);
        if (i == nDecimals && nDecimals > 0)
            strOut.push_back(bComma ? ',' : '.');
    }
}
