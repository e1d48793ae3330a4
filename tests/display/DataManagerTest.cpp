#include "display/DataManager.h"

#include "chart/XGraph.h"
#include "chart/XGraphDataSerie.h"
#include "testsupport/ScopedBoxes.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A store whose memory can run out on purpose, and which can run something (a repaint) in the
// middle of getting memory, while the old arrays are still the chart's.
class CTestStore : public CDataManager
{
public:
    std::size_t m_nLimitPoints = std::numeric_limits<std::size_t>::max();
    std::function<void()> m_onAllocate;
    int m_nAllocations = 0;

protected:
    DATAPOINT* NewPoints(std::size_t nPoints) override
    {
        ++m_nAllocations;
        if (m_onAllocate)
            m_onAllocate();
        if (nPoints > m_nLimitPoints)
            return nullptr;
        return CDataManager::NewPoints(nPoints);
    }
};

// Records the boxes, and runs a hook while one is "open" (a box runs an event loop that repaints).
class CHookedPresenter : public CScriptedBoxPresenter
{
public:
    std::function<void()> m_onBox;
    int ShowBox(QWidget* pParent, const SBoxRequest& request) override
    {
        if (m_onBox)
            m_onBox();
        return CScriptedBoxPresenter::ShowBox(pParent, request);
    }
};

struct StoreFixture : ::testing::Test
{
    CTestStore store;
    SCurveChartLink link;
    TScopedBoxes<CHookedPresenter> boxes;
    CHookedPresenter* pBoxes = boxes.Get();

    // As the diagram window does when it is created: 30 points on every curve.
    void FillAsCreated()
    {
        for (unsigned int c = 0; c < DM_CURVE_COUNT; ++c)
            for (int i = 0; i < 30; ++i)
                store.addPoint(c, i, c, link);
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const SBoxRequest& box : pBoxes->Boxes())
            texts << box.strText;
        return texts;
    }
};

const bool kTwoOfSix[6] = {true, false, false, true, false, false};

TEST_F(StoreFixture, SizingGivesEachCurveOnePointAndItsCapacity)
{
    FillAsCreated();
    ASSERT_TRUE(store.ReallocateMemory(20000, kTwoOfSix, link));
    EXPECT_EQ(store.GetCountOfCurves(), 2);
    for (unsigned int c = 0; c < DM_CURVE_COUNT; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(store.getCount(c), 1);
        EXPECT_EQ(store.GetCurveData(c)[0].fX, 0.0);
        EXPECT_EQ(store.GetCurveData(c)[0].fY, 0.0);
        EXPECT_EQ(store.GetCapacity(c), (c == 0 || c == 3) ? 20000 : 2);
    }
    EXPECT_TRUE(pBoxes->Boxes().empty());

    // The same figures again: the recording is left as it is.
    store.addPoint(0, 1.5, 7.0, link);
    const DATAPOINT* pBefore = store.GetCurveData(0);
    const bool kOtherTwo[6] = {false, true, true, false, false, false};
    ASSERT_TRUE(store.ReallocateMemory(20000, kOtherTwo, link));
    EXPECT_EQ(store.GetCurveData(0), pBefore);
    EXPECT_EQ(store.getCount(0), 2);
    EXPECT_EQ(store.GetCurveData(0)[1].fY, 7.0);
}

TEST_F(StoreFixture, SizingWithoutACurveInUseIsRefused)
{
    FillAsCreated();
    const bool kNone[6] = {};
    const struct
    {
        const char* pszName;
        std::span<const bool> flags;
    } cases[] = {{"empty", {}}, {"all clear", kNone}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        pBoxes->ClearRecord();
        EXPECT_FALSE(store.ReallocateMemory(20000, c.flags, link));
        ASSERT_EQ(pBoxes->Boxes().size(), 1u);
        EXPECT_EQ(pBoxes->Boxes()[0].strText,
                  QString::fromUtf8(
                      "CDataManager::ReallocateMemory( ... - wrong parameter \u00B4nCountOfCurves\u00B4."
                      "\nAction ailed."));
        EXPECT_EQ(pBoxes->Boxes()[0].eIcon, EBoxIcon::Error);
        EXPECT_EQ(store.getCount(0), 30);
        EXPECT_EQ(store.GetCountOfCurves(), -1);
    }
}

TEST_F(StoreFixture, SizingWithACurveWithoutArrayChangesNothing)
{
    store.addPoint(0, 1, 1, link);
    EXPECT_FALSE(store.ReallocateMemory(20000, kTwoOfSix, link));
    ASSERT_EQ(pBoxes->Boxes().size(), 1u);
    EXPECT_TRUE(pBoxes->Boxes()[0].strText.contains("Error wrong parameter"));
    EXPECT_EQ(store.getCount(0), 1);
    EXPECT_EQ(store.GetCountOfCurves(), -1);
    EXPECT_EQ(store.GetMaxPoints(), 10000);
}

TEST_F(StoreFixture, CapacityBelowTwoIsRaisedSoAppendsStayInside)
{
    FillAsCreated();
    for (int nMax : {0, 1, -5})
    {
        SCOPED_TRACE(nMax);
        const bool kFirst[1] = {true};
        ASSERT_TRUE(store.ReallocateMemory(nMax, kFirst, link));
        EXPECT_EQ(store.GetCapacity(0), 2);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(store.addPoint(0, i, -i, link), i + 1);
        EXPECT_EQ(store.GetCapacity(0), 8);
        EXPECT_EQ(store.GetCurveData(0)[5].fY, -5.0);
        // Next round sizes again.
        const bool kTwo[2] = {true, true};
        ASSERT_TRUE(store.ReallocateMemory(100, kTwo, link));
    }
}

TEST_F(StoreFixture, CountsOutOfRangeAndWhileBusy)
{
    FillAsCreated();
    EXPECT_EQ(store.addPoint(10, 1, 1, link), -1);
    EXPECT_EQ(store.getCount(10), 0);
    EXPECT_FALSE(store.resetCurve(10));

    ASSERT_TRUE(store.ReallocateMemory(100, kTwoOfSix, link));
    for (int i = 0; i < 4; ++i)
        store.addPoint(0, i + 1.0, 0, link);
    store.m_bBusy = true;
    EXPECT_EQ(store.getCount(0), 4);
    EXPECT_TRUE(store.resetCurve(1));
    EXPECT_EQ(store.getCount(1), 0);
    store.m_bBusy = false;
    EXPECT_EQ(store.getCount(0), 5);
}

TEST_F(StoreFixture, XExtentOverTheCurvesOfTheLastSizing)
{
    EXPECT_EQ(store.getAbsoluteXMax(), -1.7976931348623157e308);
    EXPECT_EQ(store.getAbsoluteXMin(), 1.7976931348623157e308);

    FillAsCreated();
    ASSERT_TRUE(store.ReallocateMemory(4, kTwoOfSix, link)); // curves 0 and 1 are examined
    // Curve 0 exactly full, so reading "the count" outside m_bBusy would be past its end.
    store.addPoint(0, 2.0, 0, link);
    store.addPoint(0, 5.0, 0, link);
    store.addPoint(0, 9.0, 0, link);
    store.addPoint(1, 3.0, 0, link);
    store.addPoint(3, 50.0, 0, link); // not among the examined curves
    store.m_bBusy = true;
    EXPECT_EQ(store.getAbsoluteXMax(), 9.0);
    store.m_bBusy = false;
    EXPECT_EQ(store.getAbsoluteXMin(), 0.0);
    EXPECT_NO_FATAL_FAILURE(store.getAbsoluteXMax());
}

// The store keeps the extent and order of each curve as it appends, and the chart takes them
// instead of reading the points: they must be what reading the points gives.
TEST_F(StoreFixture, KeptExtentIsWhatReadingThePointsGives)
{
    const double kNaN = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back(0.5 * i, (i * 7) % 11 - 5.0);
    const struct
    {
        const char* pszName;
        bool bEmptied; // emptied after the sizing, or appended after its first point (0, 0)
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {"rising x after the sizing's point", false, {{1, 5}, {2, -3}, {2, 7}, {3, 0}}},
        {"emptied, then rising x", true, {{1, 5}, {2, -3}, {2, 7}, {3, 0}}},
        {"x steps back", true, {{1, 1}, {3, 2}, {2, 3}}},
        {"x that is no number", true, {{1, 1}, {kNaN, 2}, {3, 3}}},
        {"first x no number", true, {{kNaN, 1}, {1, 2}}},
        {"y that is no number", true, {{1, kNaN}, {2, 4}, {3, -4}}},
        {"infinite x", true, {{1, 1}, {kInf, 2}, {kInf, 3}}},
        {"below zero", false, {{-4, -1}, {-3, -2}}},
        {"growing beyond the capacity", true, many},
    };
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    const bool kFirst[1] = {true};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTestStore fresh;
        for (unsigned int nCurve = 0; nCurve < DM_CURVE_COUNT; ++nCurve)
            fresh.addPoint(nCurve, 9, 9, link);
        ASSERT_TRUE(fresh.ReallocateMemory(4, kFirst, link));
        if (c.bEmptied)
            fresh.resetCurve(0);
        for (const auto& [x, y] : c.points)
            fresh.addPoint(0, x, y, link);

        CXGraphDataSerie reader;
        reader.SetPoints(fresh.GetCurveData(0), fresh.getCount(0), false);
        double fXMin = 0, fXMax = 0, fYMin = 0, fYMax = 0;
        ASSERT_TRUE(reader.GetExtent(fXMin, fXMax, fYMin, fYMax));
        const SPointExtent& kept = fresh.GetExtent(0);
        EXPECT_EQ(kept.nPoints, fresh.getCount(0));
        EXPECT_TRUE(same(kept.fXMin, fXMin)) << kept.fXMin << " " << fXMin;
        EXPECT_TRUE(same(kept.fXMax, fXMax)) << kept.fXMax << " " << fXMax;
        EXPECT_TRUE(same(kept.fYMin, fYMin)) << kept.fYMin << " " << fYMin;
        EXPECT_TRUE(same(kept.fYMax, fYMax)) << kept.fYMax << " " << fYMax;
        EXPECT_EQ(kept.bXNonDecreasing, reader.IsXNonDecreasing());

        // A series told the first points goes on reading the rest: the same as reading them all.
        const int nTold = std::max(1, fresh.getCount(0) / 2);
        SPointExtent told;
        for (int i = 0; i < nTold; ++i)
            told.Add(fresh.GetCurveData(0)[i]);
        CXGraphDataSerie adopter;
        adopter.AdoptExtent(fresh.GetCurveData(0), told);
        adopter.SetPoints(fresh.GetCurveData(0), fresh.getCount(0), false);
        double afAdopted[4] = {};
        ASSERT_TRUE(adopter.GetExtent(afAdopted[0], afAdopted[1], afAdopted[2], afAdopted[3]));
        EXPECT_TRUE(same(afAdopted[0], fXMin) && same(afAdopted[1], fXMax) && same(afAdopted[2], fYMin) &&
                    same(afAdopted[3], fYMax));
        EXPECT_EQ(adopter.IsXNonDecreasing(), reader.IsXNonDecreasing());
    }
}

TEST(FormatGrouped, InsertsTheSeparatorEveryThreeDigits)
{
    const struct
    {
        std::uint64_t nValue;
        const char* pszText;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1.000"},
                 {1234567, "1.234.567"},
                 {40000000, "40.000.000"},
                 {18446744073709551615ULL, "18.446.744.073.709.551.615"}};
    for (const auto& c : cases)
        EXPECT_EQ(CDataManager::formatGrouped(c.nValue, '.'), QString::fromLatin1(c.pszText)) << c.nValue;
}

// The chart draws the store's arrays without a copy: every new array reaches it before the old
// one is released, so a repaint at any moment of the growth reads memory that is still valid.
struct ChartStoreFixture : StoreFixture
{
    CXGraph graph;

    void SetUp() override
    {
        StoreFixture::SetUp();
        graph.resize(400, 300);
        link.m_pGraph = &graph;
        FillAsCreated();
        // The window draws curves 0 and 1.
        for (int c = 0; c < 2; ++c)
        {
            const auto nCurve = static_cast<unsigned int>(c);
            ASSERT_NE(graph.SetData(store.GetCurveData(nCurve), store.getCount(nCurve), c, 0, c, true),
                      nullptr);
            link.m_apRegisteredData[nCurve] = store.GetCurveData(nCurve);
        }
        // Every allocation and every box repaints the chart from whatever it holds then.
        store.m_onAllocate = [this] { graph.PaintToSnapshot(); };
        pBoxes->m_onBox = [this] { graph.PaintToSnapshot(); };
    }
};

TEST_F(ChartStoreFixture, GrowthHandsTheNewArrayToTheChartBeforeReleasingTheOld)
{
    const bool kFirstTwo[2] = {true, true};
    ASSERT_TRUE(store.ReallocateMemory(2, kFirstTwo, link));
    EXPECT_EQ(graph.GetSerie(0).GetPoints(), store.GetCurveData(0));
    EXPECT_EQ(link.m_apRegisteredData[0], store.GetCurveData(0));

    // Capacity 2, count 2: the third point doubles the array, and the chart gets it with count 2.
    ASSERT_EQ(store.addPoint(0, 1.0, 10.0, link), 2);
    const DATAPOINT* pOld = store.GetCurveData(0);
    ASSERT_EQ(store.addPoint(0, 2.0, 20.0, link), 3);
    EXPECT_EQ(store.GetCapacity(0), 4);
    EXPECT_NE(store.GetCurveData(0), pOld);
    EXPECT_EQ(graph.GetSerie(0).GetPoints(), store.GetCurveData(0));
    EXPECT_EQ(graph.GetSerie(0).GetCount(), 2);
    EXPECT_EQ(store.GetCurveData(0)[1].fY, 10.0);
    EXPECT_EQ(store.GetCurveData(0)[2].fY, 20.0);

    // A curve the chart does not draw gets no series and no slot.
    store.addPoint(5, 1.0, 1.0, link);
    store.addPoint(5, 2.0, 1.0, link);
    EXPECT_EQ(graph.GetSerieCount(), 2);
    EXPECT_EQ(link.m_apRegisteredData[5], nullptr);

    // Many doublings with a repaint in each: the chart always draws the store's current array.
    for (int i = 3; i < 5000; ++i)
        store.addPoint(1, i, i % 17, link);
    EXPECT_EQ(graph.GetSerie(1).GetPoints(), store.GetCurveData(1));
    graph.PaintToSnapshot();
}

// A long curve doubles where it is: no new array, no copy, and the chart draws the same array on,
// with every point it held before and after: it draws what the points written draw.
TEST_F(ChartStoreFixture, LongCurveGrowsInPlaceAndDrawsThePointsWritten)
{
    const bool kFirstTwo[2] = {true, true};
    constexpr int kStart = 70000; // 1.1 MB: set aside for growth where the system allows it
    ASSERT_TRUE(store.ReallocateMemory(kStart, kFirstTwo, link));
    const DATAPOINT* pFirst = store.GetCurveData(0);
    const bool bInPlace = store.GrowsInPlace(0);
#ifdef __linux__
    // Only a process with a limited address space is refused the room.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY)
    {
        EXPECT_TRUE(bInPlace);
    }
#endif
    EXPECT_FALSE(store.GrowsInPlace(5)); // two points: ordinary memory
    const int nAllocations = store.m_nAllocations;
    auto y = [](int i) { return std::sin(i * 0.001) * 100.0 + (i % 7); };
    // Three doublings, with the chart told of the points and painted in between.
    for (int i = 1; i < 5 * kStart; ++i)
    {
        ASSERT_EQ(store.addPoint(0, i * 0.5, y(i), link), i + 1);
        if (i % 50000 == 0)
        {
            graph.SetData(store.GetCurveData(0), store.getCount(0), 0, 0, 0, true);
            graph.PaintToSnapshot();
        }
    }
    EXPECT_EQ(store.GetCapacity(0), 8 * kStart);
    if (bInPlace)
    {
        EXPECT_EQ(store.GetCurveData(0), pFirst);
        EXPECT_EQ(store.m_nAllocations, nAllocations);
    }
    EXPECT_EQ(graph.GetSerie(0).GetPoints(), store.GetCurveData(0));
    const DATAPOINT* pPoints = store.GetCurveData(0);
    for (int i : {1, kStart - 1, kStart, 2 * kStart, 4 * kStart, 5 * kStart - 1})
    {
        EXPECT_EQ(pPoints[i].fX, i * 0.5) << i;
        EXPECT_EQ(pPoints[i].fY, y(i)) << i;
    }

    // The store's array draws what the points written draw.
    std::vector<DATAPOINT> aWritten(static_cast<std::size_t>(store.getCount(0)));
    for (std::size_t i = 1; i < aWritten.size(); ++i)
        aWritten[i] = DATAPOINT{static_cast<double>(i) * 0.5, y(static_cast<int>(i))};
    CXGraph fromStore;
    CXGraph fromWritten;
    for (CXGraph* pChart : {&fromStore, &fromWritten})
        pChart->resize(400, 300);
    ASSERT_NE(fromStore.SetData(pPoints, store.getCount(0), 0, 0, 0, true), nullptr);
    ASSERT_NE(fromWritten.SetData(aWritten.data(), static_cast<int>(aWritten.size()), 0, 0, 0, true, true),
              nullptr);
    EXPECT_EQ(fromStore.PaintToSnapshot(), fromWritten.PaintToSnapshot());

    // A new sizing lets go of the space set aside; the curve starts again from one point.
    ASSERT_TRUE(store.ReallocateMemory(kStart + 1, kFirstTwo, link));
    EXPECT_EQ(store.getCount(0), 1);
    EXPECT_EQ(store.addPoint(0, 1.0, 2.0, link), 2);
}

TEST_F(ChartStoreFixture, SizingShortOfMemoryHalvesAndReportsTheReducedMaximum)
{
    const bool kFirstTwo[2] = {true, true};
    store.m_nLimitPoints = 3000;
    ASSERT_TRUE(store.ReallocateMemory(10000, kFirstTwo, link));
    // 10000 and 5000 points fail, 2500 fit.
    EXPECT_EQ(store.GetMaxPoints(), 2500);
    EXPECT_EQ(store.GetCapacity(0), 2500);
    EXPECT_EQ(store.GetCapacity(1), 2500);
    EXPECT_EQ(graph.GetSerie(0).GetPoints(), store.GetCurveData(0));
    EXPECT_EQ(BoxTexts(),
              QStringList({"The Curve No. 1. Allocation for 160.000 Bytes faled.\n"
                           "(2 Curves, 10.000 Points on each.)",
                           "The Curve No. 1. Allocation for 80.000 Bytes faled.\n"
                           "(2 Curves, 5.000 Points on each.)",
                           "Due to the lack of memory, the maximum number of measurements is reduced "
                           "to 2.500."}));
    EXPECT_EQ(pBoxes->Boxes().back().eIcon, EBoxIcon::None);
}

TEST_F(ChartStoreFixture, SizingOutOfMemoryKeepsTheRecordingAndRefuses)
{
    const bool kFirstTwo[2] = {true, true};
    store.m_nLimitPoints = 400; // a request of 500 points (8000 bytes) fails and is not halved
    EXPECT_FALSE(store.ReallocateMemory(500, kFirstTwo, link));
    EXPECT_EQ(BoxTexts(), QStringList({"The Curve No. 1. Allocation for 8.000 Bytes faled.\n"
                                       "(2 Curves, 500 Points on each.)",
                                       "Out of memory"}));
    // Still here, with the previous curves and the chart drawing them.
    EXPECT_EQ(store.getCount(0), 30);
    EXPECT_EQ(store.GetCurveData(0)[29].fX, 29.0);
    EXPECT_EQ(store.GetMaxPoints(), 10000);
    EXPECT_EQ(store.GetCountOfCurves(), -1);
    EXPECT_EQ(graph.GetSerie(0).GetPoints(), store.GetCurveData(0));
    graph.PaintToSnapshot();
}

TEST_F(ChartStoreFixture, AppendOutOfMemoryStopsThatCurveAndKeepsItsPoints)
{
    const bool kFirstTwo[2] = {true, true};
    ASSERT_TRUE(store.ReallocateMemory(4, kFirstTwo, link));
    store.m_nLimitPoints = 4;
    for (int i = 1; i < 4; ++i)
        ASSERT_EQ(store.addPoint(0, i, i, link), i + 1);
    const DATAPOINT* pKept = store.GetCurveData(0);
    EXPECT_EQ(store.addPoint(0, 4, 4, link), -1);
    EXPECT_EQ(store.addPoint(0, 5, 5, link), -1);
    EXPECT_EQ(BoxTexts(), QStringList({"The Curve No. 1. Allocation for 128 Bytes faled.\n"
                                       "(2 Curves, 8 Points on each.)"}));
    EXPECT_EQ(store.getCount(0), 4);
    EXPECT_EQ(store.GetCurveData(0), pKept);
    EXPECT_EQ(store.GetCurveData(0)[3].fY, 3.0);
    EXPECT_EQ(graph.GetSerie(0).GetPoints(), pKept);
    // Other curves go on.
    EXPECT_EQ(store.addPoint(1, 1, 1, link), 2);

    // Emptied for the next recording, the curve takes points again.
    store.m_nLimitPoints = std::numeric_limits<std::size_t>::max();
    store.resetCurve(0);
    EXPECT_EQ(store.addPoint(0, 0.5, 1, link), 1);
}
} // namespace
