#pragma once
// CHidInfo: one HID device during enumeration, and the choice of its port kind. The kinds are the
// maker's USB interfaces that speak through HID reports: a serial line tunnelled through reports
// (HidCom), point-of-sale devices (HidPos) and two kinds of SurePOS devices (serial and flash).

#include <cstdint>
#include <string>

#include "ports/HidReportDescriptor.h"
#include "ports/Port.h"

// Kind words of the HID kinds (the port list ORs PORT_KIND_HID_FLAGS into them).
inline constexpr uint32_t HID_KIND_COM = 0x20000;
inline constexpr uint32_t HID_KIND_POS = 0x10000;
inline constexpr uint32_t HID_KIND_SUREPOS_SIO = 0x40000;
inline constexpr uint32_t HID_KIND_SUREPOS_FLASH = 0;

struct SHidAttributes
{
    uint32_t Size = 12;
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    uint16_t VersionNumber = 0;
};

class CHidInfo
{
public:
    CHidInfo() { Clear(); }

    void Clear();
    // Reads the caps from the device's report descriptor; false when it cannot be parsed.
    bool RefreshFromDescriptor(std::span<const uint8_t> descriptor);
    // A link collection of usage page 0xFF66 and usage 1 (true when no caps were read).
    bool HasPosLinkCollection() const;

    PortFactory ClassifyHidCom();
    PortFactory ClassifyHidPos();
    PortFactory ClassifySurePosSio();
    PortFactory ClassifySurePosFlash();

    SHidAttributes m_attributes;
    SHidCaps m_caps;
    bool m_bCapsRead = false;
    bool m_bAttributesRead = false;
    std::string m_strSerialNumber;
    std::string m_strProduct;
    std::string m_strDisplayName;
    std::string m_strInterfaceNumber;
    std::string m_strIndexedString2;
    bool m_bUnclaimed = true; // no kind has claimed the device yet
    uint32_t m_uKind = 0;

private:
    PortFactory Claim(PortFactory pFactory, uint32_t uKind, std::string strDisplayName);
};

// Tries the four kinds in order; the first that claims the device decides. Null: no kind.
PortFactory ClassifyHidDevice(CHidInfo& info);

std::unique_ptr<CPort> CreatePortHidCom(CPortMan& manager, uint8_t byOption);
std::unique_ptr<CPort> CreatePortHidPos(CPortMan& manager, uint8_t byOption);
std::unique_ptr<CPort> CreatePortHidSurePosSio(CPortMan& manager, uint8_t byOption);
std::unique_ptr<CPort> CreatePortHidSurePosFlash(CPortMan& manager, uint8_t byOption);
