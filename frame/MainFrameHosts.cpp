// What the main window offers its pages through their host interfaces (IPageFrameHost,
// IDiagnosticHost) beyond what the other frame files already provide.

#include "frame/MainFrame.h"
#include "frame/Tq7View.h"

std::optional<QRect> CMainFrame::MainViewClientRect() const
{
    if (MainView() == nullptr)
        return std::nullopt;
    return MainView()->contentsRect();
}

bool CMainFrame::OfferShortcut(QObject* pReceiver, QEvent* pEvent)
{
    return HandleShortcutKey(pReceiver, pEvent) == 1;
}
