// How often the manager tries to open a port: many times after the device came back, once
// otherwise.
#include <gtest/gtest.h>

#include <atomic>

#include "PortTestSupport.h"
#include "ports/PortMan.h"

namespace
{
std::atomic<int> g_nOpenAttempts{0};
std::atomic<bool> g_bDeviceAnswers{true};

// A device that opens while g_bDeviceAnswers holds and counts every attempt.
class CCountingPort : public CPort
{
public:
    using CPort::CPort;
    ~CCountingPort() override { CCountingPort::Close(false); }
    bool Open(const std::string&, const SDcb&, CPortDataTarget*, unsigned int, CPortEventTarget*,
              uint32_t) override
    {
        ++g_nOpenAttempts;
        if (!g_bDeviceAnswers.load())
        {
            return false;
        }
        m_fdDevice = 1000; // open; the plain reader pass never touches the handle
        return true;
    }
    bool Close(bool) override
    {
        StopReader(true);
        m_fdDevice = -1;
        return true;
    }
};

std::unique_ptr<CPort> CreateCountingPort(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CCountingPort>(&manager, byOption);
}
} // namespace

TEST(ReopenAttempts, AfterAReopenOnArrivalAFailedOpenTriesOnce)
{
    g_bDeviceAnswers = true;
    CFakePortList list;
    list.Add("COM5", "/dev/fake-a", &CreateCountingPort);
    list.Add("COM6", "/dev/fake-b", &CreateCountingPort);
    CPortMan man(list, nullptr, 0, 0, false, 0);
    ASSERT_TRUE(man.OpenPort("COM5", nullptr, 256));
    ASSERT_EQ(man.OnDeviceArrivalRemoval("COM5", false), -1);
    ASSERT_EQ(man.GetState(), PORT_STATE_REMOVED);
    ASSERT_EQ(man.OnDeviceArrivalRemoval("COM5", true), 1);
    ASSERT_EQ(man.GetState(), PORT_STATE_OPEN);

    // Switching to a port that does not answer leaves the manager pending after one attempt:
    // the retries belong to the arrival only.
    g_bDeviceAnswers = false;
    g_nOpenAttempts = 0;
    EXPECT_FALSE(man.OpenPort("COM6", nullptr, 256));
    EXPECT_EQ(g_nOpenAttempts.load(), 1);
    EXPECT_EQ(man.GetState(), PORT_STATE_PENDING);
    g_nOpenAttempts = 0;
    EXPECT_FALSE(man.Reopen(true));
    EXPECT_EQ(g_nOpenAttempts.load(), 1);
}
