/*
 * Marks the pixels inside a closed polygon by the odd-even rule. Each edge flips one toggle in
 * every clipped row it crosses, and a running XOR along the row turns the toggles into inside or
 * outside. Flips cancel in pairs, so neither the order nor the direction of the edges matters.
 */
#include "chart/PolygonCoverage.h"

#include <algorithm>

namespace
{
constexpr std::int64_t kOne = 65536;
constexpr std::int64_t kHalf = 32768;

// Adds the crossings of one edge with the rows' middles to the rows' toggles.
void AddEdge(QPoint a, QPoint b, const QRect& rcClip, std::vector<std::uint8_t>& toggles, int nStride)
{
    if (a.y() == b.y())
        return;
    if (a.y() > b.y())
        std::swap(a, b);
    const int nTop = std::max(rcClip.top(), a.y());
    // The lower end's row is left out, so a corner shared by two edges counts once: of (0,0)-(0,5)
    // and (0,5)-(0,9), only the second crosses row 5.
    const int nBottom = std::min(rcClip.bottom(), b.y() - 1);
    if (nTop > nBottom)
        return;
    const std::int64_t nLeftFP = std::int64_t{rcClip.left()} * kOne;
    const std::int64_t nRightFP = (std::int64_t{rcClip.right()} + 1) * kOne;
    const std::int64_t nStartFP = kHalf + std::int64_t{a.x()} * kOne;
    std::int64_t nSlopeFP = 0;
    std::int64_t xFP = nStartFP;
    if (b.x() != a.x())
    {
        const double fSlope = static_cast<double>(b.x() - a.x()) / static_cast<double>(b.y() - a.y());
        nSlopeFP = static_cast<std::int64_t>(fSlope * 65536.0);
        // For (0,0)-(4,2) the slope is 2: row 0 is crossed at 0.5 + 2 * 0.5 = 1.5, column 1, and
        // row 1 at 3.5, column 3.
        xFP = nStartFP + ((nSlopeFP * ((std::int64_t{nTop} - a.y()) * kOne + kHalf)) >> 16);
    }
    std::uint8_t* pRow = toggles.data() + static_cast<std::size_t>(nTop - rcClip.top()) * nStride;
    for (int y = nTop; y <= nBottom; ++y, pRow += nStride, xFP += nSlopeFP)
    {
        // A crossing left of the clip still counts for its whole row from the first column; one
        // beyond the right edge lands in the spare column, which the sweep does not read.
        const std::int64_t xClipped = std::clamp(xFP, nLeftFP, nRightFP);
        pRow[(xClipped >> 16) - rcClip.left()] ^= 1;
    }
}
} // namespace

void OddEvenCoverage(const QPoint* pPoints, int nCount, const QRect& rcClip, std::vector<std::uint8_t>& cover)
{
    // Sized and zeroed before the early return, so unusable input gives an all-zero mask.
    cover.assign(static_cast<std::size_t>(std::max(rcClip.width(), 0)) * std::max(rcClip.height(), 0), 0);
    if (!pPoints || nCount < 3 || rcClip.isEmpty())
        return;
    const int nStride = rcClip.width() + 1;
    std::vector<std::uint8_t> toggles(static_cast<std::size_t>(nStride) * rcClip.height(), 0);
    // The outline is closed: its last point joins its first.
    for (int i = 0; i < nCount; ++i)
        AddEdge(pPoints[i], pPoints[i + 1 < nCount ? i + 1 : 0], rcClip, toggles, nStride);
    for (int y = 0; y < rcClip.height(); ++y)
    {
        const std::uint8_t* pToggle = toggles.data() + static_cast<std::size_t>(y) * nStride;
        std::uint8_t* pCover = cover.data() + static_cast<std::size_t>(y) * rcClip.width();
        std::uint8_t nInside = 0;
        for (int x = 0; x < rcClip.width(); ++x)
        {
            nInside ^= pToggle[x];
            pCover[x] = nInside;
        }
    }
}
