/*
 * Chooses the description text for a serial device. The table of known interfaces is tried first,
 * from the top, and its first match wins; the device's own product string, its model and finally
 * its kernel name serve as fallbacks.
 */
#include "ports/KnownInterfaceTable.h"

#include <cstdlib>

namespace
{
// The maker's interfaces report the maker's name and the interface names (HB-USB, and PX-HB for
// each sub-unit of the HB-USB3) in their USB strings.
constexpr SKnownInterface kKnownInterfaces[] = {
    {0, 0, "Tervik", nullptr, kTervikUsbDescription},
    {0, 0, nullptr, "HB-USB", kTervikUsbDescription},
    {0, 0, nullptr, "PX-HB", kTervikUsbDescription},
};

uint16_t ParseHexId(const std::string& text)
{
    if (text.empty())
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    // The whole text must be hexadecimal and fit 16 bits: "1A2B" gives 0x1A2B, while "12G4" and
    // "12345" give 0. As 0 in the table means any, a device id of 0 can match only entries that
    // leave the id open.
    return *end == '\0' && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

bool Contains(const std::string& text, const char* part)
{
    return part == nullptr || text.find(part) != std::string::npos;
}
} // namespace

std::string FindKnownInterfaceDescription(const SSerialDeviceInfo& info)
{
    if (info.strVendorId.empty())
        return {}; // only USB devices carry these strings
    const uint16_t vendor = ParseHexId(info.strVendorId);
    const uint16_t product = ParseHexId(info.strProductId);
    for (const auto& known : kKnownInterfaces)
    {
        if (known.uVendorId != 0 && known.uVendorId != vendor)
            continue;
        if (known.uProductId != 0 && known.uProductId != product)
            continue;
        // Both parts must fit. A product named "HB-USB3" matches the "HB-USB" entry, since the
        // part may stand anywhere in the text.
        if (!Contains(info.strManufacturer, known.pszManufacturerPart) ||
            !Contains(info.strProduct, known.pszProductPart))
            continue;
        return known.pszDescription;
    }
    return {};
}

std::string DescribeSerialDevice(const SSerialDeviceInfo& info)
{
    std::string known = FindKnownInterfaceDescription(info);
    if (!known.empty())
        return known;
    if (!info.strProduct.empty())
        return info.strProduct;
    if (!info.strModel.empty())
        return info.strModel;
    return "Serial Port (" + info.strSysName + ")";
}
