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
        // Most of a line's picture holds nothing: eight pixels at a time are passed over.
        for (; x + 8 <= nWidth; x += 8)
        {
            std::uint64_t nEight = 0;
            std::memcpy(&nEight, pFrom + x, sizeof nEight);
            if (nEight == 0)
                continue;
            for (int k = x; k < x + 8; ++k)
                pTo[k] = pFrom[k] != kByteNone ? anColour[pFrom[k]] : pTo[k];
        }
        for (; x < nWidth; ++x)
        {
            if (pFrom[x] != kByteNone)
                pTo[x] = anColour[pFrom[x]];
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

void CXGraphDataSerie::WalkKeptSlice()
{
    const SAxisPixelMap& xMap = m_Kept.key.xMap;
    const SAxisPixelMap& yMap = m_Kept.key.yMap;
    const int nFrom = m_Kept.nWalked;
    const int nTo = m_nCount - nFrom > kWalkSlice ? nFrom + kWalkSlice : m_nCount;
    m_aSlice.clear();
    int i = nFrom;
    if (nFrom == 0)
    {
        m_Kept.ptFirst = QPoint(xMap.Map(m_pPoints[0].fX), yMap.Map(m_pPoints[0].fY));
        m_Kept.ptLast = m_Kept.ptFirst;
        m_Kept.nDrawn = 1;
        m_Kept.first = m_pPoints[0];
        if (m_Kept.key.bKeepDrawn)
            m_aDrawn.push_back(m_Kept.ptFirst);
        i = 1;
    }
    // The slice starts at the last point drawn before it: the line goes on from there.
    QPoint prev = m_Kept.ptLast;
    QPoint beforeLast = m_Kept.ptBeforeLast;
    m_aSlice.resize(static_cast<std::size_t>(nTo - i) + 1);
    QPoint* pSlice = m_aSlice.data();
    std::size_t nSlice = 0;
    pSlice[nSlice++] = prev;
    for (; i < nTo; ++i)
    {
        const TDataPoint& p = m_pPoints[i];
        const int x = xMap.Map(p.fX);
        if (x == prev.x())
            continue;
        const QPoint next(x, yMap.Map(p.fY));
        pSlice[nSlice++] = next;
        beforeLast = prev;
        prev = next;
    }
    m_aSlice.resize(nSlice);
    if (m_Kept.key.bKeepDrawn)
        m_aDrawn.insert(m_aDrawn.end(), m_aSlice.begin() + 1, m_aSlice.end());
    m_Kept.nDrawn += m_aSlice.size() - 1;
    m_Kept.ptLast = prev;
    m_Kept.ptBeforeLast = beforeLast;
    m_Kept.nWalked = nTo;
    m_Kept.last = m_pPoints[nTo - 1];
}

void CXGraphDataSerie::DrawKeptThinLine()
{
    ISerieGraph* pGraph = Graph();
    const SPictureKey& key = m_Kept.key;
    // The gaps of a styled pen show the background colour unless the mode is transparent; the
    // dashes stay on top wherever the line crosses itself.
    SThinLineTarget line = SThinLineTarget::OnByteImage(m_Kept.image, kByteLine);
    line.bGaps = key.pen.eStyle != EPenStyle::Solid && key.eBkMode == EBkMode::Opaque;
    line.nGapValue = kByteGap;

    // Every paint takes at least one step, so the picture is finished even on a machine where
    // the rest of a paint alone spends the budget.
    for (int nSteps = 0; m_Kept.nWalked < m_nCount; ++nSteps)
    {
        if (nSteps > 0 && pGraph && pGraph->IsPaintBudgetSpent())
            break;
        const bool bStart = m_Kept.nWalked == 0;
        WalkKeptSlice();
        if (bStart)
        {
            const QRect rcDevice(QPoint(0, 0), key.device);
            const QRect rcClip(key.rcPlot.left, key.rcPlot.top, key.rcPlot.Width(), key.rcPlot.Height());
            m_Kept.line.Reset(StyledPenPattern(key.pen.eStyle), rcDevice, rcClip);
            if (m_Kept.bClosed)
                m_Kept.line.BeginClosed(m_Kept.ptFirst, m_Kept.ptClosedFrom);
            else
                m_Kept.line.Begin(m_Kept.ptFirst);
        }
        if (m_aSlice.size() > 1)
            m_Kept.line.LinesTo(m_aSlice.data() + 1, m_aSlice.size() - 1, line);
        if (m_Kept.nWalked == m_nCount)
        {
            // The painter starts a polyline whose last point lies on its first as a closed one,
            // knowing the segment that comes back: such a line, or one that was begun as closed
            // and is no longer, is walked again from its start.
            const bool bClosed = m_Kept.nDrawn > 1 && m_Kept.ptFirst == m_Kept.ptLast;
            if (bClosed != m_Kept.bClosed || (bClosed && m_Kept.ptBeforeLast != m_Kept.ptClosedFrom))
            {
                m_Kept.image.fill(static_cast<uint>(kByteNone));
                m_Kept.bClosed = bClosed;
                m_Kept.ptClosedFrom = bClosed ? m_Kept.ptBeforeLast : QPoint();
                m_Kept.nWalked = 0;
                m_Kept.ptBeforeLast = QPoint();
                m_aDrawn.clear();
            }
        }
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
    const bool bThin =
        m_eDrawMode == ESerieDrawMode::Lines && key.pen.nWidth <= 1 && key.pen.eStyle != EPenStyle::Null;
    key.bKeepDrawn = m_bFill;
    // A one-pixel line keeps a byte per pixel, the rest a colour picture.
    const QImage::Format eFormat = bThin ? QImage::Format_Indexed8 : QImage::Format_ARGB32_Premultiplied;
    if (!KeptPictureStillHolds(m_Kept, key) && !KeptPictureStillHolds(m_KeptBefore, key) &&
        !(m_KeptBefore.image.size() == key.device && m_KeptBefore.image.format() == eFormat))
    {
        // A new picture needs new memory: a paint in steps takes it made ready elsewhere, and
        // until it is draws nothing of the series.
        QImage image =
            pGraph ? pGraph->PreparedImage(this, key.device, eFormat) : QImage(key.device, eFormat);
        if (image.isNull())
        {
            m_bLastDrawKept = true;
            m_aSegments.clear();
            pGraph->MarkDrawingIncomplete();
            return;
        }
        m_KeptBefore.image = std::move(image);
    }
    if (!KeptPictureStillHolds(m_Kept, key))
    {
        // The picture before may be the one asked for again; the one in use is put aside.
        m_Kept.aDrawn = std::move(m_aDrawn);
        std::swap(m_Kept, m_KeptBefore);
        m_aDrawn = std::move(m_Kept.aDrawn);
        m_Kept.aDrawn = {};
        if (!KeptPictureStillHolds(m_Kept, key))
        {
            QImage image = std::move(m_Kept.image);
            m_Kept = SKeptPicture{};
            m_Kept.key = key;
            m_Kept.image = image.size() == key.device && image.format() == eFormat
                               ? std::move(image)
                               : QImage(key.device, eFormat);
            if (bThin)
            {
                m_Kept.image.setColorTable(
                    {qRgba(0, 0, 0, 0), ToQColor(key.pen.crColor).rgba(), ToQColor(key.crBk).rgba()});
                m_Kept.image.fill(static_cast<uint>(kByteNone));
            }
            else
            {
                m_Kept.image.fill(Qt::transparent);
            }
            m_aDrawn.clear();
        }
    }
    m_bLastDrawKept = true;
    // The segments are found again from the points when asked for.
    m_aSegments.clear();
    // The next new picture's memory is made ready ahead.
    if (m_KeptBefore.image.isNull() && pGraph)
        m_KeptBefore.image = pGraph->PrefetchedImage(this, key.device, eFormat);

    if (bThin)
    {
        DrawKeptThinLine();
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
            const bool bStart = m_Kept.nWalked == 0;
            WalkKeptSlice();
            // The new piece of the line starts at the last point drawn before it (the slice's
            // first); dots only at the new points.
            const std::size_t nFirst = m_eDrawMode == ESerieDrawMode::Lines || bStart ? 0 : 1;
            DrawDrawnPoints(&dc, m_aSlice.data() + nFirst, m_aSlice.size() - nFirst, true);
        }
    }
    if (m_Kept.nWalked < m_nCount && pGraph)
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
