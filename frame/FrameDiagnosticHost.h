#pragma once

#include "sensorpages/DiagnosticHost.h"

class CMainFrame;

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
