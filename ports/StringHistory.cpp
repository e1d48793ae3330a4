/*
 * Keeps texts in the order they were added and remembers the index of the one last added or
 * matched. Both add methods and FindIn move that index, and a FindIn without a match leaves it
 * alone. Save writes a bounded tail of the list under fresh numbers, so it has to translate the
 * remembered index into the new numbering.
 */
#include "ports/StringHistory.h"

#include <algorithm>
#include <cstdio>

namespace
{
std::string ValueName(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "file%03i", number);
    return name;
}

std::string PrefixBefore(const std::string& text, const std::string& separators)
{
    // Without a separator find_first_of gives npos and the whole text is the prefix; "ttyS0:a"
    // with ":" gives "ttyS0".
    return text.substr(0, text.find_first_of(separators));
}
} // namespace

int CStringHistory::AddUnique(const std::string& text)
{
    auto found = std::find(m_entries.begin(), m_entries.end(), text);
    if (found == m_entries.end())
    {
        m_entries.push_back(text);
        // push_back may move the storage and invalidate found, so the iterator is taken anew.
        found = m_entries.end() - 1;
    }
    m_nLastIndex = static_cast<int>(found - m_entries.begin());
    return m_nLastIndex;
}

int CStringHistory::AddUniqueByPrefix(const std::string& text, const std::string& separators)
{
    const std::string prefix = PrefixBefore(text, separators);
    auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [&](const std::string& entry) { return PrefixBefore(entry, separators) == prefix; });
    if (found == m_entries.end())
    {
        m_entries.push_back(text);
        found = m_entries.end() - 1;
    }
    m_nLastIndex = static_cast<int>(found - m_entries.begin());
    return m_nLastIndex;
}

int CStringHistory::FindIn(const std::string& text)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        if (text.find(m_entries[i]) != std::string::npos)
        {
            m_nLastIndex = i;
            return i;
        }
    }
    return -1;
}

void CStringHistory::Save(IKeyValueStore& store, const std::string& section) const
{
    // With 35 entries first is 5 and entries 5 to 34 are considered; with 30 or fewer it is 0.
    const int first = std::max(0, GetCount() - kSavedEntries);
    int written = 0;
    int last = m_nLastIndex;
    for (int i = first; i < GetCount(); ++i)
    {
        // Empty entries use up no number, so the value names run without gaps from file000.
        if (m_entries[i].empty())
            continue;
        if (i == m_nLastIndex)
            last = written;
        store.Write(section, ValueName(written++), m_entries[i]);
    }
    // The remembered entry is kept even when it has fallen out of the saved range.
    if (m_nLastIndex >= 0 && m_nLastIndex < first && !m_entries[m_nLastIndex].empty())
    {
        last = written;
        store.Write(section, ValueName(written++), m_entries[m_nLastIndex]);
    }
    store.Write(section, "files", std::to_string(written));
    store.Write(section, "last", std::to_string(last));
}
