#pragma once

#include "ports/SerialDeviceInfo.h"

#include <string>

// Descriptions of the maker's interfaces. The link recognises the maker's USB sensor interface by
// "Tervik USB" in a port's description and the Ethernet module by "Lantronix CPR Port", so a device
// found here is described by the text the link expects.
struct SKnownInterface
{
    uint16_t uVendorId;              // 0: any
    uint16_t uProductId;             // 0: any
    const char* pszManufacturerPart; // nullptr: any; else must occur in the manufacturer string
    const char* pszProductPart;      // nullptr: any; else must occur in the product string
    const char* pszDescription;
};

// The maker's USB sensor interface description, as the link looks for it.
inline constexpr const char* kTervikUsbDescription = "Tervik USB sensor interface port";
// The description of a virtual port of the Ethernet module, as the link looks for it.
inline constexpr const char* kLantronixCprDescription = "Lantronix CPR Port";

// The description for a known interface, or empty.
std::string FindKnownInterfaceDescription(const SSerialDeviceInfo& info);

// The description shown after the port name: the maker's interface text for a known device, else
// the USB product string, else the hardware database's model, else "Serial Port (<kernel name>)".
std::string DescribeSerialDevice(const SSerialDeviceInfo& info);
