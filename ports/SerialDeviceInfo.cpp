/*
 * Turns the attributes of a serial device into an identity string and a kind word. The identity
 * uses the first source that is filled in, from USB data down to the device node; the kind comes
 * from the driver name, translated and then matched against an ordered rule table.
 */
#include "ports/SerialDeviceInfo.h"

#include "ports/PortDetailsEx.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace
{
std::string Upper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Linux names its USB serial drivers differently from the service names the kind table tests; the
// drivers of the same chips are given those names first.
std::string ServiceNameOfDriver(const std::string& driver)
{
    if (driver == "ftdi_sio")
        return "FTSER2K";
    if (driver == "pl2303")
        return "SER2PL";
    return Upper(driver);
}

struct SKindRule
{
    const char* pszServicePart;
    uint32_t uKind;
};

// Tested in this order; the first match decides.
constexpr SKindRule kKindRules[] = {
    {"HHPCDC", 0x400122}, {"MTLGPOS2", 0x822}, {"FTSER", 0x222},
    {"SER2PL", 0x422},    {"OXSER", 0x1060},   {"SERIAL", 0x60},
};
} // namespace

std::string MakeSerialIdentity(const SSerialDeviceInfo& info)
{
    // A USB device with neither serial number nor interface path falls through to the path and
    // node forms below.
    if (!info.strVendorId.empty() && (!info.strSerial.empty() || !info.strInterfacePath.empty()))
    {
        std::string identity;
        if (!info.strSerial.empty())
        {
            identity = "usb:" + info.strVendorId + ":" + info.strProductId + ":" + info.strSerial;
            if (!info.strInterfaceNumber.empty())
                identity += ":" + info.strInterfaceNumber;
        }
        else
        {
            identity = "usbpath:" + info.strInterfacePath;
        }
        // Port "1" turns usb:0403:6001:A1B2C3:00 into usb:0403:6001:A1B2C3:00:port1, while "0" or
        // an empty number adds nothing.
        if (!info.strPortNumber.empty() && info.strPortNumber != "0")
            identity += ":port" + info.strPortNumber;
        return identity;
    }
    if (!info.strPhysicalPath.empty())
        return "path:" + info.strPhysicalPath;
    if (!info.strDeviceNode.empty())
        return "node:" + info.strDeviceNode;
    return {};
}

std::string MakeExtraPortIdentity(const std::string& path)
{
    return path.empty() ? std::string() : "node:" + path;
}

uint32_t SerialKindWord(const std::string& driver)
{
    if (driver.empty())
        return PORT_KIND_DEFAULT;
    const std::string service = ServiceNameOfDriver(driver);
    // The part may stand anywhere in the name: ftdi_sio becomes FTSER2K, which contains FTSER and
    // gives 0x222; serial8250 becomes SERIAL8250 and gives 0x60.
    for (const auto& rule : kKindRules)
        if (service.find(rule.pszServicePart) != std::string::npos)
            return rule.uKind;
    return PORT_KIND_SERIAL_OTHER;
}
