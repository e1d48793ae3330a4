// The measured-value file's number texts against the C library: every value at every number of
// decimals must read exactly as "%.<n>f" writes it (with the file's decimal character), and the row
// numbers as "%*lld". The input is a value's bits or a number text for strtod, so both random values
// and values next to a rounding boundary ("0.125", "2.5e-7") are tried.

#include "output/CsvNumber.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::string LibraryText(double dValue, int nDecimals, bool bComma)
{
    char szText[kFixedTextMax + 16];
    std::snprintf(szText, sizeof szText, "%.*f", std::clamp(nDecimals, 0, 8), dValue);
    std::string strText = szText;
    if (bComma)
        std::replace(strText.begin(), strText.end(), '.', ',');
    return strText;
}

// The file drops the sign of a text that is all zeros.
std::string WithoutNegativeZero(std::string strText)
{
    if (!strText.empty() && strText[0] == '-' && strText.find_first_not_of("0.,", 1) == std::string::npos)
        strText.erase(0, 1);
    return strText;
}

void Check(bool bOk, const char* pszWhat, double dValue, int nDecimals, const std::string& strGot,
           const std::string& strWanted)
{
    if (bOk)
        return;
    std::fprintf(stderr, "%s: %.17g with %d decimals gave \"%s\", the C library \"%s\"\n", pszWhat, dValue,
                 nDecimals, strGot.c_str(), strWanted.c_str());
    std::abort();
}

void CheckValue(double dValue, int nDecimals, bool bComma)
{
    const std::string strWanted = LibraryText(dValue, nDecimals, bComma);
    char szText[kFixedTextMax + 16];
    const SFixedFormat format(nDecimals, bComma);
    const std::string strKeep(szText, WriteFixed<ENegativeZero::Keep>(szText, dValue, format));
    Check(strKeep == strWanted, "WriteFixed", dValue, nDecimals, strKeep, strWanted);
    const std::string strDrop(szText, WriteFixed<ENegativeZero::Drop>(szText, dValue, format));
    Check(strDrop == WithoutNegativeZero(strWanted), "WriteFixed without -0", dValue, nDecimals, strDrop,
          WithoutNegativeZero(strWanted));
    std::string strAppended = "x";
    AppendFixed(strAppended, dValue, nDecimals, bComma);
    Check(strAppended == "x" + strWanted, "AppendFixed", dValue, nDecimals, strAppended, "x" + strWanted);
}

void CheckRowNumbers(long long nFirst, int nWidth, int nRows)
{
    CRowNumberText text(nFirst, nWidth);
    for (int i = 0; i < nRows; ++i)
    {
        const long long nValue = nFirst + i;
        char szWanted[64];
        std::snprintf(szWanted, sizeof szWanted, "%*lld", nWidth, nValue);
        char szGot[CRowNumberText::kRowNumberRoom + 64];
        const std::string strGot(szGot, text.Write(szGot));
        char szDirect[CRowNumberText::kRowNumberRoom + 64];
        const std::string strDirect(szDirect, WriteRowNumber(szDirect, nValue, nWidth));
        Check(strGot == szWanted && strDirect == szWanted, "row number", static_cast<double>(nValue), nWidth,
              strGot + "|" + strDirect, szWanted);
        text.Next();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2)
        return 0;
    const int nDecimals = pData[0] % 9;
    const bool bComma = (pData[0] & 0x80) != 0;
    const uint8_t byMode = pData[1] % 3;
    pData += 2;
    nSize -= 2;
    if (byMode == 0 && nSize >= 8)
    {
        double dValue = 0.0;
        std::memcpy(&dValue, pData, 8);
        if (std::isfinite(dValue))
            CheckValue(dValue, nDecimals, bComma);
    }
    else if (byMode == 1)
    {
        const std::string strText(reinterpret_cast<const char*>(pData), std::min<size_t>(nSize, 64));
        const double dValue = std::strtod(strText.c_str(), nullptr);
        if (std::isfinite(dValue))
        {
            CheckValue(dValue, nDecimals, bComma);
            CheckValue(-dValue, nDecimals, bComma);
            CheckValue(std::nextafter(dValue, 0.0), nDecimals, bComma);
            CheckValue(std::nextafter(dValue, 1e300), nDecimals, bComma);
        }
    }
    else if (nSize >= 9)
    {
        long long nFirst = 0;
        std::memcpy(&nFirst, pData, 8);
        // Far enough from the end of the range that counting on cannot overflow.
        nFirst = std::clamp(nFirst, -(1LL << 62), 1LL << 62);
        CheckRowNumbers(nFirst, pData[8] % 24, 1 + pData[8] / 24);
    }
    return 0;
}
