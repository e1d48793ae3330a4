#include "platform/ProfileStore.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

QString CProfileStore::DefaultFilePath()
{
    const QString base = CFolders::XdgBaseDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return base + QLatin1Char('/') + QLatin1String(kCompanyKey) + QLatin1Char('/') +
           QLatin1String(kApplicationKey) + QStringLiteral(".conf");
}

CProfileStore::CProfileStore() : CProfileStore(DefaultFilePath()) {}

CProfileStore::CProfileStore(const QString& filePath) : m_settings(filePath, QSettings::IniFormat)
{
    if (m_settings.status() == QSettings::FormatError)
        m_strLastError =
            QStringLiteral("The settings file %1 is damaged; unreadable entries take their defaults.")
                .arg(filePath);
}

CProfileStore::~CProfileStore()
{
    m_settings.sync();
}

QString CProfileStore::FilePath() const
{
    return m_settings.fileName();
}

// The settings code joins sub-sections with a backslash; inside the file they are groups.
QString CProfileStore::GroupOf(const QString& sectionPath)
{
    QString group = sectionPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    return group;
}

QString CProfileStore::KeyOf(const QString& section, const QString& entry)
{
    const QString group = GroupOf(section);
    return group.isEmpty() ? entry : group + QLatin1Char('/') + entry;
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int nDefault) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    if (!value.isValid())
        return nDefault;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : nDefault;
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry,
                                        const QString& strDefault) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    if (!value.isValid())
        return strDefault;
    // A stored list (a text with commas written by hand) reads back as one text.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<QByteArray> CProfileStore::GetProfileBinary(const QString& section, const QString& entry) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    if (value.userType() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool CProfileStore::GetProfileBinary(const QString& section, const QString& entry, void* pData,
                                     std::size_t nLength) const
{
    const std::optional<QByteArray> data = GetProfileBinary(section, entry);
    if (!data || pData == nullptr || static_cast<std::size_t>(data->size()) != nLength)
        return false;
    std::memcpy(pData, data->constData(), nLength);
    return true;
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int nValue)
{
    m_settings.setValue(KeyOf(section, entry), nValue);
    return ReportWritable();
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& strValue)
{
    m_settings.setValue(KeyOf(section, entry), strValue);
    return ReportWritable();
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const void* pData,
                                       std::size_t nLength)
{
    if (pData == nullptr && nLength != 0)
        return false;
    return WriteProfileBinary(section, entry,
                              QByteArray(static_cast<const char*>(pData), static_cast<qsizetype>(nLength)));
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data)
{
    m_settings.setValue(KeyOf(section, entry), data);
    return ReportWritable();
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) const
{
    return m_settings.contains(KeyOf(section, entry));
}

QStringList CProfileStore::EntryNames(const QString& section) const
{
    m_settings.beginGroup(GroupOf(section));
    const QStringList names = m_settings.childKeys();
    m_settings.endGroup();
    return names;
}

bool CProfileStore::DeleteEntry(const QString& section, const QString& entry)
{
    m_settings.remove(KeyOf(section, entry));
    return ReportWritable();
}

bool CProfileStore::DeleteKeyTree(const QString& sectionPath)
{
    const QString group = GroupOf(sectionPath);
    if (group.isEmpty())
        m_settings.clear();
    else
        m_settings.remove(group);
    return Flush();
}

bool CProfileStore::Flush()
{
    m_settings.sync();
    // A damaged file was already reported when it was opened; its readable entries and all new
    // ones are written back, so only a failed write counts here.
    if (m_settings.status() != QSettings::AccessError)
        return true;
    m_strLastError = QStringLiteral("The settings file %1 cannot be written.").arg(FilePath());
    return false;
}

QString CProfileStore::LastErrorText() const
{
    return m_strLastError;
}

bool CProfileStore::ReportWritable()
{
    if (m_settings.isWritable())
        return true;
    m_strLastError = QStringLiteral("The settings file %1 cannot be written.").arg(FilePath());
    return false;
}
