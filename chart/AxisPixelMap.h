#pragma once

// The conversion of one axis from values to pixel coordinates, taken once from the axis' current
// range and the plot, so that a drawing that maps millions of values does not look up the range
// and the plot again for each. The axis converts through it as well, so both give the same pixel
// for the same value to the last bit.

#include <algorithm>
#include <cmath>

struct SAxisPixelMap
{
    // Pixel coordinates stay within this bound, far outside any window but well inside an int.
    static constexpr double kPixelBound = 1e8;

    bool bHorizontal = true;
    bool bLinear = true;
    double fCurMin = 0.0;
    // Linear: pixels per unit. Logarithmic: the decade of the range's start and the decades spanned.
    double fScale = 1.0;
    double fLogMin = 0.0;
    double fLogSpan = 1.0;
    double fLength = 1.0;
    // The plot's left (an X axis) or bottom (a Y axis), and its two ends along the axis.
    int nOrigin = 0;
    int nLowEdge = 0;
    int nHighEdge = 0;

    friend bool operator==(const SAxisPixelMap&, const SAxisPixelMap&) = default;

    int Map(double fValue) const
    {
        double fPixel = 0.0;
        if (bLinear)
        {
            const double fOffset = fScale * (fValue - fCurMin);
            fPixel = bHorizontal ? fOffset + nOrigin : nOrigin - fOffset;
        }
        else
        {
            const double fRatio = (std::log10(fValue) - fLogMin) / fLogSpan;
            fPixel = bHorizontal ? fRatio * fLength + nOrigin : nOrigin - fRatio * fLength;
        }
        // Most pixels are plain numbers within the bound, cut towards zero.
        if (std::abs(fPixel) <= kPixelBound)
            return static_cast<int>(fPixel);
        // Pixels that are not numbers go to the plot edge they lean to: the start of the axis for
        // NaN, the end they point to for an infinity.
        if (std::isnan(fPixel))
            return bHorizontal ? nLowEdge : nOrigin;
        if (std::isinf(fPixel))
            return fPixel > 0 ? nHighEdge : nLowEdge;
        return static_cast<int>(std::trunc(std::clamp(fPixel, -kPixelBound, kPixelBound)));
    }
};
