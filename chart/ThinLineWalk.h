#pragma once

// A polyline one pixel wide, plain or with a dash pattern, set pixel by pixel the way the raster
// painter sets a polyline of whole-pixel points drawn with a one-pixel (cosmetic) pen without
// antialiasing and with flat ends: the same pixels along each segment, the pattern running on
// from segment to segment, the same pixel left out or added where the line turns, the same cut
// a pixel or two beyond the picture's edges.
//
// Unlike the painter the walk keeps where it stands after each point (the pattern's phase, the
// last pixel set, the direction, the point it goes on from), so a polyline that grows is
// continued later and ends with exactly the pixels of the whole polyline drawn in one go. The
// one thing that looks back is a polyline whose last point lies on its first: the painter treats
// it as closed and starts it knowing the segment that comes back; BeginClosed starts such a one.

#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <vector>

class QImage;

// Where the walk sets its pixels: a picture of 32-bit pixels, or of one byte per pixel (pBytes),
// and the value to set; with bKeep, a pixel already holding nKeep is left as it is (the dashes of a
// styled line stay on top of the background colour its gaps are drawn in, whichever is walked
// first). With bGaps the walk of a styled line also sets the pixels of its gaps, to nGapValue,
// except those holding nValue: the line and its gaps' background in one walk, the same pixels as
// a plain line in the background colour walked with bKeep and the styled line over it.
struct SThinLineTarget
{
    std::uint32_t* pPixels = nullptr;
    std::uint8_t* pBytes = nullptr;
    int nPixelsPerLine = 0;
    std::uint32_t nValue = 0;
    std::uint32_t nKeep = 0;
    bool bKeep = false;
    std::uint32_t nGapValue = 0;
    bool bGaps = false; // bKeep is not looked at then

    // A target on an image of 32-bit pixels (RGB32 or premultiplied ARGB32), setting colour.
    static SThinLineTarget OnImage(QImage& image, QRgb colour);
    // A target on an image of one byte per pixel (an 8-bit picture whose values stand for
    // colours), setting nIndex.
    static SThinLineTarget OnByteImage(QImage& image, std::uint8_t nIndex);
};

class CThinLineWalk
{
public:
    // anPattern: dash, gap, dash, gap... in pixels from the start of the line, empty for a solid
    // line. rcDevice: the whole picture; rcClip: the pixels that may be set (within rcDevice).
    void Reset(const std::vector<int>& anPattern, const QRect& rcDevice, const QRect& rcClip);

    // Starts the polyline at pt.
    void Begin(const QPoint& pt);
    // Starts a closed polyline at pt: its last point lies on pt and ptBeforeLast is the point
    // before that last one (pt itself for a polyline of two points).
    void BeginClosed(const QPoint& pt, const QPoint& ptBeforeLast);
    // The next point of the polyline.
    void LineTo(const QPoint& pt, const SThinLineTarget& target);
    // Every point in turn.
    void LinesTo(const QPoint* pPoints, std::size_t nCount, const SThinLineTarget& target);

    bool HasBegun() const { return m_bBegun; }

private:
    struct SPixel
    {
        int x = 0;
        int y = 0;
    };
    // Where a run of pixels stands in the pattern: the position in 64ths of a pixel and the piece.
    struct SDash
    {
        const int* pEnds = nullptr;
        int nOffset = 0;
        int nIndex = 0;
        int nOnParity = 1;
    };

    // A run of pixels along its major axis (rows for a line steeper than 45 degrees, else columns)
    // and across it.
    template <bool bSteep> struct SAxes;

    bool ClipSegment(double& x1, double& y1, double& x2, double& y2);
    void LearnLastSegment(double x1, double y1, double x2, double y2);
    // a along the run's major axis, b across it, in 64ths of a pixel.
    template <bool bSteep> void LearnRun(int a1, int b1, int a2, int b2);
    template <class TPut> void Walk(const QPoint* pPoints, std::size_t nCount, const TPut& put);
    template <class TPut> bool Segment(double x1, double y1, double x2, double y2, const TPut& put);
    template <bool bSteep, bool bChecked, class TPut>
    bool Run(int a1, int b1, int a2, int b2, bool bDrew, const TPut& put);
    SDash StartDash(bool bReversed, int nStart, int nStop);

    // Pattern ends (cumulative, in 64ths of a pixel), forwards and backwards.
    std::vector<int> m_anEnds;
    std::vector<int> m_anReversedEnds;
    int m_nPatternLength = 0;
    int m_nPhase = 0;

    QRect m_rcClip;
    double m_fXMin = 0.0;
    double m_fXMax = 0.0;
    double m_fYMin = 0.0;
    double m_fYMax = 0.0;
    // The same bounds in whole pixels; a segment between points within them is not cut.
    int m_nXMin = 0;
    int m_nXMax = 0;
    int m_nYMin = 0;
    int m_nYMax = 0;
    // A segment between points within these (the clip three pixels in from each side) sets its
    // pixels within the clip: they need no look each.
    int m_nInnerLeft = 0;
    int m_nInnerRight = -1;
    int m_nInnerTop = 0;
    int m_nInnerBottom = -1;

    bool m_bBegun = false;
    bool m_bFirstSegment = true;
    QPoint m_ptFrom;
    SPixel m_lastPixel;
    int m_eLastDirection = 0;
    bool m_bLastAxisAligned = false;
};
