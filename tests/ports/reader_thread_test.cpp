// The reader thread of a manager: passes on request, and a pass that fails with an error.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "PortTestSupport.h"
#include "ports/Port.h"
#include "ports/ThreadMan.h"

namespace
{

// A port whose device is an eventfd and whose first pass fails with an error.
class CFailingOncePort : public CPort
{
public:
    CFailingOncePort() : CPort(nullptr, 0) { m_fdDevice = eventfd(0, EFD_CLOEXEC); }
    ~CFailingOncePort() override
    {
        StopReader(true);
        close(m_fdDevice.exchange(-1));
    }
    std::atomic<int> nPasses{0};

protected:
    int ReaderRun() override
    {
        if (nPasses.fetch_add(1) == 0)
        {
            throw std::runtime_error("device failed");
        }
        // Later passes run until they are asked to stop.
        while (!m_stop.IsRequested())
        {
            usleep(1000);
        }
        return 0;
    }
};

} // namespace

TEST(ReaderThread, AFailedPassDoesNotStrandTheNextStart)
{
    CFailingOncePort port;
    CThreadMan threadMan;
    port.SetThreadMan(&threadMan);
    threadMan.SetPort(&port);

    EXPECT_TRUE(port.StartReader(nullptr, 256, nullptr, 0)); // the pass throws; its thread ends
    ASSERT_TRUE(WaitUntil([&] { return !port.IsReaderRunning(); }));

    // The next start gets a new thread instead of waiting for one that has gone. StartReader
    // returns once the pass has begun; its body may not have run yet.
    EXPECT_TRUE(port.StartReader(nullptr, 256, nullptr, 0));
    EXPECT_TRUE(port.IsReaderRunning());
    EXPECT_TRUE(WaitUntil([&] { return port.nPasses.load() == 2; }));
    EXPECT_TRUE(port.StopReader(true));
    EXPECT_FALSE(port.IsReaderRunning());
    threadMan.SetPort(nullptr);
}

TEST(ReaderThread, NoPassWithoutPortOrOnAClosedPort)
{
    CThreadMan threadMan;
    EXPECT_FALSE(threadMan.StartPass()); // no port set

    CPort port(nullptr, 0); // never open
    port.SetThreadMan(&threadMan);
    threadMan.SetPort(&port);
    EXPECT_TRUE(port.StartReader(nullptr, 128, nullptr, 0x30000000));
    EXPECT_FALSE(port.IsReaderRunning());
    EXPECT_EQ(port.GetChunkSize(), 128u);
    EXPECT_EQ(port.GetEventMask(), 0x30000000u);
    EXPECT_TRUE(port.StopReader(false));
    threadMan.SetPort(nullptr);
}

namespace
{
// A port whose passes end by themselves at once, as when the device hangs up right away.
class CEndingPort : public CPort
{
public:
    CEndingPort() : CPort(nullptr, 0) { m_fdDevice = eventfd(0, EFD_CLOEXEC); }
    ~CEndingPort() override { close(m_fdDevice.exchange(-1)); }

protected:
    int ReaderRun() override { return 0; }
};
} // namespace

// Once a pass is seen to have ended, the reader thread no longer touches the port, so the owner may
// destroy it at once. Many short rounds give the sanitizers a chance to catch a late touch.
TEST(ReaderThread, APortWhosePassHasEndedCanBeDestroyedAtOnce)
{
    CThreadMan threadMan;
    for (int i = 0; i < 300; ++i)
    {
        auto pPort = std::make_unique<CEndingPort>();
        pPort->SetThreadMan(&threadMan);
        threadMan.SetPort(pPort.get());
        EXPECT_TRUE(pPort->StartReader(nullptr, 256, nullptr, 0));
        if (i % 2 == 0)
        {
            while (pPort->IsReaderRunning())
            {
                std::this_thread::yield();
            }
        }
        else
        {
            pPort->StopReader(true); // returns when the pass has ended
        }
        threadMan.SetPort(nullptr);
        pPort.reset();
    }
}
