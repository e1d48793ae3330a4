/*
 * Keeps the chart's series, its axes and the objects lying on it, and is the place where they are
 * added, selected, looked up and removed. SetData is the way in for points: it makes the series
 * and axes it needs, links them by index and sets the axis ranges, and the trend commands feed
 * computed points back through it. Links between series and axes are list positions, so a removal
 * changes what a number means. Changes to the data set m_bBaseDirty, while inserting or deleting
 * an object by command only calls RedrawOverlay. Objects stand in two lists, one for use and one
 * for ownership, which must change together.
 */
#include "chart/XGraph.h"

#include "chart/PreparedImages.h"
#include "chart/XGraphDataNotation.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace
{
// The desktop's colours of an application's work space and of a window's inside.
COLORREF AppWorkspaceColour()
{
    return RGB(171, 171, 171);
}
COLORREF WindowColour()
{
    return FromQColor(QGuiApplication::palette().color(QPalette::Base));
}
} // namespace

CXGraph::CXGraph(QWidget* pParent)
    : QWidget(pParent), m_crBackground(AppWorkspaceColour()), m_crInnerArea(AppWorkspaceColour()),
      m_crPlotArea(WindowColour())
{
    setObjectName(QStringLiteral("XGraph"));
    // Every paint covers the whole window from the kept picture; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive with no button held down as well.
    setMouseTracking(true);
    // The chart reports a right click to its owner itself, so every right button reaches it.
    setContextMenuPolicy(Qt::PreventContextMenu);

    m_CursorLabel.m_rect = SRect{100, 100, 200, 175};
    m_CursorLabel.m_bVisible = false;
    m_CursorLabel.m_bEditable = false;
    m_CursorLabel.m_pGraph = this;
    // The cursor label is a member of the graph, so it is listed here but never put in
    // m_aOwnedObjects, which would delete it a second time.
    m_Objects.push_back(&m_CursorLabel);
}

CXGraph::~CXGraph()
{
    CPreparedImages::Forget(this);
}

// ---- series and axes ----

CXGraphDataSerie* CXGraph::SetData(const TDataPoint* pPoints, int nCount, int nSerie, int nXAxis, int nYAxis,
                                   bool bFitAxes, bool bCopyPoints, bool bAutoRange)
{
    // placeholder
    if (!pPoints || nCount <= 0)
        return nullptr;
    // An index may name an existing element or the next one; anything else would leave a series
    // pointing at an axis that does not exist.
    if (nSerie < 0 || nSerie > GetSerieCount() || nXAxis < 0 || nXAxis > GetXAxisCount() || nYAxis < 0 ||
        nYAxis > GetYAxisCount())
        return nullptr;

    // An index equal to the count appends: with two series, 2 makes a third and 3 has been refused
    // above. An existing series keeps its colour, label and visibility here and only gets new axes
    // and points.
    if (nSerie == GetSerieCount())
    {
        CXGraphDataSerie serie;
        serie.m_pGraph = this;
        serie.m_nIndex = nSerie;
        // The default colours repeat once there are more series than colours.
        serie.m_crColor = DefaultSerieColors[static_cast<std::size_t>(nSerie) % DefaultSerieColors.size()];
        m_aSeries.push_back(std::move(serie));
    }
    // Taken only after the append, which may move the elements and leave an earlier reference
    // dangling.
    CXGraphDataSerie& serie = m_aSeries[static_cast<std::size_t>(nSerie)];
    serie.m_nXAxis = nXAxis;
    serie.m_nYAxis = nYAxis;
    serie.SetPoints(pPoints, nCount, bCopyPoints);

    // Until this append the series may hold an axis index equal to the count; the axis must exist
    // before the ranges are set below.
    if (nXAxis == GetXAxisCount())
    {
        CXGraphAxis axis;
        axis.m_pGraph = this;
        axis.m_eOrientation = EAxisOrientation::Horizontal;
        m_aXAxes.push_back(axis);
    }
    if (nYAxis == GetYAxisCount())
    {
        CXGraphAxis axis;
        axis.m_pGraph = this;
        axis.m_eOrientation = EAxisOrientation::Vertical;
        m_aYAxes.push_back(axis);
    }

    // bAutoRange wins over bFitAxes when both are set. With neither, or when the series has no
    // extent, the ranges stay as they were.
    if (bAutoRange)
    {
        double fXMin = 0, fXMax = 0, fYMin = 0, fYMax = 0;
        if (serie.GetExtent(fXMin, fXMax, fYMin, fYMax))
        {
            GetXAxis(nXAxis).SetRange(fXMin, fXMax);
            GetYAxis(nYAxis).SetRange(fYMin, fYMax);
        }
    }
    else if (bFitAxes)
    {
        FitAxesToSerie(nXAxis, nYAxis, nSerie);
    }
    m_bBaseDirty = true;
    // Points into m_aSeries, so it is good only until series are next added or removed.
    return &serie;
}

// An axis index out of range is passed over, so one axis can be fitted alone, for example with -1
// for the other.
void CXGraph::FitAxesToSerie(int nXAxis, int nYAxis, int nSerie)
{
    if (!SerieIndexValid(nSerie))
        return;
    double fXMin = 0, fXMax = 0, fYMin = 0, fYMax = 0;
    // An empty series has no extent; the axes keep theirs.
    if (!GetSerieExtent(GetSerie(nSerie), fXMin, fXMax, fYMin, fYMax))
        return;
    if (nXAxis >= 0 && nXAxis < GetXAxisCount())
        GetXAxis(nXAxis).SetRange(fXMin, fXMax);
    if (nYAxis >= 0 && nYAxis < GetYAxisCount())
        GetYAxis(nYAxis).SetRange(fYMin, fYMax);
    m_bBaseDirty = true;
}

// Series behind i move down a place: after deleting 1 of 0, 1 and 2, the former 2 answers to 1.
// Pointers and numbers held for them no longer name the same series. The axes stay, even if no
// series uses them now.
bool CXGraph::DeleteSerie(int i)
{
    if (!SerieIndexValid(i))
        return false;
    m_aSeries.erase(m_aSeries.begin() + i);
    // The legend's lines point at series; they are made again by the next paint.
    m_aLegendHits.clear();
    // Measurements, labels and notations keep their series numbers; those beyond the end are
    // skipped where they are used. The selection and the snapped series go back to none.
    DropStaleSerieIndices();
    m_bBaseDirty = true;
    return true;
}

// Must run after the erase, as it tests against the new count: with three series and 2 selected,
// one deletion leaves two, 2 is no longer valid and the selection becomes -1.
void CXGraph::DropStaleSerieIndices()
{
    if (!SerieIndexValid(m_nSelectedSerie))
        m_nSelectedSerie = -1;
    if (!SerieIndexValid(m_nSnapSerie))
        m_nSnapSerie = -1;
    if (!SerieIndexValid(m_nSnapSerie2))
        m_nSnapSerie2 = -1;
}

void CXGraph::ShowSerie(int i, bool bShow)
{
    if (!SerieIndexValid(i))
        return;
    GetSerie(i).m_bVisible = bShow;
    Invalidate();
}

bool CXGraph::SelectSerie(int i)
{
    // As unsigned, a negative index becomes a huge number, so one comparison refuses both -1 and
    // an index past the end. A refused index leaves the present selection alone.
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(GetSerieCount()))
        return false;
    // Walking the whole list keeps at most one series marked as selected.
    for (int k = 0; k < GetSerieCount(); ++k)
        GetSerie(k).m_bSelected = k == i;
    Invalidate();
    return true;
}

bool CXGraph::SelectXAxis(int i)
{
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(GetXAxisCount()))
        return false;
    for (int k = 0; k < GetXAxisCount(); ++k)
        GetXAxis(k).m_bSelected = k == i;
    Invalidate();
    return true;
}

bool CXGraph::SelectYAxis(int i)
{
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(GetYAxisCount()))
        return false;
    for (int k = 0; k < GetYAxisCount(); ++k)
        GetYAxis(k).m_bSelected = k == i;
    Invalidate();
    return true;
}

// The index must be valid: Q_ASSERT does nothing in a release build, and the access itself is not
// checked.
CXGraphDataSerie& CXGraph::GetSerie(int i)
{
    Q_ASSERT(SerieIndexValid(i));
    return m_aSeries[static_cast<std::size_t>(i)];
}

CXGraphAxis& CXGraph::GetXAxis(int i)
{
    Q_ASSERT(i >= 0 && i < GetXAxisCount());
    return m_aXAxes[static_cast<std::size_t>(i)];
}

CXGraphAxis& CXGraph::GetYAxis(int i)
{
    Q_ASSERT(i >= 0 && i < GetYAxisCount());
    return m_aYAxes[static_cast<std::size_t>(i)];
}

// Compares addresses, not contents, so a copy of a series is not found and gives -1.
int CXGraph::GetSerieIndex(const CXGraphDataSerie* pSerie) const
{
    for (std::size_t i = 0; i < m_aSeries.size(); ++i)
        if (&m_aSeries[i] == pSerie)
            return static_cast<int>(i);
    return -1;
}

int CXGraph::GetXAxisIndex(const CXGraphAxis* pAxis) const
{
    for (std::size_t i = 0; i < m_aXAxes.size(); ++i)
        if (&m_aXAxes[i] == pAxis)
            return static_cast<int>(i);
    // Y axes are looked through too, giving their place among the Y axes; the number alone does
    // not tell which list it belongs to.
    for (std::size_t i = 0; i < m_aYAxes.size(); ++i)
        if (&m_aYAxes[i] == pAxis)
            return static_cast<int>(i);
    return -1;
}

// On a bad index info is left untouched, so the result must be looked at before info is read.
bool CXGraph::GetSerieInfo(int nSerie, SSerieInfo& info) const
{
    if (!SerieIndexValid(nSerie))
        return false;
    const CXGraphDataSerie& serie = m_aSeries[static_cast<std::size_t>(nSerie)];
    info.bVisible = serie.m_bVisible;
    info.nXAxis = serie.m_nXAxis;
    info.nYAxis = serie.m_nYAxis;
    info.crColor = serie.m_crColor;
    info.nMarkerKind = static_cast<int>(serie.m_eMarkerKind);
    info.nMarkerSymbol = serie.m_nMarkerSymbol;
    info.pPoints = serie.GetPoints();
    info.nCount = serie.GetCount();
    info.strLabel = serie.m_strLabel;
    return true;
}

int CXGraph::GetAxisCount(EAxisKind eKind) const
{
    return eKind == EAxisKind::X ? GetXAxisCount() : GetYAxisCount();
}

// Unlike GetXAxis and GetYAxis, an index out of range is allowed and gives null. Any kind other
// than X means the Y axes.
CXGraphAxis* CXGraph::GetAxis(EAxisKind eKind, int nIndex)
{
    auto& axes = eKind == EAxisKind::X ? m_aXAxes : m_aYAxes;
    if (nIndex < 0 || nIndex >= static_cast<int>(axes.size()))
        return nullptr;
    return &axes[static_cast<std::size_t>(nIndex)];
}

// ---- labels and notations ----

CXGraphLabel* CXGraph::InsertLabel(const QString& strText)
{
    auto pLabel = std::make_unique<CXGraphLabel>();
    pLabel->m_rect = CXGraphLabel::CentredRect(m_rcPlot);
    pLabel->m_strText = strText;
    pLabel->m_pGraph = this;
    // Taken before the move below empties pLabel. The label lives on the heap, so this address
    // holds however the lists grow.
    CXGraphLabel* pResult = pLabel.get();
    m_Objects.push_back(pResult);
    m_aOwnedObjects.push_back(std::move(pLabel));
    return pResult;
}

void CXGraph::OnInsertLabel()
{
    InsertLabel(QString());
    RedrawOverlay();
}

CXGraphDataNotation* CXGraph::InsertDataNotation(int nSerie, int nPoint)
{
    // Create may give nothing, in which case neither list is touched and nothing is redrawn.
    std::unique_ptr<CXGraphDataNotation> pNotation = CXGraphDataNotation::Create(this, nSerie, nPoint);
    if (!pNotation)
        return nullptr;
    CXGraphDataNotation* pResult = pNotation.get();
    m_Objects.push_back(pResult);
    m_aOwnedObjects.push_back(std::move(pNotation));
    RedrawOverlay();
    return pResult;
}

bool CXGraph::DeleteObject(CXGraphObject* pObject)
{
    if (!pObject || pObject == &m_CursorLabel)
        return false;
    // The pointer is only compared until it is found in the list, so one that is not listed is
    // refused without being followed.
    const auto found = std::find(m_Objects.begin(), m_Objects.end(), pObject);
    if (found == m_Objects.end())
        return false;
    m_Objects.erase(found);
    // Cleared before the erase below destroys the object, or it would be left dangling.
    if (m_pObjectAtDown == pObject)
        m_pObjectAtDown = nullptr;
    std::erase_if(m_aOwnedObjects,
                  [pObject](const std::unique_ptr<CXGraphObject>& p) { return p.get() == pObject; });
    RedrawOverlay();
    return true;
}

int CXGraph::DeleteDataNotations(int nSerie)
{
    // Gathered first, because DeleteObject erases from m_Objects and would upset a loop still
    // walking it.
    std::vector<CXGraphObject*> apGone;
    for (CXGraphObject* pObject : m_Objects)
        if (const auto* pNotation = dynamic_cast<const CXGraphDataNotation*>(pObject);
            pNotation && pNotation->m_nSerie == nSerie)
            apGone.push_back(pObject);
    for (CXGraphObject* pObject : apGone)
    {
        // The tracker is part of the object, so both pointers are compared and cleared while the
        // object still exists.
        if (m_pActiveTracker == &pObject->m_Tracker)
            m_pActiveTracker = nullptr;
        if (m_pTracking == pObject)
            m_pTracking = nullptr;
        DeleteObject(pObject);
    }
    return static_cast<int>(apGone.size());
}

// ---- trends ----

void CXGraph::OnLinearTrend()
{
    AddTrend(false);
}

void CXGraph::OnCubicTrend()
{
    AddTrend(true);
}

void CXGraph::AddTrend(bool bCubic)
{
    // Without a selected series there is nothing to take the trend of.
    if (!SerieIndexValid(m_nSelectedSerie))
        return;
    const CXGraphDataSerie& source = GetSerie(m_nSelectedSerie);
    const std::vector<TDataPoint> trend = bCubic ? source.GetCubicTrend(0) : source.GetLinearTrend(0);
    if (trend.empty())
        return;
    // The source reference does not outlive the append.
    const int nXAxis = source.m_nXAxis;
    const int nYAxis = source.m_nYAxis;
    const QString strLabel =
        source.m_strLabel + (bCubic ? QStringLiteral(" cubic trend") : QStringLiteral(" linear trend"));
    // The series count as index appends the trend as a new series on the source's axes, which are
    // then fitted to it. The points are to be copied, since the local vector ends with this
    // method.
    CXGraphDataSerie* pTrend = SetData(trend.data(), static_cast<int>(trend.size()), GetSerieCount(), nXAxis,
                                       nYAxis, true, true, false);
    if (pTrend)
        pTrend->m_strLabel = strLabel;
    Invalidate();
}
