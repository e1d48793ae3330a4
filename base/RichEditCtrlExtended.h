#pragma once

#include <QColor>
#include <QTextEdit>

// A read-only rich text field that is filled piece by piece: coloured or bold runs of text and
// line feeds, which it counts so that the owner can scroll back to the start.
class CRichEditCtrlExtended : public QTextEdit
{
    Q_OBJECT

public:
    explicit CRichEditCtrlExtended(QWidget* pParent = nullptr);

    // Inserts the text at the caret; exactly the inserted characters get the colour and bold
    // state. An empty text inserts nothing.
    void AppendText(const QString& strText, const QColor& colour, bool bBold);
    void AddText(const QString& strText, bool bBold) { AppendText(strText, Qt::black, bBold); }
    void AddNewLines(int n);
    int GetLineCounter(bool bReset);
    void ResetLineCounter() { m_nLineCounter = 0; }

private:
    int m_nLineCounter = 0;
};
