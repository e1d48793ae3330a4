#include "frame/FrameStartUpHost.h"

#include "frame/MainFrame.h"
#include "link/ComPortTimers.h"
#include "ports/PortMan.h"
#include "sensorpages/DlgSensorConnection.h"

#include <QTimer>

namespace
{
constexpr unsigned SEARCH_RESTART_MS = 200;
// The window's timers a search may have armed; a restart drops them all.
constexpr unsigned LAST_SEARCH_TIMER = 250;
} // namespace

int CFrameStartUpHost::StartUpLanguageOffset()
{
    return m_frame.GetLanguageOffset();
}

void CFrameStartUpHost::SetMainCaption(const QString& strCaption)
{
    m_frame.setWindowTitle(strCaption);
}

void CFrameStartUpHost::CloseMainPortForSearch()
{
    if (m_frame.LinkView().m_pPortMan)
        m_frame.LinkView().m_pPortMan->ClosePort(false);
}

void CFrameStartUpHost::ScheduleSearch(unsigned uDelayMs)
{
    m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, uDelayMs);
}

void CFrameStartUpHost::RestartRunningSearch()
{
    for (unsigned uId = 0; uId <= LAST_SEARCH_TIMER; ++uId)
        m_frame.KillTimer(TIMER_WND_MAIN_FRAME, uId);
    m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, SEARCH_RESTART_MS);
}

void CFrameStartUpHost::SearchAgainOverAllPorts()
{
    m_frame.COM_StartSearch(4);
}

// The close runs once the dialog's click has returned.
void CFrameStartUpHost::CloseProgram()
{
    QTimer::singleShot(0, &m_frame, [pFrame = &m_frame] { pFrame->close(); });
}

ISearchProgressCells* CFrameStartUpHost::SearchProgressCells()
{
    return m_frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
}
