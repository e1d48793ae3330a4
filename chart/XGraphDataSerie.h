#pragma once

#include "chart/AxisPixelMap.h"
#include "chart/ChartTypes.h"
#include "chart/DCEx.h"
#include "chart/PointExtent.h"
#include "chart/SerieWalk.h"
#include "chart/ThinLineWalk.h"
#include "chart/XGraphObject.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class CDCEx;
class ISerieGraph;
class CXGraphAxis;

// How a series joins its points.
enum class ESerieDrawMode : int
{
    Lines = 0,
    Dots = 1,
};

// What a series puts at its marked points: its number in a box, or its symbol of the chart's
// marker table.
enum class ESerieMarkerKind : int
{
    NumberedBox = 0,
    Symbol = 1,
};

// Brush of a series' filled area: six hatches, or solid.
enum class ESerieFillStyle : int
{
    Horizontal = 0,
    Vertical = 1,
    ForwardDiagonal = 2,
    BackwardDiagonal = 3,
    Cross = 4,
    DiagonalCross = 5,
    Solid = 6,
};

// Fill reaching down to the plot's bottom instead of to another series.
constexpr int FILL_TO_BOTTOM = -1;

// Without operations here: the series keeps it as part of its settings.
struct CPolynomialSolver
{
};

// One curve of the chart: (x, y) points drawn through one X and one Y axis as a polyline or as
// dots, with markers and a filled area when asked, and the source of linear and cubic trends.
//
// The points are normally the caller's buffer (the curve store's), borrowed without copying; the
// caller keeps it alive and unchanged in size until the series gets another buffer. A series that
// copied its points owns the copy.
class CXGraphDataSerie : public CXGraphObject
{
public:
    CXGraphDataSerie() = default;
    ~CXGraphDataSerie() override = default;
    // Copies every setting, the label and the segment cache; owned points are copied, borrowed
    // points stay shared with the source.
    CXGraphDataSerie(const CXGraphDataSerie& other);
    CXGraphDataSerie& operator=(const CXGraphDataSerie& other);
    CXGraphDataSerie(CXGraphDataSerie&& other) noexcept;
    CXGraphDataSerie& operator=(CXGraphDataSerie&& other) noexcept;

    void Draw(CDCEx* pDC) override;
    void DrawMarkers(CDCEx* pDC);

    // Borrows the caller's points, or with bCopy takes a copy of them and owns it.
    void SetPoints(const TDataPoint* pPoints, int nCount, bool bCopy);
    const TDataPoint* GetPoints() const { return m_pPoints; }
    int GetCount() const { return m_nCount; }

    QString GetLabel() const { return m_strLabel; }
    // x or y of point i; 0 for an index outside the series.
    double GetX(int i) const;
    double GetY(int i) const;

    // The trend over the point numbers 1..n with nExtra points continued at the spacing of the
    // first two points; empty when the series has fewer than two points.
    std::vector<TDataPoint> GetLinearTrend(int nExtra) const;
    std::vector<TDataPoint> GetCubicTrend(int nExtra) const;
    // The coefficients the trends are drawn from: y = fOffset + k * fSlope, and y = fFactor * k^3,
    // for the point number k = 1..n. False for fewer than two points.
    bool GetLinearTrendCoefficients(double& fOffset, double& fSlope) const;
    bool GetCubicTrendCoefficient(double& fFactor) const;

    // Smallest and largest x and y over the points; false, with nothing set, for an empty series.
    // Kept up to date as the caller's buffer grows, so a long recording is not read again.
    bool GetExtent(double& fXMin, double& fXMax, double& fYMin, double& fYMax) const;
    // True when no x is below its predecessor and every x is a finite number: the drawing then
    // finds the drawn points by searching instead of mapping every point.
    bool IsXNonDecreasing() const;
    // The caller changed points inside the buffer it lent (not only appended): what was learnt
    // about the points is learnt again. A buffer given again with fewer points, or another buffer,
    // is learnt again anyway.
    void PointsChanged();
    // The caller, who wrote the points, tells what it knows of the first extent.nPoints points of
    // pPoints (the buffer it lends now or is about to lend), so they are not read again; points
    // appended after them are read as usual. Ignored without points.
    void AdoptExtent(const TDataPoint* pPoints, const SPointExtent& extent);

    // The drawn points of the last drawing are those of the full walk over every point (false)
    // or of the quicker ways where they apply (true, the default): the column search for points
    // in rising x order, and the kept picture for the others. Both draw the same picture.
    void SetColumnSearch(bool bAllowed) { m_bColumnSearch = bAllowed; }
    // The last drawing searched columns instead of walking every point.
    bool LastDrawSearchedColumns() const { return m_bLastDrawSearched; }
    // The last drawing added to the series' kept picture the points that arrived since, or drew
    // it anew in steps, instead of walking every point.
    bool LastDrawKeptPicture() const { return m_bLastDrawKept; }
    // Drawn into the context, the series would add to its kept picture (it lays a picture drawn
    // in steps) rather than walk its points at once.
    bool DrawsKeptPicture(const CDCEx* pDC) const;
    // Calls test with every drawn segment of the last drawing that touches the plot, in order,
    // until it returns true; true then. The hit test searches them.
    template <class Test> bool ForEachSegment(Test test) const;
    // All of them.
    std::vector<XGSegment> Segments() const;

    int m_nXAxis = 0;
    int m_nYAxis = 0;
    int m_nIndex = 0;
    int m_nLineWidth = 1;
    ESerieFillStyle m_eFillStyle = ESerieFillStyle::Solid;
    ESerieMarkerKind m_eMarkerKind = ESerieMarkerKind::NumberedBox;
    int m_nMarkerSymbol = 0;
    int m_nMarkerSize = 10;
    EPenStyle m_ePenStyle = EPenStyle::Solid;
    bool m_bShowMarkers = false;
    bool m_bFill = false;
    bool m_bFillXor = true;
    COLORREF m_crFill = RGB(255, 255, 255);
    QString m_strLabel = QStringLiteral(" ");
    ESerieDrawMode m_eDrawMode = ESerieDrawMode::Lines;
    // Index of the series the fill reaches, FILL_TO_BOTTOM for the plot's bottom.
    short m_nFillTo = 1;
    // The drawn segments that touch the plot, in pixels, of a drawing that walked the points at
    // once; a kept picture finds them again from its points (ForEachSegment).
    std::vector<XGSegment> m_aSegments;
    CPolynomialSolver m_Solver;

private:
    // What is known of the points read so far: how many were read, and their extent and order.
    struct SPointScan
    {
        const TDataPoint* pPoints = nullptr;
        // extent.nPoints: how many were read.
        SPointExtent extent;
        // The first and the last point read, as they were: a buffer that was cleared and filled
        // anew behind the series' back shows itself there.
        TDataPoint first;
        TDataPoint last;
    };

    // What the kept picture was drawn for; any change draws it anew.
    struct SPictureKey
    {
        const TDataPoint* pPoints = nullptr;
        QSize device;
        SRect rcPlot;
        SAxisPixelMap xMap;
        SAxisPixelMap yMap;
        SPen pen;
        SBrush brush;
        COLORREF crBk = 0;
        EBkMode eBkMode = EBkMode::Opaque;
        ESerieDrawMode eDrawMode = ESerieDrawMode::Lines;
        int nLineWidth = 1;
        // A filled area needs every drawn point at every paint: only then are they kept.
        bool bKeepDrawn = false;

        friend bool operator==(const SPictureKey&, const SPictureKey&) = default;
    };
    // The series' line or dots alone on a transparent picture of the target's size, for series
    // whose points are not in rising x order: a paint walks only the points that arrived since
    // the last one. The drawn points go onto the picture as they are found and are not kept
    // (but for a filled area): a long recording would need hundreds of megabytes for them, whose
    // first writing costs more than the walk. The segments the hit test searches are found again
    // from the points when asked for.
    struct SKeptPicture
    {
        SPictureKey key;
        QImage image;
        // Points walked and drawn so far, and the first and the last of them as they were.
        int nWalked = 0;
        TDataPoint first;
        TDataPoint last;
        // The drawn points so far: how many, the first, the last and the one before it.
        std::size_t nDrawn = 0;
        QPoint ptFirst;
        QPoint ptLast;
        QPoint ptBeforeLast;
        // A one-pixel line: where its walk stands (the line, and the background of a styled
        // line's gaps with it), and whether it was begun as closed, coming back from ptClosedFrom.
        CThinLineWalk line;
        bool bClosed = false;
        QPoint ptClosedFrom;
        // The drawn points of a picture put aside (m_aDrawn belongs to the picture in use).
        std::vector<QPoint> aDrawn;
    };

    ISerieGraph* Graph() const;
    void UpdateScan() const;
    COLORREF PenColour(const CDCEx* pDC) const;
    bool CanSearchColumns(const CXGraphAxis& xAxis) const;
    bool CanReduceFillTarget(const SAxisPixelMap& xMap) const;
    bool CanKeepPicture(const CDCEx* pDC) const;
    void WalkPoints(const CDCEx* pDC, CXGraphAxis& xAxis, CXGraphAxis& yAxis, const SRect& rcPlot);
    void DrawDrawnPoints(CDCEx* pDC, const QPoint* pPoints, std::size_t nCount, bool bJoined) const;
    void DrawKeptPicture(CDCEx* pDC, CXGraphAxis& xAxis, CXGraphAxis& yAxis, const SRect& rcPlot);
    void WalkKeptSlice();
    void DrawKeptThinLine();
    bool KeptPictureStillHolds(const SKeptPicture& kept, const SPictureKey& key) const;
    void ForgetKeptPictures();
    void DrawFill(CDCEx* pDC, const SRect& rcPlot);
    bool FillOutlineQuickly(CDCEx* pDC, const SRect& rcPlot);
    void CopyFrom(const CXGraphDataSerie& other);

    const TDataPoint* m_pPoints = nullptr;
    int m_nCount = 0;
    bool m_bOwnPoints = false;
    std::vector<TDataPoint> m_aOwnPoints;

    mutable SPointScan m_Scan;
    bool m_bColumnSearch = true;
    bool m_bLastDrawSearched = false;
    bool m_bLastDrawKept = false;
    // The columns the last column search covered.
    int m_nStripLow = 0;
    int m_nStripHigh = 0;
    // The picture in use, and the one before it: a chart whose layout goes to and fro between two
    // states (an axis shown and hidden) finds both kept.
    SKeptPicture m_Kept;
    SKeptPicture m_KeptBefore;
    // Reused from paint to paint: the drawn pixels, those of a kept picture's slice (the last one
    // drawn before it first) and the fill polygon.
    std::vector<QPoint> m_aDrawn;
    std::vector<QPoint> m_aSlice;
    std::vector<QPoint> m_aPolygon;
    std::vector<std::uint8_t> m_aCover;
    QImage m_FillLayer;
};

template <class Test> bool CXGraphDataSerie::ForEachSegment(Test test) const
{
    if (!m_bLastDrawKept)
    {
        for (const XGSegment& segment : m_aSegments)
        {
            if (test(segment))
                return true;
        }
        return false;
    }
    // The points the kept picture walked, mapped again as it mapped them; none where the points
    // were given anew since (the ones walked may be gone).
    const SPictureKey& key = m_Kept.key;
    if (key.pPoints != m_pPoints || m_Kept.nWalked <= 0 || m_Kept.nWalked > m_nCount)
        return false;
    QPoint prev(key.xMap.Map(m_pPoints[0].fX), key.yMap.Map(m_pPoints[0].fY));
    for (int i = 1; i < m_Kept.nWalked; ++i)
    {
        const int x = key.xMap.Map(m_pPoints[i].fX);
        if (x == prev.x())
            continue;
        const QPoint next(x, key.yMap.Map(m_pPoints[i].fY));
        if ((SerieWalk::IsInside(key.rcPlot, next) || SerieWalk::IsInside(key.rcPlot, prev)) &&
            test(XGSegment{prev.x(), prev.y(), next.x(), next.y()}))
            return true;
        prev = next;
    }
    return false;
}

// The extent of a series as the chart fits its axes to it; false for an empty series.
bool GetSerieExtent(const CXGraphDataSerie& serie, double& fXMin, double& fXMax, double& fYMin,
                    double& fYMax);

// True when (px, py) lies within half the pen width (at least 1) of the straight line through the
// two points. The caller adds the test against the segment's bounding box.
bool IsPointNearSegment(int x1, int y1, int x2, int y2, int px, int py, int nWidth);
