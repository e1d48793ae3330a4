#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

// Runs the calling thread's event loop until the condition holds or the time runs out; says
// whether the condition holds in the end.
template <class Condition> bool ProcessEventsUntil(Condition condition, int iLimitMs = 5000)
{
    const QDeadlineTimer deadline(iLimitMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}
