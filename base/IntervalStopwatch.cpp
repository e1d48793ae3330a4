/*
 * Measures the time between successive Lap calls with an exchangeable clock.
 */
#include "base/IntervalStopwatch.h"

#include <chrono>

namespace
{

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CIntervalStopwatch::CIntervalStopwatch() : CIntervalStopwatch(SteadyNanoseconds) {}

CIntervalStopwatch::CIntervalStopwatch(Clock clock) : m_clock(std::move(clock)) {}

double CIntervalStopwatch::Lap()
{
    const std::int64_t llNow = m_clock();
    // Integers are subtracted before the conversion, which keeps small differences exact:
    // 5250000000 - 5000000000 gives 0.25 s. A flag marks the first call because 0 can be a real
    // reading.
    const double dInterval = m_bHasLastCount ? static_cast<double>(llNow - m_llLastCount) * 1e-9 : 0.0;
    m_dLastInterval = dInterval;
    m_llLastCount = llNow;
    m_bHasLastCount = true;
    m_bValidLap = true;
    return dInterval;
}
