#pragma once

#include <functional>
#include <memory>

class CPeriodicTimer;

// Event types of StartEvent.
constexpr int TIME_ONESHOT = 0;
constexpr int TIME_PERIODIC = 1;

// The periodic timer event that drives polled measuring and the adjustment's raw-value requests.
// At most one event runs at a time. The callback runs on the user-interface thread, between the
// link's other steps. A running event is always stopped by KillEvent and by the destructor, so no
// callback can reach an owner that is gone.
class CMultimediaTimer
{
public:
    using Callback = std::function<void(void* pUser)>;

    // Resolution in ms, limited to what the timer supports; 0 asks for the finest.
    explicit CMultimediaTimer(unsigned int uResolution);
    ~CMultimediaTimer();
    CMultimediaTimer(const CMultimediaTimer&) = delete;
    CMultimediaTimer& operator=(const CMultimediaTimer&) = delete;

    // Starts an event every uDelay ms (TIME_PERIODIC) or once (TIME_ONESHOT) that calls
    // callback(pUser). False, and the running event left as it is, when one already runs; false
    // also when the delay is outside the timer's range.
    bool StartEvent(unsigned int uDelay, Callback callback, void* pUser, int iEventType);
    void KillEvent();

    bool IsEventRunning() const { return m_uTimerId != 0; }
    unsigned int Resolution() const { return m_uResolution; }
    bool IsPeriodSet() const { return m_bPeriodSet; }

private:
    unsigned int m_uResolution;
    unsigned int m_uTimerId = 0; // 0: no event running
    bool m_bPeriodSet = false;
    std::unique_ptr<CPeriodicTimer> m_pTimer;
};
