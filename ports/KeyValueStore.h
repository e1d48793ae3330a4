#pragma once

#include <optional>
#include <string>

// Small key/value store the port library keeps its persistent tables in (the COM alias table, the
// hidden-port list). The port library has no Qt, so the application implements this over its
// profile; tests use the memory- or file-backed stores. Sections and keys are plain ASCII names.
class IKeyValueStore
{
public:
    virtual ~IKeyValueStore() = default;

    virtual std::optional<std::string> Read(const std::string& section, const std::string& key) const = 0;
    virtual void Write(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& section, const std::string& key) = 0;
    virtual void RemoveSection(const std::string& section) = 0;
};
