/*
 * Keeps two maps that mirror each other, number to identity and identity to number, and writes
 * each assignment through to the store. The constructor fills them from the store; after that
 * AliasFor is the one public call that changes them. The mutex covers both maps, so lookups never
 * see them out of step.
 */
#include "ports/PortAliasTable.h"

#include "ports/PortLog.h"

#include <cctype>

// The store must not be null, as Load reads from it at once.
CPortAliasTable::CPortAliasTable(std::shared_ptr<IKeyValueStore> store) : m_pStore(std::move(store))
{
    Load();
}

std::string CPortAliasTable::PortNameOf(int number)
{
    return "COM" + std::to_string(number);
}

int CPortAliasTable::NumberOf(const std::string& portName)
{
    // Three letters and one to three digits, so the number stays below 1000 and cannot overflow.
    if (portName.size() < 4 || portName.size() > 6)
        return 0;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "COM"[i])
            return 0;
    if (portName[3] == '0')
        return 0; // "COM05" would be a second spelling of COM5
    int number = 0;
    for (size_t i = 3; i < portName.size(); ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(portName[i])))
            return 0;
        number = number * 10 + (portName[i] - '0');
    }
    // "COM254" gives 254, "com7" gives 7 and "COM255" gives 0.
    return number >= kFirstNumber && number <= kLastNumber ? number : 0;
}

// Takes no lock, as only the constructor calls it.
void CPortAliasTable::Load()
{
    for (int number = kFirstNumber; number <= kLastNumber; ++number)
    {
        auto identity = m_pStore->Read(kSection, PortNameOf(number));
        if (!identity || identity->empty())
            continue;
        // A damaged table may name an identity twice; its lowest number wins, the other is free.
        if (m_numberByIdentity.count(*identity))
            continue;
        m_identityByNumber[number] = *identity;
        m_numberByIdentity[*identity] = number;
    }
}

// The caller holds the mutex and has made sure that the identity owns no other number. The
// previous owner's reverse entry must go, or two identities would lead to one number.
void CPortAliasTable::Assign(int number, const std::string& identity)
{
    auto previous = m_identityByNumber.find(number);
    if (previous != m_identityByNumber.end())
        m_numberByIdentity.erase(previous->second);
    m_identityByNumber[number] = identity;
    m_numberByIdentity[identity] = number;
    m_pStore->Write(kSection, PortNameOf(number), identity);
}

std::string CPortAliasTable::AliasFor(const std::string& identity,
                                      const std::set<std::string>& presentIdentities)
{
    if (identity.empty())
        return {};
    std::lock_guard lock(m_mutex);
    if (auto known = m_numberByIdentity.find(identity); known != m_numberByIdentity.end())
        return PortNameOf(known->second);
    for (int number = kFirstNumber; number <= kLastNumber; ++number)
    {
        if (!m_identityByNumber.count(number))
        {
            Assign(number, identity);
            return PortNameOf(number);
        }
    }
    // The map is ordered, so the lowest number with an absent owner is taken. With an empty
    // presentIdentities every owner counts as absent, and a full table gives up COM1.
    for (const auto& [number, owner] : m_identityByNumber)
    {
        if (owner != identity && !presentIdentities.count(owner))
        {
            // Logged before Assign, which overwrites the string that owner refers to.
            PortLog("All port numbers are in use; " + PortNameOf(number) + " passes from the absent device " +
                    owner + " to " + identity);
            const int taken = number;
            Assign(taken, identity);
            return PortNameOf(taken);
        }
    }
    PortLog("No port number left for " + identity);
    return {};
}

std::string CPortAliasTable::Find(const std::string& identity) const
{
    std::lock_guard lock(m_mutex);
    auto known = m_numberByIdentity.find(identity);
    return known == m_numberByIdentity.end() ? std::string() : PortNameOf(known->second);
}

std::string CPortAliasTable::IdentityOf(const std::string& portName) const
{
    // An invalid name gives 0, which is never a key in the table, so the result is empty.
    const int number = NumberOf(portName);
    std::lock_guard lock(m_mutex);
    auto owner = m_identityByNumber.find(number);
    return owner == m_identityByNumber.end() ? std::string() : owner->second;
}
