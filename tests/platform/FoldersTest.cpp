/*
 * Checks how the program finds its folders from the environment and how it creates new ones. The
 * fixture points XDG_DATA_HOME into a temporary folder, and the tests then change the variables
 * and ask again, so the paths must follow the environment at the time of each call. The profile
 * file and the restart lock are asked too, because their places come from the same kind of
 * variables.
 */
#include "platform/Folders.h"
#include "platform/ProfileStore.h"
#include "platform/RestartLock.h"
#include "tests/platform/ScopedVariable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class FoldersTest : public ::testing::Test
{
protected:
    // Must stay the first member: the initialiser of m_data already uses its path.
    QTemporaryDir m_dir;
    CScopedVariable m_data{"XDG_DATA_HOME", (m_dir.path().toUtf8() + "/data").constData()};
    CScopedVariable m_tmp{"TMPDIR"};
};

TEST_F(FoldersTest, XdgFoldersAndTheMakerFolder)
{
    EXPECT_EQ(CFolders::LocalAppDataDir(), m_dir.path() + "/data");
    EXPECT_EQ(CFolders::MakerDir(), m_dir.path() + "/data/Tervik");
    EXPECT_FALSE(CFolders::DocumentsDir().isEmpty());
    EXPECT_TRUE(QDir(CFolders::AppDir()).exists());

    // A trailing slash is dropped, so that "/name" can be appended; without the variable the
    // answer is /tmp.
    qputenv("TMPDIR", "/var/tmp/");
    EXPECT_EQ(CFolders::TempDir(), "/var/tmp");
    qunsetenv("TMPDIR");
    EXPECT_EQ(CFolders::TempDir(), "/tmp");
}

// A base folder that is unset, empty or relative is ignored, as the XDG rules say: the default
// below the home folder (or, for the runtime folder, the temp folder) takes its place.
TEST_F(FoldersTest, XdgVariablesThatAreNotAbsolutePathsAreIgnored)
{
    CScopedVariable config("XDG_CONFIG_HOME");
    CScopedVariable runtime("XDG_RUNTIME_DIR");
    const QString home = QDir::homePath();
    struct SCase
    {
        const char* pszValue; // null: unset
        bool bTaken;
    };
    // The slash at the end makes the accepted case check the trimming too: the expected paths
    // below contain no double slash.
    const QByteArray absolute = m_dir.path().toUtf8() + "/";
    const SCase cases[] = {
        {nullptr, false}, {"", false}, {"relative/dir", false}, {"./dir", false}, {absolute.constData(), true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszValue == nullptr ? "unset" : c.pszValue);
        for (const char* pszName : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        {
            // Unset and empty are different states of a variable, so the null case must not go
            // through qputenv.
            if (c.pszValue == nullptr)
                qunsetenv(pszName);
            else
                qputenv(pszName, c.pszValue);
        }
        EXPECT_EQ(CFolders::LocalAppDataDir(), c.bTaken ? m_dir.path() : home + "/.local/share");
        EXPECT_EQ(CProfileStore::DefaultFilePath(),
                  (c.bTaken ? m_dir.path() : home + "/.config") + "/Tervik Omnidat GmbH/TQ7.conf");
        const QString lockPath = CRestartLock::LockFilePath("name");
        // Just the folder is compared, since the rest of the lock file's name is the lock's own
        // matter.
        EXPECT_EQ(lockPath.startsWith(m_dir.path() + "/"), c.bTaken) << lockPath.toStdString();
        EXPECT_TRUE(QDir::isAbsolutePath(lockPath)) << lockPath.toStdString();
        EXPECT_TRUE(QDir::isAbsolutePath(CFolders::DocumentsDir()));
    }
}

TEST_F(FoldersTest, MakeDirTellsTheKindsOfFailureApart)
{
    const QString base = m_dir.path();
    EXPECT_EQ(CFolders::MakeDir(base + "/one"), CFolders::EMakeDir::Created);
    EXPECT_EQ(CFolders::MakeDir(base + "/one"), CFolders::EMakeDir::Exists);
    // MakeDir creates one level and reports a missing parent; MakePath below creates the same path
    // with its parents.
    EXPECT_EQ(CFolders::MakeDir(base + "/two/three"), CFolders::EMakeDir::MissingParent);
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file in the way is Failed, not Exists, so Exists can be relied on to mean a folder.
    // Below a file it is Failed as well, since the parent is there but can hold nothing.
    EXPECT_EQ(CFolders::MakeDir(base + "/file"), CFolders::EMakeDir::Failed);
    EXPECT_EQ(CFolders::MakeDir(base + "/file/sub"), CFolders::EMakeDir::Failed);
    EXPECT_TRUE(CFolders::MakePath(base + "/two/three"));
    EXPECT_TRUE(QDir(base + "/two/three").exists());
}

} // namespace
