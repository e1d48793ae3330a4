#include "frame/FrameViewHost.h"

#include "frame/MainFrame.h"

int CFrameViewHost::GetOperatingMode() const
{
    return m_frame.GetOperatingMode();
}

bool CFrameViewHost::IsFrameInitPending() const
{
    return m_frame.IsFrameInitPending();
}

int CFrameViewHost::HandleShortcutKey(QObject* pReceiver, QEvent* pEvent)
{
    return m_frame.HandleShortcutKey(pReceiver, pEvent);
}

bool CFrameViewHost::OfferShortcut(QObject* pReceiver, QEvent* pEvent)
{
    return m_frame.HandleShortcutKey(pReceiver, pEvent) == 1;
}
