#pragma once

#include "ports/PortDetailsEx.h"

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CStringHistory;

// The list of ports the library has found. A port can be asked for by several names: its port
// name in any letter case, with or without a trailing colon, followed by a blank and any text, its
// display name, its friendly name, its device node or its device path. The list only grows while
// the program runs; entries change their present flag.
//
// Threads: enumeration and device events run on the user-interface thread and on device-event
// threads. Lookups take the lock shared; adding entries, present flags and the caching of a
// spelling take it exclusively. Entries are handed out as copies, never as references into the list.
class CPortDetailArray
{
public:
    CPortDetailArray();
    ~CPortDetailArray();
    CPortDetailArray(const CPortDetailArray&) = delete;
    CPortDetailArray& operator=(const CPortDetailArray&) = delete;

    // Adds an entry (display name = port name, three blanks, description when empty). An entry
    // with the same display name is marked present instead; when its device has come back under
    // another device node, the entry takes the new node so the port opens the right device.
    void AddPort(CPortDetailsEx entry);
    // Enumeration of a serial port: when its port name is listed for the same device identity, that
    // entry is marked present and takes the current device node; otherwise AddPort.
    void AddOrRefreshPort(CPortDetailsEx entry);

    std::optional<CPortDetailsEx> FindEntry(const std::string& name);
    std::string GetDisplayNameOf(const std::string& name);
    std::string GetSymbolicLinkOf(const std::string& name);
    bool Contains(const std::string& name);
    bool SetPresent(const std::string& name, bool present);
    // Both names lead to the same entry; two names that both lead to none count as the same too.
    bool IsSameEntry(const std::string& name1, const std::string& name2);
    // The entry's factory; null (the plain port that opens nothing) when none is found.
    PortFactory GetFactory(const std::string& name);
    // The display name of entry index when it exists, is present and is not hidden; else empty.
    std::string GetVisiblePortName(int index, CStringHistory& hidden) const;
    // The display names of the entries offered to the user, in list order: present, of a non-zero
    // kind and not hidden.
    std::vector<std::string> GetOfferedPortNames(CStringHistory& hidden) const;

    std::vector<CPortDetailsEx> GetEntries() const;
    int GetCount() const;
    void RemoveAll();

private:
    // Index of the entry for the name (steps: as given, before the first blank or tab, lower-cased),
    // or -1; the caller holds the lock. A lower-cased hit is reported through cacheName.
    int FindIndexLocked(const std::string& name, bool& cacheName) const;
    int FindIndex(const std::string& name);
    void CacheSpelling(const std::string& name, int index);
    void MapNamesLocked(const CPortDetailsEx& entry, int index);
    void MapNameLocked(const std::string& name, int index);

    mutable std::shared_mutex m_lock;
    std::vector<std::unique_ptr<CPortDetailsEx>> m_entries;
    std::unordered_map<std::string, int> m_map;
};

// ASCII lower case, as the list's lookups use it.
std::string LowerCasePortName(std::string name);
