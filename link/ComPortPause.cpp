// The link's pauses. The user-interface thread never waits: a pause is a one-shot timer of the
// link's own window, and its expiry continues the step that asked for it. What the sensor sends
// meanwhile is kept and handled once the step has continued, in the order a blocking wait would
// have seen it.

#include "link/ComPort.h"
#include "link/ILinkTimerHost.h"

void CComPort::COM_PauseThen(unsigned uMs, std::function<void()> next)
{
    if (m_pTimerHost == nullptr)
    {
        // Nothing can end a pause: continue at once rather than never.
        if (next)
            next();
        return;
    }
    if (m_bPaused)
    {
        // One pause at a time: this one follows the running one and its step.
        std::function<void()> running = std::move(m_pauseNext);
        m_pauseNext = [this, running, uMs, next]
        {
            if (running)
                running();
            COM_PauseThen(uMs, next);
        };
        return;
    }
    m_bPaused = true;
    m_pauseNext = std::move(next);
    m_pTimerHost->SetTimer(ELinkTimerWindow::Link, TMR_LINK_PAUSE, uMs);
}

void CComPort::COM_OnLinkTimer(unsigned uId)
{
    if (uId == TMR_LINK_CHAIN_ANSWER)
    {
        // A pause of the chain's own (the settling of a probe) runs first; the answer may come in it.
        if (m_bPaused && m_pTimerHost != nullptr)
            m_pTimerHost->SetTimer(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER, CHAIN_ANSWER_TIMEOUT_MS);
        else
            COM_OnChainAnswerTimeout();
        return;
    }
    if (uId != TMR_LINK_PAUSE || !m_bPaused)
        return;
    m_bPaused = false;
    std::function<void()> next = std::move(m_pauseNext);
    m_pauseNext = nullptr;
    if (next)
        next();
    // The step may have paused again; otherwise the bytes that came in meanwhile are looked at now.
    if (!m_bPaused && !m_strReceiveCOM.empty())
        COM_OnReceive(0, nullptr);
}
