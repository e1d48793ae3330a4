// The chart following the mouse and the keyboard: interaction modes, the hit test that selects
// axes, series, elements and legend lines, the drags of marker lines, data points and resize
// frames, and the notifications to the chart's owner.
#include "chart/XGraph.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace
{
bool Contains(const SRect& rc, const QPoint& pt)
{
    return pt.x() >= rc.left && pt.x() < rc.right && pt.y() >= rc.top && pt.y() < rc.bottom;
}

// Half the height of the band around a marker line that grabs it.
constexpr int kMarkerGrip = 10;
// How far from a drawn segment the mouse still hits the series.
constexpr int kSegmentSlack = 2;
constexpr int kSegmentHitWidth = 4;

// Which part of a resize frame lies under the point: a handle 0..7, 8 inside, -1 nothing.
int TrackerHit(const CRectTracker& tracker, const QPoint& pt)
{
    for (int i = 0; i < 8; ++i)
    {
        if (Contains(tracker.GetHandleRect(i), pt))
            return i;
    }
    return Contains(tracker.m_rect, pt) ? 8 : -1;
}

Qt::CursorShape TrackerCursor(int nHit)
{
    switch (nHit)
    {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeAllCursor;
    }
}
} // namespace

void CXGraph::Post(EXGNotification eMessage, int nParam, const PointMoveRecord& move)
{
    Q_EMIT Notify(SXGNotification{eMessage, nParam, move});
}

void CXGraph::HideCursorLabel()
{
    m_CursorLabel.m_bVisible = false;
}

// ---- modes ----

void CXGraph::OnResetMode()
{
    // The way back to plain selection stays open whatever the interaction flag says.
    HideCursorLabel();
    m_nInteraction = XG_MODE_NONE;
    UpdateCursorShape(m_ptMouse);
    Invalidate();
}

void CXGraph::OnZoomMode()
{
    if (!m_bInteraction)
        return;
    HideCursorLabel();
    m_rcZoom = SRect{};
    m_nInteraction = XG_MODE_ZOOM;
    UpdateCursorShape(m_ptMouse);
    Invalidate();
}

void CXGraph::OnPanMode()
{
    if (!m_bInteraction)
        return;
    HideCursorLabel();
    m_nInteraction = XG_MODE_PAN;
    // Panned ranges keep the steps they are given.
    for (CXGraphAxis& axis : m_aYAxes)
        axis.m_bAutoStep = false;
    for (CXGraphAxis& axis : m_aXAxes)
        axis.m_bAutoStep = false;
    UpdateCursorShape(m_ptMouse);
    Invalidate();
}

void CXGraph::OnCursorMode()
{
    if (!m_bInteraction)
        return;
    OnPanMode();
    ReleaseCursor();
    m_nSnapSerie = m_nCursorSerie;
    m_ptLastCursor = QPoint(-1, -1);
    m_nInteraction = XG_MODE_CURSOR;
    if (m_nCursorStyle & 4)
        m_CursorLabel.m_rect = SRect{m_rcPlot.left + 1, m_rcPlot.top, m_rcPlot.left + 150, m_rcPlot.top + 50};
    UpdateCursorShape(m_ptMouse);
    Invalidate();
}

void CXGraph::OnMeasureMode()
{
    if (!m_bInteraction)
        return;
    m_nInteraction = XG_MODE_MEASURE;
    m_rcMeasure = SRect{};
    UpdateCursorShape(m_ptMouse);
    Invalidate();
}

void CXGraph::OnEditMode()
{
    if (!m_bInteraction)
        return;
    m_nInteraction = XG_MODE_EDIT;
    UpdateCursorShape(m_ptMouse);
    Invalidate();
}

void CXGraph::OnObjectProperties()
{
    HitTestObjects(true, false);
}

void CXGraph::OnProperties()
{
    Post(XG_NOTIFY_PROPERTIES, 0);
}

bool CXGraph::OnCommand(int nId)
{
    switch (nId)
    {
    case ID_XG_RESET_MODE:
        OnResetMode();
        return true;
    case ID_XG_INSERT_LABEL:
        OnInsertLabel();
        return true;
    case ID_XG_ZOOM:
        OnZoomMode();
        return true;
    case ID_XG_AUTOSCALE:
        OnAutoScale();
        return true;
    case ID_XG_PAN:
        OnPanMode();
        return true;
    case ID_XG_OBJECT_PROPERTIES:
        OnObjectProperties();
        return true;
    case ID_XG_LINEAR_TREND:
        OnLinearTrend();
        return true;
    case ID_XG_CUBIC_TREND:
        OnCubicTrend();
        return true;
    case ID_XG_CURSOR:
        OnCursorMode();
        return true;
    case ID_XG_PROPERTIES:
        OnProperties();
        return true;
    case ID_XG_ZOOM_BACK:
        OnZoomBack();
        return true;
    case ID_XG_MEASURE:
        OnMeasureMode();
        return true;
    case ID_XG_EDIT:
        OnEditMode();
        return true;
    case ID_XG_PRINT:
        OnPrint();
        return true;
    default:
        return false;
    }
}

// ---- hit test ----

bool CXGraph::HitTestObjects(bool bDoubleClick, bool bTestOnly)
{
    if (!m_bInteraction)
        return false;
    if (bTestOnly)
        return HoverAt(m_ptMouse);
    ActOnPoint(m_ptMouse, bDoubleClick);
    return false;
}

// ---- what lies under a point ----

SRect CXGraph::MarkerGrip(const CXGraphAxis& axis, int nMarker, bool bY) const
{
    const int nPos = axis.ValueToPixelCoord(axis.m_aMarkers[static_cast<std::size_t>(nMarker)].fValue);
    return bY ? SRect{m_rcPlot.left, nPos - kMarkerGrip, m_rcPlot.right, nPos + kMarkerGrip}
              : SRect{nPos - kMarkerGrip, m_rcPlot.top, nPos + kMarkerGrip, m_rcPlot.bottom};
}

SGraphHit CXGraph::AxisHitAt(const QPoint& pt) const
{
    // Y axes first, then X axes; marker lines grip only in the plain mode and while no marker
    // line of their kind is dragged.
    for (const bool bY : {true, false})
    {
        const std::deque<CXGraphAxis>& axes = bY ? m_aYAxes : m_aXAxes;
        const int nDragMarker = bY ? m_nDragYMarker : m_nDragXMarker;
        const EAxisKind eKind = bY ? EAxisKind::Y : EAxisKind::X;
        for (int i = 0; i < static_cast<int>(axes.size()); ++i)
        {
            const CXGraphAxis& axis = axes[static_cast<std::size_t>(i)];
            if (m_nInteraction == XG_MODE_NONE && nDragMarker < 0)
                for (int m = 0; m < static_cast<int>(axis.m_aMarkers.size()); ++m)
                    if (Contains(MarkerGrip(axis, m, bY), pt))
                        return {EGraphHitKind::MarkerLine, eKind, i, m};
            if (Contains(axis.m_rect, pt))
                return {EGraphHitKind::Axis, eKind, i, -1};
        }
    }
    return {};
}

int CXGraph::SerieUnder(const QPoint& pt) const
{
    for (int i = 0; i < GetSerieCount(); ++i)
    {
        const CXGraphDataSerie& serie = m_aSeries[static_cast<std::size_t>(i)];
        if (!serie.m_bVisible)
            continue;
        const bool bNear = serie.ForEachSegment(
            [&pt](const XGSegment& seg)
            {
                const SRect rcBox{std::min(seg.x1, seg.x2) - kSegmentSlack,
                                  std::min(seg.y1, seg.y2) - kSegmentSlack,
                                  std::max(seg.x1, seg.x2) + kSegmentSlack + 1,
                                  std::max(seg.y1, seg.y2) + kSegmentSlack + 1};
                return Contains(rcBox, pt) &&
                       IsPointNearSegment(seg.x1, seg.y1, seg.x2, seg.y2, pt.x(), pt.y(), kSegmentHitWidth);
            });
        if (bNear)
            return i;
    }
    return -1;
}

SGraphHit CXGraph::PlotHitAt(const QPoint& pt) const
{
    for (int i = 0; i < static_cast<int>(m_Objects.size()); ++i)
    {
        const CXGraphObject* pObject = m_Objects[static_cast<std::size_t>(i)];
        if (pObject->m_bVisible && Contains(pObject->m_rect, pt))
            return {EGraphHitKind::Object, EAxisKind::X, i, -1};
    }
    if (const int nSerie = SerieUnder(pt); nSerie >= 0)
        return {EGraphHitKind::Serie, EAxisKind::X, nSerie, -1};
    for (int i = 0; i < static_cast<int>(m_aLegendHits.size()); ++i)
        if (Contains(m_aLegendHits[static_cast<std::size_t>(i)].rc, pt))
            return {EGraphHitKind::LegendLine, EAxisKind::X, i, -1};
    return {};
}

SGraphHit CXGraph::HitAt(const QPoint& pt) const
{
    const SGraphHit hit = AxisHitAt(pt);
    return hit.eKind != EGraphHitKind::None ? hit : PlotHitAt(pt);
}

// ---- acting on it ----

// The marker lines of one axis under the mouse: a right click deletes, the left button grabs and
// drags, its release lets go. On hover (bHover) with no button down and nothing dragged, it only
// reports whether a grip band lies under the mouse.
bool CXGraph::WalkMarkers(CXGraphAxis& axis, bool bY, int& nDragMarker, const QPoint& pt, bool bHover)
{
    for (int m = 0; m < static_cast<int>(axis.m_aMarkers.size()); ++m)
    {
        SRect rcBand;
        if (nDragMarker < 0)
            rcBand = MarkerGrip(axis, m, bY);
        const bool bInBand = Contains(rcBand, pt);
        if (bHover && nDragMarker < 0 && !m_bLButtonDown)
        {
            if (bInBand)
                return true;
            continue;
        }
        if (m_bRButtonDown && bInBand)
        {
            axis.DeleteMarker(m);
            --m;
            Invalidate();
            continue;
        }
        if (m_bLButtonDown)
        {
            if (nDragMarker < 0 && bInBand)
                nDragMarker = m;
            // An axis with fewer marker lines than the dragged index keeps its own.
            if (nDragMarker >= 0 && nDragMarker < static_cast<int>(axis.m_aMarkers.size()))
            {
                axis.m_aMarkers[static_cast<std::size_t>(nDragMarker)].fValue =
                    axis.PixelToValue(bY ? pt.y() : pt.x());
                Invalidate();
            }
        }
        else
        {
            nDragMarker = -1;
        }
    }
    return false;
}

// A move while a marker line is grabbed (or the left button is down) drags it, axis by axis until
// the mouse is found over an axis or a grip band.
bool CXGraph::FollowMarkerDrag(const QPoint& pt)
{
    for (const bool bY : {true, false})
    {
        std::deque<CXGraphAxis>& axes = bY ? m_aYAxes : m_aXAxes;
        int& nDragMarker = bY ? m_nDragYMarker : m_nDragXMarker;
        for (CXGraphAxis& axis : axes)
        {
            if (WalkMarkers(axis, bY, nDragMarker, pt, true))
                return true;
            if (Contains(axis.m_rect, pt))
                return true;
        }
    }
    return false;
}

bool CXGraph::HoverAt(const QPoint& pt)
{
    SGraphHit hit;
    if (m_nInteraction == XG_MODE_NONE && (m_bLButtonDown || m_nDragYMarker >= 0 || m_nDragXMarker >= 0))
    {
        if (FollowMarkerDrag(pt))
            return true;
        hit = PlotHitAt(pt);
    }
    else
        hit = HitAt(pt);
    if (hit.eKind == EGraphHitKind::MarkerLine || hit.eKind == EGraphHitKind::Axis ||
        hit.eKind == EGraphHitKind::Object)
        return true;

    // The owner hears which series the mouse is over, and that it left the ones before it.
    for (int i = 0; i < GetSerieCount(); ++i)
    {
        if (!GetSerie(i).m_bVisible)
            continue;
        if (hit.eKind == EGraphHitKind::Serie && hit.nIndex == i)
        {
            Post(WM_XG_SERIE_HOVER, i);
            return true;
        }
        Post(WM_XG_SERIE_HOVER, -1);
    }
    DragEditedPoint(pt);
    return hit.eKind == EGraphHitKind::LegendLine;
}

void CXGraph::ActOnPoint(const QPoint& pt, bool bDoubleClick)
{
    bool bHit = ActOnAxes(pt, bDoubleClick);
    const bool bTestSeries = ActOnObjects(pt, bDoubleClick, bHit);

    m_nSelectedSerie = -1;
    if (!m_bLButtonDown)
    {
        m_nDragSerie = -1;
        m_nDragPoint = -1;
    }
    // Only the first series under the point is selected, and none when an axis or an element
    // took the click.
    const int nSerie = bTestSeries && !bHit ? SerieUnder(pt) : -1;
    for (int i = 0; i < GetSerieCount(); ++i)
    {
        CXGraphDataSerie& serie = GetSerie(i);
        if (!serie.m_bVisible)
            continue;
        serie.m_bSelected = false;
        if (i == nSerie)
        {
            SelectSerieAt(i, pt, bDoubleClick);
            bHit = true;
        }
    }

    DragEditedPoint(pt);

    // Legend lines, when nothing else was hit.
    if (!bHit)
        ActOnLegend(pt, bDoubleClick);
}

// Axes with their marker lines, Y axes first: the axis under the point is selected and its owner
// told; a selected axis clicked beside gets a marker line there. True when an axis was hit.
bool CXGraph::ActOnAxes(const QPoint& pt, bool bDoubleClick)
{
    bool bHit = false;
    for (const bool bY : {true, false})
    {
        std::deque<CXGraphAxis>& axes = bY ? m_aYAxes : m_aXAxes;
        int& nDragMarker = bY ? m_nDragYMarker : m_nDragXMarker;
        for (int i = 0; i < static_cast<int>(axes.size()); ++i)
        {
            CXGraphAxis& axis = axes[static_cast<std::size_t>(i)];
            if (m_nInteraction == XG_MODE_NONE)
                WalkMarkers(axis, bY, nDragMarker, pt, false);
            const bool bUnder = Contains(axis.m_rect, pt);
            if (m_nInteraction == XG_MODE_NONE && axis.m_bSelected && !bUnder)
                axis.AddMarker(static_cast<int>(axis.m_aMarkers.size()),
                               axis.PixelToValue(bY ? pt.y() : pt.x()), 0, EPenStyle::Solid);
            axis.m_bSelected = bUnder;
            if (!bUnder)
                continue;
            if (bY)
            {
                bHit = true;
                Post(bDoubleClick ? WM_XG_YAXIS_DBLCLK : WM_XG_YAXIS_CLICKED, i);
            }
            else if (!bHit)
            {
                bHit = true;
                Post(bDoubleClick ? WM_XG_XAXIS_DBLCLK : WM_XG_XAXIS_CLICKED, i);
            }
        }
    }
    return bHit;
}

// Labels and notations: the one under the point is selected, edited on a double click and gets
// the resize frame; the others end their editing and sizing. False when one took the click, so
// the series are not tried.
bool CXGraph::ActOnObjects(const QPoint& pt, bool bDoubleClick, bool& rbHit)
{
    bool bTestSeries = true;
    for (CXGraphObject* pObject : m_Objects)
    {
        const bool bUnder = pObject->m_bVisible && Contains(pObject->m_rect, pt);
        pObject->m_bSelected = bUnder;
        if (bUnder)
        {
            if (bDoubleClick)
            {
                rbHit = true;
                bTestSeries = false;
                pObject->BeginEdit();
            }
            if (!pObject->m_bEditing && !m_pActiveTracker)
            {
                rbHit = true;
                pObject->BeginSize();
                bTestSeries = false;
                m_pActiveTracker = &pObject->m_Tracker;
            }
        }
        else
        {
            if (pObject->m_bEditing)
                pObject->EndEdit();
            if (pObject->m_bSizing)
            {
                m_pActiveTracker = nullptr;
                pObject->EndSize();
            }
        }
    }
    return bTestSeries;
}

// The series under the point is selected, its owner told, and its point there becomes the one a
// drag in edit mode moves.
void CXGraph::SelectSerieAt(int nSerie, const QPoint& pt, bool bDoubleClick)
{
    CXGraphDataSerie& serie = GetSerie(nSerie);
    Post(bDoubleClick ? WM_XG_SERIE_DBLCLK : WM_XG_SERIE_CLICKED, nSerie);
    m_nSelectedSerie = nSerie;
    if (m_nDragPoint < 0)
    {
        m_nDragSerie = nSerie;
        int nPoint = 0;
        if (CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, serie.m_nXAxis))
            pXAxis->GetIndexByXVal(nPoint, pXAxis->PixelToValue(pt.x() - serie.m_nMarkerSize / 2), nSerie);
        m_nDragPoint = nPoint;
    }
    serie.m_bSelected = true;
}

// A dragged data point follows the mouse row in edit mode.
void CXGraph::DragEditedPoint(const QPoint& pt)
{
    m_bShowEditValue = false;
    if (m_nInteraction == XG_MODE_EDIT && m_bLButtonDown && SerieIndexValid(m_nDragSerie) &&
        m_nDragPoint >= 0 && m_nDragPoint < GetSerie(m_nDragSerie).GetCount())
    {
        CXGraphDataSerie& serie = GetSerie(m_nDragSerie);
        if (CXGraphAxis* pYAxis = GetAxis(EAxisKind::Y, serie.m_nYAxis))
        {
            PointMoveRecord move;
            move.nSerie = m_nDragSerie;
            move.nPoint = m_nDragPoint;
            move.fOldY = serie.GetY(m_nDragPoint);
            move.fNewY = pYAxis->PixelToValue(pt.y());
            Post(WM_XG_POINT_MOVED, m_nDragSerie, move);
            // The points are the caller's buffer, lent for drawing and for this edit.
            const_cast<TDataPoint*>(serie.GetPoints())[m_nDragPoint].fY = move.fNewY;
            serie.PointsChanged();
            m_fEditValue = move.fNewY;
            m_bShowEditValue = true;
            Invalidate();
        }
    }
}

// The legend line under the point selects its series, the lines before it deselect theirs; a
// double click on no line is a double click on the background.
void CXGraph::ActOnLegend(const QPoint& pt, bool bDoubleClick)
{
    bool bLegendHit = false;
    for (const LegendHit& line : m_aLegendHits)
    {
        const bool bUnder = Contains(line.rc, pt);
        const int nSerie = GetSerieIndex(line.pSerie);
        if (SerieIndexValid(nSerie))
            GetSerie(nSerie).m_bSelected = bUnder;
        if (bUnder)
        {
            bLegendHit = true;
            break;
        }
    }
    if (!bLegendHit && bDoubleClick && m_bInteraction)
        Post(WM_XG_BACKGROUND_DBLCLK, 0);
}

// ---- mouse ----

void CXGraph::OnLButtonDown(const QPoint& pt)
{
    setFocus(Qt::MouseFocusReason);
    // The hit test works on the last mouse point, and a button may come without a move before
    // it; in cursor mode that point is the cursor's, snapped to its series.
    if (m_nInteraction != XG_MODE_CURSOR)
        m_ptMouse = pt;
    m_ptDown = pt;
    if (m_nInteraction == XG_MODE_MEASURE)
    {
        QPoint ptSnapped = pt;
        SnapPoint(ptSnapped);
        m_ptDown = ptSnapped;
    }
    m_bLButtonDown = true;
    m_pObjectAtDown = ObjectUnder(pt);
    TrackerPress(pt);
}

CXGraphObject* CXGraph::ObjectUnder(const QPoint& pt) const
{
    // The last one drawn is on top. Hidden elements (the cursor label outside cursor mode, a
    // hidden tip) are not under the mouse.
    CXGraphObject* pUnder = nullptr;
    for (CXGraphObject* pObject : m_Objects)
    {
        if (pObject->m_bVisible && Contains(pObject->m_rect, pt))
            pUnder = pObject;
    }
    return pUnder;
}

void CXGraph::SelectInCursorMode(const QPoint& pt)
{
    // The cursor's point is snapped to its curve; a click on a note, a label or the value box is
    // a click on that element, where the mouse is.
    if (ObjectUnder(pt) == nullptr)
        HitTestObjects(false, false);
    else if (m_bInteraction)
        ActOnPoint(pt, false);
}

void CXGraph::OnLButtonUp(const QPoint& pt)
{
    if (!m_bLButtonDown)
        return;
    m_ptUp = pt;
    m_ptPanAnchor = QPoint(0, 0);
    m_bLButtonDown = false;
    if (m_nInteraction != XG_MODE_CURSOR)
        m_ptMouse = pt;
    switch (m_nInteraction)
    {
    case XG_MODE_MEASURE:
    {
        QPoint ptSnapped = pt;
        SnapPoint(ptSnapped);
        m_ptMouse = ptSnapped;
        m_aMeasures.push_back(m_PendingMeasure);
        break;
    }
    case XG_MODE_CURSOR:
        SelectInCursorMode(pt);
        // A click on an element selects it; a note is added only on the plot itself.
        if (ObjectUnder(pt) == nullptr && SerieIndexValid(m_nSnapSerie))
        {
            const CXGraphDataSerie& serie = GetSerie(m_nSnapSerie);
            if (const CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, serie.m_nXAxis))
            {
                int nPoint = 0;
                pXAxis->GetIndexByXVal(nPoint, m_fCursorX, m_nSnapSerie);
                InsertDataNotation(m_nSnapSerie, nPoint);
            }
        }
        break;
    case XG_MODE_ZOOM:
        // The rectangle reaches to where the button came up.
        m_ptMouse = pt;
        UpdateZoomRect();
        ZoomToRect();
        break;
    case XG_MODE_NONE:
    case XG_MODE_EDIT:
    default:
        HitTestObjects(false, false);
        break;
    }
    Invalidate();
}

void CXGraph::OnLButtonDblClk(const QPoint& /*pt*/)
{
    if (m_nInteraction != XG_MODE_NONE)
        return;
    m_pActiveTracker = nullptr;
    HitTestObjects(true, false);
}

void CXGraph::OnRButtonDown(const QPoint& pt)
{
    m_bRButtonDown = true;
    if (m_nInteraction != XG_MODE_CURSOR)
        m_ptMouse = pt;
}

void CXGraph::OnRButtonUp(const QPoint& pt)
{
    if (m_nInteraction != XG_MODE_CURSOR)
        m_ptMouse = pt;
    if (m_nInteraction == XG_MODE_CURSOR)
        SelectInCursorMode(pt);
    else
        HitTestObjects(false, false);
    m_bRButtonDown = false;
    // A right drag in cursor mode pans; the next one starts from its own first point.
    m_ptPanAnchor = QPoint(0, 0);
    if (m_nInteraction == XG_MODE_CURSOR)
    {
        m_ptLastCursor = QPoint(-1, -1);
        RedrawOverlay();
    }
    if (m_pObjectAtDown && Contains(m_pObjectAtDown->m_rect, pt))
        m_pObjectAtDown->InvokeProperties();
    else
        Post(WM_XG_CONTEXT_MENU, 0);
}

void CXGraph::OnMouseMove(const QPoint& pt, bool bLeftDown, bool bRightDown)
{
    m_bLButtonDown = bLeftDown;
    m_bRButtonDown = bRightDown;
    QPoint ptMouse = pt;
    if (m_nInteraction == XG_MODE_MEASURE && m_bLButtonDown)
        SnapPoint(ptMouse);
    m_ptMouse = ptMouse;

    if (m_nInteraction == XG_MODE_CURSOR)
    {
        m_bCursorDrawing = true;
        ReleaseCursor();
        ReadCursor();
        RedrawOverlay();
        m_bCursorDrawing = false;
        Post(WM_XG_CURSOR_MOVED, 0);
    }

    m_bOverObject = HitTestObjects(false, m_nInteraction != XG_MODE_EDIT);

    const bool bPanning = (m_nInteraction == XG_MODE_PAN && m_bLButtonDown) ||
                          (m_nInteraction == XG_MODE_CURSOR && m_bRButtonDown);
    if (bPanning && Contains(m_rcPlot, pt))
    {
        if (m_ptPanAnchor == QPoint(0, 0))
            m_ptPanAnchor = pt;
        else
            PanAxes(pt.x(), pt.y());
    }

    if (m_bLButtonDown && m_nInteraction == XG_MODE_ZOOM)
    {
        UpdateZoomRect();
        RedrawOverlay();
    }
    else if (m_bLButtonDown && m_nInteraction == XG_MODE_MEASURE)
    {
        RedrawOverlay();
    }
    UpdateCursorShape(pt);
}

void CXGraph::UpdateCursorShape(const QPoint& pt)
{
    if (m_pActiveTracker)
    {
        const int nHit = TrackerHit(*m_pActiveTracker, pt);
        if (nHit >= 0)
        {
            setCursor(TrackerCursor(nHit));
            return;
        }
    }
    switch (m_nInteraction)
    {
    case XG_MODE_ZOOM:
    case XG_MODE_CURSOR:
        setCursor(Qt::CrossCursor);
        return;
    case XG_MODE_PAN:
        setCursor(Qt::SizeAllCursor);
        return;
    case XG_MODE_NONE:
        if (m_bOverObject)
        {
            setCursor(Qt::PointingHandCursor);
            return;
        }
        break;
    case XG_MODE_EDIT:
        if (m_nSelectedSerie != -1)
        {
            setCursor(Qt::SizeVerCursor);
            return;
        }
        break;
    default:
        break;
    }
    unsetCursor();
}

// ---- resize frames ----

bool CXGraph::TrackerPress(const QPoint& pt)
{
    for (CXGraphObject* pObject : m_Objects)
    {
        if (!pObject->m_bSizing)
            continue;
        const int nHit = TrackerHit(pObject->m_Tracker, pt);
        if (nHit < 0)
            continue;
        m_pTracking = pObject;
        m_nTrackHandle = nHit;
        m_ptTrackStart = pt;
        m_rcTrackStart = pObject->m_Tracker.m_rect;
        return true;
    }
    return false;
}

void CXGraph::TrackerMove(const QPoint& pt)
{
    if (!m_pTracking)
        return;
    const int dx = pt.x() - m_ptTrackStart.x();
    const int dy = pt.y() - m_ptTrackStart.y();
    SRect rc = m_rcTrackStart;
    switch (m_nTrackHandle)
    {
    case 8:
        rc = SRect{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
        break;
    default:
    {
        const int k = m_nTrackHandle;
        if (k == 0 || k == 6 || k == 7)
            rc.left += dx;
        if (k == 2 || k == 3 || k == 4)
            rc.right += dx;
        if (k == 0 || k == 1 || k == 2)
            rc.top += dy;
        if (k == 4 || k == 5 || k == 6)
            rc.bottom += dy;
        break;
    }
    }
    // The frame stays inside the chart window and never turns inside out.
    if (rc.right < rc.left)
        std::swap(rc.left, rc.right);
    if (rc.bottom < rc.top)
        std::swap(rc.top, rc.bottom);
    const int w = rc.Width();
    const int h = rc.Height();
    rc.left = std::clamp(rc.left, 0, std::max(0, width() - w));
    rc.top = std::clamp(rc.top, 0, std::max(0, height() - h));
    rc.right = rc.left + std::min(w, width());
    rc.bottom = rc.top + std::min(h, height());
    m_pTracking->m_Tracker.m_rect = rc;
    RedrawOverlay();
}

void CXGraph::TrackerRelease(const QPoint& pt)
{
    TrackerMove(pt);
    CXGraphObject* pObject = m_pTracking;
    m_pTracking = nullptr;
    const SRect rc = pObject->m_Tracker.m_rect;
    if (rc != m_rcTrackStart && pObject->m_bMovable && pObject->m_bSizable)
        pObject->m_rect = rc;
    else
        pObject->m_Tracker.m_rect = pObject->m_rect;
    RedrawOverlay();
}

bool CXGraph::OnDeleteKey()
{
    CXGraphObject* pObject = m_pObjectAtDown;
    if (!pObject || !pObject->m_bSizing || pObject == &m_CursorLabel)
        return false;
    if (m_pActiveTracker == &pObject->m_Tracker)
        m_pActiveTracker = nullptr;
    if (m_pTracking == pObject)
        m_pTracking = nullptr;
    m_pObjectAtDown = nullptr;
    m_pActiveTracker = nullptr;
    const bool bDeleted = DeleteObject(pObject);
    Invalidate();
    return bDeleted;
}

// ---- Qt events ----

void CXGraph::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonDown(pt);
    else if (pEvent->button() == Qt::RightButton)
        OnRButtonDown(pt);
    QWidget::mousePressEvent(pEvent);
}

void CXGraph::mouseReleaseEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton)
    {
        // A resize frame that followed the mouse takes the release for itself.
        if (m_pTracking)
        {
            TrackerRelease(pt);
            m_bLButtonDown = false;
        }
        else
        {
            OnLButtonUp(pt);
        }
    }
    else if (pEvent->button() == Qt::RightButton)
    {
        OnRButtonUp(pt);
    }
    QWidget::mouseReleaseEvent(pEvent);
}

void CXGraph::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonDblClk(pEvent->position().toPoint());
    else if (pEvent->button() == Qt::RightButton)
        OnRButtonDown(pEvent->position().toPoint());
    QWidget::mouseDoubleClickEvent(pEvent);
}

void CXGraph::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (m_pTracking && (pEvent->buttons() & Qt::LeftButton))
        TrackerMove(pt);
    else
        OnMouseMove(pt, (pEvent->buttons() & Qt::LeftButton) != 0,
                    (pEvent->buttons() & Qt::RightButton) != 0);
    QWidget::mouseMoveEvent(pEvent);
}

void CXGraph::wheelEvent(QWheelEvent* pEvent)
{
    // Some platforms turn a wheel with Shift held into a sideways turn.
    const QPoint delta = pEvent->angleDelta();
    const int nDelta = delta.y() != 0 ? delta.y() : delta.x();
    OnMouseWheel((pEvent->modifiers() & Qt::ShiftModifier) != 0, nDelta);
    pEvent->accept();
}

void CXGraph::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Delete)
        OnDeleteKey();
    QWidget::keyPressEvent(pEvent);
}

void CXGraph::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Delete)
        OnDeleteKey();
    else if (!pEvent->isAutoRepeat()) // a held key is let go once
        OnKeyUp(pEvent->key(), (pEvent->modifiers() & Qt::KeypadModifier) != 0);
    QWidget::keyReleaseEvent(pEvent);
}
