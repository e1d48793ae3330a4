#include "base/NumberText.h"
#include "base/LangStrings.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace
{

class NumberTextTest : public ::testing::Test
{
protected:
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }
};

struct SFormatCase
{
    int iOffset; // current language offset
    double dValue;
    int iDecimals;
    int iLanguage;
    const char* pszExpected;
};

const SFormatCase kFormatCases[] = {
    {LANG_ENGLISH, 1234.5, 2, -1, "1234.50"},
    {LANG_GERMAN, 1234.5, 2, -1, "1234,50"},
    {LANG_FRENCH, 1234.5, 2, -1, "1234,50"},
    {LANG_SPANISH, 1234.5, 2, -1, "1234,50"},
    {LANG_GERMAN, 1234.5, 2, LANG_ENGLISH, "1234.50"}, // an explicit language beats the offset
    {LANG_ENGLISH, 1234.5, 2, LANG_GERMAN, "1234,50"},
    {LANG_GERMAN, 2.5, 0, -1, "2"},                // round half to even, as printf does
    {LANG_GERMAN, 1.0 / 3.0, 12, -1, "0,3333333"}, // at most 7 decimals
    {LANG_GERMAN, 7.25, -3, -1, "7"},
    {LANG_GERMAN, -0.004, 2, -1, "0,00"}, // no minus sign on a zero
    {LANG_ENGLISH, -0.004, 2, -1, "0.00"},
    {LANG_GERMAN, -0.0004, 3, -1, "0,000"},
    {LANG_GERMAN, -0.006, 2, -1, "-0,01"},
    {LANG_GERMAN, -0.0, 1, -1, "0,0"},
    {LANG_GERMAN, -12.0, 0, -1, "-12"},
    {LANG_GERMAN, 1e20, 1, 555, "100000000000000000000.0"}, // an unknown language keeps the point
};

void ExpectFormatCases()
{
    for (const auto& c : kFormatCases)
    {
        SetLanguageOffset(c.iOffset);
        QString strText = "old";
        EXPECT_EQ(FormatNumber(strText, c.dValue, c.iDecimals, c.iLanguage), c.pszExpected)
            << c.dValue << " offset " << c.iOffset;
        EXPECT_EQ(strText, c.pszExpected);
    }
}

TEST_F(NumberTextTest, FormatNumber)
{
    ExpectFormatCases();
}

TEST_F(NumberTextTest, LocalizeDecimalSeparator)
{
    const struct
    {
        const char* pszIn;
        int iLanguage;
        const char* pszOut;
    } cases[] = {
        {"1.5;2.5", LANG_GERMAN, "1,5;2,5"},
        {"1.5", LANG_FRENCH, "1,5"},
        {"1.5", LANG_SPANISH, "1,5"},
        {"1.5", 4000, "1,5"},
        {"1,5,6", LANG_ENGLISH, "1.5.6"},
        {"1.5,6", 5000, "1.5,6"},
        {"", LANG_GERMAN, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalizeDecimalSeparator(c.pszIn, c.iLanguage), c.pszOut) << c.pszIn << " " << c.iLanguage;
    SetLanguageOffset(LANG_ENGLISH);
    EXPECT_EQ(LocalizeDecimalSeparator("2,5", -1), "2.5");
}

void ExpectReadCases()
{
    const struct
    {
        const char* pszText;
        double dValue;
        int iDecimals;
    } cases[] = {
        {"3,14159", 3.14159, 5},
        {"3.14159", 3.14159, 5},
        {"1,234567890", 1.23456789, 7},
        {",5", 0.0, 0}, // a leading comma is kept, so nothing can be read
        {".5", 0.5, 1},
        {"", 0.0, 0},
        {"12", 12.0, 0},
        {"-2,50", -2.5, 2},
        {"+7", 7.0, 0},
        {"  4,5x", 4.5, 2}, // leading blanks skipped, reading stops at the first foreign character
        {"1,2,3", 1.2, 3},
        {"abc", 0.0, 0},
        {"1e999", HUGE_VAL, 0},
        {"-1e999", -HUGE_VAL, 0},
        {"1e-999", 0.0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(ReadNumberText(c.pszText), c.dValue) << c.pszText;
        EXPECT_EQ(CountDecimals(c.pszText), c.iDecimals) << c.pszText;
    }
}

TEST_F(NumberTextTest, ReadsTypedNumberTexts)
{
    ExpectReadCases();
}

TEST_F(NumberTextTest, RoundToDecimals)
{
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.346, 2), 2.35);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-2.5, 0), -2.0); // floor(x + 0.5): halves go up
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.23456789, 15), 1.23456789);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.346, 16), 2.346);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.346, -1), 2.346);
}

TEST_F(NumberTextTest, Integers)
{
    EXPECT_EQ(IntToString(-42), "-42");
}

// The number texts must not follow the process locale: a German locale would make printf and
// strtod use a decimal comma and break both the English texts and the reading of typed numbers.
TEST_F(NumberTextTest, SameTextsUnderAGermanProcessLocale)
{
    const std::string strSaved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is missing; run scripts/setup.sh";
    char acProbe[16];
    std::snprintf(acProbe, sizeof acProbe, "%.1f", 1.5);
    EXPECT_STREQ(acProbe, "1,5") << "the German locale is not in effect";

    ExpectFormatCases();
    ExpectReadCases();
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.346, 2), 2.35);
    EXPECT_EQ(LocalizeDecimalSeparator("1,5", LANG_ENGLISH), "1.5");

    std::setlocale(LC_ALL, strSaved.c_str());
}

} // namespace
