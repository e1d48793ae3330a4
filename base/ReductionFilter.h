#pragma once

#include "base/AverageRing.h"

#include <array>

// The diagram's reduction: while a run is recorded, every block of as many values as the reduction
// factor becomes one point, their mean. Ring 0 takes the diagram's X value, rings 1..6 the
// channels. The channel values size the rings (they reset them with the averaging); the diagram
// form's host feeds them.
class CReductionFilter
{
public:
    static constexpr int kRingCount = 7;

    CReductionFilter();

    // Feeds ring iRing; true when it delivered a block's mean into dOut (a window of 1 hands x on
    // at once). A value that completes no block is kept only while bRecording.
    bool Filter(int iRing, double x, bool bRecording, double& dOut);
    // Ring iRing starts empty with blocks of nWindow values.
    void Reset(int iRing, int nWindow);

private:
    std::array<CAverageRing, kRingCount> m_apRing;
    std::array<int, kRingCount> m_aiCount{};
    std::array<int, kRingCount> m_aiWindow{};
};
