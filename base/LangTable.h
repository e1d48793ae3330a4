#pragma once

#include <cstddef>

// The compiled-in string table: every text of every language under its final id (German-range id
// plus the language offset), sorted by id. The table itself is generated at build time from
// resources/strings/ (see the note at the top of the German file).
struct SLangEntry
{
    int iId;
    const char* pszText; // UTF-8
};

extern const SLangEntry g_asLangTable[];
extern const std::size_t g_nLangTableSize;
