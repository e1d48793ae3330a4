#pragma once

#include "ports/Port.h"

#include <cstdint>
#include <memory>
#include <string>

class CHidInfo;

// Kind words of the port list (only "0 or not" is asked by the library itself).
inline constexpr uint32_t PORT_KIND_DEFAULT = 1;
inline constexpr uint32_t PORT_KIND_SERIAL_OTHER = 0xA0;         // a serial driver of no listed family
inline constexpr uint32_t PORT_KIND_SERIAL_LISTED_ONLY = 0x80A0; // listed, no device interface
inline constexpr uint32_t PORT_KIND_HID_FLAGS = 0x400006;        // ORed into the kind word of a HID kind
inline constexpr uint32_t PORT_KIND_BULK_USB = 0xA;

// One port the enumeration has found: the names it can be asked for by, the name the device is
// opened by, whether it is there now, its kind and the factory of its port object.
struct CPortDetailsEx
{
    std::shared_ptr<const CHidInfo> m_pHidInfo; // the HID device's information, HID ports only
    std::string m_strDisplayName;               // shown to the user; AddPort builds it when empty
    std::string m_strDescription;               // the device's description
    std::string m_strFriendlyName;      // serial ports: description and port name, "FT232R USB UART (COM3)"
    std::string m_strPortName;          // "COM<n>" of a serial port, "Bulk<n>" of a bulk device
    std::string m_strSymbolicLink;      // the name the device is opened by: its device node
    std::string m_strDevicePath;        // the device's path in the kernel's device tree
    std::string m_strIdentity;          // the stable identity the "COM<n>" is kept for
    bool m_bPresent = false;            // seen by the last enumeration or arrival, not removed since
    PortFactory m_pfnFactory = nullptr; // null: the plain port that opens nothing
    uint32_t m_uKind = PORT_KIND_DEFAULT;
};
