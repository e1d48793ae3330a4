#pragma once

#include <cstdint>
#include <ctime>

// The calendar time of a local time of day on 5 March 2024 (the machine's zone, summer time as it
// falls): what the program's clock texts are checked against.
inline std::int64_t LocalTimeOnTestDay(int iHour, int iMinute, int iSecond)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = iHour;
    local.tm_min = iMinute;
    local.tm_sec = iSecond;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}
