#include "base/MyEdit.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/NumericEdit.h"

namespace
{

// A language offset that has no decimal separator of its own.
constexpr int kNoLanguage = -2;

} // namespace

CMyEdit::CMyEdit(QWidget* pParent) : QLineEdit(pParent) {}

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
