#pragma once

// One-shot window timers as the link uses them: a timer is armed on a window by id and fires once;
// arming an id that is armed already replaces its delay. The window's own timer handler kills the
// timer first and then performs the step that belongs to the id (the link never waits in a loop).
// Windows are named by the TIMER_WND_ constants of ComPortTimers.h.
class ILinkTimerHost
{
public:
    virtual ~ILinkTimerHost() = default;

    virtual void SetTimer(int iWindow, unsigned uId, unsigned uDelayMs) = 0;
    virtual void KillTimer(int iWindow, unsigned uId) = 0;
};
