#pragma once
// The baud-rate table: each rate with its string id and its short text. The link writes these
// texts into the sensor's baud setting, so they are part of that exchange and the same in every
// language.

#include <cstdint>
#include <span>
#include <string>

struct SBaudRateText
{
    uint32_t nRate;
    int nStringId;
    const char* pszText;
};

// The 21 rows in table order.
std::span<const SBaudRateText> BaudRateTable();
// The string id of the rate, -1 when the rate is not in the table (searched in table order).
int FindBaudRateStringId(uint32_t nRate);
// The table's text of the rate, else the rate in decimal.
std::string FormatBaudRate(uint32_t nRate);
