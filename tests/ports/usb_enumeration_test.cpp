// HID and bulk devices in the port list: which are listed, under which names, and how a name
// finds its device again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "HidDescriptors.h"
#include "PortListFixture.h"
#include "ports/HidInfo.h"
#include "ports/HidrawDevice.h"
#include "ports/LibusbBulkDevice.h"
#include "ports/LibusbBulkScanner.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortAliasTable.h"
#include "ports/PortBulk.h"
#include "ports/PortDetailArray.h"
#include "ports/UdevHidScanner.h"
#include "ports/UsbPortSources.h"

namespace
{
SHidDeviceRecord HidRecord(const std::string& strNode, Bytes descriptor, const std::string& strSerial,
                           const std::string& strUsbPath)
{
    SHidDeviceRecord record;
    record.strNode = strNode;
    record.strUsbPath = strUsbPath;
    record.uVendorId = 0x1234;
    record.uProductId = 0x0001;
    record.bAttributesRead = true;
    record.strProduct = "HB-USB";
    record.strSerialNumber = strSerial;
    record.strInterfaceNumber = "00";
    record.descriptor = std::move(descriptor);
    record.bDescriptorRead = true;
    return record;
}
} // namespace

TEST(UsbEnumeration, HidDevicesAreListedUnderComNamesWithTheirKindText)
{
    CPortDetailArray list;
    CPortAliasTable aliases(std::make_shared<CMemoryKeyValueStore>());
    std::vector<SHidDeviceRecord> devices = {
        HidRecord("/dev/hidraw0", HidComDescriptor(), "?", "pci0/usb1/1-1/1-1:1.0"),
        HidRecord("/dev/hidraw1", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0}, "M1", "pci0/usb1/1-2/1-2:1.0"),
        HidRecord("/dev/hidraw2", HidComDescriptor(), "?", "pci0/usb1/1-3/1-3:1.0"),
        HidRecord("/dev/hidraw3", HidComDescriptor(), "A7", "pci0/usb1/1-4/1-4:1.0"),
    };
    devices[1].strProduct = "Mouse";
    devices[3].bDescriptorRead = false; // unreadable: no port
    ASSERT_TRUE(AddHidDevices(list, devices, aliases));
    ASSERT_EQ(list.GetCount(), 2);
    // Devices without a serial number of their own are told apart by a counter of this listing.
    EXPECT_EQ(list.GetDisplayNameOf("COM1"), "COM1   HB-USB HidCom - NoSerNum0");
    EXPECT_EQ(list.GetDisplayNameOf("com2:"), "COM2   HB-USB HidCom - NoSerNum1");
    const auto entry = list.FindEntry("COM2");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->m_strSymbolicLink, "/dev/hidraw2");
    EXPECT_EQ(entry->m_uKind, HID_KIND_COM | PORT_KIND_HID_FLAGS);
    EXPECT_EQ(entry->m_pfnFactory, &CreatePortHidCom);
    ASSERT_NE(entry->m_pHidInfo, nullptr);
    EXPECT_EQ(entry->m_pHidInfo->m_caps.OutputReportByteLength, 64);

    // Listed again after a re-plug under another node: same name, new node, nothing added.
    devices = {HidRecord("/dev/hidraw5", HidComDescriptor(), "?", "pci0/usb1/1-3/1-3:1.0")};
    ASSERT_TRUE(AddHidDevices(list, devices, aliases));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSymbolicLinkOf("COM2"), "/dev/hidraw5");
    EXPECT_TRUE(list.IsSameEntry("/dev/hidraw5", "COM2"));
}

TEST(UsbEnumeration, OnlyAllowedBulkDevicesAreListed)
{
    CPortDetailArray list;
    CPortAliasTable aliases(std::make_shared<CMemoryKeyValueStore>());
    std::vector<SBulkDeviceRecord> devices(3);
    devices[0] = {"/dev/bus/usb/001/004", "1-2",         0x1111, 0x2222,
                  "Tervik Omnidat GmbH",  "HB-USB Bulk", "B100"};
    devices[1] = {"/dev/bus/usb/001/005", "1-3", 0x3333, 0x4444, "Someone Else", "Gadget", "X"};
    devices[2] = {"/dev/bus/usb/001/006", "1-4", 0x1111, 0x2223, "Tervik Omnidat GmbH", "", ""};
    ASSERT_TRUE(AddBulkDevices(list, devices, aliases));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetDisplayNameOf("COM1"), "COM1   HB-USB Bulk  B100");
    // Without a product or serial string: the fallback description alone.
    EXPECT_EQ(list.GetDisplayNameOf("COM2"), "COM2   Unknown Bulk Device");
    EXPECT_EQ(list.GetSymbolicLinkOf("Bulk2"), "/dev/bus/usb/001/006");
    EXPECT_EQ(list.GetFactory("COM1"), &CreatePortBulk);
    EXPECT_EQ(list.FindEntry("COM1")->m_uKind, PORT_KIND_BULK_USB);
}

// The real back-ends on this machine: whatever they find is listed by node, and the port log says
// how many (or that the source could not be read); a node that is not there does not open.
class UsbBackEnds : public PortListFixture
{
};

TEST_F(UsbBackEnds, ListAndTellTheCountAndOpenNoMissingNode)
{
    CUdevHidScanner hidScanner;
    std::vector<SHidDeviceRecord> hidDevices;
    const bool bHid = hidScanner.Scan(hidDevices);
    for (const auto& device : hidDevices)
        EXPECT_EQ(device.strNode.rfind("/dev/", 0), 0u) << device.strNode;
    CLibusbBulkScanner bulkScanner;
    std::vector<SBulkDeviceRecord> bulkDevices;
    const bool bBulk = bulkScanner.Scan(bulkDevices);
    const auto log = Log();
    const auto logged = [&](const std::string& strLine)
    { return std::find(log.begin(), log.end(), strLine) != log.end(); };
    EXPECT_TRUE(logged(bHid ? "HID devices found: " + std::to_string(hidDevices.size())
                            : "HID devices could not be listed"));
    EXPECT_TRUE(logged(bBulk ? "USB bulk devices found: " + std::to_string(bulkDevices.size())
                             : "USB bulk devices could not be listed"));

    CHidrawDevice hid;
    EXPECT_EQ(hid.Open("/dev/tq7-no-such-hidraw"), ENOENT);
    CLibusbBulkDevice bulk;
    EXPECT_EQ(bulk.Open("/dev/bus/usb/999/999"), ENOENT);
    uint8_t buffer[4];
    EXPECT_EQ(bulk.Write(buffer, 4, 10), -EBADF);
}
