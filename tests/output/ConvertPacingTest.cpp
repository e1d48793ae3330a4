/*
 * Runs the pacing thread and compares the events it posts with the expected order. The callback
 * stores each event in SEvents under a lock, and the tests read copies of the list. A run starts
 * with ConvertFileStarted and ends with ConvertFileFinished, also when it is cut short or replaced
 * by a new start.
 */
#include "output/ThreadedConvertFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct SEvents
{
    // Guards the list, which the callback may extend while the test reads it.
    std::mutex mutex;
    std::vector<EConvertFileEvent> events;
    void Add(EConvertFileEvent e)
    {
        std::lock_guard lock(mutex);
        events.push_back(e);
    }
    std::vector<EConvertFileEvent> Copy()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    int Count(EConvertFileEvent e)
    {
        int n = 0;
        for (EConvertFileEvent x : Copy())
            n += x == e ? 1 : 0;
        return n;
    }
};

// Polls until the condition holds or ten seconds have passed. The last call decides the result, so
// a condition that comes true right at the deadline still counts.
template <class Condition> bool WaitFor(Condition condition)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::yield();
    return condition();
}
} // namespace

using E = EConvertFileEvent;

TEST(ConvertPacing, StartTicksAndFinishedOnStop)
{
    SEvents events;
    // The callback refers to events, which is declared first and therefore outlives the pacing.
    CThreadedConvertFile pacing([&](E e) { events.Add(e); }, 30, 10);
    pacing.Stop(); // idle: returns at once
    EXPECT_TRUE(events.Copy().empty());
    ASSERT_EQ(pacing.Start(), 0);
    EXPECT_TRUE(pacing.IsActive());
    ASSERT_TRUE(WaitFor([&] { return events.Count(E::Count) >= 2; }));
    pacing.SetSlow(false);
    // Stop returns after the thread has ended, so the finished event is already in the list read
    // below.
    pacing.Stop();
    EXPECT_FALSE(pacing.IsActive());
    EXPECT_FALSE(pacing.IsRunning());
    const auto seen = events.Copy();
    EXPECT_EQ(seen.front(), E::ConvertFileStarted);
    EXPECT_EQ(seen.back(), E::ConvertFileFinished);
}

TEST(ConvertPacing, AStopBeforeTheFirstTickPostsOnlyStartAndFinish)
{
    SEvents events;
    CThreadedConvertFile pacing([&](E e) { events.Add(e); }, 60000, 60000);
    ASSERT_EQ(pacing.Start(), 0);
    pacing.Stop();
    EXPECT_EQ(events.Copy(), (std::vector<E>{E::ConvertFileStarted, E::ConvertFileFinished}));
}

TEST(ConvertPacing, PauseSkipsTicksAndARestartStopsTheRunningThreadFirst)
{
    SEvents events;
    CThreadedConvertFile pacing([&](E e) { events.Add(e); }, 5, 5);
    // Set before the start, so that not even the first tick can slip through.
    pacing.SetPause(true);
    ASSERT_EQ(pacing.Start(), 0);
    // Ends the first run, which is why its finished event comes before the second started event.
    ASSERT_EQ(pacing.Start(), 0);
    pacing.Stop();
    EXPECT_EQ(events.Count(E::Count), 0);
    EXPECT_EQ(events.Copy(), (std::vector<E>{E::ConvertFileStarted, E::ConvertFileFinished,
                                             E::ConvertFileStarted, E::ConvertFileFinished}));
}

TEST(ConvertPacing, AStopRequestEndsTheThreadWithoutWaitingAndAStartAfterItBeginsAfresh)
{
    // The window asks the pacing to stop and goes on; the thread ends by itself (long before its
    // minute-long period) with the finished event, and a start right after the request waits for it.
    SEvents events;
    CThreadedConvertFile pacing([&](E e) { events.Add(e); }, 60000, 60000);
    pacing.RequestStop(); // idle: nothing to do
    ASSERT_EQ(pacing.Start(), 0);
    pacing.RequestStop();
    EXPECT_FALSE(pacing.IsActive());
    // IsActive is false right after the request, but the thread may still be running, so its end
    // has to be awaited.
    ASSERT_TRUE(WaitFor([&] { return !pacing.IsRunning(); }));
    EXPECT_EQ(events.Copy(), (std::vector<E>{E::ConvertFileStarted, E::ConvertFileFinished}));
    ASSERT_EQ(pacing.Start(), 0);
    pacing.RequestStop();
    ASSERT_EQ(pacing.Start(), 0);
    EXPECT_TRUE(pacing.IsActive());
    pacing.Stop();
    EXPECT_EQ(events.Copy(), (std::vector<E>{E::ConvertFileStarted, E::ConvertFileFinished, E::ConvertFileStarted,
                                             E::ConvertFileFinished, E::ConvertFileStarted, E::ConvertFileFinished}));
}
