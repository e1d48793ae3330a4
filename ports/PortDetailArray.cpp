/*
 * Keeps the found ports in m_entries and maps each spelling of their names to an index in that
 * vector through m_map. Adding a port either refreshes a known entry or appends a new one and maps
 * its names. Lookups go through FindIndexLocked under a shared lock; a spelling found only after
 * lower-casing is then stored under an exclusive lock. Methods ending in Locked expect the caller
 * to hold m_lock, and indexes stay valid because entries are removed only all at once, by
 * RemoveAll.
 */
#include "ports/PortDetailArray.h"

#include "ports/StringHistory.h"

#include <algorithm>
#include <cctype>
#include <mutex>

std::string LowerCasePortName(std::string name)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

CPortDetailArray::CPortDetailArray() = default;

CPortDetailArray::~CPortDetailArray()
{
    RemoveAll();
}

void CPortDetailArray::MapNameLocked(const std::string& name, int index)
{
    // An empty name is skipped, otherwise a lookup of an empty string would find whichever entry
    // lacked one of its names. Assignment replaces an earlier index, so the entry mapped last owns
    // a shared name.
    if (!name.empty())
        m_map[name] = index;
}

void CPortDetailArray::MapNamesLocked(const CPortDetailsEx& entry, int index)
{
    MapNameLocked(entry.m_strDisplayName, index);
    MapNameLocked(entry.m_strSymbolicLink, index);
    MapNameLocked(LowerCasePortName(entry.m_strSymbolicLink), index);
    // A port named COM3 gets four keys here: "COM3", "COM3:", "com3" and "com3:". The lower-case
    // keys are what the last step of FindIndexLocked hits for a spelling such as "Com3:".
    if (!entry.m_strPortName.empty())
    {
        const std::string lower = LowerCasePortName(entry.m_strPortName);
        MapNameLocked(entry.m_strPortName, index);
        MapNameLocked(entry.m_strPortName + ":", index);
        MapNameLocked(lower, index);
        MapNameLocked(lower + ":", index);
    }
    MapNameLocked(entry.m_strFriendlyName, index);
    MapNameLocked(LowerCasePortName(entry.m_strFriendlyName), index);
    MapNameLocked(entry.m_strDevicePath, index);
    MapNameLocked(LowerCasePortName(entry.m_strDevicePath), index);
}

void CPortDetailArray::AddPort(CPortDetailsEx entry)
{
    if (entry.m_strDisplayName.empty())
        entry.m_strDisplayName = entry.m_strPortName + "   " + entry.m_strDescription;
    std::unique_lock lock(m_lock);
    auto known = m_map.find(entry.m_strDisplayName);
    if (known != m_map.end())
    {
        CPortDetailsEx& existing = *m_entries[known->second];
        existing.m_bPresent = true;
        if (!entry.m_strSymbolicLink.empty() && entry.m_strSymbolicLink != existing.m_strSymbolicLink)
        {
            existing.m_strSymbolicLink = entry.m_strSymbolicLink;
            existing.m_strDevicePath = entry.m_strDevicePath;
            // The new node and path become searchable here. The index is passed by value, because
            // inserting keys can rehash the map and invalidate the iterator known.
            MapNamesLocked(existing, known->second);
        }
        return;
    }
    entry.m_bPresent = true;
    // The size before the push is the index of the new entry. Its names are then mapped from the
    // stored copy, since entry has been moved from.
    const int index = static_cast<int>(m_entries.size());
    m_entries.push_back(std::make_unique<CPortDetailsEx>(std::move(entry)));
    MapNamesLocked(*m_entries.back(), index);
}

void CPortDetailArray::AddOrRefreshPort(CPortDetailsEx entry)
{
    {
        std::unique_lock lock(m_lock);
        // An entry without a port name cannot be matched this way and goes straight to AddPort.
        auto known = entry.m_strPortName.empty() ? m_map.end() : m_map.find(entry.m_strPortName);
        // A port name handed over to another device (a full alias table) makes a new entry.
        if (known != m_map.end() && m_entries[known->second]->m_strIdentity == entry.m_strIdentity)
        {
            CPortDetailsEx& existing = *m_entries[known->second];
            existing.m_bPresent = true;
            if (entry.m_strSymbolicLink != existing.m_strSymbolicLink ||
                entry.m_strDevicePath != existing.m_strDevicePath)
            {
                existing.m_strSymbolicLink = entry.m_strSymbolicLink;
                existing.m_strDevicePath = entry.m_strDevicePath;
                MapNamesLocked(existing, known->second);
            }
            return;
        }
    }
    // This runs after the block has released m_lock, because AddPort takes the same lock and a
    // shared_mutex must not be locked twice by one thread.
    AddPort(std::move(entry));
}

// With "COM3" listed, "COM3 spare" misses as a whole and hits on the part before the blank, while
// "Com3" misses until it is lower-cased. Only that last case sets cacheName. The map is not
// changed here, since the caller may hold the lock merely shared.
int CPortDetailArray::FindIndexLocked(const std::string& name, bool& cacheName) const
{
    cacheName = false;
    if (auto hit = m_map.find(name); hit != m_map.end())
        return hit->second;
    const size_t blank = name.find_first_of(" \t");
    if (blank != std::string::npos)
        if (auto hit = m_map.find(name.substr(0, blank)); hit != m_map.end())
            return hit->second;
    if (auto hit = m_map.find(LowerCasePortName(name)); hit != m_map.end())
    {
        cacheName = true;
        return hit->second;
    }
    return -1;
}

void CPortDetailArray::CacheSpelling(const std::string& name, int index)
{
    // Remember this spelling, so the next lookup finds it at once.
    std::unique_lock lock(m_lock);
    // The list can change between the caller's shared lock and this exclusive one. The index is
    // therefore checked again, in case RemoveAll ran, and a mapping made meanwhile is kept.
    if (index < static_cast<int>(m_entries.size()) && !m_map.count(name))
        m_map[name] = index;
}

int CPortDetailArray::FindIndex(const std::string& name)
{
    bool cacheName = false;
    int index = -1;
    {
        std::shared_lock lock(m_lock);
        index = FindIndexLocked(name, cacheName);
    }
    // Caching waits until the shared lock is gone, as a shared_mutex cannot be upgraded and
    // CacheSpelling would block on it.
    if (cacheName)
        CacheSpelling(name, index);
    return index;
}

std::optional<CPortDetailsEx> CPortDetailArray::FindEntry(const std::string& name)
{
    bool cacheName = false;
    std::optional<CPortDetailsEx> copy;
    int index = -1;
    {
        std::shared_lock lock(m_lock);
        index = FindIndexLocked(name, cacheName);
        // The copy is made under the same lock as the lookup, so the index still fits the vector.
        if (index >= 0)
            copy = *m_entries[index];
    }
    if (cacheName)
        CacheSpelling(name, index);
    return copy;
}

std::string CPortDetailArray::GetDisplayNameOf(const std::string& name)
{
    auto entry = FindEntry(name);
    // An unknown name comes back unchanged, so an empty result is not a sign of failure; Contains
    // tells whether the name is listed.
    return entry ? entry->m_strDisplayName : name;
}

std::string CPortDetailArray::GetSymbolicLinkOf(const std::string& name)
{
    auto entry = FindEntry(name);
    return entry ? entry->m_strSymbolicLink : name;
}

bool CPortDetailArray::Contains(const std::string& name)
{
    return FindIndex(name) >= 0;
}

bool CPortDetailArray::SetPresent(const std::string& name, bool present)
{
    std::unique_lock lock(m_lock);
    bool cacheName = false;
    const int index = FindIndexLocked(name, cacheName);
    if (index < 0)
        return false;
    m_entries[index]->m_bPresent = present;
    // The exclusive lock is already held, so the spelling is stored directly; CacheSpelling would
    // lock again.
    if (cacheName)
        m_map.emplace(name, index);
    return true;
}

bool CPortDetailArray::IsSameEntry(const std::string& name1, const std::string& name2)
{
    return FindIndex(name1) == FindIndex(name2);
}

PortFactory CPortDetailArray::GetFactory(const std::string& name)
{
    auto entry = FindEntry(name);
    return entry ? entry->m_pfnFactory : nullptr;
}

std::string CPortDetailArray::GetVisiblePortName(int index, CStringHistory& hidden) const
{
    std::shared_lock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    const CPortDetailsEx& entry = *m_entries[index];
    if (!entry.m_bPresent || hidden.FindIn(entry.m_strDisplayName) >= 0)
        return {};
    return entry.m_strDisplayName;
}

std::vector<std::string> CPortDetailArray::GetOfferedPortNames(CStringHistory& hidden) const
{
    std::vector<std::string> names;
    std::shared_lock lock(m_lock);
    for (const auto& entry : m_entries)
        if (entry->m_bPresent && entry->m_uKind != 0 && hidden.FindIn(entry->m_strDisplayName) < 0)
            names.push_back(entry->m_strDisplayName);
    return names;
}

std::vector<CPortDetailsEx> CPortDetailArray::GetEntries() const
{
    std::shared_lock lock(m_lock);
    std::vector<CPortDetailsEx> copies;
    for (const auto& entry : m_entries)
        copies.push_back(*entry);
    return copies;
}

int CPortDetailArray::GetCount() const
{
    std::shared_lock lock(m_lock);
    return static_cast<int>(m_entries.size());
}

void CPortDetailArray::RemoveAll()
{
    std::unique_lock lock(m_lock);
    // Map and entries are emptied under one lock, so no lookup can meet an index whose entry is
    // gone.
    m_map.clear();
    m_entries.clear();
}
