/*
 * Checks the conversion between QDateTime and OLE dates, which count days from 30 December 1899
 * with the time of day as the fraction. A table is run in both directions, then rounding and
 * refused values are tried.
 */
#include "platform/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct SOleCase
{
    const char* szName;
    double dValue;
    QDateTime dateTime;
};

TEST(OleDate, KnownDaysBothWays)
{
    // Below zero the fraction still counts forward from midnight: -1.25 is day -1, 29 December,
    // plus 0.25 of a day, so 06:00. Plain arithmetic would give 28 December, 18:00.
    const SOleCase cases[] = {
        {"epoch", 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"epoch noon", 0.5, QDateTime(QDate(1899, 12, 30), QTime(12, 0))},
        {"day one", 1.0, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {"before epoch, fraction counts forward", -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {"two days before", -2.5, QDateTime(QDate(1899, 12, 28), QTime(12, 0))},
        {"leap day 1900 does not exist", 61.0, QDateTime(QDate(1900, 3, 1), QTime(0, 0))},
        {"2000-01-01 18:00", 36526.75, QDateTime(QDate(2000, 1, 1), QTime(18, 0))},
        {"2026-12-14 07:30:15", 46370.0 + (7 * 3600 + 30 * 60 + 15) / 86400.0,
         QDateTime(QDate(2026, 12, 14), QTime(7, 30, 15))},
    };
    for (const SOleCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // The tolerance of 1e-9 days is about 0.09 milliseconds, finer than QDateTime can tell
        // apart.
        EXPECT_NEAR(COleDate::FromDateTime(c.dateTime), c.dValue, 1e-9);
        EXPECT_EQ(COleDate::ToDateTime(c.dValue), c.dateTime);
    }
}

TEST(OleDate, RoundingAtMidnightAndValuesOutsideTheRange)
{
    // A hair below the next day rounds to that day's midnight, on both sides of the epoch.
    EXPECT_EQ(COleDate::ToDateTime(1.0 - 1e-10), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(COleDate::ToDateTime(-2.0 + 1e-10), QDateTime(QDate(1899, 12, 28), QTime(0, 0)));
    EXPECT_FALSE(COleDate::ToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(COleDate::ToDateTime(std::numeric_limits<double>::infinity()).isValid());
    // Three million days lead past the year 9999 and -700000 before the year 100, the ends of the
    // OLE range.
    EXPECT_FALSE(COleDate::ToDateTime(3.0e6).isValid());
    EXPECT_FALSE(COleDate::ToDateTime(-7.0e5).isValid());
}

} // namespace
