#include "platform/Folders.h"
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

    qputenv("TMPDIR", "/var/tmp/");
    EXPECT_EQ(CFolders::TempDir(), "/var/tmp");
    qunsetenv("TMPDIR");
    EXPECT_EQ(CFolders::TempDir(), "/tmp");
}

TEST_F(FoldersTest, MakeDirTellsTheKindsOfFailureApart)
{
    const QString base = m_dir.path();
    EXPECT_EQ(CFolders::MakeDir(base + "/one"), CFolders::EMakeDir::Created);
    EXPECT_EQ(CFolders::MakeDir(base + "/one"), CFolders::EMakeDir::Exists);
    EXPECT_EQ(CFolders::MakeDir(base + "/two/three"), CFolders::EMakeDir::MissingParent);
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(CFolders::MakeDir(base + "/file"), CFolders::EMakeDir::Failed);
    EXPECT_EQ(CFolders::MakeDir(base + "/file/sub"), CFolders::EMakeDir::Failed);
    EXPECT_TRUE(CFolders::MakePath(base + "/two/three"));
    EXPECT_TRUE(QDir(base + "/two/three").exists());
}

} // namespace
