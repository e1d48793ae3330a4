// Measured numbers with their units for the calibration messages: the codec's own auto-ranging,
// with fixed unit texts, independent of the string table and of the channel records.
#include "protocol/TervikSend.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace
{

using STypeClassFormat = CTervik_Send::STypeClassFormat;

// TerSend_FormatTypeClassValue compares results with this text to leave its points alone, so a
// formatter that rejects a value must return exactly this string.
const std::string kNotAvailable = "n.a.";

// At most one of the two counts is nonzero, since m is counted only while k is 0.
struct SDecade
{
    int k = 0; // divisions by 10 while at least 10
    int m = 0; // for k = 0: multiplications by 10 while at most 1
};

// Counts decades by repeated scaling: 1234 gives k = 3, 0.5 gives m = 1. Exactly 1.0 also gives m
// = 1, because the second loop still runs at 1.0, so 1 N is shown as 1000.0 mN. Infinity would
// never leave the first loop, so callers test IsInRange first.
SDecade DecadeOf(double v)
{
    SDecade d;
    double e = v;
    while (e >= 10.0)
    {
        e /= 10.0;
        ++d.k;
    }
    if (d.k == 0)
    {
        while (e <= 1.0 && e > 0.0)
        {
            e *= 10.0;
            ++d.m;
        }
    }
    return d;
}

// Zero, negative values and NaN fail these comparisons and end as n.a.; so does a text that could
// not be parsed, since it is taken as 0.0.
bool IsInRange(double v)
{
    return v >= 0.01 && v <= 9.99e15;
}

// Printed and reported decimals are separate, because some ranges print a different number of
// decimals than they report.
struct SChoice
{
    const char* pszUnit;
    int iUnitCode;
    double dScale;
    int iPrintDecimals;
    int iReportDecimals;
};

// The formatters come here only with an accepted value, so for a rejected one pOut keeps its old
// content.
std::string Compose(double v, const SChoice& c, STypeClassFormat* pOut)
{
    char achNumber[64];
    std::snprintf(achNumber, sizeof achNumber, "%0.*f", c.iPrintDecimals, v * c.dScale);
    if (pOut != nullptr)
    {
        pOut->strNumber = achNumber;
        pOut->strUnit = c.pszUnit;
        pOut->iUnitCode = c.iUnitCode;
        pOut->dScale = c.dScale;
        pOut->iDecimals = c.iReportDecimals;
    }
    return std::string(achNumber) + " " + c.pszUnit;
}

// Force and mass: milli-, base, kilo- and mega-unit, the codes as the calibration pages count them.
SChoice MetricChoice(SDecade d, const char* const (&apszUnit)[4], const int (&aiCode)[4], int iMegaLowReport)
{
    if (d.k == 0 && d.m >= 1)
        return {apszUnit[0], aiCode[0], 1000.0, 1, 1};
    if (d.k == 0)
        return {apszUnit[1], aiCode[1], 1.0, 2, 2};
    if (d.k <= 2)
        return {apszUnit[1], aiCode[1], 1.0, 1, 1};
    // The first decade of kilo and mega gets two decimals, the later ones fewer: 1234 N gives 1.23
    // kN, 12340 N gives 12.3 kN.
    if (d.k == 3)
        return {apszUnit[2], aiCode[2], 0.001, 2, 2};
    if (d.k <= 5)
        return {apszUnit[2], aiCode[2], 0.001, 1, 1};
    // Two decimals are printed in any case; iMegaLowReport sets only what is reported, 2 for force
    // and 1 for mass.
    if (d.k == 6)
        return {apszUnit[3], aiCode[3], 1e-6, 2, iMegaLowReport};
    if (d.k <= 9)
        return {apszUnit[3], aiCode[3], 1e-6, 1, 1};
    return {apszUnit[3], aiCode[3], 1e-6, 0, 0};
}

} // namespace

std::string CTervik_Send::TerSend_FormatTypeClassValue(const std::string& strNumber, char chLetter,
                                                       int iLanguageOffset, STypeClassFormat* pOut)
{
    std::string strText = strNumber;
    // std::from_chars takes only the point as decimal sign and accepts neither leading blanks nor
    // a plus sign, so all three are dealt with first.
    std::replace(strText.begin(), strText.end(), ',', '.');
    const char* p = strText.data();
    const char* pEnd = p + strText.size();
    while (p < pEnd && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < pEnd && *p == '+')
        ++p;
    double v = 0.0;
    // Only the leading number counts: 12,5 kN gives 12.5. A failed or out-of-range conversion
    // gives 0.0, which the formatters reject.
    if (std::from_chars(p, pEnd, v).ec != std::errc())
        v = 0.0;

    std::string strResult;
    switch (chLetter)
    {
    case 'A':
        strResult = TerSend_FormatValueVoltage(v, pOut);
        break;
    case 'S':
        strResult = TerSend_FormatValueCurrent(v, pOut);
        break;
    case 'd':
        strResult = TerSend_FormatValueBridgeRatio(v, pOut);
        break;
    case 'K':
        strResult = TerSend_FormatValueForce(v, pOut);
        break;
    case 'X':
        strResult = TerSend_FormatValueAdu(v, pOut);
        break;
    case 'Y':
        strResult = TerSend_FormatValueSpeed(v, pOut);
        break;
    case 'T':
        strResult = TerSend_FormatValueTemperature(v, pOut);
        break;
    case 'D':
        strResult = TerSend_FormatValueTorque(v, pOut);
        break;
    case 'W':
        strResult = TerSend_FormatValueMass(v, pOut);
        break;
    default:
        return "n.a. TypeClass Unkonwn";
    }
    // "n.a." keeps its points: it is a word, not a number.
    if (strResult == kNotAvailable)
        return strResult;
    // The replacement runs over number and unit together, which works because no unit text holds a
    // comma or full stop; the dot in N·m is another character. pOut has its own copy of the number
    // and needs the same step.
    TerSend_ApplyDecimalSeparator(strResult, iLanguageOffset);
    if (pOut != nullptr)
        TerSend_ApplyDecimalSeparator(pOut->strNumber, iLanguageOffset);
    return strResult;
}

void CTervik_Send::TerSend_ApplyDecimalSeparator(std::string& text, int iLanguageOffset)
{
    if (iLanguageOffset == 1000)
        std::replace(text.begin(), text.end(), ',', '.');
    else
        std::replace(text.begin(), text.end(), '.', ',');
}

std::string CTervik_Send::TerSend_FormatValueVoltage(double v, STypeClassFormat* pOut)
{
    return IsInRange(v) ? Compose(v, {"V", 0, 1.0, 2, 2}, pOut) : kNotAvailable;
}

std::string CTervik_Send::TerSend_FormatValueCurrent(double v, STypeClassFormat* pOut)
{
    return IsInRange(v) ? Compose(v, {"mA", 0, 1.0, 2, 2}, pOut) : kNotAvailable;
}

std::string CTervik_Send::TerSend_FormatValueBridgeRatio(double v, STypeClassFormat* pOut)
{
    return IsInRange(v) ? Compose(v, {"mV/V", 0, 1.0, 3, 3}, pOut) : kNotAvailable;
}

std::string CTervik_Send::TerSend_FormatValueAdu(double v, STypeClassFormat* pOut)
{
    return IsInRange(v) ? Compose(v, {"ADU", 0, 1.0, 0, 0}, pOut) : kNotAvailable;
}

std::string CTervik_Send::TerSend_FormatValueSpeed(double v, STypeClassFormat* pOut)
{
    if (!IsInRange(v))
        return kNotAvailable;
    // From 1000 on the text drops the fraction, while 3 decimals are reported in either case.
    return Compose(v, {"1/min", 0, 1.0, v < 1000.0 ? 2 : 0, 3}, pOut);
}

std::string CTervik_Send::TerSend_FormatValueTemperature(double v, STypeClassFormat* pOut)
{
    if (!IsInRange(v))
        return kNotAvailable;
    return Compose(v, {"°C", 0, 1.0, v < 1000.0 ? 2 : 0, 3}, pOut);
}

std::string CTervik_Send::TerSend_FormatValueForce(double v, STypeClassFormat* pOut)
{
    if (!IsInRange(v))
        return kNotAvailable;
    static constexpr const char* apszUnit[4] = {"mN", "N", "kN", "MN"};
    static constexpr int aiCode[4] = {0, 2, 3, 4};
    return Compose(v, MetricChoice(DecadeOf(v), apszUnit, aiCode, 2), pOut);
}

std::string CTervik_Send::TerSend_FormatValueMass(double v, STypeClassFormat* pOut)
{
    if (!IsInRange(v))
        return kNotAvailable;
    static constexpr const char* apszUnit[4] = {"mg", "g", "kg", "t"};
    static constexpr int aiCode[4] = {0, 1, 2, 3};
    return Compose(v, MetricChoice(DecadeOf(v), apszUnit, aiCode, 1), pOut);
}

std::string CTervik_Send::TerSend_FormatValueTorque(double v, STypeClassFormat* pOut)
{
    if (!IsInRange(v))
        return kNotAvailable;
    // The value comes in cN·m, hence the factors 10 to mN·m and 0.01 to N·m. Unlike in
    // MetricChoice, the base unit ends at 100, not at 1000: 25 has k = 1 and gives 25.0 cN·m, 250
    // has k = 2 and gives 2.50 N·m.
    const SDecade d = DecadeOf(v);
    SChoice c{};
    if (d.k == 0 && d.m >= 2)
        c = {"mN·m", 0, 10.0, 2, 2};
    else if (d.k == 0 && d.m == 1)
        c = {"mN·m", 0, 10.0, 1, 1};
    else if (d.k == 0)
        c = {"cN·m", 1, 1.0, 2, 2};
    else if (d.k == 1)
        c = {"cN·m", 1, 1.0, 1, 1};
    else if (d.k == 2)
        c = {"N·m", 2, 0.01, 2, 2};
    else if (d.k <= 4)
        c = {"N·m", 2, 0.01, 1, 1};
    else if (d.k == 5)
        c = {"kN·m", 3, 1e-5, 2, 2};
    else if (d.k <= 8)
        c = {"kN·m", 3, 1e-5, 1, 1};
    else if (d.k <= 11) // from 1e9 on in MN·m, where the display's own formatting stays in kN·m
        c = {"MN·m", 4, 1e-8, 1, 1};
    else
        c = {"MN·m", 4, 1e-8, 0, 0};
    return Compose(v, c, pOut);
}
