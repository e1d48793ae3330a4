#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Live filter of a numeric edit field, called by the page after every change of the edit's text.
// It looks at the character just typed (the one before the caret) and deletes it when it is not
// allowed, a second decimal separator, a second sign or a sign after the first place, and turns a
// typed separator into the one of the current language. While it changes the edit, *pBusy is 1 so
// that the page's own change handler can ignore the change it causes. Returns (and stores in
// strText) the edit's text afterwards. iLanguage chooses the separator (-1: the current offset;
// an offset without a separator of its own leaves typed separators as they are).
QString FilterNumericEditInput(QString& strText, QLineEdit* pEdit, int* pBusy, const QString& strAllowed,
                               int iLanguage = -1);

// The same live filter for a text field: only the allowed-character test, no separator or sign
// rules.
QString FilterTextEditInput(QString& strText, QLineEdit* pEdit, int* pBusy, const QString& strAllowed);

// Filters the edit as above, then reads its text as a number; *pDecimals (when given) receives
// the decimals typed, at most 7.
double ReadNumericEdit(QLineEdit* pEdit, int* pBusy, const QString& strAllowed, int* pDecimals = nullptr);
