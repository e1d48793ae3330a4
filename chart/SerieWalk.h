#pragma once

// Which points of a series are drawn, and which of the drawn segments touch the plot.
//
// The rule: starting from the first point, a point whose pixel lies in the same column as the
// previously drawn pixel is skipped; every other point is drawn and becomes the previous pixel.
// A segment (previous, new) whose previous or new end lies inside the plot goes into the segment
// cache that the hit test searches.
//
// Two walks give the drawn points:
// - WalkAllPoints maps every point, for series in any order.
// - WalkAscendingPoints is for series whose x never decreases, mapped through a column function
//   that never decreases with x. The drawn points are then exactly the first point of each
//   distinct column, so the walk finds them by searching the rising x values instead of mapping
//   every point: a paint costs about (width x log n) mappings however long the series is, and
//   a few per column for points spread evenly in x, such as a recording's time stamps. It
//   starts at the last drawn point left of the visible strip and stops at the first drawn point
//   right of it, so the segment cache holds exactly the segments of the full walk, and what it
//   leaves out lies wholly outside the strip (plot plus a margin for pen widths, joins and dots),
//   where the plot's clipping would have discarded it anyway.
//
// Both are templates over the point type and the mapping, so the tests can drive them with a
// plain linear mapping and the series with its axes' own conversion.

#include "platform/Rect.h"

#include <QPoint>

#include <climits>
#include <cstdint>
#include <vector>

// One cached segment, in chart pixels.
struct XGSegment
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    friend bool operator==(const XGSegment&, const XGSegment&) = default;
};

namespace SerieWalk
{
inline bool IsInside(const SRect& rc, const QPoint& pt)
{
    return pt.x() >= rc.left && pt.x() < rc.right && pt.y() >= rc.top && pt.y() < rc.bottom;
}

inline void AddStep(const QPoint& prev, const QPoint& next, const SRect& rcPlot, std::vector<QPoint>& drawn,
                    std::vector<XGSegment>& segments)
{
    if (IsInside(rcPlot, next) || IsInside(rcPlot, prev))
        segments.push_back(XGSegment{prev.x(), prev.y(), next.x(), next.y()});
    drawn.push_back(next);
}

// mapPoint(point) -> QPoint.
template <class Point, class MapPoint>
void WalkAllPoints(const Point* pPoints, int nCount, MapPoint mapPoint, const SRect& rcPlot,
                   std::vector<QPoint>& drawn, std::vector<XGSegment>& segments)
{
    drawn.clear();
    segments.clear();
    if (!pPoints || nCount <= 0)
        return;
    QPoint prev = mapPoint(pPoints[0]);
    drawn.push_back(prev);
    for (int i = 1; i < nCount; ++i)
    {
        const QPoint next = mapPoint(pPoints[i]);
        if (next.x() == prev.x())
            continue;
        AddStep(prev, next, rcPlot, drawn, segments);
        prev = next;
    }
}

// First index in [nFirst, nCount) whose column is at least nColumn, or nCount. Columns must not
// decrease over the range. The search gallops out from nGuess (clamped into the range) in the
// direction the answer lies, then halves: a good guess costs a few mappings, all close together
// in memory, and any guess gives the same answer.
template <class Point, class MapColumn>
int FirstIndexAtColumn(const Point* pPoints, int nFirst, int nCount, int nColumn, MapColumn& mapColumn,
                       int nGuess)
{
    if (nFirst >= nCount)
        return nCount;
    const std::int64_t nGuessed = nGuess < nFirst ? nFirst : (nGuess >= nCount ? nCount - 1 : nGuess);
    // Invariant once the bracket is found: column(lo) < nColumn, and column(hi) >= nColumn or
    // hi == nCount; the answer lies in (lo, hi].
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    if (mapColumn(pPoints[nGuessed]) >= nColumn)
    {
        hi = nGuessed;
        std::int64_t bound = 1;
        for (;;)
        {
            if (hi == nFirst)
                return nFirst;
            const std::int64_t probe = hi - bound >= nFirst ? hi - bound : nFirst;
            if (mapColumn(pPoints[probe]) < nColumn)
            {
                lo = probe;
                break;
            }
            hi = probe;
            bound *= 2;
        }
    }
    else
    {
        lo = nGuessed;
        std::int64_t bound = 1;
        while (lo + bound < nCount && mapColumn(pPoints[lo + bound]) < nColumn)
        {
            lo += bound;
            bound *= 2;
        }
        hi = lo + bound < nCount ? lo + bound : nCount;
    }
    while (hi - lo > 1)
    {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (mapColumn(pPoints[mid]) >= nColumn)
            hi = mid;
        else
            lo = mid;
    }
    return static_cast<int>(hi);
}

// mapPoint(point) -> QPoint, mapColumn(point) -> int, equal to mapPoint(point).x(). The walk
// covers the columns nLow..nHigh: it starts at the last drawn point left of nLow and ends at the
// first drawn point right of nHigh.
template <class Point, class MapPoint, class MapColumn>
void WalkAscendingStrip(const Point* pPoints, int nCount, MapPoint mapPoint, MapColumn mapColumn,
                        const SRect& rcPlot, int nLow, int nHigh, std::vector<QPoint>& drawn,
                        std::vector<XGSegment>& segments)
{
    drawn.clear();
    segments.clear();
    if (!pPoints || nCount <= 0)
        return;

    // The walk starts at the drawn point just before the strip: the first point of the column
    // that precedes the first column at or after the strip's left end.
    const int nInStrip = FirstIndexAtColumn(pPoints, 0, nCount, nLow, mapColumn, 0);
    int nStart = 0;
    if (nInStrip > 0)
        nStart = FirstIndexAtColumn(pPoints, 0, nInStrip, mapColumn(pPoints[nInStrip - 1]), mapColumn,
                                    nInStrip - 1);

    QPoint prev = mapPoint(pPoints[nStart]);
    drawn.push_back(prev);
    int nIndex = nStart;
    // Points are mostly spread evenly over the columns: the next drawn point is looked for as far
    // on as the last one was from its predecessor.
    std::int64_t nStep = 1;
    while (prev.x() < nHigh)
    {
        const std::int64_t nGuess = std::int64_t{nIndex} + nStep;
        const int nNext = FirstIndexAtColumn(pPoints, nIndex + 1, nCount, prev.x() + 1, mapColumn,
                                             static_cast<int>(nGuess < nCount ? nGuess : nCount));
        if (nNext >= nCount)
            break;
        nStep = nNext - nIndex;
        nIndex = nNext;
        const QPoint next = mapPoint(pPoints[nIndex]);
        AddStep(prev, next, rcPlot, drawn, segments);
        prev = next;
    }
}

inline int ClampedColumn(std::int64_t v)
{
    return static_cast<int>(v < INT_MIN + 1 ? INT_MIN + 1 : (v > INT_MAX - 1 ? INT_MAX - 1 : v));
}

// The strip is the plot widened by nMargin columns on both sides: the columns beside the plot
// whose drawing may still reach into it.
template <class Point, class MapPoint, class MapColumn>
void WalkAscendingPoints(const Point* pPoints, int nCount, MapPoint mapPoint, MapColumn mapColumn,
                         const SRect& rcPlot, int nMargin, std::vector<QPoint>& drawn,
                         std::vector<XGSegment>& segments)
{
    WalkAscendingStrip(pPoints, nCount, mapPoint, mapColumn, rcPlot,
                       ClampedColumn(std::int64_t{rcPlot.left} - nMargin),
                       ClampedColumn(std::int64_t{rcPlot.right} + nMargin), drawn, segments);
}

// The outline of a series whose columns never decrease, walked backwards from its last point to
// its first, as a filled area closes over it, with each column's run of points cut to the run's
// two ends. Where the points of one column go up and down, the straight line between the ends
// crosses every pixel row as often, odd or even, as the run did, so an area filled by the
// odd-even rule covers the same pixels. Points outside the columns nLow..nHigh are left out but
// for the first and the last point and the nearest on each side: the straight line between them
// stays beside the strip and crosses each pixel row as often, odd or even, as the points it stands
// for did, so the area inside the strip is the same. Appends to outline.
template <class Point, class MapPoint, class MapColumn>
void AppendReversedColumnEnds(const Point* pPoints, int nCount, MapPoint mapPoint, MapColumn mapColumn,
                              int nLow, int nHigh, std::vector<QPoint>& outline)
{
    if (!pPoints || nCount <= 0)
        return;
    // First index of the first column after the strip, and of the column that holds the last
    // point before the strip.
    const int nAfter = FirstIndexAtColumn(pPoints, 0, nCount, nHigh + 1, mapColumn, nCount - 1);
    const int nInStrip = FirstIndexAtColumn(pPoints, 0, nAfter, nLow, mapColumn, 0);
    if (nAfter < nCount)
    {
        outline.push_back(mapPoint(pPoints[nCount - 1]));
        outline.push_back(mapPoint(pPoints[nAfter]));
    }
    int nRunEnd = nAfter;
    while (nRunEnd > nInStrip)
    {
        const int nColumn = mapColumn(pPoints[nRunEnd - 1]);
        const int nRunStart = FirstIndexAtColumn(pPoints, nInStrip, nRunEnd, nColumn, mapColumn, nRunEnd - 1);
        outline.push_back(mapPoint(pPoints[nRunEnd - 1]));
        outline.push_back(mapPoint(pPoints[nRunStart]));
        nRunEnd = nRunStart;
    }
    if (nInStrip > 0)
    {
        outline.push_back(mapPoint(pPoints[nInStrip - 1]));
        outline.push_back(mapPoint(pPoints[0]));
    }
}
} // namespace SerieWalk
