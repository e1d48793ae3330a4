#pragma once

#include "platform/ProfileStore.h"
#include "ports/KeyValueStore.h"

#include <mutex>

// The port library's tables (the COM alias table, the hidden-port list) kept in the program's
// profile. The port library calls it from the user-interface thread and from device-event threads,
// so it has a profile store of its own and serialises every call. Each change is written to disk
// at once: a name handed to a device must survive a crash of the program.
class CPortProfileStore : public IKeyValueStore
{
public:
    CPortProfileStore();
    explicit CPortProfileStore(const QString& filePath);

    std::optional<std::string> Read(const std::string& section, const std::string& key) const override;
    void Write(const std::string& section, const std::string& key, const std::string& value) override;
    void Remove(const std::string& section, const std::string& key) override;
    void RemoveSection(const std::string& section) override;

private:
    mutable std::mutex m_mutex;
    CProfileStore m_profile;
};
