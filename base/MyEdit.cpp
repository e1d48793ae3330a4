#include "base/MyEdit.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/NumericEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>

namespace
{

// A language offset that has no decimal separator of its own.
constexpr int kNoLanguage = -2;

bool IsSeparator(QChar c)
{
    return c == u',' || c == u'.';
}

bool IsSign(QChar c)
{
    return c == u'+' || c == u'-';
}

qsizetype CountOf(const QString& strText, bool (*pIs)(QChar))
{
    return std::count_if(strText.begin(), strText.end(), pIs);
}

} // namespace

// Checks a change of the user before the field takes it; the program's own texts pass unchanged.
class CMyEditInputFilter : public QValidator
{
public:
    explicit CMyEditInputFilter(CMyEdit& rEdit) : QValidator(&rEdit), m_rEdit(rEdit) {}

    State validate(QString& strText, int& iCaret) const override
    {
        if (m_rEdit.m_bUserInput)
        {
            // One change per event of the user; what the owner's change handler writes back
            // during it is the program's.
            m_rEdit.m_bUserInput = false;
            m_rEdit.FilterUserInput(strText, iCaret);
        }
        return Acceptable;
    }

private:
    CMyEdit& m_rEdit;
};

CMyEdit::CMyEdit(QWidget* pParent) : QLineEdit(pParent)
{
    // Connected before any owner's handler: the text a change starts from is known to the filter.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& strText) { m_strShown = strText; });
    setValidator(new CMyEditInputFilter(*this)); // owned by this edit
}

bool CMyEdit::Configure(const SMyEditConfig& config)
{
    m_strAllowedChars = config.strAllowedChars;
    m_aiLanguageOffsets = config.aiLanguageOffsets;
    m_piLanguageOffset = config.piLanguageOffset;
    m_bNumeric = config.bNumeric;
    return true;
}

void CMyEdit::SetLimitText(int nLimit)
{
    setMaxLength(nLimit);
    m_iLimitText = nLimit;
}

int CMyEdit::FilterLanguage() const
{
    if (m_piLanguageOffset == nullptr)
        return kNoLanguage;
    const int iLanguage = *m_piLanguageOffset;
    if (iLanguage == m_aiLanguageOffsets[1])
        return LANG_ENGLISH;
    if (iLanguage == m_aiLanguageOffsets[0] || iLanguage == m_aiLanguageOffsets[2] ||
        iLanguage == m_aiLanguageOffsets[3])
        return LANG_GERMAN;
    return kNoLanguage;
}

void CMyEdit::SetText(const QString& strText)
{
    QString strShown = strText;
    if (m_bNumeric)
        strShown = LocalizeDecimalSeparator(strShown, FilterLanguage());
    if (m_iLimitText >= 0 && strShown.size() > m_iLimitText)
        strShown.truncate(m_iLimitText);
    m_strPrevText = strShown;
    m_strLastText = strShown;
    m_strText = strShown;
    m_bTextSetByProgram = true;
    setText(strShown);
}

void CMyEdit::SetTextKeepSelection(const QString& strText, const int* pStart, const int* pEnd)
{
    const bool bKeep =
        pStart != nullptr && pEnd != nullptr && *pStart >= 0 && *pEnd >= 0 && *pStart <= strText.size();
    SetText(strText);
    if (bKeep && m_bHasFocus)
        setSelection(*pStart, *pEnd - *pStart);
}

void CMyEdit::RestorePreviousText()
{
    SetProgrammaticChange();
    SetText(m_strPrevText);
    ClearProgrammaticChange();
}

QString CMyEdit::GetInputText()
{
    // The filter raises the program-change flag only around its own change; afterwards the flag
    // is as the owner left it.
    const int bChangedByProgram = m_bChangedByProgram;
    QString strText;
    if (m_bNumeric)
        FilterNumericEditInput(strText, this, &m_bChangedByProgram, m_strAllowedChars, FilterLanguage());
    else
        FilterTextEditInput(strText, this, &m_bChangedByProgram, m_strAllowedChars);
    m_bChangedByProgram = bChangedByProgram;
    m_strText = text();
    return m_strText;
}

double CMyEdit::GetValue()
{
    QString strNumber = GetInputText();
    strNumber.replace(u',', u'.');
    m_dValue = ReadNumberText(strNumber);
    return m_dValue;
}

bool CMyEdit::HasChanged()
{
    if (m_bFirstCheck)
    {
        // The first look takes the current text as the baseline. A text the program showed
        // before stays the one to go back to: the user's first change is a change of it.
        GetValue();
        m_bFirstCheck = false;
        if (m_bTextSetByProgram && m_strText != m_strLastText)
            m_strPrevText = m_strLastText;
        else
            m_strPrevText = m_strText;
        m_strLastText = m_strText;
        return true;
    }
    if (m_bChangedByProgram != 0)
        return false;
    GetValue();
    if (m_bNumeric)
    {
        if (m_dValue == m_dLastValue)
            return false;
        m_dLastValue = m_dValue;
        return true;
    }
    if (m_strText != m_strLastText)
    {
        m_strPrevText = m_strLastText;
        m_strLastText = m_strText;
    }
    return true;
}

bool CMyEdit::AcceptsCharacter(const QString& strText, int iAt, QChar c, QChar* pcShown) const
{
    *pcShown = c;
    if (!m_strAllowedChars.contains(c))
        return false;
    if (!m_bNumeric)
        return true;
    QString strWith = strText;
    strWith.insert(iAt, c);
    if (CountOf(strWith, IsSeparator) > 1)
        return false;
    if (IsSeparator(c))
    {
        // No number begins with a separator; the one kept is the language's.
        if (iAt == 0)
            return false;
        const int iLanguage = FilterLanguage();
        if (iLanguage != kNoLanguage)
            *pcShown = iLanguage == LANG_ENGLISH ? u'.' : u',';
    }
    if (CountOf(strWith, IsSign) > 1)
        return false;
    // A sign only in front, and nothing before it.
    if (IsSign(c) && iAt > 0)
        return false;
    if (iAt == 0 && !strText.isEmpty() && IsSign(strText[0]))
        return false;
    return true;
}

void CMyEdit::FilterUserInput(QString& strText, int& iCaret) const
{
    const QString& strOld = m_strShown;
    const qsizetype nOld = strOld.size();
    const qsizetype nNew = strText.size();
    // What was put in: the characters before the caret that the text did not have (typing,
    // pasting at the caret), else the part between what both texts begin and end with.
    qsizetype iStart = 0;
    qsizetype iEnd = 0;
    const qsizetype nAdded = nNew - nOld;
    if (nAdded > 0 && iCaret >= nAdded && iCaret <= nNew &&
        QStringView(strText).left(iCaret - nAdded) == QStringView(strOld).left(iCaret - nAdded) &&
        QStringView(strText).mid(iCaret) == QStringView(strOld).mid(iCaret - nAdded))
    {
        iStart = iCaret - nAdded;
        iEnd = iCaret;
    }
    else
    {
        const qsizetype nShorter = std::min(nOld, nNew);
        while (iStart < nShorter && strText[iStart] == strOld[iStart])
            ++iStart;
        qsizetype nSameEnd = 0;
        while (iStart + nSameEnd < nShorter && strText[nNew - 1 - nSameEnd] == strOld[nOld - 1 - nSameEnd])
            ++nSameEnd;
        iEnd = nNew - nSameEnd;
    }
    if (iEnd <= iStart)
        return; // only taken away

    const QString strPutIn = strText.mid(iStart, iEnd - iStart);
    const QString strKeptBefore = strText.left(iStart) + strText.mid(iEnd);
    const QString strAccepted = AcceptedPutIn(strKeptBefore, static_cast<int>(iStart), strPutIn);
    const qsizetype iAt = iStart + strAccepted.size();
    const QString strKept = strText.left(iStart) + strAccepted + strText.mid(iEnd);
    if (iCaret >= iEnd)
        iCaret -= static_cast<int>(strText.size() - strKept.size());
    else if (iCaret > iAt)
        iCaret = static_cast<int>(iAt);
    strText = strKept;
}

QString CMyEdit::AcceptedPutIn(const QString& strText, int iAt, const QString& strPutIn) const
{
    // Refused characters take no room: the length is counted on what is kept.
    const int nLimit = maxLength();
    QString strKept = strText;
    QString strAccepted;
    for (const QChar c : strPutIn)
    {
        if (strKept.size() >= nLimit)
            break;
        QChar cShown;
        if (!AcceptsCharacter(strKept, iAt, c, &cShown))
            continue;
        strKept.insert(iAt++, cShown);
        strAccepted += cShown;
    }
    return strAccepted;
}

void CMyEdit::PutIn(const QString& strPutIn)
{
    if (isReadOnly())
        return;
    QString strText = text();
    int iAt = cursorPosition();
    if (hasSelectedText())
    {
        iAt = selectionStart();
        strText.remove(iAt, selectionLength());
    }
    // Qt cuts what is put in to the field's length before any check; the accepted part fits.
    const QString strAccepted = AcceptedPutIn(strText, iAt, strPutIn);
    m_bUserInput = true;
    insert(strAccepted);
    m_bUserInput = false;
}

void CMyEdit::PasteFiltered(int iClipboardMode)
{
    if (const QClipboard* pClipboard = QApplication::clipboard())
        PutIn(pClipboard->text(static_cast<QClipboard::Mode>(iClipboardMode)));
}

// Each way of the user to change the text marks its event; the filter takes the first change it
// makes. Pastes and drops are checked before Qt takes them, as Qt cuts a text to the field's
// length before its check.
void CMyEdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Paste))
    {
        PasteFiltered(QClipboard::Clipboard);
        pEvent->accept();
        return;
    }
    m_bUserInput = true;
    QLineEdit::keyPressEvent(pEvent);
    m_bUserInput = false;
}

void CMyEdit::inputMethodEvent(QInputMethodEvent* pEvent)
{
    m_bUserInput = true;
    QLineEdit::inputMethodEvent(pEvent);
    m_bUserInput = false;
}

void CMyEdit::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The middle button pastes the selection.
    const QClipboard* pClipboard = QApplication::clipboard();
    if (pEvent->button() == Qt::MiddleButton && pClipboard != nullptr && pClipboard->supportsSelection() &&
        !isReadOnly())
    {
        deselect();
        PasteFiltered(QClipboard::Selection);
        pEvent->accept();
        return;
    }
    m_bUserInput = true;
    QLineEdit::mouseReleaseEvent(pEvent);
    m_bUserInput = false;
}

void CMyEdit::dropEvent(QDropEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (pData == nullptr || !pData->hasText() || isReadOnly())
    {
        QLineEdit::dropEvent(pEvent);
        return;
    }
    // The same drop with the part of its text the field takes where it lands.
    QMimeData accepted;
    accepted.setText(AcceptedPutIn(text(), cursorPositionAt(pEvent->position().toPoint()), pData->text()));
    QDropEvent drop(pEvent->position(), pEvent->possibleActions(), &accepted, pEvent->buttons(),
                    pEvent->modifiers(), pEvent->type());
    drop.setDropAction(pEvent->dropAction());
    m_bUserInput = true;
    QLineEdit::dropEvent(&drop);
    m_bUserInput = false;
    pEvent->setDropAction(drop.dropAction());
    pEvent->setAccepted(drop.isAccepted());
}

void CMyEdit::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // The menu stays open after this event; its Paste takes only what the field accepts.
    QMenu* pMenu = createStandardContextMenu();
    if (pMenu == nullptr)
        return;
    pMenu->setObjectName(QStringLiteral("MyEditMenu"));
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* pAction : pMenu->actions())
    {
        // Qt connects its Paste by the slot's name or by the member, depending on its version.
        if (QObject::disconnect(pAction, &QAction::triggered, this, &QLineEdit::paste) ||
            QObject::disconnect(pAction, SIGNAL(triggered()), this, SLOT(paste())))
        {
            pAction->setObjectName(QStringLiteral("MyEditPaste"));
            connect(pAction, &QAction::triggered, this, [this] { PasteFiltered(QClipboard::Clipboard); });
        }
    }
    pMenu->popup(pEvent->globalPos());
}

void CMyEdit::focusInEvent(QFocusEvent* pEvent)
{
    m_bHasFocus = true;
    QLineEdit::focusInEvent(pEvent);
}

void CMyEdit::focusOutEvent(QFocusEvent* pEvent)
{
    m_bHasFocus = false;
    QLineEdit::focusOutEvent(pEvent);
}
