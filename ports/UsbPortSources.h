#pragma once
// The HID and USB bulk devices of the port list. A scanner (udev for hidraw, libusb for bulk)
// reports what the machine has as plain records; the functions here turn the records into port
// list entries: the HID kind and its display text, the bulk allow-list, and a stable "COM<n>"
// from the alias table, because the link only searches ports named that way.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ports/IBulkDeviceScanner.h"
#include "ports/IHidDeviceScanner.h"

class CPortAliasTable;
class CPortDetailArray;

// The USB devices that are served as bulk ports. Such a device has no class of its own on Linux,
// so it is known by its ids (0 matches any) or by a part of its manufacturer string.
struct SBulkAllowEntry
{
    uint16_t uVendorId;
    uint16_t uProductId;
    const char* pszManufacturerPart; // nullptr: any
    const char* pszDescription;      // nullptr: the product string, else "Unknown Bulk Device"
};
std::span<const SBulkAllowEntry> BulkDeviceAllowList();
// The allow-list row of a device, or null.
const SBulkAllowEntry* FindBulkAllowEntry(const SBulkDeviceRecord& device);

// Adds the HID devices one of the four kinds claims; "?" serial numbers become NoSerNum0, 1, ...
// in this call's order. Returns true.
bool AddHidDevices(CPortDetailArray& list, const std::vector<SHidDeviceRecord>& devices,
                   CPortAliasTable& aliases);
// Adds the allowed bulk devices, numbered Bulk1, Bulk2, ... in the scanner's order. Returns true.
bool AddBulkDevices(CPortDetailArray& list, const std::vector<SBulkDeviceRecord>& devices,
                    CPortAliasTable& aliases);

// The sources the port enumerator calls: scan, then add. Null scanners: the real back-ends.
void InstallUsbPortSources(std::shared_ptr<IHidDeviceScanner> hidScanner = nullptr,
                           std::shared_ptr<IBulkDeviceScanner> bulkScanner = nullptr);
