#pragma once

#include "chart/ChartTypes.h"

#include <array>

class CDCEx;

// The chart's marker shapes. (x, y) is the top-left corner of the size x size cell; the flag has
// no effect. Filled shapes get a black outline and a fill of the colour (black on a mono target).
using PFN_MARKER = void (*)(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);

void DrawMarkerSquare(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerCircle(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerCross(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerDiamond(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerTriangleLeft(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerTriangleUp(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerTriangleRight(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);
void DrawMarkerTriangleDown(int x, int y, int nSize, COLORREF crColor, bool bFlag, CDCEx* pDC);

constexpr int MARKER_COUNT = 8;

// The marker table in the order series and axes number their symbols.
inline constexpr std::array<PFN_MARKER, MARKER_COUNT> kMarkerTable = {
    DrawMarkerSquare,       DrawMarkerCircle,     DrawMarkerCross,         DrawMarkerDiamond,
    DrawMarkerTriangleLeft, DrawMarkerTriangleUp, DrawMarkerTriangleRight, DrawMarkerTriangleDown,
};

// Draws symbol nSymbol of the table; a number outside the table draws nothing.
void DrawMarker(int nSymbol, int x, int y, int nSize, COLORREF crColor, CDCEx* pDC);
