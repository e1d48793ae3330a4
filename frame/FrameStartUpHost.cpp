#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "link/ComPortTimers.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/StartUpHost.h"

#include <QTimer>
#include <memory>

namespace
{
constexpr unsigned SEARCH_RESTART_MS = 200;
// The window's timers a search may have armed; a restart drops them all.
constexpr unsigned LAST_SEARCH_TIMER = 250;

// The start-up dialog's view of the main window: the language, the window's caption, the search it
// starts and restarts on the window's timers, the program's end and the connection list's progress
// cells. The main window owns it and hands it to the dialog.
class CFrameStartUpHost final : public IStartUpHost
{
public:
    explicit CFrameStartUpHost(CMainFrame& frame) : m_frame(frame) {}

    int StartUpLanguageOffset() override;
    void SetMainCaption(const QString& strCaption) override;
    void CloseMainPortForSearch() override;
    void ScheduleSearch(unsigned uDelayMs) override;
    void RestartRunningSearch() override;
    void SearchAgainOverAllPorts() override;
    void CloseProgram() override;
    ISearchProgressCells* SearchProgressCells() override;

private:
    CMainFrame& m_frame;
};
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
    m_frame.COM_CloseMainPortOnly();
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
    m_frame.LinkStartSearch(4);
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

std::unique_ptr<IStartUpHost> MakeStartUpHost(CMainFrame& frame)
{
    return std::make_unique<CFrameStartUpHost>(frame);
}
