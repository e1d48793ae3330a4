/*
 * Checks that the path control stores paths up to its length limit, signals the change, and
 * refuses longer ones with a warning while keeping the old path. Message boxes go to a scripted
 * presenter that records them, so the tests read the requested box instead of waiting for a user.
 */
#include "base/BrowseCtrl.h"
#include "platform/MessageBoxService.h"
#include "testsupport/ScopedBoxes.h"
#include "base/LangStrings.h"

#include "QtPrint.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

class BrowseCtrlTest : public ::testing::Test
{
protected:
    // The language is global, so a test that switches to English must not leave it set for the
    // tests that follow.
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }

    // Members are initialised in this order; the pointer below is taken from this object and must
    // stay after it.
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
};

TEST_F(BrowseCtrlTest, TakesPathsUpTo1023Characters)
{
    CBrowseCtrl browse;
    QSignalSpy changes(&browse, &CBrowseCtrl::PathChanged);
    const QString strLongest = QStringLiteral("/") + QString(1022, u'a');
    ASSERT_EQ(strLongest.size(), 1023);
    EXPECT_TRUE(browse.SetPathChecked(strLongest));
    EXPECT_EQ(browse.GetPathName(), strLongest);
    EXPECT_EQ(browse.StoredPath(), strLongest);
    EXPECT_EQ(changes.count(), 1);

    EXPECT_FALSE(browse.SetPathChecked(QString())); // nothing happens
    EXPECT_EQ(browse.GetPathName(), strLongest);
    EXPECT_TRUE(m_pBoxes->Boxes().empty());
}

TEST_F(BrowseCtrlTest, RefusesALongerPathWithAWarningAndKeepsThePrevious)
{
    SetLanguageOffset(LANG_ENGLISH);
    CBrowseCtrl browse;
    ASSERT_TRUE(browse.SetPathChecked("/home/user/measurements"));
    QSignalSpy changes(&browse, &CBrowseCtrl::PathChanged);

    // Six characters plus 1018 make 1024, one above the limit.
    const QString strTooLong = QStringLiteral("/data/") + QString(1018, u'x'); // 1024 characters
    EXPECT_FALSE(browse.SetPathChecked(strTooLong));
    EXPECT_EQ(browse.GetPathName(), "/home/user/measurements");
    EXPECT_EQ(browse.StoredPath(), "/home/user/measurements");
    EXPECT_EQ(changes.count(), 0);

    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    const SBoxRequest& box = m_pBoxes->Boxes()[0];
    EXPECT_EQ(box.eIcon, EBoxIcon::Warning);
    EXPECT_TRUE(box.strText.contains("1024 characters, at most 1023")) << box.strText.toStdString();
    // The warning shows the first 122 characters of the path and a mark for the cut.
    EXPECT_TRUE(box.strText.endsWith(strTooLong.left(122) + "{...}")) << box.strText.toStdString();
}

TEST_F(BrowseCtrlTest, PercentSignsInThePathStayAsTheyAre)
{
    CBrowseCtrl browse;
    // With 8 + 1020 characters the path is too long and ends up in the warning. Inserted
    // carelessly, its %1 would be taken as a placeholder of QString::arg and replaced.
    const QString strTooLong = QStringLiteral("/%1%2%3/") + QString(1020, u'y');
    EXPECT_FALSE(browse.SetPathChecked(strTooLong));
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_TRUE(m_pBoxes->Boxes()[0].strText.contains("/%1%2%3/yyy"));
}

} // namespace
