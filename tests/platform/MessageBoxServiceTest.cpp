/*
 * Checks the service through which message boxes and modal dialogs are opened, with a scripted
 * presenter in place of real windows. The script hands out queued answers and records what was
 * asked. Boxes asked for while a receive scope is alive are held back and appear from the event
 * loop once the scope has ended, so these tests leave the scope first and then call processEvents.
 */
#include "platform/MessageBoxService.h"
#include "testsupport/ScopedBoxes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace
{

class MessageBoxServiceTest : public testing::Test
{
protected:
    // Must be declared before m_pScript, which is taken from it and points to the presenter in use
    // during the test.
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pScript = m_boxes.Get();
};

TEST_F(MessageBoxServiceTest, ScriptedAnswersAndRecordedRequests)
{
    // One answer is queued for three boxes: the first box uses it up, the other two fall back to
    // their first button.
    m_pScript->QueueBoxAnswer(IDNO);
    EXPECT_EQ(CMessageBoxService::Show(nullptr, "Save?", EBoxButtons::YesNo, EBoxIcon::Question), IDNO);
    // Unscripted boxes get their first button.
    EXPECT_EQ(CMessageBoxService::Show(nullptr, "Retry?", EBoxButtons::RetryCancel), IDRETRY);
    EXPECT_EQ(CMessageBoxService::Show(nullptr, "Done."), IDOK);

    ASSERT_EQ(m_pScript->Boxes().size(), 3u);
    EXPECT_EQ(m_pScript->Boxes()[0].strText, "Save?");
    EXPECT_EQ(m_pScript->Boxes()[0].eButtons, EBoxButtons::YesNo);
    EXPECT_EQ(m_pScript->Boxes()[0].eIcon, EBoxIcon::Question);
}

TEST_F(MessageBoxServiceTest, BoxAskedInsideAReceiveHandlerAppearsAfterItReturns)
{
    // No button has this value, so the check at the end also proves that the callback ran.
    int nAnswer = -1;
    {
        CMessageBoxService::CReceiveScope receiving;
        EXPECT_TRUE(CMessageBoxService::InReceiveHandler());
        // Show cannot wait for an answer here, so it returns BOX_DEFERRED at once and the caller
        // learns no button.
        EXPECT_EQ(CMessageBoxService::Show(nullptr, "Port lost.", EBoxButtons::Ok, EBoxIcon::Error),
                  BOX_DEFERRED);
        CMessageBoxService::ShowLater(nullptr, {"Second", "", EBoxButtons::YesNo, EBoxIcon::None},
                                      [&](int n) { nAnswer = n; });
        EXPECT_TRUE(m_pScript->Boxes().empty()) << "no box may open inside the receive handler";
    }
    EXPECT_FALSE(CMessageBoxService::InReceiveHandler());
    QCoreApplication::processEvents();
    // Both boxes appear in the order they were asked for, whether they came through Show or
    // ShowLater. The second has no scripted answer and gets its first button, Yes.
    ASSERT_EQ(m_pScript->Boxes().size(), 2u);
    EXPECT_EQ(m_pScript->Boxes()[0].strText, "Port lost.");
    EXPECT_EQ(m_pScript->Boxes()[1].strText, "Second");
    EXPECT_EQ(nAnswer, IDYES);
}

TEST_F(MessageBoxServiceTest, QueuedBoxWaitsWhileAReceiveHandlerIsStillRunning)
{
    CMessageBoxService::ShowLater(nullptr, {"Later", "", EBoxButtons::Ok, EBoxIcon::None});
    {
        CMessageBoxService::CReceiveScope receiving;
        // The queued box gets its turn here while the scope is still alive. It must neither open
        // nor get lost, but wait for a later turn.
        QCoreApplication::processEvents(); // a nested loop inside the handler
        EXPECT_TRUE(m_pScript->Boxes().empty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pScript->Boxes().size(), 1u);
}

TEST_F(MessageBoxServiceTest, DeferredBoxDoesNotUseAParentDestroyedMeanwhile)
{
    auto pParent = std::make_unique<QWidget>();
    {
        CMessageBoxService::CReceiveScope receiving;
        CMessageBoxService::Show(pParent.get(), "Closing.");
    }
    // The parent goes after the box was asked for and before it opens. The box still has to
    // appear, without touching the dead widget.
    pParent.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pScript->Boxes().size(), 1u);
}

TEST_F(MessageBoxServiceTest, ModalDialogsFollowTheScript)
{
    QDialog dialog;
    dialog.setObjectName("DlgSoftwareScaling");
    dialog.setWindowTitle("Scaling");
    m_pScript->QueueDialogResult(IDOK);
    EXPECT_EQ(CMessageBoxService::RunModal(dialog), IDOK);
    // The script is used up by now, and a dialog without a queued result counts as cancelled,
    // unlike a box, which gets its first button.
    EXPECT_EQ(CMessageBoxService::RunModal(dialog), IDCANCEL);
    ASSERT_EQ(m_pScript->Dialogs().size(), 2u);
    EXPECT_EQ(m_pScript->Dialogs()[0].strObjectName, "DlgSoftwareScaling");
    EXPECT_EQ(m_pScript->Dialogs()[0].strTitle, "Scaling");
}

} // namespace
