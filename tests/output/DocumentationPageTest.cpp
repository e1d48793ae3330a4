/*
 * Drives CDlgDocumentation through its real Qt child widgets, found by object name, and compares
 * what they show with the record and paths behind page.Settings(). Changes made in a widget are
 * expected in the settings at once, with no separate apply step. Create() has to succeed before a
 * child is looked up. The language offset is shared state outside the page, so the test that
 * changes it sets it back to German.
 */
#include "base/BrowseCtrl.h"
#include "base/LangStrings.h"
#include "output/DlgDocumentation.h"
#include "tests/platform/TypeText.h"
#include "testsupport/ScopedBoxes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

namespace
{
// A combo box that is not found gives an empty list, so the comparison in the test fails instead
// of a null pointer being used.
QStringList Items(QWidget& page, const char* pszName)
{
    QStringList items;
    auto* pCombo = page.findChild<QComboBox*>(QLatin1String(pszName));
    for (int i = 0; pCombo != nullptr && i < pCombo->count(); ++i)
        items << pCombo->itemText(i);
    return items;
}
} // namespace

TEST(DocumentationPage, ChoicesByLanguageAndTheCheckBeforeLeaving)
{
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pPresenter = boxes.Get();
    // The bracketed entry is the default of that language: German has "[;]" at index 1 and "[,]"
    // at index 0, English "[,]" at index 2 and "[.]" at index 1.
    struct Row
    {
        int iLanguage;
        QStringList columns;
        QStringList decimals;
        QString strRefusal;
    } rows[] = {
        {LANG_GERMAN, {"TAB", "[;]", ",", ".", "Leer"}, {"[,]", "."}, "Wenn das Speichern"},
        {LANG_ENGLISH, {"TAB", ";", "[,]", ".", "Blank"}, {",", "[.]"}, "When saving"},
        {LANG_FRENCH, {"TAB", "[;]", ",", ".", "Espace"}, {"[,]", "."}, "Si l'enregistrement"},
    };
    for (const Row& row : rows)
    {
        SetLanguageOffset(row.iLanguage);
        // Declared before the page so that the page is destroyed first. A QWidget deletes the
        // children it still has, which must not happen to an object on the stack.
        QWidget parent;
        CDlgDocumentation page;
        ASSERT_TRUE(page.Create(&parent));
        page.ApplyLanguageTexts();
        EXPECT_EQ(Items(page, "ColumnSeparator"), row.columns) << row.iLanguage;
        EXPECT_EQ(Items(page, "DecimalSeparator"), row.decimals) << row.iLanguage;
        // One monitor: no "max" picture size.
        EXPECT_EQ(Items(page, "PictureSize").size(), 3) << row.iLanguage;

        EXPECT_TRUE(page.CanLeavePage());
        auto* pStorage = page.findChild<QComboBox*>(QStringLiteral("DiagramStorage"));
        // findData looks for the item whose data is 1, whatever its position in the list.
        pStorage->setCurrentIndex(pStorage->findData(1));
        EXPECT_EQ(page.Settings().Record().iAutoStorageDM, 1);
        auto* pPrefix = page.findChild<QLineEdit*>(QStringLiteral("DiagramPrefix"));
        // QLineEdit sends textEdited only for user input, not for clear(), so the signal is
        // emitted by hand on the next line.
        pPrefix->clear();
        emit pPrefix->textEdited(QString());
        // Drops what was recorded so far, so the count of 1 below covers this one refusal.
        pPresenter->ClearRecord();
        EXPECT_FALSE(page.CanLeavePage()) << row.iLanguage;
        ASSERT_EQ(pPresenter->Boxes().size(), 1u);
        EXPECT_TRUE(pPresenter->Boxes()[0].strText.startsWith(row.strRefusal)) << row.iLanguage;
    }
    SetLanguageOffset(LANG_GERMAN);
}

TEST(DocumentationPage, TypedCharactersThatAreNotAllowedVanish)
{
    EXPECT_EQ(CDlgDocumentation::FilterText(QStringLiteral("TA/B_1 x"), false), QStringLiteral("TAB_1 x"));
    // With true as second argument the colon, separators, hyphen and dot of a path stay, while "*"
    // and "?" still go; with false the slash goes too.
    EXPECT_EQ(CDlgDocumentation::FilterText(QStringLiteral("C:\\Data"), true), QStringLiteral("C:\\Data"));
    EXPECT_EQ(CDlgDocumentation::FilterText(QStringLiteral("/home/u/TQ7-data.x*?"), true),
              QStringLiteral("/home/u/TQ7-data.x"));
}

// A folder taken from the chooser keeps every character of its name; typing after it filters only
// what is typed, and the folder the files go to is the one shown.
TEST(DocumentationPage, AChosenFolderKeepsItsNameWhileTheTypedCharactersAreFiltered)
{
    QWidget parent;
    CDlgDocumentation page;
    ASSERT_TRUE(page.Create(&parent));
    auto* pFolder = page.findChild<CBrowseCtrl*>(QStringLiteral("MeasuredValuesFolder"));
    ASSERT_NE(pFolder, nullptr);
    const QString strChosen = QStringLiteral("/home/jürgen/Mes données/TQ7");
    ASSERT_TRUE(pFolder->SetPathChecked(strChosen));
    EXPECT_EQ(page.Settings().Paths().strMwTargetDirectory.toStdString(), strChosen.toStdString());
    pFolder->Edit()->setFocus();
    // Moves the cursor behind the text without selecting it; typing over a selection would replace
    // the folder.
    pFolder->Edit()->end(false);
    TypeText(pFolder->Edit(), QStringLiteral("/cs*vä"));
    EXPECT_EQ(pFolder->GetPathName().toStdString(), (strChosen + QStringLiteral("/csv")).toStdString());
    EXPECT_EQ(page.Settings().Paths().strMwTargetDirectory.toStdString(),
              (strChosen + QStringLiteral("/csv")).toStdString());
    // A pasted text loses its characters that are not allowed, and only those.
    pFolder->Edit()->setCursorPosition(static_cast<int>(strChosen.size()));
    pFolder->Edit()->insert(QStringLiteral("/Prüfung?"));
    EXPECT_EQ(pFolder->GetPathName().toStdString(),
              (strChosen + QStringLiteral("/Prfung/csv")).toStdString());
    EXPECT_EQ(page.Settings().Paths().strMwTargetDirectory.toStdString(),
              (strChosen + QStringLiteral("/Prfung/csv")).toStdString());
    // "/Prüfung?" shrinks to the 7 characters of "/Prfung", and the cursor has to stand right
    // behind them, not at the end of the field.
    EXPECT_EQ(pFolder->Edit()->cursorPosition(), strChosen.size() + 7);
    // Pasted inside the chosen name: what follows the paste keeps its characters too.
    const QString strBefore = pFolder->GetPathName();
    const qsizetype iAt = strBefore.indexOf(QStringLiteral("Mes données"));
    pFolder->Edit()->setCursorPosition(static_cast<int>(iAt));
    pFolder->Edit()->insert(QStringLiteral("Prüf*/"));
    const QString strWanted = strBefore.left(iAt) + QStringLiteral("Prf/") + strBefore.mid(iAt);
    EXPECT_EQ(pFolder->GetPathName().toStdString(), strWanted.toStdString());
    EXPECT_EQ(page.Settings().Paths().strMwTargetDirectory.toStdString(), strWanted.toStdString());
}

TEST(DocumentationPage, TheUncertaintyOptionFollowsTheSensor)
{
    QWidget parent;
    CDlgDocumentation page;
    ASSERT_TRUE(page.Create(&parent));
    page.Settings().Record().bUncertainty = 1;
    page.EnableUncertaintyOption(true, false);
    EXPECT_EQ(page.Settings().Record().bUncertainty, 0);
    // The 0 set above must not be final: even with this call in between, (true, true) has to end
    // with 1.
    page.EnableUncertaintyOption(false, false);
    page.EnableUncertaintyOption(true, true);
    EXPECT_EQ(page.Settings().Record().bUncertainty, 1);
}

// The page fills the main view and grows with it: shown while the view is narrowed (the measuring
// mode's bars still docked), it takes the view's whole size once the bars are gone.
TEST(DocumentationPage, FillsTheViewAndFollowsItsSize)
{
    QWidget view;
    view.resize(550, 380);
    CDlgDocumentation page;
    ASSERT_TRUE(page.Create(&view));
    // Qt holds back the resize event of a hidden widget until it is shown, so the view must be
    // visible before its size changes.
    view.show();
    page.show();
    EXPECT_EQ(page.geometry(), view.rect());
    view.resize(830, 700);
    EXPECT_EQ(page.geometry(), view.rect());
}
