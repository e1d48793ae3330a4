/*
 * Checks that the wait cursor is counted: two Begin calls need two End calls before the normal
 * cursor returns, and a scope object does the same pairing for a block.
 */
#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace
{

bool WaitCursorShown()
{
    const QCursor* pCursor = QGuiApplication::overrideCursor();
    return pCursor != nullptr && pCursor->shape() == Qt::WaitCursor;
}

TEST(BusyCursor, NormalCursorReturnsWithTheLastEndOnly)
{
    // The count is static, so a Begin left open by an earlier test would spoil the checks below.
    ASSERT_EQ(CBusyCursor::Count(), 0);
    CBusyCursor::Begin();
    CBusyCursor::Begin();
    EXPECT_TRUE(WaitCursorShown());
    CBusyCursor::End();
    EXPECT_TRUE(WaitCursorShown());
    CBusyCursor::End();
    EXPECT_FALSE(WaitCursorShown());
    CBusyCursor::End(); // an unmatched End changes nothing
    EXPECT_EQ(CBusyCursor::Count(), 0);
    {
        CBusyCursor::CScope busy;
        EXPECT_TRUE(WaitCursorShown());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
