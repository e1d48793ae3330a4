/*
 * Implements the event on an eventfd counter, where non-zero means signalled. Set adds one and a
 * successful read takes the whole count, so several Sets before a wait merge into one wake-up.
 * Reset and an auto-reset Wait clear the event through that same read.
 */
#include "ports/SyncEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>

CSyncEvent::CSyncEvent(EReset eReset) : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_eReset(eReset)
{
    if (m_fd < 0)
    {
        throw std::runtime_error("eventfd failed");
    }
}

CSyncEvent::~CSyncEvent()
{
    close(m_fd);
}

void CSyncEvent::Set()
{
    const uint64_t one = 1;
    // A full counter (EAGAIN) is still signalled, so a failed write loses nothing.
    [[maybe_unused]] ssize_t n = write(m_fd, &one, sizeof one);
}

void CSyncEvent::Reset()
{
    TryConsume();
}

bool CSyncEvent::TryConsume()
{
    uint64_t value = 0;
    // The descriptor is non-blocking: at count zero the read fails at once, which means there was
    // nothing to consume.
    return read(m_fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

bool CSyncEvent::Wait(int nMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed before the loop, so interrupted or lost rounds do not lengthen the
    // total wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(nMilliseconds < 0 ? 0 : nMilliseconds);
    for (;;)
    {
        int nTimeout = -1;
        if (nMilliseconds >= 0)
        {
            // A remainder below one millisecond is cut to 0, which makes poll check once without
            // blocking.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            nTimeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        const int n = poll(&pfd, 1, nTimeout);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            return false;
        }
        if (m_eReset == EReset::Manual)
        {
            return true;
        }
        if (TryConsume())
        {
            return true;
        }
        // Another waiter consumed it first: wait again for what is left of the time.
        if (nTimeout == 0)
        {
            return false;
        }
    }
}
