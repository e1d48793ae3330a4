/*
 * Keeps the mean of the latest values in a ring. The values that count are the m_nCount slots
 * going back from m_iLatest, and m_dSum must equal their sum after each change.
 */
#include "shell/AverageRing.h"

#include <algorithm>

CAverageRing::CAverageRing(int nCapacity) : m_adValue(static_cast<std::size_t>(std::max(nCapacity, 1)), 0.0)
{
}

void CAverageRing::Push(double x)
{
    const int n = GetCapacity();
    m_iLatest = (m_iLatest + 1) % n;
    double& rSlot = m_adValue[static_cast<std::size_t>(m_iLatest)];
    if (m_nCount == n)
        m_dSum -= rSlot; // the oldest value leaves
    else
        ++m_nCount;
    rSlot = x;
    m_dSum += x;
    if (m_iLatest == n - 1 && m_nCount == n)
        RecomputeSum();
}

bool CAverageRing::GetAverage(double& dOut) const
{
    if (m_nCount == 0)
    {
        dOut = 0.0;
        return false;
    }
    dOut = m_dSum / m_nCount;
    return true;
}

void CAverageRing::Clear()
{
    // The slots may keep their old contents, as none is read while the count is 0.
    m_nCount = 0;
    m_dSum = 0.0;
}

void CAverageRing::Resize(int nCapacity)
{
    const int nNew = std::max(nCapacity, 1);
    const int nKeep = std::min(m_nCount, nNew);
    std::vector<double> adNew(static_cast<std::size_t>(nNew), 0.0);
    // Oldest kept value first, the latest last.
    const int n = GetCapacity();
    for (int k = 0; k < nKeep; ++k)
    {
        // Adding n brings a negative slot back into the ring: n = 5, latest 1, four kept and k = 0
        // give -2, hence slot 3.
        const int iFrom = ((m_iLatest - (nKeep - 1 - k)) % n + n) % n;
        adNew[static_cast<std::size_t>(k)] = m_adValue[static_cast<std::size_t>(iFrom)];
    }
    m_adValue = std::move(adNew);
    m_nCount = nKeep;
    // With nothing kept this is -1, so the next Push fills slot 0.
    m_iLatest = nKeep - 1;
    RecomputeSum();
}

void CAverageRing::RecomputeSum()
{
    double dSum = 0.0;
    const int n = GetCapacity();
    for (int k = 0; k < m_nCount; ++k)
        dSum += m_adValue[static_cast<std::size_t>(((m_iLatest - k) % n + n) % n)];
    m_dSum = dSum;
}
