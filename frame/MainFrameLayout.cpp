// The bars of the main window: which are shown by their stored states, the commands that show and
// hide them, their titles, the diagram bar's size for a picture and the layout of the channel bars
// in the measure-and-diagram mode.

#include "base/FrameModePages.h"
#include "base/LangStrings.h"
#include "base/PowerChannels.h"
#include "display/ControlBars.h"
#include "frame/MainFrame.h"
#include "frame/MenuCommands.h"
#include "frame/NavigationTree.h"
#include "frame/OperatingModes.h"
#include "frame/Tq7View.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"

#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kOkNokBar = 6;

// The stored state of a view bar (A..D and OK/not-OK); -1 for the power bars, which have none.
int StateIndexOfViewBar(int iBar)
{
    if (iBar >= 0 && iBar < 4)
        return STreeCtrlStruct::FIRST_BAR + iBar;
    if (iBar == kOkNokBar)
        return STreeCtrlStruct::FIRST_BAR + 4;
    return -1;
}

} // namespace

void CMainFrame::ShowViewBar(QDockWidget* pBar, bool bShow)
{
    if (pBar == nullptr)
        return;
    if (bShow)
        pBar->show();
    else
        pBar->hide();
}

void CMainFrame::SetLimitBarState(int32_t iState)
{
    m_sTreeCtrl.ai[STreeCtrlStruct::FIRST_BAR + 4] = iState;
}

void CMainFrame::ApplyViewLayout(int iMode)
{
    // 0 leaving the measure-and-diagram mode, 1 entering it, 2 a restore or re-show outside it,
    // 3 a re-show in it.
    m_bViewCommandsEnabled = (iMode == 1 || iMode == 3) ? 1 : 0;
    ShowBarsBySettings();
    RefreshNavigationTree();
    UpdateNavTreeItems();
    if (m_iActivDisplayMenu == OPMODE_MEASURE_AND_DIAGRAM && iMode != 0)
        LayoutDiagramMode();
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

// The start-up shows the stored mode before any sensor is connected, which leaves the view
// commands off; a sensor accepted later brings them back in the measure-and-diagram mode.
void CMainFrame::ApplyMeasureViewLayout()
{
    if (m_iActivDisplayMenu == OPMODE_MEASURE_AND_DIAGRAM)
        ApplyViewLayout(3);
}

void CMainFrame::ShowBarsBySettings()
{
    const bool bEnabled = m_bViewCommandsEnabled != 0;
    auto& ai = m_sTreeCtrl.ai;
    for (int i = 0; i < VIEW_BARS; ++i)
    {
        QDockWidget* pBar = m_aViewBar[static_cast<std::size_t>(i)];
        if (pBar == nullptr)
            continue;
        const int iStateIndex = StateIndexOfViewBar(i);
        const bool bPower = i == 4 || i == 5;
        if (pBar->isVisible())
        {
            if (!bEnabled)
                ShowViewBar(pBar, false);
            else if (bPower)
                ShowViewBar(pBar, IsPowerBarWanted(i - 4));
            else
            {
                const int iState = ai[static_cast<std::size_t>(iStateIndex)];
                if (iState == 0 || iState == 3)
                    ShowViewBar(pBar, false);
                else if (iState == 2)
                    OnDigitalView(i);
            }
        }
        else if (bEnabled)
        {
            bool bShow = false;
            if (bPower)
                bShow = IsPowerChannelOn(i - 4) && IsPowerBarWanted(i - 4);
            else if (i == kOkNokBar)
            {
                auto* pPage = ViewAs<IFrameLimitConditionPage>(VT_PAGE_MEASURE_ADJUST);
                bShow = pPage != nullptr && pPage->HasLimitCondition();
            }
            else
                bShow = ai[static_cast<std::size_t>(iStateIndex)] == 1;
            if (bShow)
                ShowViewBar(pBar, true);
        }
    }

    if (m_pDiagramBar != nullptr)
    {
        const int iState = ai[STreeCtrlStruct::DIAGRAM_BAR];
        if (m_pDiagramBar->isVisible() && (!bEnabled || iState == 0))
            ShowViewBar(m_pDiagramBar, false);
        else if (!m_pDiagramBar->isVisible() && bEnabled && iState == 1)
            ShowViewBar(m_pDiagramBar, true);
    }
    const auto followState = [&ai](QWidget* pBar, int iStateIndex)
    {
        if (pBar == nullptr || !pBar->isVisible())
            return;
        int32_t& iState = ai[static_cast<std::size_t>(iStateIndex)];
        if (iState == 0)
            pBar->hide();
        else if (iState != 1)
            iState = 1;
    };
    followState(m_pNaviBar, STreeCtrlStruct::NAVI_BAR);
    followState(m_pStatusBar, STreeCtrlStruct::STATUS_BAR);
}

void CMainFrame::OnDigitalView(int iBar)
{
    if (iBar < 0 || iBar >= VIEW_BARS)
        return;
    QDockWidget* pBar = m_aViewBar[static_cast<std::size_t>(iBar)];
    if (iBar == 4 || iBar == 5)
    {
        // The power bars follow the power-channel state; the measure page's box shows it.
        const int iPos = iBar - 4;
        if (IsPowerBarWanted(iPos))
        {
            ShowViewBar(pBar, false);
            SetPowerBarHidden(iPos, true);
        }
        else if (IsPowerViewLocked())
        {
            LayoutDiagramMode();
            return;
        }
        else
        {
            ShowViewBar(pBar, true);
            SetPowerBarHidden(iPos, false);
        }
        if (auto* pPage = ViewAs<IFrameMeasureTimingPage>(VT_PAGE_MEASURE_DIAGRAM))
            pPage->SetPowerDisplayChecked(iPos, IsPowerBarWanted(iPos));
    }
    else
    {
        int32_t& iState = m_sTreeCtrl.ai[static_cast<std::size_t>(StateIndexOfViewBar(iBar))];
        bool bChanged = true;
        if (iState == 0)
        {
            ShowViewBar(pBar, true);
            iState = 1;
        }
        else if (iState == 1)
        {
            ShowViewBar(pBar, false);
            iState = 0;
        }
        else
        {
            ShowViewBar(pBar, false);
            bChanged = false;
        }
        RefreshNavigationTree();
        // A channel bar's state belongs to the channel and is kept by its sensor, so that the
        // sensor shows it the same way in the next run, whatever profile that run has.
        if (bChanged && iBar < 4)
        {
            m_channelSettings[iBar].m_byViewState = static_cast<uint8_t>(iState);
            if (m_bStartUpDone != 0)
                WriteBarStateToSensor(iBar);
        }
    }
    LayoutDiagramMode();
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

void CMainFrame::WriteBarStateToSensor(int iChannel)
{
    // With several sensors each channel is a sensor of its own; one sensor holds channels A and B.
    const int nSensors = LinkView().m_nCountActivePorts;
    const int iSensor = nSensors >= 2 ? iChannel : 0;
    if (nSensors < 1 || iSensor >= nSensors || (nSensors < 2 && iChannel > 1))
        return;
    m_uBarStatesPending |= 1u << static_cast<unsigned>(iSensor);
    m_nBarStateWaits = 0;
    SendPendingBarStates();
}

void CMainFrame::SendPendingBarStates()
{
    // A sensor that does not acknowledge the write does not keep the program busy; a write begun
    // by another step meanwhile keeps its own wait.
    if (m_bBarStateAckAwaited != 0)
    {
        m_bBarStateAckAwaited = 0;
        if (COM_GetState() == ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS && COM_IsSoftwareConfigWriteUnanswered())
            EndBusyCursor();
    }
    if (m_uBarStatesPending == 0)
        return;
    const int nSensors = std::min(LinkView().m_nCountActivePorts, static_cast<int>(SENSORS));
    if (nSensors < 1)
    {
        // The sensor went meanwhile: there is nothing to write to.
        m_uBarStatesPending = 0;
        return;
    }
    // The link awaits one answer at a time: a write under way, a search or a sensor restart keeps
    // the line for a while, a run until its end. A sensor that never frees the line keeps its
    // earlier state.
    constexpr unsigned kRetryMs = 250;
    constexpr int kMaxRetries = 120;
    if (IsMeasurementRunning() || IsWaitingForSensorWrite() || !COM_IsNotRestarting() ||
        COM_IsSoftwareConfigWriteUnanswered())
    {
        if (IsMeasurementRunning() || ++m_nBarStateWaits <= kMaxRetries)
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAR_STATE_WRITE, kRetryMs);
        else
            m_uBarStatesPending = 0;
        return;
    }
    m_nBarStateWaits = 0;
    for (int i = 0; i < nSensors; ++i)
    {
        const unsigned uBit = 1u << static_cast<unsigned>(i);
        if ((m_uBarStatesPending & uBit) == 0)
            continue;
        m_uBarStatesPending &= ~uBit;
        // Start and the page switch wait behind the busy light until the sensor has answered.
        BeginBusyCursor();
        if (m_channelSetup.SendToSensor(i, *this))
        {
            m_bBarStateAckAwaited = 1;
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAR_STATE_WRITE, kBarStateAckWaitMs);
            return;
        }
        EndBusyCursor();
    }
    if (m_uBarStatesPending != 0)
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAR_STATE_WRITE, kRetryMs);
}

namespace
{

// Shown state 1 hides a bar and stores 0; anything else shows it and stores 1.
void ToggleBarByState(QWidget* pBar, int32_t& iState)
{
    if (iState == 1)
    {
        if (pBar != nullptr)
            pBar->hide();
        iState = 0;
    }
    else
    {
        if (pBar != nullptr)
            pBar->show();
        iState = 1;
    }
}

} // namespace

void CMainFrame::OnDiagram()
{
    ToggleBarByState(m_pDiagramBar, m_sTreeCtrl.ai[STreeCtrlStruct::DIAGRAM_BAR]);
    RefreshNavigationTree();
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

void CMainFrame::OnNavigationBar()
{
    // Hidden by its close button, the bar still has the width it was shown at.
    if (m_pNaviBar != nullptr && m_sTreeCtrl.ai[STreeCtrlStruct::NAVI_BAR] == 1 && !m_pNaviBar->isFloating())
        m_iNaviBarWidth = m_pNaviBar->width();
    ToggleBarByState(m_pNaviBar, m_sTreeCtrl.ai[STreeCtrlStruct::NAVI_BAR]);
    if (m_pNaviBar != nullptr && m_pNaviBar->isVisibleTo(this) && !m_pNaviBar->isFloating())
        resizeDocks({m_pNaviBar}, {NaviBarOwnWidth()}, Qt::Horizontal);
    RefreshNavigationTree();
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

void CMainFrame::OnStatusBar()
{
    ToggleBarByState(m_pStatusBar, m_sTreeCtrl.ai[STreeCtrlStruct::STATUS_BAR]);
    RefreshNavigationTree();
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

void CMainFrame::OnResetViews()
{
    // A navigation bar on the screen keeps the width it has; a hidden one comes back at the width
    // it had.
    if (m_pNaviBar != nullptr && m_pNaviBar->isVisible() && !m_pNaviBar->isFloating())
        m_iNaviBarWidth = m_pNaviBar->width();
    if (m_pNaviBar != nullptr)
        m_pNaviBar->show();
    if (m_pStatusBar != nullptr)
        m_pStatusBar->show();
    m_sTreeCtrl.ai[STreeCtrlStruct::NAVI_BAR] = 1;
    m_sTreeCtrl.ai[STreeCtrlStruct::STATUS_BAR] = 1;
    // Docks squeezed by a small window stay small when the window grows again; the reset gives
    // every docked bar back its own size.
    RestoreDockSizes(false);
    RefreshNavigationTree();
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

int CMainFrame::NaviBarOwnWidth() const
{
    // The width it had before it was hidden, never below its own size, and never so narrow that
    // an item of the tree is cut: a bar hidden while squeezed, or whose texts grew meanwhile (in
    // another language), shows them whole again.
    int iWholeTexts = 0;
    if (m_pTree != nullptr)
        iWholeTexts = m_pTree->WidthForWholeTexts() + std::max(0, m_pNaviBar->width() - m_pTree->width());
    return std::max({m_pNaviBar->sizeHint().width(), m_iNaviBarWidth, iWholeTexts});
}

void CMainFrame::RestoreDockSizes(bool bOnlySqueezed)
{
    QList<QDockWidget*> aSide;
    QList<int> aiWidth;
    QList<QDockWidget*> aBottom;
    QList<int> aiHeight;
    for (QDockWidget* pBar : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        if (!pBar->isVisible() || pBar->isFloating())
            continue;
        const Qt::DockWidgetArea eArea = dockWidgetArea(pBar);
        QSize wanted = pBar->sizeHint();
        if (pBar == m_pNaviBar)
            wanted.setWidth(NaviBarOwnWidth());
        if (eArea == Qt::LeftDockWidgetArea || eArea == Qt::RightDockWidgetArea)
        {
            if (!bOnlySqueezed || pBar->width() < wanted.width())
            {
                aSide << pBar;
                aiWidth << wanted.width();
            }
        }
        else if (eArea == Qt::TopDockWidgetArea || eArea == Qt::BottomDockWidgetArea)
        {
            // The diagram shares the window's height with the page above it.
            const int iHeight = std::max(wanted.height(), height() * 45 / 100);
            if (!bOnlySqueezed || pBar->height() < wanted.height())
            {
                aBottom << pBar;
                aiHeight << iHeight;
            }
        }
    }
    if (!aSide.isEmpty())
        resizeDocks(aSide, aiWidth, Qt::Horizontal);
    if (!aBottom.isEmpty())
        resizeDocks(aBottom, aiHeight, Qt::Vertical);
    LayoutDiagramMode();
}

void CMainFrame::OnAroundTrigger()
{
    auto* pDialog = qobject_cast<QWidget*>(RegisteredView(VT_TRIGGER_DIALOG));
    if (pDialog == nullptr)
        return;
    pDialog->setVisible(!pDialog->isVisible());
    if (m_pMainMenu != nullptr)
        m_pMainMenu->UpdateCommandUi();
}

bool CMainFrame::OnCloseViewBar(QDockWidget* pBar)
{
    for (int i = 0; i < VIEW_BARS; ++i)
    {
        if (m_aViewBar[static_cast<std::size_t>(i)] == pBar)
        {
            OnDigitalView(i);
            return true;
        }
    }
    if (pBar != nullptr && pBar == m_pDiagramBar)
    {
        OnDiagram();
        return true;
    }
    if (pBar != nullptr && pBar == m_pNaviBar)
    {
        OnNavigationBar();
        return true;
    }
    return false;
}

void CMainFrame::OnBarClosedByUser(CSizingControlBarCF*)
{
    // The bar is hidden already: bring the stored states and the commands in line with it.
    const auto& ai = m_sTreeCtrl.ai;
    for (int i = 0; i < VIEW_BARS; ++i)
    {
        const QDockWidget* pBar = m_aViewBar[static_cast<std::size_t>(i)];
        if (pBar == nullptr || pBar->isVisible())
            continue;
        const int iStateIndex = StateIndexOfViewBar(i);
        const bool bShownBefore =
            iStateIndex >= 0 ? ai[static_cast<std::size_t>(iStateIndex)] == 1 : IsPowerChannelOn(i - 4);
        if (bShownBefore)
            OnDigitalView(i);
    }
    if (ai[STreeCtrlStruct::DIAGRAM_BAR] == 1 && m_pDiagramBar != nullptr && !m_pDiagramBar->isVisible())
        OnDiagram();
    if (ai[STreeCtrlStruct::NAVI_BAR] == 1 && m_pNaviBar != nullptr && !m_pNaviBar->isVisible())
        OnNavigationBar();
}

void CMainFrame::UpdateChannelBarTitles()
{
    for (int i = 0; i < 4; ++i)
    {
        QDockWidget* pBar = m_aViewBar[static_cast<std::size_t>(i)];
        if (pBar == nullptr)
            continue;
        if (LinkView().m_nCountActivePorts < 2)
            pBar->setWindowTitle(LoadLangString(5331 + i));
        else
            pBar->setWindowTitle(LoadLangString(5111) + u' ' + QString::number(i + 1));
    }
    // The power bars follow the language as well, so no bar keeps a title of another language.
    for (int i = 4; i < 6; ++i)
    {
        if (QDockWidget* pBar = m_aViewBar[static_cast<std::size_t>(i)])
            pBar->setWindowTitle(LoadLangString(5033) + u' ' + QString::number(i - 3));
    }
    if (QDockWidget* pLight = m_aViewBar[VIEW_BARS - 1])
        pLight->setWindowTitle(LoadLangString(5437));
    if (m_pDiagramBar != nullptr)
        m_pDiagramBar->setWindowTitle(LoadLangString(5140));
    if (m_pNaviBar != nullptr)
        m_pNaviBar->setWindowTitle(LoadLangString(5076));
}

QRect CMainFrame::SizeDiagramBarForOutput(int iOption)
{
    SDiagramBarNote& note = m_sDiagramBarNote;
    note = SDiagramBarNote{};
    auto* pBar = dynamic_cast<CSizingControlBarCF*>(m_pDiagramBar);
    if (pBar == nullptr)
        return QRect();
    const SRect work = GetWorkArea();
    note.bWasVisible = pBar->isVisible();
    if (!note.bWasVisible)
        pBar->show();
    note.eArea = pBar->GetDockBarID();
    if (pBar->isFloating())
        note.rcFloating = pBar->geometry();

    int iPicture = iOption;
    if (iPicture < 0)
    {
        auto* pPage = ViewAs<IFramePictureSizePage>(VT_PAGE_DOCUMENTATION);
        iPicture = pPage != nullptr ? pPage->PictureSizeOption() : 1;
    }
    QRect rect;
    switch (iPicture)
    {
    case 0:
    {
        const SRect desktop = GetDesktopRect();
        rect = QRect(desktop.left, desktop.top, desktop.Width(), desktop.Height());
        break;
    }
    case 2:
        rect = work.Width() >= work.Height() ? QRect(work.left, work.top, 800, 705)
                                             : QRect(work.left, work.top, 705, 800);
        break;
    case 3:
        note.bNoSizing = true;
        return pBar->geometry();
    case 4:
    {
        const SRect desktop = GetDesktopRect();
        const int iHeight = static_cast<int>(work.Width() / 1.40625);
        rect = QRect(work.left, work.top, work.Width(), std::min(iHeight, std::max(1, desktop.Height())));
        break;
    }
    default:
        rect = QRect(work.left, work.top, work.Width(), work.Height());
        break;
    }
    // A small margin keeps the window frame on the screen.
    const double g = 0.025 * rect.width();
    const double dRatio = rect.height() > 0 ? static_cast<double>(rect.width()) / rect.height() : 1.0;
    rect.setRight(rect.right() - static_cast<int>(g));
    rect.setBottom(rect.bottom() - static_cast<int>(g / dRatio));
    pBar->setFloating(true);
    pBar->SetBarRect(rect);
    return rect;
}

void CMainFrame::RestoreDiagramBar()
{
    const SDiagramBarNote& note = m_sDiagramBarNote;
    auto* pBar = dynamic_cast<CSizingControlBarCF*>(m_pDiagramBar);
    if (pBar == nullptr)
        return;
    if (!note.bNoSizing)
    {
        if (note.eArea == Qt::NoDockWidgetArea)
            pBar->SetBarRect(note.rcFloating);
        else
        {
            pBar->setFloating(false);
            addDockWidget(note.eArea, pBar);
        }
    }
    if (!note.bWasVisible || m_sTreeCtrl.ai[STreeCtrlStruct::DIAGRAM_BAR] == 0)
        pBar->hide();
}

void CMainFrame::FitDiagramBarToPage()
{
    if (m_iActivDisplayMenu != OPMODE_MEASURE_AND_DIAGRAM || m_pDiagramBar == nullptr || m_pView == nullptr ||
        !m_pDiagramBar->isVisible() || m_pDiagramBar->isFloating())
        return;
    const Qt::DockWidgetArea eArea = dockWidgetArea(m_pDiagramBar);
    if (eArea != Qt::BottomDockWidgetArea && eArea != Qt::TopDockWidgetArea)
        return;
    auto* pPage = ViewAs<QWidget>(VT_PAGE_MEASURE_DIAGRAM);
    if (pPage == nullptr || !pPage->isVisible())
        return;
    // The page keeps the rows it needs; the diagram takes the rest of the height they share. The
    // channel bars beside the page keep their own minimum: the window's layout does not give the
    // diagram what they need.
    const int iSpare = m_pView->height() - pPage->minimumSizeHint().height();
    const int iWanted = std::max(m_pDiagramBar->minimumSizeHint().height(), m_pDiagramBar->height() + iSpare);
    if (std::abs(iWanted - m_pDiagramBar->height()) > 2)
        resizeDocks({m_pDiagramBar}, {iWanted}, Qt::Vertical);
}

void CMainFrame::ChooseDiagramCorner()
{
    auto* pPage = ViewAs<QWidget>(VT_PAGE_MEASURE_DIAGRAM);
    if (pPage == nullptr)
        return;
    int iBars = 0;
    for (QDockWidget* pBar : m_aViewBar)
        if (pBar != nullptr && !pBar->isHidden() && !pBar->isFloating() &&
            dockWidgetArea(pBar) == Qt::RightDockWidgetArea)
            iBars += pBar->minimumSizeHint().height();
    // Channel bars at the right that need far more height than the measuring page would leave the
    // diagram below them a strip (four sensors at the default size): their column then reaches
    // down to the status bar, and the diagram lies below the page alone.
    constexpr int kSlack = 100;
    const bool bBarsReachDown = iBars > pPage->minimumSizeHint().height() + kSlack;
    const Qt::DockWidgetArea eCorner = bBarsReachDown ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea;
    if (corner(Qt::BottomRightCorner) != eCorner)
        setCorner(Qt::BottomRightCorner, eCorner);
}

void CMainFrame::LayoutDiagramMode()
{
    if (m_iActivDisplayMenu != OPMODE_MEASURE_AND_DIAGRAM)
        return;
    ChooseDiagramCorner();
    // Once the window has placed the bars shown now, the diagram takes what the page leaves.
    QTimer::singleShot(0, this, &CMainFrame::FitDiagramBarToPage);
    // Visible channel bars docked one above the other with the same left and right edges form a
    // column; its members share the column's height evenly.
    struct SBar
    {
        QDockWidget* pBar;
        QRect rect;
        bool bColumnMember;
    };
    std::vector<SBar> bars;
    for (QDockWidget* pBar : m_aViewBar)
    {
        auto* pSizing = dynamic_cast<CSizingControlBarCF*>(pBar);
        if (pSizing == nullptr || !pSizing->isVisible() ||
            pSizing->DockingKind() != CSizingControlBarCF::KIND_VERTICAL)
            continue;
        bars.push_back({pBar, pBar->geometry(), false});
    }
    for (std::size_t j = 0; j < bars.size(); ++j)
    {
        if (bars[j].bColumnMember)
            continue;
        QList<QDockWidget*> group{bars[j].pBar};
        int iTotal = bars[j].rect.height();
        bars[j].bColumnMember = true;
        for (std::size_t k = j + 1; k < bars.size(); ++k)
        {
            if (!bars[k].bColumnMember && bars[k].rect.left() == bars[j].rect.left() &&
                bars[k].rect.right() == bars[j].rect.right())
            {
                group << bars[k].pBar;
                iTotal += bars[k].rect.height();
                bars[k].bColumnMember = true;
            }
        }
        if (group.size() < 2)
            continue;
        const int iMean = iTotal / static_cast<int>(group.size());
        resizeDocks(group, QList<int>(group.size(), iMean), Qt::Vertical);
    }
}

bool CMainFrame::CanLeaveDocumentationPage()
{
    if (m_iActivDisplayMenu != OPMODE_DOCUMENTATION)
        return true;
    auto* pPage = ViewAs<IFrameLeavablePage>(VT_PAGE_DOCUMENTATION);
    return pPage == nullptr || pPage->CanLeavePage();
}

bool CMainFrame::IsPowerBarWanted(int iPos) const
{
    return IsPowerBarVisible(iPos);
}

bool CMainFrame::IsPowerChannelOn(int iPos) const
{
    return ::IsPowerChannelOn(iPos);
}
