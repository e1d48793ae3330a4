#pragma once

#include <vector>

// The mean of the latest values of a channel over a window of N values. The window's sum is kept
// in a small tree of partial sums (each node the sum of its two halves), so a new value costs a
// few additions whatever the window, and no value is ever subtracted: a huge value that leaves
// the window cannot take the precision of the small ones with it.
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
    int GetCapacity() const { return m_nCapacity; }

private:
    void Build(int nCapacity);
    void SetLeaf(int iSlot, double x);
    double Leaf(int iSlot) const { return m_adTree[static_cast<std::size_t>(m_nLeaves + iSlot)]; }

    int m_nCapacity = 1;
    int m_nLeaves = 1;            // leaves of the tree: the window rounded up to a power of two
    std::vector<double> m_adTree; // node 1 the root, node k the sum of 2k and 2k + 1
    int m_iLatest = -1;           // slot of the latest value
    int m_nCount = 0;
};
