// The store's worker: the memory ahead of a long curve's last point is made ready on a thread of
// its own. Apart from the other store tests so that the sanitizer run of the threaded code takes it.
#include "display/DataManager.h"

#include "testsupport/ScopedBoxes.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
struct StoreFixture : ::testing::Test
{
    CDataManager store;
    SCurveChartLink link;
    CScopedBoxes boxes;
};

TEST_F(StoreFixture, PagesAheadOfALongCurvesLastPointAreMadeReadyWithoutChangingIt)
{
    // The memory after the last point of a curve set aside for growth becomes resident without
    // the store's own thread writing it, ahead of the appends and again across a doubling, and
    // the points written meanwhile stay as they were.
    const bool kFirst[1] = {true};
    constexpr int kStart = 70000;
    for (unsigned int c = 0; c < DM_CURVE_COUNT; ++c)
        for (int i = 0; i < 30; ++i)
            store.addPoint(c, i, c, link);
    ASSERT_TRUE(store.ReallocateMemory(kStart, kFirst, link));
    if (!store.GrowsInPlace(0))
        GTEST_SKIP() << "no address space set aside in this process";
    const auto nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Whether the pages from point nFrom on, over nBytes, are all resident.
    const auto resident = [&](int nFrom, std::size_t nBytes)
    {
        const auto nAddress = reinterpret_cast<std::uintptr_t>(store.GetCurveData(0) + nFrom) / nPage * nPage;
        std::vector<unsigned char> aResident(nBytes / nPage);
        if (mincore(reinterpret_cast<void*>(nAddress), nBytes, aResident.data()) != 0)
            return false;
        return std::all_of(aResident.begin(), aResident.end(), [](unsigned char c) { return (c & 1) != 0; });
    };
    const auto waitResident = [&](int nFrom, std::size_t nBytes)
    {
        QElapsedTimer clock;
        clock.start();
        while (!resident(nFrom, nBytes) && clock.elapsed() < 10000)
            std::this_thread::yield();
        return resident(nFrom, nBytes);
    };
    auto y = [](int i) { return std::cos(i * 0.01) * 50.0; };
    int nCount = store.getCount(0);
    for (const int nUpTo : {100, 3 * kStart})
    {
        SCOPED_TRACE(nUpTo);
        for (; nCount < nUpTo; ++nCount)
            ASSERT_EQ(store.addPoint(0, nCount, y(nCount), link), nCount + 1);
        // Three megabytes past the last point: beyond the capacity of 70000 points at first,
        // beyond the doubled one later.
        EXPECT_TRUE(waitResident(nCount, std::size_t{3} << 20));
    }
    const DATAPOINT* pPoints = store.GetCurveData(0);
    for (int i = 1; i < nCount; ++i)
    {
        ASSERT_EQ(pPoints[i].fX, i) << i;
        ASSERT_EQ(pPoints[i].fY, y(i)) << i;
    }
    EXPECT_EQ(pPoints[nCount].fX, 0.0);
    // A new sizing lets go of the array through the worker; the new one fills as before.
    ASSERT_TRUE(store.ReallocateMemory(kStart + 1, kFirst, link));
    EXPECT_EQ(store.addPoint(0, 1.0, 2.0, link), 2);
    EXPECT_EQ(store.GetCurveData(0)[1].fY, 2.0);
}
} // namespace
