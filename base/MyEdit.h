#pragma once

#include <QLineEdit>
#include <QString>

#include <array>

// How a page sets up one of its CMyEdit fields.
struct SMyEditConfig
{
    // The characters the user may type; an empty set allows none.
    QString strAllowedChars;
    // The language offsets of German, English, French and Spanish, in this order.
    std::array<int, 4> aiLanguageOffsets{0, 1000, 2000, 3000};
    // The owner's current language offset, read at every check; none: separators stay as typed.
    const int* piLanguageOffset = nullptr;
    // Numeric input: one decimal separator in the language's form, one sign, only in front.
    bool bNumeric = false;
};

// An edit field for numbers and names. Each character the user puts in (typed, however fast,
// pasted with the keys, the context menu or the middle button, dropped) is checked before the
// field takes it: one that is not accepted never reaches the text, so the owner's change handler
// only sees accepted texts. A numeric field takes at most one decimal separator, in the form of
// the owner's language, and at most one sign, only in front. A pasted or dropped text is checked
// first and cut to the field's length afterwards, so refused characters take no room.
// The owner's reads (GetValue, HasChanged from its change handler) check the last character once
// more. HasChanged tells the owner whether to take the new text or value; changes the program
// makes itself are framed by m_bChangedByProgram and ignored. Texts the program sets are taken as
// they are.
class CMyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CMyEdit(QWidget* pParent = nullptr);

    bool Configure(const SMyEditConfig& config);
    void SetLimitText(int nLimit);

    void SetText(const QString& strText);
    // SetText, then (only while the field has the focus) the selection start..end, when both
    // are given, not negative and the start lies within the new text.
    void SetTextKeepSelection(const QString& strText, const int* pStart, const int* pEnd);
    // Puts back the text shown before the last change HasChanged saw, unseen by the owner.
    void RestorePreviousText();

    // Filters the character just typed and returns the field's text.
    QString GetInputText();
    // The text as a number (either separator; 0.0 when there is none).
    double GetValue();
    // Called from the owner's change handler: true when the owner should take the new text or
    // value.
    bool HasChanged();

    void SetProgrammaticChange() { m_bChangedByProgram = 1; }
    void ClearProgrammaticChange() { m_bChangedByProgram = 0; }
    bool IsProgrammaticChange() const { return m_bChangedByProgram != 0; }
    bool HasFocus() const { return m_bHasFocus; }
    double Value() const { return m_dValue; }

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    // The ways the user changes the text: each marks the change it makes as the user's.
    void keyPressEvent(QKeyEvent* pEvent) override;
    void inputMethodEvent(QInputMethodEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    friend class CMyEditInputFilter;
    // What of strPutIn the field takes when it is put in at iAt of strText (the text without the
    // selection it replaces): each character checked as if typed there, one after the other,
    // until the field's length is reached.
    QString AcceptedPutIn(const QString& strText, int iAt, const QString& strPutIn) const;
    // Puts the accepted part of strPutIn in at the caret, over the selection, as one change of the
    // user (undone as one).
    void PutIn(const QString& strPutIn);
    // Pastes the accepted part of the clipboard's (or the selection's) text.
    void PasteFiltered(int iClipboardMode);
    // The user's change of m_strShown into strText, with the caret at iCaret: every character put
    // in is checked as if typed there, one after the other; those not accepted are left out and
    // the caret stays behind the last one kept. (A paste or a drop comes here checked already.)
    void FilterUserInput(QString& strText, int& iCaret) const;
    // Whether the character c may stand at iAt in strText (which does not hold it yet); *pcShown
    // receives the character to show (a separator in the language's form).
    bool AcceptsCharacter(const QString& strText, int iAt, QChar c, QChar* pcShown) const;

    // The owner's language as the number helpers know it: German (also for French and
    // Spanish), English, or none when it matches no configured offset.
    int FilterLanguage() const;

    double m_dValue = 6666.66666666;
    QString m_strText;
    QString m_strLastText = QStringLiteral("n.a.");
    QString m_strPrevText = QStringLiteral("n.a.");
    int m_bChangedByProgram = 0;
    int m_iLimitText = -1;
    bool m_bHasFocus = false;
    // Differs from m_dValue's start value, so the first value comparison reports a change.
    double m_dLastValue = -6666.666666;
    bool m_bFirstCheck = true;
    // SetText has shown a text: it is the baseline of the first check.
    bool m_bTextSetByProgram = false;
    QString m_strAllowedChars;
    std::array<int, 4> m_aiLanguageOffsets{0, 1000, 2000, 3000};
    const int* m_piLanguageOffset = nullptr;
    bool m_bNumeric = false;
    // The text as the field last showed it, the one the next change of the user starts from.
    QString m_strShown;
    // The user's event is under way: its change of the text is filtered.
    bool m_bUserInput = false;
};
