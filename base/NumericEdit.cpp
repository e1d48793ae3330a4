/*
 * Corrects a line edit after its text has already changed, taking the character left of the caret
 * as the one just typed. Each filter reads the text, keeps, swaps or deletes that one character,
 * and reads the text again for its result. CMyEdit::GetInputText uses both filters;
 * ReadNumericEdit adds the conversion to a number.
 */
#include "base/NumericEdit.h"

#include "base/NumberText.h"
#include "base/WidgetText.h"

#include <QLineEdit>

namespace
{

bool IsSeparator(QChar c)
{
    return c == u',' || c == u'.';
}

bool IsSign(QChar c)
{
    return c == u'+' || c == u'-';
}

// Replaces the character before the caret; the selection makes the edit scroll it into view.
void ReplaceCharBeforeCaret(QLineEdit* pEdit, int* pBusy, const QString& strReplacement)
{
    // The caret must be at least 1, which both filters check first. An empty replacement deletes
    // the selected character.
    const int iCaret = pEdit->cursorPosition();
    pEdit->setSelection(iCaret - 1, 1);
    if (pBusy)
        *pBusy = 1;
    pEdit->insert(strReplacement);
    // The flag ends at 0 even if it was set on entry, so CMyEdit::GetInputText saves and restores
    // its own value.
    if (pBusy)
        *pBusy = 0;
}

} // namespace

QString FilterNumericEditInput(QString& strText, QLineEdit* pEdit, int* pBusy, const QString& strAllowed,
                               int iLanguage)
{
    strText = pEdit->text();
    const int iCaret = pEdit->cursorPosition();
    if (pEdit->hasSelectedText() || iCaret <= 0 || iCaret > strText.size())
        return strText;

    const QChar typed = strText[iCaret - 1];
    // The counts include the typed character: a '.' typed after "1,5" makes two separators and is
    // deleted.
    const qsizetype iSeparators = strText.count(u',') + strText.count(u'.');
    const qsizetype iSigns = strText.count(u'+') + strText.count(u'-');
    const QChar rightSeparator = DecimalSeparatorOf(iLanguage);

    bool bTypedKept = true;
    if (!strAllowed.contains(typed) || iSeparators > 1)
    {
        ReplaceCharBeforeCaret(pEdit, pBusy, QString());
        bTypedKept = false;
    }
    else if (IsSeparator(typed) && !rightSeparator.isNull() && typed != rightSeparator)
        ReplaceCharBeforeCaret(pEdit, pBusy, QString(rightSeparator));
    else if (iSigns > 1)
    {
        ReplaceCharBeforeCaret(pEdit, pBusy, QString());
        bTypedKept = false;
    }

    // A number may not begin with a separator, and a sign belongs only in the first place.
    if (bTypedKept)
    {
        // Read again because the separator may just have been swapped; a '.' typed into an empty
        // field of a comma language becomes ',' and is then deleted here.
        const QString strNow = pEdit->text();
        if (iCaret == 1 && IsSeparator(strNow[0]))
            ReplaceCharBeforeCaret(pEdit, pBusy, QString());
        else if (iCaret >= 2 && IsSign(typed))
            ReplaceCharBeforeCaret(pEdit, pBusy, QString());
    }

    strText = pEdit->text();
    return strText;
}

QString FilterTextEditInput(QString& strText, QLineEdit* pEdit, int* pBusy, const QString& strAllowed)
{
    strText = pEdit->text();
    const int iCaret = pEdit->cursorPosition();
    if (pEdit->hasSelectedText() || iCaret <= 0 || iCaret > strText.size())
        return strText;
    if (!strAllowed.contains(strText[iCaret - 1]))
        ReplaceCharBeforeCaret(pEdit, pBusy, QString());
    strText = pEdit->text();
    return strText;
}

double ReadNumericEdit(QLineEdit* pEdit, int* pBusy, const QString& strAllowed, int* pDecimals)
{
    QString strText;
    // Decimals and value both come from the filtered text: "2,50" gives 2 decimals and 2.5.
    FilterNumericEditInput(strText, pEdit, pBusy, strAllowed);
    if (pDecimals)
        *pDecimals = CountDecimals(strText);
    return ReadNumberText(strText);
}
