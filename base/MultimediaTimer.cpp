#include "base/MultimediaTimer.h"

#include "platform/PeriodicTimer.h"

#include <algorithm>

namespace
{

unsigned int NextTimerId()
{
    static unsigned int s_uLastId = 0;
    if (++s_uLastId == 0) // 0 means "no event"
        ++s_uLastId;
    return s_uLastId;
}

} // namespace

CMultimediaTimer::CMultimediaTimer(unsigned int uResolution)
    : m_uResolution(std::clamp(uResolution, CPeriodicTimer::kMinPeriodMs, CPeriodicTimer::kMaxPeriodMs)),
      m_pTimer(std::make_unique<CPeriodicTimer>())
{
    // The precise timer keeps its period on its own; there is no system-wide period to set, so
    // the period counts as set from here on.
    m_bPeriodSet = true;
}

CMultimediaTimer::~CMultimediaTimer()
{
    KillEvent();
}

bool CMultimediaTimer::StartEvent(unsigned int uDelay, Callback callback, void* pUser, int iEventType)
{
    if (m_uTimerId != 0 || !callback)
        return false;
    const bool bPeriodic = iEventType == TIME_PERIODIC;
    const unsigned int uId = NextTimerId();
    auto tick = [this, uId, bPeriodic, callback = std::move(callback), pUser]
    {
        if (!bPeriodic && m_uTimerId == uId)
            m_uTimerId = 0; // a one-shot event is over once it has fired
        callback(pUser);
    };
    if (!m_pTimer->Start(uDelay, bPeriodic, std::move(tick)))
        return false;
    m_uTimerId = uId;
    return true;
}

void CMultimediaTimer::KillEvent()
{
    // Stops the event whether or not the period was set: a timer that keeps calling back after
    // its owner asked it to stop would write requests the link no longer expects.
    m_pTimer->Stop();
    m_uTimerId = 0;
}
