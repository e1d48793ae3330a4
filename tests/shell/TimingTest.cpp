/*
 * Checks time measurement and timer callbacks. The stopwatch runs first on a clock the test moves
 * by hand, for exact results, then on the real one with a lower bound. The timer tests start an
 * event, let Qt's event loop run until a counter reaches its target or five seconds pass, and then
 * stop the event. To show that a stopped timer stays silent they keep processing events through
 * several ticks of the same period and compare the counter again.
 */
#include "base/IntervalStopwatch.h"
#include "base/MultimediaTimer.h"

#include "platform/PeriodicTimer.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

TEST(IntervalStopwatchTest, MeasuresIntervalsOfAnyLength)
{
    // The stopwatch reads the time through a lambda that holds llNow by reference, so changing
    // this variable is what makes time pass. One tick is a nanosecond: 250,000,000 ticks must come
    // back as 0.25 s.
    std::int64_t llNow = 1000;
    CIntervalStopwatch stopwatch([&llNow] { return llNow; });
    EXPECT_FALSE(stopwatch.IsValid());
    EXPECT_DOUBLE_EQ(stopwatch.Lap(), 0.0); // no previous call
    EXPECT_TRUE(stopwatch.IsValid());

    llNow += 250'000'000; // 0.25 s
    EXPECT_DOUBLE_EQ(stopwatch.Lap(), 0.25);

    // More than 2^32 ticks (4.29 s at nanosecond resolution), across a 32-bit boundary: a
    // stopwatch that kept only the low 32 bits would report a fraction of a second here.
    llNow = 0x1'FFFF'FFF0LL;
    // The result is dropped on purpose: this lap only moves the starting point to the new llNow,
    // so that the next one measures the 10 s alone.
    stopwatch.Lap();
    llNow += 10'000'000'000LL; // 10 s
    EXPECT_DOUBLE_EQ(stopwatch.Lap(), 10.0);
}

TEST(IntervalStopwatchTest, RunsOnTheSteadyClock)
{
    CIntervalStopwatch stopwatch;
    stopwatch.Lap();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep lasts at least 20 ms; the bound leaves 1 ms for rounding. There is no upper bound,
    // since a busy machine may wake the thread much later.
    EXPECT_GE(stopwatch.Lap(), 0.019);
}

class MultimediaTimerTest : public ::testing::Test
{
protected:
    // The user pointer given to StartEvent must point to an int that outlives the running event.
    static void Count(void* pUser) { ++*static_cast<int*>(pUser); }
};

TEST_F(MultimediaTimerTest, PeriodicEventRunsUntilKilled)
{
    CMultimediaTimer timer(0);
    EXPECT_TRUE(timer.IsPeriodSet());
    EXPECT_EQ(timer.Resolution(), CPeriodicTimer::kMinPeriodMs); // 0 asks for the finest
    int iTicks = 0;
    ASSERT_TRUE(timer.StartEvent(5, Count, &iTicks, TIME_PERIODIC));
    EXPECT_TRUE(timer.IsEventRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return iTicks >= 3; }, 5000));

    timer.KillEvent();
    EXPECT_FALSE(timer.IsEventRunning());
    // Remember the count first: further ticks may have arrived after the third, so comparing with
    // a fixed 3 could fail without a fault in KillEvent.
    const int iAtKill = iTicks;
    ASSERT_TRUE(ProcessEventsThroughTicks(5, 3)) << "a witness of the same period ticks on";
    EXPECT_EQ(iTicks, iAtKill);
}

TEST_F(MultimediaTimerTest, SecondStartIsRefusedAndTheFirstKeepsRunning)
{
    CMultimediaTimer timer(1);
    int iFirst = 0;
    int iSecond = 0;
    ASSERT_TRUE(timer.StartEvent(5, Count, &iFirst, TIME_PERIODIC));
    EXPECT_FALSE(timer.StartEvent(5, Count, &iSecond, TIME_PERIODIC));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iFirst >= 2; }, 5000));
    EXPECT_EQ(iSecond, 0);

    // Once killed, the timer takes a new event.
    timer.KillEvent();
    EXPECT_TRUE(timer.StartEvent(5, Count, &iSecond, TIME_PERIODIC));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iSecond >= 1; }, 5000));
}

TEST_F(MultimediaTimerTest, OneShotFiresOnceAndFreesTheTimer)
{
    CMultimediaTimer timer(1);
    int iTicks = 0;
    ASSERT_TRUE(timer.StartEvent(5, Count, &iTicks, TIME_ONESHOT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iTicks == 1; }, 5000));
    ASSERT_TRUE(ProcessEventsThroughTicks(5, 3));
    EXPECT_EQ(iTicks, 1);
    EXPECT_FALSE(timer.IsEventRunning());
    EXPECT_TRUE(timer.StartEvent(5, Count, &iTicks, TIME_ONESHOT));
}

TEST_F(MultimediaTimerTest, RefusesDelaysOutsideTheRange)
{
    CMultimediaTimer timer(0);
    int iTicks = 0;
    EXPECT_FALSE(timer.StartEvent(0, Count, &iTicks, TIME_PERIODIC));
    EXPECT_FALSE(timer.StartEvent(CPeriodicTimer::kMaxPeriodMs + 1, Count, &iTicks, TIME_PERIODIC));
    EXPECT_FALSE(timer.IsEventRunning());
    // A resolution above the range is cut to the maximum, whereas a delay above it is refused by
    // StartEvent.
    EXPECT_EQ(CMultimediaTimer(5000000).Resolution(), CPeriodicTimer::kMaxPeriodMs);
}

TEST_F(MultimediaTimerTest, KillFromInsideTheCallbackAndDestructionStopTheEvent)
{
    // Held by pointer so that the test can destroy the timer while its event runs; the callback
    // reaches it through the same pointer to kill the event from within.
    auto pTimer = std::make_unique<CMultimediaTimer>(0);
    int iTicks = 0;
    ASSERT_TRUE(pTimer->StartEvent(
        2,
        [&](void*)
        {
            ++iTicks;
            pTimer->KillEvent();
        },
        nullptr, TIME_PERIODIC));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iTicks >= 1; }, 5000));
    ASSERT_TRUE(ProcessEventsThroughTicks(2, 5));
    EXPECT_EQ(iTicks, 1);

    // A timer destroyed with its event running never calls back again.
    int iAfter = 0;
    ASSERT_TRUE(pTimer->StartEvent(2, Count, &iAfter, TIME_PERIODIC));
    pTimer.reset();
    ASSERT_TRUE(ProcessEventsThroughTicks(2, 5));
    EXPECT_EQ(iAfter, 0);
}

TEST(PeriodicTimerTest, StartStopAndRestartInsideTheCallback)
{
    CPeriodicTimer timer;
    EXPECT_FALSE(timer.Start(5, true, CPeriodicTimer::Callback())); // no callback
    // Counts both callbacks in one number: the periodic tick adds 1 and the one-shot 100. The
    // expected 101 therefore means one of each; a second periodic tick or a repeated one-shot
    // would give another sum.
    int iTicks = 0;
    // The first tick restarts the timer as a one-shot with a new callback.
    ASSERT_TRUE(timer.Start(3, true,
                            [&]
                            {
                                ++iTicks;
                                timer.Stop();
                                EXPECT_TRUE(timer.Start(3, false, [&] { iTicks += 100; }));
                            }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iTicks == 101; }, 5000));
    EXPECT_FALSE(timer.IsActive());
}

} // namespace
