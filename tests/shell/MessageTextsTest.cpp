#include "base/FileRemoval.h"
#include "base/LangStrings.h"

#include "platform/MessageBoxService.h"
#include "testsupport/ScopedBoxes.h"

#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class MessageTextsTest : public ::testing::Test
{
protected:
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }

    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
};

TEST_F(MessageTextsTest, LangMessageBoxShowsTheTextOfTheLanguage)
{
    SetLanguageOffset(LANG_FRENCH);
    m_pBoxes->QueueBoxAnswer(IDNO);
    EXPECT_EQ(LangMessageBox(5352, EBoxButtons::YesNo, EBoxIcon::Question), IDNO);
    EXPECT_EQ(LangMessageBox(5998, EBoxButtons::Ok, EBoxIcon::None), IDOK);
    ASSERT_EQ(m_pBoxes->Boxes().size(), 2u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].strText, "Courant");
    EXPECT_EQ(m_pBoxes->Boxes()[0].eButtons, EBoxButtons::YesNo);
    EXPECT_EQ(m_pBoxes->Boxes()[1].strText, ">@<");
}

TEST_F(MessageTextsTest, RemoveFileOrWarnComplainsOnlyWhenAFileStays)
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath("a.csv");
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    RemoveFileOrWarn(strFile);
    EXPECT_FALSE(QFile::exists(strFile));
    RemoveFileOrWarn(strFile); // already gone: no message
    EXPECT_TRUE(m_pBoxes->Boxes().empty());

    // A directory cannot be unlinked, not even by root.
    ASSERT_TRUE(QDir(dir.path()).mkpath("x/y"));
    RemoveFileOrWarn(dir.filePath("x"));
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    // The path stands in a field of at least 20 characters, padded in front when it is shorter
    // (the temporary folder's name length depends on the application name).
    const QString strPath = dir.filePath("x");
    EXPECT_EQ(m_pBoxes->Boxes()[0].strText,
              QStringLiteral("File %1 cannot be removed\n").arg(strPath.rightJustified(20)));
}

} // namespace
