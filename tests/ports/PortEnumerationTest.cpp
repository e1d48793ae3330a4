/*
 * Drives the process-wide port list through RefreshPortList and checks what GetPortDetailArray
 * then holds. Most tests first shape a fake sysfs tree, refresh, and compare names, identities,
 * links and present flags; others feed in extra ports from the configuration or the environment. A
 * COM name is tied to a device identity kept in the alias store, so many tests change nodes or
 * sockets between two refreshes and expect names to stay. List, enumerator and environment
 * variables outlive a test, so whatever a test sets beyond the fixture's reach it must undo
 * itself.
 */
#include "PortListFixture.h"
#include "PseudoTerminal.h"
#include "ports/DeviceEventSource.h"
#include "ports/ExtraPortWatcher.h"
#include "ports/ExtraPorts.h"
#include "ports/PortAliasTable.h"
#include "ports/SysfsSerialScanner.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace
{
// Returns the display names in list order, so a comparison checks the numbering and the order as
// well as the texts.
std::vector<std::string> PortNames()
{
    std::vector<std::string> names;
    for (const auto& entry : GetPortDetailArray().GetEntries())
        names.push_back(entry.m_strDisplayName);
    return names;
}
} // namespace

using SysfsEnumeration = PortListFixture;

TEST_F(SysfsEnumeration, ListsSerialHardwareUnderStableNamesWithDescriptions)
{
    m_sysfs.AddVirtual("tty1");
    m_sysfs.AddVirtual("console");
    // Added out of order on purpose: ttyS10 comes before ttyS0 here but is listed after it, so COM
    // numbers do not follow the order of creation.
    m_sysfs.AddUart("ttyS10", 4);
    m_sysfs.AddUart("ttyS0", 4);
    m_sysfs.AddUart("ttyS1", 0); // a slot without a chip
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    m_sysfs.AddUsbSerial("ttyACM0", "1-3", "1234", "5678", "Tervik", "HB-USB3", "", "cdc_acm");

    RefreshPortList();
    // The two virtual terminals and the empty slot ttyS1 use up no number: the four remaining
    // devices get COM1 to COM4 without a gap.
    EXPECT_EQ(PortNames(), (std::vector<std::string>{
                               "COM1   Tervik USB sensor interface port", "COM2   Serial Port (ttyS0)",
                               "COM3   Serial Port (ttyS10)", "COM4   FT232R USB UART"}));
    // Lower case on purpose: lookup by port name ignores letter case.
    auto usb = GetPortDetailArray().FindEntry("com4");
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->m_strSymbolicLink, m_sysfs.Node("ttyUSB0"));
    EXPECT_EQ(usb->m_strIdentity, "usb:0403:6001:A1B2C3:00");
    EXPECT_EQ(usb->m_strFriendlyName, "FT232R USB UART (COM4)");
    EXPECT_EQ(usb->m_uKind, 0x222u);
    EXPECT_TRUE(usb->m_bPresent);
    // Without a serial number the socket is the identity; other devices go by their place.
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM1")->m_strIdentity,
              "usbpath:pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0");
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM2")->m_strIdentity,
              "path:platform/serial8250.ttyS0/tty/ttyS0");
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM2")->m_uKind, 0x60u);
    // The store maps the name to the identity, not to the device node; this is what lets a name
    // survive a change of node.
    EXPECT_EQ(m_pStore->Read(CPortAliasTable::kSection, "COM4"), "usb:0403:6001:A1B2C3:00");

    // Enumerating again adds nothing and leaves every entry present.
    RefreshPortList();
    ASSERT_EQ(GetPortDetailArray().GetCount(), 4);
    for (const auto& entry : GetPortDetailArray().GetEntries())
        EXPECT_TRUE(entry.m_bPresent) << entry.m_strDisplayName;
}

TEST_F(SysfsEnumeration, ReplugGivesTheSameNameAndTheNewDeviceNode)
{
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    m_sysfs.AddUsbSerial("ttyUSB1", "1-4", "0403", "6001", "FTDI", "FT232R USB UART", "Z9");
    RefreshPortList();
    // Everything below relies on serial A1B2C3 having become COM1 and Z9 COM2, hence the
    // assertion.
    ASSERT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM1"), m_sysfs.Node("ttyUSB0"));

    // Unplugged; the other adapter is unplugged too; the first comes back on another socket and
    // the kernel gives it the node the other one had. The arrival is resolved as the device
    // monitor does it (refresh, then look the node up), so the stale node of COM2 does not win.
    m_sysfs.RemoveTty("ttyUSB0");
    m_sysfs.RemoveTty("ttyUSB1");
    // The list still holds both entries after the unplugging, so they can be found by node and
    // flagged absent.
    MarkPortPresent(m_sysfs.Node("ttyUSB0"), false);
    MarkPortPresent(m_sysfs.Node("ttyUSB1"), false);
    m_sysfs.AddUsbSerial("ttyUSB1", "1-6", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = m_sysfs.Node("ttyUSB1");
    ASSERT_TRUE(ResolveDeviceEvent(arrival));
    EXPECT_EQ(arrival.strPortName, "COM1");
    MarkPortPresent(arrival.GetName(), true);

    auto entry = GetPortDetailArray().FindEntry("COM1");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->m_bPresent);
    EXPECT_EQ(entry->m_strSymbolicLink, m_sysfs.Node("ttyUSB1"));
    // Z9 is still unplugged. COM2 must stay absent although the node it last had, ttyUSB1, exists
    // again.
    EXPECT_FALSE(GetPortDetailArray().FindEntry("COM2")->m_bPresent);
    // The replugged adapter updates its old entry; a third entry would mean it was taken for a new
    // device.
    EXPECT_EQ(GetPortDetailArray().GetCount(), 2);

    // A new run with the same profile keeps both names.
    GetPortDetailArray().RemoveAll();
    // The list was emptied but the store was not, so this stands for a new start of the program
    // with a saved profile.
    GetPortEnumerator().SetAliasStore(m_pStore);
    // Z9 now sits on ttyUSB0, the node that got COM1 when the store was empty. Getting COM2 here
    // shows that the name comes from the stored identity and not from fresh numbering.
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "Z9");
    RefreshPortList();
    EXPECT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM2"), m_sysfs.Node("ttyUSB0"));
    EXPECT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM1"), m_sysfs.Node("ttyUSB1"));
}

TEST_F(SysfsEnumeration, PortsSharingOneDeviceGetNamesOfTheirOwn)
{
    // A four-port card behind one hardware device; a two-port adapter on one USB interface without
    // a serial number.
    for (const char* name : {"ttyS4", "ttyS5", "ttyS6", "ttyS7"})
        m_sysfs.AddUart(name, 4, "0000:03:00.0");
    // The last argument is the port number within the interface. It is the one thing besides the
    // node name that tells these two ports apart.
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "067b", "2303", "", "USB-Serial Controller", "", "pl2303", "0");
    m_sysfs.AddUsbSerial("ttyUSB1", "1-2", "067b", "2303", "", "USB-Serial Controller", "", "pl2303", "1");
    RefreshPortList();
    // The four card ports take COM1 to COM4 and the adapter COM5 and COM6. If the shared hardware
    // path alone were the identity, ports would collapse into one entry.
    ASSERT_EQ(GetPortDetailArray().GetCount(), 6);
    // Port 0 has the plain interface path as its identity, and only the second port carries a
    // suffix.
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM5")->m_strIdentity,
              "usbpath:pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0");
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM6")->m_strIdentity,
              "usbpath:pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0:port1");
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM6")->m_uKind, 0x422u);

    // Without a serial number the adapter keeps its names while it stays in its socket, even when
    // the kernel numbers its ports differently after plugging it in again.
    m_sysfs.RemoveTty("ttyUSB0");
    m_sysfs.RemoveTty("ttyUSB1");
    // Port 0 now has the higher node number and port 1 the lower, so naming by node order would
    // swap COM5 and COM6.
    m_sysfs.AddUsbSerial("ttyUSB3", "1-2", "067b", "2303", "", "USB-Serial Controller", "", "pl2303", "0");
    m_sysfs.AddUsbSerial("ttyUSB2", "1-2", "067b", "2303", "", "USB-Serial Controller", "", "pl2303", "1");
    RefreshPortList();
    EXPECT_EQ(GetPortDetailArray().GetCount(), 6);
    EXPECT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM5"), m_sysfs.Node("ttyUSB3"));
    EXPECT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM6"), m_sysfs.Node("ttyUSB2"));
}

TEST_F(SysfsEnumeration, EnsureAndMarkPresentRefreshOnlyForUnknownNames)
{
    // The tree is empty, so even a refresh finds nothing, and asking for a name must not create an
    // entry for it.
    EnsurePortListed("COM1");
    EXPECT_EQ(GetPortDetailArray().GetCount(), 0);
    m_sysfs.AddUart("ttyS0", 4);
    EnsurePortListed("COM1");
    EXPECT_EQ(GetPortDetailArray().GetCount(), 1);

    MarkPortPresent("COM1", false);
    EXPECT_FALSE(GetPortDetailArray().FindEntry("COM1")->m_bPresent);
    // Serves as a probe: any refresh from here on would list ttyS1 and raise the count to 2.
    m_sysfs.AddUart("ttyS1", 4);
    MarkPortPresent("COM1", true); // known: no refresh
    EXPECT_EQ(GetPortDetailArray().GetCount(), 1);
    EXPECT_TRUE(GetPortDetailArray().FindEntry("COM1")->m_bPresent);
    MarkPortPresent("COM2", false); // unknown on removal: nothing listed, nothing changed
    EXPECT_EQ(GetPortDetailArray().GetCount(), 1);
}

TEST_F(SysfsEnumeration, AMissingSysfsTreeListsNothingAndSaysSo)
{
    std::filesystem::remove_all(m_sysfs.Sys());
    RefreshPortList();
    EXPECT_EQ(GetPortDetailArray().GetCount(), 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("could not be listed"), std::string::npos);
}

TEST(ExtraPorts, ParsesPathsAndDescriptions)
{
    // Items are split at semicolons and trimmed, and each splits at its first equals sign, so
    // "/tmp/a=b=c" gives path "/tmp/a" and description "b=c". Empty items and items without a path
    // are dropped. An empty or absent description is replaced by the path, as "/dev/pts/5=" shows.
    const struct
    {
        const char* text;
        std::vector<std::pair<std::string, std::string>> ports;
    } cases[] = {
        {"", {}},
        {"/dev/pts/3", {{"/dev/pts/3", "/dev/pts/3"}}},
        {"/tmp/sim0=Tervik USB sensor interface port;/tmp/bridge = Lantronix CPR Port ",
         {{"/tmp/sim0", "Tervik USB sensor interface port"}, {"/tmp/bridge", "Lantronix CPR Port"}}},
        {";; /dev/pts/4 ;=only a description;/dev/pts/5=",
         {{"/dev/pts/4", "/dev/pts/4"}, {"/dev/pts/5", "/dev/pts/5"}}},
        {"/tmp/a=b=c", {{"/tmp/a", "b=c"}}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> parsed;
        for (const auto& port : ParseExtraPorts(c.text))
            parsed.emplace_back(port.strPath, port.strDescription);
        EXPECT_EQ(parsed, c.ports) << c.text;
    }
}

using ExtraPortEnumeration = PortListFixture;

TEST_F(ExtraPortEnumeration, AcceptsCharacterDevicesOnlyAndTellsWhyOthersAreIgnored)
{
    CPseudoTerminal simulator;
    CPseudoTerminal bridge;
    ASSERT_FALSE(simulator.SlavePath().empty());
    const std::string regular = m_sysfs.DevRoot() + "/regular-file";
    std::ofstream(regular) << "not a device";
    const std::string missing = m_sysfs.DevRoot() + "/missing";
    m_sysfs.AddUart("ttyS0", 4);

    // Two usable terminals surround three unusable paths: a regular file, a missing one and a
    // directory. The usable ones keep their configured order after the hardware port, and the
    // rejected ones take no COM number.
    Configure(simulator.SlavePath() + "=Tervik USB sensor interface port;" + regular + ";" + missing + ";" +
              m_sysfs.DevRoot() + ";" + bridge.SlavePath() + "=Lantronix CPR Port");
    RefreshPortList();
    EXPECT_EQ(PortNames(), (std::vector<std::string>{"COM1   Serial Port (ttyS0)",
                                                     "COM2   Tervik USB sensor interface port",
                                                     "COM3   Lantronix CPR Port"}));
    EXPECT_EQ(GetPortDetailArray().GetSymbolicLinkOf("COM2"), simulator.SlavePath());
    // An extra port has no hardware identity, so its path serves as one, and its name stays with
    // that path.
    EXPECT_EQ(GetPortDetailArray().FindEntry("COM3")->m_strIdentity, "node:" + bridge.SlavePath());

    const auto log = Log();
    // Asserted because the lines below index the log; messages come in the order of the configured
    // paths.
    ASSERT_EQ(log.size(), 3u);
    const std::string later = "; it is listed once it is a character device";
    EXPECT_EQ(log[0], "TQ7_EXTRA_PORTS: " + regular + " not listed for now (not a character device)" + later);
    EXPECT_NE(log[1].find(missing + " not listed for now (No such file or directory)" + later),
              std::string::npos);
    EXPECT_EQ(log[2], "TQ7_EXTRA_PORTS: " + m_sysfs.DevRoot() +
                          " not listed for now (not a character device)" + later);

    // A standing problem is told once, not at every enumeration.
    RefreshPortList();
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(ExtraPortEnumeration, ReadsTheEnvironmentWhenNotConfigured)
{
    CPseudoTerminal simulator;
    ASSERT_FALSE(simulator.SlavePath().empty());
    // Built by hand because the fixture's Configure always sets optExtraPorts, and a set value,
    // even an empty one, keeps the environment from being read.
    SPortEnumConfig config;
    config.eScan = EPortScan::Sysfs;
    config.strSysRoot = m_sysfs.SysRoot();
    GetPortEnumerator().Configure(config);
    // Set after Configure and before the refresh, so the test also requires the variable to be
    // read no earlier than the enumeration.
    setenv(kExtraPortsVariable, (simulator.SlavePath() + "=Simulated sensor").c_str(), 1);
    RefreshPortList();
    // The environment belongs to the whole process, so the variable must not reach later tests.
    unsetenv(kExtraPortsVariable);
    EXPECT_EQ(PortNames(), (std::vector<std::string>{"COM1   Simulated sensor"}));
}

// Tests and tools that bring their own pseudo-terminals turn the machine's devices off: the serial
// devices, the HID and USB sources and udev's monitor. Unset or "0", the machine's ports are
// listed as before.
TEST_F(ExtraPortEnumeration, OnlyTheExtraPortsWhenTheMachinesOwnAreTurnedOff)
{
    CPseudoTerminal simulator;
    ASSERT_FALSE(simulator.SlavePath().empty());
    m_sysfs.AddUart("ttyS0", 4);
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    Configure(simulator.SlavePath() + "=Tervik USB sensor interface port");
    int sourceCalls = 0;
    // Adds no entry and only counts its calls. HID and bulk share the counter, so one full refresh
    // gives 2.
    auto source = [&sourceCalls](CPortDetailArray&)
    {
        ++sourceCalls;
        return true;
    };
    GetPortEnumerator().SetHidSource(source);
    GetPortEnumerator().SetBulkSource(source);

    struct SCase
    {
        const char* value; // null: unset
        bool onlyExtra;
    };
    for (const SCase& c :
         {SCase{"1", true}, SCase{"yes", true}, SCase{"0", false}, SCase{"", false}, SCase{nullptr, false}})
    {
        const std::string name = c.value ? std::string("\"") + c.value + "\"" : "unset";
        if (c.value)
            setenv(kOnlyExtraPortsVariable, c.value, 1);
        else
            unsetenv(kOnlyExtraPortsVariable);
        // Entries outlive a refresh that no longer finds them, so without this a case would see
        // the ports of the one before.
        GetPortDetailArray().RemoveAll();
        sourceCalls = 0;
        RefreshPortList();
        // Must run while the variable is still set, as the kind of source created depends on it.
        auto events = CreateDeviceEventSource();
        unsetenv(kOnlyExtraPortsVariable);

        std::vector<std::string> links;
        for (const auto& entry : GetPortDetailArray().GetEntries())
            links.push_back(entry.m_strSymbolicLink);
        // Sorted on both sides, since only the set of listed ports matters here and not their
        // numbering.
        std::sort(links.begin(), links.end());
        if (c.onlyExtra)
        {
            EXPECT_EQ(links, std::vector<std::string>{simulator.SlavePath()}) << name;
            EXPECT_EQ(sourceCalls, 0) << name;
            EXPECT_NE(dynamic_cast<CExtraPortWatcher*>(events.get()), nullptr) << name;
        }
        else
        {
            std::vector<std::string> all{m_sysfs.Node("ttyS0"), m_sysfs.Node("ttyUSB0"),
                                         simulator.SlavePath()};
            std::sort(all.begin(), all.end());
            EXPECT_EQ(links, all) << name;
            EXPECT_EQ(sourceCalls, 2) << name;
            EXPECT_NE(dynamic_cast<CCombinedDeviceSource*>(events.get()), nullptr) << name;
        }
    }
    // The lambda refers to a local counter while the enumerator lives on, so both sources have to
    // be emptied before the test returns.
    GetPortEnumerator().SetHidSource({});
    GetPortEnumerator().SetBulkSource({});
}

// Device-event threads enumerate and flip present flags while the user-interface thread looks
// names up; run under ThreadSanitizer this shows the list's locking.
TEST_F(SysfsEnumeration, LookupsRunSafelyBesideEnumerationOnOtherThreads)
{
    m_sysfs.AddUart("ttyS0", 4);
    m_sysfs.AddUsbSerial("ttyUSB0", "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    // Lists COM1 and COM2 before the threads start, so every lookup of them below must succeed.
    RefreshPortList();
    std::atomic<bool> stop{false};
    std::vector<std::thread> deviceThreads;
    for (int t = 0; t < 2; ++t)
        deviceThreads.emplace_back(
            [&stop, t]
            {
                for (int i = 0; i < 100 && !stop; ++i)
                {
                    RefreshPortList();
                    // One thread flips a listed port and the other names a node that is never
                    // listed, so both the known and the unknown path run beside the lookups.
                    MarkPortPresent(t == 0 ? "COM2" : "/dev/none", i % 2 == 0);
                }
            });
    int found = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Cycles through three names in two spellings: i = 0 gives "Com1", 1 gives "com2", 2 gives
        // "Com3". In 300 rounds each number is asked for 100 times, hence the 200 hits.
        const std::string spelling = (i % 2 ? "com" : "Com") + std::to_string(i % 3 + 1);
        found += GetPortDetailArray().FindEntry(spelling) ? 1 : 0;
        EXPECT_TRUE(GetPortDetailArray().IsSameEntry("COM1", m_sysfs.Node("ttyS0")));
        // An upper bound only, because the present flag of COM2 keeps changing meanwhile.
        EXPECT_LE(GetOfferedPortNames().size(), 2u);
    }
    // Ends the workers early if they are still running; they must be joined before the captured
    // flag goes out of scope.
    stop = true;
    for (auto& thread : deviceThreads)
        thread.join();
    EXPECT_EQ(found, 200); // COM1 and COM2 always, COM3 never
    EXPECT_EQ(GetPortDetailArray().GetCount(), 2);
}
