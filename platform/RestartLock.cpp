#include "platform/RestartLock.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString CRestartLock::LockFilePath(const QString& strName)
{
    QString folder = CFolders::XdgBaseDir("XDG_RUNTIME_DIR", QString());
    // The name becomes one file name: no folder separators from it.
    QString fileName = strName;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (folder.isEmpty() || !QDir(folder).exists())
    {
        // The temp folder is shared by all users: the lock belongs to this user's session only,
        // so another user's file of the same name must neither block nor be used.
        folder = QDir::tempPath();
        fileName += QStringLiteral("-%1").arg(::getuid());
    }
    return folder + QLatin1Char('/') + fileName + QStringLiteral(".lock");
}

int CRestartLock::OpenLockFile(const QString& strName)
{
    const QByteArray path = QFile::encodeName(LockFilePath(strName));
    int fd;
    do
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool CRestartLock::LockBlocking(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool CRestartLock::WaitUntilFree(const QString& strName)
{
    const int fd = OpenLockFile(strName);
    if (fd < 0)
        return true;
    if (LockBlocking(fd))
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return true;
}

CRestartLock::CRestartLock(const QString& strName) : m_fd(OpenLockFile(strName))
{
    if (m_fd >= 0 && !LockBlocking(m_fd))
        Release();
}

CRestartLock::~CRestartLock()
{
    Release();
}

void CRestartLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
