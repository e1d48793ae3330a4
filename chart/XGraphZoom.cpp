// The chart's view tools: zooming to a dragged rectangle with a zoom history per axis, zooming
// back, the full range, panning, scrolling with the wheel and the keys, the data cursor with its
// value box, and measuring between two data points.
#include "chart/XGraph.h"

#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"
#include "chart/Markers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGuideGrey = RGB(200, 200, 200);
constexpr COLORREF kZoomFill = 0xFF9696;
// A zoom rectangle narrower or lower than this is taken for a slip of the hand.
constexpr int kMinZoomPixels = 15;
constexpr int kArrowSize = 6;

SRect Normalised(const QPoint& a, const QPoint& b)
{
    return SRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                 std::max(a.y(), b.y())};
}

SRect Clipped(const SRect& rc, const SRect& rcClip)
{
    return SRect{std::max(rc.left, rcClip.left), std::max(rc.top, rcClip.top),
                 std::min(rc.right, rcClip.right), std::min(rc.bottom, rcClip.bottom)};
}

// A display format as one line: the line breaks a time format may hold become blanks.
QString OneLine(QString strFormat)
{
    strFormat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    strFormat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return strFormat;
}

// The value as an axis writes it in its display format: a date on a time axis, else a number
// with the format's own decimals (a zoomed step does not add any). The format is the user's; it
// is only ever used for the one value.
QString AxisText(const CXGraphAxis& axis, double fValue, bool bAsDate)
{
    if (bAsDate)
        return ChartTime::FormatDateTime(OneLine(axis.m_strDisplayFormat), fValue);
    return axis.FormatReading(fValue);
}

// Nearest point of the series to x (through its X axis' search) and that point's Y.
double SerieYAt(CXGraph& graph, int nSerie, double fX, int* pIndex = nullptr)
{
    CXGraphDataSerie& serie = graph.GetSerie(nSerie);
    int nIndex = 0;
    if (CXGraphAxis* pXAxis = graph.GetAxis(EAxisKind::X, serie.m_nXAxis))
        pXAxis->GetIndexByXVal(nIndex, fX, nSerie);
    if (pIndex)
        *pIndex = nIndex;
    return serie.GetY(nIndex);
}
} // namespace

// ---- zoom ----

void CXGraph::UpdateZoomRect()
{
    m_rcZoom = Clipped(Normalised(m_ptDown, m_ptMouse), m_rcPlot);
}

void CXGraph::ZoomToRect()
{
    if (m_rcZoom.Width() < kMinZoomPixels || m_rcZoom.Height() < kMinZoomPixels)
        return;
    ReleaseCursor();
    for (CXGraphAxis& axis : m_aYAxes)
    {
        const double fLow = axis.PixelToValue(std::min(m_rcZoom.bottom, m_rcPlot.bottom));
        const double fHigh = axis.PixelToValue(std::max(m_rcZoom.top, m_rcPlot.top));
        if (fHigh - fLow == 0.0)
            continue;
        axis.m_ZoomHistory.push_back(SZoomRange{axis.m_fCurMin, axis.m_fCurMax});
        axis.SetCurrentRange(fLow, fHigh);
        axis.AutoStep();
    }
    for (CXGraphAxis& axis : m_aXAxes)
    {
        const double fLow = axis.PixelToValue(std::max(m_rcZoom.left, m_rcPlot.left));
        const double fHigh = axis.PixelToValue(std::min(m_rcZoom.right, m_rcPlot.right));
        if (fHigh - fLow == 0.0)
            continue;
        axis.m_ZoomHistory.push_back(SZoomRange{axis.m_fCurMin, axis.m_fCurMax});
        axis.SetCurrentRange(fLow, fHigh);
        axis.AutoStep();
    }
    Post(WM_XG_ZOOM_CHANGED, 0);
    m_rcZoom = SRect{};
}

void CXGraph::OnZoomBack()
{
    ReleaseCursor();
    for (auto* pAxes : {&m_aYAxes, &m_aXAxes})
    {
        for (CXGraphAxis& axis : *pAxes)
        {
            if (axis.m_ZoomHistory.empty())
                continue;
            const SZoomRange range = axis.m_ZoomHistory.back();
            axis.m_ZoomHistory.pop_back();
            axis.SetCurrentRange(range.fMin, range.fMax);
            axis.AutoStep();
        }
    }
    Post(WM_XG_ZOOM_CHANGED, 0);
    m_rcZoom = SRect{};
    Invalidate();
}

void CXGraph::OnAutoScale()
{
    if (!m_bInteraction)
        return;
    HideCursorLabel();
    ReleaseCursor();
    for (CXGraphAxis& axis : m_aYAxes)
        axis.ResetRange();
    for (CXGraphAxis& axis : m_aXAxes)
        axis.ResetRange();
    Invalidate();
}

void CXGraph::DrawZoomRect(CDCEx* pDC)
{
    UpdateZoomRect();
    // The kept picture is whole under every paint, so the rectangle is always filled.
    const COLORREF crOldBk = pDC->SetBkColor(m_crPlotArea);
    const ERop2 eOldRop = pDC->SetROP2(ERop2::NotXorPen);
    {
        CPenSelector pen(kBlack, 1, pDC, EPenStyle::Null);
        CBrushSelector brush(SBrush::Solid(kZoomFill), pDC);
        pDC->RectangleRect(m_rcZoom);
    }
    pDC->SetROP2(eOldRop);
    pDC->SetBkColor(crOldBk);
    pDC->DrawFocusRect(m_rcZoom);
}

// ---- pan, wheel, keys ----

void CXGraph::PanAxes(int x, int y)
{
    ReleaseCursor();
    for (CXGraphAxis& axis : m_aYAxes)
    {
        const double d = axis.PixelToValue(y) - axis.PixelToValue(m_ptPanAnchor.y());
        axis.SetCurrentRange(axis.m_fCurMin - d, axis.m_fCurMax - d, 0.0);
    }
    for (CXGraphAxis& axis : m_aXAxes)
    {
        const double d = axis.PixelToValue(x) - axis.PixelToValue(m_ptPanAnchor.x());
        axis.SetCurrentRange(axis.m_fCurMin - d, axis.m_fCurMax - d, 0.0);
    }
    m_ptPanAnchor = QPoint(x, y);
    update();
}

bool CXGraph::OnMouseWheel(bool bShift, int nDelta)
{
    ReleaseCursor();
    for (CXGraphAxis& axis : bShift ? m_aYAxes : m_aXAxes)
    {
        axis.m_bAutoStep = false;
        const double d = (axis.m_fCurMax - axis.m_fCurMin) / 10.0;
        const double fShift = nDelta >= 0 ? d : -d;
        axis.SetCurrentRange(axis.m_fCurMin + fShift, axis.m_fCurMax + fShift, 0.0);
    }
    update();
    return true;
}

bool CXGraph::OnKeyUp(int nKey, bool bKeypad)
{
    // Moves every axis of the list by a tenth of its span (fSign gives the direction).
    const auto shift = [](std::deque<CXGraphAxis>& axes, double fSign)
    {
        for (CXGraphAxis& axis : axes)
        {
            const double d = (axis.m_fCurMax - axis.m_fCurMin) / 10.0 * fSign;
            axis.SetCurrentRange(axis.m_fCurMin + d, axis.m_fCurMax + d, 0.0);
        }
    };
    // Narrows (+1) or widens (-1) every axis of the list by a tenth of its span at each end.
    const auto narrow = [](std::deque<CXGraphAxis>& axes, double fSign)
    {
        for (CXGraphAxis& axis : axes)
        {
            const double d = (axis.m_fCurMax - axis.m_fCurMin) / 10.0 * fSign;
            axis.SetCurrentRange(axis.m_fCurMin + d, axis.m_fCurMax - d, 0.0);
        }
    };
    const bool bCursor = m_nInteraction == XG_MODE_CURSOR;
    switch (nKey)
    {
    case Qt::Key_Home:
        for (CXGraphAxis& axis : m_aXAxes)
            axis.ResetRange();
        for (CXGraphAxis& axis : m_aYAxes)
            axis.ResetRange();
        break;
    case Qt::Key_Left:
        if (bCursor)
            m_ptMouse.rx() -= 1;
        else
            shift(m_aXAxes, 1.0);
        break;
    case Qt::Key_Right:
        if (bCursor)
            m_ptMouse.rx() += 1;
        else
            shift(m_aXAxes, -1.0);
        break;
    case Qt::Key_Up:
        if (bCursor)
            m_ptMouse.ry() -= 1;
        else
            shift(m_aYAxes, -1.0);
        break;
    case Qt::Key_Down:
        if (bCursor)
            m_ptMouse.ry() += 1;
        else
            shift(m_aYAxes, 1.0);
        break;
    case Qt::Key_Plus:
        if (!bKeypad)
            return false;
        narrow(m_aXAxes, 1.0);
        narrow(m_aYAxes, 1.0);
        break;
    case Qt::Key_Minus:
        if (!bKeypad)
            return false;
        narrow(m_aXAxes, -1.0);
        narrow(m_aYAxes, -1.0);
        break;
    default:
        return false;
    }
    // The cursor stays at its place on the window, which now reads other values.
    ReleaseCursor();
    Invalidate();
    return true;
}

// ---- cursor ----

void CXGraph::UpdateCursorPosition()
{
    m_nSnapSerie = -1;
    // The row of the nearest point of series j in the cursor's column; false without its axes.
    const auto place = [this](int j, int& nRow)
    {
        CXGraphDataSerie& serie = GetSerie(j);
        CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, serie.m_nXAxis);
        CXGraphAxis* pYAxis = GetAxis(EAxisKind::Y, serie.m_nYAxis);
        if (!pXAxis || !pYAxis)
            return false;
        m_fCursorX = pXAxis->PixelToValue(m_ptMouse.x());
        m_fCursorY = SerieYAt(*this, j, m_fCursorX);
        nRow = pYAxis->ValueToPixelCoord(m_fCursorY);
        return true;
    };
    int nRow = 0;
    if (m_nCursorSerie != -1)
    {
        // A cursor bound to its series follows that series' curve.
        if (SerieIndexValid(m_nCursorSerie) && place(m_nCursorSerie, nRow))
        {
            m_nSnapSerie = m_nCursorSerie;
            m_ptMouse.setY(nRow);
        }
        return;
    }
    if (!m_bCursorSnap)
        return;
    for (int j = 0; j < GetSerieCount(); ++j)
    {
        // A curve that is not drawn cannot be what the user points at; its reading would reach
        // the value box under a curve name nobody sees.
        if (!GetSerie(j).m_bVisible || !place(j, nRow))
            continue;
        if (std::abs(m_ptMouse.y() - nRow) < m_nCursorSnapDist)
        {
            m_nSnapSerie = j;
            m_ptMouse.setY(nRow);
            break;
        }
    }
}

void CXGraph::DrawCursorImage(CDCEx* pDC, const QPoint& pt)
{
    if (m_nCursorStyle & 2)
    {
        pDC->MoveTo(pt.x(), m_rcPlot.top);
        pDC->LineTo(pt.x(), m_rcPlot.bottom);
    }
    if (m_nCursorStyle & 1)
    {
        pDC->MoveTo(m_rcPlot.left, pt.y());
        pDC->LineTo(m_rcPlot.right, pt.y());
    }
    const int h = m_nCursorSnapDist / 2;
    CBrushSelector brush(SBrush::NullBrush(), pDC);
    pDC->Rectangle(pt.x() - h, pt.y() - h, pt.x() + h + 1, pt.y() + h + 1);
}

void CXGraph::ReadCursor()
{
    UpdateCursorPosition();
    SCursorReading& reading = m_CursorReading;
    reading.afX.clear();
    reading.afY.clear();
    for (CXGraphAxis& axis : m_aXAxes)
        reading.afX.push_back(axis.PixelToValue(m_ptMouse.x()));
    for (CXGraphAxis& axis : m_aYAxes)
        reading.afY.push_back(axis.PixelToValue(m_ptMouse.y()));
    reading.nSnapSerie = m_nSnapSerie;
    reading.fCursorX = m_fCursorX;
    reading.fCursorY = m_fCursorY;
    reading.pt = m_ptMouse;
    reading.size = size();
    reading.afRanges = CurrentRanges();
}

std::vector<double> CXGraph::CurrentRanges() const
{
    std::vector<double> afRanges;
    for (const auto* pAxes : {&m_aXAxes, &m_aYAxes})
        for (const CXGraphAxis& axis : *pAxes)
            afRanges.insert(afRanges.end(), {axis.m_fCurMin, axis.m_fCurMax});
    return afRanges;
}

QPoint CXGraph::HeldCursorPoint()
{
    const SCursorReading& reading = m_CursorReading;
    m_nSnapSerie = SerieIndexValid(reading.nSnapSerie) ? reading.nSnapSerie : -1;
    m_fCursorX = reading.fCursorX;
    m_fCursorY = reading.fCursorY;
    // On the window it was read on, it stands where it was read.
    if (m_pPrintDC == nullptr && reading.size == size() && reading.afRanges == CurrentRanges())
        return reading.pt;
    QPoint pt = m_ptMouse;
    // On its series' point when it snapped to one, else where the first axes read their values.
    if (m_nSnapSerie >= 0)
    {
        const CXGraphDataSerie& serie = GetSerie(m_nSnapSerie);
        const CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, serie.m_nXAxis);
        const CXGraphAxis* pYAxis = GetAxis(EAxisKind::Y, serie.m_nYAxis);
        if (pXAxis && pYAxis)
            return QPoint(pXAxis->ValueToPixelCoord(m_fCursorX), pYAxis->ValueToPixelCoord(m_fCursorY));
    }
    if (!reading.afX.empty() && !m_aXAxes.empty())
        pt.setX(m_aXAxes.front().ValueToPixelCoord(reading.afX.front()));
    if (!reading.afY.empty() && !m_aYAxes.empty())
        pt.setY(m_aYAxes.front().ValueToPixelCoord(reading.afY.front()));
    return pt;
}

void CXGraph::DrawCursor(CDCEx* pDC)
{
    CPenSelector pen(kBlack, 1, pDC);
    const ERop2 eOldRop = pDC->SetROP2(ERop2::NotXorPen);
    // A page shows the cursor where the window does: on the values the window reads. The window's
    // own mouse point stays as it is.
    const bool bPage = pDC->m_bPrinting;
    // A chart of another size than the one the cursor was read on (the diagram sized for a
    // picture, and back) keeps the readings too.
    if (!bPage && m_CursorReading.size.isValid() && m_CursorReading.size != size())
        m_bCursorHeld = true;
    QPoint pt = m_ptMouse;
    if (m_bCursorHeld || bPage)
    {
        pt = HeldCursorPoint();
        if (!bPage)
            m_ptMouse = pt;
    }
    else
    {
        ReadCursor();
        pt = m_ptMouse;
    }
    // Drawing the same image twice takes it away again.
    if (!bPage && m_ptLastCursor != QPoint(-1, -1))
        DrawCursorImage(pDC, m_ptLastCursor);
    DrawCursorImage(pDC, pt);
    if (!bPage)
        m_ptLastCursor = pt;
    pDC->SetROP2(eOldRop);
    if (m_nCursorStyle & 4)
        DrawCursorLabel(pDC);
}

void CXGraph::DrawCursorLabel(CDCEx* pDC)
{
    // The label is one of the chart's elements and is drawn with them, after the cursor. It reads
    // the values the cursor reads, on whatever layout it is drawn.
    static const QString kLineEnd = QStringLiteral("\r\n");
    const SCursorReading& reading = m_CursorReading;
    QString strText;
    // Hidden axes (the diagram keeps ten, of which it shows those in use) have no reading here.
    for (int i = 0; i < GetXAxisCount() && i < static_cast<int>(reading.afX.size()); ++i)
    {
        CXGraphAxis& axis = GetXAxis(i);
        if (!axis.m_bVisible)
            continue;
        const double v = reading.afX[static_cast<std::size_t>(i)];
        strText += QString::asprintf(" X[%02d] : ", i + 1) + AxisText(axis, v, axis.m_bDateTime) +
                   QLatin1Char(' ') + OneLine(axis.GetLabel()) + kLineEnd;
    }
    for (int j = 0; j < GetYAxisCount() && j < static_cast<int>(reading.afY.size()); ++j)
    {
        CXGraphAxis& axis = GetYAxis(j);
        if (!axis.m_bVisible)
            continue;
        const double v = reading.afY[static_cast<std::size_t>(j)];
        strText += QString::asprintf(" Y[%02d] : ", j + 1) + AxisText(axis, v, false) + QLatin1Char(' ') +
                   OneLine(axis.GetLabel()) + kLineEnd;
    }
    if (SerieIndexValid(reading.nSnapSerie))
    {
        const CXGraphDataSerie& serie = GetSerie(reading.nSnapSerie);
        const CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, serie.m_nXAxis);
        const CXGraphAxis* pYAxis = GetAxis(EAxisKind::Y, serie.m_nYAxis);
        if (pXAxis && pYAxis)
        {
            strText += QLatin1Char(' ') + serie.GetLabel() +
                       QString::asprintf("[%02d] : ", reading.nSnapSerie + 1) +
                       AxisText(*pXAxis, reading.fCursorX, pXAxis->m_bDateTime) + QStringLiteral(", ") +
                       AxisText(*pYAxis, reading.fCursorY, false) + kLineEnd;
        }
    }
    m_CursorLabel.m_strText = strText;
    m_CursorLabel.m_bVisible = true;
    // The box keeps its place and takes the size of its text: a fixed box would cut the readings
    // of a chart with several axes or long titles. A two-line axis title reads as one line here.
    if (pDC != nullptr)
    {
        CFontSelector font(m_CursorLabel.m_Font, pDC);
        SRect rcText{0, 0, 0, 0};
        pDC->DrawTextEx(strText.trimmed(), rcText, DT_CALCRECT);
        if (pDC->m_bPrinting && pDC->m_fScaleX > 0.0f && pDC->m_fScaleY > 0.0f)
            rcText = SRect{0, 0, static_cast<int>(rcText.right / pDC->m_fScaleX),
                           static_cast<int>(rcText.bottom / pDC->m_fScaleY)};
        SRect& rc = m_CursorLabel.m_rect;
        rc.right = rc.left + rcText.right + 8;
        rc.bottom = rc.top + rcText.bottom + 4;
        // It stays inside the plot, which the drawing clips to, when the plot moves (the axes'
        // titles in another language, another size): its left and top edges come first.
        const int nWidth = rc.Width();
        const int nHeight = rc.Height();
        const int nLeft = std::max(std::min(rc.left, m_rcPlot.right - nWidth), m_rcPlot.left + 1);
        const int nTop = std::max(std::min(rc.top, m_rcPlot.bottom - nHeight), m_rcPlot.top);
        const int dx = nLeft - rc.left;
        const int dy = nTop - rc.top;
        rc = SRect{nLeft, nTop, nLeft + nWidth, nTop + nHeight};
        SRect& rcTracker = m_CursorLabel.m_Tracker.m_rect;
        rcTracker =
            SRect{rcTracker.left + dx, rcTracker.top + dy, rcTracker.right + dx, rcTracker.bottom + dy};
    }
}

// ---- measurement ----

void CXGraph::SnapPoint(QPoint& point)
{
    const bool bFirst = point == m_ptDown;
    int nBest = 10000000;
    int nRow = point.y();
    for (int j = 0; j < GetSerieCount(); ++j)
    {
        CXGraphDataSerie& serie = GetSerie(j);
        CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, serie.m_nXAxis);
        CXGraphAxis* pYAxis = GetAxis(EAxisKind::Y, serie.m_nYAxis);
        if (!pXAxis || !pYAxis)
            continue;
        int nPoint = 0;
        const double fY = SerieYAt(*this, j, pXAxis->PixelToValue(point.x()), &nPoint);
        const int nPointRow = pYAxis->ValueToPixelCoord(fY);
        const int nDistance = std::abs(nPointRow - point.y());
        if (nDistance >= nBest)
            continue;
        nBest = nDistance;
        nRow = nPointRow;
        if (bFirst)
        {
            m_nSnapSerie = j;
            m_PendingMeasure.nSerie1 = j;
            m_PendingMeasure.nPoint1 = nPoint;
        }
        else
        {
            m_nSnapSerie2 = j;
            m_PendingMeasure.nSerie2 = j;
            m_PendingMeasure.nPoint2 = nPoint;
        }
    }
    point.setY(nRow);
}

void CXGraph::DrawMeasure(CDCEx* pDC, const SRect& rc, const MeasurePair& /*measure*/)
{
    DrawMeasurement(pDC, rc);
}

void CXGraph::DrawMeasurement(CDCEx* pDC, const SRect& rcGiven)
{
    const COLORREF crOldBk = pDC->SetBkColor(m_crPlotArea);
    SLogFont font;
    font.strFaceName = QStringLiteral("Arial");
    font.nHeight = -11;
    font.nWeight = 700;
    CFontSelector fontSelector(font, pDC, false);

    // The measurement in progress runs from the press to the mouse, inside the plot. (A stored
    // measurement may be a line, or run right to left; only the unset rectangle means this one.)
    SRect rc = rcGiven;
    if (rc.IsNull() && m_nInteraction == XG_MODE_MEASURE)
    {
        rc = SRect{std::max(m_ptDown.x(), m_rcPlot.left), std::max(m_ptDown.y(), m_rcPlot.top),
                   std::min(m_ptMouse.x(), m_rcPlot.right), std::min(m_ptMouse.y(), m_rcPlot.bottom)};
        m_rcMeasure = rc;
    }

    {
        CPenSelector guide(kGuideGrey, 1, pDC, EPenStyle::Dot);
        pDC->MoveTo(m_rcPlot.left, rc.top);
        pDC->LineTo(m_rcPlot.right, rc.top);
        pDC->MoveTo(rc.right, m_rcPlot.top);
        pDC->LineTo(rc.right, m_rcPlot.bottom);
    }
    {
        CPenSelector line(kRed, 1, pDC, EPenStyle::Dot);
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.right, rc.top);
        pDC->LineTo(rc.right, rc.bottom);
    }
    const int nDx = std::abs(rc.right - rc.left);
    const int nDy = std::abs(rc.bottom - rc.top);
    if (nDx > kArrowSize)
        DrawMarkerTriangleLeft(rc.left, rc.top - 3, kArrowSize, kRed, true, pDC);
    else
        DrawMarkerTriangleUp(rc.right - 3, rc.top + 3, kArrowSize, kRed, true, pDC);
    if (nDy > kArrowSize)
        DrawMarkerTriangleDown(rc.right - 3, rc.bottom - 6, kArrowSize, kRed, true, pDC);
    else
        DrawMarkerTriangleRight(rc.right - 6, rc.bottom - 6, kArrowSize, kRed, true, pDC);

    // The values come from the series of the latest snapping.
    if (SerieIndexValid(m_nSnapSerie) && SerieIndexValid(m_nSnapSerie2))
    {
        const CXGraphDataSerie& first = GetSerie(m_nSnapSerie);
        const CXGraphDataSerie& second = GetSerie(m_nSnapSerie2);
        CXGraphAxis* pX1 = GetAxis(EAxisKind::X, first.m_nXAxis);
        CXGraphAxis* pX2 = GetAxis(EAxisKind::X, second.m_nXAxis);
        CXGraphAxis* pY1 = GetAxis(EAxisKind::Y, first.m_nYAxis);
        if (pX1 && pX2 && pY1)
        {
            const SRect rcText = Normalised(QPoint(rc.left, rc.top), QPoint(rc.right, rc.bottom));
            const double x1 = pX1->PixelToValue(rc.left);
            const double x2 = pX2->PixelToValue(rc.right);
            const QString strDx = AxisText(*pX1, x2 - x1, pX1->m_bDateTime);
            const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
            if (nDx > pDC->GetTextExtent(strDx).width())
            {
                SRect rcDx = rcText;
                pDC->DrawTextEx(strDx, rcDx, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
            }
            const double y1 = SerieYAt(*this, m_nSnapSerie, x1);
            const double y2 = SerieYAt(*this, m_nSnapSerie2, x2);
            const QString strDy =
                AxisText(*pY1, std::fabs(y2 - y1), false) + QLatin1Char(' ') + pY1->GetLabel();
            if (nDy > pDC->GetTextExtent(strDy).height())
            {
                SRect rcDy = rcText;
                pDC->DrawTextEx(strDy, rcDy, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
            }
            pDC->SetBkMode(eOldMode);
        }
    }
    pDC->SetBkColor(crOldBk);
}
