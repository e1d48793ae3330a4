/*
 * Holds one curve of a chart: its points, owned or borrowed, what a scan has learnt of them, its
 * trends, and its drawing. Draw picks either a kept picture or a walk over the points; the walk
 * turns values into pixels through the axes' pixel maps and leaves m_aDrawn and m_aSegments
 * behind. DrawFill then closes m_aDrawn into a polygon, so it depends on the strip and the search
 * flag of the walk just done. The scan in m_Scan is brought up to date on demand and decides
 * whether the walk may search by column. The axes must have their layout values before a series is
 * drawn.
 */
#include "chart/XGraphDataSerie.h"

#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"
#include "chart/ISerieGraph.h"
#include "chart/PolygonCoverage.h"
#include "chart/XGraphAxis.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace
{
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Marks a selected series by a colour as far from its own as each channel allows: RGB(255, 0, 0)
// becomes RGB(0, 255, 255).
COLORREF Complement(COLORREF cr)
{
    return RGB(255 - GetRValue(cr), 255 - GetGValue(cr), 255 - GetBValue(cr));
}

// Output x of trend point i: the series' own x, continued beyond its end at the spacing of its
// first two points.
void FillTrendX(const TDataPoint* pPoints, int nCount, std::vector<TDataPoint>& trend)
{
    // Reads two points, so callers must have refused shorter series first. With x values 0, 2, 5
    // and two extra places the spacing is 2 and the trend goes on at 7 and 9, whatever the spacing
    // at the series' end.
    const double fSpacing = pPoints[1].fX - pPoints[0].fX;
    for (std::size_t i = 0; i < trend.size(); ++i)
        trend[i].fX = i < static_cast<std::size_t>(nCount) ? pPoints[i].fX : trend[i - 1].fX + fSpacing;
}

// Columns the drawing of a segment or a dot may reach beyond its end points: the pen's half width,
// the reach of a mitred join and the radius of a dot.
int DrawingReach(int nLineWidth)
{
    // A width of 1 gives 8 columns and a width of 3 gives 16; zero or less counts as 1. Too small
    // a reach would cut off lines that enter the plot from a point just outside it.
    return 4 * std::max(nLineWidth, 1) + 4;
}
} // namespace

CXGraphDataSerie::CXGraphDataSerie(const CXGraphDataSerie& other) : CXGraphObject(other)
{
    CopyFrom(other);
}

CXGraphDataSerie& CXGraphDataSerie::operator=(const CXGraphDataSerie& other)
{
    if (this != &other)
    {
        CXGraphObject::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

// The base part is copied and the rest is left to the move assignment, so the list of members to
// carry over is kept in one place. A new member must be added there and in CopyFrom.
CXGraphDataSerie::CXGraphDataSerie(CXGraphDataSerie&& other) noexcept : CXGraphObject(other)
{
    *this = std::move(other);
}

CXGraphDataSerie& CXGraphDataSerie::operator=(CXGraphDataSerie&& other) noexcept
{
    if (this == &other)
        return *this;
    CXGraphObject::operator=(other);
    m_nXAxis = other.m_nXAxis;
    m_nYAxis = other.m_nYAxis;
    m_nIndex = other.m_nIndex;
    m_nLineWidth = other.m_nLineWidth;
    m_eFillStyle = other.m_eFillStyle;
    m_eMarkerKind = other.m_eMarkerKind;
    m_nMarkerSymbol = other.m_nMarkerSymbol;
    m_nMarkerSize = other.m_nMarkerSize;
    m_ePenStyle = other.m_ePenStyle;
    m_bShowMarkers = other.m_bShowMarkers;
    m_bFill = other.m_bFill;
    m_bFillXor = other.m_bFillXor;
    m_crFill = other.m_crFill;
    m_strLabel = std::move(other.m_strLabel);
    m_eDrawMode = other.m_eDrawMode;
    m_nFillTo = other.m_nFillTo;
    m_aSegments = std::move(other.m_aSegments);
    // A moved vector keeps its buffer, so owned points keep their address.
    m_aOwnPoints = std::move(other.m_aOwnPoints);
    m_pPoints = other.m_pPoints;
    m_nCount = other.m_nCount;
    m_bOwnPoints = other.m_bOwnPoints;
    // The scan is tied to the buffer's address. As the points keep theirs, it stays valid here and
    // need not be repeated.
    m_Scan = other.m_Scan;
    m_bColumnSearch = other.m_bColumnSearch;
    m_bLastDrawSearched = other.m_bLastDrawSearched;
    m_bLastDrawKept = false;
    ForgetKeptPictures();
    // The source is left as a series without points: it must not go on pointing into a buffer that
    // now belongs to this one.
    other.m_pPoints = nullptr;
    other.m_nCount = 0;
    other.m_bOwnPoints = false;
    other.m_Scan = SPointScan{};
    return *this;
}

// Owned points are duplicated, while borrowed ones stay shared, so both series then depend on the
// same outside buffer. Callers rule out copying a series onto itself.
void CXGraphDataSerie::CopyFrom(const CXGraphDataSerie& other)
{
    m_nXAxis = other.m_nXAxis;
    m_nYAxis = other.m_nYAxis;
    m_nIndex = other.m_nIndex;
    m_nLineWidth = other.m_nLineWidth;
    m_eFillStyle = other.m_eFillStyle;
    m_eMarkerKind = other.m_eMarkerKind;
    m_nMarkerSymbol = other.m_nMarkerSymbol;
    m_nMarkerSize = other.m_nMarkerSize;
    m_ePenStyle = other.m_ePenStyle;
    m_bShowMarkers = other.m_bShowMarkers;
    m_bFill = other.m_bFill;
    m_bFillXor = other.m_bFillXor;
    m_crFill = other.m_crFill;
    m_strLabel = other.m_strLabel;
    m_eDrawMode = other.m_eDrawMode;
    m_nFillTo = other.m_nFillTo;
    m_aSegments = other.m_aSegments;
    m_bColumnSearch = other.m_bColumnSearch;
    // These flags tell how this object was last drawn, and that is not something a copy inherits.
    m_bLastDrawSearched = false;
    m_bLastDrawKept = false;
    ForgetKeptPictures();
    if (other.m_bOwnPoints && other.m_pPoints)
    {
        SetPoints(other.m_pPoints, other.m_nCount, true);
    }
    else
    {
        m_aOwnPoints.clear();
        m_pPoints = other.m_pPoints;
        m_nCount = other.m_nCount;
        m_bOwnPoints = other.m_bOwnPoints;
        m_Scan = other.m_Scan;
    }
}

// With bCopy the series keeps its own points; without it the caller's buffer must outlive its use
// here. A negative count is taken as zero, and a null pointer gives an empty series either way.
void CXGraphDataSerie::SetPoints(const TDataPoint* pPoints, int nCount, bool bCopy)
{
    if (nCount < 0)
        nCount = 0;
    if (bCopy)
    {
        // The source may be this series' own copy.
        std::vector<TDataPoint> copy(pPoints, pPoints + (pPoints ? nCount : 0));
        m_aOwnPoints = std::move(copy);
        m_pPoints = m_aOwnPoints.data();
        m_nCount = static_cast<int>(m_aOwnPoints.size());
        m_bOwnPoints = true;
        m_Scan = SPointScan{};
        return;
    }
    // The same buffer grown at its end keeps what was learnt of its points; anything else starts
    // afresh.
    if (pPoints != m_Scan.pPoints || nCount < m_Scan.extent.nPoints)
        m_Scan = SPointScan{};
    m_aOwnPoints.clear();
    m_aOwnPoints.shrink_to_fit();
    m_pPoints = pPoints;
    m_nCount = pPoints ? nCount : 0;
    m_bOwnPoints = false;
}

// An index out of range gives 0.0, which a caller cannot tell from a real value of zero.
double CXGraphDataSerie::GetX(int i) const
{
    return i >= 0 && i < m_nCount && m_pPoints ? m_pPoints[i].fX : 0.0;
}

double CXGraphDataSerie::GetY(int i) const
{
    return i >= 0 && i < m_nCount && m_pPoints ? m_pPoints[i].fY : 0.0;
}

// Must be called after points are changed in place. UpdateScan compares just the first and the
// last scanned point, so a change between them would leave the old extent and the old order in
// use.
void CXGraphDataSerie::PointsChanged()
{
    m_Scan = SPointScan{};
    ForgetKeptPictures();
}

// Takes over an extent worked out elsewhere, which saves the first scan. It must describe the
// first extent.nPoints points of pPoints. It may come before SetPoints, which keeps it when given
// the same buffer with at least as many points.
void CXGraphDataSerie::AdoptExtent(const TDataPoint* pPoints, const SPointExtent& extent)
{
    if (!pPoints || extent.nPoints <= 0)
        return;
    m_Scan.pPoints = pPoints;
    m_Scan.extent = extent;
    m_Scan.first = pPoints[0];
    m_Scan.last = pPoints[extent.nPoints - 1];
}

// Scans what was added since the last call: with 1000 points scanned and 1200 present, 200 are
// read. A different buffer, a shorter series or a changed first or last scanned point starts again
// from nothing.
void CXGraphDataSerie::UpdateScan() const
{
    // Compared byte by byte, because a NaN is not equal to itself: with == a series that starts or
    // ends in one would be scanned afresh at each call.
    const auto same = [](const TDataPoint& a, const TDataPoint& b)
    { return std::memcmp(&a, &b, sizeof a) == 0; };
    const int nScanned = m_Scan.extent.nPoints;
    // The order of the tests matters: the buffer and the count are checked before the last scanned
    // point is read, so the index lies within the present points.
    if (m_Scan.pPoints != m_pPoints || nScanned > m_nCount ||
        (nScanned > 0 && (!same(m_pPoints[0], m_Scan.first) || !same(m_pPoints[nScanned - 1], m_Scan.last))))
        m_Scan = SPointScan{};
    if (!m_pPoints || m_Scan.extent.nPoints >= m_nCount)
        return;
    m_Scan.pPoints = m_pPoints;
    SPointExtent extent = m_Scan.extent;
    for (int i = extent.nPoints; i < m_nCount; ++i)
        extent.Add(m_pPoints[i]);
    m_Scan.extent = extent;
    m_Scan.first = m_pPoints[0];
    m_Scan.last = m_pPoints[m_nCount - 1];
}

// Without points the result is false and the four outputs keep what the caller had in them.
bool CXGraphDataSerie::GetExtent(double& fXMin, double& fXMax, double& fYMin, double& fYMax) const
{
    if (!m_pPoints || m_nCount <= 0)
        return false;
    UpdateScan();
    fXMin = m_Scan.extent.fXMin;
    fXMax = m_Scan.extent.fXMax;
    fYMin = m_Scan.extent.fYMin;
    fYMax = m_Scan.extent.fYMax;
    return true;
}

// An empty series counts as ordered. A caller that goes on to read the first point has to check
// for points itself.
bool CXGraphDataSerie::IsXNonDecreasing() const
{
    if (!m_pPoints || m_nCount <= 0)
        return true;
    UpdateScan();
    return m_Scan.extent.bXNonDecreasing;
}

std::vector<XGSegment> CXGraphDataSerie::Segments() const
{
    std::vector<XGSegment> aSegments;
    ForEachSegment(
        [&aSegments](const XGSegment& segment)
        {
            aSegments.push_back(segment);
            return false;
        });
    return aSegments;
}

bool GetSerieExtent(const CXGraphDataSerie& serie, double& fXMin, double& fXMax, double& fYMin, double& fYMax)
{
    return serie.GetExtent(fXMin, fXMax, fYMin, fYMax);
}

bool IsPointNearSegment(int x1, int y1, int x2, int y2, int px, int py, int nWidth)
{
    // The half width is a whole number and at least one pixel: a width of 5 allows a distance of
    // 2, a width of 3 or less a distance of 1.
    const double h = nWidth >= 2 ? nWidth / 2 : 1;
    return PointToLineDistance(QPoint(x1, y1), QPoint(x2, y2), QPoint(px, py)) <= h;
}

// ---- trends ----

bool CXGraphDataSerie::GetLinearTrendCoefficients(double& fOffset, double& fSlope) const
{
    if (!m_pPoints || m_nCount < 2)
        return false;
    // Least squares over the point numbers k = 1..n; the x values play no part. For y = 3, 5, 7
    // the sums are 15, 6, 34 and 14, so the slope is (3*34 - 6*15) / (3*14 - 36) = 2 and the
    // offset (15 - 12) / 3 = 1. The divisor is above zero from two points on. Counting in double
    // keeps the products from overflowing an int.
    const double n = m_nCount;
    double fSy = 0.0, fSk = 0.0, fSky = 0.0, fSkk = 0.0;
    for (int i = 0; i < m_nCount; ++i)
    {
        const double k = i + 1.0;
        fSy += m_pPoints[i].fY;
        fSk += k;
        fSky += k * m_pPoints[i].fY;
        fSkk += k * k;
    }
    fSlope = (n * fSky - fSk * fSy) / (n * fSkk - fSk * fSk);
    fOffset = (fSy - fSlope * fSk) / n;
    return true;
}

// Fits y = f * k^3, a curve with one factor and no offset, by least squares over the point numbers
// from 1. For y = 2, 16 the factor is (1*2 + 8*16) / (1 + 64) = 2.
bool CXGraphDataSerie::GetCubicTrendCoefficient(double& fFactor) const
{
    if (!m_pPoints || m_nCount < 2)
        return false;
    double fSk3y = 0.0, fSk6 = 0.0;
    for (int i = 0; i < m_nCount; ++i)
    {
        const double k = i + 1.0;
        const double k3 = k * k * k;
        fSk3y += k3 * m_pPoints[i].fY;
        fSk6 += k3 * k3;
    }
    fFactor = fSk3y / fSk6;
    return true;
}

// Gives one point for each of the series' own plus nExtra beyond its end; a negative nExtra adds
// none, and fewer than two points give an empty trend. With offset 1 and slope 2 over three
// points, the first extra one has k = 4 and y = 9.
std::vector<TDataPoint> CXGraphDataSerie::GetLinearTrend(int nExtra) const
{
    double fOffset = 0.0, fSlope = 0.0;
    if (!GetLinearTrendCoefficients(fOffset, fSlope))
        return {};
    std::vector<TDataPoint> trend(static_cast<std::size_t>(m_nCount) +
                                  static_cast<std::size_t>(std::max(nExtra, 0)));
    FillTrendX(m_pPoints, m_nCount, trend);
    for (std::size_t i = 0; i < trend.size(); ++i)
        trend[i].fY = fOffset + (static_cast<double>(i) + 1.0) * fSlope;
    return trend;
}

std::vector<TDataPoint> CXGraphDataSerie::GetCubicTrend(int nExtra) const
{
    double fFactor = 0.0;
    if (!GetCubicTrendCoefficient(fFactor))
        return {};
    std::vector<TDataPoint> trend(static_cast<std::size_t>(m_nCount) +
                                  static_cast<std::size_t>(std::max(nExtra, 0)));
    FillTrendX(m_pPoints, m_nCount, trend);
    for (std::size_t i = 0; i < trend.size(); ++i)
    {
        const double k = static_cast<double>(i) + 1.0;
        trend[i].fY = fFactor * k * k * k;
    }
    return trend;
}

// ---- drawing ----

ISerieGraph* CXGraphDataSerie::Graph() const
{
    // Null when the series has no chart or its chart does not offer ISerieGraph, so callers test
    // the result. DrawFill relies on the test Draw has made.
    return dynamic_cast<ISerieGraph*>(m_pGraph);
}

// Monochrome output comes before selection: a selected series is drawn black there like the
// others.
COLORREF CXGraphDataSerie::PenColour(const CDCEx* pDC) const
{
    if (pDC->m_bMono)
        return kBlack;
    return m_bSelected ? Complement(m_crColor) : m_crColor;
}

// Needs at least one point, since the first and last are read without a check; callers see to
// that.
bool CXGraphDataSerie::CanSearchColumns(const CXGraphAxis& xAxis) const
{
    if (!m_bColumnSearch || !IsXNonDecreasing())
        return false;
    // The columns must rise with x: a positive scale, and no end of the series that maps beyond
    // the range of numbers (which the axis would put at the plot's edge, out of order).
    const double fSpan = xAxis.m_fCurMax - xAxis.m_fCurMin;
    // Written as a negation so that a NaN span is refused too.
    if (!(fSpan > 0.0) || xAxis.m_nPixelLength < 0)
        return false;
    // The x values do not decrease, so the two ends stand for everything between them. On a
    // logarithmic axis a first value above zero means that the others are as well.
    const double fFirst = m_pPoints[0].fX;
    const double fLast = m_pPoints[m_nCount - 1].fX;
    if (xAxis.m_bLinear)
    {
        const double fScale = xAxis.m_nPixelLength / fSpan;
        return std::isfinite(fScale * (fFirst - xAxis.m_fCurMin)) &&
               std::isfinite(fScale * (fLast - xAxis.m_fCurMin));
    }
    return fFirst > 0.0 && xAxis.m_fCurMin > 0.0 && std::isfinite(std::log10(fLast));
}

// True also where there is nothing to cut: no fill, a fill to the bottom, or a target that is gone
// or empty.
bool CXGraphDataSerie::CanReduceFillTarget(const SAxisPixelMap& xMap) const
{
    // A fill towards another series closes over that series' points: they can be cut to the strip
    // and to each column's ends when they rise in x through the same columns as this series.
    ISerieGraph* pGraph = Graph();
    if (!m_bFill || m_nFillTo == FILL_TO_BOTTOM)
        return true;
    if (!pGraph || m_nFillTo < 0 || m_nFillTo >= pGraph->GetSerieCount())
        return true;
    const CXGraphDataSerie& other = pGraph->GetSerie(m_nFillTo);
    if (!other.m_pPoints || other.m_nCount <= 0)
        return true;
    // The maps must be equal because DrawFill cuts the other series with the strip limits worked
    // out for this one; under another map those columns would stand for other x values.
    const CXGraphAxis* pOtherX = pGraph->GetAxis(EAxisKind::X, other.m_nXAxis);
    if (!pOtherX || !other.IsXNonDecreasing() || !(pOtherX->GetPixelMap() == xMap))
        return false;
    return CanSearchColumns(*pOtherX) || &other == this;
}

// Fills m_aDrawn and m_aSegments, by a search for the visible strip when the order of the points
// allows it and by going through all points otherwise. The flag and the strip limits stay set for
// DrawFill, which must cut its target the same way.
void CXGraphDataSerie::WalkPoints(const CDCEx* pDC, CXGraphAxis& xAxis, CXGraphAxis& yAxis,
                                  const SRect& rcPlot)
{
    const SAxisPixelMap xMap = xAxis.GetPixelMap();
    const SAxisPixelMap yMap = yAxis.GetPixelMap();
    const auto pixel = [&xMap, &yMap](const TDataPoint& p) { return QPoint(xMap.Map(p.fX), yMap.Map(p.fY)); };
    m_bLastDrawSearched = CanSearchColumns(xAxis) && CanReduceFillTarget(xMap);
    const int nReach = DrawingReach(m_nLineWidth);
    // The sum is made in 64 bits and clamped afterwards, so a plot edge near the limits of int
    // cannot wrap round.
    m_nStripLow = SerieWalk::ClampedColumn(std::int64_t{rcPlot.left} - nReach);
    m_nStripHigh = SerieWalk::ClampedColumn(std::int64_t{rcPlot.right} + nReach);
    if (m_bLastDrawSearched && m_ePenStyle != EPenStyle::Solid && m_nLineWidth <= 1)
    {
        // A one-pixel styled pen lays its pattern along the line from its first point, but only
        // over the pieces that reach into the picture: the picture's rasteriser skips a piece that
        // lies wholly beyond its left or right edge (with one pixel to spare on the left and two
        // on the right) without moving on in the pattern. A walk over the whole picture's width
        // then starts the pattern where the full walk has it.
        const QPaintDevice* pDevice = pDC->GetDevice();
        // The skipping described above belongs to the picture's rasteriser. On a printer or
        // another kind of target the pattern is kept right by walking all points.
        if (pDC->m_bPrinting || !pDC->IsRasterTarget() || !pDevice)
        {
            m_bLastDrawSearched = false;
        }
        else
        {
            // In a picture 800 pixels wide, a pen of width 1 has a reach of 8, so the strip runs
            // at least from -9 to 810. It is widened here and not narrowed.
            m_nStripLow = std::min(m_nStripLow, -1 - nReach);
            m_nStripHigh = std::max(m_nStripHigh, pDevice->width() + 2 + nReach);
        }
    }
    if (m_bLastDrawSearched)
    {
        const auto column = [&xMap](const TDataPoint& p) { return xMap.Map(p.fX); };
        SerieWalk::WalkAscendingStrip(m_pPoints, m_nCount, pixel, column, rcPlot, m_nStripLow, m_nStripHigh,
                                      m_aDrawn, m_aSegments);
    }
    else
    {
        SerieWalk::WalkAllPoints(m_pPoints, m_nCount, pixel, rcPlot, m_aDrawn, m_aSegments);
    }
}

// In line mode a single point, or points not marked as joined, leave no trace. In the other case
// each point becomes a dot with the line width as its radius: width 3 at (10, 10) spans 7 to 13
// both ways.
void CXGraphDataSerie::DrawDrawnPoints(CDCEx* pDC, const QPoint* pPoints, std::size_t nCount,
                                       bool bJoined) const
{
    if (m_eDrawMode == ESerieDrawMode::Lines)
    {
        if (bJoined && nCount > 1)
            pDC->Polyline(pPoints, static_cast<int>(nCount));
        return;
    }
    const int w = m_nLineWidth;
    for (std::size_t i = 0; i < nCount; ++i)
        pDC->Ellipse(pPoints[i].x() - w, pPoints[i].y() - w, pPoints[i].x() + w, pPoints[i].y() + w);
}

// A kept picture serves series whose columns cannot be searched, for instance because x runs back
// and forth, and which would need a full walk at each drawing. The tests for points stand before
// CanSearchColumns, which reads the first one.
bool CXGraphDataSerie::DrawsKeptPicture(const CDCEx* pDC) const
{
    ISerieGraph* pGraph = Graph();
    const CXGraphAxis* pXAxis = pGraph ? pGraph->GetAxis(EAxisKind::X, m_nXAxis) : nullptr;
    return pXAxis && pDC && m_pPoints && m_nCount > 0 && m_bColumnSearch && !CanSearchColumns(*pXAxis) &&
           CanKeepPicture(pDC);
}

void CXGraphDataSerie::Draw(CDCEx* pDC)
{
    ISerieGraph* pGraph = Graph();
    if (!pGraph || !pDC)
        return;
    CXGraphAxis* pXAxis = pGraph->GetAxis(EAxisKind::X, m_nXAxis);
    CXGraphAxis* pYAxis = pGraph->GetAxis(EAxisKind::Y, m_nYAxis);
    m_bLastDrawKept = false;
    // Nothing can be drawn, so what the last drawing left is dropped as well; otherwise the old
    // segments would still describe a curve that is no longer there.
    if (!pXAxis || !pYAxis || !m_pPoints || m_nCount <= 0)
    {
        m_aSegments.clear();
        m_aDrawn.clear();
        ForgetKeptPictures();
        return;
    }

    CPenSelector pen(PenColour(pDC), m_nLineWidth, pDC, m_ePenStyle);
    const SRect rcPlot = pGraph->GetPlotRect();
    if (DrawsKeptPicture(pDC))
    {
        m_bLastDrawSearched = false;
        DrawKeptPicture(pDC, *pXAxis, *pYAxis, rcPlot);
    }
    else
    {
        ForgetKeptPictures();
        m_aSegments.clear();
        m_aDrawn.clear();
        WalkPoints(pDC, *pXAxis, *pYAxis, rcPlot);
        DrawDrawnPoints(pDC, m_aDrawn.data(), m_aDrawn.size(), true);
    }
    // A run of LineTo would have left the pen at the last drawn point.
    if (m_eDrawMode == ESerieDrawMode::Lines && m_bLastDrawKept && m_Kept.nDrawn > 0)
        pDC->MoveTo(m_Kept.ptLast);
    else if (m_eDrawMode == ESerieDrawMode::Lines && !m_bLastDrawKept && !m_aDrawn.empty())
        pDC->MoveTo(m_aDrawn.back());

    // Comes last because it needs the finished outline, and so the area is laid over the curve.
    // DrawFill reads the first and last drawn point, hence the test for an empty outline.
    if (m_bFill && !m_aDrawn.empty())
        DrawFill(pDC, rcPlot);
}

// Returns false before anything is painted, and the caller then has to draw the polygon itself;
// true means the area is done, also when no part of it is in view.
bool CXGraphDataSerie::FillOutlineQuickly(CDCEx* pDC, const SRect& rcPlot)
{
    // The area is laid over the picture from a picture of its own, made with the covered pixels
    // worked out here: the same pixels as the rasteriser's polygon, for a pixel image in the
    // window's own units. A raster operation other than the fill's own, or a hatch combined
    // with one, is left to the rasteriser.
    QPainter* pPainter = pDC->GetPainter();
    const QPaintDevice* pDevice = pDC->GetDevice();
    if (!pPainter || !pDevice || pDC->m_bPrinting || !pDC->IsRasterTarget() ||
        !pPainter->transform().isIdentity() || pPainter->opacity() < 1.0 || m_aPolygon.size() < 3)
        return false;
    const SBrush& brush = pDC->GetCurrentBrush();
    // The hatches are numbered 0 to 5, as in the table further down; a number outside that range
    // means a solid brush and must not be used as an index.
    const bool bSolid = brush.nHatch < 0 || brush.nHatch >= 6;
    const ERop2 eRop = pDC->GetROP2();
    if (brush.bNull || !(eRop == ERop2::CopyPen || (eRop == ERop2::NotXorPen && bSolid)))
        return false;
    const QRect rcClip = QRect(rcPlot.left, rcPlot.top, rcPlot.Width(), rcPlot.Height()) &
                         QRect(0, 0, pDevice->width(), pDevice->height());
    if (rcClip.isEmpty())
        return true;
    // m_aCover holds one byte per pixel of the clip, row after row: in a clip 100 pixels wide, row
    // 2 starts at byte 200.
    OddEvenCoverage(m_aPolygon.data(), static_cast<int>(m_aPolygon.size()), rcClip, m_aCover);

    const QColor colour = ToQColor(brush.crColor);
    if (eRop == ERop2::NotXorPen)
    {
        // White leaves a pixel as it is under this operation; the brush's colour is combined.
        if (m_FillLayer.size() != rcClip.size() || m_FillLayer.format() != QImage::Format_RGB32)
            m_FillLayer = QImage(rcClip.size(), QImage::Format_RGB32);
        const QRgb nFill = colour.rgb();
        for (int y = 0; y < rcClip.height(); ++y)
        {
            auto* pLine = reinterpret_cast<QRgb*>(m_FillLayer.scanLine(y));
            const std::uint8_t* pCover = m_aCover.data() + static_cast<std::size_t>(y) * rcClip.width();
            for (int x = 0; x < rcClip.width(); ++x)
                pLine[x] = pCover[x] ? nFill : 0xFFFFFFFFu;
        }
        const QPainter::CompositionMode eOld = pPainter->compositionMode();
        // Laying the same colour a second time brings the old pixel back: 0xF0 over 0x3C gives
        // 0x33, and 0xF0 over 0x33 gives 0x3C again.
        pPainter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        pPainter->drawImage(rcClip.topLeft(), m_FillLayer);
        pPainter->setCompositionMode(eOld);
        return true;
    }

    // The brush is laid on a picture of the target's size, so that a hatch lies where it would
    // on the target; what the area does not cover is cleared.
    const QSize deviceSize(pDevice->width(), pDevice->height());
    // Both ways of filling share m_FillLayer with different sizes and formats, so each checks the
    // two before it uses the picture again.
    if (m_FillLayer.size() != deviceSize || m_FillLayer.format() != QImage::Format_ARGB32_Premultiplied)
        m_FillLayer = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    {
        // The painter lives in a block of its own, so that it has finished with the picture before
        // the loop below writes to its pixels directly.
        QPainter layer(&m_FillLayer);
        // A transparent colour laid over the old content would change nothing; in Source mode it
        // replaces it, which clears the last fill or the undefined pixels of a new picture.
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        layer.fillRect(rcClip, Qt::transparent);
        layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        layer.setBackground(ToQColor(pDC->GetBkColor()));
        layer.setBackgroundMode(pDC->GetBkMode() == EBkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        layer.fillRect(rcClip, bSolid ? QBrush(colour) : QBrush(colour, kHatches[brush.nHatch]));
    }
    for (int y = 0; y < rcClip.height(); ++y)
    {
        // The layer has the target's size while the cover starts at the clip's corner: for a clip
        // at (40, 10), cover row 0 belongs to layer row 10, from pixel 40 on.
        auto* pLine = reinterpret_cast<QRgb*>(m_FillLayer.scanLine(rcClip.top() + y)) + rcClip.left();
        const std::uint8_t* pCover = m_aCover.data() + static_cast<std::size_t>(y) * rcClip.width();
        for (int x = 0; x < rcClip.width(); ++x)
        {
            if (!pCover[x])
                pLine[x] = 0;
        }
    }
    const QPainter::CompositionMode eOld = pPainter->compositionMode();
    pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    pPainter->drawImage(rcClip.topLeft(), m_FillLayer, rcClip);
    pPainter->setCompositionMode(eOld);
    return true;
}

// Builds the outline from the drawn curve forwards and the far edge backwards, then fills it. Draw
// has already made sure of a chart and at least one drawn point.
void CXGraphDataSerie::DrawFill(CDCEx* pDC, const SRect& rcPlot)
{
    ISerieGraph* pGraph = Graph();
    const CXGraphDataSerie* pOther = nullptr;
    CXGraphAxis* pOtherX = nullptr;
    CXGraphAxis* pOtherY = nullptr;
    if (m_nFillTo != FILL_TO_BOTTOM)
    {
        // The series the fill reaches may have been deleted since it was chosen.
        if (m_nFillTo < 0 || m_nFillTo >= pGraph->GetSerieCount())
            return;
        pOther = &pGraph->GetSerie(m_nFillTo);
        pOtherX = pGraph->GetAxis(EAxisKind::X, pOther->m_nXAxis);
        pOtherY = pGraph->GetAxis(EAxisKind::Y, pOther->m_nYAxis);
        if (!pOtherX || !pOtherY)
            return;
    }

    try
    {
        m_aPolygon.clear();
        const std::size_t nOther =
            pOther && pOther->m_pPoints ? static_cast<std::size_t>(pOther->m_nCount) : 0;
        const bool bReduced = pOther && m_bLastDrawSearched;
        // For a fill to the bottom or to the whole of another series this is all the room the
        // outline needs, so the points appended after the try block ask for no more memory.
        m_aPolygon.reserve(m_aDrawn.size() + (pOther && !bReduced ? nOther : 2));
        m_aPolygon.assign(m_aDrawn.begin(), m_aDrawn.end());
    }
    catch (const std::bad_alloc&)
    {
        // Without room for the polygon the area stays unfilled; the curve itself is drawn.
        m_aPolygon.clear();
        m_aPolygon.shrink_to_fit();
        return;
    }
    if (!pOther)
    {
        // The lower edge runs from right to left for a curve drawn left to right: from (10, 50) to
        // (90, 30) with the bottom at 100 it adds (90, 100) and (10, 100), and the polygon closes
        // to its start.
        m_aPolygon.emplace_back(m_aDrawn.back().x(), rcPlot.bottom);
        m_aPolygon.emplace_back(m_aDrawn.front().x(), rcPlot.bottom);
    }
    else
    {
        const SAxisPixelMap xMap = pOtherX->GetPixelMap();
        const SAxisPixelMap yMap = pOtherY->GetPixelMap();
        const auto pixel = [&xMap, &yMap](const TDataPoint& p)
        { return QPoint(xMap.Map(p.fX), yMap.Map(p.fY)); };
        if (m_bLastDrawSearched && pOther->m_pPoints)
        {
            const auto column = [&xMap](const TDataPoint& p) { return xMap.Map(p.fX); };
            SerieWalk::AppendReversedColumnEnds(pOther->m_pPoints, pOther->m_nCount, pixel, column,
                                                m_nStripLow, m_nStripHigh, m_aPolygon);
        }
        else
        {
            // Goes from the last point to the first, so that the outline turns back along the
            // other curve; in forward order the closing lines would cross the area.
            for (int i = pOther->m_nCount - 1; i >= 0 && pOther->m_pPoints; --i)
                m_aPolygon.push_back(pixel(pOther->m_pPoints[i]));
        }
    }

    const EBkMode eOldMode = pDC->SetBkMode(m_bFillXor ? EBkMode::Transparent : EBkMode::Opaque);
    // Without the combining operation the present one is just read, so that the restoring call
    // below suits both cases.
    const ERop2 eOldRop = m_bFillXor ? pDC->SetROP2(ERop2::NotXorPen) : pDC->GetROP2();
    const COLORREF crFill = pDC->m_bMono ? kBlack : m_crFill;
    {
        // The null pen keeps Polygon from adding an outline to the area.
        CPenSelector noPen(crFill, 1, pDC, EPenStyle::Null);
        SBrush brush = SBrush::Solid(crFill);
        if (m_eFillStyle != ESerieFillStyle::Solid)
            brush.nHatch = static_cast<int>(m_eFillStyle);
        CBrushSelector brushSelector(brush, pDC);
        // The quick fill is tried when column search is on; when it declines, the rasteriser's
        // polygon does the work with the brush selected above.
        if (!m_bColumnSearch || !FillOutlineQuickly(pDC, rcPlot))
            pDC->Polygon(m_aPolygon.data(), static_cast<int>(m_aPolygon.size()));
    }
    pDC->SetROP2(eOldRop);
    pDC->SetBkMode(eOldMode);
}

void CXGraphDataSerie::DrawMarkers(CDCEx* pDC)
{
    ISerieGraph* pGraph = Graph();
    if (!pGraph || !pDC || !m_pPoints || m_nCount <= 0)
        return;
    CXGraphAxis* pXAxis = pGraph->GetAxis(EAxisKind::X, m_nXAxis);
    CXGraphAxis* pYAxis = pGraph->GetAxis(EAxisKind::Y, m_nYAxis);
    if (!pXAxis || !pYAxis)
        return;
    const SRect rcPlot = pGraph->GetPlotRect();
    const int nSize = m_nMarkerSize;
    // Thins the markers by the room there is. A plot 800 wide with markers of 8 gives a = 25, so
    // 1000 points get a step of 40 and 25 markers. With 20 points the quotient is 0 and the step
    // falls back to 2, as it does when a is 0. While points are edited each one gets its marker.
    const int a = nSize > 0 ? ((rcPlot.right - rcPlot.left) / nSize) / 4 : 0;
    int nStep = a > 0 && m_nCount / a > 0 ? m_nCount / a : 2;
    if (pGraph->IsEditingPoints())
        nStep = 1;
    const COLORREF crMarker = pDC->m_bMono ? kBlack : m_crColor;
    const bool bSymbol = m_eMarkerKind == ESerieMarkerKind::Symbol;
    const int nId = bSymbol ? m_nMarkerSymbol : pGraph->GetSerieIndex(this);
    // A marker wholly outside the plot would be clipped away; it is not drawn at all.
    const SRect rcReach = InflatedRect(rcPlot, std::abs(nSize) + 1, std::abs(nSize) + 1);
    // A 64-bit index cannot overflow when the last step goes past a count near the limit of int.
    for (std::int64_t i = 0; i < m_nCount; i += nStep)
    {
        const TDataPoint& p = m_pPoints[i];
        const int x = pXAxis->ValueToPixelCoord(p.fX) - nSize / 2;
        const int y = pYAxis->ValueToPixelCoord(p.fY) - nSize / 2;
        if (!SerieWalk::IsInside(rcReach, QPoint(x, y)))
            continue;
        pYAxis->DrawSerieMarker(pDC, x, y, nId, nSize, crMarker, bSymbol);
    }
}
