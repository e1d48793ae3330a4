#pragma once

#include "ports/KeyValueStore.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// Gives every serial device a stable name "COM<n>" (n 1..254), the only form of port name the
// link opens. The table maps a stable identity of the device (see MakeSerialIdentity) to its
// number and is kept in the store under section "PortAliases" as "COM<n>" = identity, so a device
// keeps its number across runs and across unplugging and plugging it in again. A new device takes
// the first free number. Thread-safe: enumeration runs on the user-interface thread and on the
// device-event threads.
class CPortAliasTable
{
public:
    static constexpr int kFirstNumber = 1;
    static constexpr int kLastNumber = 254;
    static constexpr const char* kSection = "PortAliases";

    explicit CPortAliasTable(std::shared_ptr<IKeyValueStore> store);

    // The port name of the identity, assigning and storing the first free number for a new one.
    // When all numbers are taken, the lowest number whose identity is not among presentIdentities
    // is handed over (so devices that come and go, such as pseudo-terminals of a simulator, cannot
    // use up the table for good); empty when even that is impossible or the identity is empty.
    std::string AliasFor(const std::string& identity, const std::set<std::string>& presentIdentities = {});

    // The port name already assigned to the identity, or empty.
    std::string Find(const std::string& identity) const;
    // The identity that owns the port name ("COM<n>", any letter case), or empty.
    std::string IdentityOf(const std::string& portName) const;

    static std::string PortNameOf(int number);
    // The number of "COM<n>" (case-insensitive), or 0 when the text is not such a name in range.
    static int NumberOf(const std::string& portName);

private:
    void Load();
    void Assign(int number, const std::string& identity);

    std::shared_ptr<IKeyValueStore> m_pStore;
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_identityByNumber;
    std::map<std::string, int> m_numberByIdentity;
};
