#pragma once

#include <functional>
#include <memory>

class QTimer;

// A precise timer that calls back on the thread that owns it (the user-interface thread), every
// period or once. It stands in for the high-resolution system timer that drives polled measuring:
// the callback then runs between the link's other steps and never races them.
class CPeriodicTimer
{
public:
    using Callback = std::function<void()>;

    // The range of periods the timer accepts, in milliseconds.
    static constexpr unsigned int kMinPeriodMs = 1;
    static constexpr unsigned int kMaxPeriodMs = 1000000;

    CPeriodicTimer();
    ~CPeriodicTimer(); // stops the timer: no callback after destruction
    CPeriodicTimer(const CPeriodicTimer&) = delete;
    CPeriodicTimer& operator=(const CPeriodicTimer&) = delete;

    // Starts calling back after nPeriodMs, then every nPeriodMs when bPeriodic. False (nothing
    // changes) when the timer already runs, the period is outside the range or there is no callback.
    bool Start(unsigned int nPeriodMs, bool bPeriodic, Callback callback);
    // Stops the timer; harmless when it does not run, and allowed from inside the callback.
    void Stop();
    bool IsActive() const;

private:
    void OnTimeout();

    std::unique_ptr<QTimer> m_pTimer;
    Callback m_callback;
};
