#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "frame/Tq7View.h"
#include "sensorpages/DiagnosticHost.h"

#include <memory>

namespace
{
// The diagnostic page's view of the main window: the link whose scan records it groups and whose
// raw requests it sends, the window's timer table for the activation of the groups found, the
// start-up state, the measure page's Stop and the main view's client area it fills. The main
// window owns it and hands it to the page.
class CFrameDiagnosticHost final : public IDiagnosticHost
{
public:
    explicit CFrameDiagnosticHost(CMainFrame& frame) : m_frame(frame) {}

    ILinkOperations& DiagnosticLink() override;
    ILinkTimerHost& DiagnosticTimers() override;
    bool IsFrameInitPending() const override;
    void EndBusyCursor() override;
    void PressStop() override;
    std::optional<QRect> MainViewClientRect() const override;

private:
    CMainFrame& m_frame;
};
} // namespace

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

std::unique_ptr<IDiagnosticHost> MakeDiagnosticHost(CMainFrame& frame)
{
    return std::make_unique<CFrameDiagnosticHost>(frame);
}
