/*
 * Checks the path a restart lock's file gets and that waiting on the lock lasts while another
 * object holds it. The path cases change XDG_RUNTIME_DIR for one scope. The waiting case sets a
 * second thread against a holder and reads the kernel's lock table to learn when that thread is
 * blocked, so no fixed sleep decides the result.
 */
#include "platform/RestartLock.h"
#include "TempConfigHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Whether the kernel holds a flock request queued behind the lock on the file (Linux lists waiting
// requests in /proc/locks with "->" before them, and the file as device:inode).
bool RequestWaitsForLockOn(const QString& strPath)
{
    struct stat st
    {
    };
    if (::stat(strPath.toLocal8Bit().constData(), &st) != 0)
        return false;
    // The colon and the space make the inode match as a whole number: 42 gives ":42 ", found in
    // "08:01:42 " but not in "08:01:142 " or "08:01:421 ".
    const std::string strInode = ":" + std::to_string(st.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    std::string strLine;
    while (std::getline(locks, strLine))
        if (strLine.find("->") != std::string::npos && strLine.find("FLOCK") != std::string::npos &&
            strLine.find(strInode) != std::string::npos)
            return true;
    return false;
}

TEST(RestartLock, FileLivesInTheRuntimeFolderNamedAfterTheLock)
{
    CTempConfigHome home;
    EXPECT_EQ(CRestartLock::LockFilePath("UPRK_KFHWXLQ-NXUMJ_DKSZ"),
              home.Path() + "/UPRK_KFHWXLQ-NXUMJ_DKSZ.lock");
    // Slashes become underscores while the dots stay, so a name cannot lead out of the folder.
    EXPECT_EQ(CRestartLock::LockFilePath("a/../b"), home.Path() + "/a_.._b.lock");
}

TEST(RestartLock, WithoutRuntimeFolderTheSharedTempFileIsPerUser)
{
    CTempConfigHome home;
    QString path;
    {
        CScopedVariable noRuntime("XDG_RUNTIME_DIR", nullptr);
        path = CRestartLock::LockFilePath("UPRK_KFHWXLQ-NXUMJ_DKSZ");
    }
    // The user ID keeps two users who share the temp folder on different files.
    EXPECT_EQ(path, QDir::tempPath() + QStringLiteral("/UPRK_KFHWXLQ-NXUMJ_DKSZ-%1.lock").arg(::getuid()));
}

TEST(RestartLock, WaitReturnsAtOnceWhenFreeAndWaitsForTheHolder)
{
    CTempConfigHome home;
    EXPECT_TRUE(CRestartLock::WaitUntilFree("tq7-test-lock"));

    auto pHolder = std::make_unique<CRestartLock>("tq7-test-lock");
    ASSERT_TRUE(pHolder->IsHeld());
    std::atomic<bool> bReturned{false};
    std::thread waiter(
        [&]
        {
            CRestartLock::WaitUntilFree("tq7-test-lock");
            bReturned = true;
        });
    // Once the waiter's request is queued behind the holder, it can only return after the release.
    bool bQueued = false;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !bQueued && !bReturned && std::chrono::steady_clock::now() < end;)
    {
        bQueued = RequestWaitsForLockOn(CRestartLock::LockFilePath("tq7-test-lock"));
        if (!bQueued)
            std::this_thread::yield();
    }
    EXPECT_TRUE(bQueued);
    EXPECT_FALSE(bReturned) << "the wait must last while the lock is held";
    // The release has to come before the join: the waiter returns only once the lock is free, so
    // joining first would hang.
    pHolder.reset();
    waiter.join();
    EXPECT_TRUE(bReturned);
}

} // namespace
