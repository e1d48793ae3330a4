/*
 * Checks the list of known ports: finding an entry by its various names, following a device that
 * leaves and returns, and choosing which ports to offer. The tests build entries with one helper,
 * add them to a list and read them back through its lookups. The string history is covered here as
 * well, because it supplies the hidden names that filter the offered ports. A separate test covers
 * its own numbering and saving.
 */
#include "ports/PortDetailArray.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/StringHistory.h"

#include <gtest/gtest.h>

namespace
{
// Serves as a recognizable value: the tests compare its address with what GetFactory returns.
std::unique_ptr<CPort> FakeFactory(CPortMan& manager, uint8_t option)
{
    return CreatePortDefault(manager, option);
}

// Derives the names a port can be found by from three texts. For COM7 and "USB Serial Port", the
// friendly name becomes "USB Serial Port (COM7)". The identity is left at its default, so a test
// that needs a different device under the same port name has to set it.
CPortDetailsEx SerialEntry(const std::string& portName, const std::string& description,
                           const std::string& node)
{
    CPortDetailsEx entry;
    entry.m_strPortName = portName;
    entry.m_strDescription = description;
    entry.m_strFriendlyName = description + " (" + portName + ")";
    entry.m_strSymbolicLink = node;
    entry.m_strDevicePath = "/sys/devices/x/" + portName;
    // A nonzero kind is needed for the port to be offered; the test of offered ports clears it on
    // one entry.
    entry.m_uKind = 0x222;
    entry.m_pfnFactory = &FakeFactory;
    return entry;
}
} // namespace

TEST(PortDetailArray, FindsAPortByEveryAcceptedName)
{
    CPortDetailArray list;
    list.AddPort(SerialEntry("COM7", "USB Serial Port", "/dev/ttyUSB0"));
    list.AddPort(SerialEntry("COM12", "Tervik USB sensor interface port", "/dev/ttyACM0"));

    // The port name may be followed by a colon, or by a blank or tab and any text, which need not
    // match the description. Nodes, friendly names and device paths are matched whole.
    const char* com7Names[] = {"COM7",
                               "com7",
                               "COM7:",
                               "com7:",
                               "Com7",
                               "COM7   USB Serial Port",
                               "COM7 anything after a blank",
                               "COM7\tafter a tab",
                               "/dev/ttyUSB0",
                               "/DEV/TTYUSB0",
                               "USB Serial Port (COM7)",
                               "/sys/devices/x/COM7"};
    for (const char* name : com7Names)
    {
        auto entry = list.FindEntry(name);
        ASSERT_TRUE(entry) << name;
        EXPECT_EQ(entry->m_strPortName, "COM7") << name;
    }
    // None of these may match by a shared beginning or ending: COM71 is not COM7, and a node needs
    // its full path.
    for (const char* name : {"COM1", "COM71", "COM", "", "ttyUSB0"})
        EXPECT_FALSE(list.FindEntry(name)) << name;

    // The display name is the port name, three blanks and the description, whatever spelling was
    // used to ask.
    EXPECT_EQ(list.GetDisplayNameOf("com7"), "COM7   USB Serial Port");
    EXPECT_EQ(list.GetSymbolicLinkOf("COM12:"), "/dev/ttyACM0");
    EXPECT_EQ(list.GetDisplayNameOf("COM99"), "COM99"); // unknown: the name itself
    EXPECT_EQ(list.GetSymbolicLinkOf("COM99"), "COM99");
    EXPECT_EQ(list.GetFactory("COM7"), &FakeFactory);
    EXPECT_EQ(list.GetFactory("COM99"), nullptr);
}

TEST(PortDetailArray, SameEntryAndPresentFlags)
{
    CPortDetailArray list;
    list.AddPort(SerialEntry("COM7", "USB Serial Port", "/dev/ttyUSB0"));
    list.AddPort(SerialEntry("COM8", "USB Serial Port", "/dev/ttyUSB1"));
    EXPECT_TRUE(list.IsSameEntry("COM7", "/dev/ttyUSB0"));
    // Both names are resolved to entries first, so different spellings of one port compare as the
    // same.
    EXPECT_TRUE(list.IsSameEntry("com7:", "COM7   USB Serial Port"));
    EXPECT_FALSE(list.IsSameEntry("COM7", "COM8"));
    EXPECT_FALSE(list.IsSameEntry("COM7", "COM9"));
    EXPECT_TRUE(list.IsSameEntry("COM9", "COM10")); // two unknown names count as the same

    EXPECT_TRUE(list.FindEntry("COM8")->m_bPresent);
    // Any accepted name will do, here the node. The result tells whether an entry was found.
    EXPECT_TRUE(list.SetPresent("/dev/ttyUSB1", false));
    EXPECT_FALSE(list.FindEntry("COM8")->m_bPresent);
    EXPECT_FALSE(list.SetPresent("COM9", true));
}

TEST(PortDetailArray, AddingAKnownPortAgainMarksItPresentAndFollowsANewDeviceNode)
{
    CPortDetailArray list;
    list.AddPort(SerialEntry("COM7", "USB Serial Port", "/dev/ttyUSB0"));
    // Marking a port absent keeps its entry, which is what lets the next call refresh it rather
    // than add another.
    list.SetPresent("COM7", false);

    // The same adapter came back, but the kernel gave it another node.
    list.AddOrRefreshPort(SerialEntry("COM7", "USB Serial Port", "/dev/ttyUSB3"));
    ASSERT_EQ(list.GetCount(), 1);
    auto entry = list.FindEntry("COM7");
    EXPECT_TRUE(entry->m_bPresent);
    EXPECT_EQ(entry->m_strSymbolicLink, "/dev/ttyUSB3");
    // The lookup by node must follow the change as well, not just the stored field.
    EXPECT_EQ(list.FindEntry("/dev/ttyUSB3")->m_strPortName, "COM7");

    // AddPort of an entry with the same display name keeps one entry too.
    list.SetPresent("COM7", false);
    list.AddPort(SerialEntry("COM7", "USB Serial Port", "/dev/ttyUSB4"));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.FindEntry("COM7")->m_bPresent);
    EXPECT_EQ(list.GetSymbolicLinkOf("COM7"), "/dev/ttyUSB4");

    // The number was handed over to another device (full alias table): a new entry owns the name.
    auto other = SerialEntry("COM7", "Simulated sensor", "/dev/pts/9");
    // The differing identity tells the list that this is another device, not COM7 coming back.
    other.m_strIdentity = "node:/dev/pts/9";
    list.AddOrRefreshPort(other);
    // The old entry stays in the list, but lookups by COM7 must now lead to the new one.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetDisplayNameOf("COM7"), "COM7   Simulated sensor");
    EXPECT_EQ(list.GetSymbolicLinkOf("COM7"), "/dev/pts/9");
}

TEST(PortDetailArray, OffersPresentPortsOfAKindThatAreNotHidden)
{
    CPortDetailArray list;
    list.AddPort(SerialEntry("COM1", "Serial Port (ttyS0)", "/dev/ttyS0"));
    list.AddPort(SerialEntry("COM2", "USB Serial Port", "/dev/ttyUSB0"));
    auto kindless = SerialEntry("COM3", "Modem", "/dev/ttyACM0");
    // COM3 is present and not hidden, so its missing kind alone keeps it from being offered.
    kindless.m_uKind = 0;
    list.AddPort(kindless);
    list.AddPort(SerialEntry("COM4", "Tervik USB sensor interface port", "/dev/ttyACM1"));
    list.SetPresent("COM2", false);

    CStringHistory hidden;
    EXPECT_EQ(
        list.GetOfferedPortNames(hidden),
        (std::vector<std::string>{"COM1   Serial Port (ttyS0)", "COM4   Tervik USB sensor interface port"}));
    // A hidden name works as a fragment: "ttyS0" occurs inside the display name of COM1, which
    // hides that port.
    hidden.AddUnique("ttyS0");
    EXPECT_EQ(list.GetOfferedPortNames(hidden),
              (std::vector<std::string>{"COM4   Tervik USB sensor interface port"}));
    // The index counts every entry in the order added, not just the offered ones: 0 is COM1,
    // hidden by now, and 3 is COM4. Indexes 4 and -1 lie outside the list.
    EXPECT_EQ(list.GetVisiblePortName(0, hidden), "");
    EXPECT_EQ(list.GetVisiblePortName(1, hidden), ""); // not present
    EXPECT_EQ(list.GetVisiblePortName(3, hidden), "COM4   Tervik USB sensor interface port");
    EXPECT_EQ(list.GetVisiblePortName(4, hidden), "");
    EXPECT_EQ(list.GetVisiblePortName(-1, hidden), "");
}

TEST(StringHistory, AddsUniquelyFindsFragmentsAndSavesTheNewest)
{
    CStringHistory history;
    // The result is the entry's index, so adding COM3 again returns 0 instead of a new position.
    EXPECT_EQ(history.AddUnique("COM3"), 0);
    EXPECT_EQ(history.AddUnique("COM4"), 1);
    EXPECT_EQ(history.AddUnique("COM3"), 0);
    // Only the part before the colon is compared, so this finds the existing COM4 at index 1.
    EXPECT_EQ(history.AddUniqueByPrefix("COM4:other", ":"), 1);
    EXPECT_EQ(history.AddUniqueByPrefix("COM5:x", ":"), 2);
    // The search runs the other way round from a usual find: it looks for a remembered entry
    // inside the given text.
    EXPECT_EQ(history.FindIn("COM4   USB Serial Port"), 1);
    EXPECT_EQ(history.FindIn("com4"), -1); // case-sensitive

    CStringHistory many;
    for (int i = 0; i < 35; ++i)
        many.AddUnique("P" + std::to_string(i));
    many.AddUnique("P2"); // remembered, older than the saved range
    CMemoryKeyValueStore store;
    many.Save(store, "HidePorts");
    // Of the 35 entries the newest 30 are saved, P5 to P34, as file000 to file029. P2 is older
    // than that range but was used last, so it is appended as file030. That makes 31 files, with
    // "last" pointing at index 30.
    EXPECT_EQ(store.Read("HidePorts", "files"), "31");
    EXPECT_EQ(store.Read("HidePorts", "file000"), "P5");
    EXPECT_EQ(store.Read("HidePorts", "file029"), "P34");
    EXPECT_EQ(store.Read("HidePorts", "file030"), "P2");
    EXPECT_EQ(store.Read("HidePorts", "last"), "30");
}
