#pragma once

#include "chart/ChartTypes.h"

class CDCEx;
class IXGraph;

// The resize frame of a chart element: a hatched border with eight handles drawn outside the
// rectangle.
class CRectTracker
{
public:
    enum EStyle : unsigned
    {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };

    SRect m_rect;
    unsigned m_nStyle = 0;
    // Width of the hatched border and edge of the handles, in pixels.
    int m_nHandleSize = 6;

    void Draw(CDCEx* pDC) const;
    // The rectangle of handle i (0..7 clockwise from the top-left corner).
    SRect GetHandleRect(int i) const;
};

// Base of everything on a chart that can be drawn, selected or edited: series, axes, labels and
// data notations.
class CXGraphObject
{
public:
    CXGraphObject() = default;
    virtual ~CXGraphObject() = default;
    CXGraphObject(const CXGraphObject&) = default;
    CXGraphObject& operator=(const CXGraphObject&) = default;

    // The base draws nothing.
    virtual void Draw(CDCEx* pDC);
    virtual void BeginEdit() {}
    virtual void EndEdit() {}
    // Shows the resize frame around the element's rectangle.
    virtual void BeginSize();
    virtual void EndSize();
    virtual void InvokeProperties() {}

    SRect m_rect;
    bool m_bSelected = false;
    bool m_bEditing = false;
    bool m_bMovable = false;
    bool m_bSizable = false;
    bool m_bSizing = false;
    bool m_bVisible = true;
    bool m_bEditable = true;
    COLORREF m_crColor = 0;
    IXGraph* m_pGraph = nullptr;
    CRectTracker m_Tracker;
};
