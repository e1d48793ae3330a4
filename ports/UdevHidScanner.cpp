/*
 * Lists hidraw devices through libudev and gathers their details from the parent devices in the
 * tree. Scan enumerates the nodes, and FillRecord completes each record from the HID parent first
 * and then from the USB interface and USB device, if there are any. The order matters, since USB
 * strings replace the name and serial number taken from the HID parent. Devices are appended to
 * the caller's list, and the log is written to only when the outcome differs from the last one.
 */
#include "ports/UdevHidScanner.h"

#include <libudev.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ports/PortLog.h"

namespace
{
std::string HidAttribute(udev_device* pDevice, const char* pszName)
{
    // A missing device and a missing attribute both end as an empty string, so callers need no
    // null checks.
    const char* pszValue = pDevice != nullptr ? udev_device_get_sysattr_value(pDevice, pszName) : nullptr;
    return pszValue != nullptr ? pszValue : "";
}

uint16_t HexId(const std::string& text)
{
    char* pEnd = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &pEnd, 16);
    // Values that do not fit 16 bits become 0 instead of being cut; text without hex digits gives
    // 0 as well. "00001234" gives 0x1234.
    return value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

std::vector<uint8_t> ReadFileBytes(const std::string& strPath)
{
    // A file that cannot be opened yields no bytes, the same as an empty file.
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The USB string that has index 2 (manufacturer, product or serial number), from the device
// descriptor at the start of the sysfs "descriptors" file.
std::string IndexedString2(udev_device* pUsbDevice)
{
    const std::vector<uint8_t> bytes =
        ReadFileBytes(std::string(udev_device_get_syspath(pUsbDevice)) + "/descriptors");
    // A USB device descriptor is 18 bytes long; with fewer the index bytes read below might not
    // exist.
    if (bytes.size() < 18)
        return {};
    // Bytes 14, 15 and 16 hold the string indexes of manufacturer, product and serial number. The
    // kernel has already read those strings, so the match selects an attribute and the device need
    // not be asked.
    if (bytes[14] == 2)
        return HidAttribute(pUsbDevice, "manufacturer");
    if (bytes[15] == 2)
        return HidAttribute(pUsbDevice, "product");
    if (bytes[16] == 2)
        return HidAttribute(pUsbDevice, "serial");
    return {};
}

std::string BelowDevices(const char* pszSysPath)
{
    const std::string strPath = pszSysPath != nullptr ? pszSysPath : "";
    const std::string strPrefix = "/sys/devices/";
    // A path outside the device tree is returned unchanged; a null path has become empty above.
    return strPath.rfind(strPrefix, 0) == 0 ? strPath.substr(strPrefix.size()) : strPath;
}

void FillRecord(udev_device* pHidraw, SHidDeviceRecord& record)
{
    // These parents belong to pHidraw and live as long as it does, so they are not released here.
    // A HID device that is not on USB has no USB parents, and the blocks for them are skipped.
    udev_device* pHid = udev_device_get_parent_with_subsystem_devtype(pHidraw, "hid", nullptr);
    udev_device* pInterface = udev_device_get_parent_with_subsystem_devtype(pHidraw, "usb", "usb_interface");
    udev_device* pUsb = udev_device_get_parent_with_subsystem_devtype(pHidraw, "usb", "usb_device");
    if (pHid != nullptr)
    {
        const std::vector<uint8_t> descriptor =
            ReadFileBytes(std::string(udev_device_get_syspath(pHid)) + "/report_descriptor");
        record.descriptor = descriptor;
        // An empty result counts as not read, so a failed read and an empty descriptor look the
        // same to the user of the record.
        record.bDescriptorRead = !descriptor.empty();
        // HID_ID is "bus:vendor:product" in hex, also for devices that are not on USB.
        const char* pszId = udev_device_get_property_value(pHid, "HID_ID");
        const std::string strId = pszId != nullptr ? pszId : "";
        const size_t nFirst = strId.find(':');
        // The second colon is searched for only behind a first one; if either is missing, the ids
        // and bAttributesRead stay untouched.
        const size_t nSecond = nFirst == std::string::npos ? std::string::npos : strId.find(':', nFirst + 1);
        if (nSecond != std::string::npos)
        {
            // In "0003:00001234:0000ABCD" the colons are at 4 and 13, so the vendor text is the 8
            // characters from 5 and the product text starts at 14.
            record.uVendorId = HexId(strId.substr(nFirst + 1, nSecond - nFirst - 1));
            record.uProductId = HexId(strId.substr(nSecond + 1));
            record.bAttributesRead = true;
        }
        const char* pszName = udev_device_get_property_value(pHid, "HID_NAME");
        const char* pszUniq = udev_device_get_property_value(pHid, "HID_UNIQ");
        record.strProduct = pszName != nullptr ? pszName : "";
        // A "?" marks an absent or empty serial number; a USB serial string may still replace it
        // below.
        record.strSerialNumber = pszUniq != nullptr && *pszUniq != '\0' ? pszUniq : "?";
    }
    if (pInterface != nullptr)
    {
        record.strInterfaceNumber = HidAttribute(pInterface, "bInterfaceNumber");
        record.strUsbPath = BelowDevices(udev_device_get_syspath(pInterface));
    }
    if (pUsb != nullptr)
    {
        // The USB strings, as the device reports them, take precedence over the HID name.
        const std::string strProduct = HidAttribute(pUsb, "product");
        // An empty USB string must not wipe out the name already taken from the HID parent.
        if (!strProduct.empty())
            record.strProduct = strProduct;
        const std::string strSerial = HidAttribute(pUsb, "serial");
        if (!strSerial.empty())
            record.strSerialNumber = strSerial;
        // The attribute is hex text, so "0110" is stored as 0x0110, with its decimal digits still
        // packed four bits each.
        record.uVersion = HexId(HidAttribute(pUsb, "bcdDevice"));
        record.strIndexedString2 = IndexedString2(pUsb);
    }
}
} // namespace

bool CUdevHidScanner::Scan(std::vector<SHidDeviceRecord>& devices)
{
    udev* pUdev = udev_new();
    if (pUdev == nullptr)
        return false;
    udev_enumerate* pEnumerate = udev_enumerate_new(pUdev);
    bool bScanned = pEnumerate != nullptr && udev_enumerate_add_match_subsystem(pEnumerate, "hidraw") >= 0 &&
                    udev_enumerate_scan_devices(pEnumerate) >= 0;
    size_t nFound = 0;
    if (bScanned)
    {
        udev_list_entry* pEntry = nullptr;
        udev_list_entry_foreach(pEntry, udev_enumerate_get_list_entry(pEnumerate))
        {
            udev_device* pDevice = udev_device_new_from_syspath(pUdev, udev_list_entry_get_name(pEntry));
            // The device may have been unplugged since the enumeration; it is skipped and the scan
            // still succeeds.
            if (pDevice == nullptr)
                continue;
            const char* pszNode = udev_device_get_devnode(pDevice);
            if (pszNode != nullptr)
            {
                SHidDeviceRecord record;
                record.strNode = pszNode;
                FillRecord(pDevice, record);
                devices.push_back(std::move(record));
                ++nFound;
            }
            udev_device_unref(pDevice);
        }
    }
    if (pEnumerate != nullptr)
        udev_enumerate_unref(pEnumerate);
    udev_unref(pUdev);

    // The lock guards the remembered count; the enumeration above works on local handles and runs
    // without it.
    std::lock_guard lock(m_cs);
    // A failure is stored as -2, distinct from an empty list (0) and from the initial -1, so the
    // first scan that gets this far is logged whatever its outcome.
    const int nCount = bScanned ? static_cast<int>(nFound) : -2;
    if (nCount != m_nLastCount)
    {
        m_nLastCount = nCount;
        PortLog(bScanned ? "HID devices found: " + std::to_string(nFound)
                         : std::string("HID devices could not be listed"));
    }
    return bScanned;
}
