#pragma once

#include <QDateTime>

// Dates as a day count: whole days since 1899-12-30 00:00 plus the time of day as a fraction.
// Before that day the count is negative, but the fraction still counts forward from midnight:
// -1.25 is 1899-12-29 06:00. The clock time is taken as it stands (no time-zone shift).
class COleDate
{
public:
    static double FromDateTime(const QDateTime& dateTime);
    // Local clock time, rounded to the millisecond; an invalid QDateTime for values that are
    // not finite or lie outside years 100..9999.
    static QDateTime ToDateTime(double dValue);
};
