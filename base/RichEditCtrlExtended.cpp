/*
 * Fills a read-only text field at its caret and counts the line feeds added through AddNewLines.
 */
#include "base/RichEditCtrlExtended.h"

#include <QTextCharFormat>
#include <QTextCursor>

CRichEditCtrlExtended::CRichEditCtrlExtended(QWidget* pParent) : QTextEdit(pParent)
{
    // Read-only shows no caret; the text can still be selected and copied with the mouse.
    setReadOnly(true);
}

void CRichEditCtrlExtended::AppendText(const QString& strText, const QColor& colour, bool bBold)
{
    if (strText.isEmpty())
        return;
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontWeight(bBold ? QFont::Bold : QFont::Normal);
    // textCursor returns a copy, so the moved caret must be set back for the next piece to follow
    // this one.
    QTextCursor cursor = textCursor();
    cursor.insertText(strText, format);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CRichEditCtrlExtended::AddNewLines(int n)
{
    QTextCursor cursor = textCursor();
    for (int i = 0; i < n; ++i)
        cursor.insertBlock();
    setTextCursor(cursor);
    // A negative n inserts no blocks, and the maximum keeps it from lowering the counter.
    m_nLineCounter += std::max(n, 0);
}

int CRichEditCtrlExtended::GetLineCounter(bool bReset)
{
    const int n = m_nLineCounter;
    if (bReset)
        m_nLineCounter = 0;
    return n;
}
