/*
 * Draws the chart's point symbols into a square cell and picks one by number through a table of
 * functions. The filled shapes select a black outline and a fill for the length of one drawing
 * call; the cross has no area and uses a coloured pen instead. On a mono target the colour gives
 * way to black in both cases.
 */
#include "chart/Markers.h"

#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"

namespace
{

constexpr COLORREF kBlack = RGB(0, 0, 0);

COLORREF FillColour(COLORREF crColor, const CDCEx* pDC)
{
    return pDC->m_bMono ? kBlack : crColor;
}

// Outline pen and fill brush of the filled shapes; the outline is one pixel wide on the screen
// and as wide as the horizontal factor on a printer.
class COutlineAndFill
{
public:
    // The pen is selected before the brush, following the order of the members, and they are put
    // back in reverse.
    COutlineAndFill(COLORREF crColor, CDCEx* pDC)
        : m_pen(kBlack, 1, pDC), m_brush(SBrush::Solid(FillColour(crColor, pDC)), pDC)
    {
    }

private:
    CPenSelector m_pen;
    CBrushSelector m_brush;
};

void DrawFilledPolygon(const QPoint* points, int nCount, COLORREF crColor, CDCEx* pDC)
{
    // This needs a named object: an unnamed temporary would restore the old pen and brush before
    // the polygon is drawn.
    COutlineAndFill selected(crColor, pDC);
    pDC->Polygon(points, nCount);
}

} // namespace

void DrawMarkerSquare(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    COutlineAndFill selected(crColor, pDC);
    pDC->Rectangle(x, y, x + nSize, y + nSize);
}

void DrawMarkerCircle(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    COutlineAndFill selected(crColor, pDC);
    pDC->Ellipse(x, y, x + nSize, y + nSize);
}

void DrawMarkerCross(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    // The pen is solid, so its width of 2 is scaled when printing, like the outlines.
    CPenSelector pen(FillColour(crColor, pDC), 2, pDC);
    pDC->MoveTo(x, y);
    pDC->LineTo(x + nSize, y + nSize);
    pDC->MoveTo(x + nSize, y);
    pDC->LineTo(x, y + nSize);
}

void DrawMarkerDiamond(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    // Integer division rounds the middle down: at (0, 0) with size 7, h is 3 and the corners are
    // (3, 0), (7, 3), (3, 7) and (0, 3).
    const int h = nSize / 2;
    const QPoint points[] = {{x + h, y}, {x + nSize, y + h}, {x + h, y + nSize}, {x, y + h}};
    DrawFilledPolygon(points, 4, crColor, pDC);
}

void DrawMarkerTriangleLeft(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    const int h = nSize / 2;
    // The upright edge stands one unit inside the cell: at (0, 0) with size 8 the corners are (7,
    // 0), (0, 4) and (7, 8).
    const QPoint points[] = {{x + nSize - 1, y}, {x, y + h}, {x + nSize - 1, y + nSize}};
    DrawFilledPolygon(points, 3, crColor, pDC);
}

void DrawMarkerTriangleUp(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    const int h = nSize / 2;
    const QPoint points[] = {{x + h, y}, {x + nSize, y + nSize}, {x, y + nSize}};
    DrawFilledPolygon(points, 3, crColor, pDC);
}

void DrawMarkerTriangleRight(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    const int h = nSize / 2;
    const QPoint points[] = {{x, y}, {x + nSize, y + h}, {x, y + nSize}};
    DrawFilledPolygon(points, 3, crColor, pDC);
}

void DrawMarkerTriangleDown(int x, int y, int nSize, COLORREF crColor, bool, CDCEx* pDC)
{
    const int h = nSize / 2;
    const QPoint points[] = {{x, y}, {x + nSize, y}, {x + h, y + nSize}};
    DrawFilledPolygon(points, 3, crColor, pDC);
}

void DrawMarker(int nSymbol, int x, int y, int nSize, COLORREF crColor, CDCEx* pDC)
{
    // The table's index operator does not check its range, so the number is checked here first.
    if (nSymbol < 0 || nSymbol >= MARKER_COUNT)
        return;
    kMarkerTable[static_cast<size_t>(nSymbol)](x, y, nSize, crColor, false, pDC);
}
