/*
 * Turns scanned HID and bulk USB devices into entries of the port list. InstallUsbPortSources
 * hands the port enumerator two callbacks, and each scans and passes the records to AddHidDevices
 * or AddBulkDevices. Both filter the records first, then build an identity text and exchange it
 * for a port name at the alias table, so a rejected device asks for no name. A device that gets no
 * name is left out of the list.
 */
#include "ports/UsbPortSources.h"

#include <cstdio>

#include "ports/HidInfo.h"
#include "ports/LibusbBulkScanner.h"
#include "ports/PortAliasTable.h"
#include "ports/PortBulk.h"
#include "ports/PortDetailArray.h"
#include "ports/PortLists.h"
#include "ports/PortLog.h"
#include "ports/UdevHidScanner.h"

namespace
{
constexpr SBulkAllowEntry kBulkAllowList[] = {
    // The maker's bulk interfaces carry the maker's name in their manufacturer string.
    {0, 0, "Tervik", nullptr},
};

std::string Hex4(uint16_t u)
{
    char text[8];
    // The fixed width keeps identity texts uniform: 0x34 gives "0034". A 16-bit value needs at
    // most four digits and the terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "%04x", u);
    return text;
}

bool ContainsPart(const std::string& text, const char* pszPart)
{
    // The search is case-sensitive, and a device with an empty manufacturer string fails any row
    // that asks for a non-empty part.
    return pszPart == nullptr || text.find(pszPart) != std::string::npos;
}
} // namespace

std::span<const SBulkAllowEntry> BulkDeviceAllowList()
{
    return kBulkAllowList;
}

const SBulkAllowEntry* FindBulkAllowEntry(const SBulkDeviceRecord& device)
{
    for (const SBulkAllowEntry& entry : kBulkAllowList)
    {
        // All three conditions must hold, and the first matching row wins, so a specific row has
        // to stand before a general one to have its description used.
        if ((entry.uVendorId == 0 || entry.uVendorId == device.uVendorId) &&
            (entry.uProductId == 0 || entry.uProductId == device.uProductId) &&
            ContainsPart(device.strManufacturer, entry.pszManufacturerPart))
        {
            return &entry;
        }
    }
    return nullptr;
}

bool AddHidDevices(CPortDetailArray& list, const std::vector<SHidDeviceRecord>& devices,
                   CPortAliasTable& aliases)
{
    // Counts only within this call, so a NoSerNum name can move to another device when the scan
    // order changes. It is therefore kept out of the identity.
    int nNoSerial = 0;
    for (const SHidDeviceRecord& device : devices)
    {
        auto pInfo = std::make_shared<CHidInfo>();
        pInfo->m_attributes.VendorID = device.uVendorId;
        pInfo->m_attributes.ProductID = device.uProductId;
        pInfo->m_attributes.VersionNumber = device.uVersion;
        pInfo->m_bAttributesRead = device.bAttributesRead;
        if (!device.bDescriptorRead || !pInfo->RefreshFromDescriptor(device.descriptor) ||
            !device.bAttributesRead)
        {
            continue; // a device whose description cannot be read is no port
        }
        pInfo->m_strProduct = device.strProduct.empty() ? "Device" : device.strProduct;
        pInfo->m_strIndexedString2 = device.strIndexedString2;
        pInfo->m_strInterfaceNumber = device.strInterfaceNumber;
        pInfo->m_strSerialNumber = device.strSerialNumber;
        // Only "?" gets a made-up number; an empty serial number stays empty. The number is used
        // up before the device is classified, so an unclaimed device can leave a gap in the names.
        if (device.strSerialNumber == "?")
        {
            pInfo->m_strSerialNumber = "NoSerNum" + std::to_string(nNoSerial++);
        }
        // The classifier needs the attributes, descriptor data and strings filled in above. The
        // display name and kind are read from the info object only after this call.
        const PortFactory pFactory = ClassifyHidDevice(*pInfo);
        if (pFactory == nullptr)
        {
            continue;
        }
        // The identity outlives re-plugging: ids, serial number and interface, or the USB socket
        // for a device without a serial number of its own.
        const bool bOwnSerial = !device.strSerialNumber.empty() && device.strSerialNumber != "?";
        // Vendor 0x12ab, product 0x0034, serial S7 and interface 01 give "hid:12ab:0034:S7:01".
        // The interface keeps two HID interfaces of one device apart, which would otherwise share
        // an identity. Without an own serial number the USB path is used, and the node only when
        // that path is empty too.
        const std::string strIdentity =
            bOwnSerial ? "hid:" + Hex4(device.uVendorId) + ":" + Hex4(device.uProductId) + ":" +
                             device.strSerialNumber + ":" + device.strInterfaceNumber
                       : "hidpath:" + (device.strUsbPath.empty() ? device.strNode : device.strUsbPath);
        const std::string strPortName = aliases.AliasFor(strIdentity);
        if (strPortName.empty())
        {
            continue;
        }
        CPortDetailsEx entry;
        entry.m_strPortName = strPortName;
        entry.m_strDescription = pInfo->m_strDisplayName;
        entry.m_strFriendlyName = pInfo->m_strDisplayName + " (" + strPortName + ")";
        entry.m_strSymbolicLink = device.strNode;
        entry.m_strDevicePath =
            device.strUsbPath.empty() ? std::string() : "/sys/devices/" + device.strUsbPath;
        entry.m_strIdentity = strIdentity;
        entry.m_uKind = pInfo->m_uKind | PORT_KIND_HID_FLAGS;
        entry.m_pfnFactory = pFactory;
        // Moved last because the description, friendly name and kind above are still read through
        // pInfo.
        entry.m_pHidInfo = std::move(pInfo);
        list.AddOrRefreshPort(std::move(entry));
    }
    return true;
}

bool AddBulkDevices(CPortDetailArray& list, const std::vector<SBulkDeviceRecord>& devices,
                    CPortAliasTable& aliases)
{
    int nIndex = 0;
    for (const SBulkDeviceRecord& device : devices)
    {
        const SBulkAllowEntry* pAllowed = FindBulkAllowEntry(device);
        if (pAllowed == nullptr)
        {
            continue;
        }
        // Counted before the alias is requested, so an allowed device that gets no port name still
        // uses its number: if the first of two is skipped, the second is still Bulk2.
        ++nIndex;
        // Unlike the HID identity this one has no interface part, so records with equal ids and
        // serial number yield the same text.
        const std::string strIdentity =
            !device.strSerialNumber.empty()
                ? "bulk:" + Hex4(device.uVendorId) + ":" + Hex4(device.uProductId) + ":" +
                      device.strSerialNumber
                : "bulkpath:" + (device.strUsbPath.empty() ? device.strNode : device.strUsbPath);
        const std::string strPortName = aliases.AliasFor(strIdentity);
        if (strPortName.empty())
        {
            continue;
        }
        // The text of the allow-list row takes precedence over the device's own product string.
        std::string strDescription = pAllowed->pszDescription != nullptr ? pAllowed->pszDescription
                                     : !device.strProduct.empty()        ? device.strProduct
                                                                         : "Unknown Bulk Device";
        // The device's own name (its serial number) follows the description, as the bulk driver
        // showed it.
        if (!device.strSerialNumber.empty())
        {
            strDescription += "  " + device.strSerialNumber;
        }
        CPortDetailsEx entry;
        entry.m_strPortName = strPortName;
        entry.m_strDescription = strDescription;
        entry.m_strFriendlyName = "Bulk" + std::to_string(nIndex);
        entry.m_strSymbolicLink = device.strNode;
        entry.m_strDevicePath =
            device.strUsbPath.empty() ? std::string() : "/sys/bus/usb/devices/" + device.strUsbPath;
        entry.m_strIdentity = strIdentity;
        entry.m_uKind = PORT_KIND_BULK_USB;
        entry.m_pfnFactory = &CreatePortBulk;
        list.AddOrRefreshPort(std::move(entry));
    }
    return true;
}

void InstallUsbPortSources(std::shared_ptr<IHidDeviceScanner> hidScanner,
                           std::shared_ptr<IBulkDeviceScanner> bulkScanner)
{
    if (hidScanner == nullptr)
    {
        hidScanner = std::make_shared<CUdevHidScanner>();
    }
    if (bulkScanner == nullptr)
    {
        bulkScanner = std::make_shared<CLibusbBulkScanner>();
    }
    CPortEnumerator& enumerator = GetPortEnumerator();
    // The callback holds its own shared pointer, which keeps the scanner alive after this function
    // returns. A failed scan returns false before the list is touched, while a successful scan
    // without devices returns true.
    enumerator.SetHidSource(
        [hidScanner](CPortDetailArray& list)
        {
            std::vector<SHidDeviceRecord> devices;
            if (!hidScanner->Scan(devices))
            {
                return false;
            }
            // The alias table is fetched on each run, not at installation, so it must exist by the
            // time the enumerator calls the source.
            return AddHidDevices(list, devices, *GetPortEnumerator().GetAliasTable());
        });
    enumerator.SetBulkSource(
        [bulkScanner](CPortDetailArray& list)
        {
            std::vector<SBulkDeviceRecord> devices;
            if (!bulkScanner->Scan(devices))
            {
                return false;
            }
            return AddBulkDevices(list, devices, *GetPortEnumerator().GetAliasTable());
        });
}
