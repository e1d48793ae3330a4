// The kept picture of a series whose points are not in rising x order (a channel on the X axis):
// every point must be walked to find the drawn ones, so the walk is done once per point and its
// line kept on a picture of its own; a paint walks only the points that arrived since the last
// one and lays the picture onto the chart. A line one pixel wide, plain or styled, is set pixel by
// pixel by a walk that goes on where it stood (chart/ThinLineWalk.h), so the grown picture is the
// whole line's to the pixel, pattern and joins included. A change of the axes, the size or the pen
// starts the picture anew, drawn in steps over as many paints as the chart's paint budget asks.
//
// A one-pixel line's picture holds a byte per pixel (0 nothing, else the line's or the gaps'
// colour), laid onto the chart by setting the pixels that hold a colour: a quarter of the memory
// of a colour picture to keep and to go through at every paint.
#include "chart/XGraphDataSerie.h"

#include "chart/ISerieGraph.h"
#include "chart/ThinLineWalk.h"
#include "chart/XGraphAxis.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

#include <cstring>
#include <utility>

namespace
{
// Points walked (and drawn points set or drawn) between two looks at the paint's clock: a small
// part of a millisecond's work, so a picture drawn anew in steps keeps to the paint's budget.
constexpr int kWalkSlice = 1 << 12;

// The values of a one-pixel line's byte picture.
constexpr std::uint8_t kByteNone = 0;
constexpr std::uint8_t kByteLine = 1;
constexpr std::uint8_t kByteGap = 2;

bool SamePoint(const TDataPoint& a, const TDataPoint& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Lays a byte picture (opaque colours from its colour table) onto the painter's picture of 32-bit
// pixels within rc: every pixel holding a colour takes it, as the painter would lay it over.
// False, with nothing done, where the painter's target is no such picture or its clip cuts rc.
bool LayBytePicture(QPainter& painter, const QImage& picture, const QRect& rc)
{
    QPaintDevice* pDevice = painter.device();
    if (pDevice == nullptr || pDevice->devType() != QInternal::Image)
        return false;
    QImage& target = *static_cast<QImage*>(pDevice);
    const QImage::Format eFormat = target.format();
    if ((eFormat != QImage::Format_RGB32 && eFormat != QImage::Format_ARGB32 &&
         eFormat != QImage::Format_ARGB32_Premultiplied) ||
        !target.isDetached() || !target.rect().contains(rc) || !picture.rect().contains(rc))
        return false;
    if (painter.hasClipping() && !(QRegion(rc) - painter.clipRegion()).isEmpty())
        return false;
    const QList<QRgb> aTable = picture.colorTable();
    QRgb anColour[256] = {};
    for (qsizetype i = 1; i < aTable.size() && i < 256; ++i)
        anColour[i] = qPremultiply(aTable[i]);
    uchar* pTargetBits = target.bits();
    const qsizetype nTargetLine = target.bytesPerLine();
    const uchar* pBits = picture.constBits();
    const qsizetype nLine = picture.bytesPerLine();
    for (int y = rc.top(); y <= rc.bottom(); ++y)
    {
        const uchar* pFrom = pBits + y * nLine + rc.left();
        auto* pTo = reinterpret_cast<QRgb*>(pTargetBits + y * nTargetLine) + rc.left();
        const int nWidth = rc.width();
        int x = 0;
        while (x < nWidth)
        {
            // Most of a line's picture holds nothing: eight pixels at a time are passed over.
            if (x + 8 <= nWidth)
            {
                std::uint64_t nEight = 0;
                std::memcpy(&nEight, pFrom + x, sizeof nEight);
                if (nEight == 0)
                {
                    x += 8;
                    continue;
                }
            }
            if (pFrom[x] != kByteNone)
                pTo[x] = anColour[pFrom[x]];
            ++x;
        }
    }
    return true;
}
} // namespace

bool CXGraphDataSerie::CanKeepPicture(const CDCEx* pDC) const
{
    // The picture is laid over the chart's own: that gives the same pixels when the pen would have
    // painted over them, on a pixel image in the window's own units, with nothing between.
    const QPainter* pPainter = pDC->GetPainter();
    return pPainter && !pDC->m_bPrinting && pDC->IsRasterTarget() && pDC->GetDevice() &&
           pDC->GetROP2() == ERop2::CopyPen && pPainter->transform().isIdentity() &&
           pPainter->opacity() >= 1.0;
}

bool CXGraphDataSerie::KeptPictureStillHolds(const SKeptPicture& kept, const SPictureKey& key) const
{
    if (kept.image.isNull() || !(kept.key == key) || kept.nWalked > m_nCount)
        return false;
    // A buffer cleared and filled anew behind the series' back shows itself at its ends.
    return kept.nWalked == 0 ||
           (SamePoint(m_pPoints[0], kept.first) && SamePoint(m_pPoints[kept.nWalked - 1], kept.last));
}

void CXGraphDataSerie::ForgetKeptPictures()
{
    m_Kept = SKeptPicture{};
    m_KeptBefore = SKeptPicture{};
}

void CXGraphDataSerie::WalkKeptSlice(const SRect& rcPlot)
{
    const SAxisPixelMap& xMap = m_Kept.key.xMap;
    const SAxisPixelMap& yMap = m_Kept.key.yMap;
    const int nFrom = m_Kept.nWalked;
    const int nTo = m_nCount - nFrom > kWalkSlice ? nFrom + kWalkSlice : m_nCount;
    int i = nFrom;
    if (nFrom == 0)
    {
        // Room for every point at once: growing by doubling would copy the whole walk now and
        // then, a long pause in one of the steps of a picture drawn anew. Pages not written to
        // take no memory.
        m_aDrawn.reserve(static_cast<std::size_t>(m_nCount));
        m_aSegments.reserve(static_cast<std::size_t>(m_nCount));
        m_aDrawn.emplace_back(xMap.Map(m_pPoints[0].fX), yMap.Map(m_pPoints[0].fY));
        m_Kept.first = m_pPoints[0];
        i = 1;
    }
    QPoint prev = m_aDrawn.back();
    for (; i < nTo; ++i)
    {
        const TDataPoint& p = m_pPoints[i];
        const int x = xMap.Map(p.fX);
        if (x == prev.x())
            continue;
        const QPoint next(x, yMap.Map(p.fY));
        SerieWalk::AddStep(prev, next, rcPlot, m_aDrawn, m_aSegments);
        prev = next;
    }
    m_Kept.nWalked = nTo;
    m_Kept.last = m_pPoints[nTo - 1];
}

void CXGraphDataSerie::DrawKeptThinLine(const SRect& rcPlot)
{
    ISerieGraph* pGraph = Graph();
    const SPictureKey& key = m_Kept.key;
    const SThinLineTarget line = SThinLineTarget::OnByteImage(m_Kept.image, kByteLine);
    // The gaps of a styled pen show the background colour unless the mode is transparent; the
    // dashes stay on top wherever the line crosses itself.
    SThinLineTarget gaps = SThinLineTarget::OnByteImage(m_Kept.image, kByteGap);
    gaps.bKeep = true;
    gaps.nKeep = line.nValue;
    const bool bGaps = key.pen.eStyle != EPenStyle::Solid && key.eBkMode == EBkMode::Opaque;

    // Every paint takes at least one step, so the picture is finished even on a machine where
    // the rest of a paint alone spends the budget.
    for (int nSteps = 0;; ++nSteps)
    {
        if (nSteps > 0 && pGraph && pGraph->IsPaintBudgetSpent())
            break;
        if (m_Kept.nWalked < m_nCount)
            WalkKeptSlice(rcPlot);
        const std::size_t nDrawn = m_aDrawn.size();
        if (m_Kept.nWalked == m_nCount && m_Kept.nPainted > 0)
        {
            // The painter starts a polyline whose last point lies on its first as a closed one,
            // knowing the segment that comes back: such a line, or one that was closed and is no
            // longer, is drawn anew.
            const bool bClosed = nDrawn > 1 && m_aDrawn.front() == m_aDrawn.back();
            if (bClosed != m_Kept.bClosed || (bClosed && m_aDrawn[nDrawn - 2] != m_Kept.ptBeforeLast))
            {
                m_Kept.image.fill(static_cast<uint>(kByteNone));
                m_Kept.nPainted = 0;
            }
        }
        if (m_Kept.nPainted == 0 && nDrawn > 0)
        {
            const QRect rcDevice(QPoint(0, 0), key.device);
            const QRect rcClip(rcPlot.left, rcPlot.top, rcPlot.Width(), rcPlot.Height());
            m_Kept.line.Reset(StyledPenPattern(key.pen.eStyle), rcDevice, rcClip);
            m_Kept.gaps.Reset({}, rcDevice, rcClip);
            m_Kept.bClosed = m_Kept.nWalked == m_nCount && nDrawn > 1 && m_aDrawn.front() == m_aDrawn.back();
            m_Kept.ptBeforeLast = m_Kept.bClosed ? m_aDrawn[nDrawn - 2] : QPoint();
            for (CThinLineWalk* pWalk : {&m_Kept.line, &m_Kept.gaps})
            {
                if (m_Kept.bClosed)
                    pWalk->BeginClosed(m_aDrawn.front(), m_Kept.ptBeforeLast);
                else
                    pWalk->Begin(m_aDrawn.front());
            }
            m_Kept.nPainted = 1;
        }
        const std::size_t nTo =
            nDrawn - m_Kept.nPainted > static_cast<std::size_t>(kWalkSlice) ? m_Kept.nPainted + kWalkSlice : nDrawn;
        if (nTo > m_Kept.nPainted)
        {
            const QPoint* pFrom = m_aDrawn.data() + m_Kept.nPainted;
            m_Kept.line.LinesTo(pFrom, nTo - m_Kept.nPainted, line);
            if (bGaps)
                m_Kept.gaps.LinesTo(pFrom, nTo - m_Kept.nPainted, gaps);
            m_Kept.nPainted = nTo;
        }
        if (m_Kept.nWalked == m_nCount && m_Kept.nPainted == m_aDrawn.size())
            break;
    }
}

void CXGraphDataSerie::DrawKeptPicture(CDCEx* pDC, CXGraphAxis& xAxis, CXGraphAxis& yAxis,
                                       const SRect& rcPlot)
{
    ISerieGraph* pGraph = Graph();
    const QPaintDevice* pDevice = pDC->GetDevice();
    SPictureKey key;
    key.pPoints = m_pPoints;
    key.device = QSize(pDevice->width(), pDevice->height());
    key.rcPlot = rcPlot;
    key.xMap = xAxis.GetPixelMap();
    key.yMap = yAxis.GetPixelMap();
    key.pen = pDC->GetCurrentPen();
    key.brush = pDC->GetCurrentBrush();
    key.crBk = pDC->GetBkColor();
    key.eBkMode = pDC->GetBkMode();
    key.eDrawMode = m_eDrawMode;
    key.nLineWidth = m_nLineWidth;

    // A line one pixel wide is walked pixel by pixel onto the picture, continued where it stood:
    // its pattern runs on and its joins are those of the line drawn in one go. Wider lines and
    // dots are drawn by the painter in pieces.
    const bool bThin = m_eDrawMode == ESerieDrawMode::Lines && key.pen.nWidth <= 1 &&
                       key.pen.eStyle != EPenStyle::Null;
    if (!KeptPictureStillHolds(m_Kept, key))
    {
        // The picture before may be the one asked for again; the one in use is put aside.
        m_Kept.aDrawn = std::move(m_aDrawn);
        m_Kept.aSegments = std::move(m_aSegments);
        std::swap(m_Kept, m_KeptBefore);
        m_aDrawn = std::move(m_Kept.aDrawn);
        m_aSegments = std::move(m_Kept.aSegments);
        m_Kept.aDrawn = {};
        m_Kept.aSegments = {};
        if (!KeptPictureStillHolds(m_Kept, key))
        {
            // A one-pixel line keeps a byte per pixel, the rest a colour picture.
            const QImage::Format eFormat = bThin ? QImage::Format_Indexed8 : QImage::Format_ARGB32_Premultiplied;
            QImage image = std::move(m_Kept.image);
            m_Kept = SKeptPicture{};
            m_Kept.key = key;
            m_Kept.image = image.size() == key.device && image.format() == eFormat ? std::move(image)
                                                                                   : QImage(key.device, eFormat);
            if (bThin)
            {
                m_Kept.image.setColorTable({qRgba(0, 0, 0, 0), ToQColor(key.pen.crColor).rgba(),
                                            ToQColor(key.crBk).rgba()});
                m_Kept.image.fill(static_cast<uint>(kByteNone));
            }
            else
            {
                m_Kept.image.fill(Qt::transparent);
            }
            m_aDrawn.clear();
            m_aSegments.clear();
        }
    }
    m_bLastDrawKept = true;

    if (bThin)
    {
        DrawKeptThinLine(rcPlot);
    }
    else
    {
        QPainter painter(&m_Kept.image);
        CDCEx dc(&painter);
        dc.SelectPen(key.pen);
        dc.SelectBrush(key.brush);
        dc.SetBkColor(key.crBk);
        dc.SetBkMode(key.eBkMode);
        dc.SetClipRect(rcPlot);

        // Every paint walks at least one slice, so the picture is finished even on a machine
        // where the rest of a paint alone spends the budget.
        const int nWalkedBefore = m_Kept.nWalked;
        while (m_Kept.nWalked < m_nCount)
        {
            if (pGraph && m_Kept.nWalked > nWalkedBefore && pGraph->IsPaintBudgetSpent())
                break;
            const std::size_t nDrawnBefore = m_aDrawn.size();
            WalkKeptSlice(rcPlot);
            // The new piece of the line starts at the last point drawn before it; dots only at
            // the new points.
            const std::size_t nFirst = m_eDrawMode == ESerieDrawMode::Lines && nDrawnBefore > 0
                                           ? nDrawnBefore - 1
                                           : nDrawnBefore;
            DrawDrawnPoints(&dc, m_aDrawn.data() + nFirst, m_aDrawn.size() - nFirst, true);
            m_Kept.nPainted = m_aDrawn.size();
        }
    }
    if ((m_Kept.nWalked < m_nCount || m_Kept.nPainted < m_aDrawn.size()) && pGraph)
        pGraph->MarkDrawingIncomplete();

    QPainter* pPainter = pDC->GetPainter();
    const QPainter::CompositionMode eOldMode = pPainter->compositionMode();
    pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect rcDraw =
        QRect(rcPlot.left, rcPlot.top, rcPlot.Width(), rcPlot.Height()) & m_Kept.image.rect();
    if (!rcDraw.isEmpty() && !(bThin && LayBytePicture(*pPainter, m_Kept.image, rcDraw)))
        pPainter->drawImage(rcDraw.topLeft(), m_Kept.image, rcDraw);
    pPainter->setCompositionMode(eOldMode);
}
