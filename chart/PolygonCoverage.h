#pragma once

// Which pixels an area filled by the odd-even rule covers, for a closed outline through whole
// pixels, by the rule of the picture's own rasteriser: a pixel row is crossed by each edge that
// spans the row's middle, at the edge's x there in 16.16 fixed point, rounded down to a column;
// a pixel is covered when an odd number of crossings lie at or left of its column.
//
// The rasteriser itself keeps a row's crossings in a tree that grows into a list when there are
// many of them, so an outline that crosses a row hundreds of times (the area between two noisy
// curves) costs it a quarter of a second; this walks each edge once and each row once.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

// One byte per pixel of rcClip, row by row: 1 where the area covers the pixel.
void OddEvenCoverage(const QPoint* pPoints, int nCount, const QRect& rcClip,
                     std::vector<std::uint8_t>& cover);
