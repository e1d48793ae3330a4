/*
 * Builds the list of serial devices by reading files and links of a sysfs tree, without libudev.
 * Scan walks class/tty and hands each name to ReadDevice, which rejects entries without hardware
 * and fills the record of the others. ReadUsbAncestors then climbs from the port's device
 * directory to add the USB details. The accepted records are sorted by KernelNameLess before they
 * reach the caller's list. Missing attributes are not errors; they leave their fields empty.
 */
#include "ports/SysfsSerialScanner.h"
#include "ports/TextTrim.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

std::string Canonical(const fs::path& path)
{
    // The error_code overload does not throw for a missing path, so an empty result stands for a
    // link that does not resolve.
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// DEVNAME from the uevent file: the node below /dev the kernel gives the device.
std::string ReadDevName(const fs::path& ueventPath)
{
    std::ifstream in(ueventPath);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("DEVNAME=", 0) == 0)
            return TrimSpaces(line.substr(8));
    return {};
}
} // namespace

// Orders names with runs of digits compared as numbers, so "ttyS2" comes before "ttyS10". The runs
// are compared as text without conversion, so their length cannot overflow an integer.
bool KernelNameLess(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB)
        {
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            const std::string numberA = a.substr(i, endA - i);
            const std::string numberB = b.substr(j, endB - j);
            // Leading zeros are dropped before comparing: "007" and "7" both become "7", count as
            // equal, and the comparison goes on behind them. A run of zeros alone becomes the
            // empty text, shorter than any other value.
            const size_t significantA = numberA.find_first_not_of('0');
            const size_t significantB = numberB.find_first_not_of('0');
            const std::string valueA = significantA == std::string::npos ? "" : numberA.substr(significantA);
            const std::string valueB = significantB == std::string::npos ? "" : numberB.substr(significantB);
            // Without leading zeros the longer run is the larger number; at equal length, text
            // order is numeric order.
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size();
            if (valueA != valueB)
                return valueA < valueB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name is used up here, and the one with less left sorts first: "ttyS" comes before
    // "ttyS0". Equal remainders give false, as std::sort requires of equivalent names.
    return a.size() - i < b.size() - j;
}

std::string ReadSysfsAttribute(const std::string& path)
{
    // If the file cannot be opened, getline leaves the line empty and the result is empty too.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return TrimSpaces(line);
}

CSysfsSerialScanner::CSysfsSerialScanner(std::string sysRoot, std::string devRoot)
    : m_strSysRoot(std::move(sysRoot)), m_strDevRoot(std::move(devRoot))
{
}

bool CSysfsSerialScanner::Scan(std::vector<SSerialDeviceInfo>& devices)
{
    const fs::path classDir = fs::path(m_strSysRoot) / "class" / "tty";
    std::error_code error;
    fs::directory_iterator entries(classDir, error);
    if (error)
        return false;
    // Records are collected apart from the caller's list, so entries already in it keep their
    // place and are not sorted in with the new ones.
    std::vector<SSerialDeviceInfo> found;
    for (const auto& entry : entries)
    {
        SSerialDeviceInfo info;
        if (ReadDevice(entry.path().filename().string(), info))
            found.push_back(std::move(info));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return KernelNameLess(a.strSysName, b.strSysName); });
    devices.insert(devices.end(), found.begin(), found.end());
    return true;
}

bool CSysfsSerialScanner::ReadDevice(const std::string& sysName, SSerialDeviceInfo& info) const
{
    const fs::path base = fs::path(m_strSysRoot) / "class" / "tty" / sysName;
    const std::string devicePath = Canonical(base / "device");
    if (devicePath.empty())
        return false; // a console, virtual terminal or pseudo-terminal: no hardware behind it
    // A missing type file does not reject the device; it has to exist and read "0".
    if (Exists(base / "type") && ReadSysfsAttribute((base / "type").string()) == "0")
        return false; // a UART slot with no chip behind it

    info.strSysName = sysName;
    // The uevent name may differ from the sysfs name, for instance by a subdirectory, so it is
    // preferred for the node and the sysfs name is the fallback.
    std::string devName = ReadDevName(base / "uevent");
    if (devName.empty())
        devName = sysName;
    info.strDeviceNode = (fs::path(m_strDevRoot) / devName).string();

    // The driver entry is a link; the last component of its target is the driver's name. With no
    // driver bound the field stays as it was.
    const std::string driverPath = Canonical(base / "device" / "driver");
    if (!driverPath.empty())
        info.strDriver = fs::path(driverPath).filename().string();

    info.strPhysicalPath = BelowDevices(Canonical(base));
    if (Exists(fs::path(devicePath) / "port_number"))
        info.strPortNumber = ReadSysfsAttribute((fs::path(devicePath) / "port_number").string());
    ReadUsbAncestors(devicePath, info);
    return true;
}

// A path inside the device tree, relative to its root ("pci0000:00/..."); other paths unchanged.
std::string CSysfsSerialScanner::BelowDevices(const std::string& path) const
{
    // The root is resolved as well, because the paths compared with it are canonical. The added
    // slash keeps a sibling directory whose name merely begins with "devices" from matching;
    // "/sys/devices/pci0000:00/x" becomes "pci0000:00/x".
    const std::string devicesRoot = Canonical(fs::path(m_strSysRoot) / "devices");
    if (!devicesRoot.empty() && path.rfind(devicesRoot + "/", 0) == 0)
        return path.substr(devicesRoot.size() + 1);
    return path;
}

// A USB serial port sits below its USB interface (bInterfaceNumber), which sits below the USB
// device (idVendor, idProduct and the strings); walking up from the port finds both.
void CSysfsSerialScanner::ReadUsbAncestors(const std::string& devicePath, SSerialDeviceInfo& info) const
{
    const std::string devicesRoot = Canonical(fs::path(m_strSysRoot) / "devices");
    if (devicesRoot.empty())
        return;
    // The root itself lacks the trailing slash of the prefix, so the climb ends there at the
    // latest.
    for (fs::path dir = devicePath; dir.string().rfind(devicesRoot + "/", 0) == 0; dir = dir.parent_path())
    {
        // The nearest interface wins: once a number has been read, directories further up do not
        // replace it.
        if (info.strInterfaceNumber.empty() && Exists(dir / "bInterfaceNumber"))
        {
            info.strInterfaceNumber = ReadSysfsAttribute((dir / "bInterfaceNumber").string());
            info.strInterfacePath = BelowDevices(dir.string());
        }
        if (Exists(dir / "idVendor"))
        {
            info.strVendorId = ReadSysfsAttribute((dir / "idVendor").string());
            info.strProductId = ReadSysfsAttribute((dir / "idProduct").string());
            info.strManufacturer = ReadSysfsAttribute((dir / "manufacturer").string());
            info.strProduct = ReadSysfsAttribute((dir / "product").string());
            info.strSerial = ReadSysfsAttribute((dir / "serial").string());
            // Stopping at the first directory with an idVendor keeps the ids of a hub further up
            // from overwriting those of the device.
            return;
        }
    }
}
