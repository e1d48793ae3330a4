/*
 * Looks baud rates up in one fixed table that pairs each with a string id and a short text.
 */
#include "ports/BaudRates.h"

#include <array>

namespace
{
// The rows are not sorted by rate (125000 follows 921600), so a search must not stop at the first
// larger rate. The texts are not uniform either: rates up to 9600 are written out, and 500000
// alone has a capital K.
constexpr std::array<SBaudRateText, 21> kBaudRates{{
    {110, 13100, "110"},       {300, 13112, "300"},       {600, 13117, "600"},
    {1200, 13102, "1200"},     {2400, 13109, "2400"},     {4800, 13115, "4800"},
    {7200, 13118, "7200"},     {9600, 13120, "9600"},     {14400, 13104, "14.4k"},
    {19200, 13107, "19.2k"},   {38400, 13113, "38.4k"},   {57600, 13116, "57.6k"},
    {115200, 13101, "115.2k"}, {230400, 13108, "230.4k"}, {460800, 13114, "460.8k"},
    {921600, 13119, "921.6k"}, {125000, 13103, "125k"},   {172800, 13106, "172.8k"},
    {250000, 13110, "250k"},   {256000, 13111, "256k"},   {500000, 13155, "500K"},
}};

const SBaudRateText* FindRow(uint32_t nRate)
{
    for (const SBaudRateText& row : kBaudRates)
    {
        if (row.nRate == nRate)
        {
            return &row;
        }
    }
    return nullptr;
}
} // namespace

std::span<const SBaudRateText> BaudRateTable()
{
    return kBaudRates;
}

int FindBaudRateStringId(uint32_t nRate)
{
    const SBaudRateText* pRow = FindRow(nRate);
    return pRow != nullptr ? pRow->nStringId : -1;
}

std::string FormatBaudRate(uint32_t nRate)
{
    const SBaudRateText* pRow = FindRow(nRate);
    // 115200 gives "115.2k"; 100000 has no row and gives "100000".
    return pRow != nullptr ? std::string(pRow->pszText) : std::to_string(nRate);
}
