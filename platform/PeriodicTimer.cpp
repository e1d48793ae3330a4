/*
 * Start checks its arguments, stores the callback and arms one Qt timer, whose timeout signal
 * leads to OnTimeout; callbacks therefore need a running Qt event loop on the owning thread.
 */
#include "platform/PeriodicTimer.h"

#include <QTimer>

CPeriodicTimer::CPeriodicTimer() : m_pTimer(std::make_unique<QTimer>())
{
    m_pTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] { OnTimeout(); });
}

CPeriodicTimer::~CPeriodicTimer()
{
    Stop();
}

bool CPeriodicTimer::Start(unsigned int nPeriodMs, bool bPeriodic, Callback callback)
{
    if (IsActive() || !callback || nPeriodMs < kMinPeriodMs || nPeriodMs > kMaxPeriodMs)
        return false;
    // Set only after the checks, so a refused Start leaves a running timer's callback alone.
    m_callback = std::move(callback);
    m_pTimer->setSingleShot(!bPeriodic);
    m_pTimer->start(static_cast<int>(nPeriodMs));
    return true;
}

void CPeriodicTimer::Stop()
{
    m_pTimer->stop();
}

bool CPeriodicTimer::IsActive() const
{
    return m_pTimer->isActive();
}

void CPeriodicTimer::OnTimeout()
{
    // A copy, so that a callback that stops or restarts this timer keeps running on valid state.
    const Callback callback = m_callback;
    callback();
}
