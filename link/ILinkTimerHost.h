#pragma once
#include "protocol/LinkTypes.h"

// One-shot window timers as the link uses them: a timer is armed on a window by id and fires once;
// arming an id that is armed already replaces its delay. The window's own timer handler kills the
// timer first and then performs the step that belongs to the id (the link never waits in a loop).
// The timer ids are those of ComPortTimers.h. The timers of the window Link are the link's own
// pauses: when one expires, the host calls CComPort::COM_OnLinkTimer with its id, inside the
// message-box service's receive scope (CLinkTimerHost of ComPortTimerHost.h does all of this).
class ILinkTimerHost
{
public:
    virtual ~ILinkTimerHost() = default;

    virtual void SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs) = 0;
    virtual void KillTimer(ELinkTimerWindow eWindow, unsigned uId) = 0;
};
