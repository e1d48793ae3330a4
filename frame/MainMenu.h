#pragma once

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

// What a command's update handler decides for its menu item.
struct SCommandUi
{
    bool bEnabled = true;
    bool bChecked = false;
};

// The main window's menu: built from the menu template (File, Operating Mode, View, Language,
// Help with their items and two nested popups), its texts and command ids rewritten by position in
// the current language, pictures from the navigation tree's image list. Every item carries its
// command id; choosing an item calls the command handler with it.
class CMainMenu : public QObject
{
    Q_OBJECT

public:
    enum EPopup
    {
        POPUP_FILE,
        POPUP_OPERATING_MODE,
        POPUP_VIEW,
        POPUP_LANGUAGE,
        POPUP_HELP,
        POPUP_CONFIGURATION_MODE,
        POPUP_DIGITAL_VIEWS,
        POPUP_COUNT
    };

    using CommandHandler = std::function<void(int iCommand)>;
    using UpdateHandler = std::function<SCommandUi(int iCommand)>;

    // Builds the template's menus into the menu bar.
    explicit CMainMenu(QMenuBar* pMenuBar, QObject* pParent = nullptr);

    void SetCommandHandler(CommandHandler handler) { m_onCommand = std::move(handler); }
    void SetUpdateHandler(UpdateHandler handler) { m_onUpdate = std::move(handler); }

    // Gives the items their pictures from the tree's image list.
    void SetMenuIcons();
    // Rewrites every entry in the current language; at start-up (bStart) the diagnostic item is
    // removed, the Spanish item every time. False when an entry the table names is missing.
    bool LocalizeMenu(bool bStart);
    // Runs the update handler over every item (before a popup opens, and after state changes).
    void UpdateCommandUi();

    QMenuBar* MenuBar() const { return m_pMenuBar; }
    QMenu* Popup(EPopup ePopup) const { return m_apPopup[ePopup]; }
    // The item that currently carries the command id; null when the menu has none.
    QAction* Action(int iCommand) const;
    // The command id an item carries; 0 for separators and popups.
    static int CommandOf(const QAction* pAction);

private:
    QAction* AddItem(QMenu* pMenu, int iCommand);
    void OnTriggered(QAction* pAction, bool bChecked);
    void UpdatePopup(QMenu* pMenu);

    QMenuBar* m_pMenuBar;
    std::array<QMenu*, POPUP_COUNT> m_apPopup{};
    CommandHandler m_onCommand;
    UpdateHandler m_onUpdate;
};
