#include "chart/ThinLineWalk.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Directions of a segment's run of pixels, as a bit each; a turn back is a direction and its
// opposite, both within one mask.
constexpr int kNoDirection = 0;
constexpr int kDownwards = 0x1;
constexpr int kUpwards = 0x2;
constexpr int kRightwards = 0x4;
constexpr int kLeftwards = 0x8;
constexpr int kVertical = 0x3;
constexpr int kHorizontal = 0xC;

// Half-pixel extensions at a segment's start and end (only where the line turns back on itself:
// the pen's own ends are flat).
constexpr int kCapStart = 0x1;
constexpr int kCapEnd = 0x2;

// No last pixel: the next segment does not look back.
constexpr int kNoPixel = INT_MIN;

// Coordinates in 64ths of a pixel, cut towards zero.
int ToSixtyFourths(double v)
{
    return static_cast<int>(v * 64.0);
}

// a / b in 16.16 fixed point, cut towards zero.
int FixedRatio(int a, int b)
{
    if (std::abs(a) > 0x7fff)
        return static_cast<int>(static_cast<std::int64_t>(a) * 65536 / b);
    return a * 65536 / b;
}

int SwapCaps(int nCaps)
{
    return ((nCaps & kCapStart) << 1) | ((nCaps & kCapEnd) >> 1);
}

// Setting a pixel, given by its place in the picture: On for the line's pixels, Put for those of
// a styled line (bOn where it is in a dash, else in a gap), without a jump to mispredict.
template <class T> struct SPutLine
{
    T* pPixels;
    int nPixelsPerLine;
    T nValue;
    void On(std::ptrdiff_t nAt) const { pPixels[nAt] = nValue; }
    void Put(std::ptrdiff_t nAt, bool bOn) const
    {
        const T nNow = pPixels[nAt];
        pPixels[nAt] = bOn ? nValue : nNow;
    }
};

// The line where a pixel does not hold nKeep.
template <class T> struct SPutLineKeeping
{
    T* pPixels;
    int nPixelsPerLine;
    T nValue;
    T nKeep;
    void On(std::ptrdiff_t nAt) const { Put(nAt, true); }
    void Put(std::ptrdiff_t nAt, bool bOn) const
    {
        const T nNow = pPixels[nAt];
        pPixels[nAt] = bOn && nNow != nKeep ? nValue : nNow;
    }
};

// The line, and its gaps where a pixel does not hold the line.
template <class T> struct SPutLineAndGaps
{
    T* pPixels;
    int nPixelsPerLine;
    T nValue;
    T nGapValue;
    void On(std::ptrdiff_t nAt) const { pPixels[nAt] = nValue; }
    void Put(std::ptrdiff_t nAt, bool bOn) const
    {
        const T nNow = pPixels[nAt];
        pPixels[nAt] = bOn || nNow == nValue ? nValue : nGapValue;
    }
};
} // namespace

// The pixel at a place along and across the run, its coordinate along and across, and the
// directions of a run walked forwards and backwards along it.
template <bool bSteep> struct CThinLineWalk::SAxes
{
    static constexpr int kForwards = bSteep ? kDownwards : kRightwards;
    static constexpr int kBackwards = bSteep ? kUpwards : kLeftwards;
    static constexpr int kBothWays = bSteep ? kVertical : kHorizontal;
    static SPixel Pixel(int nAlong, int nAcross)
    {
        return bSteep ? SPixel{nAcross, nAlong} : SPixel{nAlong, nAcross};
    }
    static int Major(const SPixel& pixel) { return bSteep ? pixel.y : pixel.x; }
    static void SetMinor(SPixel& pixel, int nAcross) { (bSteep ? pixel.x : pixel.y) = nAcross; }
};

SThinLineTarget SThinLineTarget::OnImage(QImage& image, QRgb colour)
{
    SThinLineTarget target;
    target.pPixels = reinterpret_cast<std::uint32_t*>(image.bits());
    target.nPixelsPerLine = static_cast<int>(image.bytesPerLine() / 4);
    target.nValue = qPremultiply(colour);
    return target;
}

SThinLineTarget SThinLineTarget::OnByteImage(QImage& image, std::uint8_t nIndex)
{
    SThinLineTarget target;
    target.pBytes = image.bits();
    target.nPixelsPerLine = static_cast<int>(image.bytesPerLine());
    target.nValue = nIndex;
    return target;
}

void CThinLineWalk::Reset(const std::vector<int>& anPattern, const QRect& rcDevice, const QRect& rcClip)
{
    m_anEnds.clear();
    m_anReversedEnds.clear();
    // Every piece at least a 64th of a pixel long, at most 1024 pixels.
    const auto length = [](int n) { return std::max(std::min(n, 1024) * 64, 1); };
    int nEnd = 0;
    for (const int n : anPattern)
    {
        nEnd += length(n);
        m_anEnds.push_back(nEnd);
    }
    nEnd = 0;
    for (auto it = anPattern.rbegin(); it != anPattern.rend(); ++it)
    {
        nEnd += length(*it);
        m_anReversedEnds.push_back(nEnd);
    }
    m_nPatternLength = nEnd;
    m_rcClip = rcClip & rcDevice;
    // Segments are cut a pixel beyond the picture's left and top edges and two beyond its right
    // and bottom ones; the cut decides where a segment's pixels start, so it must be the same
    // however much of the picture may be set.
    m_fXMin = rcDevice.left() - 1.0;
    m_fXMax = rcDevice.right() + 2.0;
    m_fYMin = rcDevice.top() - 1.0;
    m_fYMax = rcDevice.bottom() + 2.0;
    m_nXMin = rcDevice.left() - 1;
    m_nXMax = rcDevice.right() + 2;
    m_nYMin = rcDevice.top() - 1;
    m_nYMax = rcDevice.bottom() + 2;
    // A run sets its pixels at most a pixel or two beyond its ends (the half pixel added where the
    // line turns back, the pixel that closes a gap at a join).
    m_nInnerLeft = m_rcClip.left() + 3;
    m_nInnerRight = m_rcClip.right() - 3;
    m_nInnerTop = m_rcClip.top() + 3;
    m_nInnerBottom = m_rcClip.bottom() - 3;
    if (m_rcClip.isEmpty())
    {
        m_nInnerLeft = 0;
        m_nInnerRight = -1;
    }
    m_bBegun = false;
}

void CThinLineWalk::Begin(const QPoint& pt)
{
    m_bBegun = true;
    m_bFirstSegment = true;
    m_ptFrom = pt;
    m_nPhase = 0;
    m_lastPixel = SPixel{kNoPixel, kNoPixel};
    m_eLastDirection = kNoDirection;
    m_bLastAxisAligned = false;
}

void CThinLineWalk::BeginClosed(const QPoint& pt, const QPoint& ptBeforeLast)
{
    Begin(pt);
    LearnLastSegment(ptBeforeLast.x(), ptBeforeLast.y(), pt.x(), pt.y());
}

void CThinLineWalk::LineTo(const QPoint& pt, const SThinLineTarget& target)
{
    LinesTo(&pt, 1, target);
}

void CThinLineWalk::LinesTo(const QPoint* pPoints, std::size_t nCount, const SThinLineTarget& target)
{
    const bool bGaps = target.bGaps && m_nPatternLength > 0;
    if (target.pBytes != nullptr)
    {
        const auto nValue = static_cast<std::uint8_t>(target.nValue);
        if (bGaps)
            Walk(pPoints, nCount,
                 SPutLineAndGaps<std::uint8_t>{target.pBytes, target.nPixelsPerLine, nValue,
                                               static_cast<std::uint8_t>(target.nGapValue)});
        else if (target.bKeep)
            Walk(pPoints, nCount,
                 SPutLineKeeping<std::uint8_t>{target.pBytes, target.nPixelsPerLine, nValue,
                                               static_cast<std::uint8_t>(target.nKeep)});
        else
            Walk(pPoints, nCount, SPutLine<std::uint8_t>{target.pBytes, target.nPixelsPerLine, nValue});
        return;
    }
    if (bGaps)
        Walk(pPoints, nCount,
             SPutLineAndGaps<std::uint32_t>{target.pPixels, target.nPixelsPerLine, target.nValue,
                                            target.nGapValue});
    else if (target.bKeep)
        Walk(pPoints, nCount,
             SPutLineKeeping<std::uint32_t>{target.pPixels, target.nPixelsPerLine, target.nValue,
                                            target.nKeep});
    else
        Walk(pPoints, nCount, SPutLine<std::uint32_t>{target.pPixels, target.nPixelsPerLine, target.nValue});
}

template <class TPut> void CThinLineWalk::Walk(const QPoint* pPoints, std::size_t nCount, const TPut& put)
{
    // The bounds in registers: the pixels set might otherwise be taken to change them.
    const int nXMin = m_nXMin;
    const int nXMax = m_nXMax;
    const int nYMin = m_nYMin;
    const int nYMax = m_nYMax;
    const int nInnerLeft = m_nInnerLeft;
    const int nInnerRight = m_nInnerRight;
    const int nInnerTop = m_nInnerTop;
    const int nInnerBottom = m_nInnerBottom;
    for (std::size_t i = 0; i < nCount; ++i)
    {
        const QPoint& pt = pPoints[i];
        const int x1 = m_ptFrom.x();
        const int y1 = m_ptFrom.y();
        const int x2 = pt.x();
        const int y2 = pt.y();
        if (x1 >= nXMin && x1 <= nXMax && x2 >= nXMin && x2 <= nXMax && y1 >= nYMin && y1 <= nYMax &&
            y2 >= nYMin && y2 <= nYMax)
        {
            // Nothing of the segment is cut, and a segment between whole pixels is a pixel long
            // or more (or none, where it sets nothing): it is gone on from.
            const bool bInner = std::min(x1, x2) >= nInnerLeft && std::max(x1, x2) <= nInnerRight &&
                                std::min(y1, y2) >= nInnerTop && std::max(y1, y2) <= nInnerBottom;
            const int dx = std::abs(x2 - x1);
            const int dy = std::abs(y2 - y1);
            if (dx < dy)
            {
                if (bInner)
                    Run<true, false>(y1 * 64, x1 * 64, y2 * 64, x2 * 64, true, put);
                else
                    Run<true, true>(y1 * 64, x1 * 64, y2 * 64, x2 * 64, true, put);
            }
            else if (dx)
            {
                if (bInner)
                    Run<false, false>(x1 * 64, y1 * 64, x2 * 64, y2 * 64, true, put);
                else
                    Run<false, true>(x1 * 64, y1 * 64, x2 * 64, y2 * 64, true, put);
            }
            m_ptFrom = pt;
        }
        else
        {
            // A segment too short to set a pixel of its own is not gone on from: the next one
            // starts where this one started, so a run of tiny steps still draws a line. The first
            // segment is always gone on from.
            const bool bDrew = Segment(x1, y1, x2, y2, put);
            if (bDrew || m_bFirstSegment)
                m_ptFrom = pt;
        }
        m_bFirstSegment = false;
    }
}

bool CThinLineWalk::ClipSegment(double& x1, double& y1, double& x2, double& y2)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return true;
    if (x1 < m_fXMin)
    {
        if (x2 <= m_fXMin)
            goto away;
        y1 += (y2 - y1) / (x2 - x1) * (m_fXMin - x1);
        x1 = m_fXMin;
    }
    else if (x1 > m_fXMax)
    {
        if (x2 >= m_fXMax)
            goto away;
        y1 += (y2 - y1) / (x2 - x1) * (m_fXMax - x1);
        x1 = m_fXMax;
    }
    if (x2 < m_fXMin)
    {
        m_lastPixel.x = kNoPixel;
        y2 += (y2 - y1) / (x2 - x1) * (m_fXMin - x2);
        x2 = m_fXMin;
    }
    else if (x2 > m_fXMax)
    {
        m_lastPixel.x = kNoPixel;
        y2 += (y2 - y1) / (x2 - x1) * (m_fXMax - x2);
        x2 = m_fXMax;
    }

    if (y1 < m_fYMin)
    {
        if (y2 <= m_fYMin)
            goto away;
        x1 += (x2 - x1) / (y2 - y1) * (m_fYMin - y1);
        y1 = m_fYMin;
    }
    else if (y1 > m_fYMax)
    {
        if (y2 >= m_fYMax)
            goto away;
        x1 += (x2 - x1) / (y2 - y1) * (m_fYMax - y1);
        y1 = m_fYMax;
    }
    if (y2 < m_fYMin)
    {
        m_lastPixel.x = kNoPixel;
        x2 += (x2 - x1) / (y2 - y1) * (m_fYMin - y2);
        y2 = m_fYMin;
    }
    else if (y2 > m_fYMax)
    {
        m_lastPixel.x = kNoPixel;
        x2 += (x2 - x1) / (y2 - y1) * (m_fYMax - y2);
        y2 = m_fYMax;
    }
    return false;

away:
    m_lastPixel.x = kNoPixel;
    return true;
}

void CThinLineWalk::LearnLastSegment(double fx1, double fy1, double fx2, double fy2)
{
    // Only the direction and the last pixel of the segment, for the first segment to join.
    m_lastPixel = SPixel{kNoPixel, kNoPixel};
    if (ClipSegment(fx1, fy1, fx2, fy2))
        return;
    const int x1 = ToSixtyFourths(fx1);
    const int y1 = ToSixtyFourths(fy1);
    const int x2 = ToSixtyFourths(fx2);
    const int y2 = ToSixtyFourths(fy2);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx < dy)
        LearnRun<true>(y1, x1, y2, x2);
    else if (dx)
        LearnRun<false>(x1, y1, x2, y2);
}

template <bool bSteep> void CThinLineWalk::LearnRun(int a1, int b1, int a2, int b2)
{
    using Axes = SAxes<bSteep>;
    bool bSwapped = false;
    if (a1 > a2)
    {
        bSwapped = true;
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int binc = FixedRatio(b2 - b1, a2 - a1);
    int b = b1 * (1 << 10);
    const int a = (a1 + 32) >> 6;
    const int as = (a2 + 32) >> 6;
    const int nRound = binc > 0 ? 32 : 0;
    if (a != as)
    {
        b += ((a * 64) + nRound - a1) * binc >> 6;
        if (bSwapped)
        {
            m_lastPixel = Axes::Pixel(a, b >> 16);
            m_eLastDirection = Axes::kBackwards;
        }
        else
        {
            m_lastPixel = Axes::Pixel(as - 1, (b + (as - a - 1) * binc) >> 16);
            m_eLastDirection = Axes::kForwards;
        }
        m_bLastAxisAligned = std::abs(binc) < (1 << 14);
    }
}

inline CThinLineWalk::SDash CThinLineWalk::StartDash(bool bReversed, int nStart, int nStop)
{
    // The pattern is laid from the centre of the run's first pixel; a run walked backwards
    // (right to left, bottom to top) takes the pattern backwards from its far end.
    SDash dash;
    const int nDelta = nStop - nStart;
    if (bReversed)
    {
        dash.pEnds = m_anReversedEnds.data();
        dash.nOffset = m_nPatternLength - m_nPhase - nDelta - ((nStart & 63) - 32);
        dash.nOnParity = 0;
    }
    else
    {
        dash.pEnds = m_anEnds.data();
        dash.nOffset = m_nPhase - ((nStart & 63) - 32);
        dash.nOnParity = 1;
    }
    // Within a pattern's length or two of it mostly: a division only where it is further.
    if (dash.nOffset < 0)
        dash.nOffset += m_nPatternLength;
    else if (dash.nOffset >= m_nPatternLength)
        dash.nOffset -= m_nPatternLength;
    if (dash.nOffset < 0 || dash.nOffset >= m_nPatternLength)
    {
        dash.nOffset %= m_nPatternLength;
        if (dash.nOffset < 0)
            dash.nOffset += m_nPatternLength;
    }
    const int nLast = static_cast<int>(m_anEnds.size()) - 1;
    while (dash.nIndex < nLast && dash.nOffset >= dash.pEnds[dash.nIndex])
        ++dash.nIndex;
    m_nPhase += nDelta;
    if (m_nPhase >= m_nPatternLength)
        m_nPhase -= m_nPatternLength;
    if (m_nPhase >= m_nPatternLength)
        m_nPhase %= m_nPatternLength;
    return dash;
}

template <class TPut>
bool CThinLineWalk::Segment(double fx1, double fy1, double fx2, double fy2, const TPut& put)
{
    // A segment of a pixel's length or more counts as drawn even where it is cut away.
    const bool bDrew = std::abs(fx2 - fx1) + std::abs(fy2 - fy1) >= 1.0;
    if (ClipSegment(fx1, fy1, fx2, fy2))
        return true;

    const int x1 = ToSixtyFourths(fx1);
    const int y1 = ToSixtyFourths(fy1);
    const int x2 = ToSixtyFourths(fx2);
    const int y2 = ToSixtyFourths(fy2);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx < dy)
        return Run<true, true>(y1, x1, y2, x2, bDrew, put); // steeper than 45 degrees: a pixel per row
    if (!dx)
        return true;
    return Run<false, true>(x1, y1, x2, y2, bDrew, put); // at most 45 degrees: a pixel per column
}

// The run along the major axis a (rows when steep, columns when not), one pixel per step, b the
// minor axis in 16.16 fixed point. bChecked: its pixels may lie outside the clip, each is looked at.
template <bool bSteep, bool bChecked, class TPut>
bool CThinLineWalk::Run(int a1, int b1, int a2, int b2, bool bDrew, const TPut& target)
{
    // A copy the compiler keeps in registers while it sets pixels.
    const TPut put = target;
    using Axes = SAxes<bSteep>;
    const bool bDashed = m_nPatternLength > 0;
    SPixel last = m_lastPixel;
    int nCaps = 0;
    int eDirection = Axes::kForwards;
    bool bSwapped = false;
    if (a1 > a2)
    {
        bSwapped = true;
        std::swap(a1, a2);
        std::swap(b1, b2);
        nCaps = SwapCaps(nCaps);
        eDirection = Axes::kBackwards;
    }
    const int binc = FixedRatio(b2 - b1, a2 - a1);
    int b = b1 * (1 << 10);
    // Turning back on itself, the line is lengthened by half a pixel at the turn.
    if ((m_eLastDirection ^ Axes::kBothWays) == eDirection)
        nCaps |= bSwapped ? kCapEnd : kCapStart;
    if (nCaps & kCapStart)
    {
        a1 -= 32;
        b -= binc >> 1;
    }
    if (nCaps & kCapEnd)
        a2 += 32;

    int a = (a1 + 32) >> 6;
    int as = (a2 + 32) >> 6;
    const int nRound = binc > 0 ? 32 : 0;
    if ((nCaps & kCapStart) && Axes::Major(m_lastPixel) == a + 1)
        ++a;
    if (a != as)
    {
        b += ((a * 64) + nRound - a1) * binc >> 6;
        SPixel first = Axes::Pixel(a, b >> 16);
        last = Axes::Pixel(as - 1, (b + (as - a - 1) * binc) >> 16);
        if (bSwapped)
            std::swap(first, last);
        const bool bAxisAligned = std::abs(binc) < (1 << 14);
        if (m_lastPixel.x > kNoPixel)
        {
            if (first.x == m_lastPixel.x && first.y == m_lastPixel.y)
            {
                // The join's pixel is set once.
                if (bSwapped)
                {
                    --as;
                }
                else
                {
                    ++a;
                    b += binc;
                }
            }
            else if (m_eLastDirection != eDirection &&
                     (((bAxisAligned && m_bLastAxisAligned) && m_lastPixel.x != first.x &&
                       m_lastPixel.y != first.y) ||
                      (std::abs(m_lastPixel.x - first.x) > 1 || std::abs(m_lastPixel.y - first.y) > 1)))
            {
                // A gap at the join is closed by one more pixel.
                if (bSwapped)
                {
                    ++as;
                }
                else
                {
                    --a;
                    b -= binc;
                }
            }
            else if (m_eLastDirection == eDirection && std::abs(m_lastPixel.x - first.x) <= 1 &&
                     std::abs(m_lastPixel.y - first.y) > 1)
            {
                // The painter asks this in x and y whatever the slope, not along and across
                // the run.
                b += binc >> 1;
                Axes::SetMinor(last, bSwapped ? b >> 16 : (b + (as - a - 1) * binc) >> 16);
            }
        }
        m_eLastDirection = eDirection;
        m_bLastAxisAligned = bAxisAligned;

        const int nPixelsPerLine = put.nPixelsPerLine;
        const int nClipLeft = m_rcClip.left();
        const int nClipRight = m_rcClip.right();
        const int nClipTop = m_rcClip.top();
        const int nClipBottom = m_rcClip.bottom();
        // Where the pixel at a along the run and b across lies in the picture, or -1 outside the
        // clip.
        const auto at = [&](int nAlong, int nAcross) -> std::ptrdiff_t
        {
            const SPixel pixel = Axes::Pixel(nAlong, nAcross);
            if (bChecked &&
                (pixel.x < nClipLeft || pixel.x > nClipRight || pixel.y < nClipTop || pixel.y > nClipBottom))
                return -1;
            Q_ASSERT(pixel.x >= nClipLeft && pixel.x <= nClipRight && pixel.y >= nClipTop &&
                     pixel.y <= nClipBottom);
            return static_cast<std::ptrdiff_t>(pixel.y) * nPixelsPerLine + pixel.x;
        };
        if (bDashed)
        {
            // The pattern steps a pixel at a time: one more piece when the position passes the
            // piece's end, back to the start at the pattern's end.
            const SDash dash = StartDash(bSwapped, a * 64, as * 64);
            const int* pEnds = dash.pEnds;
            const int nPieces = static_cast<int>(m_anEnds.size());
            const int nLength = m_nPatternLength;
            int nOffset = dash.nOffset;
            int nIndex = dash.nIndex;
            const int nOnParity = dash.nOnParity;
            do
            {
                const std::ptrdiff_t nAt = at(a, b >> 16);
                if (!bChecked || nAt >= 0)
                    put.Put(nAt, ((nIndex + nOnParity) & 1) != 0);
                nOffset += 64;
                if (nOffset >= pEnds[nIndex] && ++nIndex == nPieces)
                    nIndex = 0;
                if (nOffset >= nLength)
                    nOffset %= nLength;
                b += binc;
            } while (++a < as);
        }
        else
        {
            do
            {
                const std::ptrdiff_t nAt = at(a, b >> 16);
                if (!bChecked || nAt >= 0)
                    put.On(nAt);
                b += binc;
            } while (++a < as);
        }
        bDrew = true;
    }
    m_lastPixel = last;
    return bDrew;
}
