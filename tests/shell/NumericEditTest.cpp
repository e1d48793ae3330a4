/*
 * Feeds a real QLineEdit with simulated key strokes and ready-made texts to pin down how numeric
 * input is filtered and read. The textChanged handler runs the filter on each change unless the
 * busy flag is set, so the flag decides whether a new text is filtered. Type() takes the path from
 * key to filtered text; the later tests also raise the flag to place raw text, then call the
 * filter or the reader directly.
 */
#include "base/NumericEdit.h"
#include "base/LangStrings.h"
#include "base/TextConstants.h"

#include "QtPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// A numeric edit wired as the pages wire theirs: every change runs the filter, and the changes the
// filter makes itself are skipped through the busy flag.
class NumericEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&m_edit, &QLineEdit::textChanged,
                         [this]
                         {
                             if (m_iBusy)
                                 return;
                             ++m_iFilterCalls;
                             QString strText;
                             FilterNumericEditInput(strText, &m_edit, &m_iBusy, m_strAllowed);
                         });
        m_edit.show();
    }

    // The language offset outlives the fixture, so it goes back to German for the next test.
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }

    QString Type(int iLanguage, const char* pszAllowed, const QString& strKeys)
    {
        // Language and allowed set come first: clear() on a non-empty edit emits textChanged, and
        // the handler then already filters with both.
        SetLanguageOffset(iLanguage);
        m_strAllowed = QString::fromLatin1(pszAllowed);
        m_edit.clear();
        QTest::keyClicks(&m_edit, strKeys);
        return m_edit.text();
    }

    QLineEdit m_edit;
    int m_iBusy = 0;
    // Counts the changes that got past the busy flag. Type() does not reset it, so compare it with
    // an earlier reading.
    int m_iFilterCalls = 0;
    QString m_strAllowed;
};

TEST_F(NumericEditTest, FiltersTypedCharacters)
{
    // In "3,5.2,1" the first comma stays while the point and the second comma go, which leaves
    // "3,521".
    const struct
    {
        const char* pszName;
        int iLanguage;
        const char* pszAllowed;
        const char* pszKeys;
        const char* pszExpected;
    } cases[] = {
        {"German point becomes comma", LANG_GERMAN, STR_DIGITS_DEC, "3.5", "3,5"},
        {"French point becomes comma", LANG_FRENCH, STR_DIGITS_DEC, "3.5", "3,5"},
        {"English comma becomes point", LANG_ENGLISH, STR_DIGITS_DEC, "3,5", "3.5"},
        {"second separator removed", LANG_GERMAN, STR_DIGITS_DEC, "3,5.2,1", "3,521"},
        {"leading separator removed", LANG_GERMAN, STR_DIGITS_DEC, ".5", "5"},
        {"foreign characters removed", LANG_GERMAN, STR_DIGITS, "1a2.3 4", "1234"},
        {"leading minus kept", LANG_GERMAN, STR_DIGITS_DEC_SIGN, "-12,5", "-12,5"},
        {"minus after the first place removed", LANG_GERMAN, STR_DIGITS_DEC_SIGN, "1-2", "12"},
        {"plus after the first place removed", LANG_ENGLISH, STR_DIGITS_DEC_SIGN, "12+", "12"},
        {"second sign removed", LANG_GERMAN, STR_DIGITS_DEC_SIGN, "+-1", "+1"},
        {"sign not allowed", LANG_GERMAN, STR_DIGITS_DEC, "-1", "1"},
        {"minus-only set", LANG_GERMAN, STR_DIGITS_DEC_MINUS, "-0.25", "-0,25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Type(c.iLanguage, c.pszAllowed, c.pszKeys), c.pszExpected) << c.pszName;
}

TEST_F(NumericEditTest, LeavesSelectionsAndTheBusyFlagAlone)
{
    Type(LANG_GERMAN, STR_DIGITS_DEC, "12,5");
    const int iCalls = m_iFilterCalls;
    Type(LANG_GERMAN, STR_DIGITS_DEC, "1.");
    EXPECT_EQ(m_edit.text(), "1,");
    EXPECT_EQ(m_iBusy, 0);
    EXPECT_GT(m_iFilterCalls, iCalls);
    EXPECT_EQ(m_edit.cursorPosition(), 2); // the caret stays behind the replaced character

    // With a selection the text is not the result of typing one character: nothing changes.
    m_iBusy = 1;
    // With the flag raised the handler returns at once, so "1.x" keeps both its point and its x.
    m_edit.setText("1.x");
    m_iBusy = 0;
    m_edit.setSelection(0, 1);
    QString strText;
    EXPECT_EQ(FilterNumericEditInput(strText, &m_edit, nullptr, STR_DIGITS_DEC), "1.x");
    // Moving the caret drops the selection. At position 0 no typed character stands before the
    // caret, so the text must stay again.
    m_edit.setCursorPosition(0);
    EXPECT_EQ(FilterNumericEditInput(strText, &m_edit, nullptr, STR_DIGITS_DEC), "1.x");
}

TEST_F(NumericEditTest, ReadsTheFilteredNumber)
{
    const struct
    {
        int iLanguage;
        const char* pszText;
        double dValue;
        int iDecimals;
    } cases[] = {
        {LANG_GERMAN, "3,14159", 3.14159, 5},
        {LANG_GERMAN, "1,234567890", 1.23456789, 7},
        {LANG_ENGLISH, "2.5", 2.5, 1},
        {LANG_ENGLISH, "2,5", 2.5, 1},
        {LANG_GERMAN, "7x", 7.0, 0}, // the filter drops the stray character first
        {LANG_GERMAN, "", 0.0, 0},
    };
    for (const auto& c : cases)
    {
        SetLanguageOffset(c.iLanguage);
        m_strAllowed = STR_DIGITS_DEC;
        m_iBusy = 1; // set the text the way a page restores one, unfiltered
        m_edit.setText(c.pszText);
        m_iBusy = 0;
        // No case expects -1, so a count that is never written fails the check.
        int iDecimals = -1;
        // "1,234567890" has nine decimals: the value is read in full, but the count stops at 7.
        EXPECT_DOUBLE_EQ(ReadNumericEdit(&m_edit, &m_iBusy, STR_DIGITS_DEC, &iDecimals), c.dValue)
            << c.pszText;
        EXPECT_EQ(iDecimals, c.iDecimals) << c.pszText;
    }
}

} // namespace
