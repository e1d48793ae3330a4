#include "protocol/Cp1252.h"

#include <gtest/gtest.h>

namespace
{
TEST(Cp1252, ConvertsBlockTextsBothWays)
{
    struct Case
    {
        std::string bytes;
        std::string utf8;
    } const cases[] = {
        {"Nm", "Nm"},
        {"Gr\xFC\xDF", "Gr\xC3\xBC\xC3\x9F"}, // Grüß
        {"\xB5m/m", "\xC2\xB5m/m"},           // µm/m
        {"\xB0"
         "C",
         "\xC2\xB0"
         "C"},                                            // °C
        {"\x80", "\xE2\x82\xAC"},                         // euro sign from the 0x80 row
        {"\xB4", "\xC2\xB4"},                             // acute accent
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // a zero byte is a character, not an end
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Cp1252::ToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(Cp1252::FromUtf8(c.utf8), c.bytes);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
    {
        all.push_back(static_cast<char>(i));
    }
    EXPECT_EQ(Cp1252::FromUtf8(Cp1252::ToUtf8(all)), all);
}

TEST(Cp1252, UnmappableAndMalformedInputBecomesTheReplacement)
{
    struct Case
    {
        std::string utf8;
        std::string bytes;
    } const cases[] = {
        {"\xE6\x97\xA5", "?"},       // a character outside the code page
        {"\xF0\x9F\x98\x80x", "?x"}, // four-byte sequence
        {"a\xC3", "a?"},             // truncated sequence at the end
        {"\xC3(", "?("},             // broken continuation
        {"\xC0\xAF", "?"},           // overlong form
        {"\xFF", "?"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Cp1252::FromUtf8(c.utf8), c.bytes);
    }
    EXPECT_EQ(Cp1252::FromUtf8("\xE6\x97\xA5", '_'), "_");
}
} // namespace
