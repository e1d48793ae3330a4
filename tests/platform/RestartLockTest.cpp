#include "platform/RestartLock.h"
#include "TempConfigHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QDir>
#include <unistd.h>

namespace
{

TEST(RestartLock, FileLivesInTheRuntimeFolderNamedAfterTheLock)
{
    CTempConfigHome home;
    EXPECT_EQ(CRestartLock::LockFilePath("UPRK_KFHWXLQ-NXUMJ_DKSZ"),
              home.Path() + "/UPRK_KFHWXLQ-NXUMJ_DKSZ.lock");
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
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(bReturned) << "the wait must last while the lock is held";
    pHolder.reset();
    waiter.join();
    EXPECT_TRUE(bReturned);
}

} // namespace
