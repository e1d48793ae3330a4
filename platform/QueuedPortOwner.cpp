/*
 * Carries calls from other threads to the thread that constructed the object, whose event loop
 * must be running. PostToOwner queues a call and then raises an eventfd; the notifier on it starts
 * RunQueuedCalls, which drains the queue in order. OnPortMessage bypasses the queue and calls the
 * handler directly.
 */
#include "platform/QueuedPortOwner.h"

#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "platform/MessageBoxService.h"

CQueuedPortOwner::CQueuedPortOwner(Handler handler) : m_handler(std::move(handler))
{
    m_fdWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fdWake < 0)
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fdWake, QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(),
                     [this] { RunQueuedCalls(); });
}

CQueuedPortOwner::~CQueuedPortOwner()
{
    // The notifier must go before the descriptor it watches is closed.
    m_pNotifier.reset();
    if (m_fdWake >= 0)
        ::close(m_fdWake);
}

void CQueuedPortOwner::PostToOwner(std::function<void()> call)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(call));
    }
    // The descriptor's counter only wakes the user-interface thread; a write that fails on a full
    // counter still leaves the descriptor readable.
    const uint64_t uOne = 1;
    if (m_fdWake >= 0)
    {
        const ssize_t nWritten = ::write(m_fdWake, &uOne, sizeof uOne);
        (void)nWritten;
    }
}

void CQueuedPortOwner::RunQueuedCalls()
{
    uint64_t uCount = 0;
    // One read resets the counter, so three posts may need one wake. Reading before draining means
    // a later post raises it again.
    if (::read(m_fdWake, &uCount, sizeof uCount) < 0 && errno != EAGAIN)
        return;
    for (;;)
    {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return;
            // Taken out and unlocked before running, so the call may itself post.
            call = std::move(m_queue.front());
            m_queue.pop_front();
        }
        CMessageBoxService::CReceiveScope scope;
        call();
    }
}

void CQueuedPortOwner::OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam)
{
    if (m_handler)
        m_handler(nMsgId, wParam, lParam);
}
