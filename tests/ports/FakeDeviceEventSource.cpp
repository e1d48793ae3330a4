/*
 * Stands in for the device monitor in tests: events injected by hand are queued and given to the
 * listener on a thread of the source's own, one after another. One mutex guards the queue, the
 * flags and the listener, with one condition variable to wake the thread and another to tell
 * waiters that it is idle. The hub installs a factory, so that sources made through it register in
 * a shared list and a broadcast reaches each of them.
 */
#include "FakeDeviceEventSource.h"

#include "ports/PortAliasTable.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// A name with a positive port number, such as "COM3", fills the port name; another, such as
// "/dev/ttyUSB1", fills the device node. The other field stays empty.
SDeviceEvent MakeEvent(bool arrival, const std::string& name)
{
    SDeviceEvent event;
    event.bArrival = arrival;
    if (CPortAliasTable::NumberOf(name) > 0)
        event.strPortName = name;
    else
        event.strDeviceNode = name;
    return event;
}
} // namespace

CFakeDeviceEventSource::CFakeDeviceEventSource() = default;

CFakeDeviceEventSource::~CFakeDeviceEventSource()
{
    Stop();
}

bool CFakeDeviceEventSource::Start(Listener listener)
{
    std::lock_guard lock(m_mutex);
    // The failure is used up here, so the next Start succeeds again.
    if (m_bFailStart)
    {
        m_bFailStart = false;
        return false;
    }
    // A running source keeps its first listener; the new one is dropped although the result is
    // true.
    if (m_thread.joinable())
        return true;
    m_listener = std::move(listener);
    // Cleared before the thread starts, since a flag left over from an earlier Stop would end Run
    // at once.
    m_bStopping = false;
    m_thread = std::thread(&CFakeDeviceEventSource::Run, this);
    return true;
}

// Lets a listener call in progress finish, then drops the events still queued. It must not be
// called from the listener, because the thread would then join itself.
void CFakeDeviceEventSource::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_bStopping = true;
    }
    m_cvQueue.notify_all();
    // Joined without the mutex, which Run needs to take again after a listener call before it can
    // see the stop flag.
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_thread = std::thread();
    m_listener = nullptr;
    // With the queue empty, a thread blocked in WaitUntilDelivered can return even though the
    // dropped events never reached the listener.
    m_queue.clear();
    m_cvIdle.notify_all();
}

void CFakeDeviceEventSource::Inject(SDeviceEvent event, bool resolve)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return; // nobody watches: the event is lost, as with a stopped monitor
        m_queue.push_back({std::move(event), resolve});
    }
    m_cvQueue.notify_all();
}

void CFakeDeviceEventSource::Arrive(const std::string& name)
{
    Inject(MakeEvent(true, name));
}

void CFakeDeviceEventSource::Remove(const std::string& name)
{
    Inject(MakeEvent(false, name));
}

// Returns at once when nothing is queued or running, so also on a source that was not started.
// Called from the listener it would wait for itself, as the busy flag is still set there.
void CFakeDeviceEventSource::WaitUntilDelivered()
{
    std::unique_lock lock(m_mutex);
    m_cvIdle.wait(lock, [this] { return m_queue.empty() && !m_bBusy; });
}

bool CFakeDeviceEventSource::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty() && !m_bBusy;
}

bool CFakeDeviceEventSource::IsStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_thread.joinable();
}

int CFakeDeviceEventSource::GetDeliveredCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nDelivered;
}

void CFakeDeviceEventSource::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_cvQueue.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
        if (m_bStopping)
            return;
        SQueued next = std::move(m_queue.front());
        m_queue.pop_front();
        // Set under the same lock as the pop, so that no waiter finds an empty queue and takes the
        // source for idle before the listener has run.
        m_bBusy = true;
        Listener listener = m_listener;
        // Resolving and the listener run without the mutex, so a listener can inject further
        // events; they join the end of the queue.
        lock.unlock();
        if (next.bResolve)
            ResolveDeviceEvent(next.event);
        if (listener)
            listener(next.event);
        lock.lock();
        m_bBusy = false;
        ++m_nDelivered;
        m_cvIdle.notify_all();
    }
}

// Owned jointly by the hub, its factory and each source, so a source that outlives the hub can
// still take itself off the list.
struct CFakeDeviceEventHub::SState
{
    mutable std::mutex mutex;
    std::vector<CFakeDeviceEventSource*> sources;
};

namespace
{
// A fake that leaves the hub's list when it is destroyed.
class CHubSource : public CFakeDeviceEventSource
{
public:
    explicit CHubSource(std::shared_ptr<CFakeDeviceEventHub::SState> state) : m_pState(std::move(state))
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->sources.push_back(this);
    }

    ~CHubSource() override
    {
        // The thread ends before the hub's lock is taken: a listener still running may make or
        // drop a source, which needs that lock. The base destructor's Stop then finds nothing to
        // do.
        Stop();
        std::lock_guard lock(m_pState->mutex);
        auto& sources = m_pState->sources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }

private:
    std::shared_ptr<CFakeDeviceEventHub::SState> m_pState;
};
} // namespace

CFakeDeviceEventHub::CFakeDeviceEventHub() : m_pState(std::make_shared<SState>())
{
    std::shared_ptr<SState> state = m_pState;
    // Captures the shared state and not the hub itself, so the factory does not depend on the
    // hub's address.
    SetDeviceEventSourceFactory([state]() -> std::unique_ptr<IDeviceEventSource>
                                { return std::make_unique<CHubSource>(state); });
}

CFakeDeviceEventHub::~CFakeDeviceEventHub()
{
    SetDeviceEventSourceFactory(nullptr);
}

void CFakeDeviceEventHub::Broadcast(const SDeviceEvent& event, bool resolve)
{
    // Injecting under the hub's lock keeps a source from being destroyed meanwhile; Inject only
    // queues, so no listener runs under it.
    std::lock_guard lock(m_pState->mutex);
    for (auto* source : m_pState->sources)
        source->Inject(event, resolve);
}

void CFakeDeviceEventHub::Arrive(const std::string& name)
{
    Broadcast(MakeEvent(true, name));
}

void CFakeDeviceEventHub::Remove(const std::string& name)
{
    Broadcast(MakeEvent(false, name));
}

void CFakeDeviceEventHub::WaitUntilDelivered()
{
    // Polled rather than waited for under the hub's lock: a listener may make or drop sources.
    for (;;)
    {
        {
            std::lock_guard lock(m_pState->mutex);
            // An empty list counts as idle, so the wait ends at once when the hub has no sources.
            if (std::all_of(m_pState->sources.begin(), m_pState->sources.end(),
                            [](auto* source) { return source->IsIdle(); }))
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int CFakeDeviceEventHub::GetSourceCount(bool startedOnly) const
{
    std::lock_guard lock(m_pState->mutex);
    if (!startedOnly)
        return static_cast<int>(m_pState->sources.size());
    return static_cast<int>(std::count_if(m_pState->sources.begin(), m_pState->sources.end(),
                                          [](auto* source) { return source->IsStarted(); }));
}
