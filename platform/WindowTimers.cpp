/*
 * Keeps one QTimer per id, made at the first Arm and reused after that, since killing only stops
 * it. Real ticks and Fire both go through Dispatch, so a step driven by hand takes the same path
 * as a timed one.
 */
#include "platform/WindowTimers.h"

#include <QTimer>

CWindowTimers::CWindowTimers(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

CWindowTimers::~CWindowTimers() = default;

void CWindowTimers::Arm(unsigned int nId, int nMilliseconds)
{
    std::unique_ptr<QTimer>& timer = m_timers[nId];
    if (!timer)
    {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer.get(), &QTimer::timeout, this, [this, nId] { Dispatch(nId); });
    }
    // Starting a running timer restarts it with the new interval. A negative time becomes 0, which
    // fires as soon as the event loop gets to it.
    timer->start(nMilliseconds < 0 ? 0 : nMilliseconds);
}

void CWindowTimers::Kill(unsigned int nId)
{
    const auto it = m_timers.find(nId);
    if (it != m_timers.end())
        it->second->stop();
}

void CWindowTimers::KillAll()
{
    for (auto& [id, timer] : m_timers)
        timer->stop();
}

bool CWindowTimers::IsArmed(unsigned int nId) const
{
    const auto it = m_timers.find(nId);
    return it != m_timers.end() && it->second->isActive();
}

int CWindowTimers::IntervalOf(unsigned int nId) const
{
    return IsArmed(nId) ? m_timers.at(nId)->interval() : -1;
}

bool CWindowTimers::Fire(unsigned int nId)
{
    if (!IsArmed(nId))
        return false;
    // The timer is not stopped here: its own tick still comes unless the handler kills the id.
    Dispatch(nId);
    return true;
}

void CWindowTimers::Dispatch(unsigned int nId)
{
    // The handler may arm or kill ids, this one included; the timer objects stay in the table,
    // so nothing it touches is freed under it.
    if (m_handler)
        m_handler(nId);
}
