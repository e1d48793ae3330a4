// The process-wide port list with real port managers: a port listed through TQ7_EXTRA_PORTS opens
// as its "COM<n>", and a manager follows it through the device-event source when it is unplugged
// and plugged in again.
#include "PortListFixture.h"
#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/FakeDeviceEventSource.h"
#include "ports/PortMan.h"
#include "ports/ProcessPortList.h"

#include <filesystem>

namespace
{
constexpr unsigned int kEventMsg = 2200;
constexpr unsigned int kDataMsg = 2000;
} // namespace

using PortListWithManager = PortListFixture;

TEST_F(PortListWithManager, ExtraPortOpensByItsComNameAndIsFollowedThroughReplugging)
{
    // The simulator keeps a stable link to its pseudo-terminal, which moves when it starts again.
    const std::string link = m_sysfs.DevRoot() + "/tq7-sim0";
    auto pty = std::make_unique<CPseudoTerminal>();
    ASSERT_TRUE(pty->IsValid());
    std::filesystem::create_symlink(pty->SlavePath(), link);
    Configure(link + "=Tervik USB sensor interface port");

    CFakeDeviceEventHub hub;
    CQueueOwner owner{kDataMsg};
    CPortMan man(GetProcessPortList(), &owner, kEventMsg, kDataMsg, true, 0);
    auto events = CreateDeviceEventSource();
    ASSERT_TRUE(events->Start([&man](const SDeviceEvent& event)
                              { man.QueueDeviceChange(event.GetName(), event.bArrival); }));
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    man.m_dcb.BaudRate = 230400;

    ASSERT_TRUE(man.OpenPort("com1", nullptr, 256));
    EXPECT_EQ(man.GetStatusText(), "COM1   Tervik USB sensor interface port");
    EXPECT_TRUE(man.GetPort()->IsSerial());
    ASSERT_TRUE(pty->Write("hello"));
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.ReceivedBytes() == "hello"; }));

    // Unplugged: the simulator goes away and the monitor reports the removal.
    pty->Close();
    std::filesystem::remove(link);
    hub.Broadcast({false, link, "", ""}, true);
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.CountEvents(kEventMsg, PORT_EV_REMOVED) >= 1; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_REMOVED);
    EXPECT_FALSE(GetPortDetailArray().FindEntry("COM1")->m_bPresent);

    // Plugged in again: a new pseudo-terminal behind the same link, announced by its node.
    pty = std::make_unique<CPseudoTerminal>();
    ASSERT_TRUE(pty->IsValid());
    std::filesystem::create_symlink(pty->SlavePath(), link);
    hub.Broadcast({true, link, "", ""}, true);
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.CountEvents(kEventMsg, PORT_EV_REOPENED) == 1; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);
    EXPECT_EQ(man.GetStatusText(), "COM1   Tervik USB sensor interface port");
    EXPECT_TRUE(GetPortDetailArray().FindEntry("COM1")->m_bPresent);
    ASSERT_TRUE(pty->Write("again"));
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.ReceivedBytes() == "helloagain"; }));
    EXPECT_EQ(owner.CountEvents(kEventMsg, PORT_EV_REMOVED), 1);

    events->Stop();
    man.ClosePort(false);
}

TEST_F(PortListWithManager, UnknownNamesGetThePlainPortThatOpensNothing)
{
    IPortList& list = GetProcessPortList();
    EXPECT_EQ(list.GetFactory("COM42"), &CreatePortDefault);
    CQueueOwner owner{kDataMsg};
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    EXPECT_FALSE(man.OpenPort("COM42", nullptr, 256));
    EXPECT_EQ(man.GetStatusText(), "Bad Config");
}
