/*
 * Checks the German, English, French and Spanish texts of dates, times and weekdays, and the fixed
 * error texts returned for values out of range. The tests walk tables of inputs and expected
 * strings, building a formatter for each row. Building one also sets a current language that
 * outlives the object, and the free time functions read it, so a row must construct its formatter
 * before it formats. Inputs given as seconds come from a local calendar time, so those results
 * depend on the time zone.
 */
#include "base/DateTimeFormatter.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

// Formatters as the callers build them: codes 0, 1000, 2000 and the given Spanish code.
CDateTimeFormatter MakeFormatter(int iLanguage, int iSpanishCode = 3000)
{
    // Only the Spanish code can be varied, which lets a test give two languages the same code.
    return CDateTimeFormatter(0, 1000, 2000, iSpanishCode, iLanguage, 0, true);
}

// Seconds since 1970 of a local time (the tests run in Europe/Berlin).
std::int64_t LocalTime(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
{
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
    local.tm_year = iYear - 1900;
    local.tm_mon = iMonth - 1;
    local.tm_mday = iDay;
    local.tm_hour = iHour;
    local.tm_min = iMinute;
    local.tm_sec = iSecond;
    // A negative value makes mktime work out itself whether summer time applies; 0 would shift
    // summer dates by an hour.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

TEST(DateTimeFormatterTest, Dates)
{
    // Years 1970 to 3000 are accepted, and 1969 and 3001 fail. The arguments stay day, month, year
    // even for English, which prints the month first: 1, 13 is month 13 and is refused.
    const struct
    {
        int iLanguage;
        int iDay, iMonth, iYear, iShortYear;
        const char* pszExpected;
    } cases[] = {
        {0, 5, 3, 2026, 0, "05.03.2026"},    {0, 5, 3, 2026, 1, "05.03.26"},
        {1000, 5, 3, 2026, 0, "03/05/2026"}, {1000, 5, 3, 2026, 1, "03/05/26"},
        {2000, 5, 3, 2026, 0, "05.03.2026"}, {3000, 5, 3, 2026, 0, "05.03.2026"},
        {0, 31, 12, 3000, 0, "31.12.3000"},  {0, 1, 1, 1970, 0, "01.01.1970"},
        {0, 1, 1, 1969, 0, "F:DATE234"},     {0, 1, 1, 3001, 0, "F:DATE234"},
        {0, 0, 1, 2026, 0, "F:DATE234"},     {0, 32, 1, 2026, 0, "F:DATE234"},
        {1000, 1, 13, 2026, 0, "F:DATE234"}, {0, 1, 0, 2026, 0, "F:DATE234"},
    };
    for (const auto& c : cases)
    {
        CDateTimeFormatter formatter = MakeFormatter(c.iLanguage);
        EXPECT_EQ(formatter.FormatDateDMY(c.iDay, c.iMonth, c.iYear, c.iShortYear), c.pszExpected)
            << c.iLanguage << " " << c.iDay << "." << c.iMonth << "." << c.iYear;
    }
    CDateTimeFormatter formatter = MakeFormatter(1000);
    EXPECT_EQ(formatter.FormatDate(LocalTime(2026, 3, 5, 23, 30, 0), 0), "03/05/2026");
}

TEST(DateTimeFormatterTest, Times)
{
    // English hours run from 12 to 11: 0:30 becomes 12:30 AM and 13:00 becomes 01:00 PM. Code 4000
    // belongs to no language and gives 24-hour time without a suffix.
    const struct
    {
        int iLanguage;
        int iHour, iMinute, iSecond;
        bool bAmPmWithM;
        const char* pszExpected;
    } cases[] = {
        {0, 14, 5, 9, true, " 14:05:09  Uhr"},     {1000, 0, 30, 0, true, " 12:30:00 AM "},
        {1000, 12, 0, 0, true, " 12:00:00 PM "},   {1000, 13, 0, 0, true, " 01:00:00 PM "},
        {1000, 11, 59, 59, true, " 11:59:59 AM "}, {1000, 13, 0, 0, false, " 01:00:00 P "},
        {1000, 9, 0, 0, false, " 09:00:00 A "},    {2000, 14, 5, 9, true, " 14.05.09  h"},
        {3000, 14, 5, 9, true, " 14:05:09  h"},    {4000, 14, 5, 9, true, " 14:05:09 "},
        {0, 24, 0, 0, true, "F:TIME654"},          {0, 0, 60, 0, true, "F:TIME654"},
        {0, 0, 0, 60, true, "F:TIME654"},          {1000, -1, 0, 0, true, "F:TIME654"},
    };
    for (const auto& c : cases)
    {
        // The temporary is gone after this statement, but the language it set stays and decides
        // what FormatTimeHms prints.
        MakeFormatter(c.iLanguage);
        EXPECT_EQ(FormatTimeHms(c.iHour, c.iMinute, c.iSecond, c.bAmPmWithM), c.pszExpected)
            << c.iLanguage << " " << c.iHour << ":" << c.iMinute << ":" << c.iSecond;
    }
    MakeFormatter(2000);
    EXPECT_EQ(FormatTimeHm(14, 5, true), " 14.05  h");
    EXPECT_EQ(FormatTimeHm(14, 60, true), "F:TIME654");
}

TEST(DateTimeFormatterTest, TimeTextUsesItsLanguageForOneCall)
{
    const std::int64_t tTime = LocalTime(2026, 3, 5, 14, 5, 9);
    CDateTimeFormatter formatter = MakeFormatter(0);
    EXPECT_EQ(FormatTimeText(1000, tTime, true, true), " 02:05:09 PM ");
    EXPECT_EQ(FormatTimeText(2000, tTime, false, true), " 14.05  h");
    // The language passed to FormatTimeText must not stick, or the formatter's next text would
    // come out in French.
    EXPECT_EQ(CDateTimeFormatter::CurrentLanguage(), 0);
    EXPECT_EQ(formatter.FormatTime(tTime, true), " 14:05:09  Uhr");
}

TEST(DateTimeFormatterTest, Weekdays)
{
    const std::int64_t tThursday = LocalTime(2026, 3, 5, 12, 0, 0);
    const std::int64_t tSaturday = LocalTime(2026, 3, 7, 12, 0, 0);
    const struct
    {
        int iLanguage;
        int iSpanishCode;
        std::int64_t tTime;
        bool bLong;
        const char* pszExpected;
    } cases[] = {
        {0, 3000, tThursday, false, "Do"},           {0, 3000, tThursday, true, "Donnerstag"},
        {1000, 3000, tThursday, false, "Thu"},       {2000, 3000, tThursday, true, "Jeudi"},
        {3000, 3000, tSaturday, false, "Sá"},        {3000, 3000, tSaturday, true, "Sábado"},
        {1000, 1000, tSaturday, false, "Sat"}, // Spanish with the English code: English first
        {4000, 3000, tThursday, false, "F:WDAY987"},
    };
    for (const auto& c : cases)
    {
        // When Spanish and English share code 1000, the English name wins, so Saturday reads
        // "Sat".
        CDateTimeFormatter formatter = MakeFormatter(c.iLanguage, c.iSpanishCode);
        EXPECT_EQ(formatter.FormatWeekday(c.tTime, c.bLong), QString::fromUtf8(c.pszExpected)) << c.iLanguage;
    }
}

TEST(DateTimeFormatterTest, ConstructionFormatsNow)
{
    CDateTimeFormatter formatter = MakeFormatter(0);
    EXPECT_TRUE(formatter.IsValid());
    EXPECT_NE(formatter.Time(), 0);
    // Compared with the formatter's own stored time, not a new clock reading, so a second passing
    // in between cannot break the test.
    EXPECT_EQ(formatter.DateText(), formatter.FormatDate(formatter.Time(), 0));
    EXPECT_EQ(formatter.TimeText(), formatter.FormatTime(formatter.Time(), true));
}

} // namespace
