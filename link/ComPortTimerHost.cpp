/*
 * Timer sets are created lazily: the first arm or kill for a window builds its set, whose callback
 * carries the window along with the expired id. An expiry thus comes back through one function,
 * which chooses between the link and the step handler. The queries and the manual firing only look
 * a set up and create none.
 */
#include "link/ComPortTimerHost.h"

#include "platform/MessageBoxService.h"
#include "platform/WindowTimers.h"
#include "link/ComPort.h"

CLinkTimerHost::CLinkTimerHost(CComPort& rLink, StepHandler stepHandler)
    : m_rLink(rLink), m_stepHandler(std::move(stepHandler))
{
}

// Defined here because destroying the map's unique_ptr needs the complete CWindowTimers, which the
// header only forward-declares.
CLinkTimerHost::~CLinkTimerHost() = default;

CWindowTimers& CLinkTimerHost::TimersOf(ELinkTimerWindow eWindow)
{
    // A window's first use inserts a null entry, filled below before anything dereferences it.
    auto& pTimers = m_timers[eWindow];
    if (!pTimers)
        pTimers =
            std::make_unique<CWindowTimers>([this, eWindow](unsigned int nId) { Expired(eWindow, nId); });
    return *pTimers;
}

void CLinkTimerHost::SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs)
{
    TimersOf(eWindow).Arm(uId, static_cast<int>(uDelayMs));
}

void CLinkTimerHost::KillTimer(ELinkTimerWindow eWindow, unsigned uId)
{
    TimersOf(eWindow).Kill(uId);
}

bool CLinkTimerHost::IsArmed(ELinkTimerWindow eWindow, unsigned uId) const
{
    const auto it = m_timers.find(eWindow);
    return it != m_timers.end() && it->second->IsArmed(uId);
}

int CLinkTimerHost::DelayOf(ELinkTimerWindow eWindow, unsigned uId) const
{
    const auto it = m_timers.find(eWindow);
    // A window without a set yet also gives -1.
    return it != m_timers.end() ? it->second->IntervalOf(uId) : -1;
}

bool CLinkTimerHost::Fire(ELinkTimerWindow eWindow, unsigned uId)
{
    const auto it = m_timers.find(eWindow);
    return it != m_timers.end() && it->second->Fire(uId);
}

// One-shot: the timer is killed before its step runs, so the step may arm it again.
void CLinkTimerHost::Expired(ELinkTimerWindow eWindow, unsigned uId)
{
    TimersOf(eWindow).Kill(uId);
    CMessageBoxService::CReceiveScope scope;
    if (eWindow == ELinkTimerWindow::Link)
        m_rLink.COM_OnLinkTimer(uId);
    else if (m_stepHandler)
        m_stepHandler(eWindow, uId);
}
