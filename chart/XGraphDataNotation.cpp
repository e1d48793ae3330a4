#include "chart/XGraphDataNotation.h"

#include "chart/DrawingObjects.h"
#include "chart/IXGraph.h"
#include "chart/XGraphAxis.h"

#include <algorithm>

namespace
{

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

SLogFont NotationFont()
{
    SLogFont font;
    font.nHeight = 12;
    font.nWeight = 400;
    return font;
}

// Room around the text inside the frame: a few pixels keep the text off it.
constexpr int kTextPadX = 4;
constexpr int kTextPadY = 2;
// Where the box stands: its top 20 pixels above the point, or, where that would leave the plot,
// this far below it (the frame clear of the point's mark).
constexpr int kAbove = 20;
constexpr int kBelow = 3;

// An axis title as one line: a title written in two lines for the axis (its name over its unit)
// keeps its unit on the line of its name in a note.
QString OneLine(QString strTitle)
{
    strTitle.replace(QLatin1Char('\r'), QLatin1Char(' '));
    strTitle.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return strTitle;
}

} // namespace

CXGraphDataNotation::CXGraphDataNotation() : CXGraphTextBox(NotationFont(), kWhite)
{
    m_bMovable = false;
    m_bSizable = false;
    m_bEditable = false;
}

QString CXGraphDataNotation::ComposeText(int nPoint, const QString& strX, const QString& strXTitle,
                                         const QString& strY, const QString& strYTitle)
{
    return QStringLiteral("[%1] : %2%3,%4%5").arg(nPoint + 1).arg(strX, strXTitle, strY, strYTitle);
}

std::unique_ptr<CXGraphDataNotation> CXGraphDataNotation::Create(IXGraph* pGraph, int nSerie, int nPoint)
{
    SSerieInfo info;
    if (!pGraph || !pGraph->GetSerieInfo(nSerie, info) || !info.pPoints || nPoint < 0 ||
        nPoint >= info.nCount)
        return nullptr;
    CXGraphAxis* pXAxis = pGraph->GetAxis(EAxisKind::X, info.nXAxis);
    CXGraphAxis* pYAxis = pGraph->GetAxis(EAxisKind::Y, info.nYAxis);
    if (!pXAxis || !pYAxis)
        return nullptr;
    const TDataPoint& point = info.pPoints[nPoint];
    auto pNotation = std::make_unique<CXGraphDataNotation>();
    pNotation->m_pGraph = pGraph;
    pNotation->m_fX = point.fX;
    pNotation->m_fY = point.fY;
    pNotation->m_nSerie = nSerie;
    pNotation->m_nPoint = nPoint;
    pNotation->m_strText = ComposeText(nPoint, pXAxis->FormatLabel(point.fX), OneLine(pXAxis->GetLabel()),
                                       pYAxis->FormatLabel(point.fY), OneLine(pYAxis->GetLabel()));
    return pNotation;
}

void CXGraphDataNotation::Draw(CDCEx* pDC)
{
    if (!m_bVisible)
        return;
    // A notation whose series or axes are gone has no point to stand at.
    SSerieInfo info;
    if (!m_pGraph || !m_pGraph->GetSerieInfo(m_nSerie, info))
        return;
    CXGraphAxis* pXAxis = m_pGraph->GetAxis(EAxisKind::X, info.nXAxis);
    CXGraphAxis* pYAxis = m_pGraph->GetAxis(EAxisKind::Y, info.nYAxis);
    if (!pXAxis || !pYAxis)
        return;
    CFontSelector font(m_Font, pDC);
    const TDataPoint point{m_fX, m_fY};
    const int x = pXAxis->ValueToPixel(point).x();
    const int y = pYAxis->ValueToPixel(point).y();

    if (!m_bMeasured)
    {
        // Measured in device pixels; the box is kept in the chart's own units.
        SRect rc{x, y - kAbove, x + 1, y};
        pDC->DrawTextEx(m_strText, rc, DT_CALCRECT | DT_CENTER);
        int nWidth = rc.Width();
        int nHeight = rc.Height();
        if (pDC->m_bPrinting && pDC->m_fScaleX > 0.0f && pDC->m_fScaleY > 0.0f)
        {
            nWidth = static_cast<int>(nWidth / pDC->m_fScaleX);
            nHeight = static_cast<int>(nHeight / pDC->m_fScaleY);
        }
        m_rect = SRect::FromSize(x, y - kAbove, nWidth + 2 * kTextPadX, nHeight + 2 * kTextPadY);
        m_bMeasured = true;
    }
    m_rect = PlacedRect(x, y, m_rect.Width(), m_rect.Height(), m_pGraph->GetPlotRect());
    // The frame of a selected note stands where the note stands now (it moves with its point).
    if (m_bSizing)
    {
        m_Tracker.m_rect = m_rect;
        m_Tracker.Draw(pDC);
    }

    // A frame of one pixel around the box, the box in its colour, unless they are switched off.
    if (m_bBorder)
    {
        const SRect rcFrame = InflatedRect(m_rect, 1, 1);
        pDC->FillSolidRect(SRect{rcFrame.left, rcFrame.top, rcFrame.right, m_rect.top}, kBlack);
        pDC->FillSolidRect(SRect{rcFrame.left, m_rect.bottom, rcFrame.right, rcFrame.bottom}, kBlack);
        pDC->FillSolidRect(SRect{rcFrame.left, m_rect.top, m_rect.left, m_rect.bottom}, kBlack);
        pDC->FillSolidRect(SRect{m_rect.right, m_rect.top, rcFrame.right, m_rect.bottom}, kBlack);
    }
    if (!m_bTransparent)
        pDC->FillSolidRect(m_rect, pDC->m_bMono ? kWhite : m_crBack);
    const COLORREF crOldText = pDC->SetTextColor(pDC->m_bMono ? kBlack : m_crText);
    const EBkMode eOldMode = pDC->SetBkMode(EBkMode::Transparent);
    SRect rcText{m_rect.left, m_rect.top + kTextPadY, m_rect.right, m_rect.bottom};
    pDC->DrawTextEx(m_strText, rcText, DT_CENTER);
    pDC->SetBkMode(eOldMode);
    pDC->SetTextColor(crOldText);

    pDC->FillSolidRect(x - 1, y - 1, 3, 3, kBlack);
    CPenSelector pen(kBlack, 1, pDC);
    pDC->MoveTo(x, y);
    pDC->LineTo(x, m_rect.top > y ? m_rect.top : m_rect.bottom);
}

SRect CXGraphDataNotation::PlacedRect(int x, int y, int nWidth, int nHeight, const SRect& rcPlot)
{
    // The frame, a pixel outside the box, stays inside the plot as well. The left and top edges
    // win where the plot is too small for the whole box.
    const SRect rcBounds = InflatedRect(rcPlot, -1, -1);
    // A point out of the plot (zoomed or panned away) takes its note with it out of sight.
    if (rcBounds.Width() <= 0 || rcBounds.Height() <= 0 || x < rcPlot.left || x >= rcPlot.right ||
        y < rcPlot.top || y >= rcPlot.bottom)
        return SRect::FromSize(x, y - kAbove, nWidth, nHeight);
    int nTop = y - kAbove;
    if (nTop < rcBounds.top)
        nTop = y + kBelow;
    nTop = std::max(std::min(nTop, rcBounds.bottom - nHeight), rcBounds.top);
    const int nLeft = std::max(std::min(x, rcBounds.right - nWidth), rcBounds.left);
    return SRect::FromSize(nLeft, nTop, nWidth, nHeight);
}
