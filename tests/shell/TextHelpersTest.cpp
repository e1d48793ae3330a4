/*
 * Checks small text and byte helpers against tables of literal inputs and expected results. The
 * port tests pick a COM number out of a device name, classify a description and rewrite an
 * interface name in place; the byte tests write and re-read 32-bit big-endian values and turn a
 * code into a pulse count. The tests share no state, and the table loops print the failing input
 * so that a bad row can be found.
 */
#include "base/ByteHelpers.h"
#include "base/LangStrings.h"
#include "base/PortNames.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

TEST(PortNamesTest, ExtractComPortNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"USB Serial Port [COM12]", "12"},
        {"COM3", "3"},            // no bracket: the whole name
        {"Port [a] [COM7]", "7"}, // the last bracket counts
        {"Serial [com3]", ""},    // exact case only
        {"Serial (COM4)", ""},    // no bracket and not starting with COM
        {"[COMx]", ""},
        {"", ""},
    };
    for (const auto& [pszName, pszNumber] : cases)
        EXPECT_EQ(ExtractComPortNumber(pszName), pszNumber) << pszName;
}

TEST(PortNamesTest, ClassifyAndAdjustInterfaceNames)
{
    // The match is case-sensitive and wants lower-case text: the Lantronix description in mixed
    // case falls through to the error text, so a caller has to lower-case it first.
    EXPECT_EQ(ClassifyPortDescription("tervik usb interface"), "tervik usb");
    EXPECT_EQ(ClassifyPortDescription("lantronix cpr port (com5)"), "lantronix cpr port");
    EXPECT_EQ(ClassifyPortDescription("Lantronix CPR Port"), "(!)ERROR UNKNOWN PORT! THIS IS IMPOSSIBLE");

    const struct
    {
        const char* pszDescription;
        int iLanguage;
        const char* pszName;
        const char* pszExpected;
    } cases[] = {
        {"Tervik USB", LANG_GERMAN, "HB-USB", "HB-RS485"},
        {"Lantronix CPR Port", LANG_ENGLISH, "HB-USB", "HB-ETH"}, // description compared lower-cased
        {"Lantronix CPR Port", 4000, "HB-RS485 x", "HB-ETH x"},
        {"Lantronix CPR Port", LANG_FRENCH, "TMS", "TMS"},
        {"Lantronix CPR Port", 500, "HB-USB", "HB-USB"}, // no known language: unchanged
    };
    for (const auto& c : cases)
    {
        // A fresh copy per row, because AdjustInterfaceName edits the string it is given and
        // leaves its result there.
        QString strName = c.pszName;
        AdjustInterfaceName(c.pszDescription, c.iLanguage, strName);
        EXPECT_EQ(strName, c.pszExpected) << c.pszDescription << " " << c.pszName;
    }
}

TEST(ByteHelpersTest, BigEndianRoundTrips)
{
    const struct
    {
        std::int64_t llIn;
        std::array<std::uint8_t, 4> abyBytes;
        std::int64_t llBack;
    } cases[] = {
        {0x12345678, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {0x80000000LL, {0x80, 0x00, 0x00, 0x00}, -2147483648LL}, // read back sign-extended
        {0x1FFFFFFFFLL, {0xFF, 0xFF, 0xFF, 0xFF}, -1},           // only the low 32 bits are written
    };
    for (const auto& c : cases)
    {
        std::array<std::uint8_t, 4> abyOut{};
        PutBigEndian32(c.llIn, abyOut.data());
        EXPECT_EQ(abyOut, c.abyBytes) << c.llIn;
        EXPECT_EQ(GetBigEndian32(abyOut.data()), c.llBack) << c.llIn;
    }
}

TEST(ByteHelpersTest, PulseCounts)
{
    // The last two rows fit a lookup on the low byte alone: 256 is cut to 0 and gives -1 as code 0
    // does, while -1 becomes 255 and gives 1000.
    const std::pair<int, int> cases[] = {{0, -1},    {1, 6},      {2, 30},   {3, 60},   {4, 90},
                                         {5, 120},   {6, 180},    {7, 360},  {8, 720},  {9, 1000},
                                         {20, 1000}, {255, 1000}, {256, -1}, {-1, 1000}};
    for (const auto& [iCode, iPulses] : cases)
        EXPECT_EQ(PulseCountFromIndex(iCode), iPulses) << iCode;
}

} // namespace
