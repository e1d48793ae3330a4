/*
 * Decides which port kind a HID device belongs to, from its vendor and product ids and the usages
 * in its report descriptor. RefreshFromDescriptor has to fill m_caps before the Classify methods
 * can match by usage. ClassifyHidDevice runs these methods one after another; the one that matches
 * records kind and display name through Claim and returns the factory that creates the port. A
 * method that does not match returns null and leaves the object unchanged.
 */
#include "ports/HidInfo.h"

namespace
{
struct SVendorProduct
{
    uint16_t uVendor;
    uint16_t uProduct;
};

// Devices known by their ids; each table ends with {0, 0}.
constexpr SVendorProduct kHidPosDevices[] = {{0x0536, 0x0107}, {0x0536, 0x0127}, {0, 0}};
constexpr SVendorProduct kSurePosSioDevices[] = {{0x0536, 0x0149}, {0, 0}};

bool IsListed(const SVendorProduct* pTable, const SHidAttributes& attributes)
{
    // Only an entry with both ids 0 ends the walk, so a table without that last entry would be
    // read past its end.
    for (; pTable->uVendor != 0 || pTable->uProduct != 0; ++pTable)
    {
        if (pTable->uVendor == attributes.VendorID && pTable->uProduct == attributes.ProductID)
            return true;
    }
    return false;
}
} // namespace

void CHidInfo::Clear()
{
    m_attributes = SHidAttributes{};
    m_caps = SHidCaps{};
    m_strSerialNumber.clear();
    m_strDisplayName.clear();
    m_strProduct.clear();
    m_strInterfaceNumber.clear();
    m_bUnclaimed = true;
    m_bCapsRead = false;
    m_uKind = 0;
}

bool CHidInfo::RefreshFromDescriptor(std::span<const uint8_t> descriptor)
{
    // On failure the parser leaves m_caps as it was; m_bCapsRead is what tells whether they belong
    // to this descriptor.
    m_bCapsRead = ParseHidReportDescriptor(descriptor, m_caps);
    return m_bCapsRead;
}

bool CHidInfo::HasPosLinkCollection() const
{
    // Without caps the collections are unknown, so a device listed by its ids can still be
    // claimed.
    if (!m_bCapsRead)
        return true;
    for (const SHidCollection& collection : m_caps.collections)
    {
        if (collection.usUsagePage == 0xFF66 && collection.usUsage == 1)
            return true;
    }
    return false;
}

PortFactory CHidInfo::Claim(PortFactory pFactory, uint32_t uKind, std::string strDisplayName)
{
    m_strDisplayName = std::move(strDisplayName);
    m_uKind = uKind;
    m_bUnclaimed = false;
    return pFactory;
}

PortFactory CHidInfo::ClassifyHidCom()
{
    if (m_caps.UsagePage != 0xFFA0 || m_caps.Usage != 1)
        return nullptr;
    return Claim(&CreatePortHidCom, HID_KIND_COM, m_strProduct + " HidCom - " + m_strSerialNumber);
}

PortFactory CHidInfo::ClassifyHidPos()
{
    const bool bPosDevice =
        IsListed(kHidPosDevices, m_attributes) || (m_caps.UsagePage == 0x8C && m_caps.Usage == 2);
    if (!bPosDevice || !HasPosLinkCollection())
        return nullptr;
    // The indexed string stands in for a generic product name. With product HID POS, indexed
    // string Scanner, interface 1 and serial 42 the name becomes "Scanner HidPos 1 - 42".
    const bool bUseIndexed =
        m_strProduct.find("HID POS") != std::string::npos && !m_strIndexedString2.empty();
    std::string strName = bUseIndexed ? m_strIndexedString2 : m_strProduct;
    strName += " HidPos";
    if (!m_strInterfaceNumber.empty())
        strName += " " + m_strInterfaceNumber;
    return Claim(&CreatePortHidPos, HID_KIND_POS, strName + " - " + m_strSerialNumber);
}

PortFactory CHidInfo::ClassifySurePosSio()
{
    const uint16_t u = m_caps.Usage;
    const bool bByUsage =
        m_caps.UsagePage == 0xFF45 && (u == 0x6400 || u == 0x6500 || u == 0x6800 || u == 0x6900);
    if (!IsListed(kSurePosSioDevices, m_attributes) && !bByUsage)
        return nullptr;
    return Claim(&CreatePortHidSurePosSio, HID_KIND_SUREPOS_SIO,
                 m_strProduct + " SurePosSio - " + m_strSerialNumber);
}

PortFactory CHidInfo::ClassifySurePosFlash()
{
    if (m_caps.UsagePage != 0xFF45 || m_caps.Usage != 0xA000)
        return nullptr;
    const bool bUseIndexed =
        m_strProduct.find("Usage =") != std::string::npos && !m_strIndexedString2.empty();
    const std::string strFirst = bUseIndexed ? m_strIndexedString2 : m_strProduct;
    // This kind word is 0, the same value Clear sets, so m_bUnclaimed and not m_uKind tells
    // whether the device was claimed.
    return Claim(&CreatePortHidSurePosFlash, HID_KIND_SUREPOS_FLASH,
                 strFirst + " SurePosFlash - " + m_strSerialNumber);
}

// The order matters where two kinds match: a device listed in kSurePosSioDevices is claimed as
// serial even if its usage is the flash one, 0xFF45/0xA000.
PortFactory ClassifyHidDevice(CHidInfo& info)
{
    if (PortFactory p = info.ClassifyHidCom())
        return p;
    if (PortFactory p = info.ClassifyHidPos())
        return p;
    if (PortFactory p = info.ClassifySurePosSio())
        return p;
    return info.ClassifySurePosFlash();
}
