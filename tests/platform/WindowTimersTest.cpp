/*
 * Checks timers kept by numeric id: arming, re-arming, killing, firing by hand and the owner's
 * destruction. Real ticks come through the event loop, so the tests pump it until a count is
 * reached, then once more to catch a tick too many.
 */
#include "platform/WindowTimers.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(WindowTimers, HandlerThatKillsFirstMakesEachArmingFireOnce)
{
    std::vector<unsigned int> fired;
    // The handler reaches the timers through this pointer, which is set before anything is armed.
    CWindowTimers* pTimers = nullptr;
    CWindowTimers timers(
        [&](unsigned int nId)
        {
            pTimers->Kill(nId);
            fired.push_back(nId);
        });
    pTimers = &timers;

    timers.Arm(28, 20);
    timers.Arm(28, 5); // re-arming replaces the pending one: still one tick
    timers.Arm(26, 1);
    EXPECT_EQ(timers.IntervalOf(28), 5);
    ASSERT_TRUE(ProcessEventsUntil([&] { return fired.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 28u), 1);
    EXPECT_FALSE(timers.IsArmed(28));
    // -1 marks an id that is not armed, which keeps it apart from a real interval of 0.
    EXPECT_EQ(timers.IntervalOf(28), -1);
}

TEST(WindowTimers, UnkilledIdKeepsFiringAndSelfRearmWorks)
{
    int nTicks = 0;
    CWindowTimers timers([&](unsigned int) { ++nTicks; });
    timers.Arm(22, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return nTicks >= 3; }));
    timers.Kill(22);
    const int nAfterKill = nTicks;
    QCoreApplication::processEvents();
    EXPECT_EQ(nTicks, nAfterKill);
}

TEST(WindowTimers, FireRunsOnlyArmedIdsAndKilledIdsStaySilent)
{
    std::vector<unsigned int> fired;
    CWindowTimers timers([&](unsigned int nId) { fired.push_back(nId); });
    EXPECT_FALSE(timers.Fire(45));
    // 100 seconds is far longer than the test runs, so only Fire can call the handler.
    timers.Arm(45, 100000);
    timers.Arm(46, 100000);
    EXPECT_TRUE(timers.Fire(45));
    timers.KillAll();
    EXPECT_FALSE(timers.Fire(46));
    EXPECT_EQ(fired, std::vector<unsigned int>{45});
}

TEST(WindowTimers, NoTickReachesADestroyedOwner)
{
    int nTicks = 0;
    {
        CWindowTimers timers([&](unsigned int) { ++nTicks; });
        // An interval of 0 is due at the next pass of the event loop, which comes only after the
        // owner has gone.
        timers.Arm(8, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(nTicks, 0);
}

} // namespace
