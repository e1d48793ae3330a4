#pragma once

#include "ports/KeyValueStore.h"

#include <string>
#include <vector>

// A list of texts with the entry last found or added remembered; the port library keeps the name
// fragments of ports to hide from the lists offered to the user in one.
class CStringHistory
{
public:
    static constexpr int kSavedEntries = 30;

    // Adds the text unless an equal entry exists; remembers the entry's index either way.
    int AddUnique(const std::string& text);
    // Adds the text unless an entry has the same part before the first of the separator characters.
    int AddUniqueByPrefix(const std::string& text, const std::string& separators);
    // The index of the first entry that occurs in the text (case-sensitive), or -1; remembered.
    int FindIn(const std::string& text);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const std::string& GetAt(int index) const { return m_entries.at(index); }
    int GetLastIndex() const { return m_nLastIndex; }
    bool IsEmpty() const { return m_entries.empty(); }

    // Writes the newest entries to the section as "file%03i" values with "files" and "last".
    void Save(IKeyValueStore& store, const std::string& section) const;

private:
    std::vector<std::string> m_entries;
    int m_nLastIndex = -1;
};
