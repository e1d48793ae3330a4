#pragma once

// Broken-down local time of a block time stamp: month 1..12 and the full year, unlike std::tm.
struct SLocalTime
{
    int iSecond = 0;
    int iMinute = 0;
    int iHour = 0;
    int iDay = 1;
    int iMonth = 1;
    int iYear = 1970;
    int iWeekDay = 0;
    int iYearDay = 0;
    int iDst = 0;
};
