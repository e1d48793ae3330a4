// How an axis draws itself: line and arrow head, ticks and grid, labels, title, the markers of its
// series and its marker lines. Drawing also leaves the layout values the conversions use.
#include "chart/XGraphAxis.h"

#include "chart/DrawingObjects.h"
#include "chart/IXGraph.h"
#include "chart/Markers.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A double as a pixel coordinate: truncated, with values beyond any window kept in bounds.
int TruncPixel(double f)
{
    if (std::isnan(f))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(f, -1e8, 1e8)));
}

// Size of a text in the selected font, in the chart's units (printer pixels brought back).
QSize MeasureSelected(CDCEx* pDC, const QString& strText)
{
    QSize size = GetMultiLineTextExtent(pDC, strText);
    if (pDC->m_bPrinting && pDC->m_fScaleX > 0.0f && pDC->m_fScaleY > 0.0f)
        size = QSize(static_cast<int>(size.width() / pDC->m_fScaleX),
                     static_cast<int>(size.height() / pDC->m_fScaleY));
    return size;
}

// Where an invisible axis draws: a scratch picture of the target's resolution and scale, so that
// every layout value comes out as on the target, and nothing reaches the target.
class CScratchDC
{
public:
    explicit CScratchDC(const CDCEx* pTarget) : m_image(1, 1, QImage::Format_RGB32)
    {
        if (const QPaintDevice* pDevice = pTarget->GetDevice())
        {
            m_image.setDotsPerMeterX(static_cast<int>(pDevice->logicalDpiX() / 0.0254 + 0.5));
            m_image.setDotsPerMeterY(static_cast<int>(pDevice->logicalDpiY() / 0.0254 + 0.5));
        }
        m_painter.begin(&m_image);
        m_dc.Attach(&m_painter);
        m_dc.m_bPrinting = pTarget->m_bPrinting;
        m_dc.m_bMono = pTarget->m_bMono;
        m_dc.m_bScaleValid = pTarget->m_bScaleValid;
        m_dc.m_fScaleX = pTarget->m_fScaleX;
        m_dc.m_fScaleY = pTarget->m_fScaleY;
    }
    ~CScratchDC()
    {
        m_dc.Detach();
        m_painter.end();
    }
    CDCEx* DC() { return &m_dc; }

private:
    QImage m_image;
    QPainter m_painter;
    CDCEx m_dc;
};

} // namespace

void CXGraphAxis::Draw(CDCEx* pDC)
{
    std::unique_ptr<CScratchDC> pScratch;
    if (!m_bVisible)
    {
        pScratch = std::make_unique<CScratchDC>(pDC);
        pDC = pScratch->DC();
    }
    if (m_bAutoStep)
        ComputeNiceStep(pDC);
    m_fSpan = m_fCurMax - m_fCurMin;

    if (!m_bLinear)
        DrawLogAxis(pDC);
    else if (IsXAxis())
        DrawLinearX(pDC);
    else
        DrawLinearY(pDC);

    if (m_bSelected)
        pDC->DrawFocusRect(m_rect);
}

// The layout values every kind of axis sets first: end margin, series-marker space, and for a Y
// axis the top end; the title's extent is added to the end margin.
void CXGraphAxis::BeginLayout(CDCEx* pDC)
{
    m_fEndMargin = (IsXAxis() ? 4.0 : 2.0) * m_nArrowSize;
    m_fSerieMarkerSpace = GetSerieLabelSpace(pDC, false);
    if (!m_strTitle.isEmpty())
    {
        const QSize title = GetTitleExtent(pDC);
        m_fEndMargin += IsXAxis() ? title.width() : title.height();
    }
}

void CXGraphAxis::DrawTitle(CDCEx* pDC, int nTop, int nRight)
{
    if (m_strTitle.isEmpty())
        return;
    const QSize title = GetTitleExtent(pDC);
    // The title's room is kept a second time, as the chart's layout has always done.
    m_fEndMargin += IsXAxis() ? title.width() : title.height();
    CFontSelector font(m_TitleFont, pDC);
    if (IsXAxis())
    {
        SRect rc{nRight - title.width(), m_nOriginY + m_nTickSize, nRight,
                 m_nOriginY + m_nTickSize + title.height()};
        pDC->DrawTextEx(m_strTitle, rc, DT_LEFT);
    }
    else if (m_ePlacement == EAxisPlacement::Right)
    {
        SRect rc{m_nOriginX + m_nTickSize, nTop, m_nOriginX + m_nTickSize + title.width(),
                 nTop + title.height()};
        pDC->DrawTextEx(m_strTitle, rc, DT_LEFT);
    }
    else
    {
        SRect rc{m_nOriginX - m_nTickSize - title.width(), nTop, m_nOriginX - m_nTickSize,
                 nTop + title.height()};
        pDC->DrawTextEx(m_strTitle, rc, DT_RIGHT);
    }
}

// One tick at a position along the axis (y of a Y axis, x of an X axis), with its label when given:
// the tick runs across the plot as a grid line except at the axis's own origin.
void CXGraphAxis::DrawTick(CDCEx* pDC, int nPos, const QString* pLabel)
{
    const SRect rcPlot = PlotRect();
    if (pLabel)
    {
        CFontSelector font(m_ScaleFont, pDC);
        const QSize size = MeasureSelected(pDC, *pLabel);
        const int w = size.width();
        const int h = size.height();
        SRect rc;
        unsigned nFormat = DT_LEFT;
        if (IsXAxis())
        {
            rc = SRect{nPos - w / 2, m_nOriginY + m_nTickSize, nPos + w / 2, m_nOriginY + m_nTickSize + h};
            nFormat = DT_CENTER;
        }
        else if (m_ePlacement == EAxisPlacement::Right)
        {
            rc = SRect{m_nOriginX + m_nTickSize, nPos - h / 2, m_nOriginX + m_nTickSize + w, nPos + h / 2};
        }
        else
        {
            rc = SRect{m_nOriginX - m_nTickSize - w, nPos - h / 2, m_nOriginX - m_nTickSize, nPos + h / 2};
            nFormat = DT_RIGHT;
        }
        // The rectangle is placed from integer halves of the measured width and so may be a pixel
        // narrower than the text: the label is not clipped to it, or its last digit loses its edge.
        pDC->DrawTextEx(*pLabel, rc, nFormat | DT_NOCLIP);
    }

    CPenSelector pen(m_crGridColor, 1, pDC, m_eGridStyle);
    const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
    if (IsXAxis())
    {
        const bool bGrid = m_bShowGrid && nPos != m_nOriginX;
        pDC->MoveTo(nPos, m_nOriginY + m_nTickSize);
        pDC->LineTo(nPos, bGrid ? m_rcInner.top : m_nOriginY);
    }
    else if (m_ePlacement == EAxisPlacement::Right)
    {
        const bool bGrid = m_bShowGrid && nPos != m_nOriginY;
        pDC->MoveTo(m_nOriginX + m_nTickSize, nPos);
        pDC->LineTo(bGrid ? rcPlot.left : m_nOriginX, nPos);
    }
    else
    {
        const bool bGrid = m_bShowGrid && nPos != m_nOriginY;
        pDC->MoveTo(m_nOriginX - m_nTickSize, nPos);
        pDC->LineTo(bGrid ? rcPlot.right : m_nOriginX, nPos);
    }
    pDC->SetBkMode(eOldMode);
}

void CXGraphAxis::DrawAxisLine(CDCEx* pDC, int nTop, int nRight)
{
    CPenSelector pen(m_crColor, 1, pDC);
    if (IsXAxis())
    {
        pDC->MoveTo(m_nOriginX, m_nOriginY);
        pDC->LineTo(nRight, m_nOriginY);
        for (int k = 0; k < m_nArrowSize; ++k)
        {
            const int x = nRight - m_nArrowSize + k;
            pDC->MoveTo(x, m_nOriginY - m_nArrowSize + k);
            pDC->LineTo(x, m_nOriginY + m_nArrowSize - k);
        }
        m_rect = SRect{m_nOriginX, m_nOriginY - 5, nRight, m_nOriginY + 5};
    }
    else
    {
        pDC->MoveTo(m_nOriginX, m_nOriginY);
        pDC->LineTo(m_nOriginX, nTop);
        for (int k = 0; k < m_nArrowSize; ++k)
        {
            pDC->MoveTo(m_nOriginX - k, nTop + k);
            pDC->LineTo(m_nOriginX + k, nTop + k);
        }
        m_rect = SRect{m_nOriginX - 5, nTop, m_nOriginX + 5, m_nOriginY};
    }
}

namespace
{

// The text background of labels and titles.
void SelectLabelBackground(CDCEx* pDC, const IXGraph* pGraph)
{
    pDC->SetBkColor(pDC->m_bMono || !pGraph ? kWhite : pGraph->GetInnerAreaColor());
    pDC->SetBkMode(EBkMode::Opaque);
}

// The first tick of a linear axis: a round step puts its ticks on its own multiples, so that a
// zoomed or panned range is labelled in round numbers; any other step (the user's own) counts from
// the range's minimum. A minimum on a multiple but for the last places of the number stays.
double FirstTickValue(double fMin, double fStep, bool bDateTime)
{
    if (bDateTime || !IsRoundStep(fStep) || !std::isfinite(fMin))
        return fMin;
    const double fFirst = std::ceil(fMin / fStep - 1e-9) * fStep;
    return std::fabs(fFirst - fMin) <= 1e-9 * fStep ? fMin : fFirst;
}

// Tick loops stop after this many ticks, when the step no longer moves the value, and after the
// first tick when the step is not a usable number.
bool UsableStep(double fStep, double fPixelStep)
{
    return fStep > 0.0 && std::isfinite(fStep) && fPixelStep != 0.0 && std::isfinite(fPixelStep);
}

} // namespace

void CXGraphAxis::DrawLinearY(CDCEx* pDC)
{
    const SRect rcPlot = PlotRect();
    BeginLayout(pDC);
    const int nTop = TruncPixel(m_rcInner.top + m_fSerieMarkerSpace);
    m_nPixelLength = rcPlot.bottom - TruncPixel(rcPlot.top + m_fEndMargin + m_fSerieMarkerSpace);
    const double fPixelStep = ((m_nOriginY - nTop) - m_fEndMargin) / ((m_fCurMax - m_fCurMin) / m_fStep);

    DrawAxisMarkers(pDC);
    m_fSerieMarkerSpace = GetSerieLabelSpace(pDC, true);
    SelectLabelBackground(pDC, m_pGraph);
    DrawTitle(pDC, nTop, 0);

    const bool bUsable = UsableStep(m_fStep, fPixelStep);
    double v = bUsable ? FirstTickValue(m_fCurMin, m_fStep, false) : m_fCurMin;
    double y = v == m_fCurMin ? m_nOriginY : m_nOriginY - (v - m_fCurMin) / m_fStep * fPixelStep;
    for (int nTicks = 0; v <= m_fCurMax && nTicks < kMaxTicks; ++nTicks)
    {
        // A Y axis writes numbers even when its values are date-times.
        const QString strLabel = FormatTickText(v, false);
        DrawTick(pDC, TruncPixel(y), &strLabel);
        const double fNext = v + m_fStep;
        if (!bUsable || fNext == v)
            break;
        v = fNext;
        y -= fPixelStep;
    }
    DrawAxisLine(pDC, nTop, 0);
}

void CXGraphAxis::DrawLinearX(CDCEx* pDC)
{
    const SRect rcPlot = PlotRect();
    BeginLayout(pDC);
    const double fTicks = (m_fCurMax - m_fCurMin) / m_fStep;
    const int nRight = TruncPixel(rcPlot.right - m_fSerieMarkerSpace);
    const double fPixelStep = ((nRight - m_nOriginX) - m_fEndMargin) / fTicks;
    const double fLength = fPixelStep * fTicks;
    m_nPixelLength =
        std::isfinite(fLength) ? TruncPixel(fLength) : TruncPixel((nRight - m_nOriginX) - m_fEndMargin);

    DrawAxisMarkers(pDC);
    m_fSerieMarkerSpace = GetSerieLabelSpace(pDC, true);
    SelectLabelBackground(pDC, m_pGraph);
    DrawTitle(pDC, 0, nRight);

    const bool bUsable = UsableStep(m_fStep, fPixelStep);
    double v = bUsable ? FirstTickValue(m_fCurMin, m_fStep, m_bDateTime) : m_fCurMin;
    double x = v == m_fCurMin ? m_nOriginX : m_nOriginX + (v - m_fCurMin) / m_fStep * fPixelStep;
    // The end value itself gets no tick.
    for (int nTicks = 0; v < m_fCurMax && nTicks < kMaxTicks; ++nTicks)
    {
        const QString strLabel = FormatTickText(v, m_bDateTime);
        DrawTick(pDC, TruncPixel(x), &strLabel);
        const double fNext = v + m_fStep;
        if (!bUsable || fNext == v)
            break;
        v = fNext;
        x += fPixelStep;
    }
    DrawAxisLine(pDC, 0, nRight);
}

void CXGraphAxis::DrawLogAxis(CDCEx* pDC)
{
    const SRect rcPlot = PlotRect();
    BeginLayout(pDC);
    int nTop = 0;
    int nRight = 0;
    if (IsXAxis())
    {
        nRight = TruncPixel(rcPlot.right - m_fSerieMarkerSpace);
        m_nPixelLength = TruncPixel(rcPlot.right - m_fEndMargin - m_fSerieMarkerSpace) - rcPlot.left;
    }
    else
    {
        nTop = TruncPixel(m_rcInner.top + m_fSerieMarkerSpace);
        m_nPixelLength = rcPlot.bottom - TruncPixel(rcPlot.top + m_fEndMargin + m_fSerieMarkerSpace);
    }
    DrawAxisMarkers(pDC);
    m_fSerieMarkerSpace = GetSerieLabelSpace(pDC, true);
    SelectLabelBackground(pDC, m_pGraph);
    DrawTitle(pDC, nTop, nRight);

    // Values at or below zero have no place on a logarithmic axis.
    if (m_fCurMin > 0.0 && m_fCurMax > 0.0 && std::isfinite(m_fCurMin) && std::isfinite(m_fCurMax))
    {
        const double fEnd = std::pow(10.0, std::ceil(std::log10(m_fCurMax)));
        int nTicks = 0;
        for (double d = std::pow(10.0, std::floor(std::log10(m_fCurMin))); d < fEnd && nTicks < kMaxTicks;
             d *= 10.0)
        {
            for (int k = 1; k < 10 && nTicks < kMaxTicks; ++k)
            {
                const double v = k * d;
                if (v < m_fCurMin || v > m_fCurMax)
                    continue;
                ++nTicks;
                const int nPos = ValueToPixelCoord(v);
                if (k == 1)
                {
                    const QString strLabel = FormatLabel(v);
                    DrawTick(pDC, nPos, &strLabel);
                }
                else
                {
                    DrawTick(pDC, nPos, nullptr);
                }
            }
        }
    }
    DrawAxisLine(pDC, nTop, nRight);
}

void CXGraphAxis::DrawAxisMarkers(CDCEx* pDC)
{
    const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
    const SRect rcPlot = PlotRect();
    for (const AxisMarker& marker : m_aMarkers)
    {
        CPenSelector pen(marker.crColor, marker.nWidth, pDC, marker.eStyle);
        const int nPos = ValueToPixelCoord(marker.fValue);
        if (IsXAxis())
        {
            if (nPos < rcPlot.left || nPos > rcPlot.right)
                continue;
            pDC->MoveTo(nPos, rcPlot.bottom);
            pDC->LineTo(nPos, rcPlot.top);
        }
        else
        {
            if (nPos < rcPlot.top || nPos > rcPlot.bottom)
                continue;
            pDC->MoveTo(rcPlot.left, nPos);
            pDC->LineTo(rcPlot.right, nPos);
        }
        CFontSelector font(marker.font, pDC);
        if (marker.bShowValue)
        {
            if (IsXAxis())
                pDC->TextOut(nPos, rcPlot.bottom, FormatLabel(marker.fValue));
            else
                pDC->TextOut(rcPlot.left, nPos, FormatLabel(marker.fValue));
        }
        if (marker.strText.isEmpty())
            continue;
        const QSize extent = MeasureSelected(pDC, QStringLiteral("W"));
        const int w = extent.width();
        const int h = extent.height();
        if (IsXAxis())
        {
            const SRect rc{nPos, rcPlot.top + h, nPos + w, rcPlot.bottom};
            pDC->TextOut(rc.left - h, rc.top + w, marker.strText);
        }
        else
        {
            SRect rc{rcPlot.left, nPos - h, rcPlot.right, nPos};
            pDC->DrawTextEx(marker.strText, rc, DT_SINGLELINE | DT_RIGHT);
        }
    }
    pDC->SetBkMode(eOldMode);
}

void CXGraphAxis::DrawSerieMarker(CDCEx* pDC, int x, int y, int nId, int nSize, COLORREF crColor,
                                  bool bSymbol)
{
    if (bSymbol)
    {
        DrawMarker(nId, x, y, nSize, crColor, pDC);
        return;
    }
    pDC->FillSolidRect(SRect{x, y, x + nSize, y + nSize}, pDC->m_bMono ? kBlack : crColor);
    // The number stands out against the box: black on light colours, white on dark ones.
    COLORREF crText = kWhite;
    if (!pDC->m_bMono && std::max({GetRValue(crColor), GetGValue(crColor), GetBValue(crColor) / 2}) > 128)
        crText = kBlack;
    SLogFont font;
    font.nHeight = nSize;
    font.nWeight = 100;
    CFontSelector selected(font, pDC);
    const COLORREF crOldText = pDC->SetTextColor(crText);
    const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
    SRect rc{x, y, x + nSize, y + nSize};
    pDC->DrawTextEx(QString::number(nId + 1), rc, DT_CENTER);
    pDC->SetBkMode(eOldMode);
    pDC->SetTextColor(crOldText);
}
