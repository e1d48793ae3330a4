/*
 * Keeps a ring of values as the leaves of a sum tree: Push picks the slot, SetLeaf renews the sums
 * above it, and the mean is the root divided by the count.
 */
#include "base/AverageRing.h"

#include <algorithm>

CAverageRing::CAverageRing(int nCapacity)
{
    Build(std::max(nCapacity, 1));
}

void CAverageRing::Build(int nCapacity)
{
    m_nCapacity = nCapacity;
    m_nLeaves = 1;
    while (m_nLeaves < nCapacity)
        m_nLeaves *= 2;
    m_adTree.assign(static_cast<std::size_t>(2 * m_nLeaves), 0.0);
    m_iLatest = -1;
    m_nCount = 0;
}

void CAverageRing::SetLeaf(int iSlot, double x)
{
    // With a window of 5 there are 8 leaves: slot 2 is node 10, and nodes 5, 2 and 1 are summed
    // again.
    std::size_t k = static_cast<std::size_t>(m_nLeaves + iSlot);
    m_adTree[k] = x;
    for (k /= 2; k >= 1; k /= 2)
        m_adTree[k] = m_adTree[2 * k] + m_adTree[2 * k + 1];
}

void CAverageRing::Push(double x)
{
    m_iLatest = (m_iLatest + 1) % m_nCapacity;
    SetLeaf(m_iLatest, x);
    if (m_nCount < m_nCapacity)
        ++m_nCount;
}

bool CAverageRing::GetAverage(double& dOut) const
{
    if (m_nCount == 0)
    {
        dOut = 0.0;
        return false;
    }
    dOut = m_adTree[1] / m_nCount;
    return true;
}

void CAverageRing::Clear()
{
    // Slots that hold no value count as 0 in the sums.
    std::fill(m_adTree.begin(), m_adTree.end(), 0.0);
    m_nCount = 0;
    m_iLatest = -1;
}

void CAverageRing::Resize(int nCapacity)
{
    const int nNew = std::max(nCapacity, 1);
    const int nKeep = std::min(m_nCount, nNew);
    std::vector<double> adKeep; // oldest kept value first
    adKeep.reserve(static_cast<std::size_t>(nKeep));
    // Must run before Build empties the tree. Adding the capacity keeps the slot from going
    // negative: latest 1, k 3 and capacity 4 give -2, then 2.
    for (int k = nKeep - 1; k >= 0; --k)
        adKeep.push_back(Leaf(((m_iLatest - k) % m_nCapacity + m_nCapacity) % m_nCapacity));
    Build(nNew);
    for (double x : adKeep)
        Push(x);
}
