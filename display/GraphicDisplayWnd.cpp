#include "display/GraphicDisplayWnd.h"

#include "base/Environment.h"
#include "base/LangStrings.h"
#include "chart/ChartPage.h"
#include "chart/DCEx.h"
#include "chart/RangeSlider.h"
#include "chart/XGraph.h"
#include "chart/XGraphAxis.h"
#include "chart/XGraphDataSerie.h"
#include "chart/XGraphLabel.h"
#include "platform/MessageBoxService.h"
#include "platform/WindowTimers.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kCurveCount = DM_CURVE_COUNT;
// Milliseconds of drawing per turn of the event loop.
constexpr int kPaintBudgetMs = 4;

// The first line of the tip over a curve: "Kurve" and the curve's number.
constexpr int kTipTitleText = 5563;

// The storage message appears once per run.
bool g_bStorageMessagePending = true;

constexpr std::array<int, 13> kMenuIds = {
    ID_DIAGRAM_SELECT,  ID_DIAGRAM_ZOOM_IN, ID_DIAGRAM_ZOOM_OUT,  ID_DIAGRAM_PAN,    ID_DIAGRAM_CURSOR,
    ID_DIAGRAM_GRID,    ID_DIAGRAM_FIT_X,   ID_DIAGRAM_FIT_Y,     ID_DIAGRAM_LEGEND, ID_DIAGRAM_CURVE_ON_OFF,
    ID_DIAGRAM_MEASURE, ID_DIAGRAM_RESET,   ID_DIAGRAM_PROPERTIES};

int MenuSlot(int nCommand)
{
    const auto it = std::find(kMenuIds.begin(), kMenuIds.end(), nCommand);
    return it == kMenuIds.end() ? -1 : static_cast<int>(it - kMenuIds.begin());
}
} // namespace

void CGraphicDisplayWnd::ResetStorageMessage()
{
    g_bStorageMessagePending = true;
}

CGraphicDisplayWnd::CGraphicDisplayWnd()
    : m_pDataManager(std::make_unique<CDataManager>()),
      m_pTimers(std::make_unique<CWindowTimers>([this](unsigned int nId) { OnTimer(nId); }))
{
    setObjectName(QStringLiteral("GraphicDisplayWnd"));
    m_astrMenuText = {QStringLiteral("Selektieren"),
                      QStringLiteral("Zoom in"),
                      QStringLiteral("Zoom out"),
                      QStringLiteral("Verschieben"),
                      QStringLiteral("Cursor"),
                      QStringLiteral("Raster ein/aus"),
                      QStringLiteral("Auf X-Achse einpassen"),
                      QStringLiteral("Auf Y-Achse einpassen"),
                      QStringLiteral("Legende anzeigen"),
                      QStringLiteral("Graph ein/aus"),
                      QStringLiteral("Graph ausmessen"),
                      QString::fromUtf8("R\u00fccksetzen"),
                      QStringLiteral("Eigenschaften")};
}

CGraphicDisplayWnd::~CGraphicDisplayWnd()
{
    // The timers go first: no tick may reach a window being taken apart. The chart (a child
    // widget) would outlive the store otherwise; it goes before the arrays it draws.
    m_pTimers.reset();
    delete m_pGraph;
    m_pGraph = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation and layout

bool CGraphicDisplayWnd::Create(QWidget* pParent, int nId)
{
    m_pParent = pParent;
    if (m_pGraph)
        return false;
    if (pParent)
        setParent(pParent);
    setProperty("controlId", nId);

    const SLayout layout = ComputeLayout();
    m_pGraph = new CXGraph(this); // owned by this window
    m_pGraph->setGeometry(layout.rcChart);
    m_pGraph->m_crBackground = m_crChartBackground;
    m_pGraph->m_crInnerArea = m_crChartOuter;
    m_pGraph->m_crPlotArea = m_crChartInner;
    // A picture drawn anew (a curve against a channel after its axes moved) comes in short steps:
    // on a machine busy with other work a step's wall time is a multiple of its own.
    m_pGraph->SetPaintBudget(kPaintBudgetMs);
    m_pGraph->installEventFilter(this);
    m_link.m_pGraph = m_pGraph;
    // The chart's reports are handled after its own mouse handler has returned.
    QObject::connect(
        m_pGraph, &CXGraph::Notify, this, [this](const SXGNotification& n) { OnChartNotification(n); },
        Qt::QueuedConnection);

    // Two points make the chart create its first X and Y axis; the series itself goes again.
    static const std::array<DATAPOINT, 2> aFirst{};
    m_pGraph->SetData(aFirst.data(), 2, 0, 0, 0, true, false, false);
    m_pGraph->m_bShowLegend = false;
    m_pTipLabel = m_pGraph->InsertLabel(QString());
    if (m_pTipLabel)
        m_pTipLabel->m_bVisible = false;
    if (m_pGraph->GetSerieCount() > 0)
        m_pGraph->DeleteSerie(0);
    m_pGraph->GetXAxis(0).m_bShowSerieMarkers = false;

    m_pSlider = new CNiceSliderCtrl(this); // owned by this window
    m_pSlider->setGeometry(layout.rcSlider);
    m_pSlider->setRange(0, SLIDER_RANGE);
    m_pSlider->SetNotify([this](ESliderScroll, int) { OnHScroll(); });
    m_pSlider->show();

    m_pRangeSlider = new CRangeSlider(this); // owned by this window
    m_pRangeSlider->setGeometry(layout.rcRangeSlider);
    m_pRangeSlider->SetNotify([this](ERangeChange) { OnIntervalChange(); });
    m_pRangeSlider->show();

    m_pChartPage = new CChartPage(m_pGraph); // owned by the chart
    m_pChartPage->SetGraph(m_pGraph);
    m_pChartPage->SetTextSource([](int nStringId) { return LoadLangString(nStringId); });
    m_pChartPage->hide();

    // Every curve gets a store array and a chart series with its own Y axis, then is emptied and
    // hidden until a recording shows it.
    m_bStorageReady = true;
    for (int nCurve = 0; nCurve < kCurveCount; ++nCurve)
    {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 3; ++y)
                AddPoint(nCurve, x, y);
        showCurve(nCurve, true, true, true);
    }
    m_bStorageReady = false;
    for (int nCurve = 0; nCurve < kCurveCount; ++nCurve)
        showCurve(nCurve, true, false, false);
    for (int i = 0; i < kCurveCount; ++i)
    {
        if (i < m_pGraph->GetSerieCount())
            m_pGraph->GetSerie(i).m_nLineWidth = 1;
        if (i < m_pGraph->GetYAxisCount())
            m_pGraph->GetYAxis(i).SetLabel(QString());
    }
    RedrawGraph();
    for (int nCurve = 0; nCurve < kCurveCount; ++nCurve)
    {
        m_pDataManager->resetCurve(static_cast<unsigned int>(nCurve));
        showCurve(nCurve, false, false, false);
    }
    LoadDialogTexts();
    return true;
}

CGraphicDisplayWnd::SLayout CGraphicDisplayWnd::ComputeLayout() const
{
    const QRect rc(0, 0, width(), height());
    int nTop = 0;
    int nBottom = rc.height();
    SLayout layout;
    if (m_nSliderPlacement == 1)
    {
        layout.rcSlider = QRect(0, nTop, rc.width(), m_nSliderHeight);
        nTop += m_nSliderHeight;
    }
    else
    {
        layout.rcSlider = QRect(0, nBottom - m_nSliderHeight, rc.width(), m_nSliderHeight);
        nBottom -= m_nSliderHeight;
    }
    if (m_nRangeSliderPlacement == 1)
    {
        layout.rcRangeSlider = QRect(0, nTop, rc.width(), m_nRangeSliderHeight);
        nTop += m_nRangeSliderHeight;
    }
    else
    {
        layout.rcRangeSlider = QRect(0, nBottom - m_nRangeSliderHeight, rc.width(), m_nRangeSliderHeight);
        nBottom -= m_nRangeSliderHeight;
    }
    layout.rcChart = QRect(0, nTop, rc.width(), std::max(0, nBottom - nTop));
    return layout;
}

void CGraphicDisplayWnd::LayOutChildren()
{
    const SLayout layout = ComputeLayout();
    if (m_pSlider)
        m_pSlider->setGeometry(layout.rcSlider);
    if (m_pRangeSlider)
        m_pRangeSlider->setGeometry(layout.rcRangeSlider);
    if (m_pGraph)
        m_pGraph->setGeometry(layout.rcChart);
}

void CGraphicDisplayWnd::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayOutChildren();
}

bool CGraphicDisplayWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The chart reports a right click itself, after its own handling of the button: a right click
    // on one of its elements opens that element's menu. The request the window system makes of a
    // right press is left to the chart; the menu key still opens the window's menu.
    if (pWatched == m_pGraph && pEvent->type() == QEvent::ContextMenu)
    {
        const auto* pRequest = static_cast<QContextMenuEvent*>(pEvent);
        if (pRequest->reason() != QContextMenuEvent::Mouse)
            OnContextMenu(pRequest->globalPos());
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

bool CGraphicDisplayWnd::HasXAxis() const
{
    return m_pGraph && m_pGraph->GetXAxisCount() > 0;
}

void CGraphicDisplayWnd::RedrawGraph()
{
    if (!m_pGraph)
        return;
    m_pGraph->Invalidate();
    if (m_nRedrawHolds > 0)
    {
        m_bRedrawHeld = true;
        return;
    }
    m_pGraph->repaint();
}

CGraphicDisplayWnd::CRedrawHold::CRedrawHold(CGraphicDisplayWnd* pWnd) : m_pWnd(pWnd)
{
    if (m_pWnd != nullptr)
        ++m_pWnd->m_nRedrawHolds;
}

CGraphicDisplayWnd::CRedrawHold::~CRedrawHold()
{
    if (m_pWnd == nullptr || --m_pWnd->m_nRedrawHolds > 0 || !std::exchange(m_pWnd->m_bRedrawHeld, false))
        return;
    m_pWnd->RedrawGraph();
}

// ---------------------------------------------------------------------------------------------
// Points and curves

bool CGraphicDisplayWnd::ReallocateStorage(int nMaxPoints, std::span<const bool> abChannelInUse)
{
    m_bStorageReady = true;
    const std::lock_guard guard(m_lock);
    std::array<const DATAPOINT*, kCurveCount> apBefore{};
    for (int i = 0; i < kCurveCount; ++i)
        apBefore[static_cast<std::size_t>(i)] = m_pDataManager->GetCurveData(static_cast<unsigned int>(i));
    const bool bSized = m_pDataManager->ReallocateMemory(nMaxPoints, abChannelInUse, m_link);
    // A curve sized anew starts empty: the notes made on its old points go with them.
    for (int i = 0; i < kCurveCount && m_pGraph; ++i)
        if (m_pDataManager->GetCurveData(static_cast<unsigned int>(i)) !=
            apBefore[static_cast<std::size_t>(i)])
            m_pGraph->DeleteDataNotations(i);
    return bSized;
}

int CGraphicDisplayWnd::AddPoint(int nCurve, double x, double y)
{
    if (!m_bStorageReady)
    {
        if (g_bStorageMessagePending)
            CMessageBoxService::Show(
                nullptr,
                QStringLiteral(
                    "Unrecoverable Error.\n\nGraphicDisplayWnd: Storage is not ready to receive data."),
                EBoxButtons::Ok, EBoxIcon::None);
        g_bStorageMessagePending = false;
        return 0;
    }
    const std::lock_guard guard(m_lock);
    if (nCurve < 0)
        return -1;
    return m_pDataManager->addPoint(static_cast<unsigned int>(nCurve), x, y, m_link);
}

void CGraphicDisplayWnd::showCurve(int nCurve, bool bShow, bool bAxis, bool bRange)
{
    if (m_bUpdating)
        return;
    const std::lock_guard guard(m_lock);
    m_bUpdating = true;
    const DATAPOINT* pPoints = nCurve >= 0 && nCurve < kCurveCount
                                   ? m_pDataManager->GetCurveData(static_cast<unsigned int>(nCurve))
                                   : nullptr;
    if (pPoints && m_pGraph)
    {
        const auto nIndex = static_cast<unsigned int>(nCurve);
        const int nCount = m_pDataManager->getCount(nIndex);
        // What the store knows of the points spares the chart reading them for the axis range.
        const SPointExtent& extent = m_pDataManager->GetExtent(nIndex);
        if (extent.nPoints == nCount && nCurve < m_pGraph->GetSerieCount())
            m_pGraph->GetSerie(nCurve).AdoptExtent(pPoints, extent);
        // SetData fits the axes only to a curve that holds points.
        if (m_pGraph->SetData(pPoints, nCount, nCurve, 0, nCurve, false, false, bRange) != nullptr && bRange)
            TidyFittedAxes(nCurve);
        m_link.m_apRegisteredData[nIndex] = pPoints;
        if (nCurve < m_pGraph->GetSerieCount())
        {
            CXGraphDataSerie& serie = m_pGraph->GetSerie(nCurve);
            serie.m_nMarkerSymbol = 1;
            serie.m_nMarkerSize = 1;
            if (nCurve < m_pGraph->GetYAxisCount())
            {
                CXGraphAxis& axis = m_pGraph->GetYAxis(nCurve);
                axis.m_bVisible = nCurve == 0 || bAxis;
                if (bAxis)
                    axis.m_ePlacement = nCurve >= 8 ? EAxisPlacement::Right : EAxisPlacement::Left;
            }
            m_pGraph->ShowSerie(nCurve, bShow);
        }
        // Only the window's ends are worked out: applying them waits for the caller.
        RefreshXRange(m_eRangeMode);
    }
    m_bUpdating = false;
}

void CGraphicDisplayWnd::TidyFittedAxes(int nCurve)
{
    // The axes of the cursor and of scrolling keep the steps they are given, and a drawing does
    // not tidy them: a range fitted to the points (the whole range, as "Zoom out" gives it) takes
    // its tidy step and whole steps now, as every drawing gives them otherwise.
    CScreenDC dc;
    for (CXGraphAxis* pAxis : {&m_pGraph->GetXAxis(0), &m_pGraph->GetYAxis(nCurve)})
    {
        if (!pAxis->m_bAutoStep)
            pAxis->ComputeNiceStep(&dc);
    }
}

bool CGraphicDisplayWnd::IsCurveShown(int nCurve) const
{
    return m_pGraph && nCurve >= 0 && nCurve < m_pGraph->GetSerieCount() &&
           m_pGraph->GetSerie(nCurve).m_bVisible;
}

bool CGraphicDisplayWnd::ClearCurve(int nCurve)
{
    if (nCurve < 0 || !m_pDataManager->resetCurve(static_cast<unsigned int>(nCurve)))
        return false;
    // A note belongs to a point of the curve it was made on: with the points it goes too.
    if (m_pGraph)
        m_pGraph->DeleteDataNotations(nCurve);
    showCurve(nCurve, false, false, false);
    return true;
}

CXGraphDataSerie* CGraphicDisplayWnd::GetSerie(int nCurve)
{
    if (!m_pGraph || nCurve < 0 || nCurve >= m_pGraph->GetSerieCount())
        return nullptr;
    return &m_pGraph->GetSerie(nCurve);
}

int CGraphicDisplayWnd::GetCurvePointCount(int nCurve)
{
    const std::lock_guard guard(m_lock);
    const CXGraphDataSerie* pSerie = GetSerie(nCurve);
    return pSerie ? pSerie->GetCount() : 0;
}

bool CGraphicDisplayWnd::SaveGraphBitmap(const QString& strPath)
{
    if (!m_pGraph)
        return false;
    return CEnvironment::SaveWindowAsBitmap(strPath, m_pGraph->PaintToSnapshot());
}

// ---------------------------------------------------------------------------------------------
// The X window and the sliders

double CGraphicDisplayWnd::SliderDivisor() const
{
    const double fMax = m_pDataManager->getAbsoluteXMax();
    return fMax < kEpsilon ? kEpsilon : fMax;
}

int CGraphicDisplayWnd::SliderPosOf(double fTo) const
{
    const double fPos = fTo / SliderDivisor() * SLIDER_RANGE;
    if (std::isnan(fPos))
        return 0;
    return static_cast<int>(std::clamp(fPos, 0.0, static_cast<double>(SLIDER_RANGE)));
}

void CGraphicDisplayWnd::SetPositionSlider(int nPos)
{
    m_nSliderPos = nPos;
    if (m_pSlider)
        m_pSlider->SetPos(nPos);
}

void CGraphicDisplayWnd::SetXRange(double a, double b)
{
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    const std::lock_guard guard(m_lock);
    if (HasXAxis())
    {
        const double fFrom = std::min(a, b);
        const double fTo = std::max(a, b);
        m_pGraph->GetXAxis(0).SetRange(fFrom, fTo);
        m_dXFrom = fFrom;
        m_dXTo = fTo;
        m_bSettingRange = true;
        if (m_pRangeSlider)
        {
            m_pRangeSlider->SetMinMax(fFrom, fTo);
            m_pRangeSlider->SetRange(fFrom, fTo);
            m_pRangeSlider->SetVisualMinMax(fFrom, fTo);
        }
        {
            const CBusyStore busy(*m_pDataManager);
            SetPositionSlider(SliderPosOf(fTo));
        }
        m_bSettingRange = false;
        // Painted in the event loop's next turn, not within this one: a refresh and its paint
        // never keep the loop busy together, and a paint asked for again before it comes is one.
        m_pGraph->Invalidate();
    }
    m_bUpdating = false;
}

void CGraphicDisplayWnd::RefreshXRange(EXRangeMode eMode)
{
    double fFrom = m_dXFrom;
    double fTo = m_dXTo;
    {
        const CBusyStore busy(*m_pDataManager);
        m_eRangeMode = eMode;
        if (eMode != EXRangeMode::Scroll)
        {
            fFrom = m_pDataManager->getAbsoluteXMin();
            fTo = m_pDataManager->getAbsoluteXMax();
        }
        else if (m_dScrollWidth > kEpsilon)
        {
            // The start is not clamped: a recording shorter than the width starts below zero.
            fTo = m_pDataManager->getAbsoluteXMax();
            fFrom = fTo - m_dScrollWidth;
        }
    }
    // Nothing recorded yet has no range to show; the window stays where it was.
    if (fFrom > fTo)
        return;
    m_dXFrom = fFrom;
    m_dXTo = fTo;
    SetXRange(m_dXFrom, m_dXTo);
}

void CGraphicDisplayWnd::SetScrollWidth(double fWidth)
{
    m_dScrollWidth = fWidth;
    RefreshXRange(EXRangeMode::Scroll);
}

void CGraphicDisplayWnd::OnHScroll()
{
    if (m_bSliderBusy || !m_pSlider)
        return;
    const CBusyStore busy(*m_pDataManager);
    m_nSliderPos = m_pSlider->GetPos();
    m_dXTo = m_nSliderPos * SliderDivisor() / SLIDER_RANGE;
    if (m_dScrollWidth > kEpsilon)
    {
        m_dXFrom = std::max(0.0, m_dXTo - m_dScrollWidth);
    }
    else
    {
        const double fMin = m_pDataManager->getAbsoluteXMin();
        // With nothing recorded the window starts at zero.
        m_dXFrom = fMin <= m_dXTo ? fMin : 0.0;
    }
    m_bSliderBusy = true;
    if (m_dXTo >= m_dXFrom && m_pRangeSlider)
    {
        m_pRangeSlider->SetRange(m_dXFrom, m_dXTo);
        m_pRangeSlider->SetVisualMinMax(m_dXFrom, m_dXTo);
    }
    if (!m_bSettingRange)
        m_pTimers->Arm(TIMER_REDRAW, 50);
    m_bSliderBusy = false;
}

void CGraphicDisplayWnd::OnIntervalChange()
{
    // The ends the program sets itself come back as notifications; they are not the user's.
    if (m_bSliderBusy || m_bSettingRange || !m_pRangeSlider)
        return;
    const CBusyStore busy(*m_pDataManager);
    double fLeft = 0.0;
    double fRight = 0.0;
    m_pRangeSlider->GetRange(fLeft, fRight);
    m_dXFrom = fLeft;
    m_dXTo = fRight;
    // The interval the user chose becomes the scroll width.
    m_dScrollWidth = m_dXTo - m_dXFrom;
    m_bSliderBusy = true;
    SetPositionSlider(SliderPosOf(m_dXTo));
    m_pTimers->Arm(TIMER_REDRAW, 50);
    m_bSliderBusy = false;
}

void CGraphicDisplayWnd::OnZoomChanged()
{
    if (!HasXAxis())
        return;
    double fStep = 0.0;
    m_pGraph->GetXAxis(0).GetCurrentRange(m_dXFrom, m_dXTo, fStep);
    if (m_pRangeSlider)
    {
        m_bSliderBusy = true;
        m_pRangeSlider->SetRange(m_dXFrom, m_dXTo);
        m_pRangeSlider->SetVisualMinMax(m_dXFrom, m_dXTo);
        m_bSliderBusy = false;
        m_pRangeSlider->update();
    }
    const CBusyStore busy(*m_pDataManager);
    SetPositionSlider(SliderPosOf(m_dXTo));
}

void CGraphicDisplayWnd::OnTimer(unsigned int nId)
{
    switch (nId)
    {
    case TIMER_REDRAW:
        m_pTimers->Kill(TIMER_REDRAW);
        if (HasXAxis())
        {
            if (std::abs(m_dXTo - m_dXFrom) > kEpsilon && std::isfinite(m_dXFrom) && std::isfinite(m_dXTo))
                m_pGraph->GetXAxis(0).SetRange(m_dXFrom, m_dXTo);
            RedrawGraph();
        }
        break;
    case TIMER_TIP_SHOW:
        m_pTimers->Kill(TIMER_TIP_SHOW);
        ShowTip();
        break;
    case TIMER_TIP_HIDE:
        m_pTimers->Kill(TIMER_TIP_HIDE);
        m_bTipShown = false;
        if (m_pTipLabel)
            m_pTipLabel->m_bVisible = false;
        RedrawGraph();
        break;
    default:
        m_pTimers->Kill(nId);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Tooltip

void CGraphicDisplayWnd::LoadTipTexts()
{
    m_strTipTitle = LoadLangString(kTipTitleText) + QStringLiteral(" %1");
}

void CGraphicDisplayWnd::OnSerieHover(int nSerie)
{
    if (m_bTipShown)
        RedrawGraph();
    m_bTipShown = false;
    if (m_nTipDelay >= 1)
    {
        // The chart reports "none" for each curve before the one under the mouse, at every move:
        // the wait starts again on each report that names a curve, so the tip comes for whichever
        // curve the mouse rests on, and a report of none ends it.
        m_pTimers->Kill(TIMER_TIP_SHOW);
        if (nSerie >= 0)
            m_pTimers->Arm(TIMER_TIP_SHOW, m_nTipDelay);
    }
    m_nHoverSerie = nSerie;
}

void CGraphicDisplayWnd::ShowTip()
{
    if (m_bTipShown || m_nHoverSerie < 0 || !HasXAxis() || m_nTipWidth <= 0 || m_nTipHeight <= 0 ||
        !m_pTipLabel || m_nHoverSerie >= m_pGraph->GetSerieCount())
        return;
    const QPoint p = m_pGraph->m_ptMouse;
    const QString strTitle = m_strTipTitle.arg(m_nHoverSerie + 1);
    CXGraphAxis& xAxis = m_pGraph->GetXAxis(0);
    const double xv = xAxis.PixelToValue(p.x());
    int nIndex = 0;
    xAxis.GetIndexByXVal(nIndex, xv, m_nHoverSerie);
    const CXGraphDataSerie& serie = m_pGraph->GetSerie(m_nHoverSerie);
    const double y = serie.GetCount() > 0 ? serie.GetY(std::clamp(nIndex, 0, serie.GetCount() - 1)) : 0.0;
    // The numbers read as the cursor's value box reads them: in the axes' own formats (a curve's
    // axis has its channel's decimals) and with the language's decimal sign.
    const CXGraphAxis* pYAxis = m_pGraph->GetAxis(EAxisKind::Y, serie.m_nYAxis);
    const QString strX = (xAxis.m_bDateTime ? xAxis.FormatLabel(xv) : xAxis.FormatReading(xv)).trimmed();
    const QString strY =
        (pYAxis ? pYAxis->FormatReading(y) : xAxis.WithDecimalSeparator(QString::number(y, 'f', 6)))
            .trimmed();
    const QString strValues = m_strTipFormat.arg(strX, xAxis.GetLabel(), strY, serie.GetLabel());
    m_bTipShown = true;
    m_pTipLabel->m_strText = strTitle + QLatin1Char('\n') + strValues;
    // At the mouse, as large as its text needs, and inside the plot that the chart clips it to.
    m_pTipLabel->FitToText(p, QSize(m_nTipWidth, m_nTipHeight), m_pGraph->GetPlotRect());
    m_pTipLabel->m_bVisible = true;
    RedrawGraph();
    m_pTimers->Arm(TIMER_TIP_HIDE, m_nTipHideDelay);
}

// ---------------------------------------------------------------------------------------------
// Context menu and its commands

void CGraphicDisplayWnd::SetMenuText(EDiagramCommand eCommand, const QString& strText)
{
    const int nSlot = MenuSlot(eCommand);
    if (nSlot >= 0)
        m_astrMenuText[static_cast<std::size_t>(nSlot)] = strText;
}

QString CGraphicDisplayWnd::MenuText(EDiagramCommand eCommand) const
{
    const int nSlot = MenuSlot(eCommand);
    return nSlot >= 0 ? m_astrMenuText[static_cast<std::size_t>(nSlot)] : QString();
}

std::vector<int> CGraphicDisplayWnd::ContextMenuItems() const
{
    std::vector<int> anItems;
    for (std::size_t i = 0; i + 1 < kMenuIds.size(); ++i)
    {
        if (!m_astrMenuText[i].isEmpty())
            anItems.push_back(kMenuIds[i]);
    }
    // The properties need an axis and a series to show; a separator sets them apart.
    const std::size_t nProperties = kMenuIds.size() - 1;
    if (!m_astrMenuText[nProperties].isEmpty() && m_pGraph && m_pGraph->GetYAxisCount() > 0 &&
        m_pGraph->GetSerieCount() > 0)
    {
        if (!anItems.empty())
            anItems.push_back(0);
        anItems.push_back(ID_DIAGRAM_PROPERTIES);
    }
    return anItems;
}

QMenu* CGraphicDisplayWnd::BuildContextMenu(QWidget* pParent)
{
    auto* pMenu = new QMenu(pParent);
    for (int nId : ContextMenuItems())
    {
        if (nId == 0)
        {
            pMenu->addSeparator();
            continue;
        }
        QAction* pAction = pMenu->addAction(m_astrMenuText[static_cast<std::size_t>(MenuSlot(nId))]);
        if (nId == ID_DIAGRAM_LEGEND && m_pGraph)
        {
            pAction->setCheckable(true);
            pAction->setChecked(m_pGraph->m_bShowLegend);
        }
        QObject::connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
    }
    if (!m_strMenuPrint.isEmpty() && m_pGraph)
    {
        pMenu->addSeparator();
        QAction* pPrint = pMenu->addAction(m_strMenuPrint);
        pPrint->setObjectName(QStringLiteral("ChartPrint"));
        QObject::connect(pPrint, &QAction::triggered, this,
                         [this]
                         {
                             m_pGraph->m_strPrintFolder = OutputFolder();
                             m_pGraph->OnCommand(ID_XG_PRINT);
                         });
        QAction* pSave = pMenu->addAction(m_strMenuSavePicture);
        pSave->setObjectName(QStringLiteral("ChartSavePicture"));
        QObject::connect(pSave, &QAction::triggered, this,
                         [this]
                         {
                             QFileDialog dialog(this);
                             dialog.setObjectName(QStringLiteral("SaveDialog_bmp"));
                             dialog.setAcceptMode(QFileDialog::AcceptSave);
                             if (const QString strFolder = OutputFolder(); !strFolder.isEmpty())
                                 dialog.setDirectory(strFolder);
                             dialog.setDefaultSuffix(QStringLiteral("bmp"));
                             dialog.setNameFilter(QStringLiteral("(*.bmp)"));
                             if (CMessageBoxService::RunModal(dialog) == IDOK &&
                                 !dialog.selectedFiles().isEmpty())
                                 SaveChartPictureAs(dialog.selectedFiles().constFirst());
                         });
    }
    return pMenu;
}

void CGraphicDisplayWnd::SetChartOutputMenuTexts(const QString& strPrint, const QString& strSavePicture,
                                                 const QString& strSaveFailed)
{
    m_strMenuPrint = strPrint;
    m_strMenuSavePicture = strSavePicture;
    m_strSavePictureFailed = strSaveFailed;
}

bool CGraphicDisplayWnd::SaveChartPictureAs(const QString& strPath)
{
    if (m_pGraph && m_pGraph->SaveBitmap(strPath))
        return true;
    SBoxRequest box;
    box.strText = m_strSavePictureFailed + QStringLiteral(" '") + strPath + QStringLiteral("'");
    CMessageBoxService::ShowLater(this, box);
    return false;
}

void CGraphicDisplayWnd::OnContextMenu(const QPoint& ptGlobal)
{
    if (ContextMenuItems().empty())
        return;
    RedrawGraph();
    QMenu* pMenu = BuildContextMenu(this);
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without a nested event loop; the chosen command runs from the menu's own signal.
    pMenu->popup(ptGlobal);
}

bool CGraphicDisplayWnd::SetChartMode(int nMode)
{
    // Each mode command switches interaction on, resets the chart's mode, and sets its own while
    // interaction stays on.
    m_pGraph->m_bInteraction = true;
    m_pGraph->OnResetMode();
    if (!m_pGraph->m_bInteraction)
        return false;
    switch (nMode)
    {
    case XG_MODE_ZOOM:
        m_pGraph->OnZoomMode();
        break;
    case XG_MODE_PAN:
        m_pGraph->OnPanMode();
        break;
    case XG_MODE_CURSOR:
        m_pGraph->OnCursorMode();
        break;
    default:
        break;
    }
    return true;
}

void CGraphicDisplayWnd::OnChartNotification(const SXGNotification& notification)
{
    switch (notification.eMessage)
    {
    case WM_XG_CONTEXT_MENU:
        OnContextMenu(QCursor::pos());
        break;
    case WM_XG_ZOOM_CHANGED:
        OnZoomChanged();
        break;
    case WM_XG_SERIE_HOVER:
        OnSerieHover(notification.nParam);
        break;
    default:
        break;
    }
}

void CGraphicDisplayWnd::OnCommand(int nCommand)
{
    if (!m_pGraph)
        return;
    const bool bValidHover = m_nHoverSerie >= 0 && m_nHoverSerie < m_pGraph->GetSerieCount();
    switch (nCommand)
    {
    case ID_DIAGRAM_SELECT:
        if (bValidHover)
            m_pGraph->SelectSerie(m_nHoverSerie);
        break;
    case ID_DIAGRAM_ZOOM_IN:
        SetChartMode(XG_MODE_ZOOM);
        break;
    case ID_DIAGRAM_ZOOM_OUT:
        if (SetChartMode(XG_MODE_ZOOM))
        {
            m_pGraph->OnAutoScale();
            // Scrolling and the cursor switch the axes' own steps off; the whole range gets them
            // back, and the sliders show the whole range again.
            RestoreAutoStep();
            OnZoomChanged();
            RedrawGraph();
        }
        break;
    case ID_DIAGRAM_PAN:
        SetChartMode(XG_MODE_PAN);
        break;
    case ID_DIAGRAM_CURSOR:
        SetChartMode(XG_MODE_CURSOR);
        break;
    case ID_DIAGRAM_GRID:
        if (HasXAxis())
            m_pGraph->GetXAxis(0).m_bShowGrid = !m_pGraph->GetXAxis(0).m_bShowGrid;
        for (CXGraphAxis& axis : m_pGraph->m_aYAxes)
            axis.m_bShowGrid = !axis.m_bShowGrid;
        RedrawGraph();
        break;
    case ID_DIAGRAM_FIT_X:
    case ID_DIAGRAM_FIT_Y:
        for (int i = 0; i < m_pGraph->GetSerieCount(); ++i)
        {
            if (nCommand == ID_DIAGRAM_FIT_X)
                m_pGraph->FitAxesToSerie(0, -1, i);
            else
                m_pGraph->FitAxesToSerie(-1, 0, i);
            RedrawGraph();
        }
        break;
    case ID_DIAGRAM_LEGEND:
        m_pGraph->m_bShowLegend = !m_pGraph->m_bShowLegend;
        RedrawGraph();
        break;
    case ID_DIAGRAM_CURVE_ON_OFF:
        if (bValidHover)
        {
            m_pGraph->GetSerie(m_nHoverSerie).m_bVisible = !m_pGraph->GetSerie(m_nHoverSerie).m_bVisible;
            RedrawGraph();
        }
        break;
    case ID_DIAGRAM_MEASURE:
        if (SetChartMode(XG_MODE_NONE) && m_pGraph->GetSerieCount() > 0)
        {
            m_pGraph->OnMeasureMode();
            RedrawGraph();
        }
        break;
    case ID_DIAGRAM_RESET:
        m_pGraph->m_bInteraction = false;
        m_pGraph->OnResetMode();
        RedrawGraph();
        break;
    case ID_DIAGRAM_PROPERTIES:
        ShowPropertyDialog();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Curve and axis setters

void CGraphicDisplayWnd::SetCurveColor(int nCurve, unsigned int crColor)
{
    if (CXGraphDataSerie* pSerie = GetSerie(nCurve))
    {
        pSerie->m_crColor = crColor;
        RedrawGraph();
    }
}

void CGraphicDisplayWnd::SetCurveName(int nCurve, const QString& strName)
{
    if (CXGraphDataSerie* pSerie = GetSerie(nCurve))
    {
        pSerie->m_strLabel = strName;
        RedrawGraph();
    }
}

void CGraphicDisplayWnd::SetCurveLineWidth(int nCurve, int nWidth)
{
    if (CXGraphDataSerie* pSerie = GetSerie(nCurve))
    {
        pSerie->m_nLineWidth = nWidth;
        RedrawGraph();
    }
}

void CGraphicDisplayWnd::SetAxisColor(int nAxis, unsigned int crColor)
{
    if (!m_pGraph || nAxis < 0 || nAxis >= m_pGraph->GetYAxisCount())
        return;
    m_pGraph->GetYAxis(nAxis).m_crColor = crColor;
    RedrawGraph();
}

void CGraphicDisplayWnd::SetAxisFormat(int nAxis, const QString& strFormat)
{
    if (!m_pGraph || nAxis < 0 || nAxis >= m_pGraph->GetYAxisCount())
        return;
    m_pGraph->GetYAxis(nAxis).m_strDisplayFormat = strFormat;
    RedrawGraph();
}

void CGraphicDisplayWnd::SetAxisLabel(int nAxis, const QString& strLabel)
{
    if (!m_pGraph || nAxis < 0 || nAxis >= m_pGraph->GetYAxisCount())
        return;
    m_pGraph->GetYAxis(nAxis).SetLabel(strLabel);
    RedrawGraph();
}

void CGraphicDisplayWnd::SetAxisAutoScale(int nAxis, bool bAuto)
{
    if (!m_pGraph || nAxis < 0 || nAxis >= m_pGraph->GetYAxisCount())
        return;
    CXGraphAxis& axis = m_pGraph->GetYAxis(nAxis);
    // The form view sets the flag on every full refresh, mostly to the value it has: that changes
    // nothing on the chart, and a repaint for each curve would only hold up the refresh, which
    // repaints when it sets the X window (and the curves it hands over are painted anyway).
    if (axis.m_bAutoStep == bAuto)
        return;
    axis.m_bAutoStep = bAuto;
    RedrawGraph();
}

void CGraphicDisplayWnd::RestoreAutoStep()
{
    if (!m_pGraph)
        return;
    for (CXGraphAxis& axis : m_pGraph->m_aXAxes)
        axis.m_bAutoStep = true;
    for (CXGraphAxis& axis : m_pGraph->m_aYAxes)
        axis.m_bAutoStep = true;
}

void CGraphicDisplayWnd::SetDecimalSeparator(QChar chSeparator)
{
    if (!m_pGraph || m_pGraph->GetDecimalSeparator() == chSeparator)
        return;
    m_pGraph->SetDecimalSeparator(chSeparator);
    RedrawGraph();
}

void CGraphicDisplayWnd::SetXAxisLabel(const QString& strLabel)
{
    if (!HasXAxis())
        return;
    m_pGraph->GetXAxis(0).SetLabel(strLabel);
    RedrawGraph();
}
