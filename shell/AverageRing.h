#pragma once

#include <vector>

// The mean of the latest values of a channel over a window of N values. A sum of the window is
// kept as values come and go, so each value costs the same whatever the window; the sum is
// recomputed once per round of the ring so that rounding cannot pile up over a long measurement.
class CAverageRing
{
public:
    explicit CAverageRing(int nCapacity = 1);

    // Stores x as the latest value; the oldest one leaves when the ring is full.
    void Push(double x);
    // Mean of the stored values into dOut; with none stored, 0 and false.
    bool GetAverage(double& dOut) const;
    // Forgets every value; the window stays.
    void Clear();
    // A new window (0 counts as 1). The latest values survive, as many as the new window holds.
    void Resize(int nCapacity);
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return static_cast<int>(m_adValue.size()); }

private:
    void RecomputeSum();

    std::vector<double> m_adValue;
    int m_iLatest = -1; // slot of the latest value
    int m_nCount = 0;
    double m_dSum = 0.0;
};
