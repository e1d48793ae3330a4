#include "platform/TerminationSignals.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace
{

// Each case runs in its own process (one per test), so raising the signals here ends nothing else.
TEST(TerminationSignals, SignalsArriveOnTheEventLoopAndTheOldHandlingReturns)
{
    std::vector<int> received;
    {
        CTerminationSignals listener([&received](int nSignal) { received.push_back(nSignal); });
        ASSERT_TRUE(listener.IsActive());
        EXPECT_FALSE(CTerminationSignals([](int) {}).IsActive()) << "only one instance listens";

        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_TRUE(received.empty()) << "the handler runs from the event loop, not inside the signal";
        ASSERT_TRUE(ProcessEventsUntil([&] { return received.size() == 3; }));
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
    }

    struct sigaction current
    {
    };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);

    // A new instance listens again once the first is gone.
    CTerminationSignals again([&received](int nSignal) { received.push_back(nSignal); });
    EXPECT_TRUE(again.IsActive());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return received.size() == 4; }));
}

} // namespace
