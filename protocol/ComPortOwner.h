#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "ports/PortOwner.h"

class CComPort;
class QSocketNotifier;

// Hands what the main port manager receives to the link in the user-interface thread. The reader
// thread queues each chunk under a lock and wakes the user-interface thread through an event
// descriptor; there the queued calls run in order and feed COM_OnReceive. Port events change
// nothing in the link. The queue hands data between the threads only through its own lock, so the
// hand-over is visible to the thread checker. Calls still queued when the owner goes away are
// dropped with it; the port managers that deliver to it must be gone first.
class CComPortOwner : public IPortOwner
{
public:
    // Made in the user-interface thread, which must run an event loop.
    explicit CComPortOwner(CComPort& rLink);
    ~CComPortOwner() override;
    CComPortOwner(const CComPortOwner&) = delete;
    CComPortOwner& operator=(const CComPortOwner&) = delete;

    void PostToOwner(std::function<void()> call) override;
    void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam) override;

private:
    void RunQueuedCalls();

    CComPort& m_rLink;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    int m_fdWake = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
