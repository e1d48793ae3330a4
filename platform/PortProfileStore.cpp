/*
 * Every read and change holds the mutex for its whole body and passes its texts to the profile
 * store as QString; changes are flushed before the lock is released. These methods must not call
 * one another, as a std::mutex cannot be locked twice by one thread.
 */
#include "platform/PortProfileStore.h"

namespace
{
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}
} // namespace

CPortProfileStore::CPortProfileStore() = default;

CPortProfileStore::CPortProfileStore(const QString& filePath) : m_profile(filePath) {}

std::optional<std::string> CPortProfileStore::Read(const std::string& section, const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    // Asked apart from the read, so that a stored empty text differs from a missing entry.
    if (!m_profile.HasEntry(Q(section), Q(key)))
        return std::nullopt;
    return m_profile.GetProfileString(Q(section), Q(key)).toStdString();
}

void CPortProfileStore::Write(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    m_profile.WriteProfileString(Q(section), Q(key), Q(value));
    m_profile.Flush();
}

void CPortProfileStore::Remove(const std::string& section, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_profile.DeleteEntry(Q(section), Q(key));
    m_profile.Flush();
}

void CPortProfileStore::RemoveSection(const std::string& section)
{
    std::lock_guard lock(m_mutex);
    m_profile.DeleteKeyTree(Q(section));
    m_profile.Flush();
}
