#include "base/Environment.h"

#include "base/FolderReason.h"
#include "base/LangStrings.h"
#include "platform/Folders.h"
#include "platform/MessageBoxService.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace
{
bool StorePath(const QString& found, QString& member, QString& path)
{
    member = found;
    path = found;
    return !found.isEmpty();
}

// '*' stands for any run of characters, '?' for one character; nothing else is special, so
// names with brackets are matched as they stand.
bool MatchesWildcard(const QString& name, const QString& pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        {
            starPattern = p++;
            starName = n;
        }
        else if (starPattern >= 0)
        {
            p = starPattern + 1;
            n = ++starName;
        }
        else
        {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
} // namespace

bool CEnvironment::GetAppDirectory(QString& path)
{
    return StorePath(CFolders::AppDir(), m_strPathApplicationWhereExecuted, path);
}

bool CEnvironment::GetLocalAppDataDir(QString& path)
{
    return StorePath(CFolders::LocalAppDataDir(), m_strPathUserNameAppdataLocalTemp, path);
}

bool CEnvironment::GetDocumentsDir(QString& path)
{
    return StorePath(CFolders::DocumentsDir(), m_strPathUserNameOwnFiles, path);
}

namespace
{
constexpr int IDS_DATA_FOLDER_READ_ONLY = 5971;

// Why the folder could not be made, for the user's box: asked of the system once more, since the
// folder layer only tells whether it worked.
QString ReasonNoFolder(const QString& path)
{
    errno = 0;
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return {};
    return FolderReasonText(errno);
}

QString WhyNoFolder(const QString& path)
{
    const QString strReason = ReasonNoFolder(path);
    return QStringLiteral("\n") + path + (strReason.isEmpty() ? QString() : QStringLiteral(": ") + strReason);
}
} // namespace

QString CEnvironment::CreateAppDataSubDir(const QString& name)
{
    QString dataDir;
    GetLocalAppDataDir(dataDir);
    // A fresh account may not have its data folder yet; it belongs to the user, so make it.
    if (!dataDir.isEmpty() && !QFileInfo(dataDir).isDir())
        CFolders::MakePath(dataDir);

    const QString path = dataDir + QLatin1Char('/') + name;
    switch (CFolders::MakeDir(path))
    {
    case CFolders::EMakeDir::Created:
        return path;
    case CFolders::EMakeDir::Exists:
        // The program measures without its data folder; that files cannot be kept there is said
        // once the window is up, without holding up the start.
        if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
            m_strStartNotice = LoadLangString(IDS_DATA_FOLDER_READ_ONLY).arg(path, FolderReasonText(errno));
        return path;
    case CFolders::EMakeDir::NotWritable:
    {
        // A read-only data folder that does not hold the program's folder yet: the same notice,
        // and the program goes on with the data folder itself.
        m_strStartNotice = LoadLangString(IDS_DATA_FOLDER_READ_ONLY).arg(path, ReasonNoFolder(path));
        return dataDir;
    }
    case CFolders::EMakeDir::MissingParent:
        ShowError(QStringLiteral("Error: 84866 Path could not be found!") + WhyNoFolder(path));
        return dataDir;
    case CFolders::EMakeDir::Failed:
        break;
    }
    ShowError(QStringLiteral("Error: 84833 SE Path could not be found!") + WhyNoFolder(path));
    return dataDir;
}

QString CEnvironment::TakeStartNotice()
{
    return std::exchange(m_strStartNotice, QString());
}

bool CEnvironment::FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString pattern = info.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
    {
        struct stat status;
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    }
    const QDir dir = info.dir();
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (MatchesWildcard(entry, pattern))
            return true;
    return false;
}

bool CEnvironment::RemoveFile(const QString& path)
{
    // unlink() refuses folders, as deleting a file should.
    return !path.isEmpty() && ::unlink(QFile::encodeName(path).constData()) == 0;
}

void CEnvironment::ShowError(const QString& text)
{
    CMessageBoxService::Show(nullptr, text, EBoxButtons::Ok);
}
