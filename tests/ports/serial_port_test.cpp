// Serial ports on pseudo-terminals through the port manager: open, exclusive use, writing,
// reading in chunks, closing, unplugging and plugging in again.
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "FakeDeviceEventSource.h"
#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/Comm2.h"
#include "ports/PortCom.h"
#include "ports/PortMan.h"

namespace
{

// A port list with one serial entry "COM5" for the given device path.
struct SSerialFixture
{
    explicit SSerialFixture(const std::string& strPath)
    {
        list.Add("COM5", strPath, &CreatePortCom, "USB Serial Port");
    }
    CFakePortList list;
    CQueueOwner owner{kDataMsg};
};

// A pseudo-terminal listed as "COM5" and a port manager with a device thread for it, not yet open.
class SerialPortOnPty : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pty.IsValid()); }

    CPseudoTerminal pty;
    SSerialFixture fx{pty.SlavePath()};
    CPortMan man{fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0};
};

// A serial port that lets the test see how many received bytes wait in the line, so it can wait
// for bytes to arrive instead of guessing how long the terminal takes.
class CProbedPortCom : public CPortCom
{
public:
    using CPortCom::CPortCom;
    int BytesWaiting() { return m_line.BytesAvailable(); }
};

std::unique_ptr<CPort> CreateProbedPortCom(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CProbedPortCom>(&manager, byOption);
}

// A serial port that counts its open attempts, so a test can wait for the manager's retries.
std::atomic<int> g_nComOpenAttempts{0};

class CCountingPortCom : public CPortCom
{
public:
    using CPortCom::CPortCom;
    bool Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
              unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask) override
    {
        ++g_nComOpenAttempts;
        return CPortCom::Open(strName, dcb, pDataTarget, nChunkSize, pEventTarget, dwEventMask);
    }
};

std::unique_ptr<CPort> CreateCountingPortCom(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CCountingPortCom>(&manager, byOption);
}

// The device-change thread takes arrivals and removals one at a time, in order: once the removal of
// another device, queued behind what the test gave it, has been handled, so has everything before.
bool WaitUntilDeviceChangesHandled(CFakeDeviceEventHub& hub, CFakePortList& list)
{
    list.Add("COM8", "/dev/ttyTQ7marker", &CreatePortCom);
    hub.Remove("COM8");
    return WaitUntil([&] { return !list.IsPresent("COM8"); });
}

std::string SerialPattern(size_t nCount)
{
    std::string strBytes(nCount, '\0');
    for (size_t i = 0; i < nCount; ++i)
    {
        strBytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return strBytes;
}

TEST_F(SerialPortOnPty, OpensWritesAndDeliversInOrderedChunks)
{
    man.m_dcb.BaudRate = 230400;
    man.SetFlowControl(0);

    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(man.GetStatusText(), "COM5   USB Serial Port");
    EXPECT_TRUE(man.GetPort()->IsSerial());
    // Asking again for the open port neither closes nor re-opens it.
    CPort* pPort = man.GetPort();
    EXPECT_TRUE(man.OpenPort("COM5:", nullptr, 256));
    EXPECT_EQ(man.GetPort(), pPort);
    EXPECT_TRUE(pPort->IsReaderRunning());

    // Frames go out unchanged: no character translation on a raw line (0x0A, 0x0D, 0x11, 0x13, 0x00).
    const std::string strFrame("\x02\x0A\x0D\x11\x13\x00\xFF\x02\x02", 9);
    ASSERT_TRUE(man.WriteString(strFrame));
    EXPECT_EQ(pty.Read(strFrame.size()), strFrame);

    // 5000 bytes arrive as chunks of at most 256 bytes, in order and complete.
    const std::string strStream = SerialPattern(5000);
    ASSERT_TRUE(pty.Write(strStream));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes().size() >= strStream.size(); }));
    EXPECT_EQ(fx.owner.ReceivedBytes(), strStream);
    for (const CQueueOwner::SMessage& message : fx.owner.messages)
    {
        EXPECT_EQ(message.nMsgId, kDataMsg);
        EXPECT_GE(message.wParam, 1u);
        EXPECT_LE(message.wParam, 256u);
    }

    EXPECT_TRUE(man.ClosePort(false));
    EXPECT_EQ(man.GetState(), PORT_STATE_CLOSED);
    EXPECT_EQ(man.GetStatusText(), "OffLine");
    EXPECT_FALSE(man.GetPort()->IsReaderRunning());
    EXPECT_FALSE(man.WriteString("x"));
}

TEST_F(SerialPortOnPty, ChunksQueuedBeforeACloseAreDropped)
{
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    ASSERT_TRUE(pty.Write("late bytes"));
    // Wait until the reader has queued them, without running the owner's queue.
    ASSERT_TRUE(WaitUntil([&] { return fx.owner.QueuedCount() > 0; }));
    man.ClosePort(false);
    fx.owner.PumpPending();
    EXPECT_EQ(fx.owner.ReceivedBytes(), "");
}

TEST(SerialPort, SecondOpenerFindsThePortInUse)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    SSerialFixture fx(pty.SlavePath());
    CPortMan first(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    CPortMan second(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    ASSERT_TRUE(first.OpenPort("COM5", nullptr, 256));
    // Also when this test runs as root, which the terminal's own exclusive flag lets through.
    EXPECT_FALSE(second.OpenPort("COM5", nullptr, 256));
    EXPECT_EQ(second.GetStatusText(), "Bad Config");
    EXPECT_EQ(second.GetPort()->GetErrorStringId(), IDS_PORT_IN_USE);
    // Once the first one has closed, the second one gets it.
    first.ClosePort(false);
    EXPECT_TRUE(second.OpenPort("COM5", nullptr, 256));
    second.ClosePort(false);
}

TEST_F(SerialPortOnPty, RefusedSettingsCloseAndUnlockTheDevice)
{
    man.m_dcb.ByteSize = 9;
    EXPECT_FALSE(man.OpenPort("COM5", nullptr, 256));
    EXPECT_EQ(man.GetPort()->GetErrorStringId(), IDS_PORT_PARAMS_UNSUPPORTED);
    EXPECT_FALSE(man.GetPort()->IsOpen());
    // Nothing stays locked: another manager opens the device at once.
    CPortMan other(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    EXPECT_TRUE(other.OpenPort("COM5", nullptr, 256));
    other.ClosePort(false);
}

TEST(SerialPort, OnlyCharacterDevicesOpen)
{
    const std::string strFile = testing::TempDir() + "/tq7_not_a_port";
    {
        FILE* f = fopen(strFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    SSerialFixture fx(strFile);
    CPortMan man(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    EXPECT_FALSE(man.OpenPort("COM5", nullptr, 256));
    EXPECT_EQ(man.GetPort()->GetErrorStringId(), IDS_PORT_OPEN_FAILED);
    unlink(strFile.c_str());
}

TEST(SerialPort, ClosingPurgesWhatWasNotRead)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CFakePortList list;
    list.Add("COM5", pty.SlavePath(), &CreateProbedPortCom);
    // No owner: no data target, so the reader leaves received bytes in the line.
    CPortMan man(list, nullptr, 0, 0, true, 0);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    const auto waiting = [&] { return static_cast<CProbedPortCom*>(man.GetPort())->BytesWaiting(); };
    ASSERT_TRUE(pty.Write("stale"));
    ASSERT_TRUE(WaitUntil([&] { return waiting() == 5; }));
    EXPECT_TRUE(man.GetPort()->PurgeRx());
    unsigned char buffer[16];
    EXPECT_EQ(man.GetPort()->ReadAvailable(buffer, sizeof buffer), 0);

    ASSERT_TRUE(pty.Write("older"));
    ASSERT_TRUE(WaitUntil([&] { return waiting() == 5; }));
    man.ClosePort(false);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    EXPECT_EQ(man.GetPort()->ReadAvailable(buffer, sizeof buffer), 0);
    ASSERT_TRUE(pty.Write("fresh"));
    ASSERT_TRUE(WaitUntil([&] { return waiting() == 5; }));
    ASSERT_EQ(man.GetPort()->ReadAvailable(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "fresh");
    man.ClosePort(false);
}

// Bytes the reader has not read yet wait in the line: they have not reached the owner either.
TEST(SerialPort, BytesWaitingInTheLineAreUndelivered)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CFakePortList list;
    list.Add("COM5", pty.SlavePath(), &CreateProbedPortCom);
    // No owner: no data target, so the reader leaves received bytes in the line.
    CPortMan man(list, nullptr, 0, 0, true, 0);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    EXPECT_FALSE(man.HasUndeliveredBytes());
    ASSERT_TRUE(pty.Write("waits"));
    ASSERT_TRUE(WaitUntil([&] { return static_cast<CProbedPortCom*>(man.GetPort())->BytesWaiting() == 5; }));
    EXPECT_TRUE(man.HasUndeliveredBytes());
    EXPECT_TRUE(man.GetPort()->PurgeRx());
    EXPECT_FALSE(man.HasUndeliveredBytes());
    man.ClosePort(false);
    EXPECT_FALSE(man.HasUndeliveredBytes());
}

TEST(SerialPort, UnpluggingClosesAndReportsRemovedOnce)
{
    CFakeDeviceEventHub hub;
    auto pPty = std::make_unique<CPseudoTerminal>();
    ASSERT_TRUE(pPty->IsValid());
    SSerialFixture fx(pPty->SlavePath());
    CPortMan man(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    ASSERT_TRUE(pPty->Write("last words"));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "last words"; }));

    // Another device going away only changes its own present flag.
    fx.list.Add("COM6", "/dev/ttyTQ7other", &CreatePortCom);
    hub.Remove("COM6");
    EXPECT_TRUE(WaitUntil([&] { return !fx.list.IsPresent("COM6"); }));
    EXPECT_TRUE(fx.list.IsPresent("COM5"));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);

    pPty->Close();
    // The frame passes the same removal on as well; the owner still hears of it once.
    hub.Remove("COM5");
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) > 0; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_REMOVED);
    EXPECT_EQ(man.GetStatusText(), "OffLine");
    EXPECT_FALSE(fx.list.IsPresent("COM5"));
    ASSERT_TRUE(WaitUntilDeviceChangesHandled(hub, fx.list));
    fx.owner.PumpPending();
    EXPECT_EQ(fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED), 1);
}

TEST(SerialPort, PluggingInAgainReopensWithTheSameSettings)
{
    // The list knows the device by a stable link, as udev's by-id links are; a re-plug moves the
    // link to the new device node.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("tq7_replug_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path link = dir / "ttyTQ7";
    CFakeDeviceEventHub hub;
    auto pPty = std::make_unique<CPseudoTerminal>();
    ASSERT_TRUE(pPty->IsValid());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pPty->SlavePath(), link);

    SSerialFixture fx(link.string());
    CPortMan man(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    man.m_dcb.BaudRate = 115200;
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));

    pPty->Close();
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) == 1; }));
    ASSERT_EQ(man.GetState(), PORT_STATE_REMOVED);

    pPty = std::make_unique<CPseudoTerminal>();
    ASSERT_TRUE(pPty->IsValid());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pPty->SlavePath(), link);
    hub.Arrive("COM5");
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REOPENED) == 1; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(man.GetStatusText(), "COM5   USB Serial Port");
    EXPECT_EQ(man.m_dcb.BaudRate, 115200u);
    ASSERT_TRUE(pPty->Write("back"));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "back"; }));

    // A port the user closed stays closed when its device comes back.
    man.ClosePort(false);
    hub.Arrive("COM5");
    ASSERT_TRUE(WaitUntilDeviceChangesHandled(hub, fx.list));
    fx.owner.PumpPending();
    EXPECT_EQ(man.GetState(), PORT_STATE_CLOSED);
    EXPECT_EQ(fx.owner.CountEvents(kEventMsg, PORT_EV_REOPENED), 1);
    std::filesystem::remove_all(dir);
}

// A device that comes back is not always free at once (another program may still hold it): the
// re-open keeps trying and gets the port as soon as it is free.
TEST(SerialPort, ReopenOnArrivalKeepsTryingWhileTheDeviceIsBusy)
{
    CFakeDeviceEventHub hub;
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    SSerialFixture fx(pty.SlavePath());
    fx.list.Add("COM5", pty.SlavePath(), &CreateCountingPortCom, "USB Serial Port");
    CPortMan man(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    hub.Remove("COM5");
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) == 1; }));

    CQueueOwner otherOwner;
    CPortMan holder(fx.list, &otherOwner, kEventMsg, kDataMsg, true, 0);
    ASSERT_TRUE(holder.OpenPort("COM5", nullptr, 256));
    const int nAttemptsBefore = g_nComOpenAttempts.load();
    hub.Arrive("COM5");
    // A few attempts refused while the other holder keeps the device.
    ASSERT_TRUE(WaitUntil([&] { return g_nComOpenAttempts.load() >= nAttemptsBefore + 3; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_REMOVED);
    holder.ClosePort(false);

    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REOPENED) == 1; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(man.GetStatusText(), "COM5   USB Serial Port");
    ASSERT_TRUE(pty.Write("free again"));
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes() == "free again"; }));
    man.ClosePort(false);
}

TEST(SerialPort, FailedSwitchToAnotherPortLeavesItPending)
{
    CPseudoTerminal ptyA;
    CPseudoTerminal ptyB;
    ASSERT_TRUE(ptyA.IsValid() && ptyB.IsValid());
    CFakePortList list;
    list.Add("COM5", ptyA.SlavePath(), &CreatePortCom);
    list.Add("COM6", ptyB.SlavePath(), &CreatePortCom);
    CQueueOwner owner;
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    CPortMan holder(list, &owner, kEventMsg, kDataMsg, true, 0);
    ASSERT_TRUE(holder.OpenPort("COM6", nullptr, 256));
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));

    EXPECT_FALSE(man.OpenPort("COM6", nullptr, 256)); // in use by the holder
    EXPECT_EQ(man.GetState(), PORT_STATE_PENDING);
    EXPECT_EQ(man.GetStatusText(), "Bad Config");
    // Pending, not open: asking for the port again really opens it once it is free.
    holder.ClosePort(false);
    EXPECT_TRUE(man.OpenPort("COM6", nullptr, 256));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);
    ASSERT_TRUE(man.WriteString("on COM6"));
    EXPECT_EQ(ptyB.Read(7), "on COM6");
    man.ClosePort(false);
}

TEST_F(SerialPortOnPty, FramesFromTwoThreadsNeverInterleave)
{
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    // Frames larger than the terminal's buffer, so every write has to wait for the far end.
    constexpr size_t kFrame = 9000;
    constexpr int kFramesPerThread = 8;
    auto writeFrames = [&](char cFill)
    {
        for (int i = 0; i < kFramesPerThread; ++i)
        {
            EXPECT_TRUE(man.WriteString(std::string(kFrame, cFill)));
        }
    };
    std::thread a(writeFrames, 'A');
    std::thread b(writeFrames, 'B');
    const std::string strAll = pty.Read(2 * kFramesPerThread * kFrame);
    a.join();
    b.join();
    ASSERT_EQ(strAll.size(), 2 * kFramesPerThread * kFrame);
    for (size_t nStart = 0; nStart < strAll.size(); nStart += kFrame)
    {
        EXPECT_EQ(strAll.substr(nStart, kFrame), std::string(kFrame, strAll[nStart]))
            << "frame at " << nStart;
    }
    man.ClosePort(false);
}

TEST(SerialPort, WithoutADeviceThreadRemovalRunsOnTheOwnersThread)
{
    CFakeDeviceEventHub hub;
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    SSerialFixture fx(pty.SlavePath());
    CPortMan man(fx.list, &fx.owner, kEventMsg, kDataMsg, false, 0);
    man.StartReading(nullptr, PORT_EV_REMOVED);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    hub.Remove("COM5");
    hub.WaitUntilDelivered();
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN); // queued for the owner, not yet handled
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) == 1; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_REMOVED);
}

TEST(SerialPort, OpeningAndClosingWhileDataStreamsAndDeviceEventsArrive)
{
    CFakeDeviceEventHub hub;
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    fcntl(pty.Fd(), F_SETFL, fcntl(pty.Fd(), F_GETFL) | O_NONBLOCK);
    SSerialFixture fx(pty.SlavePath());
    CPortMan man(fx.list, &fx.owner, kEventMsg, kDataMsg, true, 0);
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    // The far end keeps sending; stopped and joined also when an assertion ends the test early.
    struct SWriter
    {
        std::atomic<bool> bRunning{true};
        std::thread thread;
        ~SWriter()
        {
            bRunning = false;
            thread.join();
        }
    } writer;
    writer.thread = std::thread(
        [&]
        {
            const std::string strBlock(300, 'd');
            while (writer.bRunning.load())
            {
                pty.Write(strBlock);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    // The owner's thread opens, writes and closes while the device-change thread handles removals
    // and arrivals of the same port; nothing may hang, crash or deliver after a close.
    for (int i = 0; i < 30; ++i)
    {
        man.OpenPort("COM5", nullptr, 256);
        man.WriteString("ping");
        if (i % 3 == 0)
        {
            hub.Remove("COM5");
        }
        if (i % 3 == 1)
        {
            hub.Arrive("COM5");
        }
        fx.owner.PumpPending();
        if (i % 2 == 0)
        {
            man.ClosePort(false);
        }
    }
    // Once the device-change thread has handled what it was given, end on a known course: data
    // flows, one more removal reaches the owner, the user closes.
    ASSERT_TRUE(WaitUntilDeviceChangesHandled(hub, fx.list));
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    const size_t nBytes = fx.owner.ReceivedBytes().size();
    ASSERT_TRUE(fx.owner.PumpUntil([&] { return fx.owner.ReceivedBytes().size() > nBytes; }));
    const int nRemoved = fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED);
    hub.Remove("COM5");
    ASSERT_TRUE(
        fx.owner.PumpUntil([&] { return fx.owner.CountEvents(kEventMsg, PORT_EV_REMOVED) > nRemoved; }));
    man.ClosePort(false);
    fx.owner.PumpPending();
    const size_t nMessages = fx.owner.messages.size();
    // The reader has ended with the close; once the device-change thread has handled a marker
    // behind everything it was given, whatever it would still post is in the queue.
    ASSERT_TRUE(WaitUntilDeviceChangesHandled(hub, fx.list));
    fx.owner.PumpPending();
    EXPECT_EQ(fx.owner.messages.size(), nMessages); // closed: nothing more arrives
    EXPECT_EQ(man.GetState(), PORT_STATE_CLOSED);
}

} // namespace
