/*
 * Reads and sets the visible text of a widget by trying the known control classes in turn.
 */
#include "base/WidgetText.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QString GetWidgetText(const QWidget* pWidget)
{
    if (!pWidget)
        return QString();
    if (const auto* pEdit = qobject_cast<const QLineEdit*>(pWidget))
        return pEdit->text();
    if (const auto* pLabel = qobject_cast<const QLabel*>(pWidget))
        return pLabel->text();
    // QAbstractButton covers push buttons, check boxes and radio buttons, so they need no casts of
    // their own.
    if (const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget))
        return pButton->text();
    if (const auto* pGroup = qobject_cast<const QGroupBox*>(pWidget))
        return pGroup->title();
    // QPlainTextEdit does not derive from QTextEdit, so each needs its own cast.
    if (const auto* pPlain = qobject_cast<const QPlainTextEdit*>(pWidget))
        return pPlain->toPlainText();
    if (const auto* pText = qobject_cast<const QTextEdit*>(pWidget))
        return pText->toPlainText();
    // Classes not tried above, such as a combo box, give their window title and not their
    // displayed contents.
    return pWidget->windowTitle();
}

// The casts must match those in GetWidgetText, or a text set here would not be read back from the
// same place. A null widget is ignored, and an edit loses its previous contents and formatting.
void SetWidgetText(QWidget* pWidget, const QString& strText)
{
    if (!pWidget)
        return;
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        pEdit->setText(strText);
    else if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        pLabel->setText(strText);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        pButton->setText(strText);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
        pGroup->setTitle(strText);
    else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pWidget))
        pPlain->setPlainText(strText);
    else if (auto* pText = qobject_cast<QTextEdit*>(pWidget))
        pText->setPlainText(strText);
    else
        pWidget->setWindowTitle(strText);
}
