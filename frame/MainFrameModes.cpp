// Operating modes, the language switch and the keys the main window takes before any other
// window: one page of the main view is shown at a time, and every text follows the language.

#include "platform/MessageBoxService.h"
#include "link/ILinkSensorConnection.h"
#include "base/FrameModePages.h"
#include "base/FramePages.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "frame/MenuCommands.h"
#include "frame/OperatingModes.h"
#include "base/PageDialog.h"
#include "frame/Tq7View.h"
#include "sensorpages/DlgStartUp.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <ctime>

namespace
{

// The connection page's timer that ticks its multi-sensor box and refreshes its port list.
constexpr unsigned TMR_SC_CHECK_MULTIPORT = 3;

} // namespace

bool CMainFrame::SwitchOperatingMode(int iMode)
{
    // Refusals, in this order: the documentation page holds the user, a measurement runs, the
    // program is busy (also between the rate writes to the sensors of an interface, whose
    // acknowledgements end the busy cursor one by one), or the last switch was less than 50 ms ago.
    if (m_bInitPending == 0 && !CanLeaveDocumentationPage())
        return false;
    if (IsMeasurementRunning() || IsWaitingForSensorWrite() || m_bModeSwitchAllowed == 0)
        return false;
    m_bModeSwitchAllowed = 0;
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MODE_SWITCH_ALLOWED, 50);
    if (iMode != 0 && LinkView().m_bBlockTransferPending != 0)
        return false;

    auto pageOf = [this](int iId) { return ViewAs<CPageDialog>(ModePageSlot(iId)); };
    auto showPage = [this](CPageDialog* pPage) {
        if (m_pView != nullptr)
            pPage->setGeometry(m_pView->rect());
        pPage->show();
        pPage->raise();
    };

    if (iMode == 0)
    {
        // Show the current mode again (at start-up: the stored one).
        const int iShow = ModeToShowAgain(m_iActivDisplayMenu);
        CPageDialog* pPage = pageOf(iShow);
        const bool bWasHidden = pPage != nullptr && !pPage->isVisible();
        m_iActivDisplayMenu = iShow;
        ApplyMinimumTrackSize();
        if (pPage != nullptr)
            showPage(pPage);
        if (iShow == OPMODE_MEASURE_AND_DIAGRAM)
            ShowViewBar(m_pDiagramBar, true);
        if (LinkView().m_nCountActivePorts >= 1)
            ApplyViewLayout(iShow == OPMODE_MEASURE_AND_DIAGRAM ? 3 : 2);
        if (m_pView != nullptr)
            m_pView->OnSize(m_pView->width(), m_pView->height());
        if (m_pMainMenu != nullptr)
            m_pMainMenu->UpdateCommandUi();
        MarkShownPageInTree();
        return bWasHidden;
    }
    if (m_iActivDisplayMenu <= 0)
        return false;
    if (iMode == m_iActivDisplayMenu)
    {
        if (iMode == OPMODE_MEASURE_AND_DIAGRAM)
            LayoutDiagramMode();
        return true;
    }

    CPageDialog* pOld = pageOf(m_iActivDisplayMenu);
    const bool bOldVisible = pOld != nullptr && pOld->isVisible();
    if (pOld != nullptr)
        pOld->hide();
    if (m_iActivDisplayMenu == OPMODE_MEASURE_AND_DIAGRAM)
    {
        ShowViewBar(m_pDiagramBar, false);
        ApplyViewLayout(0);
    }
    CPageDialog* pNew = pageOf(iMode);
    if (!IsOperatingMode(iMode) || pNew == nullptr)
        return false;
    m_iActivDisplayMenu = iMode;
    ApplyMinimumTrackSize();
    showPage(pNew);
    if (iMode == OPMODE_MEASURE_AND_DIAGRAM)
    {
        ShowViewBar(m_pDiagramBar, true);
        ApplyViewLayout(1);
    }
    if (m_pView != nullptr)
        m_pView->OnSize(m_pView->width(), m_pView->height());
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
    MarkShownPageInTree();
    return bOldVisible;
}

bool CMainFrame::CycleOperatingMode(int iDirection)
{
    const int iNext = iDirection == 1 ? NextOperatingMode(m_iActivDisplayMenu) : PrevOperatingMode(m_iActivDisplayMenu);
    const bool bSwitched = SwitchOperatingMode(iNext);
    NameShownPage(iNext, EPageRoad::CommandOrKey);
    return bSwitched;
}

void CMainFrame::OpenSensorConnectionPage()
{
    OnCommand(ID_MODE_SENSOR_CONNECTION);
    if (auto* pPage = ViewAs<CPageDialog>(VT_PAGE_SENSOR_CONNECTION))
        pPage->SetTimer(TMR_SC_CHECK_MULTIPORT, 20);
}

bool CMainFrame::SwitchLanguage(int iOffset)
{
    const int iOld = m_iLanguageOffset;
    StoreLanguageOffset(iOffset);
    if (m_iLanguageOffset == iOld)
        return false;

    UpdateChannelBarTitles();
    SetChannelViewLabels();
    bool bOk = true;
    LocalizeMenu(0);
    RelocalizeNavigationTree();
    MarkPagesForRefresh();
    // The start-up dialog is open while no sensor was found yet.
    if (m_pDlgStartUp != nullptr)
        m_pDlgStartUp->SetLanguageTexts();

    // The channel views have re-shown their numbers (SetChannelViewLabels): the values, and the
    // minimum and maximum of a finished run, stay as they are.
    if (auto* pDiagram = ViewAs<IFrameDiagramOutputView>(VT_DIAGRAM_VIEW))
        pDiagram->ApplyLanguageTexts();

    // The date pane is rewritten in the new language: its "new day" test sees midnight.
    std::tm local{};
    const std::time_t tNow = m_tNow != 0 ? m_tNow : std::time(nullptr);
    if (localtime_r(&tNow, &local) != nullptr)
    {
        local.tm_hour = 0;
        local.tm_min = 0;
        local.tm_sec = 0;
        m_tNow = std::mktime(&local);
    }
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DATE, 100);
    m_bDateForce = 1;
    OnUpdateDatePane();
    OnUpdateWeekdayPane();
    OnUpdateTimePane();

    // The status stays what it was, in the new language; with the mouse on the rebuilt tree, the
    // prompt of the item now under it.
    ShowStatusMessage(0);
    if (m_pTree != nullptr)
        m_pTree->RenewHoverPrompt(true);
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
    return bOk;
}

void CMainFrame::MarkPagesForRefresh()
{
    static constexpr int anSlots[] = {VT_PAGE_SENSOR_CONNECTION, VT_PAGE_SENSOR_INFORMATION, VT_PAGE_MEASURE_ADJUST,
                                      VT_PAGE_DOCUMENTATION,     VT_PAGE_SENSOR_CALIBRATION,  VT_PAGE_MEASURE_DIAGRAM,
                                      VT_PAGE_DIAGNOSTIC};
    for (int nSlot : anSlots)
    {
        if (auto* pPage = ViewAs<IFrameRefreshablePage>(nSlot))
            pPage->MarkTextsOutdated();
    }
    SetLanguageOffset(m_iLanguageOffset);
    for (int nSlot : anSlots)
    {
        auto* pPage = ViewAs<CPageDialog>(nSlot);
        if (pPage == nullptr || !pPage->isVisible())
            continue;
        pPage->SetLanguageTexts();
        if (nSlot == VT_PAGE_SENSOR_CONNECTION)
        {
            if (auto* pLink = GetSensorConnectionPage())
                pLink->RebuildList(EListRebuild::KeepColours);
        }
    }
}

QString CMainFrame::FormatDate(int iDay, int iMonth, int iYear) const
{
    return FormatFrameDate(iDay, iMonth, iYear, m_iLanguageOffset);
}

QString CMainFrame::FormatTime(std::int64_t tSeconds) const
{
    return FormatFrameTime(tSeconds, m_iLanguageOffset);
}

void CMainFrame::LocalizeMenu(int iMode)
{
    if (m_pMainMenu != nullptr)
        m_pMainMenu->LocalizeMenu(iMode == 1);
}

void CMainFrame::SetMenuIcons()
{
    if (m_pMainMenu != nullptr)
        return;
    m_pMainMenu = new CMainMenu(menuBar(), this); // owned by this window
    m_pMainMenu->SetMenuIcons();
    m_pMainMenu->SetCommandHandler([this](int iCommand) { OnCommand(iCommand); });
    m_pMainMenu->SetUpdateHandler([this](int iCommand) { return OnUpdateCommand(iCommand); });
    // A chosen item's prompt shows in the status bar while the menu is open.
    for (int i = 0; i < CMainMenu::POPUP_COUNT; ++i)
    {
        QMenu* pMenu = m_pMainMenu->Popup(static_cast<CMainMenu::EPopup>(i));
        connect(pMenu, &QMenu::hovered, this, [this](QAction* pAction) {
            const int iCommand = CMainMenu::CommandOf(pAction);
            if (iCommand != 0)
                OnSetMessageText(GetMessageString(iCommand));
        });
        connect(pMenu, &QMenu::aboutToHide, this, [this] { ShowStatusMessage(0); });
    }
}

QString CMainFrame::GetMessageString(int iId) const
{
    int iStringId = iId;
    if (iId >= ID_SAVE_MEASVALUE && iId <= ID_VIEW_DIAGRAM)
        iStringId = iId + m_iLanguageOffset;
    else if (iId == IDC_NAVIGATION_TREE)
    {
        const int iHover = m_pTree != nullptr ? m_pTree->GetHoverItem() : -1;
        iStringId = (iHover >= 0 ? iHover : IDC_NAVIGATION_TREE) + m_iLanguageOffset;
    }
    else if (iId >= IDC_NAVIGATION_TREE && iId <= ID_VIEW_AROUND_TRIGGER)
    {
        // The other prompts of the table (bars, trigger window) follow the language too.
        iStringId = iId + m_iLanguageOffset;
    }
    bool bFound = false;
    const QString strText = LoadResourceString(iStringId, &bFound);
    // The first line of a prompt is the status text.
    return bFound ? strText.section(u'\n', 0, 0) : QString();
}

int CMainFrame::HandleShortcutKey(QObject* pReceiver, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type == QEvent::MouseMove)
    {
        // The first mouse move after a prompt brings the last status text back.
        if (m_bStatusResetAllowed != 0 && pReceiver != m_pTree && (m_pTree == nullptr || pReceiver != m_pTree->viewport()))
        {
            m_bStatusResetAllowed = 0;
            ShowStatusMessage(0);
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_STATUS_RESET_ALLOWED, 1000);
        }
        return 0;
    }
    if (type == QEvent::KeyRelease)
    {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_F5 && m_iActivDisplayMenu == OPMODE_SENSOR_CONNECTION)
        {
            if (auto* pPage = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION))
                pPage->RefreshPortList();
            return 1;
        }
        return 0;
    }
    if (type != QEvent::KeyPress)
        return 0;
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    if (pKey->key() == Qt::Key_Escape)
        return 1;
    const Qt::KeyboardModifiers modifiers = pKey->modifiers();
    if (!modifiers.testFlag(Qt::ControlModifier))
        return 0;
    const bool bShift = modifiers.testFlag(Qt::ShiftModifier);
    switch (pKey->key())
    {
    case Qt::Key_Tab:
        CycleOperatingMode(bShift ? 0 : 1);
        return 1;
    case Qt::Key_Backtab: // Shift+Tab arrives as its own key
        CycleOperatingMode(0);
        return 1;
    case Qt::Key_C:
    case Qt::Key_X:
        CopyEditSelectionToClipboard(pReceiver);
        return 1;
    case Qt::Key_D:
        OnCommand(ID_SAVE_DIAGRAM);
        return 1;
    case Qt::Key_E:
        OnCommand(ID_APP_EXIT_CMD);
        return 1;
    case Qt::Key_L:
        if (bShift)
            ToggleSensorLog();
        return 1;
    case Qt::Key_M:
        OnCommand(ID_SAVE_MEASVALUE);
        return 1;
    case Qt::Key_P:
        OnCommand(ID_PRINT);
        return 1;
    case Qt::Key_R:
        OnCommand(ID_VIEW_RESET);
        return 1;
    case Qt::Key_S:
        return 1;
    default:
        return 0;
    }
}

void CMainFrame::CopyEditSelectionToClipboard(QObject* pReceiver)
{
    QString strSelected;
    if (auto* pLine = qobject_cast<QLineEdit*>(pReceiver))
        strSelected = pLine->selectedText();
    else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pReceiver))
        strSelected = pPlain->textCursor().selectedText();
    else if (auto* pText = qobject_cast<QTextEdit*>(pReceiver))
        strSelected = pText->textCursor().selectedText();
    if (strSelected.isEmpty())
        return;
    // A selection across lines holds paragraph separators; the clipboard gets plain lines.
    strSelected.replace(QChar::ParagraphSeparator, u'\n');
    QApplication::clipboard()->setText(strSelected);
}

void CMainFrame::ToggleSensorLog()
{
    m_bWriteLogFile = m_bWriteLogFile == 0 ? 1 : 0;
    CMessageBoxService::Show(this, m_bWriteLogFile == 0 ? QStringLiteral("Log active") : QStringLiteral("Log inactive"));
}

bool CMainFrame::IsLogSwitchKey(const QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
    return pKey->key() == Qt::Key_L && pKey->modifiers().testFlag(Qt::ControlModifier) &&
           pKey->modifiers().testFlag(Qt::ShiftModifier);
}

bool CMainFrame::BelongsToThisWindow(const QWidget* pWidget) const
{
    for (const QWidget* pOwner = pWidget; pOwner != nullptr; pOwner = pOwner->parentWidget())
        if (pOwner == this)
            return true;
    return false;
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    // The measuring page's rows grow when the sensors of an interface come in one by one: the
    // diagram gives the page back what it needs once the page has laid itself out again.
    if (type == QEvent::LayoutRequest && m_iActivDisplayMenu == OPMODE_MEASURE_AND_DIAGRAM &&
        pWatched == ViewAs<QWidget>(VT_PAGE_MEASURE_DIAGRAM))
        QTimer::singleShot(0, this, &CMainFrame::FitDiagramBarToPage);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove)
        return QMainWindow::eventFilter(pWatched, pEvent);
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    // The view and its pages hand their events over themselves.
    if (pWidget == nullptr || (m_pView != nullptr && (pWidget == m_pView || m_pView->isAncestorOf(pWidget))))
        return QMainWindow::eventFilter(pWatched, pEvent);
    if (pWidget != this && !isAncestorOf(pWidget))
    {
        // A window of the program's own beside the main window (the start-up search, a step
        // dialog) keeps its keys, but for the log switch: the log can be switched on before the
        // sensor is found, to record the connection.
        if (IsLogSwitchKey(pEvent) && pWidget == QApplication::focusWidget() &&
            BelongsToThisWindow(pWidget) && HandleShortcutKey(pWatched, pEvent) == 1)
            return true;
        return QMainWindow::eventFilter(pWatched, pEvent);
    }
    // A key a child leaves unhandled travels on to its parents; offer it only once.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && QApplication::focusWidget() != nullptr &&
        pWidget != QApplication::focusWidget())
        return QMainWindow::eventFilter(pWatched, pEvent);
    if (HandleShortcutKey(pWatched, pEvent) == 1)
        return true;
    return QMainWindow::eventFilter(pWatched, pEvent);
}
