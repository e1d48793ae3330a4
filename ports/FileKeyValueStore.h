#pragma once

#include "ports/MemoryKeyValueStore.h"

// A key/value store kept in one text file ("[section]" lines and "key=value" lines, backslash,
// line feed and carriage return escaped). Every change rewrites the file through a temporary file
// and a rename, so a crash never leaves half a table behind. Used by tests and tools that need
// the tables to outlive the process without the application's profile.
class CFileKeyValueStore : public CMemoryKeyValueStore
{
public:
    explicit CFileKeyValueStore(std::string path);

    void Write(const std::string& section, const std::string& key, const std::string& value) override;
    void Remove(const std::string& section, const std::string& key) override;
    void RemoveSection(const std::string& section) override;

    // False when the last change could not be written (the reason went to the port log).
    bool IsSaved() const;

private:
    void Load();
    void Save();

    std::string m_strPath;
    bool m_bSaved = true;
};
