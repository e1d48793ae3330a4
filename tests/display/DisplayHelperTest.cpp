/*
 * Checks how a number text becomes a display text with its unit, by driving CDisplayHelper through
 * FormatValue and FullScaleText and comparing whole strings. Text goes in together with a quantity
 * letter, or with none when the channel's settings supply it; the text comes back, and
 * SFormatDetails takes the parts. The language offset decides separators and some unit spellings,
 * so a test that depends on it sets it before formatting. The tables hold typical values next to
 * edge values.
 */
#include "display/DisplayHelper.h"
#include "base/ChannelRecord.h"
#include "base/LangStrings.h"

#include <gtest/gtest.h>

namespace
{

class DisplayHelperTest : public ::testing::Test
{
protected:
    // The language offset is set through a free function and outlives the test, so a test that
    // ends in French would otherwise hand its separators to the next one.
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }
};

struct SFormatCase
{
    const char* pszNumber;
    // The letter picks the family of units: 'D' runs through the N·m units, 'K' through the N
    // units, 'Y' through speeds.
    char chLetter;
    const char* pszGerman;
    // The marker is -2 because -1 is a real expected value: the MN·m row reports it.
    int iUnitIndex; // -2: not checked
    // Compared on its own, as it need not equal the digits shown: "3000 1/min" goes with 1.
    int iDecimals;
};

TEST_F(DisplayHelperTest, AutoRangingChoosesUnitFormatAndDecimalsByDecade)
{
    SetLanguageOffset(LANG_GERMAN);
    // Torques come in as cN·m, so 250 is 2.50 N·m and 150000 is 1.50 kN·m. Speeds come in per
    // minute, so 6 becomes 0.10 per second. Text without a number, a negative force and values
    // beyond either end of the ranges give "n.a.".
    const SFormatCase aCases[] = {
        {"5", 'D', "5,00 cN·m", 2, 2},
        {"1", 'D', "10,0 mN·m", 3, 1},
        {"0.01", 'D', "0,10 mN·m", 3, 2},
        {"0.1", 'D', "1,00 mN·m", 3, 2},
        {"10", 'D', "10,0 cN·m", 2, 1},
        {"250", 'D', "2,50 N·m", 1, 2},
        {"50000", 'D', "500,0 N·m", 1, 1},
        {"150000", 'D', "1,50 kN·m", 0, 2},
        {"5000000000", 'D', "50000 kN·m", 0, 0},
        {"20000000000", 'D', "200,0 MN·m", -1, 1},
        {"0.5", 'K', "500,0 mN", 0, 1},
        {"5", 'K', "5,00 N", 1, 2},
        {"500", 'K', "500,0 N", 1, 1},
        {"2000", 'K', "2,00 kN", 2, 2},
        {"3000000", 'K', "3,00 MN", 3, 2},
        {"3000000", 'W', "3,00 t", 3, 1},
        {"0.01", 'P', "0,0 W", 0, 2},
        {"0.05", 'P', "0,05 W", 0, 2},
        {"2500", 'P', "2,50 kW", 0, 2},
        {"2000000000", 'P', "2000 MW", 0, 0},
        {"20000000000", 'P', "n.a.", -2, 0},
        {"3000", 'Y', "3000 1/min", 0, 1},
        {"120", 'Y', "120,0 1/min", 0, 1},
        {"6", 'Y', "0,10 1/sek", 2, 2},
        {"2000000", 'Y', "n.a.", -2, 0},
        {"1.5", 'A', "1,50 V", 0, 2},
        {"2", 'S', "2,00 mA", 0, 2},
        {"2", 'd', "2,000 mV/V", 0, 3},
        {"21.5", 'T', "21,50 °C", 0, 2},
        {"123.4", 'X', "123 UKN", 0, 0},
        {"0.005", 'D', "n.a.", -2, 0},
        {"-3", 'K', "n.a.", -2, 0},
        {"abc", 'A', "n.a.", -2, 0},
        {"nan", 'W', "n.a.", -2, 0},
        {"12,5", 'A', "12,00 V", 0, 2}, // the comma ends the number
    };
    CDisplayHelper helper;
    for (const SFormatCase& c : aCases)
    {
        SFormatDetails details;
        // No row expects -9, so finding it afterwards proves that an "n.a." result wrote nothing
        // here.
        details.iDecimals = -9;
        const QString strText = helper.FormatValue(0, QString::fromLatin1(c.pszNumber), c.chLetter,
                                                   EFormatMode::AutoRange, &details);
        EXPECT_EQ(strText, QString::fromUtf8(c.pszGerman)) << c.pszNumber << " " << c.chLetter;
        if (c.iUnitIndex != -2)
        {
            EXPECT_EQ(details.iUnitIndex, c.iUnitIndex) << c.pszNumber << " " << c.chLetter;
            EXPECT_EQ(details.iDecimals, c.iDecimals) << c.pszNumber << " " << c.chLetter;
        }
        else
            EXPECT_EQ(details.iDecimals, -9) << "outputs untouched for " << c.pszNumber;
    }
}

TEST_F(DisplayHelperTest, SeparatorsAndUnitTextsFollowTheLanguage)
{
    CDisplayHelper helper;
    SFormatDetails details;
    SetLanguageOffset(LANG_ENGLISH);
    EXPECT_EQ(helper.FormatValue(0, "5", 'D', EFormatMode::AutoRange, &details), QStringLiteral("5.00 cN·m"));
    EXPECT_EQ(details.strNumber, QStringLiteral("5.00"));
    // The factor leads from the base unit to the shown one; 5 cN·m stays in cN·m, hence 1.
    EXPECT_DOUBLE_EQ(details.dFactor, 1.0);
    EXPECT_EQ(helper.FormatValue(0, "6", 'Y', EFormatMode::AutoRange), QStringLiteral("0.10 1/sec"));
    SetLanguageOffset(LANG_FRENCH);
    EXPECT_EQ(helper.FormatValue(0, "1.5", 'A', EFormatMode::AutoRange), QStringLiteral("1,50 v"));
    // In this mode a temperature's value is not shown: the 7 gives way to a fixed range text.
    EXPECT_EQ(helper.FormatValue(0, "7", 'T', EFormatMode::AutoRangeNoTemperature),
              QStringLiteral("[-200 °C; 860 °C]"));
}

// A sensor keeps its measuring range as a coded word in the quantity's base unit (cN·m for a
// torque); every page shows it in the unit its size asks for, whatever unit the channel measures in.
TEST_F(DisplayHelperTest, FullScaleWordsReadAsMeasuringRangesInTheirOwnUnit)
{
    SetLanguageOffset(LANG_GERMAN);
    const struct
    {
        // In these rows the last three hex digits read as a decimal d.dd and the first as a power
        // of ten: 0x3200 is 2.00 x 10^3 = 2000 cN·m, shown as 20,0 N·m.
        int32_t wFullScale;
        char chLetter;
        const char* pszGerman;
    } aCases[] = {
        {0x2500, 'D', "5,00 N·m"},                                 // 500 cN·m
        {0x3200, 'D', "20,0 N·m"},                                 // 2000 cN·m
        {0x0150, 'D', "1,50 cN·m"},                                // 1.50 cN·m
        {0x2500, 'Y', "500,0 1/min"},                              // a speed of 500 1/min
        {0x4200, 'Y', "20000 1/min"},                              // 20000 1/min
        {0x2500, 'K', "500,0 N"},                                  // 500 N
        {0x2500, 'T', "[-200 °C; 860 °C]"}, {0xFFFF, 'D', "n.a."}, // no range
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CDisplayHelper::FullScaleText(c.wFullScale, c.chLetter), QString::fromUtf8(c.pszGerman))
            << std::hex << c.wFullScale << " " << c.chLetter;

    // The parts the scaling dialog takes: the shown number, its unit and the unit's factor from the
    // base unit.
    SetLanguageOffset(LANG_ENGLISH);
    SFormatDetails details;
    EXPECT_EQ(CDisplayHelper::FullScaleText(0x2500, 'D', &details), QStringLiteral("5.00 N·m"));
    EXPECT_EQ(details.strNumber, QStringLiteral("5.00"));
    EXPECT_EQ(details.strUnit, QStringLiteral("N·m"));
    // 500 cN·m times 0.01 gives the 5.00 N·m shown.
    EXPECT_DOUBLE_EQ(details.dFactor, 0.01);
    // With AutoRange named, a temperature word reads as its number; the default mode gave the
    // fixed range text in the table above.
    EXPECT_EQ(CDisplayHelper::FullScaleText(0x2500, 'T', nullptr, EFormatMode::AutoRange),
              QStringLiteral("500.00 °C"));
}

TEST_F(DisplayHelperTest, PlainModeAppendsTheSelectedUnitWithoutReformatting)
{
    SChannelSettings settings;
    settings[CHANNEL_B].m_astrUnit[1] = QStringLiteral("N·m");
    // The index selects among the channel's unit texts, so it has to match the slot filled in the
    // line before.
    settings[CHANNEL_B].m_iUnitIndex = 1;
    CDisplayHelper helper;
    helper.SetChannelSettings(&settings);
    EXPECT_EQ(helper.FormatValue(CHANNEL_B, "12,50", std::nullopt, EFormatMode::Plain),
              QStringLiteral("12,50 N·m"));
    // A text of dashes comes back as it is, without the unit that the same channel adds to
    // "12,50".
    EXPECT_EQ(helper.FormatValue(CHANNEL_B, "---", std::nullopt, EFormatMode::Plain), QStringLiteral("---"));
    // CHANNEL_A was given no unit, so "n.a." takes the unit's place while the number stays.
    EXPECT_EQ(helper.FormatValue(CHANNEL_A, "1", std::nullopt, EFormatMode::Plain), QStringLiteral("1 n.a."));
    // Changed after the settings were handed over, and the next call must see it: the helper reads
    // the caller's object, which therefore has to outlive its use.
    settings[CHANNEL_B].m_chMeasurand = 'K';
    // Without a letter the channel's measurand decides, here 'K' for newtons.
    EXPECT_EQ(helper.FormatValue(CHANNEL_B, "5", std::nullopt, EFormatMode::AutoRange),
              QStringLiteral("5,00 N"));
}

} // namespace
