#pragma once

#include "base/PageDialog.h"
#include "frame/MainViewHost.h"

class CMainFrame;

// The main view's and its pages' view of the main window: the operating mode shown, whether the
// start-up is still under way, and the window's shortcut keys, offered before the view's or a
// page's own. The main window owns it and hands it to the view, which hands it to its pages.
class CFrameViewHost final : public IMainViewHost, public IPageFrameHost
{
public:
    explicit CFrameViewHost(CMainFrame& frame) : m_frame(frame) {}

    // IMainViewHost
    int GetOperatingMode() const override;
    bool IsFrameInitPending() const override;
    int HandleShortcutKey(QObject* pReceiver, QEvent* pEvent) override;
    // IPageFrameHost
    bool OfferShortcut(QObject* pReceiver, QEvent* pEvent) override;

private:
    CMainFrame& m_frame;
};
