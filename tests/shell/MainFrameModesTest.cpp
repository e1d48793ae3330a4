// The main window a technician works in: modes from the menu, the tree and Ctrl+Tab, refusals, the
// language switch over every text, the keys, the status bar and the bar layout across a restart.

#include "MainFrameFakes.h"
#include "base/LangStrings.h"
#include "base/PageDialog.h"
#include "display/ControlBars.h"
#include "frame/MainFrame.h"
#include "frame/MainMenu.h"
#include "frame/MenuCommands.h"
#include "frame/NavigationTree.h"
#include "frame/Tq7App.h"
#include "frame/Tq7View.h"
#include "output/DlgDocumentation.h"
#include "platform/ProfileStore.h"
#include "platform/QtTranslations.h"
#include "platform/WindowTimers.h"
#include "ports/ExtraPorts.h"
#include "link/ILinkMeasureDiagram.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/shell/TempXdgHome.h"
#include "testsupport/ScopedBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace
{

// A started main window on an empty profile, its page 138 replaced by the test's page.
class CStartedFrame
{
public:
    CStartedFrame()
    {
        m_pFrame = std::make_unique<CMainFrame>();
        m_pFrame->LoadFrame(QStringLiteral("TQ7"));
        m_pMeasurePage = new CFakeMeasureDiagramPage; // owned by the view once created
        m_pMeasurePage->Create(m_pFrame->MainView());
        m_pFrame->OnRegisterView(m_pMeasurePage, 0, ERegisterKind::PageMeasureDiagram);
        m_pFrame->MainView()->OnInitialUpdate();
        m_pFrame->resize(1100, 800);
        m_pFrame->show();
        m_bStarted = ProcessEventsUntil([this] { return m_pFrame->IsStartUpComplete(); });
        // The start-up search is not what these tests look at.
        if (m_pFrame->StartUpDialog() != nullptr)
            m_pFrame->StartUpDialog()->hide();
        m_pFrame->EndBusyCursor();
    }
    ~CStartedFrame()
    {
        // The close first writes changed settings back to the sensors (none here) and closes the
        // window once more through its timer.
        m_pFrame->close();
        m_pFrame->FrameTimers().Fire(TMR_MF_CLOSE);
        m_pFrame.reset();
    }

    CMainFrame& operator*() const { return *m_pFrame; }
    CMainFrame* operator->() const { return m_pFrame.get(); }

    // Mode switches are allowed again 50 ms after the last one.
    bool WaitForSwitchAllowed() const
    {
        return ProcessEventsUntil(
            [this] { return m_pFrame->IsModeSwitchAllowed() && !m_pFrame->IsBusyCursorShown(); });
    }
    QAction* Action(int iCommand) const { return m_pFrame->MainMenu()->Action(iCommand); }
    CPageDialog* Page(int iSlot) const { return m_pFrame->ViewAs<CPageDialog>(iSlot); }
    int VisiblePages() const
    {
        int n = 0;
        for (int i = CMainFrame::VT_PAGE_BACKDROP; i <= CMainFrame::VT_PAGE_DIAGNOSTIC; ++i)
            n += Page(i) != nullptr && Page(i)->isVisible() ? 1 : 0;
        return n;
    }
    void SendKey(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        QWidget* pTarget =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : m_pFrame->MainView();
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(pTarget, &event);
    }
    void ClickTreeItem(int iData) const
    {
        CMyTreeCtrl* pTree = m_pFrame->NavigationTree();
        QTreeWidgetItem* pItem = m_pFrame->NavTreeItem(iData);
        const QRect row = pTree->visualItemRect(pItem);
        const QPoint point(row.left() + 20, row.center().y());
        // The mouse comes to the item first: its prompt shows in the status bar.
        QTest::mouseMove(pTree->viewport(), point);
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    CFakeMeasureDiagramPage* m_pMeasurePage = nullptr;
    bool m_bStarted = false;

private:
    std::unique_ptr<CMainFrame> m_pFrame;
};

template <class T> T* DialogControl(QWidget* pDialog, int iId)
{
    return pDialog->findChild<T*>(QStringLiteral("Control%1").arg(iId));
}

class MainFrameModesTest : public ::testing::Test
{
protected:
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }

    // The window's port search sees no port at all, never the machine's own.
    CScopedVariable m_onlyExtraPorts{kOnlyExtraPortsVariable, "1"};
    CTempXdgHome m_home;
    CTq7App m_app; // the application the main window belongs to
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
};

TEST_F(MainFrameModesTest, EveryModeIsReachedFromTheMenuTheTreeAndCtrlTab)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    // An empty profile starts in the measure configuration.
    EXPECT_EQ(frame->GetOperatingMode(), 135);
    EXPECT_EQ(frame.VisiblePages(), 1);

    const std::pair<int, int> menuModes[] = {
        {ID_MODE_SENSOR_CONNECTION, 133},     {ID_MODE_SENSOR_INFORMATION, 202},
        {ID_MODE_MEASURE_CONFIGURATION, 135}, {ID_MODE_DOCUMENTATION, 136},
        {ID_MODE_SENSOR_CALIBRATION, 137},    {ID_MODE_MEASURE_AND_DIAGRAM, 138}};
    for (const auto& [iCommand, iMode] : menuModes)
    {
        ASSERT_TRUE(frame.WaitForSwitchAllowed());
        ASSERT_NE(frame.Action(iCommand), nullptr) << iCommand;
        frame.Action(iCommand)->trigger();
        EXPECT_EQ(frame->GetOperatingMode(), iMode);
        EXPECT_TRUE(frame.Action(iCommand)->isChecked()) << iCommand;
        EXPECT_EQ(frame.VisiblePages(), 1) << iMode;
    }
    // The diagram bar belongs to the measure-and-diagram mode.
    EXPECT_TRUE(frame->DiagramBar()->isVisible());
    EXPECT_EQ(frame.Action(ID_MODE_DIAGNOSTIC), nullptr) << "the diagnostic mode has no menu item";

    const std::pair<int, int> treeModes[] = {{5021, 133}, {5025, 137}, {5026, 138}, {5023, 135}};
    for (const auto& [iData, iMode] : treeModes)
    {
        ASSERT_TRUE(frame.WaitForSwitchAllowed());
        frame.ClickTreeItem(iData);
        EXPECT_EQ(frame->GetOperatingMode(), iMode) << iData;
    }
    EXPECT_FALSE(frame->DiagramBar()->isVisible());

    struct SKeyCase
    {
        int iFrom;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int iTo;
    };
    const SKeyCase keys[] = {{133, Qt::Key_Tab, Qt::ControlModifier, 202},
                             {138, Qt::Key_Tab, Qt::ControlModifier, 133},
                             {133, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 138},
                             {139, Qt::Key_Tab, Qt::ControlModifier, 133},
                             {131, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 133}};
    for (const SKeyCase& k : keys)
    {
        ASSERT_TRUE(frame.WaitForSwitchAllowed());
        ASSERT_TRUE(frame->SwitchOperatingMode(k.iFrom) || frame->GetOperatingMode() == k.iFrom);
        ASSERT_TRUE(frame.WaitForSwitchAllowed());
        frame.SendKey(k.key, k.modifiers);
        EXPECT_EQ(frame->GetOperatingMode(), k.iTo) << "from " << k.iFrom;
    }
}

TEST_F(MainFrameModesTest, ModeSwitchesAreRefusedWhileMeasuringBusyOrTooSoon)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    ASSERT_TRUE(frame.WaitForSwitchAllowed());

    frame.m_pMeasurePage->RunState().bMeasuring = 1;
    frame.Action(ID_MODE_SENSOR_CONNECTION)->trigger();
    frame.SendKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->GetOperatingMode(), 135);
    frame.m_pMeasurePage->RunState().bMeasuring = 0;

    frame->BeginBusyCursor();
    EXPECT_FALSE(frame->SwitchOperatingMode(133));
    frame->EndBusyCursor();
    EXPECT_EQ(frame->GetOperatingMode(), 135);

    // Two switches within 50 ms: the second is refused.
    EXPECT_TRUE(frame->SwitchOperatingMode(133));
    EXPECT_FALSE(frame->SwitchOperatingMode(202));
    EXPECT_EQ(frame->GetOperatingMode(), 133);
    ASSERT_TRUE(frame.WaitForSwitchAllowed());
    frame->SwitchOperatingMode(202);
    EXPECT_EQ(frame->GetOperatingMode(), 202);

    // An id that is no mode hides nothing it cannot replace and keeps the mode.
    ASSERT_TRUE(frame.WaitForSwitchAllowed());
    EXPECT_FALSE(frame->SwitchOperatingMode(134));
    EXPECT_EQ(frame->GetOperatingMode(), 202);
}

// The tree and the status bar name the page the window shows, whatever road asked for another
// page that the window refuses, for whatever reason: a click in the tree (the mouse still resting
// on the item clicked), the Operating Mode menu worked with the mouse or with the keys, Ctrl+Tab
// and Ctrl+Shift+Tab. The mark stays on the page shown and the status bar shows that page's
// prompt; a switch by key that the window takes moves the mark along.
TEST_F(MainFrameModesTest, EveryRoadOfARefusedSwitchLeavesTreeAndStatusBarOnThePageShown)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    auto* pDocumentation = frame->ViewAs<CDlgDocumentation>(CMainFrame::VT_PAGE_DOCUMENTATION);
    ASSERT_NE(pDocumentation, nullptr);
    const auto marked = [&]
    {
        const QList<QTreeWidgetItem*> selected = frame->NavigationTree()->selectedItems();
        return selected.size() == 1 ? selected.front()->data(0, Qt::UserRole).toInt() : -static_cast<int>(selected.size());
    };
    // Automatic storage of the measured values into no folder: the documentation page holds the
    // user with its message.
    const auto holdOnDocumentation = [&](bool bHold)
    {
        pDocumentation->Settings().Record().iAutoStorageMW = bHold ? 1 : 0;
        pDocumentation->Settings().Paths().strMwTargetDirectory = bHold ? QString() : QDir::tempPath();
    };
    struct SRefusal
    {
        const char* pszName;
        int iShownItem; // the tree item of the page shown
        int iShownMode;
        int iPromptId; // its prompt
        std::function<void(bool)> hold;
        bool bMessage; // the refusal says why
    };
    const SRefusal refusals[] = {
        {"the documentation page holds the user", 5024, 136, ID_MODE_DOCUMENTATION, holdOnDocumentation, true},
        {"a run", 5021, 133, ID_MODE_SENSOR_CONNECTION,
         [&](bool bHold) { frame.m_pMeasurePage->RunState().bMeasuring = bHold ? 1 : 0; }, false},
        {"a write the sensor has not confirmed", 5022, 202, ID_MODE_SENSOR_INFORMATION,
         [&](bool bHold)
         {
             if (bHold)
                 frame->BeginBusyCursor();
             else
                 frame->EndBusyCursor();
         },
         false},
    };

    // The window has the keyboard, as the user's window has: the closed menus give it back.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*frame));
    QMenuBar* pBar = frame->menuBar();
    QMenu* pModes = frame->MainMenu()->Popup(CMainMenu::POPUP_OPERATING_MODE);
    QMenu* pConfiguration = frame->MainMenu()->Popup(CMainMenu::POPUP_CONFIGURATION_MODE);
    const auto menusClosed = [&] { return QApplication::activePopupWidget() == nullptr; };
    // "Measurement Settings" in Operating Mode > Configuration Mode, as the user picks it.
    const auto chooseWithMouse = [&]
    {
        QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->actionGeometry(pModes->menuAction()).center());
        ASSERT_TRUE(ProcessEventsUntil([&] { return pModes->isVisible(); }));
        const QPoint sub = pModes->actionGeometry(pConfiguration->menuAction()).center();
        QTest::mouseMove(pModes, sub);
        QTest::mouseClick(pModes, Qt::LeftButton, Qt::NoModifier, sub);
        ASSERT_TRUE(ProcessEventsUntil([&] { return pConfiguration->isVisible(); }));
        const QPoint item = pConfiguration->actionGeometry(frame.Action(ID_MODE_MEASURE_CONFIGURATION)).center();
        QTest::mouseMove(pConfiguration, item);
        QTest::mouseClick(pConfiguration, Qt::LeftButton, Qt::NoModifier, item);
        ASSERT_TRUE(ProcessEventsUntil(menusClosed));
    };
    const auto chooseWithKeys = [&]
    {
        // Alt takes the menu bar to its first menu; Right goes on to Operating Mode, Down opens
        // it, Right opens Configuration Mode on its first item, two times Down and Enter.
        QTest::keyClick(frame->MainView(), Qt::Key_Alt);
        QTest::keyClick(pBar, Qt::Key_Right);
        QTest::keyClick(pBar, Qt::Key_Down);
        ASSERT_TRUE(ProcessEventsUntil([&] { return pModes->isVisible(); }));
        QTest::keyClick(pModes, Qt::Key_Right);
        ASSERT_TRUE(ProcessEventsUntil([&] { return pConfiguration->isVisible(); }));
        QTest::keyClick(pConfiguration, Qt::Key_Down);
        QTest::keyClick(pConfiguration, Qt::Key_Down);
        ASSERT_EQ(pConfiguration->activeAction(), frame.Action(ID_MODE_MEASURE_CONFIGURATION));
        QTest::keyClick(pConfiguration, Qt::Key_Return);
        ASSERT_TRUE(ProcessEventsUntil(menusClosed));
    };
    struct SRoad
    {
        const char* pszName;
        std::function<void()> ask;
    };
    const SRoad roads[] = {
        {"a click in the tree", [&] { frame.ClickTreeItem(5023); }},
        {"the menu with the mouse", chooseWithMouse},
        {"the menu with the keys", chooseWithKeys},
        {"Ctrl+Tab", [&] { frame.SendKey(Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+Shift+Tab", [&] { frame.SendKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
    };
    for (const SRefusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.pszName);
        ASSERT_TRUE(frame.WaitForSwitchAllowed());
        frame.ClickTreeItem(refusal.iShownItem);
        ASSERT_EQ(frame->GetOperatingMode(), refusal.iShownMode);
        EXPECT_EQ(marked(), refusal.iShownItem);
        for (const SRoad& road : roads)
        {
            SCOPED_TRACE(road.pszName);
            ASSERT_TRUE(frame.WaitForSwitchAllowed());
            // The program's own status before the user asks.
            frame->ShowStatusMessage(5272);
            m_pBoxes->ClearRecord();
            refusal.hold(true);
            road.ask();
            EXPECT_EQ(frame->GetOperatingMode(), refusal.iShownMode);
            EXPECT_EQ(marked(), refusal.iShownItem) << "the tree stays on the page shown";
            EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(),
                      frame->GetMessageString(refusal.iPromptId).toStdString());
            ASSERT_EQ(m_pBoxes->Boxes().size(), refusal.bMessage ? 1u : 0u);
            if (refusal.bMessage)
            {
                EXPECT_EQ(m_pBoxes->Boxes()[0].strText, LoadLangString(5490));
            }
            refusal.hold(false);
        }
    }

    ASSERT_TRUE(frame.WaitForSwitchAllowed());
    frame.SendKey(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(frame->GetOperatingMode(), 135);
    EXPECT_EQ(marked(), 5023);
}

// The start-up dialog stays open while no sensor is found, over the main window whose menu is at
// hand: a language chosen meanwhile renews every text of the dialog at once, and they stay so after
// the next search finds nothing again; the information box speaks the new language too.
TEST_F(MainFrameModesTest, TheStartUpDialogFollowsALanguageChosenWhileItIsOpen)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    frame->SwitchLanguage(1000);
    CDlgStartUp* pDialog = frame->StartUpDialog();
    ASSERT_NE(pDialog, nullptr);
    pDialog->show();
    auto* pText = DialogControl<QLabel>(pDialog, CDlgStartUp::IDC_TEXT);
    auto* pAgain = DialogControl<QPushButton>(pDialog, CDlgStartUp::IDC_SEARCH_AGAIN);
    auto* pEnd = DialogControl<QPushButton>(pDialog, CDlgStartUp::IDC_END);
    auto* pInfo = DialogControl<QPushButton>(pDialog, CDlgStartUp::IDC_INFO);
    auto* pOnlyUsb = DialogControl<QCheckBox>(pDialog, CDlgStartUp::IDC_ONLY_USB);
    ASSERT_TRUE(pText != nullptr && pAgain != nullptr && pEnd != nullptr && pInfo != nullptr && pOnlyUsb != nullptr);
    // The search of the start sees no port and finds nothing.
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAgain->isVisible(); }));

    struct SCase
    {
        int iCommand;
        const char* pszOnlyUsb;
        const char* pszEnd;
        const char* pszAgain;
        const char* pszInfoLine; // the information box's line about the program
    };
    const SCase cases[] = {
        {ID_LANGUAGE_GERMAN, "Nur USB", "Beenden", "Nochmals suchen", "Messprogramm für"},
        {ID_LANGUAGE_FRENCH, "USB uniquement", "Quitter", "Rechercher à nouveau", "Programme de mesure"},
        {ID_LANGUAGE_ENGLISH, "USB only", "Exit", "Search again", "Measuring program"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszEnd);
        frame.Action(c.iCommand)->trigger();
        const auto expectTexts = [&](const char* pszWhen)
        {
            SCOPED_TRACE(pszWhen);
            EXPECT_EQ(pOnlyUsb->text().toStdString(), c.pszOnlyUsb);
            EXPECT_EQ(pEnd->text().toStdString(), c.pszEnd);
            EXPECT_EQ(pAgain->text().toStdString(), c.pszAgain);
            EXPECT_EQ(pText->text().toStdString(), LoadLangString(5303).toStdString());
            m_pBoxes->ClearRecord();
            QTest::mouseClick(pInfo, Qt::LeftButton);
            ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
            EXPECT_TRUE(m_pBoxes->Boxes()[0].strText.contains(QString::fromUtf8(c.pszInfoLine)))
                << m_pBoxes->Boxes()[0].strText.toStdString();
        };
        expectTexts("the language chosen");
        // Without a port the new search ends at once, with nothing found again.
        QTest::mouseClick(pAgain, Qt::LeftButton);
        ASSERT_TRUE(ProcessEventsUntil([&] { return pAgain->isVisible(); }));
        expectTexts("searched again");
    }
}

// The navigation bar keeps its width: Ctrl+R leaves a bar on the screen as wide as it is and
// brings a hidden one back as wide as it was, and a bar shown again never comes back so narrow that
// an item of the tree is cut.
TEST_F(MainFrameModesTest, TheNavigationBarComesBackAtItsWidth)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    QDockWidget* pBar = frame->NavigationBar();
    CMyTreeCtrl* pTree = frame->NavigationTree();
    ASSERT_TRUE(ProcessEventsUntil([&] { return pBar->isVisible() && pBar->width() > 0; }));
    const auto textsWhole = [&] { return pTree->width() >= pTree->WidthForWholeTexts(); };
    const auto setWidth = [&](int iWidth)
    {
        frame->resizeDocks({pBar}, {iWidth}, Qt::Horizontal);
        return ProcessEventsUntil([&] { return pBar->width() == iWidth; });
    };
    const auto hide = [&]
    {
        frame->OnNavigationBar();
        // The page takes the bar's room before the user brings it back.
        return !pBar->isVisible() &&
               ProcessEventsUntil([&] { return frame->centralWidget()->x() < pTree->WidthForWholeTexts() / 4; });
    };
    const auto ctrlR = [&] { frame.SendKey(Qt::Key_R, Qt::ControlModifier); };
    const auto showByCommand = [&] { frame.Action(ID_VIEW_NAVIGATIONBAR)->trigger(); };

    // As the window starts: Ctrl+R changes nothing.
    ASSERT_TRUE(ProcessEventsUntil(textsWhole)) << pTree->width() << " for " << pTree->WidthForWholeTexts();
    const int iStart = pBar->width();
    ctrlR();
    EXPECT_TRUE(ProcessEventsUntil([&] { return pBar->isVisible() && pBar->width() == iStart; }))
        << pBar->width() << " instead of " << iStart;

    // Made wider by the user: Ctrl+R keeps it so, and so does hiding it and Ctrl+R.
    const int iWide = std::max(iStart, pTree->WidthForWholeTexts()) + 60;
    ASSERT_TRUE(setWidth(iWide)) << pBar->width();
    ctrlR();
    EXPECT_TRUE(ProcessEventsUntil([&] { return pBar->width() == iWide; })) << pBar->width();
    ASSERT_TRUE(hide());
    ctrlR();
    EXPECT_TRUE(ProcessEventsUntil([&] { return pBar->isVisible() && pBar->width() == iWide; }))
        << pBar->width() << " instead of " << iWide;

    // Squeezed so that its texts are cut, then hidden: shown again by its command it shows every
    // text whole, and so it does after Ctrl+R.
    for (const bool bCtrlR : {false, true})
    {
        SCOPED_TRACE(bCtrlR ? "Ctrl+R" : "View > Navigation Bar");
        ASSERT_TRUE(setWidth(pTree->WidthForWholeTexts() / 2)) << pBar->width();
        ASSERT_FALSE(textsWhole());
        ASSERT_TRUE(hide());
        if (bCtrlR)
            ctrlR();
        else
            showByCommand();
        EXPECT_TRUE(ProcessEventsUntil([&] { return pBar->isVisible() && textsWhole(); }))
            << pTree->width() << " for " << pTree->WidthForWholeTexts();
    }
}

// Every text the window shows, for a search for the missing-text marker.
QStringList VisibleTexts(const CMainFrame& frame)
{
    QStringList texts;
    for (QAction* pTop : frame.menuBar()->actions())
    {
        texts << pTop->text();
        std::vector<QMenu*> menus{pTop->menu()};
        while (!menus.empty())
        {
            QMenu* pMenu = menus.back();
            menus.pop_back();
            if (pMenu == nullptr)
                continue;
            for (QAction* pAction : pMenu->actions())
            {
                texts << pAction->text();
                if (pAction->menu() != nullptr)
                    menus.push_back(pAction->menu());
            }
        }
    }
    for (auto it = QTreeWidgetItemIterator(frame.NavigationTree()); *it != nullptr; ++it)
        texts << (*it)->text(0);
    for (const QDockWidget* pBar : frame.findChildren<QDockWidget*>())
        texts << pBar->windowTitle();
    for (const QLabel* pLabel : frame.statusBar()->findChildren<QLabel*>())
        texts << pLabel->text();
    texts << frame.statusBar()->currentMessage();
    return texts;
}

TEST_F(MainFrameModesTest, ALanguageSwitchRenewsMenusTreeBarsAndStatusBar)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    struct SCase
    {
        int iCommand;
        int iOffset;
        const char* pszFile;
        const char* pszTreeFolder;
        const char* pszChannelBar;
        const char* pszPowerBar;
        const char* pszDisconnected;
        const char* pszClockMark;
    };
    const SCase cases[] = {
        {ID_LANGUAGE_GERMAN, 0, "Datei", "Betriebsart", "Kanal A Anzeige", "Leistung 2", "Sensor getrennt",
         " Uhr"},
        {ID_LANGUAGE_FRENCH, 2000, "Fichier", "Mode de fonctionnement", "Affichage canal A", "Puissance 2",
         "Capteur déconnecté", "."},
        {ID_LANGUAGE_ENGLISH, 1000, "File", "Operating Mode", "Channel A Display", "Power 2",
         "Sensor disconnected", "M"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.iOffset);
        frame.Action(c.iCommand)->trigger();
        EXPECT_EQ(frame->GetLanguageOffset(), c.iOffset);
        EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), QString::fromUtf8(c.pszFile));
        EXPECT_EQ(frame->NavTreeItem(5019)->text(0), QString::fromUtf8(c.pszTreeFolder));
        EXPECT_EQ(frame->ViewBar(0)->windowTitle(), QString::fromUtf8(c.pszChannelBar));
        EXPECT_EQ(frame->ViewBar(5)->windowTitle(), QString::fromUtf8(c.pszPowerBar));
        // The status the window had, in the new language.
        EXPECT_EQ(frame->statusBar()->currentMessage(), QString::fromUtf8(c.pszDisconnected));
        frame->ShowStatusMessage(5271);
        EXPECT_EQ(frame->statusBar()->currentMessage(), QString::fromUtf8(c.pszDisconnected));
        EXPECT_TRUE(
            frame->PaneText(CMainFrame::ID_INDICATOR_CLOCK).contains(QString::fromUtf8(c.pszClockMark)));
        EXPECT_EQ(frame->PaneText(CMainFrame::ID_INDICATOR_DATE).contains(u'/'), c.iOffset == 1000);
        EXPECT_TRUE(frame.Action(c.iCommand)->isChecked());
        for (const QString& strText : VisibleTexts(*frame))
            EXPECT_FALSE(strText.contains(u'@')) << strText.toStdString();
    }

    // Spanish is served as English: stored as 1000, its item gone from the menu and never usable.
    frame->OnCommand(ID_LANGUAGE_SPANISH);
    EXPECT_EQ(frame->GetLanguageOffset(), 1000);
    EXPECT_EQ(frame.Action(ID_LANGUAGE_SPANISH), nullptr);
    EXPECT_FALSE(frame->OnUpdateCommand(ID_LANGUAGE_SPANISH).bEnabled);
    // The current language again changes nothing.
    EXPECT_FALSE(frame->SwitchLanguage(1000));
}

TEST_F(MainFrameModesTest, KeysCopyToggleTheLogAndResetTheViews)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);

    // Ctrl+Shift+L twice: logging as before, each message naming the state just set.
    const bool bLogOffBefore = frame->IsSensorLogOff();
    frame.SendKey(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    frame.SendKey(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->IsSensorLogOff(), bLogOffBefore);
    ASSERT_EQ(m_pBoxes->Boxes().size(), 2u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].strText, bLogOffBefore ? "Log active" : "Log inactive");
    EXPECT_EQ(m_pBoxes->Boxes()[1].strText, bLogOffBefore ? "Log inactive" : "Log active");

    // Ctrl+C and Ctrl+X both copy the selection of the field the key went to; nothing is cut.
    auto* pEdit = new QLineEdit(QStringLiteral("12,5 Nm"), frame.Page(CMainFrame::VT_PAGE_MEASURE_ADJUST));
    pEdit->show();
    pEdit->setFocus();
    pEdit->setSelection(0, 4);
    QApplication::clipboard()->clear();
    QKeyEvent cut(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier);
    QCoreApplication::sendEvent(pEdit, &cut);
    EXPECT_EQ(QApplication::clipboard()->text(), "12,5");
    EXPECT_EQ(pEdit->text(), "12,5 Nm");

    // Ctrl+R brings back the hidden navigation and status bars.
    frame->OnNavigationBar();
    frame->OnStatusBar();
    EXPECT_FALSE(frame->NavigationBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    frame.SendKey(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(frame->NavigationBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_EQ(frame->TreeCtrlState().ai[STreeCtrlStruct::NAVI_BAR], 1);
    EXPECT_EQ(frame->TreeCtrlState().ai[STreeCtrlStruct::STATUS_BAR], 1);
}

TEST_F(MainFrameModesTest, AcceleratorKeysRunTheirCommands)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);

    // Without a recording the save keys do nothing; with one they ask for the file.
    frame.SendKey(Qt::Key_M, Qt::ControlModifier);
    frame.SendKey(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(m_pBoxes->Dialogs().empty());
    frame->FinishRecordingOutput(); // a measurement has ended: its recording is kept
    ASSERT_TRUE(frame->IsRecordingAvailable());
    frame.SendKey(Qt::Key_M, Qt::ControlModifier);
    frame.SendKey(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(m_pBoxes->Dialogs().size(), 2u);
    EXPECT_EQ(m_pBoxes->Dialogs()[0].strObjectName, "SaveDialog_csv");
    EXPECT_EQ(m_pBoxes->Dialogs()[1].strObjectName, "SaveDialog_bmp");
    // They open in the folders the documentation page names, never the working folder.
    const SDocumentationPaths& paths = frame->DocumentationData().settings.Paths();
    EXPECT_EQ(m_pBoxes->Dialogs()[0].strDirectory,
              CMainFrame::OutputDialogFolder(paths.strMwTargetDirectory));
    EXPECT_EQ(m_pBoxes->Dialogs()[1].strDirectory,
              CMainFrame::OutputDialogFolder(paths.strDmTargetDirectory));
    EXPECT_NE(m_pBoxes->Dialogs()[0].strDirectory, QDir::currentPath());

    // Escape and Ctrl+S are taken and do nothing; other Ctrl keys pass on.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QKeyEvent plainM(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
    EXPECT_EQ(frame->HandleShortcutKey(frame->MainView(), &escape), 1);
    EXPECT_EQ(frame->HandleShortcutKey(frame->MainView(), &ctrlS), 1);
    EXPECT_EQ(frame->HandleShortcutKey(frame->MainView(), &ctrlQ), 0);
    EXPECT_EQ(frame->HandleShortcutKey(frame->MainView(), &plainM), 0);

    // Ctrl+P sizes the diagram bar for the printout: it floats over the work area.
    frame.SendKey(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(frame->DiagramBar()->isFloating());
    EXPECT_TRUE(frame->DiagramBar()->isVisible());
    frame->RestoreDiagramBar();
    EXPECT_FALSE(frame->DiagramBar()->isFloating());
    EXPECT_FALSE(frame->DiagramBar()->isVisible());

    // The help items open the information box and the notes.
    m_pBoxes->ClearRecord();
    frame.Action(ID_HELP_INFO)->trigger();
    frame.Action(ID_HELP_NOTE)->trigger();
    ASSERT_EQ(m_pBoxes->Dialogs().size(), 2u);
    EXPECT_NE(m_pBoxes->Dialogs()[0].strObjectName, m_pBoxes->Dialogs()[1].strObjectName);

    // Ctrl+E ends the program as its menu item does.
    frame.SendKey(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(ProcessEventsUntil([&frame] { return !frame->isVisible(); }));
}

// The status bar keeps the program's state while hidden, and shows the prompts of the tree item or
// menu item under the mouse until the mouse moves on or the menu closes.
TEST_F(MainFrameModesTest, StatusBarKeepsItsTextWhileHiddenAndShowsPrompts)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    SetLanguageOffset(LANG_GERMAN);
    frame->SwitchLanguage(0);

    frame->OnStatusBar(); // hidden: state 0
    frame->ShowStatusMessage(5272);
    EXPECT_NE(frame->statusBar()->currentMessage(), "Messen...");
    frame->OnStatusBar();
    frame->ShowStatusMessage(0);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Messen...");

    // The prompt of the tree item under the mouse, then the status again after a mouse move.
    CMyTreeCtrl* pTree = frame->NavigationTree();
    const QRect row = pTree->visualItemRect(frame->NavTreeItem(5017));
    QTest::mouseMove(pTree->viewport(), QPoint(row.left() + 20, row.center().y()));
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Druckt das Diagramm");
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(frame->MainView(), &move);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Messen...");

    // The prompt of the menu item under the mouse; the menu closed unused gives the status back.
    QMenuBar* pBar = frame->menuBar();
    QMenu* pFile = frame->MainMenu()->Popup(CMainMenu::POPUP_FILE);
    QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->actionGeometry(pFile->menuAction()).center());
    ASSERT_TRUE(ProcessEventsUntil([&] { return pFile->isVisible(); }));
    QTest::mouseMove(pFile, pFile->actionGeometry(frame.Action(ID_PRINT)).center());
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Druckt das Diagramm");
    QTest::keyClick(pFile, Qt::Key_Escape);
    QTest::keyClick(pBar, Qt::Key_Escape);
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Messen...");
}

// The items move under a mouse that rests on the tree: a turn of the wheel scrolls them, a language
// switch rebuilds them. The status bar then names the item under the mouse (in the new language),
// not the one it was on, nor the program's state; with the mouse off the tree it keeps the state.
TEST_F(MainFrameModesTest, TheTreePromptFollowsTheItemsThatMoveUnderTheMouse)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    frame->SwitchLanguage(0);
    frame->ShowStatusMessage(5271);
    CMyTreeCtrl* pTree = frame->NavigationTree();
    // A low tree, so that its items scroll.
    pTree->setFixedHeight(pTree->visualItemRect(frame->NavTreeItem(5014)).height() * 6);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pTree->verticalScrollBar()->maximum() > 0; }));
    const auto promptOf = [&](const QTreeWidgetItem* pItem)
    {
        const std::optional<int> prompt =
            pItem != nullptr ? NavTree::PromptOf(pItem->data(0, Qt::UserRole).toInt()) : std::nullopt;
        return prompt ? LoadResourceString(*prompt + frame->GetLanguageOffset()).section(u'\n', 0, 0)
                      : QString();
    };

    struct SMovement
    {
        const char* pszName;
        int iRestingItem; // the item the mouse rests on, at the foot of the tree
        std::function<void(const QPoint&)> move;
    };
    const SMovement movements[] = {
        {"a turn of the wheel", 5431,
         [&](const QPoint& point)
         {
             QWheelEvent wheel(point, pTree->viewport()->mapToGlobal(point), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(pTree->viewport(), &wheel);
         }},
        {"a language switch", 5044, [&](const QPoint&) { frame->SwitchLanguage(1000); }},
    };
    for (const SMovement& movement : movements)
    {
        SCOPED_TRACE(movement.pszName);
        pTree->scrollToItem(frame->NavTreeItem(movement.iRestingItem), QAbstractItemView::PositionAtBottom);
        const QRect row = pTree->visualItemRect(frame->NavTreeItem(movement.iRestingItem));
        const QPoint point(row.left() + 20, row.center().y());
        QTest::mouseMove(pTree->viewport(), point);
        ASSERT_EQ(frame->statusBar()->currentMessage(), promptOf(frame->NavTreeItem(movement.iRestingItem)));
        movement.move(point);
        QCoreApplication::processEvents();
        const QTreeWidgetItem* pUnder = pTree->itemAt(point);
        ASSERT_NE(pUnder, nullptr);
        ASSERT_FALSE(promptOf(pUnder).isEmpty());
        EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), promptOf(pUnder).toStdString());
    }

    // The mouse left the tree: the items that scroll are not under it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pTree->viewport(), &leave);
    frame->ShowStatusMessage(0);
    const QString strStateNow = frame->statusBar()->currentMessage();
    pTree->verticalScrollBar()->setValue(pTree->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->statusBar()->currentMessage(), strStateNow);
}

TEST_F(MainFrameModesTest, TreeFoldersKeepTheirStateAcrossALanguageSwitch)
{
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    QTreeWidgetItem* pFile = frame->NavTreeItem(5014);
    ASSERT_TRUE(pFile->isExpanded()); // an empty profile opens every folder
    const int iMode = frame->GetOperatingMode();

    // A click on a folder runs nothing; closing it stores its state.
    frame.ClickTreeItem(5014);
    EXPECT_EQ(frame->GetOperatingMode(), iMode);
    frame->NavigationTree()->collapseItem(pFile);
    EXPECT_EQ(frame->TreeCtrlState().ai[0], 0);

    // The rebuild in another language neither reopens it nor reports an expansion.
    const bool bToFrench = frame->GetLanguageOffset() == 0;
    frame->SwitchLanguage(bToFrench ? 2000 : 0);
    // Qt's own dialogs and buttons switch with the program.
    EXPECT_EQ(InstalledQtLanguage(), bToFrench ? QStringLiteral("fr") : QStringLiteral("de"));
    EXPECT_EQ(frame->TreeCtrlState().ai[0], 0);
    EXPECT_FALSE(frame->NavTreeItem(5014)->isExpanded());
    EXPECT_TRUE(frame->NavTreeItem(5019)->isExpanded());
    frame->NavigationTree()->expandItem(frame->NavTreeItem(5014));
    EXPECT_EQ(frame->TreeCtrlState().ai[0], 1);
}

TEST_F(MainFrameModesTest, BarLayoutSurvivesARestart)
{
    {
        CStartedFrame frame;
        ASSERT_TRUE(frame.m_bStarted);
        ASSERT_TRUE(frame.WaitForSwitchAllowed());
        frame->SwitchOperatingMode(138);
        frame->OnNavigationBar(); // hidden
        auto* pDiagram = dynamic_cast<CSizingControlBarCF*>(frame->DiagramBar());
        ASSERT_NE(pDiagram, nullptr);
        frame->removeDockWidget(pDiagram);
        frame->addDockWidget(Qt::TopDockWidgetArea, pDiagram);
        pDiagram->show();
        pDiagram->StoreSize(640, 300, 0);
        EXPECT_EQ(frame->TreeCtrlState().ai[STreeCtrlStruct::NAVI_BAR], 0);
    }
    CStartedFrame frame;
    ASSERT_TRUE(frame.m_bStarted);
    frame->RestoreWindowAndBarState();
    EXPECT_EQ(frame->TreeCtrlState().ai[STreeCtrlStruct::NAVI_BAR], 0);
    EXPECT_FALSE(frame->NavigationBar()->isVisible());
    EXPECT_EQ(frame->dockWidgetArea(frame->DiagramBar()), Qt::TopDockWidgetArea);
    EXPECT_EQ(dynamic_cast<CSizingControlBarCF*>(frame->DiagramBar())->SizeOf(0), QSize(640, 300));
    EXPECT_EQ(frame->GetOperatingMode(), 138);
}

} // namespace
