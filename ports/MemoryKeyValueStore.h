#pragma once

#include "ports/KeyValueStore.h"

#include <map>
#include <mutex>

// Keeps the values in memory only; the default store until the application hands over its profile.
class CMemoryKeyValueStore : public IKeyValueStore
{
public:
    std::optional<std::string> Read(const std::string& section, const std::string& key) const override;
    void Write(const std::string& section, const std::string& key, const std::string& value) override;
    void Remove(const std::string& section, const std::string& key) override;
    void RemoveSection(const std::string& section) override;

protected:
    using Sections = std::map<std::string, std::map<std::string, std::string>>;

    mutable std::mutex m_mutex;
    Sections m_sections;
};
