#include "base/PageDialog.h"
#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "frame/MainViewHost.h"

#include <memory>

namespace
{
// The main view's view of the main window: the operating mode shown, whether the start-up is still
// under way, and the window's shortcut keys, offered before the view's own. The main window owns it
// and hands it to the view.
class CFrameViewHost final : public IMainViewHost
{
public:
    explicit CFrameViewHost(CMainFrame& frame) : m_frame(frame) {}

    int GetOperatingMode() const override { return m_frame.GetOperatingMode(); }
    bool IsFrameInitPending() const override { return m_frame.IsFrameInitPending(); }
    int HandleShortcutKey(QObject* pReceiver, QEvent* pEvent) override
    {
        return m_frame.HandleShortcutKey(pReceiver, pEvent);
    }

private:
    CMainFrame& m_frame;
};

// Every page's view of the main window: its keys and mouse moves go to the window's shortcuts
// first. The main window owns it and the view hands it to its pages.
class CFramePageFrameHost final : public IPageFrameHost
{
public:
    explicit CFramePageFrameHost(CMainFrame& frame) : m_frame(frame) {}

    bool OfferShortcut(QObject* pReceiver, QEvent* pEvent) override
    {
        return m_frame.HandleShortcutKey(pReceiver, pEvent) == 1;
    }

private:
    CMainFrame& m_frame;
};
} // namespace

std::unique_ptr<IMainViewHost> MakeViewHost(CMainFrame& frame)
{
    return std::make_unique<CFrameViewHost>(frame);
}

std::unique_ptr<IPageFrameHost> MakePageFrameHost(CMainFrame& frame)
{
    return std::make_unique<CFramePageFrameHost>(frame);
}
