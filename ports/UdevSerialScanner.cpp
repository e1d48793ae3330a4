/*
 * Builds the list of serial devices from libudev's enumeration of the tty subsystem. Scan passes
 * each sysfs path to ReadDevice, which rejects entries without hardware and fills a record from
 * udev attributes, a few sysfs links and the USB parents. The accepted records are sorted by
 * kernel name and appended to the caller's list. IsUdevDaemonRunning stands apart from the scan
 * and also tells the device monitor which event source to use.
 */
#include "ports/UdevSerialScanner.h"

#include "ports/SysfsSerialScanner.h"
#include "ports/TextTrim.h"

#include <algorithm>
#include <filesystem>
#include <libudev.h>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// One deleter with an overload per handle type lets UdevPtr release each of them with its matching
// unref call on every return path.
struct SUdevDeleter
{
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
};

template <typename T> using UdevPtr = std::unique_ptr<T, SUdevDeleter>;

std::string Text(const char* value)
{
    // libudev returns null for a missing value, and constructing a std::string from null is not
    // allowed.
    return value ? std::string(value) : std::string();
}

std::string Attribute(udev_device* device, const char* name)
{
    return device ? Text(udev_device_get_sysattr_value(device, name)) : std::string();
}

std::string BelowDevices(const std::string& path)
{
    const std::string root = "/sys/devices/";
    // "/sys/devices/pci0000:00/x" becomes "pci0000:00/x"; a path outside that root is returned
    // unchanged.
    return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
}

bool ReadDevice(udev* context, const char* sysPath, SSerialDeviceInfo& info)
{
    UdevPtr<udev_device> device(udev_device_new_from_syspath(context, sysPath));
    // The device may have gone since it was enumerated; it is then left out without failing the
    // scan.
    if (!device)
        return false;
    std::error_code error;
    const fs::path hardware = fs::canonical(fs::path(sysPath) / "device", error);
    if (error)
        return false; // a console, virtual terminal or pseudo-terminal: no hardware behind it
    if (Attribute(device.get(), "type") == "0")
        return false; // a UART slot with no chip behind it

    info.strSysName = Text(udev_device_get_sysname(device.get()));
    info.strDeviceNode = Text(udev_device_get_devnode(device.get()));
    // If udev knows no node, the name is assumed to lie directly below /dev.
    if (info.strDeviceNode.empty())
        info.strDeviceNode = "/dev/" + info.strSysName;
    // The link's target ends in the driver's name. A failure here leaves the driver field alone
    // and does not reject the device, unlike the failed lookup above.
    const fs::path driver = fs::canonical(hardware / "driver", error);
    if (!error)
        info.strDriver = driver.filename().string();
    info.strPhysicalPath = BelowDevices(Text(udev_device_get_syspath(device.get())));
    if (fs::exists(hardware / "port_number", error))
        info.strPortNumber = ReadSysfsAttribute((hardware / "port_number").string());

    // The parents are owned by the device; they must not be released here.
    udev_device* interface =
        udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface");
    udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
    // For a port that is not on USB both parents are null, and Attribute turns that into empty
    // fields.
    info.strInterfaceNumber = TrimSpaces(Attribute(interface, "bInterfaceNumber"));
    if (interface)
        info.strInterfacePath = BelowDevices(Text(udev_device_get_syspath(interface)));
    info.strVendorId = TrimSpaces(Attribute(usbDevice, "idVendor"));
    info.strProductId = TrimSpaces(Attribute(usbDevice, "idProduct"));
    info.strManufacturer = TrimSpaces(Attribute(usbDevice, "manufacturer"));
    info.strProduct = TrimSpaces(Attribute(usbDevice, "product"));
    info.strSerial = TrimSpaces(Attribute(usbDevice, "serial"));
    // This is a property from udev's hardware database, not a string of the device; it is empty
    // when the database has no entry.
    info.strModel = Text(udev_device_get_property_value(device.get(), "ID_MODEL_FROM_DATABASE"));
    return true;
}
} // namespace

bool IsUdevDaemonRunning()
{
    // F_OK tests only that the daemon's control socket exists, not whether this user may access
    // it.
    return access("/run/udev/control", F_OK) == 0;
}

bool CUdevSerialScanner::Scan(std::vector<SSerialDeviceInfo>& devices)
{
    // Declared before the enumeration, the context is destroyed after it.
    UdevPtr<udev> context(udev_new());
    if (!context)
        return false;
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return false;
    // Sorting a separate list leaves the entries already in devices where they are, and the early
    // returns above leave that list untouched.
    std::vector<SSerialDeviceInfo> found;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        SSerialDeviceInfo info;
        if (ReadDevice(context.get(), udev_list_entry_get_name(entry), info))
            found.push_back(std::move(info));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return KernelNameLess(a.strSysName, b.strSysName); });
    devices.insert(devices.end(), found.begin(), found.end());
    return true;
}
