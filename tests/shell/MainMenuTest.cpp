/*
 * Checks the frame's menu and navigation tree without starting the whole program. The menu tests
 * build a CMainMenu on a bare menu bar, localise it and read the resulting actions back. The tree
 * tests compare the picture set and the NavTree lookups with fixed ids, then drive a CMyTreeCtrl
 * with synthetic mouse events and record what reaches its prompt target and click callback. Texts
 * depend on the language offset, which outlives a single test, so the tests that change it put
 * German back. Tree items are tied to the NavTree table by the number they hold under
 * Qt::UserRole.
 */
#include "resources/icons/NavTreeImages.h"
#include "base/LangStrings.h"
#include "frame/MainMenu.h"
#include "frame/MenuCommands.h"
#include "frame/NavigationTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace
{

// Each test gets a new menu that still has its template ids, so a test that needs the final
// command ids has to call LocalizeMenu(true) first.
class MainMenuTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a test that stops in French does not hand that language
    // to the next one.
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }

    // A separator becomes "-", so comparing the list also checks where the separators stand. Item
    // texts keep their "&" and the key name behind the tab.
    QStringList Texts(CMainMenu::EPopup ePopup) const
    {
        QStringList texts;
        for (QAction* pAction : menu.Popup(ePopup)->actions())
            texts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
        return texts;
    }

    // Declared before menu because menu takes its address; members are destroyed in reverse order,
    // so the bar outlives the menu.
    QMenuBar bar;
    CMainMenu menu{&bar};
};

TEST_F(MainMenuTest, StartLocalisationRenumbersTemplateItemsAndDropsDiagnosticAndSpanish)
{
    // The template id must exist before the localisation; otherwise its absence afterwards would
    // not show a renumbering.
    EXPECT_NE(menu.Action(ID_TEMPLATE_SAVE_MEASVALUE), nullptr);
    SetLanguageOffset(LANG_GERMAN);
    ASSERT_TRUE(menu.LocalizeMenu(true));

    EXPECT_EQ(menu.Action(ID_TEMPLATE_SAVE_MEASVALUE), nullptr);
    EXPECT_EQ(menu.Action(ID_TEMPLATE_IO_NIO), nullptr);
    EXPECT_NE(menu.Action(ID_SAVE_MEASVALUE), nullptr);
    EXPECT_NE(menu.Action(ID_VIEW_IO_NIO), nullptr);
    EXPECT_EQ(menu.Action(ID_MODE_DIAGNOSTIC), nullptr);
    EXPECT_EQ(menu.Action(ID_LANGUAGE_SPANISH), nullptr);

    EXPECT_EQ(Texts(CMainMenu::POPUP_FILE),
              QStringList({"Speichern &Messwerte\tStrg+M", "Speichern &Diagramm\tStrg+D", "Drucken\tStrg+P", "-",
                           "B&eenden\tStrg+E"}));
    EXPECT_EQ(Texts(CMainMenu::POPUP_DIGITAL_VIEWS),
              QStringList({"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4", "IO/NIO-Bewertung"}));
    EXPECT_EQ(Texts(CMainMenu::POPUP_OPERATING_MODE), QStringList({"Konfigurationsmodus", "Mess- und Diagrammmodus"}));
    EXPECT_EQ(menu.Popup(CMainMenu::POPUP_HELP)->title(), "Hilfe");
}

TEST_F(MainMenuTest, EveryEntryHasATextInEachLanguage)
{
    for (int iOffset : {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH})
    {
        // The same menu goes through the start localisation three times. From the second pass on
        // the template ids are already replaced, and the call must still return true.
        SetLanguageOffset(iOffset);
        ASSERT_TRUE(menu.LocalizeMenu(true)) << iOffset;
        // A set drops duplicates, so its size reaches POPUP_COUNT only if no two popups share a
        // title.
        std::set<QString> titles;
        for (int i = 0; i < CMainMenu::POPUP_COUNT; ++i)
        {
            QMenu* pMenu = menu.Popup(static_cast<CMainMenu::EPopup>(i));
            // An "@" in a text is taken as the sign that the language has no entry for it.
            EXPECT_FALSE(pMenu->title().contains(u'@')) << iOffset;
            titles.insert(pMenu->title());
            for (QAction* pAction : pMenu->actions())
            {
                if (!pAction->isSeparator())
                {
                    EXPECT_FALSE(pAction->text().isEmpty()) << iOffset;
                    EXPECT_FALSE(pAction->text().contains(u'@')) << pAction->text().toStdString();
                }
            }
        }
        EXPECT_EQ(titles.size(), static_cast<std::size_t>(CMainMenu::POPUP_COUNT)) << iOffset;
    }
    // The loop ended in French, so "File" can only come from this second localisation, and
    // "Fichier" below only from the one after it.
    SetLanguageOffset(LANG_ENGLISH);
    menu.LocalizeMenu(false);
    EXPECT_EQ(menu.Popup(CMainMenu::POPUP_FILE)->title(), "File");
    SetLanguageOffset(LANG_FRENCH);
    menu.LocalizeMenu(false);
    EXPECT_EQ(menu.Popup(CMainMenu::POPUP_FILE)->title(), "Fichier");
}

TEST_F(MainMenuTest, ItemsCallTheHandlerWithTheirCommandAndFollowTheUpdateHandler)
{
    menu.LocalizeMenu(true);
    std::vector<int> commands;
    menu.SetCommandHandler([&commands](int iCommand) { commands.push_back(iCommand); });
    // Captured by reference: the handler sees a later change, but the item follows only at the
    // next UpdateCommandUi().
    bool bRecording = false;
    menu.SetUpdateHandler([&bRecording](int iCommand) {
        SCommandUi ui;
        if (iCommand == ID_SAVE_MEASVALUE)
            ui.bEnabled = bRecording;
        // True for French alone, so every other command the handler is asked about comes back
        // unchecked.
        ui.bChecked = iCommand == ID_LANGUAGE_FRENCH;
        return ui;
    });
    menu.UpdateCommandUi();
    EXPECT_FALSE(menu.Action(ID_SAVE_MEASVALUE)->isEnabled());
    EXPECT_TRUE(menu.Action(ID_LANGUAGE_FRENCH)->isChecked());

    // A click on a checkable item does not toggle its mark by itself: the update handler decides.
    menu.Action(ID_LANGUAGE_GERMAN)->trigger();
    EXPECT_EQ(commands, std::vector<int>({ID_LANGUAGE_GERMAN}));
    EXPECT_FALSE(menu.Action(ID_LANGUAGE_GERMAN)->isChecked());

    // The update has to come before the trigger: a disabled QAction ignores trigger(), and the
    // last command would still be ID_LANGUAGE_GERMAN.
    bRecording = true;
    menu.UpdateCommandUi();
    menu.Action(ID_SAVE_MEASVALUE)->trigger();
    EXPECT_EQ(commands.back(), ID_SAVE_MEASVALUE);
}

TEST_F(MainMenuTest, AcceleratorsAndPictures)
{
    // The pictures are set while the save item still has its template id, so the icon check below
    // also shows that they survive the renumbering.
    menu.SetMenuIcons();
    menu.LocalizeMenu(true);
    // The key name behind the tab in an item's text is only displayed; the shortcut that fires the
    // action is a separate property and is checked here.
    const std::pair<int, QKeySequence> keys[] = {
        {ID_SAVE_MEASVALUE, QKeySequence(Qt::CTRL | Qt::Key_M)}, {ID_SAVE_DIAGRAM, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {ID_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},          {ID_APP_EXIT_CMD, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {ID_VIEW_RESET, QKeySequence(Qt::CTRL | Qt::Key_R)},
    };
    for (const auto& [iCommand, key] : keys)
        EXPECT_EQ(menu.Action(iCommand)->shortcut(), key) << iCommand;
    for (int iCommand : {ID_SAVE_MEASVALUE, ID_PRINT, ID_MODE_SENSOR_CONNECTION, ID_LANGUAGE_FRENCH, ID_HELP_NOTE})
        EXPECT_FALSE(menu.Action(iCommand)->icon().isNull()) << iCommand;
}

TEST(NavTreeImages, EveryPictureIsDrawnSharpAtAnyPixelRatio)
{
    for (int i = 0; i < NavTreeImages::kImageCount; ++i)
    {
        const QIcon icon = NavTreeImages::Icon(i);
        ASSERT_FALSE(icon.isNull()) << i;
        // A high-resolution screen gets a picture of twice the pixels, not a stretched one.
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(16, 16)) << i;
        EXPECT_EQ(pixmap.size(), QSize(32, 32)) << i;
        const QImage image = pixmap.toImage();
        // Counts pixels that are not fully transparent. Of the 32 x 32 = 1024 pixels more than 60,
        // about 6 %, must be painted, which catches a blank picture.
        int nPainted = 0;
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
                nPainted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(nPainted, 60) << "picture " << i << " is nearly empty";
    }
    // The valid indexes run from 0 to kImageCount - 1; the neighbours on both sides give a null
    // icon.
    EXPECT_TRUE(NavTreeImages::Icon(-1).isNull());
    EXPECT_TRUE(NavTreeImages::Icon(NavTreeImages::kImageCount).isNull());
}

TEST(NavTree, TableCommandsPromptsAndImages)
{
    // Every tree entry has a text in every language.
    for (int iOffset : {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH})
    {
        SetLanguageOffset(iOffset);
        for (const NavTree::SNode& node : NavTree::Nodes())
        {
            if (node.iData >= 5321 && node.iData <= 5324)
                continue; // texts made from the channel or sensor word
            EXPECT_FALSE(LoadLangString(node.iTextId).contains(u'@')) << node.iTextId << " " << iOffset;
        }
    }
    // This test has no fixture to restore the language. The checks above are EXPECTs, so this line
    // is reached even if one fails.
    SetLanguageOffset(LANG_GERMAN);

    EXPECT_EQ(NavTree::CommandOf(5014), 0); // a folder runs nothing
    EXPECT_EQ(NavTree::CommandOf(5025), ID_MODE_SENSOR_CALIBRATION);
    EXPECT_EQ(NavTree::CommandOf(5027), ID_MODE_DIAGNOSTIC);
    EXPECT_EQ(NavTree::CommandOf(5041), ID_LANGUAGE_SPANISH);
    // Bars count from 0: 5324, the last of 5321 to 5324, is bar 3.
    EXPECT_EQ(NavTree::DigitalViewBarOf(5324), 3);
    EXPECT_EQ(NavTree::DigitalViewBarOf(5431), 6);

    // Prompt and command are independent: 5014 runs nothing but has a prompt, while 5027 runs a
    // command and has none. No prompt is nullopt, not 0.
    EXPECT_EQ(NavTree::PromptOf(5014), IDC_NAVIGATION_TREE);
    EXPECT_EQ(NavTree::PromptOf(5028), std::nullopt); // the View folder has no prompt
    EXPECT_EQ(NavTree::PromptOf(5027), std::nullopt);
    EXPECT_EQ(NavTree::PromptOf(5018), ID_APP_EXIT_CMD);
    EXPECT_EQ(NavTree::PromptOf(5026), ID_MODE_MEASURE_AND_DIAGRAM);
    EXPECT_EQ(NavTree::PromptOf(5041), ID_LANGUAGE_SPANISH);
    EXPECT_EQ(NavTree::PromptOf(5322), ID_VIEW_CHANNEL_B);

    EXPECT_EQ(NavTree::BarStateImage(0, 1, true), 10);
    EXPECT_EQ(NavTree::BarStateImage(0, 1, false), 12); // view bars grey while the commands are off
    EXPECT_EQ(NavTree::BarStateImage(6, 0, false), 11); // the navigation bar is not a view bar
    EXPECT_EQ(NavTree::BarStateImage(7, 3, true), 13);
    EXPECT_EQ(NavTree::BarStateImage(7, 9, true), 14);
}

// Keeps repeated ids in order, so a prompt sent twice shows up in the comparison.
class CRecordingPromptTarget : public IPromptTarget
{
public:
    void OnSetMessageString(int iId) override { ids.push_back(iId); }
    std::vector<int> ids;
};

TEST(MyTreeCtrl, LeavingTheItemsSendsTheGeneralPromptOnce)
{
    CMyTreeCtrl tree;
    tree.resize(300, 300);
    // The tree owns the folder and the folder owns its item, so neither is deleted here.
    auto* pFolder = new QTreeWidgetItem(&tree, QStringList("Datei"));
    pFolder->setData(0, Qt::UserRole, 5014);
    auto* pItem = new QTreeWidgetItem(pFolder, QStringList("Messwerte speichern"));
    pItem->setData(0, Qt::UserRole, 5015);
    // An item inside a collapsed folder has no visible rectangle, and the mouse position below is
    // computed from it.
    tree.expandAll();
    tree.show();
    CRecordingPromptTarget target;
    tree.SetPromptTarget(&target);

    // Sent to the viewport, which receives the mouse events of a scroll area. sendEvent() returns
    // after the event is handled, so results can be checked at once.
    auto move = [&tree](const QPoint& point) {
        QMouseEvent event(QEvent::MouseMove, point, tree.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &event);
    };
    const QPoint onItem(tree.visualItemRect(pItem).left() + 5, tree.visualItemRect(pItem).center().y());
    move(onItem);
    move(onItem + QPoint(1, 0)); // the same item again: no new prompt
    EXPECT_EQ(target.ids, std::vector<int>({IDC_NAVIGATION_TREE}));
    // The hover item is reported as its command, not as the 5015 stored in the item.
    EXPECT_EQ(tree.GetHoverItem(), ID_SAVE_MEASVALUE);

    move(QPoint(250, 280)); // empty space
    move(QPoint(251, 281));
    // One prompt from entering the item and one from leaving it; the second move over empty space
    // adds none.
    EXPECT_EQ(target.ids, std::vector<int>({IDC_NAVIGATION_TREE, IDC_NAVIGATION_TREE}));
    // -5 stands for no item under the mouse.
    EXPECT_EQ(tree.GetHoverItem(), -5);
}

TEST(MyTreeCtrl, ClicksAndExpansionReachTheCallback)
{
    CMyTreeCtrl tree;
    tree.resize(300, 300);
    auto* pFolder = new QTreeWidgetItem(&tree, QStringList("Datei"));
    pFolder->setData(0, Qt::UserRole, 5014);
    auto* pItem = new QTreeWidgetItem(pFolder, QStringList("Drucken"));
    pItem->setData(0, Qt::UserRole, 5017);
    tree.show();
    std::vector<std::pair<QString, int>> calls;
    // The first argument is the event name for an expansion but the item's text for a click; the
    // number is the item's Qt::UserRole value in both cases.
    tree.SetClickCallback([&calls](const QString& strEvent, const QString&, int iData) {
        calls.emplace_back(strEvent, iData);
        return 0;
    });
    // The folder starts collapsed, and Qt reports an expansion only when the state really changes.
    tree.expandItem(pFolder);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(QString(CMyTreeCtrl::TXT_ON_TVN_ITEMEXPANDED), 5014));

    // While the window rebuilds the tree, expansions are not passed on.
    tree.m_bExpandNotify = 0;
    // Collapsing first makes the next call a real expansion that must stay unreported. The folder
    // ends open, which the item's rectangle below needs.
    tree.collapseItem(pFolder);
    tree.expandItem(pFolder);
    tree.m_bExpandNotify = 1;
    EXPECT_EQ(calls.size(), 1u);

    // On the text: a click far right of it, in the empty part of the row, hits nothing.
    const QRect row = tree.visualItemRect(pItem);
    const QPoint point(row.left() + 5, row.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, point, tree.viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On a release, Qt's button state no longer contains the released button, hence NoButton.
    // Press and release together must give exactly one call.
    QMouseEvent release(QEvent::MouseButtonRelease, point, tree.viewport()->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &press);
    QCoreApplication::sendEvent(tree.viewport(), &release);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(QString("Drucken"), 5017));

    // With its picture, the whole text is still the item's, up to its last letter.
    QPixmap picture(16, 16);
    picture.fill(Qt::darkRed);
    pItem->setIcon(0, QIcon(picture));
    const int iIconWidth = tree.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree);
    // Aims 2 pixels inside the end of the text: with a 16 pixel icon and a text 40 pixels wide, 16
    // + 4 + 40 - 2 = 58 pixels right of the row's left edge.
    const QPoint lastLetter(row.left() + iIconWidth + 4 +
                                QFontMetrics(pItem->font(0)).horizontalAdvance("Drucken") - 2,
                            row.center().y());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, lastLetter);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], std::make_pair(QString("Drucken"), 5017));

    // The tree's own answer and the item's real font are both checked, so the two cannot drift
    // apart unnoticed.
    tree.SetItemBold(pItem, true);
    EXPECT_TRUE(tree.IsItemBold(pItem));
    EXPECT_TRUE(pItem->font(0).bold());
    tree.SetItemColorFont(pItem, QColor(128, 128, 128));
    EXPECT_EQ(pItem->foreground(0).color(), QColor(128, 128, 128));
}

} // namespace
