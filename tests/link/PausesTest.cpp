// The link's pauses on the real timer host: the receive path returns at once, the pause is a
// one-shot timer, and the requests go out when it expires, in the order a blocking wait gave them.

#include <gtest/gtest.h>

#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "platform/MessageBoxService.h"
#include "platform/QueuedPortOwner.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ComPortTimerHost.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "testsupport/LinkFakes.h"

namespace
{
class Pauses : public TLinkOnRecordingPort<>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
        link.COM_SetTimerHost(&host);
    }

    std::vector<std::pair<ELinkTimerWindow, unsigned>> steps; // frame and page steps that ran
    CLinkTimerHost host{link,
                        [this](ELinkTimerWindow eWindow, unsigned uId) { steps.emplace_back(eWindow, uId); }};
};

TEST_F(Pauses, TheDelayedRestartReturnsAtOnceAndWritesTheRestartWhenItsTimerExpires)
{
    link.COM_SetState(ZM_USERCALIB_ACTIVATE);
    Receive(Ack());
    // Back from the receive path with the pause still running: nothing written yet.
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(host.IsArmed(ELinkTimerWindow::Link, TMR_LINK_PAUSE));
    EXPECT_EQ(host.DelayOf(ELinkTimerWindow::Link, TMR_LINK_PAUSE), 1111);

    ASSERT_TRUE(ProcessEventsUntil([] { return !Writes().empty(); }));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0][1], 'K');
    // The second pause gives the sensor its time to restart; its notice waits for the pause's end.
    EXPECT_EQ(host.DelayOf(ELinkTimerWindow::Link, TMR_LINK_PAUSE), 1111);
    Receive(RestartNotice());
    EXPECT_EQ(Writes().size(), 1u);

    ASSERT_TRUE(ProcessEventsUntil([this] { return !link.COM_IsPaused(); }));
    EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Writes()[1][1], 'B');
    EXPECT_TRUE(steps.empty());
}

TEST_F(Pauses, AShortAnswerArmsNothingAndTheNextChunkCompletesIt)
{
    link.COM_SetState(ZM_RESTART_SENSOR);
    Receive(Ack().substr(0, 3));
    EXPECT_FALSE(host.IsArmed(ELinkTimerWindow::Link, TMR_LINK_PAUSE));
    EXPECT_FALSE(link.COM_IsPaused());
    Receive(Ack().substr(3));
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.LinkView().m_pfnReplyHandler, nullptr);
}

TEST_F(Pauses, APauseAskedForDuringAnotherFollowsIt)
{
    std::vector<int> order;
    link.COM_PauseThen(1111, [&order] { order.push_back(1); });
    link.COM_PauseThen(150, [&order] { order.push_back(2); });
    ASSERT_TRUE(host.Fire(ELinkTimerWindow::Link, TMR_LINK_PAUSE));
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(host.DelayOf(ELinkTimerWindow::Link, TMR_LINK_PAUSE), 150);
    ASSERT_TRUE(host.Fire(ELinkTimerWindow::Link, TMR_LINK_PAUSE));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(link.COM_IsPaused());
}

TEST_F(Pauses, FrameAndPageTimersGoToTheStepHandlerOnce)
{
    host.SetTimer(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_STEP, 1);
    host.SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_DEFERRED_STEP, 1);
    ASSERT_TRUE(ProcessEventsUntil([this] { return steps.size() == 2; }));
    EXPECT_FALSE(host.IsArmed(ELinkTimerWindow::MainFrame, TMR_MF_SEARCH_STEP));
    EXPECT_FALSE(host.IsArmed(ELinkTimerWindow::MeasureDiagram, TMR_MD_DEFERRED_STEP));
    ASSERT_TRUE(ProcessEventsThroughTicks(5, 3));
    EXPECT_EQ(steps.size(), 2u);
}

TEST(QueuedPortOwner, QueuedCallsRunInOrderInsideTheReceiveScope)
{
    std::vector<std::pair<unsigned, bool>> seen; // message id, inside the receive scope
    CQueuedPortOwner owner([&seen](unsigned nMsgId, uintptr_t, intptr_t)
                           { seen.emplace_back(nMsgId, CMessageBoxService::InReceiveHandler()); });
    for (unsigned n = 1; n <= 3; ++n)
        owner.PostToOwner([&owner, n] { owner.OnPortMessage(n, 0, 0); });
    EXPECT_TRUE(seen.empty()); // nothing runs in the poster's call
    ASSERT_TRUE(ProcessEventsUntil([&seen] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::pair<unsigned, bool>>{{1, true}, {2, true}, {3, true}}));
    EXPECT_FALSE(CMessageBoxService::InReceiveHandler());
}
} // namespace
