#pragma once

#include <functional>
#include <map>
#include <memory>

#include "link/ILinkTimerHost.h"

class CComPort;
class CWindowTimers;

// One-shot timers for the link on the platform's window timers: one timer set per window. The
// timers of the link's own window continue the link (COM_OnLinkTimer); those of the frame and the
// pages go to the step handler given at construction, which performs the step of the window and
// id. Every expiry runs inside the message-box service's receive scope. Made and used in the
// user-interface thread.
class CLinkTimerHost : public ILinkTimerHost
{
public:
    using StepHandler = std::function<void(ELinkTimerWindow eWindow, unsigned uId)>;

    CLinkTimerHost(CComPort& rLink, StepHandler stepHandler);
    ~CLinkTimerHost() override;
    CLinkTimerHost(const CLinkTimerHost&) = delete;
    CLinkTimerHost& operator=(const CLinkTimerHost&) = delete;

    void SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs) override;
    void KillTimer(ELinkTimerWindow eWindow, unsigned uId) override;
    bool IsArmed(ELinkTimerWindow eWindow, unsigned uId) const;
    // The armed delay in ms, or -1.
    int DelayOf(ELinkTimerWindow eWindow, unsigned uId) const;
    // Runs an armed timer's step now (tests): killed first, as on expiry. False when it is not armed.
    bool Fire(ELinkTimerWindow eWindow, unsigned uId);

private:
    CWindowTimers& TimersOf(ELinkTimerWindow eWindow);
    void Expired(ELinkTimerWindow eWindow, unsigned uId);

    CComPort& m_rLink;
    StepHandler m_stepHandler;
    std::map<ELinkTimerWindow, std::unique_ptr<CWindowTimers>> m_timers;
};
