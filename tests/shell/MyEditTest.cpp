/*
 * Checks CMyEdit, a line edit that filters input by a set of allowed characters, fits decimal
 * separators to a language and tells its owner when the content has changed. The tests configure
 * an edit first, then put text in by program, keys, Ctrl+V or context menu, and compare what is
 * left. With an owner wired, accepted changes travel from textChanged through HasChanged into
 * m_taken. HasChanged carries state from call to call, and the programmatic-change flag mutes it,
 * so the order of these calls decides the results.
 */
#include "base/MyEdit.h"
#include "base/LangStrings.h"

#include "QtPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Holds both separators, so a point typed in a German field passes the set and can then be turned
// into a comma. The language does the choosing, not the set.
const char* const kNumberChars = ".,0123456789-";
// Has no minus, point or comma, which is why the name cases below lose those characters while the
// space and the question mark stay.
const char* const kNameChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ?";

// An edit wired as a page wires its own: the change handler asks HasChanged and records what the
// page would take. The page's language offset is its own variable, read through the pointer.
class MyEditTest : public ::testing::Test
{
protected:
    // Hands the edit the address of m_iLanguage, so a later write to that variable takes effect
    // without configuring again. A negative nLimit leaves the edit's present limit alone instead
    // of removing it, which matters where one edit serves many cases.
    void Configure(int iLanguage, const char* pszAllowed, bool bNumeric, int nLimit = -1)
    {
        m_iLanguage = iLanguage;
        SMyEditConfig config;
        config.strAllowedChars = QString::fromUtf8(pszAllowed);
        config.piLanguageOffset = &m_iLanguage;
        config.bNumeric = bNumeric;
        m_edit.Configure(config);
        if (nLimit >= 0)
            m_edit.SetLimitText(nLimit);
    }

    // Adds a connection on each call. Call it once per test: a second connection would ask
    // HasChanged twice for one change and upset what m_taken records.
    void WireOwner()
    {
        QObject::connect(&m_edit, &QLineEdit::textChanged,
                         [this]
                         {
                             // Asking is not free of effect: HasChanged moves its own baseline, so
                             // the handler asks once per signal and acts on that one answer.
                             if (m_edit.HasChanged())
                                 m_taken.append(m_edit.text());
                         });
        m_edit.show();
    }

    // Puts the text in place (as the program would), then types the keys at its end.
    QString TypeAfter(const QString& strStart, const QString& strKeys)
    {
        // While the flag is up HasChanged answers false, so the start text is not recorded as a
        // user's change. It has to come down before the keys are sent, or the typing would be
        // muted as well.
        m_edit.SetProgrammaticChange();
        m_edit.setText(strStart);
        m_edit.ClearProgrammaticChange();
        m_edit.setCursorPosition(static_cast<int>(strStart.size()));
        QTest::keyClicks(&m_edit, strKeys);
        return m_edit.text();
    }

    // Declared before m_edit, which keeps a pointer to it: members are destroyed in reverse order,
    // so the variable outlives the edit.
    int m_iLanguage = LANG_GERMAN;
    CMyEdit m_edit;
    QStringList m_taken;
};

// Types each case into the same edit, reconfigured in between, and compares the text that remains.
TEST_F(MyEditTest, TypedCharactersFollowTheLanguageAndTheAllowedSet)
{
    // The rules on separators and on the sign's place belong to numeric edits. With bNumeric false
    // just the set decides, so "m" followed by "-+" keeps both signs. The number 5000 selects no
    // language with a separator of its own, so the point typed after "3" stays as it is.
    const struct
    {
        const char* pszName;
        int iLanguage;
        const char* pszAllowed;
        bool bNumeric;
        const char* pszStart;
        const char* pszKeys;
        const char* pszExpected;
    } cases[] = {
        {"German point becomes comma", LANG_GERMAN, kNumberChars, true, "3", ".", "3,"},
        {"German second separator removed", LANG_GERMAN, kNumberChars, true, "3,", ".", "3,"},
        {"German second comma removed", LANG_GERMAN, kNumberChars, true, "3,5", ",", "3,5"},
        {"minus after the first place removed", LANG_GERMAN, kNumberChars, true, "3", "-", "3"},
        {"leading comma removed", LANG_GERMAN, kNumberChars, true, "", ",", ""},
        {"leading minus kept", LANG_GERMAN, kNumberChars, true, "", "-12,5", "-12,5"},
        {"English comma becomes point", LANG_ENGLISH, kNumberChars, true, "3", ",", "3."},
        {"English point stays", LANG_ENGLISH, kNumberChars, true, "", "2.75", "2.75"},
        {"French point becomes comma", LANG_FRENCH, kNumberChars, true, "7", ".5", "7,5"},
        {"Spanish point becomes comma", LANG_SPANISH, kNumberChars, true, "7", ".", "7,"},
        {"letter not in the set removed", LANG_GERMAN, kNumberChars, true, "1", "a2", "12"},
        {"unknown language keeps the separator", 5000, kNumberChars, true, "3", ".", "3."},
        {"name edit refuses a minus", LANG_GERMAN, kNameChars, false, "ab", "-c", "abc"},
        {"name edit keeps separators out of the set", LANG_GERMAN, kNameChars, false, "", "A.b?", "Ab?"},
        {"unit edit takes signs anywhere", LANG_GERMAN, "m/s+-*", false, "m", "-+", "m-+"},
        {"unconfigured set allows nothing", LANG_GERMAN, "", false, "", "x1", ""},
    };
    // Stands outside the loop because the connection outlasts a reconfiguration.
    WireOwner();
    for (const auto& c : cases)
    {
        Configure(c.iLanguage, c.pszAllowed, c.bNumeric);
        EXPECT_EQ(TypeAfter(QString::fromUtf8(c.pszStart), QString::fromUtf8(c.pszKeys)),
                  QString::fromUtf8(c.pszExpected))
            << c.pszName;
    }
}

// How the user puts a text in.
enum class EInput
{
    // One key event per character, so the field judges them one at a time.
    Typed,
    Pasted,     // Ctrl+V
    MenuPasted, // the context menu's Paste
};

// The field refuses a character as it comes, whether or not its owner reads it, also when the
// keys come in a burst or the text is pasted in one go: each character counts as typed there, and
// a field's length counts only what it keeps.
TEST_F(MyEditTest, TheFieldItselfRefusesWhatIsTypedOrPasted)
{
    // Input is judged character by character against the text so far. In French "1,2.3--4" keeps
    // 1, the comma and 2, drops the point as a second separator, keeps 3, drops both signs because
    // they are not in front, and keeps 4, giving "1,234". With a limit of 5 and "12" in place
    // there is room for three: "a.b3c45" yields the point, 3 and 4, and the last 5 no longer fits.
    const struct
    {
        const char* pszName;
        int iLanguage;
        const char* pszAllowed;
        bool bNumeric;
        int nLimit; // -1 none
        const char* pszStart;
        int iCaret; // where the input goes in, -1 behind the text
        const char* pszInput;
        EInput eInput;
        const char* pszExpected;
    } cases[] = {
        {"French mixed separators and signs", LANG_FRENCH, kNumberChars, true, -1, "", -1, "1,2.3--4",
         EInput::Typed, "1,234"},
        {"English mixed separators and signs", LANG_ENGLISH, kNumberChars, true, -1, "", -1, "1,2.3--4",
         EInput::Typed, "1.234"},
        {"German mixed separators and signs", LANG_GERMAN, kNumberChars, true, -1, "", -1, "1,2.3--4",
         EInput::Typed, "1,234"},
        {"letters only", LANG_ENGLISH, kNumberChars, true, -1, "", -1, "abc", EInput::Typed, ""},
        {"letters after a digit", LANG_ENGLISH, kNumberChars, true, -1, "1", -1, "bc", EInput::Typed, "1"},
        {"a sign not in front", LANG_GERMAN, kNumberChars, true, -1, "12", -1, "-", EInput::Typed, "12"},
        {"a sign in front, a second one later", LANG_GERMAN, kNumberChars, true, -1, "", -1, "-5-",
         EInput::Typed, "-5"},
        {"two separators", LANG_GERMAN, kNumberChars, true, -1, "3", -1, ".,", EInput::Typed, "3,"},
        {"a digit in front of the sign", LANG_GERMAN, kNumberChars, true, -1, "-12", 0, "5", EInput::Typed,
         "-12"},
        {"a sign in front of a number", LANG_GERMAN, kNumberChars, true, -1, "12", 0, "-", EInput::Typed,
         "-12"},
        {"pasted, French", LANG_FRENCH, kNumberChars, true, -1, "", -1, "1,2.3--4abc", EInput::Pasted,
         "1,234"},
        {"pasted, English", LANG_ENGLISH, kNumberChars, true, -1, "", -1, "-1,2.3--4", EInput::Pasted,
         "-1.234"},
        {"pasted behind a number", LANG_GERMAN, kNumberChars, true, -1, "7", -1, "-a.5,1", EInput::Pasted,
         "7,51"},
        {"pasted into a name field", LANG_GERMAN, kNameChars, false, -1, "A", -1, "b-c.d", EInput::Pasted,
         "Abcd"},
        {"pasted in front of the sign", LANG_ENGLISH, kNumberChars, true, -1, "-12", 0, "5x", EInput::Pasted,
         "-12"},
        {"pasted, limited to 5", LANG_FRENCH, kNumberChars, true, 5, "", -1, "1,2.3--4", EInput::Pasted,
         "1,234"},
        {"pasted digits, limited to 4", LANG_GERMAN, "0123456789", false, 4, "", -1, "1,2.3--4",
         EInput::Pasted, "1234"},
        {"pasted, the rest of the room", LANG_ENGLISH, kNumberChars, true, 5, "12", -1, "a.b3c45",
         EInput::Pasted, "12.34"},
        {"menu paste, English", LANG_ENGLISH, kNumberChars, true, -1, "", -1, "-1,2.3--4", EInput::MenuPasted,
         "-1.234"},
        {"menu paste, limited to 4", LANG_GERMAN, "0123456789", false, 4, "", -1, "1,2.3--4",
         EInput::MenuPasted, "1234"},
        {"menu paste in front of the sign", LANG_GERMAN, kNumberChars, true, -1, "-3", 0, "9",
         EInput::MenuPasted, "-3"},
    };
    m_edit.show();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Configure skips a negative limit, so an unlimited case passes QLineEdit's default
        // maximum of 32767. Otherwise the limit of 5 or 4 from an earlier case would still cut
        // this one.
        Configure(c.iLanguage, c.pszAllowed, c.bNumeric, c.nLimit >= 0 ? c.nLimit : 32767);
        m_edit.setText(QString::fromUtf8(c.pszStart));
        // Must follow setText, which moves the caret to the end and would undo a caret set at 0.
        m_edit.setCursorPosition(c.iCaret >= 0 ? c.iCaret : static_cast<int>(m_edit.text().size()));
        const QString strInput = QString::fromUtf8(c.pszInput);
        switch (c.eInput)
        {
        case EInput::Typed:
            QTest::keyClicks(&m_edit, strInput);
            break;
        case EInput::Pasted:
            QApplication::clipboard()->setText(strInput);
            QTest::keyClick(&m_edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case EInput::MenuPasted:
        {
            QApplication::clipboard()->setText(strInput);
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2),
                                      m_edit.mapToGlobal(QPoint(2, 2)));
            // sendEvent returns after the edit has handled the request, and the popup is looked up
            // right away. This needs a menu that opens without blocking; one running its own event
            // loop would hold the test here.
            QApplication::sendEvent(&m_edit, &request);
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            // Found by object name, so the lookup does not depend on the menu's translated text.
            auto* pPaste = pMenu->findChild<QAction*>(QStringLiteral("MyEditPaste"));
            ASSERT_NE(pPaste, nullptr);
            pPaste->trigger();
            // Closed before the next case, so that its search for the active popup cannot find
            // this menu.
            pMenu->close();
            break;
        }
        }
        EXPECT_EQ(m_edit.text(), QString::fromUtf8(c.pszExpected));
    }
}

// Configure is not called between the two entries, so the second result shows that the language is
// read at the time of input and not copied at configuration.
TEST_F(MyEditTest, FollowsTheOwnersLanguageAsItChanges)
{
    Configure(LANG_GERMAN, kNumberChars, true);
    WireOwner();
    EXPECT_EQ(TypeAfter("1", "."), "1,");
    m_iLanguage = LANG_ENGLISH; // the owner switched its language
    EXPECT_EQ(TypeAfter("1", ","), "1.");
}

// Reads the leading number of the text, with either separator whatever the language; an empty text
// counts as 0. The value 1000 for "1e3" also shows that setText bypasses the character filter:
// without its letter the text would read 13.
TEST_F(MyEditTest, GetValueReadsEitherSeparator)
{
    const struct
    {
        const char* pszText;
        double dExpected;
    } cases[] = {
        {"1,5", 1.5}, {"", 0.0}, {"-2.25", -2.25}, {",5", 0.5}, {"12abc", 12.0}, {"1e3", 1000.0},
    };
    Configure(LANG_GERMAN, kNumberChars, true);
    for (const auto& c : cases)
    {
        m_edit.setText(QString::fromUtf8(c.pszText));
        EXPECT_DOUBLE_EQ(m_edit.GetValue(), c.dExpected) << c.pszText;
        EXPECT_DOUBLE_EQ(m_edit.Value(), c.dExpected) << c.pszText;
    }
}

// Numeric edits are compared by value, so going from "3" to "3,0" is no change although the text
// differs.
TEST_F(MyEditTest, HasChangedOnANumericEdit)
{
    Configure(LANG_GERMAN, kNumberChars, true);
    m_edit.setText("3");
    EXPECT_TRUE(m_edit.HasChanged());  // first look: the baseline
    EXPECT_TRUE(m_edit.HasChanged());  // the value is compared with the start sentinel
    EXPECT_FALSE(m_edit.HasChanged()); // nothing changed since
    m_edit.setText("3,0");
    EXPECT_FALSE(m_edit.HasChanged()); // same value, other text
    m_edit.setText("4");
    EXPECT_TRUE(m_edit.HasChanged());
    m_edit.SetProgrammaticChange();
    m_edit.setText("5");
    EXPECT_FALSE(m_edit.HasChanged());
    // HasChanged leaves the flag up; it stays until ClearProgrammaticChange is called.
    EXPECT_TRUE(m_edit.IsProgrammaticChange());
}

TEST_F(MyEditTest, HasChangedOnATextEditAndRestorePreviousText)
{
    Configure(LANG_GERMAN, kNameChars, false);
    m_edit.setText("Sensor");
    // Wired after the first text is set, so the handler does not see "Sensor" and its first look
    // falls on "Sensor A".
    WireOwner();
    m_edit.setText("Sensor A");
    EXPECT_EQ(m_taken, QStringList({"Sensor A"})); // first look
    QTest::keyClicks(&m_edit, "B");
    QTest::keyClicks(&m_edit, "C");
    EXPECT_EQ(m_taken, QStringList({"Sensor A", "Sensor AB", "Sensor ABC"})); // every change is taken

    // Goes back a single step, from "Sensor ABC" to "Sensor AB". The owner must not take this as
    // an edit, and the flag must be down afterwards, or the user's next keystroke would be muted.
    m_edit.RestorePreviousText(); // the text before the last change HasChanged saw
    EXPECT_EQ(m_edit.text(), "Sensor AB");
    EXPECT_EQ(m_taken.size(), 3); // the owner saw no change
    EXPECT_FALSE(m_edit.IsProgrammaticChange());
}

// The owner shows a text and skips the program's changes; the user's first keystroke is the
// first change the owner looks at. Putting the previous text back restores the shown text.
TEST_F(MyEditTest, RestorePreviousTextAfterTheFirstChangeGivesBackTheShownText)
{
    Configure(LANG_GERMAN, kNameChars, false);
    QObject::connect(&m_edit, &QLineEdit::textChanged, &m_edit,
                     [this]
                     {
                         // The flag is tested first, so HasChanged is not even called for the
                         // shown text. The text to restore therefore cannot come from an earlier
                         // HasChanged call.
                         if (!m_edit.IsProgrammaticChange() && m_edit.HasChanged())
                             m_taken.append(m_edit.text());
                     });
    m_edit.show();
    m_edit.SetProgrammaticChange();
    m_edit.SetText("123456");
    m_edit.ClearProgrammaticChange();
    m_edit.setFocus();
    // Puts the caret behind the text without selecting, so Backspace removes just the 6 and leaves
    // "12345".
    m_edit.end(false);
    QTest::keyClick(&m_edit, Qt::Key_Backspace);
    EXPECT_EQ(m_taken, QStringList({"12345"}));
    m_edit.RestorePreviousText();
    EXPECT_EQ(m_edit.text(), "123456");
    EXPECT_EQ(m_taken.size(), 1);
}

// SetText, unlike Qt's setText, fits the separator to the language in a numeric edit and cuts to
// the limit: "123456789" with a limit of 5 becomes "12345".
TEST_F(MyEditTest, SetTextLocalisesAndLimits)
{
    const struct
    {
        const char* pszName;
        int iLanguage;
        bool bNumeric;
        int nLimit;
        const char* pszText;
        const char* pszExpected;
    } cases[] = {
        {"German numeric", LANG_GERMAN, true, -1, "2.50", "2,50"},
        {"French numeric", LANG_FRENCH, true, -1, "2.50", "2,50"},
        {"English numeric", LANG_ENGLISH, true, -1, "2,50", "2.50"},
        {"other language", 5000, true, -1, "2.50", "2.50"},
        {"text edit untouched", LANG_GERMAN, false, -1, "2.50", "2.50"},
        {"limit of 5", LANG_GERMAN, true, 5, "123456789", "12345"},
    };
    for (const auto& c : cases)
    {
        // A new edit per case, so no limit or text is carried over from the one before.
        CMyEdit edit;
        int iLanguage = c.iLanguage;
        SMyEditConfig config;
        config.strAllowedChars = QString::fromLatin1(kNumberChars);
        config.piLanguageOffset = &iLanguage;
        config.bNumeric = c.bNumeric;
        edit.Configure(config);
        if (c.nLimit >= 0)
            edit.SetLimitText(c.nLimit);
        edit.SetText(QString::fromUtf8(c.pszText));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.pszExpected)) << c.pszName;
    }
}

TEST_F(MyEditTest, SetTextKeepSelectionSelectsOnlyWithFocus)
{
    Configure(LANG_ENGLISH, kNumberChars, true);
    m_edit.show();
    m_edit.activateWindow();
    m_edit.setFocus();
    // Focus arrives with the window's activation, which may take some turns of the event loop.
    // Going on earlier could find the edit without focus and so without a selection.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_edit.HasFocus(); }));
    const int nStart = 1;
    const int nEnd = 3;
    // The end is exclusive: from 1 to 3 in "12.50" covers the characters at 1 and 2, which are
    // "2.".
    m_edit.SetTextKeepSelection("12.50", &nStart, &nEnd);
    EXPECT_EQ(m_edit.selectedText(), "2.");

    const int nBeyond = 9;
    m_edit.SetTextKeepSelection("7.25", &nBeyond, &nEnd); // start beyond the text: just the text
    EXPECT_EQ(m_edit.text(), "7.25");
    EXPECT_FALSE(m_edit.hasSelectedText());

    m_edit.clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_edit.HasFocus(); }));
    // The same offsets that selected "2." above now select nothing, since the edit has lost the
    // focus.
    m_edit.SetTextKeepSelection("12.50", &nStart, &nEnd);
    EXPECT_FALSE(m_edit.hasSelectedText());
}

} // namespace
