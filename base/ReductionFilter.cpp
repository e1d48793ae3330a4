/*
 * Thins streams of values to block means, with a separate window and count for each ring.
 */
#include "base/ReductionFilter.h"

#include <cstddef>

CReductionFilter::CReductionFilter()
{
    m_aiWindow.fill(1);
    m_aiCount.fill(1);
}

bool CReductionFilter::Filter(int iRing, double x, bool bRecording, double& dOut)
{
    if (iRing < 0 || iRing >= kRingCount)
        return false;
    const auto k = static_cast<std::size_t>(iRing);
    if (m_aiWindow[k] == 1)
    {
        dOut = x;
        return true;
    }
    // The count is the place of the next value in its block, starting at 1: with a window of 4,
    // three values are kept here and the fourth goes on to complete the block.
    if (m_aiCount[k] < m_aiWindow[k])
    {
        if (bRecording)
        {
            m_apRing[k].Push(x);
            ++m_aiCount[k];
        }
        return false;
    }
    // The completing value is taken even when bRecording is false.
    m_apRing[k].Push(x);
    m_apRing[k].GetAverage(dOut);
    m_aiCount[k] = 1;
    return true;
}

void CReductionFilter::Reset(int iRing, int nWindow)
{
    if (iRing < 0 || iRing >= kRingCount)
        return;
    const auto k = static_cast<std::size_t>(iRing);
    m_apRing[k].Clear();
    m_apRing[k].Resize(nWindow);
    m_aiWindow[k] = nWindow;
    m_aiCount[k] = 1;
}
