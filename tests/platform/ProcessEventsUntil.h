#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

// Runs the calling thread's event loop until the condition holds or the time runs out; says
// whether the condition holds in the end. Between events the thread sleeps: a waker ticking every
// millisecond looks at the condition again, for one another thread (a simulator, a reader) makes
// true without an event to this one. A wait takes next to no processor time, so the threads it
// waits for get the cores on a busy machine.
template <class Condition> bool ProcessEventsUntil(Condition condition, int iLimitMs = 5000)
{
    const QDeadlineTimer deadline(iLimitMs);
    QTimer waker;
    waker.setTimerType(Qt::PreciseTimer);
    waker.start(1);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return condition();
}

// Runs the event loop until a witness timer of iPeriodMs has ticked nTicks times, or the time runs
// out; says whether it ticked that often. A test that must see that nothing more happens waits on
// this count instead of a fixed pause: whatever the loop had due before the witness's last tick
// (a timer armed for less, a call queued before) has run by then, however slow the machine.
inline bool ProcessEventsThroughTicks(int iPeriodMs, int nTicks, int iLimitMs = 10000)
{
    QTimer witness;
    witness.setTimerType(Qt::PreciseTimer);
    int nSeen = 0;
    QObject::connect(&witness, &QTimer::timeout, [&nSeen] { ++nSeen; });
    witness.start(iPeriodMs);
    return ProcessEventsUntil([&nSeen, nTicks] { return nSeen >= nTicks; }, iLimitMs);
}
