#pragma once

#include <QString>

// A lock that one instance of the program holds until it has ended, so that the instance it
// starts to replace it (with "--Restart") can wait for it. It is a file lock (flock) on a file
// named after the lock in $XDG_RUNTIME_DIR, or in the temporary folder when that is unset; the
// system releases it when the holder ends in any way.
class CRestartLock
{
public:
    static QString LockFilePath(const QString& strName);

    // Waits without a time limit until no process holds the lock, then lets it go at once.
    // Returns true; a lock file that cannot be opened means nobody can hold it, so it returns
    // without waiting.
    static bool WaitUntilFree(const QString& strName);

    // Takes the lock, waiting while another process holds it. The holder keeps it until
    // Release or destruction.
    explicit CRestartLock(const QString& strName);
    ~CRestartLock();
    CRestartLock(const CRestartLock&) = delete;
    CRestartLock& operator=(const CRestartLock&) = delete;

    bool IsHeld() const { return m_fd >= 0; }
    void Release();

private:
    static int OpenLockFile(const QString& strName);
    static bool LockBlocking(int fd);

    int m_fd = -1;
};
