/*
 * Checks the two ways a window message travels: Post queues it for the receiver's event loop, Send
 * calls the receiver at once and hands back its result. A recording receiver keeps each message
 * with both parameters, and the tests look at that record before and after processEvents to tell
 * queued from immediate delivery.
 */
#include "platform/WindowMessages.h"
#include "platform/MessageIds.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace
{

using Message = std::tuple<unsigned int, quintptr, qintptr>;

class CRecordingReceiver : public QObject, public CMessageReceiver
{
public:
    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override
    {
        m_messages.emplace_back(nMessage, wParam, lParam);
        // One more than the message number, so a handled Send can be told from the 0 that comes
        // back without a receiver.
        return static_cast<qintptr>(nMessage) + 1;
    }
    std::vector<Message> m_messages;
};

TEST(WindowMessages, PostedMessagesArriveLaterInOrderWithTheirParameters)
{
    CRecordingReceiver receiver;
    QObject page;
    EXPECT_TRUE(CWindowMessages::Post(&receiver, WM_REGISTER_MAIN_VIEW, CWindowMessages::ParamOf(&page),
                                      WM_REGISTER_MAIN_VIEW));
    // Arrives as 0x408 in the expected list; the -1 shows that a negative lParam keeps its sign.
    EXPECT_TRUE(CWindowMessages::Post(&receiver, WM_REGISTER_MODE_PAGE + 7, 0, -1));
    EXPECT_TRUE(receiver.m_messages.empty()) << "a posted message must not run inside the poster";

    QCoreApplication::processEvents();
    const std::vector<Message> expected{
        {0x400u, CWindowMessages::ParamOf(&page), 0x400},
        {0x408u, 0u, -1},
    };
    EXPECT_EQ(receiver.m_messages, expected);
    EXPECT_EQ(CWindowMessages::ObjectOf<QObject>(std::get<1>(receiver.m_messages[0])), &page);
}

TEST(WindowMessages, SendRunsAtOnceAndReturnsTheResult)
{
    CRecordingReceiver receiver;
    EXPECT_EQ(CWindowMessages::Send(&receiver, WM_PORT_DATA, 3, 4), WM_PORT_DATA + 1);
    ASSERT_EQ(receiver.m_messages.size(), 1u);
    // A QObject that is no CMessageReceiver is treated like null: Send gives 0 and Post gives
    // false.
    QObject plain;
    EXPECT_EQ(CWindowMessages::Send(&plain, WM_PORT_DATA), 0);
    EXPECT_EQ(CWindowMessages::Send(nullptr, WM_PORT_DATA), 0);
    EXPECT_FALSE(CWindowMessages::Post(&plain, WM_PORT_DATA));
    EXPECT_FALSE(CWindowMessages::Post(nullptr, WM_PORT_DATA));
}

TEST(WindowMessages, MessagePostedToAWindowDestroyedBeforeDeliveryIsDropped)
{
    // On the heap, so that it can be destroyed between the posting and the event loop's next pass.
    auto* pReceiver = new CRecordingReceiver;
    CWindowMessages::Post(pReceiver, WM_PORT_EVENT);
    delete pReceiver;
    QCoreApplication::processEvents(); // must not touch the freed receiver
    SUCCEED();
}

TEST(WindowMessages, PostFromAnotherThreadIsHandledOnTheReceiversThread)
{
    CRecordingReceiver receiver;
    std::thread pacer([&] { CWindowMessages::Post(&receiver, WM_CONVERT_FILE_EVENT, 1, 2); });
    pacer.join();
    // The join proves that Post has finished, so an empty record means the message is waiting for
    // this thread's event loop.
    EXPECT_TRUE(receiver.m_messages.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.m_messages, (std::vector<Message>{{WM_CONVERT_FILE_EVENT, 1u, 2}}));
}

} // namespace
