/*
 * Turns a box request into a Qt message box and Qt's result back into the ID code callers expect.
 * One table, ButtonsOf, pairs each Qt button with its answer, in the order that default indexes
 * count. ShowBox uses it to build the box, choose the default and translate the click.
 * DefaultAnswerOf applies the same table and index rule without showing anything, so both agree on
 * the default.
 */
#include "platform/QtBoxPresenter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace
{

using ButtonAnswer = std::pair<QMessageBox::StandardButton, int>;

// Order matters here: the first pair is the fallback for a default index out of range and the
// answer when there is no screen. A list must not be empty, since callers read its first element
// unchecked.
std::vector<ButtonAnswer> ButtonsOf(EBoxButtons eButtons)
{
    switch (eButtons)
    {
    case EBoxButtons::Ok:
        return {{QMessageBox::Ok, IDOK}};
    case EBoxButtons::OkCancel:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case EBoxButtons::YesNo:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case EBoxButtons::YesNoCancel:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case EBoxButtons::RetryCancel:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    case EBoxButtons::AbortRetryIgnore:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    }
    return {{QMessageBox::Ok, IDOK}};
}

QMessageBox::Icon IconOf(EBoxIcon eIcon)
{
    switch (eIcon)
    {
    case EBoxIcon::None:
        return QMessageBox::NoIcon;
    case EBoxIcon::Information:
        return QMessageBox::Information;
    case EBoxIcon::Warning:
        return QMessageBox::Warning;
    case EBoxIcon::Error:
        return QMessageBox::Critical;
    case EBoxIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The default is a position in the ButtonsOf list. With YesNoCancel, 2 picks Cancel; with
// OkCancel, 2 is not below the size 2, so it falls back to 0, the OK button.
std::size_t DefaultIndexOf(const SBoxRequest& request, std::size_t nButtons)
{
    const auto nIndex = static_cast<std::size_t>(request.eDefault);
    return nIndex < nButtons ? nIndex : 0;
}

} // namespace

int DefaultAnswerOf(const SBoxRequest& request)
{
    const std::vector<ButtonAnswer> buttons = ButtonsOf(request.eButtons);
    return buttons[DefaultIndexOf(request, buttons.size())].second;
}

int CQtBoxPresenter::ShowBox(QWidget* pParent, const SBoxRequest& request)
{
    const std::vector<ButtonAnswer> buttons = ButtonsOf(request.eButtons);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return buttons.front().second; // no screen to show a box on

    QMessageBox box(pParent);
    box.setIcon(IconOf(request.eIcon));
    box.setWindowTitle(request.strCaption.isEmpty() ? QGuiApplication::applicationDisplayName()
                                                    : request.strCaption);
    // Texts may carry names read from devices and files; they are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.strText);
    QMessageBox::StandardButtons standard;
    for (const ButtonAnswer& button : buttons)
        standard |= button.first;
    box.setStandardButtons(standard);
    box.setDefaultButton(buttons[DefaultIndexOf(request, buttons.size())].first);
    // Closing the box without a button gives the cancel answer where there is one.
    const int nClicked = box.exec();
    for (const ButtonAnswer& button : buttons)
    {
        if (button.first == nClicked)
            return button.second;
    }
    // Reached only when the result matches no listed button; a single-button box then still
    // answers IDOK.
    return buttons.size() > 1 ? IDCANCEL : buttons.front().second;
}

int CQtBoxPresenter::RunDialog(QDialog& dialog)
{
    const int nResult = dialog.exec();
    // Accepted is 1 and Rejected is 0, so a dialog ending with done(1) or done(0) is translated;
    // other codes reach the caller unchanged.
    if (nResult == QDialog::Accepted)
        return IDOK;
    if (nResult == QDialog::Rejected)
        return IDCANCEL;
    return nResult;
}
