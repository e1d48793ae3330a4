// The one-pixel line walk against the painter: the same pixels for polylines of every kind of
// step, every pen style, cut at the picture's edges and by a clip, closed or open, walked in one
// go or continued point by point later, a styled line's gaps walked on their own or with it.
#include "chart/DCEx.h"
#include "chart/ThinLineWalk.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr COLORREF kPen = RGB(200, 30, 60);
constexpr COLORREF kBackground = RGB(250, 250, 240);

// Points that wander in small steps, turn back, stand still, jump and leave the picture.
std::vector<QPoint> Wander(int n, unsigned nSeed, int nWidth, int nHeight)
{
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> anyX(-nWidth / 2, nWidth + nWidth / 2);
    std::uniform_int_distribution<int> anyY(-nHeight / 2, nHeight + nHeight / 2);
    std::vector<QPoint> points;
    QPoint pt(nWidth / 2, nHeight / 2);
    for (int i = 0; i < n; ++i)
    {
        const int k = kind(rng);
        if (k < 60)
            pt += QPoint(small(rng), small(rng));
        else if (k < 70)
            pt += QPoint(small(rng) * 15, small(rng));
        else if (k < 80)
            pt += QPoint(small(rng), small(rng) * 15);
        else if (k < 85)
            ; // the same point again
        else if (k < 95)
            pt = QPoint(anyX(rng), anyY(rng));
        else
            pt = QPoint(pt.x() + small(rng) * 200, pt.y() - small(rng) * 150);
        points.push_back(pt);
    }
    return points;
}

QImage Transparent(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The polyline as the chart's drawing context draws it.
QImage Painted(const std::vector<QPoint>& points, EPenStyle eStyle, EBkMode eBkMode, const SRect* pClip,
               int nWidth, int nHeight)
{
    QImage image = Transparent(nWidth, nHeight);
    QPainter painter(&image);
    CDCEx dc(&painter);
    dc.SelectPen(SPen{eStyle, 1, kPen});
    dc.SetBkColor(kBackground);
    dc.SetBkMode(eBkMode);
    if (pClip)
        dc.SetClipRect(*pClip);
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    return image;
}

// How a styled line's gaps are walked where the mode is opaque: a plain line of their own in the
// background colour, or with the line in one walk.
enum class EGapsWalk
{
    OfTheirOwn,
    WithTheLine,
};

// The same walked: the gaps' background first where the pen is styled and the mode opaque, then
// the line; in pieces of nPiece points.
QImage Walked(const std::vector<QPoint>& points, EPenStyle eStyle, EBkMode eBkMode, const SRect* pClip,
              int nWidth, int nHeight, std::size_t nPiece, EGapsWalk eGaps = EGapsWalk::OfTheirOwn)
{
    QImage image = Transparent(nWidth, nHeight);
    const QRect rcDevice = image.rect();
    const QRect rcClip = pClip ? QRect(pClip->left, pClip->top, pClip->Width(), pClip->Height()) : rcDevice;
    CThinLineWalk line;
    CThinLineWalk gaps;
    line.Reset(StyledPenPattern(eStyle), rcDevice, rcClip);
    gaps.Reset({}, rcDevice, rcClip);
    const bool bOpaque = eStyle != EPenStyle::Solid && eBkMode == EBkMode::Opaque;
    const bool bGaps = bOpaque && eGaps == EGapsWalk::OfTheirOwn;
    SThinLineTarget lineTarget = SThinLineTarget::OnImage(image, ToQColor(kPen).rgba());
    SThinLineTarget gapTarget = SThinLineTarget::OnImage(image, ToQColor(kBackground).rgba());
    gapTarget.bKeep = true;
    gapTarget.nKeep = lineTarget.nValue;
    lineTarget.bGaps = bOpaque && eGaps == EGapsWalk::WithTheLine;
    lineTarget.nGapValue = gapTarget.nValue;
    const bool bClosed = points.size() > 1 && points.front() == points.back();
    for (CThinLineWalk* pWalk : {&line, &gaps})
    {
        if (bClosed)
            pWalk->BeginClosed(points.front(), points[points.size() > 2 ? points.size() - 2 : 0]);
        else
            pWalk->Begin(points.front());
    }
    for (std::size_t i = 1; i < points.size(); i += nPiece)
    {
        const std::size_t n = std::min(nPiece, points.size() - i);
        // The line first here, the gaps after: the dashes stay on top all the same.
        line.LinesTo(points.data() + i, n, lineTarget);
        if (bGaps)
            gaps.LinesTo(points.data() + i, n, gapTarget);
    }
    return image;
}

int DifferentPixelsOfWalk(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// A picture of 32-bit pixels in the middle of a larger memory: rows above and below it and
// columns beside it that a walk must never set. They reach further than any run of a picture
// this size could stray (a run's pixels lie within its length of its start), so a wrong step is
// seen here and not in memory that belongs to something else.
class CGuardedPicture
{
public:
    static constexpr int kGuardColumns = 8;
    static constexpr int kGuardRows = 1216;
    static constexpr unsigned char kGuardByte = 0x5a;

    CGuardedPicture(int nWidth, int nHeight)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_nStride(nWidth + 2 * kGuardColumns),
          m_anMemory(static_cast<std::size_t>(m_nStride) *
                     static_cast<std::size_t>(nHeight + 2 * kGuardRows)),
          m_anGuardLine(static_cast<std::size_t>(m_nStride))
    {
        std::memset(m_anGuardLine.data(), kGuardByte, m_anGuardLine.size() * sizeof(std::uint32_t));
    }

    // The guard set to its pattern, the picture transparent.
    void Clear()
    {
        std::memset(m_anMemory.data(), kGuardByte, m_anMemory.size() * sizeof(std::uint32_t));
        for (int y = 0; y < m_nHeight; ++y)
            std::memset(Line(y), 0, static_cast<std::size_t>(m_nWidth) * sizeof(std::uint32_t));
    }

    SThinLineTarget Target(QRgb colour)
    {
        SThinLineTarget target;
        target.pPixels = Line(0);
        target.nPixelsPerLine = m_nStride;
        target.nValue = qPremultiply(colour);
        return target;
    }

    // Pixels of the guard that no longer hold its pattern.
    int TouchedGuardPixels() const
    {
        int n = 0;
        const std::uint32_t nGuard = m_anGuardLine.front();
        for (int y = -kGuardRows; y < m_nHeight + kGuardRows; ++y)
        {
            const std::uint32_t* pLine = Line(y) - kGuardColumns;
            const bool bPicture = y >= 0 && y < m_nHeight;
            if (!bPicture &&
                std::memcmp(pLine, m_anGuardLine.data(), m_anGuardLine.size() * sizeof(std::uint32_t)) == 0)
                continue;
            for (int x = 0; x < m_nStride; ++x)
            {
                const bool bGuard = !bPicture || x < kGuardColumns || x >= kGuardColumns + m_nWidth;
                n += bGuard && pLine[x] != nGuard ? 1 : 0;
            }
        }
        return n;
    }

    // Pixels of the picture that differ from the image's (premultiplied 32-bit pixels).
    int DifferentPixels(const QImage& image) const
    {
        int n = 0;
        for (int y = 0; y < m_nHeight; ++y)
        {
            const auto* pImage = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            if (std::memcmp(Line(y), pImage, static_cast<std::size_t>(m_nWidth) * sizeof(std::uint32_t)) == 0)
                continue;
            for (int x = 0; x < m_nWidth; ++x)
                n += Line(y)[x] != pImage[x] ? 1 : 0;
        }
        return n;
    }

private:
    std::uint32_t* Line(int y)
    {
        return m_anMemory.data() + static_cast<std::ptrdiff_t>(y + kGuardRows) * m_nStride + kGuardColumns;
    }
    const std::uint32_t* Line(int y) const
    {
        return m_anMemory.data() + static_cast<std::ptrdiff_t>(y + kGuardRows) * m_nStride + kGuardColumns;
    }

    int m_nWidth;
    int m_nHeight;
    int m_nStride;
    std::vector<std::uint32_t> m_anMemory;
    std::vector<std::uint32_t> m_anGuardLine;
};
} // namespace

TEST(ThinLineWalk, SetsThePixelsThePainterSets)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 200;
    const SRect rcClip{17, 11, 290, 173};
    struct Case
    {
        const char* name;
        std::vector<QPoint> points;
    };
    std::vector<QPoint> closed = Wander(400, 5, kWidth, kHeight);
    closed.push_back(closed.front());
    std::vector<QPoint> star;
    for (int i = 0; i <= 40; ++i)
        star.push_back(i % 2 ? QPoint(160, 100) : QPoint(160 + (i * 37) % 170 - 85, 100 + (i * 53) % 130 - 65));
    const std::vector<Case> cases = {
        {"wandering", Wander(3000, 1, kWidth, kHeight)},
        {"wandering again", Wander(3000, 2, kWidth, kHeight)},
        {"closed", closed},
        {"two points closed", {QPoint(40, 40), QPoint(40, 40)}},
        {"star through one point", star},
        {"turning back", {QPoint(10, 50), QPoint(100, 52), QPoint(30, 54), QPoint(31, 150), QPoint(32, 20),
                          QPoint(33, 190), QPoint(300, 190), QPoint(-50, 189)}},
        {"far beyond every edge", {QPoint(-100000, 50), QPoint(100000, 60), QPoint(150, -90000),
                                   QPoint(160, 90000), QPoint(5, 5), QPoint(-3, -2), QPoint(322, 201)}},
        {"tiny steps", {QPoint(50, 50), QPoint(50, 51), QPoint(51, 51), QPoint(51, 52), QPoint(52, 52),
                        QPoint(53, 52), QPoint(53, 53), QPoint(80, 53), QPoint(80, 54)}},
    };
    for (const Case& c : cases)
    {
        for (const EPenStyle eStyle : {EPenStyle::Solid, EPenStyle::Dash, EPenStyle::Dot, EPenStyle::DashDot,
                                       EPenStyle::DashDotDot})
        {
            for (const EBkMode eBkMode : {EBkMode::Transparent, EBkMode::Opaque})
            {
                for (const SRect* pClip : {static_cast<const SRect*>(nullptr), &rcClip})
                {
                    SCOPED_TRACE(testing::Message() << c.name << ", style " << static_cast<int>(eStyle)
                                                    << ", opaque " << (eBkMode == EBkMode::Opaque)
                                                    << ", clipped " << (pClip != nullptr));
                    const QImage painted = Painted(c.points, eStyle, eBkMode, pClip, kWidth, kHeight);
                    EXPECT_EQ(DifferentPixelsOfWalk(painted, Walked(c.points, eStyle, eBkMode, pClip, kWidth,
                                                              kHeight, c.points.size())),
                              0);
                    EXPECT_EQ(DifferentPixelsOfWalk(painted,
                                              Walked(c.points, eStyle, eBkMode, pClip, kWidth, kHeight, 7)),
                              0);
                    EXPECT_EQ(DifferentPixelsOfWalk(painted, Walked(c.points, eStyle, eBkMode, pClip, kWidth,
                                                              kHeight, 7, EGapsWalk::WithTheLine)),
                              0);
                }
            }
        }
    }
}

TEST(ThinLineWalk, LongLinesAndTurnsAtTheClipsEdgesSetNothingOutsideIt)
{
    // A large picture: runs more than 512 pixels across their direction, whose slope takes more
    // than 32 bits to work out, and lines that turn back on the clip's last column, last row and
    // its left and top edges, where the half pixel added at the turn or the pixel that closes the
    // join would lie just outside. The pixels within the clip are the painter's; nothing is set
    // outside it, neither in the picture nor in the memory around it.
    constexpr int kWidth = 1200;
    constexpr int kHeight = 800;
    struct Clip
    {
        const char* name;
        SRect rc;
    };
    const Clip clips[] = {{"whole picture", SRect{0, 0, kWidth, kHeight}},
                          {"inset", SRect{37, 23, 1161, 779}}};
    // Where a zigzag turns back: on the edge, and inwards by d pixels, s further along the edge.
    struct Turn
    {
        int d;
        int s;
    };
    const Turn turns[] = {{1, 0},  {1, 1},  {2, 1},  {2, 3},   {3, 1},   {3, 7},     {4, 2}, {7, 1},
                          {7, 20}, {40, 0}, {40, 3}, {40, 29}, {300, 2}, {300, 170}, {1, 9}, {2, 0}};
    enum EEdge
    {
        LastColumn,
        LastRow,
        LeftEdge,
        TopEdge,
    };
    CGuardedPicture picture(kWidth, kHeight);
    for (const Clip& clip : clips)
    {
        const int l = clip.rc.left;
        const int t = clip.rc.top;
        const int r = clip.rc.right - 1;
        const int b = clip.rc.bottom - 1;
        struct Case
        {
            std::string name;
            std::vector<QPoint> points;
        };
        std::vector<Case> cases = {
            {"corner to corner", {QPoint(l, t), QPoint(r, b), QPoint(l, b), QPoint(r, t)}},
            {"corner to corner, inside",
             {QPoint(l + 4, t + 4), QPoint(r - 4, b - 4), QPoint(l + 4, b - 4), QPoint(r - 4, t + 4),
              QPoint(l + 4, t + 4)}},
            {"steep",
             {QPoint(l + 5, t + 5), QPoint(l + 720, b - 5), QPoint(r - 5, t + 5), QPoint(r - 720, b - 5)}},
            {"512 pixels across",
             {QPoint(l + 6, t + 6), QPoint(l + 1006, t + 518), QPoint(l + 6, t + 524),
              QPoint(l + 524, t + 6)}},
            {"513 pixels across",
             {QPoint(l + 6, t + 6), QPoint(l + 1006, t + 519), QPoint(l + 6, t + 525),
              QPoint(l + 525, t + 6)}},
        };
        for (const EEdge eEdge : {LastColumn, LastRow, LeftEdge, TopEdge})
        {
            // u inwards from the edge, v along it.
            const auto at = [&](int u, int v)
            {
                switch (eEdge)
                {
                case LastColumn:
                    return QPoint(r - u, t + v);
                case LastRow:
                    return QPoint(l + v, b - u);
                case LeftEdge:
                    return QPoint(l + u, t + v);
                case TopEdge:
                    break;
                }
                return QPoint(l + v, t + u);
            };
            static const char* const names[] = {"last column", "last row", "left edge", "top edge"};
            Case c{std::string("turning back on the ") + names[eEdge], {at(0, 5)}};
            int v = 5;
            for (const Turn& turn : turns)
            {
                c.points.push_back(at(turn.d, v + turn.s));
                v += 2 * turn.s + 1;
                c.points.push_back(at(0, v));
            }
            // Along the edge into the corner and back.
            c.points.push_back(at(0, eEdge == LastColumn || eEdge == LeftEdge ? b - t : r - l));
            c.points.push_back(at(0, v));
            cases.push_back(c);
        }
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << clip.name << ", " << c.name);
            picture.Clear();
            CThinLineWalk walk;
            walk.Reset({}, QRect(0, 0, kWidth, kHeight),
                       QRect(clip.rc.left, clip.rc.top, clip.rc.Width(), clip.rc.Height()));
            walk.Begin(c.points.front());
            walk.LinesTo(c.points.data() + 1, c.points.size() - 1, picture.Target(ToQColor(kPen).rgba()));
            EXPECT_EQ(picture.TouchedGuardPixels(), 0);
            EXPECT_EQ(picture.DifferentPixels(Painted(c.points, EPenStyle::Solid, EBkMode::Transparent,
                                                      &clip.rc, kWidth, kHeight)),
                      0);
        }
    }
}
