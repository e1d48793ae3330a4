// The one-pixel line walk against the painter: the same pixels for polylines of every kind of
// step, every pen style, cut at the picture's edges and by a clip, closed or open, walked in one
// go or continued point by point later, a styled line's gaps walked on their own or with it.
#include "chart/DCEx.h"
#include "chart/ThinLineWalk.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>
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
