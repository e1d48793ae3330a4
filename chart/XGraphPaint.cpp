// Painting of the chart: the kept picture (background, legend, axes, series, markers) and what is
// drawn on top of it at every paint.
#include "chart/XGraph.h"

#include "chart/DCEx.h"
#include "chart/DrawingObjects.h"
#include "chart/PreparedImages.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// How long a paint in steps leaves a new picture to the worker that makes its memory ready; then
// it makes the picture itself.
constexpr qint64 kPreparedWaitMs = 1000;
constexpr int kPreparedWaitMisses = 500;
// How often a paint that waits for such a picture looks again.
constexpr int kPreparedPollMs = 1;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

COLORREF WindowColour()
{
    return FromQColor(QGuiApplication::palette().color(QPalette::Base));
}

SLogFont LegendFont()
{
    SLogFont font;
    font.strFaceName = QStringLiteral("Arial");
    font.nHeight = 13;
    font.nWeight = 400;
    return font;
}

QString LegendText(int nIndex, const QString& strLabel)
{
    return QString::asprintf("%02d ", nIndex + 1) + strLabel;
}
} // namespace

void CXGraph::Invalidate()
{
    m_bBaseDirty = true;
    update();
}

void CXGraph::RedrawOverlay()
{
    update();
}

void CXGraph::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The picture of the new size is made ready on the worker meanwhile (a chart that draws in
    // steps): its first writing is not the first paint's.
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (m_Base.size() != size)
    {
        QImage image = PrefetchedImage(this, size, QImage::Format_RGB32);
        if (!image.isNull())
            m_Base = std::move(image);
    }
    if (m_Frame.size() != size)
    {
        QImage image = PrefetchedImage(&m_Frame, size, QImage::Format_RGB32);
        if (!image.isNull())
            m_Frame = std::move(image);
    }
    Invalidate();
}

void CXGraph::paintEvent(QPaintEvent* /*pEvent*/)
{
    // A cursor drawn by this paint has nothing of an earlier one to take away.
    m_ptLastCursor = QPoint(-1, -1);
    if (PaintToPrinter())
        return;
    ComposeFrame();
    QPainter painter(this);
    if (m_Snapshot.isNull())
    {
        // The picture of a new size waits for its memory (a follow-up paint draws it): the
        // chart's background meanwhile.
        painter.fillRect(rect(), ToQColor(m_crBackground));
        return;
    }
    painter.drawImage(0, 0, m_Snapshot);
    if (m_bOverlayPending)
    {
        // The picture that takes the marks on top waits for its memory: they go straight onto
        // the window for this paint.
        CDCEx dc(&painter);
        dc.SaveDC();
        dc.SetClipRect(m_rcPlot);
        DrawOverlayLayer(&dc);
        dc.RestoreDC();
    }
}

QImage CXGraph::PreparedImage(const void* pOwner, QSize size, QImage::Format eFormat)
{
    // A paint of the window that draws in steps takes a picture whose memory the worker made
    // ready, and goes on in a later paint while there is none; a paint that must be whole, or one
    // that waited long enough (a worker that gets no processor), makes it itself.
    if (m_nPaintBudgetMs > 0 && m_PaintClock.isValid())
    {
        QImage image = CPreparedImages::Take(pOwner, size, eFormat);
        if (!image.isNull())
        {
            m_PreparedWait.invalidate();
            return image;
        }
        if (!m_PreparedWait.isValid())
        {
            m_PreparedWait.start();
            m_nPreparedMisses = 0;
        }
        if (m_PreparedWait.elapsed() < kPreparedWaitMs && ++m_nPreparedMisses < kPreparedWaitMisses)
            return {};
    }
    m_PreparedWait.invalidate();
    CPreparedImages::Forget(pOwner);
    return QImage(size, eFormat);
}

QImage CXGraph::PrefetchedImage(const void* pOwner, QSize size, QImage::Format eFormat)
{
    return m_nPaintBudgetMs > 0 ? CPreparedImages::Take(pOwner, size, eFormat) : QImage();
}

const QImage& CXGraph::PaintToSnapshot()
{
    // A snapshot (a saved picture, the tests' look) is the whole picture, never one step of it.
    const int nBudget = m_nPaintBudgetMs;
    m_nPaintBudgetMs = 0;
    PaintStepToSnapshot();
    m_nPaintBudgetMs = nBudget;
    return m_Snapshot;
}

const QImage& CXGraph::PaintStepToSnapshot()
{
    m_ptLastCursor = QPoint(-1, -1);
    // Asked for directly, not by the event loop: a turn of its own.
    m_PaintClock.invalidate();
    if (!PaintToPrinter())
        ComposeFrame();
    return m_Snapshot;
}

bool CXGraph::PaintToPrinter()
{
    // While a print job runs, a paint goes to the printer's page, laid out on the page's
    // rectangle in screen units; the screen's picture and snapshot stay as they were.
    if (!m_pPrintDC)
        return false;
    m_pPrintDC->m_bPrinting = true;
    DrawChart(m_pPrintDC, m_rcPrint);
    // The page's layout is no layout of the window.
    m_bBaseDirty = true;
    return true;
}

CXGraph::SBaseState CXGraph::CurrentBaseState() const
{
    SBaseState state;
    state.nWidth = width();
    state.nHeight = height();
    state.afAxisRanges.reserve((m_aXAxes.size() + m_aYAxes.size()) * 6);
    for (const auto* pAxes : {&m_aXAxes, &m_aYAxes})
    {
        for (const CXGraphAxis& axis : *pAxes)
        {
            state.afAxisRanges.insert(state.afAxisRanges.end(),
                                      {axis.m_fMin, axis.m_fMax, axis.m_fCurMin, axis.m_fCurMax, axis.m_fStep,
                                       axis.m_bVisible ? 1.0 : 0.0});
        }
    }
    state.anSeries.reserve(m_aSeries.size() * 4);
    for (const CXGraphDataSerie& serie : m_aSeries)
    {
        state.anSeries.insert(state.anSeries.end(),
                              {reinterpret_cast<std::uintptr_t>(serie.GetPoints()),
                               static_cast<std::uintptr_t>(serie.GetCount()),
                               static_cast<std::uintptr_t>(serie.m_bVisible) | (serie.m_bSelected ? 2u : 0u),
                               static_cast<std::uintptr_t>(serie.m_crColor)});
    }
    return state;
}

bool CXGraph::IsPaintBudgetSpent() const
{
    // Only the window's kept picture is drawn in steps; a page or a file gets everything at once.
    // The budget is for one turn of the event loop: a second paint in the same turn (a repaint
    // asked for at once, then the one the update queued) finds it spent.
    return m_nPaintBudgetMs > 0 && m_bPaintingBase && m_PaintClock.isValid() &&
           m_PaintClock.elapsed() >= m_nPaintBudgetMs;
}

bool CXGraph::RenderBase()
{
    m_bDrawingIncomplete = false;
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    // The picture of a new size is the one made ready on the worker when the size changed; a
    // paint in steps that finds none ready yet draws nothing and goes on in a follow-up.
    const bool bNewPicture = m_Base.size() != size;
    if (bNewPicture)
    {
        QImage image = PreparedImage(this, size, QImage::Format_RGB32);
        if (image.isNull())
        {
            m_bDrawingIncomplete = true;
            QueueFollowUp(kPreparedPollMs);
            return false;
        }
        m_Base = std::move(image);
        // A new picture holds nothing of the last drawing.
        m_bBaseDirty = true;
    }
    m_bPaintingBase = true;
    // The next step of a picture whose series stopped between two of them, with nothing changed
    // since: the base holds what was drawn so far, and the next series goes on top of it.
    const bool bResume = m_nSeriesResume >= 0 && m_bStepPending && !m_bBaseDirty && !bNewPicture &&
                         CurrentBaseState() == m_BaseState;
    const int nFirstSerie = bResume ? m_nSeriesResume : -1;
    m_nSeriesResume = -1;
    // The next step of a picture drawn in steps, with nothing else changed since the last full
    // drawing: what lies under the series (the axes' texts above all) is copied, not drawn again.
    const bool bStepOnBackdrop = !bResume && m_bStepPending && !m_bBaseDirty && m_bBackdropValid &&
                                 m_Backdrop.size() == size && m_Backdrop.format() == m_Base.format() &&
                                 m_Backdrop.bytesPerLine() == m_Base.bytesPerLine() &&
                                 CurrentBaseState() == m_BaseState;
    // A chart whose series went in steps keeps what lay under them for the next steps.
    bool bKeepBackdrop = !bResume && m_nPaintBudgetMs > 0 && m_bStepPending;
    for (const CXGraphDataSerie& serie : m_aSeries)
        bKeepBackdrop =
            bKeepBackdrop || (m_nPaintBudgetMs > 0 && serie.m_bVisible && serie.LastDrawKeptPicture());
    if (bStepOnBackdrop)
        std::memcpy(m_Base.bits(), m_Backdrop.constBits(), static_cast<std::size_t>(m_Base.sizeInBytes()));
    bool bSeriesLater = false;
    {
        QPainter painter(&m_Base);
        CDCEx dc(&painter);
        dc.SaveDC();
        if (bResume)
        {
            dc.ComputePrintScale();
            dc.SetDrawingState(m_SeriesState);
        }
        else if (bStepOnBackdrop)
        {
            dc.ComputePrintScale();
            dc.SetDrawingState(m_BackdropState);
        }
        else
        {
            DrawBackdrop(&dc, SRect{0, 0, size.width(), size.height()});
            // The first drawing into a new picture (the first of the window, whose texts load
            // their fonts) may spend the turn on what lies under the series: the series follow in
            // the next step. There is no earlier picture of the series to take away then.
            bSeriesLater = bNewPicture && IsPaintBudgetSpent();
            if (bKeepBackdrop || bSeriesLater)
            {
                // A new one is made ready on the worker; the steps until it is draw what lies under
                // the series themselves.
                if (m_Backdrop.size() != m_Base.size() || m_Backdrop.format() != m_Base.format() ||
                    m_Backdrop.bytesPerLine() != m_Base.bytesPerLine() || !m_Backdrop.isDetached())
                    m_Backdrop = PreparedImage(this, m_Base.size(), m_Base.format());
                m_bBackdropValid =
                    m_Backdrop.bytesPerLine() == m_Base.bytesPerLine() && m_Backdrop.size() == m_Base.size();
                if (m_bBackdropValid)
                {
                    std::memcpy(m_Backdrop.bits(), m_Base.constBits(),
                                static_cast<std::size_t>(m_Base.sizeInBytes()));
                    m_BackdropState = dc.GetDrawingState();
                }
            }
            else
            {
                // A chart that may draw in steps has the memory made ready before it is needed.
                m_bBackdropValid = false;
                if (m_Backdrop.size() != m_Base.size() || m_Backdrop.format() != m_Base.format())
                    m_Backdrop = PrefetchedImage(this, m_Base.size(), m_Base.format());
            }
        }
        if (bSeriesLater)
            m_bDrawingIncomplete = true;
        else
            DrawSeriesLayer(&dc, nFirstSerie);
        dc.RestoreDC();
    }
    m_bPaintingBase = false;
    // Taken after drawing: drawing may widen an axis' range to whole steps.
    if (!bStepOnBackdrop && !bResume)
        m_BaseState = CurrentBaseState();
    m_bBaseDirty = false;
    m_bStepPending = false;
    ++m_nBaseRebuilds;
    if (m_bDrawingIncomplete)
    {
        // The rest follows in the next paint, after the event loop has had its turn.
        m_bStepPending = true;
        QueueFollowUp();
    }
    return true;
}

void CXGraph::QueueFollowUp(int nDelayMs)
{
    if (m_bFollowUpQueued)
        return;
    m_bFollowUpQueued = true;
    QTimer::singleShot(nDelayMs, this,
                       [this]
                       {
                           m_bFollowUpQueued = false;
                           m_PaintClock.invalidate();
                           update();
                       });
}

bool CXGraph::HasOverlay() const
{
    // What DrawOverlayLayer may draw.
    return !m_aMeasures.empty() || (m_nInteraction == XG_MODE_ZOOM && m_bLButtonDown) ||
           (m_nInteraction == XG_MODE_MEASURE && m_bLButtonDown) || m_nInteraction == XG_MODE_CURSOR ||
           !m_Objects.empty() || m_bShowEditValue;
}

void CXGraph::ComposeFrame()
{
    // The last snapshot lets go of the base and the frame first, so they are drawn in their own
    // memory: a fresh picture for every paint costs more in page faults than the drawing itself. A
    // copy of it someone kept stays as it was.
    m_Snapshot = QImage();
    m_bOverlayPending = false;
    m_bDrawingIncomplete = false;
    // The turn's budget starts with its first paint and ends when the event loop has had its turn
    // (the follow-up) or when nothing is left to draw.
    if (!m_PaintClock.isValid())
        m_PaintClock.start();
    const bool bBase =
        (!m_bBaseDirty && !m_bStepPending && !m_Base.isNull() && CurrentBaseState() == m_BaseState) ||
        RenderBase();
    ComposeOverlay(bBase);
    if (!m_bFollowUpQueued)
        m_PaintClock.invalidate();
}

void CXGraph::ComposeOverlay(bool bBase)
{
    if (!bBase)
        return;
    // With nothing on top, the base is the picture.
    if (!HasOverlay())
    {
        m_Snapshot = m_Base;
        return;
    }
    if (m_Frame.size() != m_Base.size() || m_Frame.format() != m_Base.format() ||
        m_Frame.bytesPerLine() != m_Base.bytesPerLine())
    {
        // New memory for the picture with the marks, as for the base; until it is ready the
        // window gets the marks drawn straight onto it.
        QImage frame = PreparedImage(&m_Frame, m_Base.size(), m_Base.format());
        if (frame.isNull() || frame.bytesPerLine() != m_Base.bytesPerLine())
        {
            m_Snapshot = m_Base;
            m_bOverlayPending = true;
            m_bDrawingIncomplete = true;
            QueueFollowUp(kPreparedPollMs);
            return;
        }
        m_Frame = std::move(frame);
    }
    std::memcpy(m_Frame.bits(), m_Base.constBits(), static_cast<std::size_t>(m_Base.sizeInBytes()));
    {
        QPainter painter(&m_Frame);
        CDCEx dc(&painter);
        dc.SaveDC();
        dc.SetClipRect(m_rcPlot);
        DrawOverlayLayer(&dc);
        dc.RestoreDC();
    }
    m_Snapshot = m_Frame;
}

void CXGraph::DrawChart(CDCEx* pDC, const SRect& rc)
{
    pDC->SaveDC();
    DrawBaseLayer(pDC, rc);
    DrawOverlayLayer(pDC);
    pDC->RestoreDC();
}

void CXGraph::DrawBaseLayer(CDCEx* pDC, const SRect& rc)
{
    DrawBackdrop(pDC, rc);
    DrawSeriesLayer(pDC);
}

void CXGraph::DrawBackdrop(CDCEx* pDC, const SRect& rc)
{
    if (!pDC->m_bScaleValid)
        pDC->ComputePrintScale();
    pDC->FillSolidRect(rc, pDC->m_bMono ? kWhite : m_crBackground);

    SRect rcInner{rc.left + m_nLeftMargin, rc.top + m_nTopMargin, rc.right - m_nRightMargin,
                  rc.bottom - m_nBottomMargin};
    if (m_bShowLegend)
        DrawLegend(pDC, rcInner);
    pDC->FillSolidRect(rcInner, pDC->m_bMono ? kWhite : m_crInnerArea);

    LayoutAxes(pDC, rcInner);
}

void CXGraph::DrawSeriesLayer(CDCEx* pDC, int nFirst)
{
    pDC->SetClipRect(m_rcPlot);
    const int nSeries = static_cast<int>(m_aSeries.size());
    // A series that lays a kept picture draws its steps within its own drawing, over what lies
    // under it: such a chart draws all its series in every step.
    bool bStopBetween = m_nPaintBudgetMs > 0 && m_bPaintingBase;
    for (int i = 0; i < nSeries && bStopBetween; ++i)
        bStopBetween = !m_aSeries[static_cast<std::size_t>(i)].m_bVisible ||
                       !m_aSeries[static_cast<std::size_t>(i)].DrawsKeptPicture(pDC);
    bool bMarkers = false;
    for (int i = 0; i < nSeries; ++i)
        bMarkers = bMarkers || (m_aSeries[static_cast<std::size_t>(i)].m_bVisible &&
                                m_aSeries[static_cast<std::size_t>(i)].m_bShowMarkers);
    // A step that goes on where the last one stopped (nFirst from 0 on) draws at least one series.
    bool bDrawnInStep = false;
    const auto stopHere = [&](int nNext)
    {
        if (!bStopBetween || (nFirst >= 0 && !bDrawnInStep) || !IsPaintBudgetSpent())
            return false;
        m_nSeriesResume = nNext;
        m_SeriesState = pDC->GetDrawingState();
        m_bDrawingIncomplete = true;
        return true;
    };
    for (int i = std::max(nFirst, 0); i < nSeries; ++i)
    {
        CXGraphDataSerie& serie = m_aSeries[static_cast<std::size_t>(i)];
        if (!serie.m_bVisible)
            continue;
        if (stopHere(i))
            return;
        serie.Draw(pDC);
        bDrawnInStep = true;
    }
    if (!bMarkers)
        return;
    if (stopHere(nSeries))
        return;
    for (CXGraphDataSerie& serie : m_aSeries)
    {
        if (serie.m_bVisible && serie.m_bShowMarkers)
            serie.DrawMarkers(pDC);
    }
}

void CXGraph::LayoutAxes(CDCEx* pDC, const SRect& rcInner)
{
    // Automatic placement alternates left and right, the first one left, and is kept.
    bool bNextLeft = true;
    for (CXGraphAxis& axis : m_aYAxes)
    {
        if (axis.m_ePlacement != EAxisPlacement::Auto)
            continue;
        axis.m_ePlacement = bNextLeft ? EAxisPlacement::Left : EAxisPlacement::Right;
        bNextLeft = !bNextLeft;
    }

    int nLeft = rcInner.left;
    for (CXGraphAxis& axis : m_aYAxes)
    {
        if (axis.m_ePlacement != EAxisPlacement::Left)
            continue;
        const int nWidth =
            std::max(axis.GetLabelExtentHorz(pDC), axis.GetTitleExtent(pDC).width() + axis.m_nArrowSize);
        if (axis.m_bVisible)
            nLeft += nWidth + m_nAxisSpace;
        axis.m_nOriginX = nLeft;
        axis.m_rcInner = rcInner;
    }
    int nRight = rcInner.right;
    for (CXGraphAxis& axis : m_aYAxes)
    {
        if (axis.m_ePlacement != EAxisPlacement::Right)
            continue;
        const int nWidth = std::max(axis.GetLabelExtentHorz(pDC), axis.GetTitleExtent(pDC).width());
        if (axis.m_bVisible)
            nRight -= nWidth + m_nAxisSpace;
        axis.m_nOriginX = nRight;
        axis.m_rcInner = rcInner;
    }
    int nBottom = rcInner.bottom;
    for (CXGraphAxis& axis : m_aXAxes)
    {
        if (axis.m_bVisible)
            nBottom -= axis.GetLabelExtentVert(pDC) + m_nAxisSpace;
        axis.m_nOriginY = nBottom;
        axis.m_nOriginX = nLeft;
        axis.m_rcInner = rcInner;
    }

    m_rcPlot = SRect{nLeft + 1, rcInner.top, nRight, nBottom};
    pDC->FillSolidRect(m_rcPlot, pDC->m_bMono ? kWhite : m_crPlotArea);

    for (CXGraphAxis& axis : m_aYAxes)
    {
        axis.m_nOriginY = m_rcPlot.bottom;
        axis.Draw(pDC);
    }
    for (CXGraphAxis& axis : m_aXAxes)
        axis.Draw(pDC);
}

void CXGraph::DrawLegend(CDCEx* pDC, SRect& rcInner)
{
    m_aLegendHits.clear();
    // Only the left and the right place have a box; any other legend place shows nothing.
    if (m_nLegendPos != 0 && m_nLegendPos != 1)
        return;

    const SLogFont font = LegendFont();
    int nMaxWidth = 0;
    int nSumHeight = 0;
    int nLineHeight = 0;
    {
        // Measured in screen units, like the rest of the layout.
        const SLogFont oldFont = pDC->SelectFont(font);
        for (int i = 0; i < GetSerieCount(); ++i)
        {
            const CXGraphDataSerie& serie = GetSerie(i);
            if (!serie.m_bVisible)
                continue;
            const QSize extent = pDC->GetTextExtent(LegendText(i, serie.m_strLabel));
            nMaxWidth = std::max(nMaxWidth, extent.width());
            nSumHeight += extent.height();
            nLineHeight = extent.height();
        }
        pDC->SelectFont(oldFont);
    }

    CFontSelector fontSelector(font, pDC);
    const int nBoxWidth = nMaxWidth + 16;
    SRect rcBox;
    if (m_nLegendPos == 0)
    {
        rcBox = SRect{rcInner.left + 10, rcInner.top + 10, rcInner.left + 10 + nBoxWidth,
                      rcInner.top + nSumHeight + 12};
        rcInner.left += nBoxWidth + 20;
    }
    else
    {
        rcBox = SRect{rcInner.right - nBoxWidth - 10, rcInner.top + 10, rcInner.right - 10,
                      rcInner.top + nSumHeight + 12};
        rcInner.right -= nBoxWidth + 20;
    }

    const COLORREF crWindow = pDC->m_bMono ? kWhite : WindowColour();
    CPenSelector pen(kBlack, 1, pDC);
    CBrushSelector brush(SBrush::Solid(crWindow), pDC);
    pDC->RectangleRect(rcBox);
    rcBox = InflatedRect(rcBox, -1, -1);

    int nOffset = 0;
    for (int i = 0; i < GetSerieCount(); ++i)
    {
        CXGraphDataSerie& serie = GetSerie(i);
        if (!serie.m_bVisible)
            continue;
        const SRect rcLine{rcBox.left, rcBox.top + nOffset, rcBox.right, rcBox.top + nOffset + nLineHeight};
        m_aLegendHits.push_back(LegendHit{rcLine, &serie});
        pDC->SetBkColor(crWindow);
        SRect rcText = rcLine;
        rcText.left += 12;
        pDC->DrawTextEx(LegendText(i, serie.m_strLabel), rcText, DT_LEFT);
        if (serie.m_bSelected)
            pDC->DrawFocusRect(rcLine);
        const SRect rcSample{rcBox.left + 2, rcLine.top + 1, rcBox.left + 10, rcLine.bottom - 2};
        if (serie.m_eMarkerKind == ESerieMarkerKind::NumberedBox)
        {
            pDC->FillSolidRect(rcSample, pDC->m_bMono ? kBlack : serie.m_crColor);
        }
        else if (CXGraphAxis* pAxis = GetAxis(EAxisKind::Y, 0))
        {
            pAxis->DrawSerieMarker(pDC, rcSample.left - 1, rcSample.top + 1, serie.m_nMarkerSymbol, 8,
                                   serie.m_crColor, true);
        }
        nOffset += nLineHeight;
    }
}

void CXGraph::DrawOverlayLayer(CDCEx* pDC)
{
    // Measurements whose series or points are gone are skipped; both ends are placed through the
    // first series' axes.
    for (const MeasurePair& measure : m_aMeasures)
    {
        if (!SerieIndexValid(measure.nSerie1) || !SerieIndexValid(measure.nSerie2))
            continue;
        CXGraphDataSerie& first = GetSerie(measure.nSerie1);
        const CXGraphDataSerie& second = GetSerie(measure.nSerie2);
        CXGraphAxis* pXAxis = GetAxis(EAxisKind::X, first.m_nXAxis);
        CXGraphAxis* pYAxis = GetAxis(EAxisKind::Y, first.m_nYAxis);
        if (!pXAxis || !pYAxis || measure.nPoint1 < 0 || measure.nPoint1 >= first.GetCount() ||
            measure.nPoint2 < 0 || measure.nPoint2 >= second.GetCount())
            continue;
        const TDataPoint& p1 = first.GetPoints()[measure.nPoint1];
        const TDataPoint& p2 = second.GetPoints()[measure.nPoint2];
        const SRect rc{pXAxis->ValueToPixelCoord(p1.fX), pYAxis->ValueToPixelCoord(p1.fY),
                       pXAxis->ValueToPixelCoord(p2.fX), pYAxis->ValueToPixelCoord(p2.fY)};
        DrawMeasure(pDC, rc, measure);
    }

    if (m_nInteraction == XG_MODE_ZOOM && m_bLButtonDown)
        DrawZoomRect(pDC);
    else if (m_nInteraction == XG_MODE_MEASURE && m_bLButtonDown)
        DrawMeasure(pDC, SRect{}, m_PendingMeasure);
    else if (m_nInteraction == XG_MODE_CURSOR)
        DrawCursor(pDC);

    for (CXGraphObject* pObject : m_Objects)
        pObject->Draw(pDC);

    if (m_bShowEditValue)
    {
        CQuickFont font(QStringLiteral("Arial"), 13, 400, false, pDC);
        const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
        pDC->TextOut(m_ptMouse.x() + 10, m_ptMouse.y(), QString::asprintf("%.2f", m_fEditValue));
        pDC->SetBkMode(eOldMode);
    }
}

// The view tools' marks (zoom rectangle, cursor, measurements) are drawn in XGraphZoom.cpp.
