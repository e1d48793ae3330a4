#include "platform/QtBoxPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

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
    QTimer::singleShot(
        0,
        [eClick, &seen]
        {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            seen = SSeen{pBox->textFormat(), pBox->text(), static_cast<int>(pBox->buttons().size())};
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
        const QString strText = "Sensor <b>1</b> & port COM3";
        EXPECT_EQ(presenter.ShowBox(nullptr, SBoxRequest{strText, "TQ7", c.eButtons, EBoxIcon::Question}),
                  c.nAnswer);
        EXPECT_EQ(seen.nButtons, c.nButtons);
        EXPECT_EQ(seen.eFormat, Qt::PlainText);
        EXPECT_EQ(seen.strText, strText);
    }
}

} // namespace
