/*
 * Draws the resize frame of a chart element and switches it on and off. BeginSize gives the
 * tracker its style and rectangle and sets m_bSizing; the base draws nothing, so a derived Draw
 * has to test that flag and call the tracker.
 */
#include "chart/XGraphObject.h"

#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"

void CRectTracker::Draw(CDCEx* pDC) const
{
    const int n = m_nHandleSize;
    // With 6 pixel handles, a rectangle 10, 10, 110, 60 gets the outer frame 4, 4, 116, 66.
    // Without resizeOutside both are equal and the hatched strips have no area.
    const SRect rcOuter = (m_nStyle & resizeOutside) ? InflatedRect(m_rect, n, n) : m_rect;
    if (m_nStyle & hatchedBorder)
    {
        // The border between the rectangle and its outer frame, hatched in black: four strips.
        CPenSelector pen(RGB(0, 0, 0), 1, pDC, EPenStyle::Null);
        CBrushSelector brush(SBrush{false, RGB(0, 0, 0), 3}, pDC);
        const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
        // The top and bottom strips take the corners and the side strips only the height between,
        // so none overlap.
        const SRect strips[] = {
            {rcOuter.left, rcOuter.top, rcOuter.right, m_rect.top},
            {rcOuter.left, m_rect.bottom, rcOuter.right, rcOuter.bottom},
            {rcOuter.left, m_rect.top, m_rect.left, m_rect.bottom},
            {m_rect.right, m_rect.top, rcOuter.right, m_rect.bottom},
        };
        for (const SRect& rc : strips)
        {
            if (rc.IsEmpty())
                continue;
            const QPoint corners[] = {
                {rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
            pDC->Polygon(corners, 4);
        }
        pDC->SetBkMode(eOldMode);
    }
    if (m_nStyle & (solidLine | dottedLine))
    {
        CPenSelector pen(RGB(0, 0, 0), 1, pDC, (m_nStyle & dottedLine) ? EPenStyle::Dot : EPenStyle::Solid);
        CBrushSelector brush(SBrush::NullBrush(), pDC);
        pDC->RectangleRect(m_rect);
    }
    // Handles come last, to lie on top of the border.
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
    // Taking off n centres the handle itself: from 10 to 110 with n = 6 it starts at 57 and ends
    // at 63.
    const int midX = (m_rect.left + m_rect.right - n) / 2;
    const int midY = (m_rect.top + m_rect.bottom - n) / 2;
    const int ax[8] = {left, midX, right, right, right, midX, left, left};
    const int ay[8] = {top, top, top, midY, bottom, bottom, bottom, midY};
    // Wraps the index into the tables: 8 gives 0 and -1 gives 7.
    const int k = i & 7;
    return SRect::FromSize(ax[k], ay[k], n, n);
}

// A plain object draws nothing; each kind the chart shows (axis, series, label, notation) draws itself.
void CXGraphObject::Draw(CDCEx*) {}

void CXGraphObject::BeginSize()
{
    m_bSizing = true;
    m_Tracker.m_nStyle = CRectTracker::resizeOutside | CRectTracker::hatchedBorder;
    // This is a copy, so a later change of the element's rectangle does not move the frame.
    m_Tracker.m_rect = m_rect;
}

void CXGraphObject::EndSize()
{
    m_bSizing = false;
}
