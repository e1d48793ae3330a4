#include "chart/XGraphObject.h"

#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"

void CRectTracker::Draw(CDCEx* pDC) const
{
    const int n = m_nHandleSize;
    const SRect rcOuter = (m_nStyle & resizeOutside) ? InflatedRect(m_rect, n, n) : m_rect;
    if (m_nStyle & hatchedBorder)
    {
        // The border between the rectangle and its outer frame, drawn as a fine grey hatch.
        for (int y = rcOuter.top; y < rcOuter.bottom; ++y)
        {
            for (int x = rcOuter.left; x < rcOuter.right; ++x)
            {
                const bool bInside =
                    x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
                if (!bInside && (x + y) % 4 == 0)
                    pDC->FillSolidRect(x, y, 1, 1, RGB(0, 0, 0));
            }
        }
    }
    if (m_nStyle & (solidLine | dottedLine))
    {
        CPenSelector pen(RGB(0, 0, 0), 1, pDC, (m_nStyle & dottedLine) ? EPenStyle::Dot : EPenStyle::Solid);
        CBrushSelector brush(SBrush::NullBrush(), pDC);
        pDC->RectangleRect(m_rect);
    }
    if (m_nStyle & (resizeInside | resizeOutside))
    {
        for (int i = 0; i < 8; ++i)
            pDC->FillSolidRect(GetHandleRect(i), RGB(0, 0, 0));
    }
}

SRect CRectTracker::GetHandleRect(int i) const
{
    const int n = m_nHandleSize;
    const bool bOutside = (m_nStyle & resizeOutside) != 0;
    const int left = bOutside ? m_rect.left - n : m_rect.left;
    const int top = bOutside ? m_rect.top - n : m_rect.top;
    const int right = bOutside ? m_rect.right : m_rect.right - n;
    const int bottom = bOutside ? m_rect.bottom : m_rect.bottom - n;
    const int midX = (m_rect.left + m_rect.right - n) / 2;
    const int midY = (m_rect.top + m_rect.bottom - n) / 2;
    const int ax[8] = {left, midX, right, right, right, midX, left, left};
    const int ay[8] = {top, top, top, midY, bottom, bottom, bottom, midY};
    const int k = i & 7;
    return SRect::FromSize(ax[k], ay[k], n, n);
}

void CXGraphObject::Draw(CDCEx*) {}

void CXGraphObject::BeginSize()
{
    m_bSizing = true;
    m_Tracker.m_nStyle = CRectTracker::resizeOutside | CRectTracker::hatchedBorder;
    m_Tracker.m_rect = m_rect;
}

void CXGraphObject::EndSize()
{
    m_bSizing = false;
}
