/*
 * Shows the information box, the notes dialog and the start page and reads their child controls,
 * and checks the text control on its own. The fixture answers boxes and dialogs from a script and
 * records links, so no test waits for a user or starts a browser. Its tests choose a language
 * first, then show the dialog and compare texts, formats and opened links. The opener and the
 * language offset are shared by the whole process, so the fixture puts them back after each test.
 */
#include "platform/MessageBoxService.h"
#include "testsupport/ScopedBoxes.h"
#include "platform/WebLink.h"
#include "frame/DlgAdvice.h"
#include "frame/DlgInfo.h"
#include "frame/DlgQvBk.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "base/RichEditCtrlExtended.h"
#include "frame/Tq7View.h"
#include "ShownMainWindow.h"
#include "base/WndImage.h"

#include "QtPrint.h"

#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Boxes and dialogs answered by a script, links recorded instead of opened.
class InfoDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda holds this, so it must not stay installed after the fixture is gone; TearDown
        // puts the previous opener back.
        m_previousOpener = InstallWebLinkOpener(
            [this](const QUrl& url)
            {
                m_opened.push_back(url);
                // True reports the link as opened, so the calling code goes on as after a real
                // opening.
                return true;
            });
    }
    void TearDown() override
    {
        InstallWebLinkOpener(m_previousOpener);
        // The information box test ends with French set, which would otherwise carry over into
        // later tests.
        SetLanguageOffset(LANG_GERMAN);
    }

    // Must stay declared before m_pBoxes, which is initialised from it; members are initialised in
    // the order of their declaration.
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
    WebLinkOpener m_previousOpener;
    std::vector<QUrl> m_opened;
};

TEST_F(InfoDialogsTest, InformationBoxShowsNameVersionRightsAndLogo)
{
    const struct
    {
        int iLanguage;
        const char* pszVersion;
    } cases[] = {
        {LANG_GERMAN, "Version 3.03"}, {LANG_ENGLISH, "Version 3.03"}, {LANG_FRENCH, "Version 3.03"}};
    for (const auto& c : cases)
    {
        // The language is set before the dialog is built, so that no text is taken from the
        // language of the round before.
        SetLanguageOffset(c.iLanguage);
        CDlgInfo dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Info");
        EXPECT_EQ(dialog.ProductLabel()->text(), "TQ7");
        EXPECT_EQ(dialog.VersionLabel()->text(), c.pszVersion);
        EXPECT_EQ(dialog.RightsLabel()->text(), QString::fromUtf8("Copyright \u00A9 Tervik Omnidat GmbH"));
        CWndImage* pLogo = dialog.LogoWindow();
        ASSERT_NE(pLogo, nullptr);
        EXPECT_EQ(pLogo->BlitMode(), CWndImage::BLIT_STRETCH);
        EXPECT_FALSE(pLogo->Image().isNull());
        EXPECT_EQ(pLogo->DestRect(), pLogo->rect()); // stretched over the placeholder's place
    }

    EXPECT_EQ(CDlgInfo::Show(nullptr), IDCANCEL); // the scripted presenter rejects dialogs
    // The dialogs shown with show() above do not pass through the presenter, so the record holds
    // just the one from Show.
    ASSERT_EQ(m_pBoxes->Dialogs().size(), 1u);
    EXPECT_EQ(m_pBoxes->Dialogs()[0].strObjectName, "Dialog101");
}

QString FirstLine(CRichEditCtrlExtended* pText)
{
    // A QTextDocument has at least one block even when empty, so an empty text gives an empty
    // string here.
    return pText->document()->firstBlock().text();
}

TEST_F(InfoDialogsTest, NotesDialogFollowsTheLanguage)
{
    // French and Spanish expect the English text and addresses. An offset that belongs to no
    // language leaves the text empty and puts "n.a." on both links.
    const struct
    {
        int iLanguage;
        const char* pszTitleStart; // empty: no text
        const char* pszWeb;
        const char* pszMail;
    } cases[] = {
        {LANG_GERMAN, "Lizenzbedingungen", "https://de.tervik-placeholder.example",
         "info@de.tervik-placeholder.example"},
        {LANG_ENGLISH, "Licence Conditions", "https://www.tervik-placeholder.example",
         "info@tervik-placeholder.example"},
        {LANG_FRENCH, "Licence Conditions", "https://www.tervik-placeholder.example",
         "info@tervik-placeholder.example"},
        {LANG_SPANISH, "Licence Conditions", "https://www.tervik-placeholder.example",
         "info@tervik-placeholder.example"},
        {5000, "", "n.a.", "n.a."},
    };
    for (const auto& c : cases)
    {
        CDlgAdvice dialog;
        // This sets the language of this dialog alone, before it is shown; the shared offset is
        // not touched.
        dialog.SetLanguageOffset(c.iLanguage);
        dialog.SetTitle("Hinweis");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Hinweis");
        const QString strFirst = FirstLine(dialog.TextControl());
        if (*c.pszTitleStart == '\0')
        {
            EXPECT_TRUE(dialog.TextControl()->document()->isEmpty()) << c.iLanguage;
        }
        else
        {
            EXPECT_TRUE(strFirst.startsWith(QString::fromUtf8(c.pszTitleStart))) << strFirst.toStdString();
        }
        EXPECT_EQ(dialog.WebLink()->text(), c.pszWeb) << c.iLanguage;
        EXPECT_EQ(dialog.MailLink()->text(), c.pszMail) << c.iLanguage;
    }
    // The mapping can be asked without a dialog: 4000 is taken as French, while English maps to
    // itself.
    EXPECT_EQ(CDlgAdvice::NotesLanguage(4000), LANG_FRENCH);
    EXPECT_EQ(CDlgAdvice::NotesLanguage(LANG_ENGLISH), LANG_ENGLISH);
}

TEST_F(InfoDialogsTest, LicenceTextIsFormattedAndShownFromItsStart)
{
    CDlgAdvice dialog;
    dialog.SetLanguageOffset(LANG_ENGLISH);
    dialog.show();
    CRichEditCtrlExtended* pText = dialog.TextControl();
    const QTextBlock title = pText->document()->firstBlock();
    // Colour and weight sit on the text fragment, so they are read from there and not from the
    // block.
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    EXPECT_EQ(titleFormat.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);
    EXPECT_TRUE(pText->toPlainText().contains("PLACEHOLDER"));
    EXPECT_FALSE(pText->toPlainText().contains("# Licence")); // the file's own notes stay out

    // Without this flag the loop would pass even if no block began with "1. ".
    bool bHeadingSeen = false;
    for (QTextBlock block = title.next(); block.isValid(); block = block.next())
    {
        if (!block.text().startsWith("1. "))
            continue;
        bHeadingSeen = true;
        EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
        // The weight must fall back to normal right after the heading, so a heading needs a block
        // behind it.
        EXPECT_EQ(block.next().begin().fragment().charFormat().fontWeight(), QFont::Normal);
    }
    EXPECT_TRUE(bHeadingSeen);
    // Filling the control moves through the text; the cursor has to be back at 0 for the reader to
    // see the beginning.
    EXPECT_EQ(pText->textCursor().position(), 0);
    EXPECT_EQ(pText->GetLineCounter(false), 0);
}

TEST_F(InfoDialogsTest, LinksOpenAsWebPageOrMailAndNotAtAll)
{
    CDlgAdvice dialog;
    dialog.SetLanguageOffset(LANG_GERMAN);
    dialog.show();

    // Real mouse events are sent, so the connection from the label to its handler is tested as
    // well.
    QTest::mouseClick(dialog.WebLink(), Qt::LeftButton);
    QTest::mouseClick(dialog.MailLink(), Qt::LeftButton);
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0], QUrl("https://de.tervik-placeholder.example"));
    // The label shows the bare address; the "mailto:" is added because the text contains an '@'.
    EXPECT_EQ(m_opened[1], QUrl("mailto:info@de.tervik-placeholder.example"));
    EXPECT_EQ(dialog.WebLink()->cursor().shape(), Qt::PointingHandCursor);

    const struct
    {
        const char* pszMailText;
        const char* pszOpened; // empty: nothing opened
    } cases[] = {
        {"www.tervik-placeholder.example", "http://www.tervik-placeholder.example"}, // no '@': no mailto
        {"n.a.", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& c : cases)
    {
        m_opened.clear();
        dialog.MailLink()->setText(c.pszMailText);
        // Called directly, since only the way from text to link matters here, not the click.
        dialog.OnClickMail();
        if (*c.pszOpened == '\0')
        {
            EXPECT_TRUE(m_opened.empty()) << c.pszMailText;
        }
        else
        {
            ASSERT_EQ(m_opened.size(), 1u) << c.pszMailText;
            EXPECT_EQ(m_opened[0], QUrl(c.pszOpened));
        }
    }
    m_opened.clear();
    dialog.WebLink()->setText("n.a.");
    // The handler returns the link it made, and an invalid one when there is nothing to open.
    EXPECT_FALSE(dialog.OnClickWeb().isValid());
    EXPECT_TRUE(m_opened.empty());
}

TEST(RichEditCtrlExtended, ColoursExactlyTheInsertedTextAndCountsLineFeeds)
{
    CRichEditCtrlExtended edit;
    edit.AddText("plain ", false);
    edit.AppendText("red", QColor(255, 0, 0), true);
    // The green of an empty insertion must not colour what follows; " tail" is checked for black
    // below.
    edit.AppendText(QString(), Qt::green, false); // nothing inserted
    edit.AddText(" tail", false);
    edit.AddNewLines(3);
    edit.AddText("next", false);
    EXPECT_EQ(edit.toPlainText(), "plain red tail\n\n\nnext");

    QTextCursor cursor(edit.document());
    // charFormat describes the character before the cursor. "red" fills indices 6 to 8, so
    // position 7 reads the 'r'; position 11 reads the 't' of " tail", which starts at 9.
    cursor.setPosition(7); // inside "red"
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(11); // inside " tail"
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::black));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);

    // The read with true returns the three line feeds and clears the count, so the order of these
    // two reads matters.
    EXPECT_EQ(edit.GetLineCounter(true), 3);
    EXPECT_EQ(edit.GetLineCounter(false), 0);
    EXPECT_TRUE(edit.isReadOnly());
}

TEST(StartPage, LogoIsPlacedWhereTheViewSays)
{
    // Declared before page so that it is destroyed after it: a Qt parent deletes the children it
    // still has, and page lives on the stack.
    QWidget parent;
    CDlgQvBk page;
    ASSERT_TRUE(page.Create(&parent));
    page.setGeometry(0, 0, 600, 400);
    page.PlaceLogo(200, 100, 1.17);
    CWndImage* pLogo = page.LogoWindow();
    ASSERT_NE(pLogo, nullptr);
    EXPECT_EQ(pLogo->ControlId(), CDlgQvBk::IDC_LOGO_PLACEHOLDER);
    // The logo's window covers the whole page; only DestRect says where in it the picture is
    // drawn.
    EXPECT_EQ(pLogo->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(pLogo->DestRect(), QRect(200, 100, 188, 188)); // 161 x 1.17, truncated
    page.PlaceLogo(10, 20, 0.5);
    EXPECT_EQ(page.LogoWindow(), pLogo); // placed once, moved after
    // 161 x 0.5 is 80.5, cut to 80.
    EXPECT_EQ(pLogo->DestRect(), QRect(10, 20, 80, 80));

    page.show();
    // The picture is taken after the second placement, when the logo covers x 10 to 89 and y 20 to
    // 99. Point (50, 60) is its centre, and (300, 300) lies well outside.
    const QImage shown = page.grab().toImage();
    EXPECT_EQ(shown.pixelColor(300, 300), QColor(190, 210, 250)); // backdrop around the logo
    EXPECT_NE(shown.pixelColor(50, 60), QColor(190, 210, 250));   // the logo's middle
}

TEST(StartPage, ShowingThePagePlacesTheLogoForTheViewsSize)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame("TQ7"));
    CTq7View& view = *frame.MainView();
    view.OnInitialUpdate();
    LoadStoredOperatingMode(frame, CDlgQvBk::IDD);
    frame.resize(1000, 700);
    frame.show();
    CDlgQvBk& page = *view.BackdropPage();
    // Hiding and showing again makes the page place its logo for the size the view has now, after
    // the resize.
    page.hide();
    page.show();
    ASSERT_FALSE(page.IsLogoPending());
    ASSERT_NE(page.LogoWindow(), nullptr);
    // Computed from the view's real size, so the check does not depend on how much room the
    // frame's other parts take.
    const SLogoPlacement expected = CTq7View::ComputeLogoPlacement(view.width(), view.height());
    EXPECT_EQ(page.LogoWindow()->DestRect().topLeft(), QPoint(expected.x, expected.y));
}

} // namespace
