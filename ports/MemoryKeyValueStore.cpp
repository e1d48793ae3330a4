/*
 * Implements the store as a map of sections, each a map of keys to values, with one mutex held for
 * the whole of each operation. Read returns a copy, so a later write cannot change the caller's
 * result.
 */
#include "ports/MemoryKeyValueStore.h"

std::optional<std::string> CMemoryKeyValueStore::Read(const std::string& section,
                                                      const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return std::nullopt;
    // An empty stored value is returned as such; only a missing entry gives nullopt.
    return k->second;
}

void CMemoryKeyValueStore::Write(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    m_sections[section][key] = value;
}

void CMemoryKeyValueStore::Remove(const std::string& section, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    auto s = m_sections.find(section);
    if (s != m_sections.end())
        s->second.erase(key);
}

void CMemoryKeyValueStore::RemoveSection(const std::string& section)
{
    std::lock_guard lock(m_mutex);
    m_sections.erase(section);
}
