// The process-wide port list with real port managers: a port listed through TQ7_EXTRA_PORTS opens
// as its "COM<n>", and a manager follows it through the device-event source when it is unplugged
// and plugged in again.
#include "FakeDeviceEventSource.h"
#include "PortListFixture.h"
#include "PortTestSupport.h"
#include "PseudoTerminal.h"
#include "ports/PortMan.h"
#include "ports/ProcessPortList.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{

// A USB adapter of the prepared sysfs tree whose device node leads to a pseudo-terminal, so the
// port opens; unplugging closes the pseudo-terminal and removes node and sysfs entry.
struct SAdapter
{
    SAdapter(const CFakeSysfs& sysfs, const std::string& name, const std::string& usbPath,
             const std::string& serial)
        : sysfs(sysfs), name(name)
    {
        sysfs.AddUsbSerial(name, usbPath, "0403", "6001", "FTDI", "FT232R USB UART", serial);
        std::filesystem::create_symlink(pty.SlavePath(), sysfs.Node(name));
    }
    void Unplug()
    {
        pty.Close();
        std::filesystem::remove(sysfs.Node(name));
        sysfs.RemoveTty(name);
    }
    const CFakeSysfs& sysfs;
    std::string name;
    CPseudoTerminal pty;
};

// The process-wide list as a manager sees it, counting the arrivals the manager has handled (it
// marks each in the list first), so a test can wait until one has been dealt with.
class CWatchedPortList : public IPortList
{
public:
    void RefreshPortList() override { m_rList.RefreshPortList(); }
    void EnsurePortListed(const std::string& strName) override { m_rList.EnsurePortListed(strName); }
    std::string GetDisplayNameOf(const std::string& strName) override
    {
        return m_rList.GetDisplayNameOf(strName);
    }
    std::string GetSymbolicLinkOf(const std::string& strName) override
    {
        return m_rList.GetSymbolicLinkOf(strName);
    }
    bool IsSameEntry(const std::string& strName1, const std::string& strName2) override
    {
        return m_rList.IsSameEntry(strName1, strName2);
    }
    PortFactory GetFactory(const std::string& strName) override { return m_rList.GetFactory(strName); }
    void MarkPortPresent(const std::string& strName, bool bPresent) override
    {
        m_rList.MarkPortPresent(strName, bPresent);
        if (bPresent)
            ++m_nArrivals;
    }

    int ArrivalsHandled() const { return m_nArrivals.load(); }

private:
    IPortList& m_rList = GetProcessPortList();
    std::atomic<int> m_nArrivals{0};
};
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
    CWatchedPortList list;
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    ASSERT_EQ(hub.GetSourceCount(true), 1); // the manager follows its device through a fake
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

// Two identical adapters are unplugged and plugged in again the other way round, so each comes
// back under the device node the other had. A manager follows its own adapter (its COM name), not
// the node it had opened before.
TEST_F(PortListWithManager, ManagerFollowsItsAdapterWhenTheNodesAreSwapped)
{
    auto first = std::make_unique<SAdapter>(m_sysfs, "ttyUSB0", "1-2", "A1");
    auto second = std::make_unique<SAdapter>(m_sysfs, "ttyUSB1", "1-4", "B2");

    CFakeDeviceEventHub hub;
    CQueueOwner owner{kDataMsg};
    CWatchedPortList list;
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    ASSERT_EQ(hub.GetSourceCount(true), 1); // the manager follows its device through a fake
    man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    ASSERT_TRUE(man.OpenPort("COM1", nullptr, 256));
    ASSERT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM2"), m_sysfs.Node("ttyUSB1"));

    first->Unplug();
    second->Unplug();
    hub.Broadcast({false, m_sysfs.Node("ttyUSB0"), "", ""}, true);
    hub.Broadcast({false, m_sysfs.Node("ttyUSB1"), "", ""}, true);
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.CountEvents(kEventMsg, PORT_EV_REMOVED) == 1; }));

    // The second adapter comes back first, under the first one's node: not this manager's device.
    second = std::make_unique<SAdapter>(m_sysfs, "ttyUSB0", "1-4", "B2");
    hub.Broadcast({true, m_sysfs.Node("ttyUSB0"), "", ""}, true);
    ASSERT_TRUE(WaitUntil([&] { return list.ArrivalsHandled() == 1; }));
    owner.PumpPending();
    EXPECT_EQ(man.GetState(), PORT_STATE_REMOVED);
    EXPECT_EQ(owner.CountEvents(kEventMsg, PORT_EV_REOPENED), 0);
    EXPECT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM2"), m_sysfs.Node("ttyUSB0"));

    // Its own adapter comes back under the other node: re-opened there.
    first = std::make_unique<SAdapter>(m_sysfs, "ttyUSB1", "1-2", "A1");
    hub.Broadcast({true, m_sysfs.Node("ttyUSB1"), "", ""}, true);
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.CountEvents(kEventMsg, PORT_EV_REOPENED) == 1; }));
    EXPECT_EQ(man.GetState(), PORT_STATE_OPEN);
    ASSERT_TRUE(first->pty.Write("mine"));
    ASSERT_TRUE(second->pty.Write("other"));
    ASSERT_TRUE(owner.PumpUntil([&] { return owner.ReceivedBytes() == "mine"; }));

    man.ClosePort(false);
}
