/*
 * Checks the readable texts the codec builds from version words, stator ids, times and raw reply
 * bytes, and the fields it decodes on the way. Times reach the formatter either as a filled
 * SLocalTime, as seconds since 1970, or as four stamp bytes inside a reply; the last two depend on
 * the time zone, which the DateText fixture sets before each of its tests. Status replies come
 * from one sample cut to different lengths, which shows how many bytes the decoder needs and what
 * it leaves alone when they are absent.
 */
#include "protocol/TervikSend.h"
#include "tests/protocol/BlockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
// The lower three hex digits are read as decimal digits and the top digit places the decimal
// point: the value is those digits times ten to the power of (top digit - 2). So 0x1225 is 225 /
// 10 = 22.5, 0x4200 is 200 * 100 = 20000 and 0x7001 is 1 * 100000. Trailing zeros after the point
// and leading zeros are dropped. The word 0xFFFF gives an empty text and the value 0.
TEST(VersionText, WordsAndTheirFullScaleValues)
{
    struct Case
    {
        uint32_t uWord;
        const char* text;
        double dValue;
    } const cases[] = {
        {0x0123, "1.23", 1.23},
        {0x1250, "25", 25.0},
        {0x1225, "22.5", 22.5},
        {0x2500, "500", 500.0},
        {0x3100, "1000", 1000.0},
        {0x4200, "20000", 20000.0},
        {0x2000, "0", 0.0},
        {0x0005, "0.05", 0.05},
        {0x3123, "1230", 1230.0},
        {0x5001, "1000", 1000.0},
        {0x0000, "0", 0.0},
        {0x4000, "0", 0.0},
        {0xFFFF, "", 0.0},
        {0x7001, "100000", 100000.0},
        // Hexadecimal letters: the text reads as a number up to the first letter.
        {0x21A0, "1a0", 1.0},
        {0x0ABC, "a.bc", 0.0},
        {0x5A00, "a00000", 0.0},
        {0xFFFE, "ffe0000000000000", 0.0},
    };
    for (const Case& c : cases)
    {
        // The old content must be replaced even where the result is empty, as for 0xFFFF.
        std::string text = "old";
        EXPECT_EQ(CTervik_Send::TerSend_VersionText(text, c.uWord), 0);
        EXPECT_EQ(text, c.text) << std::hex << c.uWord;
        EXPECT_EQ(CTervik_Send::TerSend_FullScaleValue(c.uWord), c.dValue) << std::hex << c.uWord;
    }
}

// The last argument is the language offset: 1000 selects English, while 0, 2000 and 3000 give the
// German wording. For id 5 the name also depends on kind and revision: kind 0 is HB-USB, and kind
// 1 is PXA-USB at revision 5, PXA-USB2 at 6 and 12, and PXA-USB3 at 13. The digital input adds its
// suffix to the PXA-USB2 names but not to HB-USB. Ids without a name get a fallback text that
// carries the number.
TEST(StatorTypeName, GermanForGermanFrenchAndSpanishOffsets)
{
    struct Case
    {
        int iId, iRev, iKind;
        bool bDigitalInput;
        int iOffset;
        const char* text;
    } const cases[] = {
        {1, 0, 0, false, 0, "unbekannt"},
        {2, 0, 0, false, 1000, "unknown"},
        {3, 0, 0, false, 0, "MX-VELD"},
        {4, 0, 0, false, 1000, "MX-RS485"},
        {5, 9, 0, true, 0, "HB-USB"},
        {5, 5, 1, false, 0, "PXA-USB"},
        {5, 6, 1, true, 0, "PXA-USB2 mit Digitaleingang"},
        {5, 12, 1, true, 1000, "PXA-USB2 with digital input"},
        {5, 13, 1, false, 1000, "PXA-USB3"},
        {6, 0, 0, false, 0, "MXK-DSP"},
        {7, 0, 0, false, 0, "MX-USB"},
        {8, 0, 0, false, 0, "RS485 Speicher"},
        {8, 0, 0, false, 1000, "RS485 memory"},
        {9, 0, 0, false, 1000, "Quadrature Encoder"},
        {12, 0, 0, false, 0, "MX-USB"},
        {12, 0, 0, false, 1000, "n.a. [Stator Typ 12]X-322421"},
        {12, 0, 0, false, 2000, "MX-USB"},
        {12, 0, 0, false, 3000, "MX-USB"},
        {17, 0, 0, false, 0, "Quadrature Generator"},
        {0, 0, 0, false, 0, "n.a. [Stator Typ 0]X-322421"},
        {200, 0, 0, false, 1000, "n.a. [Stator Typ 200]X-322421"},
    };
    for (const Case& c : cases)
    {
        std::string text;
        CTervik_Send::TerSend_StatorTypeName(text, c.iId, c.iRev, c.iKind, c.bDigitalInput, c.iOffset);
        EXPECT_EQ(text, c.text) << c.iId << " " << c.iOffset;
    }
}

// Block time stamps are shown in local time; the tests fix the zone.
class DateText : public ::testing::Test
{
protected:
    // A test that converts seconds to local time has to use this fixture, since the expected hours
    // hold in the Berlin zone and not in others.
    void SetUp() override { UseBerlinTime(); }
};

// Year and month are given as written in a calendar, so March is 3 and not 2 as in std::tm.
// Weekday, day of the year and the summer time flag are not filled here.
SLocalTime Local(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
{
    SLocalTime t;
    t.iYear = iYear;
    t.iMonth = iMonth;
    t.iDay = iDay;
    t.iHour = iHour;
    t.iMinute = iMinute;
    t.iSecond = iSecond;
    return t;
}

// The accepted limits are inclusive: years 1970 to 3000, hours up to 24, minutes and seconds up to
// 60. That is why 24:60:60 is printed as given while 25 hours or 61 seconds fail. With offset 1000
// the clock has twelve hours, so hour 0 is shown as 12 AM and hour 14 as 02 PM.
TEST_F(DateText, FormatsGivenLocalTimes)
{
    struct Case
    {
        SLocalTime t;
        int iLanguage;
        const char* text;
    } const cases[] = {
        {Local(2019, 3, 5, 14, 7, 9), 0, "05.03.2019 14:07:09 Uhr"},
        {Local(2019, 3, 5, 14, 7, 9), 2000, "05.03.2019 14:07:09 Uhr"},
        {Local(2019, 3, 5, 14, 7, 9), 6, "2019/03/05 14:07:09"},
        {Local(2019, 3, 5, 14, 7, 9), 1000, "03/05/2019 02:07:09 PM"},
        {Local(2019, 3, 5, 0, 7, 9), 1000, "03/05/2019 12:07:09 AM"},
        {Local(1970, 1, 1, 0, 0, 0), 0, "01.01.1970 00:00:00 Uhr"},
        {Local(3000, 12, 31, 24, 60, 60), 0, "31.12.3000 24:60:60 Uhr"},
        {Local(2019, 13, 5, 14, 7, 9), 0, "ERROR DATE TIME"},
        {Local(2019, 0, 5, 14, 7, 9), 0, "ERROR DATE TIME"},
        {Local(2019, 3, 0, 14, 7, 9), 0, "ERROR DATE TIME"},
        {Local(2019, 3, 32, 14, 7, 9), 0, "ERROR DATE TIME"},
        {Local(2019, 3, 5, 25, 7, 9), 0, "ERROR DATE TIME"},
        {Local(2019, 3, 5, 14, 61, 9), 0, "ERROR DATE TIME"},
        {Local(2019, 3, 5, 14, 7, 61), 0, "ERROR DATE TIME"},
        {Local(1969, 12, 31, 23, 0, 0), 0, "ERROR DATE TIME"},
        {Local(3001, 1, 1, 0, 0, 0), 0, "ERROR DATE TIME"},
    };
    for (const Case& c : cases)
    {
        // With a null time pointer the last argument is the input; with a time given it receives
        // the converted result. It therefore points to a changeable object, and the constant table
        // entry has to be copied.
        SLocalTime t = c.t;
        std::string text;
        std::string dateText;
        const bool bValid = CTervik_Send::TerSend_DateTimeText(text, c.iLanguage, &dateText, nullptr, &t);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(dateText, c.text);
        EXPECT_EQ(bValid, std::string(c.text) != "ERROR DATE TIME");
    }
    std::string text;
    // With neither a time nor a local time there is nothing to format, which counts as an invalid
    // date and still sets the text.
    EXPECT_FALSE(CTervik_Send::TerSend_DateTimeText(text, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(text, "ERROR DATE TIME");
}

// Berlin is one hour ahead of UTC in winter and two in summer. The second case crosses midnight
// and the end of the month, so day and month must be carried along with the hour.
TEST_F(DateText, ConvertsTimesToLocalTimeWithSummerTime)
{
    struct Case
    {
        int64_t iTime;
        const char* text;
        int iDst;
    } const cases[] = {
        {1551791229, "05.03.2019 14:07:09 Uhr", 0}, // 13:07:09 UTC in winter
        {1625092205, "01.07.2021 00:30:05 Uhr", 1}, // 22:30:05 UTC the day before, in summer
    };
    for (const Case& c : cases)
    {
        SLocalTime t;
        std::string text;
        EXPECT_TRUE(CTervik_Send::TerSend_DateTimeText(text, 0, nullptr, &c.iTime, &t));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(t.iDst, c.iDst);
    }
}

TEST_F(DateText, BlockTimeStampFromFrameBytes7To10)
{
    // The stamp is stored with its highest byte first: 60 DC F0 6D is 0x60DCF06D, or 1625092205
    // seconds. The remaining bytes of the reply stay zero.
    std::string reply(40, '\0');
    reply[7] = '\x60';
    reply[8] = '\xDC';
    reply[9] = '\xF0';
    reply[10] = '\x6D';
    int64_t iTime = 0;
    SLocalTime t;
    std::string text;
    uint32_t uRaw = 0;
    ASSERT_TRUE(CTervik_Send::TerSend_BlockDateText(reply, &iTime, &t, &text, &uRaw));
    EXPECT_EQ(uRaw, 0x60DCF06Du);
    EXPECT_EQ(iTime, 1625092205);
    EXPECT_EQ(text, "01.07.2021 00:30:05 Uhr");
    EXPECT_EQ(t.iYear, 2021);
    EXPECT_EQ(t.iMonth, 7);
    EXPECT_EQ(t.iDay, 1);
    // Weekdays count from Sunday as 0, so Thursday is 4. The day of the year also starts at 0:
    // January to June have 181 days in 2021, which makes 1 July number 181.
    EXPECT_EQ(t.iWeekDay, 4);
    EXPECT_EQ(t.iYearDay, 181);

    // Stamps above 2^31 stay unsigned: 0xFFFFFFFF is in the year 2106.
    reply[7] = reply[8] = reply[9] = reply[10] = '\xFF';
    ASSERT_TRUE(CTervik_Send::TerSend_BlockDateText(reply, &iTime, nullptr, &text, nullptr));
    EXPECT_EQ(iTime, 4294967295LL);
    EXPECT_EQ(text, "07.02.2106 07:28:15 Uhr");

    // Ten bytes end at index 9, one short of the last stamp byte, so the block is refused.
    EXPECT_FALSE(CTervik_Send::TerSend_BlockDateText(reply.substr(0, 10), &iTime, nullptr, &text, nullptr));
}

std::string StatusReply(size_t nSize)
{
    // The bytes are listed singly because a string built from a plain literal would end at the
    // first zero byte. The watchdog value 0x2A lies at index 18, behind seven zeros.
    std::string reply = {'\x02', 'B', '\xFF', '\x03', '\x0E', '\x00', '\xF7', '\x05', '\x0D', '\x85', '\x8C',
                         0,      0,   0,      0,      0,      0,      0,      '\x2A', '\x11', '\x22'};
    return reply.substr(0, nSize);
}

TEST(StatusLong, DecodesTheFieldsAndTheWatchdogOnlyWhenPresent)
{
    SStatusLong s;
    std::string description;
    ASSERT_TRUE(CTervik_Send::TerSend_DecodeStatusLong(StatusReply(21), s, &description));
    EXPECT_EQ(s.byAddress, 3);
    EXPECT_EQ(s.byOk, 0);
    // Byte 6 packs several fields. The calibration kind matches its low two bits: 0xF7 gives 3 and
    // the 0x02 used further down gives 2.
    EXPECT_EQ(s.byCalibrationKind, 3);
    EXPECT_EQ(s.byUserCalibration, 1);
    EXPECT_EQ(s.bySupportInfo, 1);
    EXPECT_EQ(s.byDigitalInput, 1);
    EXPECT_EQ(s.byDeviceKind, 1);
    EXPECT_EQ(s.byVersion, 1);
    EXPECT_EQ(s.byStatorId, 5);
    EXPECT_EQ(s.byStatorRev, 13);
    EXPECT_EQ(s.byRotorId, 5);   // bit 7 ignored
    EXPECT_EQ(s.byRotorRev, 12); // bit 7 ignored
    EXPECT_TRUE(s.bWatchdogPresent);
    EXPECT_EQ(s.byWatchdog, 0x2A);
    EXPECT_NE(description.find("Watchdog 42"), std::string::npos);

    std::string reply = StatusReply(21);
    reply[6] = '\x02';
    // The structure still holds the ones from the first reply, so the zeros below prove that the
    // flags are written again and not merely set when present. The description may be null.
    ASSERT_TRUE(CTervik_Send::TerSend_DecodeStatusLong(reply, s, nullptr));
    EXPECT_EQ(s.byCalibrationKind, 2);
    EXPECT_EQ(s.byUserCalibration, 0);
    EXPECT_EQ(s.bySupportInfo, 0);
    EXPECT_EQ(s.byDigitalInput, 0);
    EXPECT_EQ(s.byDeviceKind, 0);
    EXPECT_EQ(s.byVersion, 0);

    // 18 bytes end before the watchdog byte: decoded, the watchdog keeps its value.
    s.byWatchdog = 7;
    ASSERT_TRUE(CTervik_Send::TerSend_DecodeStatusLong(StatusReply(18), s, &description));
    EXPECT_FALSE(s.bWatchdogPresent);
    EXPECT_EQ(s.byWatchdog, 7);
    EXPECT_EQ(description.find("Watchdog"), std::string::npos);
    // Nineteen bytes are the shortest reply that includes index 18, the watchdog byte.
    ASSERT_TRUE(CTervik_Send::TerSend_DecodeStatusLong(StatusReply(19), s, nullptr));
    EXPECT_EQ(s.byWatchdog, 0x2A);

    // The value 99 marks the structure: a reply of 17 bytes must be refused before a field such as
    // the stator id is overwritten.
    s.byStatorId = 99;
    EXPECT_FALSE(CTervik_Send::TerSend_DecodeStatusLong(StatusReply(17), s, &description));
    EXPECT_EQ(s.byStatorId, 99);
}
} // namespace
