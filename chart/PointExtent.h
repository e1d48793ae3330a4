#pragma once

// What is known of a run of points read in order from its first: how many, their smallest and
// largest x and y, and whether x never decreases (every x a finite number not below its
// predecessor).
//
// The series learns this by reading its points; a caller that writes the points itself (the curve
// store) can keep it up to date as it appends and hand it to the series, so a long recording is
// never read again just to fit the axes. Both use this one rule, so both reach the same figures:
// the first point sets the extent, and a later value that does not compare (NaN) leaves it alone.

#include "chart/ChartTypes.h"

#include <cmath>

struct SPointExtent
{
    int nPoints = 0;
    double fXMin = 0.0;
    double fXMax = 0.0;
    double fYMin = 0.0;
    double fYMax = 0.0;
    bool bXNonDecreasing = true;
    double fLastX = 0.0;

    void Add(double x, double y)
    {
        if (nPoints == 0)
        {
            fXMin = fXMax = x;
            fYMin = fYMax = y;
            bXNonDecreasing = std::isfinite(x);
        }
        else
        {
            if (x < fXMin)
                fXMin = x;
            if (x > fXMax)
                fXMax = x;
            if (y < fYMin)
                fYMin = y;
            if (y > fYMax)
                fYMax = y;
            if (!(x >= fLastX) || !std::isfinite(x))
                bXNonDecreasing = false;
        }
        fLastX = x;
        ++nPoints;
    }
    void Add(const TDataPoint& p) { Add(p.fX, p.fY); }
};
