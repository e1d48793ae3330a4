/*
 * Formats numbers given as text for a quantity letter, choosing a unit step that suits the size,
 * and checks the text together with the unit code, factor and decimals reported beside it.
 */
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

namespace
{

// One input with its expected text and the three values returned in STypeClassFormat; dScale is
// the factor from the input to the displayed number.
struct STwinCase
{
    const char* pszNumber;
    char chLetter;
    int iLanguage;
    const char* pszText;
    int iUnitCode;
    double dScale;
    int iDecimals;
};

TEST(TypeClassFormat, TheCodecsAutoRangingWithFixedUnitsAndTheCallersSeparator)
{
    // For 'D', 150000 times 1e-5 is shown as 1.50 kN·m. Offset 1000 prints a point, 0 and 2000 a
    // comma, while input may use either. The reported decimals are not the digits shown: "3.00 t"
    // comes with 1.
    const STwinCase aCases[] = {
        {"5", 'D', 0, "5,00 cN·m", 1, 1.0, 2},
        {"5,5", 'D', 1000, "5.50 cN·m", 1, 1.0, 2},
        {"1", 'D', 0, "10,0 mN·m", 0, 10.0, 1},
        {"150000", 'D', 1000, "1.50 kN·m", 3, 1e-5, 2},
        {"5000000000", 'D', 1000, "50.0 MN·m", 4, 1e-8, 1},
        {"5", 'K', 0, "5,00 N", 2, 1.0, 2},
        {"0.5", 'K', 2000, "500,0 mN", 0, 1000.0, 1},
        {"3000000", 'W', 1000, "3.00 t", 3, 1e-6, 1},
        {"250", 'Y', 1000, "250.00 1/min", 0, 1.0, 3},
        {"2500", 'Y', 1000, "2500 1/min", 0, 1.0, 3},
        {"1500", 'T', 0, "1500 °C", 0, 1.0, 3},
        {"123.4", 'X', 1000, "123 ADU", 0, 1.0, 0},
        {"2", 'd', 0, "2,000 mV/V", 0, 1.0, 3},
        {"1.5", 'S', 0, "1,50 mA", 0, 1.0, 2},
    };
    for (const STwinCase& c : aCases)
    {
        CTervik_Send::STypeClassFormat out;
        EXPECT_EQ(CTervik_Send::TerSend_FormatTypeClassValue(c.pszNumber, c.chLetter, c.iLanguage, &out),
                  c.pszText)
            << c.pszNumber << " " << c.chLetter;
        EXPECT_EQ(out.iUnitCode, c.iUnitCode) << c.pszNumber << " " << c.chLetter;
        EXPECT_DOUBLE_EQ(out.dScale, c.dScale) << c.pszNumber << " " << c.chLetter;
        EXPECT_EQ(out.iDecimals, c.iDecimals) << c.pszNumber << " " << c.chLetter;
    }
    // An unknown letter gets its own text; a value that cannot be shown gives "n.a.".
    EXPECT_EQ(CTervik_Send::TerSend_FormatTypeClassValue("5", 'P', 0), "n.a. TypeClass Unkonwn");
    EXPECT_EQ(CTervik_Send::TerSend_FormatTypeClassValue("0.005", 'D', 0), "n.a.");
    EXPECT_EQ(CTervik_Send::TerSend_FormatTypeClassValue("-3", 'A', 0), "n.a.");
}

} // namespace
