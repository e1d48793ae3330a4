#pragma once

#include <cstdint>
#include <functional>

// Seconds between two calls of Lap, on the monotonic clock (the write rate of the CSV output).
// The whole 64-bit count is used, so an interval of any length comes out right.
class CIntervalStopwatch
{
public:
    // A reading of a monotonic clock in nanoseconds; tests pass their own.
    using Clock = std::function<std::int64_t()>;

    CIntervalStopwatch();
    explicit CIntervalStopwatch(Clock clock);

    // Seconds since the previous call; 0.0 on the first call.
    double Lap();
    bool IsValid() const { return m_bValidLap; }

private:
    bool m_bValidLap = false;
    double m_dLastInterval = 0.0;
    std::int64_t m_llLastCount = 0; // clock reading of the last call, 0 before the first
    bool m_bHasLastCount = false;
    Clock m_clock;
};
