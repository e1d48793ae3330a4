// Lending a port to another running instance: two managers with endpoints of their own in a
// private folder play the two instances.
#include <gtest/gtest.h>
#include <algorithm>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>

#include "LendingFolder.h"
#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/InterProcCommPortBorrow.h"
#include "ports/LendingEndpoint.h"
#include "ports/LendingMessage.h"
#include "ports/PortCom.h"
#include "ports/PortLog.h"
#include "ports/PortMan.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace
{

struct SLendingFixture
{
    SLendingFixture()
    {
        list.Add("COM5", ptyA.SlavePath(), &CreatePortCom, "USB Serial Port");
        list.Add("COM6", ptyB.SlavePath(), &CreatePortCom, "USB Serial Port");
        lender.StartReading(nullptr, PORT_EV_BORROW | PORT_EV_REOPENED | PORT_EV_REMOVED);
    }
    bool Replied() { return borrower.GetBorrowPartner()->ReplyEvent().Wait(0); }

    CLendingFolder folder;
    CPseudoTerminal ptyA;
    CPseudoTerminal ptyB;
    CFakePortList list;
    CQueueOwner lenderOwner{kDataMsg};
    CQueueOwner borrowerOwner{kDataMsg};
    CPortMan lender{list, &lenderOwner, kEventMsg, kDataMsg, true, 0};
    CPortMan borrower{list, &borrowerOwner, kEventMsg, kDataMsg, true, 0};
};
} // namespace

TEST(PortLending, LendsItsOpenPortAndOpensItAgainWhenItComesBack)
{
    SLendingFixture fx;
    ASSERT_TRUE(fx.ptyA.IsValid());
    ASSERT_TRUE(fx.lender.OpenPort("COM5", nullptr, 256));
    ASSERT_NE(fx.borrower.GetBorrowPartner(), nullptr);

    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 77));
    ASSERT_TRUE(WaitUntil([&] { return fx.Replied(); }));
    // The lender marks the port lent once its answer has been delivered, a moment after the
    // borrower has it.
    EXPECT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_GRANTED; }));
    EXPECT_EQ(fx.lender.GetStatusText(), "Granted");
    EXPECT_EQ(fx.borrower.GetBorrowPartner()->GetPendingPortName(), "COM5");
    // While lent the device is not followed.
    EXPECT_EQ(fx.lender.OnDeviceArrivalRemoval("COM5", false), 0);
    EXPECT_EQ(fx.lender.OnDeviceArrivalRemoval("COM5", true), 0);
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_GRANTED);

    // The borrower has the device to itself now.
    ASSERT_TRUE(fx.borrower.Reopen(true));
    ASSERT_TRUE(fx.borrower.WriteString("borrowed"));
    EXPECT_EQ(fx.ptyA.Read(8), "borrowed");
    ASSERT_TRUE(fx.ptyA.Write("to B"));
    ASSERT_TRUE(fx.borrowerOwner.PumpUntil([&] { return fx.borrowerOwner.ReceivedBytes() == "to B"; }));

    // Closing gives it back; the lender opens it again.
    fx.borrower.ClosePort(false);
    EXPECT_TRUE(fx.borrower.GetBorrowPartner()->GetPendingPortName().empty());
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_OPEN; }));
    EXPECT_EQ(fx.lender.GetStatusText(), "COM5   USB Serial Port");
    ASSERT_TRUE(fx.ptyA.Write("back"));
    ASSERT_TRUE(fx.lenderOwner.PumpUntil([&] { return fx.lenderOwner.ReceivedBytes() == "back"; }));
    ASSERT_TRUE(
        fx.lenderOwner.PumpUntil([&] { return fx.lenderOwner.CountEvents(kEventMsg, PORT_EV_BORROW) == 2; }));
    fx.lender.ClosePort(false);
}

TEST(PortLending, MessagesThatMustChangeNothing)
{
    SLendingFixture fx;
    ASSERT_TRUE(fx.ptyA.IsValid() && fx.ptyB.IsValid());
    ASSERT_TRUE(fx.lender.OpenPort("COM5", nullptr, 256));
    auto pLender = fx.lender.GetBorrowPartner();
    auto pBorrower = fx.borrower.GetBorrowPartner();
    int nHandled = 0;
    const auto handledOneMore = [&]
    {
        ++nHandled;
        return WaitUntil([&] { return fx.lender.GetLendingMessagesHandled() >= nHandled; });
    };

    // Its own broadcast.
    pLender->BroadcastQuery("COM5", 1);
    ASSERT_TRUE(handledOneMore());
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_OPEN);
    // A listed port it does not hold: no reply.
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM6", 2));
    ASSERT_TRUE(handledOneMore());
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_OPEN);
    // A reply it never asked for, and a return of a port it has not lent.
    pBorrower->PostReply(pLender->GetReceiverName(), 3, "COM5");
    ASSERT_TRUE(handledOneMore());
    pBorrower->BroadcastReturn("COM5");
    ASSERT_TRUE(handledOneMore());
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_OPEN);
    EXPECT_FALSE(fx.Replied());

    // A peer that runs as another user (pretended: the lender accepts only another uid) is refused.
    pLender->GetEndpoint().SetAcceptedUid(geteuid() + 1);
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 4));
    ASSERT_TRUE(WaitUntil([&] { return pLender->GetEndpoint().GetRefusedPeerCount() == 1; }));
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(fx.lender.GetStatusText(), "COM5   USB Serial Port");
    EXPECT_FALSE(fx.Replied());
    fx.lender.ClosePort(false);
}

namespace
{
// Sends one message to an endpoint of the folder from a process of its own, as a stray program of
// the same user would; the child only makes system calls between fork and exit.
void SendFromOtherProcess(const std::string& strFolder, const std::string& strEndpoint,
                          const SLendingMessage& message)
{
    const std::vector<uint8_t> bytes = EncodeLendingMessage(message);
    ASSERT_FALSE(bytes.empty());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string strPath = strFolder + "/" + strEndpoint;
    ASSERT_LT(strPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        int nExit = 1;
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()))
            nExit = 0;
        _exit(nExit);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
}
} // namespace

// A third party of the same user tries to take the port or to hand it back for the borrower; the
// port stays with whoever holds it.
TEST(PortLending, AForgedThirdPartyNeitherTakesNorReturnsThePort)
{
    SLendingFixture fx;
    ASSERT_TRUE(fx.ptyA.IsValid());
    ASSERT_TRUE(fx.lender.OpenPort("COM5", nullptr, 256));
    auto pLender = fx.lender.GetBorrowPartner();
    CInterProcCommPortBorrow third([](const SLendingMessage&) {});
    const std::string strLender = pLender->GetReceiverName();
    const std::string strOwnPid = std::to_string(getpid());

    // A query that names somebody else's endpoint as its sender is refused at the door.
    third.GetEndpoint().SendTo(strLender, {ELendingMessage::Query, "1-1.lend", 0, "COM5"});
    ASSERT_TRUE(WaitUntil([&] { return pLender->GetEndpoint().GetRefusedPeerCount() == 1; }));
    // A query from a sender with no endpoint to answer: the answer cannot be delivered, nothing is lent.
    const int nHandled = fx.lender.GetLendingMessagesHandled();
    third.GetEndpoint().SendTo(strLender, {ELendingMessage::Query, strOwnPid + "-999999.lend", 0, "COM5"});
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetLendingMessagesHandled() == nHandled + 1; }));
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_OPEN);

    // Lent to the borrower; returns from anybody else change nothing.
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 7));
    ASSERT_TRUE(WaitUntil([&] { return fx.Replied(); }));
    // The lender marks the port lent once its answer has been delivered, a moment after the
    // borrower has it.
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_GRANTED; }));
    const std::string strBorrower = fx.borrower.GetBorrowPartner()->GetReceiverName();
    third.BroadcastReturn("COM5");
    SendFromOtherProcess(fx.folder.Path(), strLender, {ELendingMessage::Return, strBorrower, 0, "COM5"});
    ASSERT_TRUE(WaitUntil([&] { return pLender->GetEndpoint().GetRefusedPeerCount() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetLendingMessagesHandled() >= nHandled + 3; }));
    EXPECT_EQ(fx.lender.GetState(), PORT_STATE_GRANTED);
    // A query from another process naming the borrower as its sender is refused as well.
    SendFromOtherProcess(fx.folder.Path(), strLender, {ELendingMessage::Query, strBorrower, 0, "COM5"});
    ASSERT_TRUE(WaitUntil([&] { return pLender->GetEndpoint().GetRefusedPeerCount() == 3; }));

    // The borrower's own return brings it back.
    fx.borrower.ClosePort(false);
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_OPEN; }));
    fx.lender.ClosePort(false);
}

TEST(PortLending, ABorrowerThatVanishesGivesThePortBack)
{
    SLendingFixture fx;
    ASSERT_TRUE(fx.ptyA.IsValid());
    ASSERT_TRUE(fx.lender.OpenPort("COM5", nullptr, 256));
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 1));
    ASSERT_TRUE(WaitUntil([&] { return fx.Replied(); }));
    // The lender marks the port lent once its answer has been delivered, a moment after the
    // borrower has it.
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_GRANTED; }));

    // The borrower ends without a return: its endpoint goes away with it.
    fx.borrower.GetBorrowPartner()->GetEndpoint().Stop();
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_OPEN; }));
    ASSERT_TRUE(fx.ptyA.Write("back"));
    ASSERT_TRUE(fx.lenderOwner.PumpUntil([&] { return fx.lenderOwner.ReceivedBytes() == "back"; }));
    fx.lender.ClosePort(false);
}

// Peers that connect and say nothing hold up no other peer's message.
TEST(PortLending, IdlePeersDoNotDelayAQuery)
{
    SLendingFixture fx;
    ASSERT_TRUE(fx.ptyA.IsValid());
    ASSERT_TRUE(fx.lender.OpenPort("COM5", nullptr, 256));
    std::vector<CLendingConnection> idle;
    for (int i = 0; i < 12; ++i)
    {
        idle.push_back(fx.lender.GetBorrowPartner()->GetEndpoint().Connect(
            fx.lender.GetBorrowPartner()->GetReceiverName()));
        ASSERT_TRUE(idle.back().IsConnected());
    }
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 1));
    // Twelve one-at-a-time waits of a second each would outlast the deadline.
    EXPECT_TRUE(WaitUntil([&] { return fx.Replied(); }));
    // The lender marks the port lent once its answer has been delivered, a moment after the
    // borrower has it.
    EXPECT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_GRANTED; }));
}

namespace
{
// Counts the ports the managers open (a close and a reopen counts again).
std::atomic<int> g_nPortsMade{0};
std::unique_ptr<CPort> CountingCreatePortCom(CPortMan& manager, uint8_t byOption)
{
    ++g_nPortsMade;
    return CreatePortCom(manager, byOption);
}

// The port library's log lines while it lives.
class CLogLines
{
public:
    CLogLines()
    {
        SetPortLogSink(
            [this](const std::string& line)
            {
                std::lock_guard lock(m_cs);
                m_lines.push_back(line);
            });
    }
    ~CLogLines() { SetPortLogSink({}); }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_cs);
        return m_lines;
    }

private:
    std::mutex m_cs;
    std::vector<std::string> m_lines;
};
} // namespace

// A query whose sender cannot be answered leaves the lender's port as it is: never closed (and
// opened again) on the way to finding that out.
TEST(PortLending, AQueryFromAnUnreachableSenderLeavesThePortOpen)
{
    CLendingFolder folder;
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CFakePortList list;
    list.Add("COM5", pty.SlavePath(), &CountingCreatePortCom, "USB Serial Port");
    CQueueOwner owner{kDataMsg};
    CPortMan lender{list, &owner, kEventMsg, kDataMsg, true, 0};
    lender.StartReading(nullptr, PORT_EV_BORROW | PORT_EV_REOPENED | PORT_EV_REMOVED);
    ASSERT_TRUE(lender.OpenPort("COM5", nullptr, 256));
    const int nMade = g_nPortsMade.load();
    CInterProcCommPortBorrow third([](const SLendingMessage&) {});
    const int nHandled = lender.GetLendingMessagesHandled();
    third.GetEndpoint().SendTo(
        lender.GetBorrowPartner()->GetReceiverName(),
        {ELendingMessage::Query, std::to_string(getpid()) + "-999999.lend", 0, "COM5"});
    ASSERT_TRUE(WaitUntil([&] { return lender.GetLendingMessagesHandled() == nHandled + 1; }));
    EXPECT_EQ(lender.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(g_nPortsMade.load(), nMade);
    lender.ClosePort(false);
}

// The borrower takes only the answer for the port it asked for.
TEST(PortLending, AReplyForAnotherPortIsNotTaken)
{
    SLendingFixture fx;
    // Nobody holds COM5, so only the forged answers below come.
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 1));
    auto pBorrower = fx.borrower.GetBorrowPartner();
    CInterProcCommPortBorrow third([](const SLendingMessage&) {});
    const int nHandled = fx.borrower.GetLendingMessagesHandled();
    third.PostReply(pBorrower->GetReceiverName(), 1, "COM6");
    ASSERT_TRUE(WaitUntil([&] { return fx.borrower.GetLendingMessagesHandled() >= nHandled + 1; }));
    EXPECT_FALSE(fx.Replied());
    // The answer for the port asked for is taken.
    third.PostReply(pBorrower->GetReceiverName(), 1, "COM5");
    EXPECT_TRUE(WaitUntil([&] { return fx.Replied(); }));
}

// A borrower missing at one look may only be between two runs of its endpoint: the port is taken
// back only once it has been missing for the grace time.
TEST(PortLending, ABorrowerIsCountedGoneOnlyAfterTheGraceTime)
{
    SLendingFixture fx;
    ASSERT_TRUE(fx.ptyA.IsValid());
    ASSERT_TRUE(fx.lender.OpenPort("COM5", nullptr, 256));
    ASSERT_TRUE(fx.borrower.AskToBorrow("COM5", 1));
    ASSERT_TRUE(WaitUntil([&] { return fx.Replied(); }));
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_GRANTED; }));
    const auto tGone = std::chrono::steady_clock::now();
    fx.borrower.GetBorrowPartner()->GetEndpoint().Stop();
    ASSERT_TRUE(WaitUntil([&] { return fx.lender.GetState() == PORT_STATE_OPEN; }));
    EXPECT_GE(std::chrono::steady_clock::now() - tGone,
              std::chrono::milliseconds(CPortMan::LENDING_BORROWER_GONE_MS));
    fx.lender.ClosePort(false);
}

// A flood of malformed messages: the first refusals are logged, then only their count.
TEST(PortLending, AFloodOfRefusedMessagesLogsACountNotALineEach)
{
    CLendingFolder folder;
    CLendingEndpoint endpoint([](const SLendingMessage&) {});
    ASSERT_TRUE(endpoint.Start());
    CLogLines log;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string strPath = folder.Path() + "/" + endpoint.GetName();
    ASSERT_LT(strPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
    constexpr int nSent = 400;
    for (int i = 0; i < nSent; ++i)
    {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, "TQ7Lxx", 6, MSG_NOSIGNAL), 6);
        ::close(fd);
        // Never more peers at once than the endpoint keeps.
        if (i % 32 == 31)
        {
            ASSERT_TRUE(WaitUntil([&] { return endpoint.GetRefusedPeerCount() == i + 1; }));
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return endpoint.GetRefusedPeerCount() == nSent; }));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_LT(lines.size(), 20u);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" so far; the last: Port lending: a malformed message was refused"),
              std::string::npos)
        << lines.back();
}

TEST(LogThrottle, TheFirstLinesThenTheCountAtEachDoubling)
{
    CLogLines log;
    CLogThrottle throttle("refusals", 3);
    for (int i = 1; i <= 100; ++i)
        throttle.Log("line " + std::to_string(i));
    const std::vector<std::string> expected = {
        "line 1",
        "line 2",
        "line 3\nrefusals: further ones are counted, not logged",
        "refusals: 6 so far; the last: line 6",
        "refusals: 12 so far; the last: line 12",
        "refusals: 24 so far; the last: line 24",
        "refusals: 48 so far; the last: line 48",
        "refusals: 96 so far; the last: line 96",
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(throttle.Count(), 100u);
}

TEST(PortLending, MessagesOnTheWire)
{
    const SLendingMessage query{ELendingMessage::Query, "123-1.lend", -5, "COM5"};
    EXPECT_EQ(DecodeLendingMessage(EncodeLendingMessage(query)), query);
    const SLendingMessage longName{ELendingMessage::Return, "a", 0, std::string(LENDING_MAX_NAME, 'x')};
    EXPECT_EQ(DecodeLendingMessage(EncodeLendingMessage(longName)), longName);
    // A shorter name after a longer one is the shorter name only.
    const SLendingMessage shortName{ELendingMessage::Return, "a", 0, "COM1"};
    EXPECT_EQ(DecodeLendingMessage(EncodeLendingMessage(shortName))->strPortName, "COM1");

    EXPECT_TRUE(EncodeLendingMessage({ELendingMessage::Reply, "a", 0, std::string(1024, 'x')}).empty());
    // The sender names a file of the lending folder, never a path.
    EXPECT_TRUE(EncodeLendingMessage({ELendingMessage::Reply, "../x", 0, "COM5"}).empty());
    EXPECT_TRUE(EncodeLendingMessage({ELendingMessage::Reply, "", 0, "COM5"}).empty());
    // Nor the folder itself, its parent or a hidden file: a name that begins with a dot, written or
    // read (a sound message of the same length with the dots put in).
    const struct
    {
        std::string strSound;
        std::string strDotted;
    } dotted[] = {{"a", "."}, {"ab", ".."}, {"ax", ".x"}};
    for (const auto& d : dotted)
    {
        SCOPED_TRACE(d.strDotted);
        EXPECT_TRUE(EncodeLendingMessage({ELendingMessage::Reply, d.strDotted, 0, "COM5"}).empty());
        std::vector<uint8_t> bytes = EncodeLendingMessage({ELendingMessage::Reply, d.strSound, 0, "COM5"});
        ASSERT_TRUE(DecodeLendingMessage(bytes).has_value());
        std::copy(d.strDotted.begin(), d.strDotted.end(), bytes.begin() + 7);
        EXPECT_FALSE(DecodeLendingMessage(bytes).has_value());
    }

    const std::vector<uint8_t> good = EncodeLendingMessage(query);
    struct SRow
    {
        const char* pszName;
        size_t nAt;
        int nValue; // -1: cut the message at nAt instead
    };
    const SRow rows[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"type 0", 5, 0},
        {"type 4", 5, 4},
        {"sender with a slash", 8, '/'},
        {"name longer than sent", 15 + 10, 9},
        {"cut in the name", good.size() - 1, -1},
        {"cut in the parameter", 12, -1},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.pszName);
        std::vector<uint8_t> bad = good;
        if (row.nValue < 0)
            bad.resize(row.nAt);
        else
            bad[row.nAt] = static_cast<uint8_t>(row.nValue);
        EXPECT_FALSE(DecodeLendingMessage(bad).has_value());
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(DecodeLendingMessage(longer).has_value());
}
