#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "ports/PortOwner.h"

class QSocketNotifier;

// The owner of a port manager in the program: what the reader and device-change threads post is run
// in the user-interface thread. Each call is kept under a lock in a queue and the user-interface
// thread is woken through an event descriptor; there the queued calls run in the order they were
// posted, each inside the message-box service's receive scope, so a box asked for by a handler
// opens only after the handler has returned. The manager's messages go to the handler given at
// construction. Calls still queued when the owner goes away are dropped with it; the port managers
// that deliver to it must be gone first.
class CQueuedPortOwner : public IPortOwner
{
public:
    // nMsgId, wParam, lParam as IPortOwner::OnPortMessage describes them.
    using Handler = std::function<void(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam)>;

    // Made in the user-interface thread, which must run an event loop.
    explicit CQueuedPortOwner(Handler handler);
    ~CQueuedPortOwner() override;
    CQueuedPortOwner(const CQueuedPortOwner&) = delete;
    CQueuedPortOwner& operator=(const CQueuedPortOwner&) = delete;

    void PostToOwner(std::function<void()> call) override;
    void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam) override;

private:
    void RunQueuedCalls();

    Handler m_handler;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    int m_fdWake = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
