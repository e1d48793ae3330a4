#pragma once

#include "ports/DeviceEventSource.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// A device-event source for tests: the test injects arrivals and removals, and the source delivers
// them on a thread of its own, one at a time and in order, as the udev monitor does.
class CFakeDeviceEventSource : public IDeviceEventSource
{
public:
    CFakeDeviceEventSource();
    ~CFakeDeviceEventSource() override;

    bool Start(Listener listener) override;
    void Stop() override;

    // Queues an event. With resolve, the source fills in the port name and identity from the
    // process-wide port list before delivering (refreshing it first on arrival), as the monitor
    // does; the event is delivered even when the list does not know it.
    void Inject(SDeviceEvent event, bool resolve = false);
    // Queues an arrival or removal of a port name ("COM<n>") or device node.
    void Arrive(const std::string& name);
    void Remove(const std::string& name);

    // Blocks until every event queued so far has been delivered (or dropped while not started).
    void WaitUntilDelivered();

    // Makes the next Start fail, as a monitor that cannot watch devices does.
    void FailNextStart() { m_bFailStart = true; }
    bool IsStarted() const;
    bool IsIdle() const;
    int GetDeliveredCount() const;

private:
    struct SQueued
    {
        SDeviceEvent event;
        bool bResolve;
    };

    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_cvQueue;
    std::condition_variable m_cvIdle;
    std::deque<SQueued> m_queue;
    Listener m_listener;
    bool m_bStopping = false;
    bool m_bBusy = false;
    bool m_bFailStart = false;
    int m_nDelivered = 0;
    std::thread m_thread;
};

// Makes every port manager's device-event source a fake while it lives (it installs itself as the
// process's source factory and removes itself again), so a test can unplug and plug devices for all
// managers at once. The sources it made must be gone before it is.
class CFakeDeviceEventHub
{
public:
    CFakeDeviceEventHub();
    ~CFakeDeviceEventHub();
    CFakeDeviceEventHub(const CFakeDeviceEventHub&) = delete;
    CFakeDeviceEventHub& operator=(const CFakeDeviceEventHub&) = delete;

    void Broadcast(const SDeviceEvent& event, bool resolve = false);
    void Arrive(const std::string& name);
    void Remove(const std::string& name);
    void WaitUntilDelivered();
    // Sources made and not yet destroyed; started ones only with startedOnly.
    int GetSourceCount(bool startedOnly = false) const;

    struct SState;

private:
    std::shared_ptr<SState> m_pState;
};
