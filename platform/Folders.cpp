#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

QString CFolders::XdgBaseDir(const char* pszVariable, const QString& strFallback)
{
    const QString strValue = qEnvironmentVariable(pszVariable);
    if (strValue.isEmpty() || !QDir::isAbsolutePath(strValue))
        return strFallback;
    return QDir::cleanPath(strValue);
}

QString CFolders::LocalAppDataDir()
{
    return XdgBaseDir("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString CFolders::DocumentsDir()
{
    // The user's named folders are listed below the configuration folder; a configuration folder
    // the XDG rules ignore cannot name them either.
    const QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!strConfig.isEmpty() && !QDir::isAbsolutePath(strConfig))
        return QDir::homePath() + QStringLiteral("/Documents");
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString CFolders::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0')
        return QDir::cleanPath(QString::fromLocal8Bit(tmp));
    return QStringLiteral("/tmp");
}

QString CFolders::MakerDir()
{
    const QString data = LocalAppDataDir();
    if (data.isEmpty())
        return {};
    return data + QLatin1Char('/') + QLatin1String(kMakerFolderName);
}

QString CFolders::AppDir()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return QString::fromStdString(exe.parent_path().string());
}

CFolders::EMakeDir CFolders::MakeDir(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return EMakeDir::Created;
    const int error = errno;
    // A folder that is there counts as there, whatever the system says first: on a read-only file
    // system mkdir may report EROFS before EEXIST.
    if (QFileInfo(path).isDir())
        return EMakeDir::Exists;
    if (error == ENOENT)
        return EMakeDir::MissingParent;
    if (error == EACCES || error == EPERM || error == EROFS)
        return EMakeDir::NotWritable;
    return EMakeDir::Failed;
}

bool CFolders::MakePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    return dir.mkpath(QStringLiteral("."));
}
