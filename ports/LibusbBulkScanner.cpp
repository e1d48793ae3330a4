/*
 * Walks libusb's device list and appends a record for each device that offers a vendor-specific
 * bulk pair. Scan takes the ids from the device descriptor, builds the node path from bus number
 * and address, and uses SysfsName to find the directory whose text files ReadLine reads. Each scan
 * has its own libusb context; the calls share only the last logged count, which the mutex guards.
 */
#include "ports/LibusbBulkScanner.h"

#include <libusb.h>

#include <cstdio>
#include <fstream>

#include "ports/PortLog.h"

namespace
{
// A file that is missing or unreadable yields an empty string, so a device without a serial
// number, for instance, is still listed.
std::string ReadLine(const std::string& strPath)
{
    std::ifstream file(strPath);
    std::string strLine;
    std::getline(file, strLine);
    return strLine;
}

bool HasVendorBulkPair(libusb_device* pDevice)
{
    libusb_config_descriptor* pConfig = nullptr;
    // Fails for a device without an active configuration, which is then left out of the list.
    if (libusb_get_active_config_descriptor(pDevice, &pConfig) != LIBUSB_SUCCESS)
        return false;
    bool bFound = false;
    for (int i = 0; i < pConfig->bNumInterfaces && !bFound; ++i)
    {
        const libusb_interface& iface = pConfig->interface[i];
        if (iface.num_altsetting < 1 || iface.altsetting[0].bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC)
            continue;
        bool bIn = false;
        bool bOut = false;
        for (int e = 0; e < iface.altsetting[0].bNumEndpoints; ++e)
        {
            const libusb_endpoint_descriptor& ep = iface.altsetting[0].endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK)
                ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? bIn : bOut) = true;
        }
        // Both directions must come from this one interface; a bulk-in here and a bulk-out on
        // another interface do not count.
        bFound = bIn && bOut;
    }
    libusb_free_config_descriptor(pConfig);
    return bFound;
}

// The device's name in /sys/bus/usb/devices: "<bus>-<port>.<port>...".
std::string SysfsName(libusb_device* pDevice)
{
    uint8_t ports[8];
    const int n = libusb_get_port_numbers(pDevice, ports, 8);
    // A root hub has no port numbers and gets an empty name. A device on bus 1 behind port 1 and
    // then port 4 becomes "1-1.4".
    if (n <= 0)
        return {};
    std::string strName = std::to_string(libusb_get_bus_number(pDevice)) + "-";
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
            strName += '.';
        strName += std::to_string(ports[i]);
    }
    return strName;
}
} // namespace

bool CLibusbBulkScanner::Scan(std::vector<SBulkDeviceRecord>& devices)
{
    libusb_context* pContext = nullptr;
    if (libusb_init(&pContext) != LIBUSB_SUCCESS)
        return false;
    libusb_device** ppList = nullptr;
    const ssize_t nDevices = libusb_get_device_list(pContext, &ppList);
    size_t nFound = 0;
    for (ssize_t i = 0; i < nDevices; ++i)
    {
        libusb_device* pDevice = ppList[i];
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(pDevice, &desc) != LIBUSB_SUCCESS || !HasVendorBulkPair(pDevice))
            continue;
        SBulkDeviceRecord record;
        char szNode[40];
        // Zero-padded to three digits as in the device tree: bus 1, address 7 gives
        // "/dev/bus/usb/001/007".
        std::snprintf(szNode, sizeof szNode, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(pDevice),
                      libusb_get_device_address(pDevice));
        record.strNode = szNode;
        record.uVendorId = desc.idVendor;
        record.uProductId = desc.idProduct;
        const std::string strSys = SysfsName(pDevice);
        if (!strSys.empty())
        {
            const std::string strBase = "/sys/bus/usb/devices/" + strSys + "/";
            record.strManufacturer = ReadLine(strBase + "manufacturer");
            record.strProduct = ReadLine(strBase + "product");
            record.strSerialNumber = ReadLine(strBase + "serial");
            record.strUsbPath = strSys;
        }
        devices.push_back(std::move(record));
        ++nFound;
    }
    // The 1 also drops the list's reference to each device; this must happen before the context is
    // destroyed.
    if (nDevices >= 0)
        libusb_free_device_list(ppList, 1);
    libusb_exit(pContext);

    std::lock_guard lock(m_cs);
    // A failed listing counts as -2, apart from the initial -1 and from real counts. So the first
    // scan that reaches this point is logged even with 0 devices, and a repeated failure is logged
    // once.
    const int nCount = nDevices >= 0 ? static_cast<int>(nFound) : -2;
    if (nCount != m_nLastCount)
    {
        m_nLastCount = nCount;
        PortLog(nDevices >= 0 ? "USB bulk devices found: " + std::to_string(nFound)
                              : std::string("USB bulk devices could not be listed"));
    }
    return nDevices >= 0;
}
