#include "platform/ProfileStore.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

QString CProfileStore::DefaultFilePath()
{
    const QString base =
        CFolders::XdgBaseDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return base + QLatin1Char('/') + QLatin1String(kCompanyKey) + QLatin1Char('/') +
           QLatin1String(kApplicationKey) + QStringLiteral(".conf");
}

CProfileStore::CProfileStore() : CProfileStore(DefaultFilePath()) {}

namespace
{
QString SystemText(int iError)
{
    return QString::fromLocal8Bit(std::strerror(iError));
}

// Why the file's folder cannot take the file: the nearest existing folder above it must be a
// folder this user may write in. Empty when it can.
QString FolderProblem(const QString& filePath)
{
    QString folder = QFileInfo(filePath).absolutePath();
    while (!folder.isEmpty())
    {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        {
            if (!S_ISDIR(st.st_mode))
                return QStringLiteral("%1 is not a folder").arg(folder);
            if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
                return QStringLiteral("%1: %2").arg(folder, SystemText(errno));
            return {};
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return QStringLiteral("%1: %2").arg(folder, SystemText(errno));
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}
} // namespace

QString CProfileStore::UsablePath(const QString& filePath)
{
    m_problem.strPath = filePath;
    const QByteArray name = QFile::encodeName(filePath);
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
    {
        if (errno != ENOENT && errno != ENOTDIR)
            m_problem = {EProfileProblem::CannotRead, filePath, SystemText(errno)};
        else if (const QString why = FolderProblem(filePath); !why.isEmpty())
            m_problem = {EProfileProblem::CannotWrite, filePath, why};
        return m_problem.eKind == EProfileProblem::CannotRead ? QString() : filePath;
    }
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0)
        m_problem = {EProfileProblem::CannotRead, filePath, QStringLiteral("a link to nothing")};
    else if (S_ISDIR(st.st_mode))
        m_problem = {EProfileProblem::CannotRead, filePath, QStringLiteral("a folder, not a file")};
    else if (!S_ISREG(st.st_mode))
        m_problem = {EProfileProblem::CannotRead, filePath, QStringLiteral("not a regular file")};
    else if (::access(name.constData(), R_OK) != 0)
        m_problem = {EProfileProblem::CannotRead, filePath, SystemText(errno)};
    else if (::access(name.constData(), W_OK) != 0)
        m_problem = {EProfileProblem::CannotWrite, filePath, SystemText(errno)};
    else if (const QString why = FolderProblem(filePath); !why.isEmpty())
        m_problem = {EProfileProblem::CannotWrite, filePath, why};
    return m_problem.eKind == EProfileProblem::CannotRead ? QString() : filePath;
}

CProfileStore::CProfileStore(const QString& filePath)
    : m_settings(
          [&]
          {
              const QString usable = UsablePath(filePath);
              if (!usable.isEmpty())
                  return usable;
              // The settings of this run live in a private stand-in that nobody else reads.
              m_pStandIn = std::make_unique<QTemporaryDir>();
              return m_pStandIn->filePath(QStringLiteral("TQ7.conf"));
          }(),
          QSettings::IniFormat)
{
    if (m_problem.eKind == EProfileProblem::CannotRead)
        m_strLastError = QStringLiteral("The settings file %1 cannot be read (%2); the defaults are used.")
                             .arg(filePath, m_problem.strReason);
    else if (m_settings.status() == QSettings::FormatError)
    {
        m_problem = {EProfileProblem::Damaged, filePath, QString()};
        m_strLastError =
            QStringLiteral("The settings file %1 is damaged; unreadable entries take their defaults.")
                .arg(filePath);
    }
    else if (m_problem.eKind == EProfileProblem::CannotWrite)
        m_strLastError =
            QStringLiteral("The settings file %1 cannot be written (%2).").arg(filePath, m_problem.strReason);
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
    if (m_problem.eKind == EProfileProblem::None)
        m_problem = {EProfileProblem::CannotWrite, FilePath(), QString()};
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
