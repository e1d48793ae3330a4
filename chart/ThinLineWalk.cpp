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
} // namespace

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
    // A segment too short to set a pixel of its own is not gone on from: the next one starts
    // where this one started, so a run of tiny steps still draws a line. The first segment is
    // always gone on from.
    const bool bDrew = Segment(m_ptFrom.x(), m_ptFrom.y(), pt.x(), pt.y(), target);
    if (bDrew || m_bFirstSegment)
        m_ptFrom = pt;
    m_bFirstSegment = false;
}

void CThinLineWalk::LinesTo(const QPoint* pPoints, std::size_t nCount, const SThinLineTarget& target)
{
    for (std::size_t i = 0; i < nCount; ++i)
        LineTo(pPoints[i], target);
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
    int x1 = ToSixtyFourths(fx1);
    int y1 = ToSixtyFourths(fy1);
    int x2 = ToSixtyFourths(fx2);
    int y2 = ToSixtyFourths(fy2);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    if (dx < dy)
    {
        bool bSwapped = false;
        if (y1 > y2)
        {
            bSwapped = true;
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const int xinc = FixedRatio(x2 - x1, y2 - y1);
        int x = x1 * (1 << 10);
        const int y = (y1 + 32) >> 6;
        const int ys = (y2 + 32) >> 6;
        const int nRound = xinc > 0 ? 32 : 0;
        if (y != ys)
        {
            x += ((y * 64) + nRound - y1) * xinc >> 6;
            if (bSwapped)
            {
                m_lastPixel = SPixel{x >> 16, y};
                m_eLastDirection = kUpwards;
            }
            else
            {
                m_lastPixel = SPixel{(x + (ys - y - 1) * xinc) >> 16, ys - 1};
                m_eLastDirection = kDownwards;
            }
            m_bLastAxisAligned = std::abs(xinc) < (1 << 14);
        }
    }
    else
    {
        if (!dx)
            return;
        bool bSwapped = false;
        if (x1 > x2)
        {
            bSwapped = true;
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int yinc = FixedRatio(y2 - y1, x2 - x1);
        int y = y1 * (1 << 10);
        const int x = (x1 + 32) >> 6;
        const int xs = (x2 + 32) >> 6;
        const int nRound = yinc > 0 ? 32 : 0;
        if (x != xs)
        {
            y += ((x * 64) + nRound - x1) * yinc >> 6;
            if (bSwapped)
            {
                m_lastPixel = SPixel{x, y >> 16};
                m_eLastDirection = kLeftwards;
            }
            else
            {
                m_lastPixel = SPixel{xs - 1, (y + (xs - x - 1) * yinc) >> 16};
                m_eLastDirection = kRightwards;
            }
            m_bLastAxisAligned = std::abs(yinc) < (1 << 14);
        }
    }
}

CThinLineWalk::SDash CThinLineWalk::StartDash(bool bReversed, int nStart, int nStop)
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
    dash.nOffset %= m_nPatternLength;
    if (dash.nOffset < 0)
        dash.nOffset += m_nPatternLength;
    const int nLast = static_cast<int>(m_anEnds.size()) - 1;
    while (dash.nIndex < nLast && dash.nOffset >= dash.pEnds[dash.nIndex])
        ++dash.nIndex;
    m_nPhase = (m_nPhase + nDelta) % m_nPatternLength;
    return dash;
}

void CThinLineWalk::StepDash(SDash& dash) const
{
    dash.nOffset += 64;
    if (dash.nOffset >= dash.pEnds[dash.nIndex])
        dash.nIndex = (dash.nIndex + 1) % static_cast<int>(m_anEnds.size());
    dash.nOffset %= m_nPatternLength;
}

void CThinLineWalk::Set(const SThinLineTarget& target, int x, int y) const
{
    if (x < m_rcClip.left() || x > m_rcClip.right() || y < m_rcClip.top() || y > m_rcClip.bottom())
        return;
    const std::ptrdiff_t nAt = static_cast<std::ptrdiff_t>(y) * target.nPixelsPerLine + x;
    if (target.pBytes != nullptr)
    {
        std::uint8_t& nByte = target.pBytes[nAt];
        if (target.bKeep && nByte == target.nKeep)
            return;
        nByte = static_cast<std::uint8_t>(target.nValue);
        return;
    }
    std::uint32_t& nPixel = target.pPixels[nAt];
    if (target.bKeep && nPixel == target.nKeep)
        return;
    nPixel = target.nValue;
}

bool CThinLineWalk::Segment(double fx1, double fy1, double fx2, double fy2, const SThinLineTarget& target)
{
    // A segment of a pixel's length or more counts as drawn even where it is cut away.
    bool bDrew = std::abs(fx2 - fx1) + std::abs(fy2 - fy1) >= 1.0;
    if (ClipSegment(fx1, fy1, fx2, fy2))
        return true;

    int x1 = ToSixtyFourths(fx1);
    int y1 = ToSixtyFourths(fy1);
    int x2 = ToSixtyFourths(fx2);
    int y2 = ToSixtyFourths(fy2);
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const bool bDashed = m_nPatternLength > 0;
    SPixel last = m_lastPixel;
    int nCaps = 0;

    if (dx < dy)
    {
        // Steeper than 45 degrees: one pixel per row.
        int eDirection = kDownwards;
        bool bSwapped = false;
        if (y1 > y2)
        {
            bSwapped = true;
            std::swap(y1, y2);
            std::swap(x1, x2);
            nCaps = SwapCaps(nCaps);
            eDirection = kUpwards;
        }
        const int xinc = FixedRatio(x2 - x1, y2 - y1);
        int x = x1 * (1 << 10);
        // Turning back on itself, the line is lengthened by half a pixel at the turn.
        if ((m_eLastDirection ^ kVertical) == eDirection)
            nCaps |= bSwapped ? kCapEnd : kCapStart;
        if (nCaps & kCapStart)
        {
            y1 -= 32;
            x -= xinc >> 1;
        }
        if (nCaps & kCapEnd)
            y2 += 32;

        int y = (y1 + 32) >> 6;
        int ys = (y2 + 32) >> 6;
        const int nRound = xinc > 0 ? 32 : 0;
        if ((nCaps & kCapStart) && m_lastPixel.y == y + 1)
            ++y;
        if (y != ys)
        {
            x += ((y * 64) + nRound - y1) * xinc >> 6;
            SPixel first{x >> 16, y};
            last = SPixel{(x + (ys - y - 1) * xinc) >> 16, ys - 1};
            if (bSwapped)
                std::swap(first, last);
            const bool bAxisAligned = std::abs(xinc) < (1 << 14);
            if (m_lastPixel.x > kNoPixel)
            {
                if (first.x == m_lastPixel.x && first.y == m_lastPixel.y)
                {
                    // The join's pixel is set once.
                    if (bSwapped)
                    {
                        --ys;
                    }
                    else
                    {
                        ++y;
                        x += xinc;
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
                        ++ys;
                    }
                    else
                    {
                        --y;
                        x -= xinc;
                    }
                }
                else if (m_eLastDirection == eDirection && std::abs(m_lastPixel.x - first.x) <= 1 &&
                         std::abs(m_lastPixel.y - first.y) > 1)
                {
                    x += xinc >> 1;
                    last.x = bSwapped ? x >> 16 : (x + (ys - y - 1) * xinc) >> 16;
                }
            }
            m_eLastDirection = eDirection;
            m_bLastAxisAligned = bAxisAligned;

            if (bDashed)
            {
                SDash dash = StartDash(bSwapped, y * 64, ys * 64);
                do
                {
                    if (DashOn(dash))
                        Set(target, x >> 16, y);
                    StepDash(dash);
                    x += xinc;
                } while (++y < ys);
            }
            else
            {
                do
                {
                    Set(target, x >> 16, y);
                    x += xinc;
                } while (++y < ys);
            }
            bDrew = true;
        }
    }
    else
    {
        // At most 45 degrees: one pixel per column.
        if (!dx)
            return true;
        int eDirection = kRightwards;
        bool bSwapped = false;
        if (x1 > x2)
        {
            bSwapped = true;
            std::swap(x1, x2);
            std::swap(y1, y2);
            nCaps = SwapCaps(nCaps);
            eDirection = kLeftwards;
        }
        const int yinc = FixedRatio(y2 - y1, x2 - x1);
        int y = y1 * (1 << 10);
        if ((m_eLastDirection ^ kHorizontal) == eDirection)
            nCaps |= bSwapped ? kCapEnd : kCapStart;
        if (nCaps & kCapStart)
        {
            x1 -= 32;
            y -= yinc >> 1;
        }
        if (nCaps & kCapEnd)
            x2 += 32;

        int x = (x1 + 32) >> 6;
        int xs = (x2 + 32) >> 6;
        const int nRound = yinc > 0 ? 32 : 0;
        if ((nCaps & kCapStart) && m_lastPixel.x == x + 1)
            ++x;
        if (x != xs)
        {
            y += ((x * 64) + nRound - x1) * yinc >> 6;
            SPixel first{x, y >> 16};
            last = SPixel{xs - 1, (y + (xs - x - 1) * yinc) >> 16};
            if (bSwapped)
                std::swap(first, last);
            const bool bAxisAligned = std::abs(yinc) < (1 << 14);
            if (m_lastPixel.x > kNoPixel)
            {
                if (first.x == m_lastPixel.x && first.y == m_lastPixel.y)
                {
                    if (bSwapped)
                    {
                        --xs;
                    }
                    else
                    {
                        ++x;
                        y += yinc;
                    }
                }
                else if (m_eLastDirection != eDirection &&
                         (((bAxisAligned && m_bLastAxisAligned) && m_lastPixel.x != first.x &&
                           m_lastPixel.y != first.y) ||
                          (std::abs(m_lastPixel.x - first.x) > 1 || std::abs(m_lastPixel.y - first.y) > 1)))
                {
                    if (bSwapped)
                    {
                        ++xs;
                    }
                    else
                    {
                        --x;
                        y -= yinc;
                    }
                }
                else if (m_eLastDirection == eDirection && std::abs(m_lastPixel.x - first.x) <= 1 &&
                         std::abs(m_lastPixel.y - first.y) > 1)
                {
                    y += yinc >> 1;
                    last.y = bSwapped ? y >> 16 : (y + (xs - x - 1) * yinc) >> 16;
                }
            }
            m_eLastDirection = eDirection;
            m_bLastAxisAligned = bAxisAligned;

            if (bDashed)
            {
                SDash dash = StartDash(bSwapped, x * 64, xs * 64);
                do
                {
                    if (DashOn(dash))
                        Set(target, x, y >> 16);
                    StepDash(dash);
                    y += yinc;
                } while (++x < xs);
            }
            else
            {
                do
                {
                    Set(target, x, y >> 16);
                    y += yinc;
                } while (++x < xs);
            }
            bDrew = true;
        }
    }
    m_lastPixel = last;
    return bDrew;
}
