/*
 * Checks the presenter that shows real Qt message boxes: which buttons a request gets, which
 * answer each one gives, that texts stay plain and what Enter does. ShowBox blocks until the box
 * is closed, so each test queues a zero timer first. The timer fires inside the box's own event
 * loop and answers it from there.
 */
#include "platform/QtBoxPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Holds copies of the box's properties, because they are compared after ShowBox has returned and
// the box is closed.
struct SSeen
{
    Qt::TextFormat eFormat = Qt::AutoText;
    QString strText;
    int nButtons = 0;
};

// Answers the box that the presenter opens next by clicking its button of the given kind (or
// closing it when there is none) and notes what the box looked like.
void AnswerNextBox(QMessageBox::StandardButton eClick, SSeen& seen)
{
    // Must be called before ShowBox. The timer writes to seen by reference, so that object has to
    // live until ShowBox returns.
    QTimer::singleShot(
        0,
        [eClick, &seen]
        {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            seen = SSeen{pBox->textFormat(), pBox->text(), static_cast<int>(pBox->buttons().size())};
            // button() gives null for a kind the box does not have, as with NoButton; rejecting
            // then acts like closing the window.
            if (QAbstractButton* pButton = pBox->button(eClick))
                pButton->click();
            else
                pBox->reject();
        });
}

TEST(QtBoxPresenter, ButtonsGiveTheirAnswersAndTextsStayPlain)
{
    struct SCase
    {
        EBoxButtons eButtons;
        QMessageBox::StandardButton eClick;
        int nButtons;
        int nAnswer;
    };
    // The last case closes a Yes/No box without a choice. It gives IDCANCEL although the box has
    // no Cancel button, so callers must not take anything but No for a Yes.
    const SCase cases[] = {
        {EBoxButtons::Ok, QMessageBox::Ok, 1, IDOK},
        {EBoxButtons::OkCancel, QMessageBox::Cancel, 2, IDCANCEL},
        {EBoxButtons::YesNo, QMessageBox::No, 2, IDNO},
        {EBoxButtons::YesNoCancel, QMessageBox::Yes, 3, IDYES},
        {EBoxButtons::RetryCancel, QMessageBox::Retry, 2, IDRETRY},
        {EBoxButtons::AbortRetryIgnore, QMessageBox::Ignore, 3, IDIGNORE},
        {EBoxButtons::YesNo, QMessageBox::NoButton, 2, IDCANCEL}, // closed without a button
    };
    CQtBoxPresenter presenter;
    for (const SCase& c : cases)
    {
        SSeen seen;
        AnswerNextBox(c.eClick, seen);
        // With automatic format detection the tags would make this rich text and vanish from view.
        // Names from outside must appear as they are.
        const QString strText = "Sensor <b>1</b> & port COM3";
        EXPECT_EQ(presenter.ShowBox(nullptr, SBoxRequest{strText, "TQ7", c.eButtons, EBoxIcon::Question}),
                  c.nAnswer);
        EXPECT_EQ(seen.nButtons, c.nButtons);
        EXPECT_EQ(seen.eFormat, Qt::PlainText);
        EXPECT_EQ(seen.strText, strText);
    }
}

// Enter presses the button the request names as default: the risky Yes of a question needs a click.
TEST(QtBoxPresenter, EnterPressesTheRequestedDefaultButton)
{
    struct SCase
    {
        EBoxButtons eButtons;
        EBoxDefault eDefault;
        int nAnswer;
    };
    const SCase cases[] = {
        {EBoxButtons::YesNo, EBoxDefault::First, IDYES},
        {EBoxButtons::YesNo, EBoxDefault::Second, IDNO},
        {EBoxButtons::YesNoCancel, EBoxDefault::Third, IDCANCEL},
        {EBoxButtons::Ok, EBoxDefault::Second, IDOK}, // no second button: the first one
    };
    CQtBoxPresenter presenter;
    for (const SCase& c : cases)
    {
        SBoxRequest request{QStringLiteral("Weiter?"), QStringLiteral("TQ7"), c.eButtons, EBoxIcon::Warning};
        request.eDefault = c.eDefault;
        // DefaultAnswerOf finds the answer from the request alone, without a box. It has to agree
        // with what Enter does in the real box below, including the fallback to the first button.
        EXPECT_EQ(DefaultAnswerOf(request), c.nAnswer);
        QTimer::singleShot(0,
                           []
                           {
                               QWidget* pBox = QApplication::activeModalWidget();
                               ASSERT_NE(pBox, nullptr);
                               QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                               // The key goes to the box and not to a button, so the box itself
                               // must pick its default button, whichever has the focus. sendEvent
                               // returns after the event is handled, so a local event object is
                               // enough.
                               QApplication::sendEvent(pBox, &press);
                           });
        EXPECT_EQ(presenter.ShowBox(nullptr, request), c.nAnswer);
    }
}

} // namespace
