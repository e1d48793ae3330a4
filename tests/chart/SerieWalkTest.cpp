// The fast walk over series whose x never decreases must draw the same picture and cache the same
// segments as the walk over every point.
#include "chart/SerieWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
struct TestPoint
{
    double x;
    double y;
};

// A linear mapping with the axes' truncation toward zero.
struct LinearMap
{
    double dXMin, dXScale, dYMin, dYScale;
    SRect rcPlot;
    int Column(const TestPoint& p) const { return static_cast<int>(dXScale * (p.x - dXMin) + rcPlot.left); }
    QPoint Pixel(const TestPoint& p) const
    {
        return QPoint(Column(p), static_cast<int>(rcPlot.bottom - dYScale * (p.y - dYMin)));
    }
};

std::vector<TestPoint> AscendingPoints(unsigned seed, int n, double dMaxStep)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(0.0, dMaxStep);
    std::uniform_real_distribution<double> value(-150.0, 250.0);
    std::uniform_int_distribution<int> repeat(0, 4);
    std::vector<TestPoint> points;
    double x = -500.0;
    while (static_cast<int>(points.size()) < n)
    {
        // Runs of equal x: a sensor stamping several values with one time.
        const int nSame = repeat(rng) == 0 ? 3 : 1;
        for (int k = 0; k < nSame && static_cast<int>(points.size()) < n; ++k)
            points.push_back({x, value(rng)});
        x += step(rng);
    }
    return points;
}
} // namespace

TEST(SerieWalk, AscendingWalkMatchesFullWalkOnRandomData)
{
    struct Case
    {
        const char* name;
        unsigned seed;
        int n;
        double dMaxStep; // spacing of x
        double dXScale;  // pixels per x unit
        int nMargin;
    };
    const Case cases[] = {
        {"many points per column", 1, 20000, 0.05, 1.0, 3},
        {"about one point per column", 2, 3000, 2.0, 0.8, 3},
        {"sparse points, zoomed in", 3, 2000, 1.0, 40.0, 3},
        {"zoomed far in, few visible", 4, 50000, 0.01, 500.0, 5},
        {"all points in one column", 5, 1000, 0.0001, 1.0, 3},
        {"wide margin for thick pens", 6, 10000, 0.1, 2.0, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<TestPoint> points = AscendingPoints(c.seed, c.n, c.dMaxStep);
        const SRect rcPlot{60, 20, 560, 320};
        const LinearMap map{0.0, c.dXScale, 0.0, 1.0, rcPlot};
        const auto pixel = [&](const TestPoint& p) { return map.Pixel(p); };
        const auto column = [&](const TestPoint& p) { return map.Column(p); };

        std::vector<QPoint> allDrawn, fastDrawn;
        std::vector<XGSegment> allSegments, fastSegments;
        SerieWalk::WalkAllPoints(points.data(), c.n, pixel, rcPlot, allDrawn, allSegments);
        SerieWalk::WalkAscendingPoints(points.data(), c.n, pixel, column, rcPlot, c.nMargin, fastDrawn,
                                       fastSegments);

        EXPECT_EQ(allSegments, fastSegments);

        // The fast walk's points are one unbroken run of the full walk's, and the full walk draws
        // nothing else within the strip.
        ASSERT_FALSE(fastDrawn.empty());
        std::size_t nFirst = 0;
        while (nFirst < allDrawn.size() && allDrawn[nFirst] != fastDrawn.front())
            ++nFirst;
        ASSERT_LE(nFirst + fastDrawn.size(), allDrawn.size());
        for (std::size_t i = 0; i < fastDrawn.size(); ++i)
            ASSERT_EQ(allDrawn[nFirst + i], fastDrawn[i]) << "drawn point " << i;
        for (std::size_t i = 0; i < nFirst; ++i)
            EXPECT_LT(allDrawn[i].x(), rcPlot.left - c.nMargin);
        for (std::size_t i = nFirst + fastDrawn.size(); i < allDrawn.size(); ++i)
            EXPECT_GT(allDrawn[i].x(), rcPlot.right + c.nMargin);
        if (nFirst > 0)
        {
            EXPECT_LT(fastDrawn.front().x(), rcPlot.left - c.nMargin);
        }
        if (nFirst + fastDrawn.size() < allDrawn.size())
        {
            EXPECT_GE(fastDrawn.back().x(), rcPlot.right + c.nMargin);
        }
    }
}

TEST(SerieWalk, SkipRuleAndSegmentCache)
{
    const SRect rcPlot{10, 10, 100, 100};
    const auto identity = [](const TestPoint& p)
    { return QPoint(static_cast<int>(p.x), static_cast<int>(p.y)); };
    const auto column = [](const TestPoint& p) { return static_cast<int>(p.x); };
    std::vector<QPoint> drawn;
    std::vector<XGSegment> segments;

    // One column: only the first point is drawn and nothing is cached, the excursion is lost.
    const std::vector<TestPoint> oneColumn{{50, 50}, {50, 10}, {50.5, 90}, {50.9, 50}};
    SerieWalk::WalkAllPoints(oneColumn.data(), 4, identity, rcPlot, drawn, segments);
    EXPECT_EQ(drawn, (std::vector<QPoint>{{50, 50}}));
    EXPECT_TRUE(segments.empty());

    // Outside to inside is cached; outside to outside is not, even across the plot; the skipped
    // point does not become the previous one.
    const std::vector<TestPoint> crossing{{0, 50}, {20, 50}, {20, 0}, {5, 0}, {200, 200}, {300, 5}};
    SerieWalk::WalkAllPoints(crossing.data(), 6, identity, rcPlot, drawn, segments);
    EXPECT_EQ(drawn, (std::vector<QPoint>{{0, 50}, {20, 50}, {5, 0}, {200, 200}, {300, 5}}));
    EXPECT_EQ(segments, (std::vector<XGSegment>{{0, 50, 20, 50}, {20, 50, 5, 0}}));

    // The right and bottom edges are outside the plot.
    const std::vector<TestPoint> edges{{100, 50}, {120, 50}, {10, 10}};
    SerieWalk::WalkAllPoints(edges.data(), 3, identity, rcPlot, drawn, segments);
    EXPECT_EQ(segments, (std::vector<XGSegment>{{120, 50, 10, 10}}));

    // Ascending walk of a series that lies wholly left of the plot draws its last column's first
    // point only, and a series of one point draws that point.
    const std::vector<TestPoint> left{{-500, 5}, {-400, 5}, {-300, 7}, {-300, 8}};
    SerieWalk::WalkAscendingPoints(left.data(), 4, identity, column, rcPlot, 3, drawn, segments);
    EXPECT_EQ(drawn, (std::vector<QPoint>{{-300, 7}}));
    EXPECT_TRUE(segments.empty());
    SerieWalk::WalkAscendingPoints(left.data(), 1, identity, column, rcPlot, 3, drawn, segments);
    EXPECT_EQ(drawn, (std::vector<QPoint>{{-500, 5}}));
}

TEST(SerieWalk, ColumnSearchFindsTheSameIndexFromAnyGuess)
{
    // Columns with runs, gaps and plateaus at both ends; every target column, every start and
    // every guess (also outside the range) must give what a plain scan gives.
    const std::vector<int> anColumns{3, 3, 3, 4, 7, 7, 8, 8, 8, 8, 12, 13, 13, 20, 20};
    const auto column = [](const int& n) { return n; };
    const int nCount = static_cast<int>(anColumns.size());
    for (int nFirst = 0; nFirst <= nCount; ++nFirst)
    {
        for (int nColumn = 2; nColumn <= 21; ++nColumn)
        {
            int nExpected = nFirst;
            while (nExpected < nCount && anColumns[static_cast<std::size_t>(nExpected)] < nColumn)
                ++nExpected;
            for (int nGuess = -2; nGuess <= nCount + 2; ++nGuess)
            {
                auto mapColumn = column;
                ASSERT_EQ(SerieWalk::FirstIndexAtColumn(anColumns.data(), nFirst, nCount, nColumn, mapColumn, nGuess),
                          nExpected)
                    << "first " << nFirst << " column " << nColumn << " guess " << nGuess;
            }
        }
    }
}
