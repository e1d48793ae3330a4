/*
 * Builds the main window's menus once, then renames and renumbers their entries in place whenever
 * the language is set. The constructor fills the popups with items that hold their command id as
 * action data, and the order it adds them in is binding, because LocalizeMenu finds entries by
 * popup and position, not by id. The data is read again at each click, lookup and state update, so
 * a rewritten id takes effect without new connections. A click passes through OnTriggered to the
 * command handler, after which the update handler is asked again for the enabled state and check
 * mark of the items.
 */
#include "frame/MainMenu.h"

#include "resources/icons/NavTreeImages.h"
#include "base/LangStrings.h"
#include "frame/MenuCommands.h"
#include "frame/OperatingModes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace
{

// One entry of the localisation table: where it stands, which text it shows and, for an item,
// the command it carries from now on (0 for a popup).
struct SMenuEntry
{
    CMainMenu::EPopup ePopup;
    // Zero-based index into the popup's action list, in which separators and nested popups count
    // as well.
    int iPosition;
    int iTextId;
    int iCommand;
};

// Positions mirror the order of the AddItem calls in the constructor. In the file popup the
// separator takes position 3, so the exit item is 4; in the view popup the nested popup is 0 and
// the separator 5, so the reset item is 6. An item inserted in the constructor shifts all rows
// behind it.
constexpr SMenuEntry kMenuEntries[] = {
    {CMainMenu::POPUP_FILE, 0, 5046, ID_SAVE_MEASVALUE},
    {CMainMenu::POPUP_FILE, 1, 5047, ID_SAVE_DIAGRAM},
    {CMainMenu::POPUP_FILE, 2, 5048, ID_PRINT},
    {CMainMenu::POPUP_FILE, 4, 5049, ID_APP_EXIT_CMD},
    {CMainMenu::POPUP_OPERATING_MODE, 0, 5051, 0},
    {CMainMenu::POPUP_OPERATING_MODE, 1, 5057, ID_MODE_MEASURE_AND_DIAGRAM},
    {CMainMenu::POPUP_CONFIGURATION_MODE, 0, 5052, ID_MODE_SENSOR_CONNECTION},
    {CMainMenu::POPUP_CONFIGURATION_MODE, 1, 5053, ID_MODE_SENSOR_INFORMATION},
    {CMainMenu::POPUP_CONFIGURATION_MODE, 2, 5054, ID_MODE_MEASURE_CONFIGURATION},
    {CMainMenu::POPUP_CONFIGURATION_MODE, 3, 5055, ID_MODE_DOCUMENTATION},
    {CMainMenu::POPUP_CONFIGURATION_MODE, 4, 5926, ID_MODE_SENSOR_CALIBRATION},
    {CMainMenu::POPUP_VIEW, 0, 5060, 0},
    {CMainMenu::POPUP_VIEW, 1, 5286, ID_VIEW_DIAGRAM},
    {CMainMenu::POPUP_VIEW, 2, 5065, ID_VIEW_NAVIGATIONBAR},
    {CMainMenu::POPUP_VIEW, 3, 5066, ID_VIEW_STATUSBAR},
    {CMainMenu::POPUP_VIEW, 4, 5416, ID_VIEW_AROUND_TRIGGER},
    {CMainMenu::POPUP_VIEW, 6, 5067, ID_VIEW_RESET},
    {CMainMenu::POPUP_DIGITAL_VIEWS, 4, 5431, ID_VIEW_IO_NIO},
    {CMainMenu::POPUP_LANGUAGE, 0, 5069, ID_LANGUAGE_GERMAN},
    {CMainMenu::POPUP_LANGUAGE, 1, 5070, ID_LANGUAGE_ENGLISH},
    {CMainMenu::POPUP_LANGUAGE, 2, 5071, ID_LANGUAGE_FRENCH},
    {CMainMenu::POPUP_HELP, 0, 5074, ID_HELP_INFO},
    {CMainMenu::POPUP_HELP, 1, 5075, ID_HELP_NOTE},
};

// Indexed by EPopup, so the order must match its first five values; the two nested popups get
// their titles from kMenuEntries instead.
constexpr int kTopTextIds[] = {5045, 5050, 5059, 5068, 5073};
// The index is the item's position in the digital views popup, both when the items are created and
// when they are renamed.
constexpr int kDigitalViewCommands[] = {ID_VIEW_CHANNEL_A, ID_VIEW_CHANNEL_B, ID_VIEW_CHANNEL_C, ID_VIEW_CHANNEL_D};

struct SMenuIcon
{
    // A command the menu does not hold at the moment is skipped by SetMenuIcons.
    int iCommand;
    int iImage;
};

// Pictures by command; the template's save item shows the picture of the command it becomes.
constexpr SMenuIcon kMenuIcons[] = {
    {ID_TEMPLATE_SAVE_MEASVALUE, 16},  {ID_SAVE_MEASVALUE, 16},
    {ID_SAVE_DIAGRAM, 17},             {ID_PRINT, 18},
    {ID_APP_EXIT_CMD, 19},             {ID_MODE_SENSOR_CONNECTION, 22},
    {ID_MODE_SENSOR_INFORMATION, 23},  {ID_MODE_MEASURE_CONFIGURATION, 24},
    {ID_MODE_DOCUMENTATION, 25},       {ID_MODE_SENSOR_CALIBRATION, 26},
    {ID_MODE_MEASURE_AND_DIAGRAM, 27}, {ID_MODE_DIAGNOSTIC, 28},
    {ID_VIEW_RESET, 31},               {ID_LANGUAGE_GERMAN, 3},
    {ID_LANGUAGE_ENGLISH, 4},          {ID_LANGUAGE_FRENCH, 7},
    {ID_HELP_INFO, 34},                {ID_HELP_NOTE, 35},
};

// The accelerators of the menu template.
struct SAccelerator
{
    int iCommand;
    QKeyCombination key;
};

// Looked up once, when AddItem creates the item, so the save item must stand here under its
// template id. The shortcut stays with the action when LocalizeMenu gives it another id.
const SAccelerator kAccelerators[] = {
    {ID_TEMPLATE_SAVE_MEASVALUE, Qt::CTRL | Qt::Key_M},
    {ID_SAVE_DIAGRAM, Qt::CTRL | Qt::Key_D},
    {ID_PRINT, Qt::CTRL | Qt::Key_P},
    {ID_APP_EXIT_CMD, Qt::CTRL | Qt::Key_E},
    {ID_VIEW_RESET, Qt::CTRL | Qt::Key_R},
};

// Items whose update handler can show a check mark.
bool IsCheckable(int iCommand)
{
    // The ranges rely on the ids being consecutive in EMenuCommand. The IO/NIO item is listed
    // under both its ids because it is tested at creation and again after renumbering.
    return (iCommand >= ID_MODE_SENSOR_CONNECTION && iCommand <= ID_MODE_DIAGNOSTIC) ||
           iCommand == ID_VIEW_NAVIGATIONBAR || iCommand == ID_VIEW_STATUSBAR ||
           (iCommand >= ID_LANGUAGE_GERMAN && iCommand <= ID_LANGUAGE_SPANISH) || iCommand == ID_VIEW_DIAGRAM ||
           (iCommand >= ID_VIEW_CHANNEL_A && iCommand <= ID_VIEW_CHANNEL_D) || iCommand == ID_TEMPLATE_IO_NIO ||
           iCommand == ID_VIEW_IO_NIO || iCommand == ID_VIEW_AROUND_TRIGGER;
}

QAction* ActionAt(QMenu* pMenu, int iPosition)
{
    const QList<QAction*> actions = pMenu->actions();
    // A position outside the popup gives null, which LocalizeMenu turns into a false result.
    if (iPosition < 0 || iPosition >= actions.size())
        return nullptr;
    return actions[iPosition];
}

} // namespace

int ModeOfCommand(int iCommand)
{
    switch (iCommand)
    {
    case ID_MODE_SENSOR_CONNECTION:
        return OPMODE_SENSOR_CONNECTION;
    case ID_MODE_SENSOR_INFORMATION:
        return OPMODE_SENSOR_INFORMATION;
    case ID_MODE_MEASURE_CONFIGURATION:
        return OPMODE_MEASURE_CONFIGURATION;
    case ID_MODE_DOCUMENTATION:
        return OPMODE_DOCUMENTATION;
    case ID_MODE_SENSOR_CALIBRATION:
        return OPMODE_SENSOR_CALIBRATION;
    case ID_MODE_MEASURE_AND_DIAGRAM:
        return OPMODE_MEASURE_AND_DIAGRAM;
    case ID_MODE_DIAGNOSTIC:
        return OPMODE_DIAGNOSTIC;
    default:
        // No mode command maps to this value, so callers can use 0 to tell the other commands
        // apart.
        return 0;
    }
}

// The order of the calls below fixes the positions that kMenuEntries and the loop in LocalizeMenu
// rely on; change them together.
CMainMenu::CMainMenu(QMenuBar* pMenuBar, QObject* pParent) : QObject(pParent), m_pMenuBar(pMenuBar)
{
    // Until the first localisation the entries carry the template's own (German) names.
    auto top = [this](EPopup ePopup, const char* pszTitle) {
        m_apPopup[ePopup] = m_pMenuBar->addMenu(QString::fromUtf8(pszTitle));
    };
    top(POPUP_FILE, "Datei");
    top(POPUP_OPERATING_MODE, "Betriebsart");
    top(POPUP_VIEW, "Ansicht");
    top(POPUP_LANGUAGE, "Sprache");
    top(POPUP_HELP, "Hilfe");

    QMenu* pFile = m_apPopup[POPUP_FILE];
    AddItem(pFile, ID_TEMPLATE_SAVE_MEASVALUE);
    AddItem(pFile, ID_SAVE_DIAGRAM);
    AddItem(pFile, ID_PRINT);
    pFile->addSeparator();
    AddItem(pFile, ID_APP_EXIT_CMD);

    QMenu* pMode = m_apPopup[POPUP_OPERATING_MODE];
    m_apPopup[POPUP_CONFIGURATION_MODE] = pMode->addMenu(QStringLiteral("Konfigurationsmodus"));
    // Runs over five consecutive ids, 10005 to 10009, which take positions 0 to 4 of the nested
    // popup.
    for (int iCommand = ID_MODE_SENSOR_CONNECTION; iCommand <= ID_MODE_SENSOR_CALIBRATION; ++iCommand)
        AddItem(m_apPopup[POPUP_CONFIGURATION_MODE], iCommand);
    AddItem(pMode, ID_MODE_MEASURE_AND_DIAGRAM);
    AddItem(pMode, ID_MODE_DIAGNOSTIC);

    QMenu* pView = m_apPopup[POPUP_VIEW];
    m_apPopup[POPUP_DIGITAL_VIEWS] = pView->addMenu(QStringLiteral("Digitale Anzeigen"));
    for (int iCommand : kDigitalViewCommands)
        AddItem(m_apPopup[POPUP_DIGITAL_VIEWS], iCommand);
    // Must follow the four channel items: it is rewritten at position 4, where it receives
    // ID_VIEW_IO_NIO.
    AddItem(m_apPopup[POPUP_DIGITAL_VIEWS], ID_TEMPLATE_IO_NIO);
    AddItem(pView, ID_VIEW_DIAGRAM);
    AddItem(pView, ID_VIEW_NAVIGATIONBAR);
    AddItem(pView, ID_VIEW_STATUSBAR);
    AddItem(pView, ID_VIEW_AROUND_TRIGGER);
    pView->addSeparator();
    AddItem(pView, ID_VIEW_RESET);

    // Creates the Spanish item too; LocalizeMenu takes it out again. It stands last, so its
    // removal moves no other language item.
    for (int iCommand = ID_LANGUAGE_GERMAN; iCommand <= ID_LANGUAGE_SPANISH; ++iCommand)
        AddItem(m_apPopup[POPUP_LANGUAGE], iCommand);
    AddItem(m_apPopup[POPUP_HELP], ID_HELP_INFO);
    AddItem(m_apPopup[POPUP_HELP], ID_HELP_NOTE);

    // Runs after both nested popups exist, as each entry of m_apPopup must be a valid menu here.
    // Refreshing on aboutToShow brings the states up to date just before the user sees them.
    for (QMenu* pMenu : m_apPopup)
        connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] { UpdatePopup(pMenu); });
}

QAction* CMainMenu::AddItem(QMenu* pMenu, int iCommand)
{
    // The number is a placeholder text until LocalizeMenu writes the real one.
    QAction* pAction = pMenu->addAction(QString::number(iCommand));
    pAction->setData(iCommand);
    pAction->setCheckable(IsCheckable(iCommand));
    for (const SAccelerator& accelerator : kAccelerators)
    {
        if (accelerator.iCommand == iCommand)
        {
            pAction->setShortcut(QKeySequence(accelerator.key));
            pAction->setShortcutContext(Qt::WindowShortcut);
        }
    }
    // Captures the action, not iCommand, so that a click sends the id the item carries then and
    // not the one it was created with.
    connect(pAction, &QAction::triggered, this, [this, pAction](bool bChecked) { OnTriggered(pAction, bChecked); });
    return pAction;
}

// Qt has already toggled a checkable action when this runs. Setting it back emits no further
// triggered signal, so the slot does not call itself.
void CMainMenu::OnTriggered(QAction* pAction, bool bChecked)
{
    // The check mark belongs to the update handler: undo the toggle the click made by itself.
    if (pAction->isCheckable())
        pAction->setChecked(!bChecked);
    const int iCommand = CommandOf(pAction);
    if (iCommand != 0 && m_onCommand)
        m_onCommand(iCommand);
    // Comes after the handler, so the marks show the state the command has led to.
    UpdateCommandUi();
}

int CMainMenu::CommandOf(const QAction* pAction)
{
    // The action that opens a nested popup is recognised by its menu and never counts as a
    // command.
    if (pAction == nullptr || pAction->isSeparator() || pAction->menu() != nullptr)
        return 0;
    return pAction->data().toInt();
}

QAction* CMainMenu::Action(int iCommand) const
{
    // The nested popups are members of the array themselves, so no recursion is needed. The first
    // match wins.
    for (QMenu* pMenu : m_apPopup)
    {
        for (QAction* pAction : pMenu->actions())
        {
            if (CommandOf(pAction) == iCommand)
                return pAction;
        }
    }
    return nullptr;
}

// Works before and after localisation, because the table lists the save item under both ids;
// renumbering leaves the picture on the action.
void CMainMenu::SetMenuIcons()
{
    for (const SMenuIcon& icon : kMenuIcons)
    {
        if (QAction* pAction = Action(icon.iCommand))
            pAction->setIcon(NavTreeImages::Icon(icon.iImage));
    }
}

// Removes items first, then rewrites by position. Both removable items stand last in their popup,
// so the positions in the table hold whether or not they are still there. A missing entry makes
// the result false but does not stop the remaining rewrites.
bool CMainMenu::LocalizeMenu(bool bStart)
{
    bool bOk = true;
    auto remove = [this](EPopup ePopup, int iCommand) {
        QAction* pAction = Action(iCommand);
        // On later calls the item is already gone, Action returns null and nothing happens.
        if (pAction != nullptr && m_apPopup[ePopup]->actions().contains(pAction))
        {
            m_apPopup[ePopup]->removeAction(pAction);
            // Deletion waits for the event loop, so the action stays valid for calls still in
            // progress.
            pAction->deleteLater();
        }
    };
    if (bStart)
        remove(POPUP_OPERATING_MODE, ID_MODE_DIAGNOSTIC);
    remove(POPUP_LANGUAGE, ID_LANGUAGE_SPANISH);

    for (std::size_t i = 0; i < std::size(kTopTextIds); ++i)
        m_apPopup[i]->setTitle(LoadLangString(kTopTextIds[i]));

    auto rewrite = [&bOk, this](EPopup ePopup, int iPosition, const QString& strText, int iCommand) {
        QAction* pAction = ActionAt(m_apPopup[ePopup], iPosition);
        if (pAction == nullptr || pAction->isSeparator())
        {
            bOk = false;
            return;
        }
        pAction->setText(strText);
        // Nested popups take the text only, since they carry no command.
        if (iCommand != 0 && pAction->menu() == nullptr)
        {
            pAction->setData(iCommand);
            // Depends on the id, so it is worked out again for the new one.
            pAction->setCheckable(IsCheckable(iCommand));
        }
    };
    for (const SMenuEntry& entry : kMenuEntries)
        rewrite(entry.ePopup, entry.iPosition, LoadLangString(entry.iTextId), entry.iCommand);
    const QString strSensor = LoadLangString(5111);
    // For i = 0 the text is the sensor word followed by " 1" and the command is ID_VIEW_CHANNEL_A;
    // for i = 3 it is " 4" and ID_VIEW_CHANNEL_D.
    for (int i = 0; i < 4; ++i)
        rewrite(POPUP_DIGITAL_VIEWS, i, strSensor + u' ' + QString::number(i + 1), kDigitalViewCommands[i]);

    m_pMenuBar->update();
    // The states are asked for again because items may now carry other ids.
    UpdateCommandUi();
    return bOk;
}

void CMainMenu::UpdatePopup(QMenu* pMenu)
{
    // Without a handler the items keep their present state.
    if (!m_onUpdate)
        return;
    for (QAction* pAction : pMenu->actions())
    {
        const int iCommand = CommandOf(pAction);
        if (iCommand == 0)
            continue;
        const SCommandUi ui = m_onUpdate(iCommand);
        pAction->setEnabled(ui.bEnabled);
        // Changing the mark by code emits no triggered signal, so no command runs.
        if (pAction->isCheckable())
            pAction->setChecked(ui.bChecked);
    }
}

void CMainMenu::UpdateCommandUi()
{
    // Covers closed popups as well: a shortcut works without opening its popup, so its item's
    // enabled state has to be current.
    for (QMenu* pMenu : m_apPopup)
        UpdatePopup(pMenu);
}
