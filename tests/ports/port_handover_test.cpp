// How received chunks travel from the reader to the owner: gathered per burst, handed over in one
// queued call, and delivered as messages of their own, in order, next to the events.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/PortCom.h"
#include "ports/PortMan.h"

namespace
{

// Bytes that show a lost, doubled or swapped piece anywhere in a long stream.
std::string Pattern(size_t nCount)
{
    std::string strBytes(nCount, '\0');
    for (size_t i = 0; i < nCount; ++i)
    {
        strBytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return strBytes;
}

const unsigned char* BytesOf(const std::string& strText)
{
    return reinterpret_cast<const unsigned char*>(strText.data());
}

// An owner that counts the calls posted to it (each wakes the owner's thread).
class CCountingOwner : public CQueueOwner
{
public:
    using CQueueOwner::CQueueOwner;
    void PostToOwner(std::function<void()> call) override
    {
        ++nPosts;
        CQueueOwner::PostToOwner(std::move(call));
    }
    std::atomic<int> nPosts{0};
};

struct SManagerWithoutPort
{
    CFakePortList list;
    CCountingOwner owner{kDataMsg};
    CPortMan man{list, &owner, kEventMsg, kDataMsg, false, 0};
};
} // namespace

// Chunks of several bursts wait in one queued call while the owner is busy; they arrive as the
// chunks they were, and an event stays between the bytes read before and after it.
TEST(PortHandOver, BurstsShareOneCallAndEventsKeepTheirPlace)
{
    SManagerWithoutPort fx;
    const std::string strA = "first burst, chunk one";
    const std::string strB = "chunk two";
    const std::string strC = "second burst";
    const std::string strD = "after the event";
    fx.man.SendDataToOwner(BytesOf(strA), static_cast<unsigned int>(strA.size()));
    fx.man.SendDataToOwner(BytesOf(strB), static_cast<unsigned int>(strB.size()));
    EXPECT_EQ(fx.owner.nPosts.load(), 0); // gathered until the burst ends
    fx.man.HandOverChunks();
    fx.man.SendDataToOwner(BytesOf(strC), static_cast<unsigned int>(strC.size()));
    fx.man.HandOverChunks();
    EXPECT_EQ(fx.owner.nPosts.load(), 1); // the second burst joined the queued call
    fx.man.PostEventToOwner(EV_ERR, 7);
    fx.man.SendDataToOwner(BytesOf(strD), static_cast<unsigned int>(strD.size()));
    // Not handed over by the reader: the next event hands it over before itself.
    fx.man.PostEventToOwner(EV_BREAK, 8);
    EXPECT_EQ(fx.owner.nPosts.load(), 4);

    fx.owner.PumpPending();
    const std::vector<CQueueOwner::SMessage>& m = fx.owner.messages;
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].strBytes, strA);
    EXPECT_EQ(m[1].strBytes, strB);
    EXPECT_EQ(m[2].strBytes, strC);
    EXPECT_EQ(m[3].nMsgId, kEventMsg);
    EXPECT_EQ(m[3].wParam, EV_ERR);
    EXPECT_EQ(m[3].lParam, 7);
    EXPECT_EQ(m[4].strBytes, strD);
    EXPECT_EQ(m[5].wParam, EV_BREAK);
    for (int i : {0, 1, 2, 4})
    {
        EXPECT_EQ(m[static_cast<size_t>(i)].nMsgId, kDataMsg);
        EXPECT_EQ(m[static_cast<size_t>(i)].wParam, m[static_cast<size_t>(i)].strBytes.size());
    }
}

// While the reader hands over chunks and events from its thread, the owner's thread takes them as
// they come: every byte arrives once and in order, and each event after exactly the bytes sent
// before it (its argument is that count). A batch never keeps the owner longer than its limit.
TEST(PortHandOver, ConcurrentStreamArrivesWholeInOrderWithItsEvents)
{
    SManagerWithoutPort fx;
    const std::string strStream = Pattern(3 * 1024 * 1024 + 77);
    std::atomic<bool> bDone{false};
    std::thread reader(
        [&]
        {
            size_t nSent = 0;
            for (unsigned int nRound = 0; nSent < strStream.size(); ++nRound)
            {
                // Bursts of 1 to 40 chunks of 1 to 256 bytes, now and then an event between them.
                const unsigned int nChunks = 1 + nRound % 40;
                for (unsigned int i = 0; i < nChunks && nSent < strStream.size(); ++i)
                {
                    const size_t n =
                        std::min<size_t>(1 + (nRound * 31 + i * 17) % 256, strStream.size() - nSent);
                    fx.man.SendDataToOwner(BytesOf(strStream) + nSent, static_cast<unsigned int>(n));
                    nSent += n;
                }
                if (nRound % 3 != 0)
                {
                    fx.man.HandOverChunks();
                }
                if (nRound % 7 == 0)
                {
                    fx.man.PostEventToOwner(EV_RING, static_cast<unsigned long>(nSent));
                }
            }
            fx.man.HandOverChunks();
            bDone = true;
        });
    size_t nReceived = 0;
    std::string strReceived;
    bool bEventsInPlace = true;
    int nEvents = 0;
    size_t nLargest = 0;
    const bool bAll = fx.owner.PumpUntil(
        [&]
        {
            for (const CQueueOwner::SMessage& m : fx.owner.messages)
            {
                if (m.nMsgId == kDataMsg)
                {
                    strReceived += m.strBytes;
                    nLargest = std::max(nLargest, m.strBytes.size());
                }
                else
                {
                    ++nEvents;
                    bEventsInPlace = bEventsInPlace && static_cast<size_t>(m.lParam) == strReceived.size();
                }
            }
            fx.owner.messages.clear();
            nReceived = strReceived.size();
            return bDone.load() && nReceived >= strStream.size() && fx.owner.QueuedCount() == 0;
        },
        std::chrono::seconds(60));
    reader.join();
    ASSERT_TRUE(bAll) << nReceived << " of " << strStream.size();
    EXPECT_TRUE(strReceived == strStream);
    EXPECT_TRUE(bEventsInPlace);
    EXPECT_GT(nEvents, 10);
    EXPECT_LE(nLargest, 256u);
    // Fewer calls than chunks: the stream's chunks were handed over in batches.
    EXPECT_LT(fx.owner.nPosts.load(), static_cast<int>(strStream.size() / 128));
}

// Received bytes are undelivered until the owner has run the call that gives them over: while the
// reader gathers them, while their call waits in the owner's queue, while later ones join it. A
// call the owner's queue drops unrun leaves nothing undelivered behind.
TEST(PortHandOver, BytesAreUndeliveredUntilTheOwnerHasTakenThem)
{
    SManagerWithoutPort fx;
    const std::string strChunk = "values";
    const auto receive = [&]
    { fx.man.SendDataToOwner(BytesOf(strChunk), static_cast<unsigned int>(strChunk.size())); };
    EXPECT_FALSE(fx.man.HasUndeliveredBytes());
    receive();
    EXPECT_TRUE(fx.man.HasUndeliveredBytes()) << "gathered by the reader";
    fx.man.HandOverChunks();
    EXPECT_TRUE(fx.man.HasUndeliveredBytes()) << "queued to the owner";
    receive();
    fx.man.HandOverChunks();
    EXPECT_TRUE(fx.man.HasUndeliveredBytes()) << "joined the queued call";
    fx.owner.PumpPending();
    EXPECT_EQ(fx.owner.ReceivedBytes(), strChunk + strChunk);
    EXPECT_FALSE(fx.man.HasUndeliveredBytes()) << "taken";

    receive();
    fx.man.PostEventToOwner(EV_ERR, 0); // hands the chunk over in a call of its own first
    EXPECT_EQ(fx.owner.QueuedCount(), 2u);
    EXPECT_TRUE(fx.man.HasUndeliveredBytes());
    fx.owner.DropQueued();
    EXPECT_FALSE(fx.man.HasUndeliveredBytes()) << "dropped with the owner's queue";
}

// Chunks gathered, or queued in a call, before the port closes never reach the owner, nor do they
// mix with what the port reads after it opens again.
TEST(PortHandOver, ChunksOfAClosedSessionAreDroppedGatheredOrQueued)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CFakePortList list;
    list.Add("COM5", pty.SlavePath(), &CreatePortCom, "USB Serial Port");
    CQueueOwner owner{kDataMsg};
    CPortMan man{list, &owner, kEventMsg, kDataMsg, true, 0};
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    const std::string strOld = "queued";
    man.SendDataToOwner(BytesOf(strOld), static_cast<unsigned int>(strOld.size()));
    man.HandOverChunks();
    man.SendDataToOwner(BytesOf(strOld), static_cast<unsigned int>(strOld.size()));
    man.ClosePort(false);
    man.HandOverChunks();
    owner.PumpPending();
    EXPECT_EQ(owner.ReceivedBytes(), "");

    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    ASSERT_TRUE(pty.Write("new session"));
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.ReceivedBytes().size() >= 11; }));
    EXPECT_EQ(owner.ReceivedBytes(), "new session");
    man.ClosePort(false);
}

// A long stream through a pseudo-terminal, written while the owner's thread takes it: every byte
// arrives once, in order, in chunks of at most the chunk size.
TEST(PortHandOver, StreamThroughAPseudoTerminalArrivesWhole)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CFakePortList list;
    list.Add("COM5", pty.SlavePath(), &CreatePortCom, "USB Serial Port");
    CQueueOwner owner{kDataMsg};
    CPortMan man{list, &owner, kEventMsg, kDataMsg, true, 0};
    man.m_dcb.BaudRate = 230400;
    man.SetFlowControl(0);
    for (const unsigned int nChunk : {256u, 1000u})
    {
        SCOPED_TRACE(nChunk);
        owner.messages.clear();
        ASSERT_TRUE(man.OpenPort("COM5", nullptr, nChunk));
        const std::string strStream = Pattern(2 * 1024 * 1024 + nChunk / 3);
        std::thread writer([&] { pty.Write(strStream); });
        std::string strReceived;
        size_t nLargest = 0;
        const bool bAll = owner.PumpUntil(
            [&]
            {
                for (const CQueueOwner::SMessage& m : owner.messages)
                {
                    strReceived += m.strBytes;
                    nLargest = std::max(nLargest, m.strBytes.size());
                }
                owner.messages.clear();
                return strReceived.size() >= strStream.size();
            },
            std::chrono::seconds(60));
        writer.join();
        ASSERT_TRUE(bAll) << strReceived.size() << " of " << strStream.size();
        EXPECT_TRUE(strReceived == strStream);
        EXPECT_LE(nLargest, nChunk);
        man.ClosePort(false);
    }
}
