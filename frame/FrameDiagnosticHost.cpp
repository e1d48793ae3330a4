#include "frame/FrameDiagnosticHost.h"

#include "frame/MainFrame.h"
#include "frame/Tq7View.h"

ILinkOperations& CFrameDiagnosticHost::DiagnosticLink()
{
    return m_frame;
}

ILinkTimerHost& CFrameDiagnosticHost::DiagnosticTimers()
{
    return m_frame;
}

bool CFrameDiagnosticHost::IsFrameInitPending() const
{
    return m_frame.IsFrameInitPending();
}

void CFrameDiagnosticHost::EndBusyCursor()
{
    m_frame.EndBusyCursor();
}

void CFrameDiagnosticHost::PressStop()
{
    m_frame.PressStop();
}

std::optional<QRect> CFrameDiagnosticHost::MainViewClientRect() const
{
    if (m_frame.MainView() == nullptr)
        return std::nullopt;
    return m_frame.MainView()->contentsRect();
}
