/*
 * Runs the codec's small conversions against tables of inputs and expected results: the six-bit
 * text alphabet, multi-byte fields, single-bit copies and the code tables of the protocol. Outputs
 * are preloaded with values the tables do not expect, such as 0xAA or 99, so a call that leaves
 * its output alone shows up. The conversions are called as static functions, except the bit copy
 * and the rate index, which run on a codec object. The rate code is state kept in that object, so
 * the order of calls matters in its test.
 */
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Codes run a-z as 0 to 25, A-Z as 26 to 51, digits as 52 to 61 and the space as 62. Code 63 is
// both the question mark and the substitute for characters outside the alphabet, so '-' comes back
// as '?' after a round trip.
TEST(Alphabet, CharactersAndSixBitCodes)
{
    struct Case
    {
        char c;
        uint8_t byCode;
    } const cases[] = {{'a', 0},  {'z', 25}, {'A', 26}, {'Z', 51},  {'0', 52},   {'9', 61},
                       {' ', 62}, {'?', 63}, {'-', 63}, {'\0', 63}, {'\xE4', 63}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CTervik_Send::TerSend_TextCharToCode(c.c), c.byCode) << int(c.c);
    }
    // Going from code to character and back must return the same code for all 64 values, which
    // also proves that no two codes share a character.
    for (unsigned u = 0; u < 64; ++u)
    {
        EXPECT_EQ(CTervik_Send::TerSend_TextCharToCode(CTervik_Send::TerSend_TextCodeToChar(u)), u);
    }
    EXPECT_EQ(CTervik_Send::TerSend_TextCodeToChar(62), ' ');
    // Numbers past the six-bit range become '?' and do not wrap: 64 does not turn into 'a', the
    // character of code 0.
    EXPECT_EQ(CTervik_Send::TerSend_TextCodeToChar(64), '?');
    EXPECT_EQ(CTervik_Send::TerSend_TextCodeToChar(255), '?');
}

// Reading accepts 0x80 0x00 as -32768, but the signed writer refuses that value, so its range is
// -32767 to 32767. The two writers also fail differently: the signed one leaves both bytes as they
// were, the unsigned one stores 0x80 0x00. A caller has to look at the returned flag, not at the
// bytes.
TEST(ByteHelpers, SixteenBitFieldsMostSignificantFirst)
{
    EXPECT_EQ(CTervik_Send::TerSend_GetS16(0x80, 0x00), -32768);
    EXPECT_EQ(CTervik_Send::TerSend_GetS16(0xFF, 0xFE), -2);
    EXPECT_EQ(CTervik_Send::TerSend_GetU16(0xFF, 0xFE), 0xFFFE);

    struct Case
    {
        int64_t iValue;
        bool bSigned;
        bool bResult;
        uint8_t byHigh, byLow; // 0xAA 0xAA: untouched
    } const cases[] = {
        {-1, true, true, 0xFF, 0xFF},      {-32767, true, true, 0x80, 0x01},
        {32767, true, true, 0x7F, 0xFF},   {-32768, true, false, 0xAA, 0xAA},
        {32768, true, false, 0xAA, 0xAA},  {0, false, true, 0x00, 0x00},
        {65535, false, true, 0xFF, 0xFF},  {65536, false, false, 0x80, 0x00},
        {70000, false, false, 0x80, 0x00}, {-1, false, false, 0x80, 0x00},
    };
    for (const Case& c : cases)
    {
        uint8_t byHigh = 0xAA;
        uint8_t byLow = 0xAA;
        // The unsigned writer gets the 64-bit value uncut, so 65536 and -1 reach its range check
        // instead of wrapping to 0 and 65535.
        const bool bResult = c.bSigned
                                 ? CTervik_Send::TerSend_PutS16(static_cast<int>(c.iValue), &byHigh, &byLow)
                                 : CTervik_Send::TerSend_PutU16(c.iValue, &byHigh, &byLow);
        EXPECT_EQ(bResult, c.bResult) << c.iValue;
        EXPECT_EQ(byHigh, c.byHigh) << c.iValue;
        EXPECT_EQ(byLow, c.byLow) << c.iValue;
    }

    uint8_t aby[4];
    // The value needs 33 bits; the leading 1 is dropped and the low 32 bits, 0x23456789, are
    // stored with the highest byte first.
    CTervik_Send::TerSend_PutU32(0x123456789ull, aby);
    EXPECT_EQ(aby[0], 0x23);
    EXPECT_EQ(aby[1], 0x45);
    EXPECT_EQ(aby[2], 0x67);
    EXPECT_EQ(aby[3], 0x89);
}

TEST(ByteHelpers, CopyBitSetsAndClearsOnlyTheTargetBit)
{
    CTervik_Send codec;
    const uint8_t bySource = 0x10;
    uint8_t byTarget = 0x00;
    // Bit 4 of 0x10 is set, so bit 5 of the empty target is set, giving 0x20. Bit 0 of the source
    // is clear, so the next copy clears bit 7 of 0xFF and gives 0x7F.
    EXPECT_TRUE(codec.TerSend_CopyBit(&byTarget, 5, &bySource, 4));
    EXPECT_EQ(byTarget, 0x20);
    byTarget = 0xFF;
    EXPECT_TRUE(codec.TerSend_CopyBit(&byTarget, 7, &bySource, 0));
    EXPECT_EQ(byTarget, 0x7F);
    // Bit numbers run from 0 to 7; with 8 the call fails and the target keeps its value.
    EXPECT_FALSE(codec.TerSend_CopyBit(&byTarget, 8, &bySource, 0));
    EXPECT_EQ(byTarget, 0x7F);
}

// An unlisted code falls back to 3.0, the same value as code 40. The "(def)" prefix and index -1
// are what tell the two apart.
TEST(CodeTables, AccuracyClasses)
{
    struct Case
    {
        int iCode;
        const char* text;
        int iIndex;
        double dValue;
    } const cases[] = {{40, "3.0", 0, 3.0},       {60, "2.0", 1, 2.0},         {80, "1.0", 2, 1.0},
                       {100, "0.5", 3, 0.5},      {120, "0.3", 4, 0.3},        {140, "0.25", 5, 0.25},
                       {160, "0.2", 6, 0.2},      {180, "0.15", 7, 0.15},      {200, "0.1", 8, 0.1},
                       {220, "0.05", 9, 0.05},    {255, "(def) 3.0", -1, 3.0}, {0, "(def) 3.0", -1, 3.0},
                       {41, "(def) 3.0", -1, 3.0}};
    for (const Case& c : cases)
    {
        std::string text;
        int iIndex = 99;
        double dValue = -1;
        CTervik_Send::TerSend_AccuracyClassText(text, c.iCode, &iIndex, &dValue);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(iIndex, c.iIndex);
        EXPECT_EQ(dValue, c.dValue);
    }
    std::string text;
    // Index and value are optional outputs; null pointers still give the text.
    CTervik_Send::TerSend_AccuracyClassText(text, 100, nullptr, nullptr);
    EXPECT_EQ(text, "0.5");
}

// Here an unlisted code falls back to 60 pulses with no mark in the text. Index -2 alone separates
// it from code 3, which really means 60.
TEST(CodeTables, PulseCodes)
{
    struct Case
    {
        int iCode;
        const char* text;
        int iIndex;
        int iPulses;
    } const cases[] = {{1, "6", 0, 6},        {2, "30", 1, 30},   {3, "60", 2, 60},   {4, "90", 3, 90},
                       {5, "120", 4, 120},    {6, "180", 5, 180}, {7, "360", 6, 360}, {8, "720", 7, 720},
                       {20, "1000", 8, 1000}, {0, "60", -2, 60},  {9, "60", -2, 60},  {255, "60", -2, 60}};
    for (const Case& c : cases)
    {
        std::string text;
        int iIndex = 99;
        int iPulses = -1;
        CTervik_Send::TerSend_PulseCount(text, c.iCode, &iIndex, &iPulses);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(iIndex, c.iIndex);
        EXPECT_EQ(iPulses, c.iPulses);
    }
}

// Upper bounds belong to their step: 30 Hz is code 0, 31 Hz is code 1. Converting back gives the
// step's nominal frequency, so 31 Hz returns as 300 Hz. Above 65536 and for unknown codes the
// lowest step is used.
TEST(CodeTables, LowPassFilterCodes)
{
    const std::pair<int64_t, int> toCode[] = {{-5, 0},  {0, 0},    {30, 0},   {31, 1},    {300, 1},
                                              {301, 2}, {1000, 2}, {1001, 3}, {65536, 3}, {65537, 0}};
    for (const auto& [iHz, iCode] : toCode)
    {
        EXPECT_EQ(CTervik_Send::TerSend_FilterToCode(iHz), iCode) << iHz;
    }
    const std::pair<int, int> toHz[] = {{0, 30}, {1, 300}, {2, 1000}, {3, 3000}, {4, 30}, {-1, 30}};
    for (const auto& [iCode, iHz] : toHz)
    {
        EXPECT_EQ(CTervik_Send::TerSend_CodeToFilter(iCode), iHz) << iCode;
    }
}

TEST(CodeTables, RateIndexSetsTheStartMeasuringRateCode)
{
    const uint8_t abyCodes[] = {1, 2, 4, 5, 10, 20, 25, 27, 50, 100, 151, 200, 250};
    CTervik_Send codec;
    EXPECT_EQ(codec.TerSend_GetRateCode(), 25);
    for (int i = 0; i < 13; ++i)
    {
        codec.TerSend_SetRateIndex(i);
        EXPECT_EQ(codec.TerSend_GetRateCode(), abyCodes[i]) << i;
    }
    // An index outside 0 to 12 is ignored. The loop ended with index 12, so code 250 must remain
    // after both calls.
    codec.TerSend_SetRateIndex(13);
    EXPECT_EQ(codec.TerSend_GetRateCode(), 250);
    codec.TerSend_SetRateIndex(-1);
    EXPECT_EQ(codec.TerSend_GetRateCode(), 250);
}

// Upper and lower case differ: 'd' is 0 while 'D' is 3, and 'A' is 1 while 'a' is unknown and
// gives -1.
TEST(CodeTables, QuantityLetters)
{
    const std::pair<char, int> cases[] = {{'d', 0}, {'A', 1}, {'S', 2}, {'D', 3},   {'K', 4},  {'W', 5},
                                          {'X', 6}, {'T', 7}, {'Y', 8}, {'P', 100}, {'a', -1}, {'\0', -1}};
    for (const auto& [c, iIndex] : cases)
    {
        EXPECT_EQ(CTervik_Send::TerSend_QuantityIndex(c), iIndex) << c;
    }
}

TEST(CodeTables, SensorErrorNames)
{
    const std::pair<int, const char*> cases[] = {
        {0, "ERROR_OK"},
        {2, "ERROR_WATCHDOG"},
        {18, "ERROR_ROTOR_NOBLOCK"},
        {45, "ERROR_CANT_OVERWR"},
        {61, "ERROR_ANGLE_OVERFLOW"},
        {1, "ERROR_NOT_AVAILABLE DEFUALT ZWEIG nicht auskodiert 23435153164444"},
        {255, "ERROR_NOT_AVAILABLE DEFUALT ZWEIG nicht auskodiert 23435153164444"},
    };
    for (const auto& [iCode, name] : cases)
    {
        std::string text;
        CTervik_Send::TerSend_ErrorName(text, iCode);
        EXPECT_EQ(text, name);
    }
}
} // namespace
