#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

// A small sysfs tree in a temporary folder, laid out as the kernel lays out tty devices: class/tty
// entries linking into devices/, a "device" link to the hardware, drivers, USB devices with their
// interfaces and strings.
class CFakeSysfs
{
public:
    CFakeSysfs()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq7sysfs-XXXXXX").string();
        m_root = mkdtemp(pattern.data());
        std::filesystem::create_directories(Sys() / "class" / "tty");
        std::filesystem::create_directories(m_root / "dev");
    }
    ~CFakeSysfs() { std::filesystem::remove_all(m_root); }

    std::filesystem::path Sys() const { return m_root / "sys"; }
    std::string SysRoot() const { return Sys().string(); }
    std::string DevRoot() const { return (m_root / "dev").string(); }
    std::string Node(const std::string& name) const { return DevRoot() + "/" + name; }

    void Write(const std::filesystem::path& path, const std::string& text) const
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text << "\n";
    }

    // A virtual terminal: a class entry without hardware behind it.
    void AddVirtual(const std::string& name) const
    {
        AddTty(Sys() / "devices" / "virtual" / "tty", name, {});
    }

    // A UART of the platform's serial driver; type 0 means no chip answers at that slot.
    // Several UARTs may share one hardware device (a multi-port card, the platform's serial8250).
    void AddUart(const std::string& name, int type, const std::string& hardwareName = "") const
    {
        const auto hardware =
            Sys() / "devices" / "platform" / (hardwareName.empty() ? "serial8250." + name : hardwareName);
        if (!std::filesystem::exists(hardware / "driver"))
            Driver(hardware, "platform", "serial8250");
        const auto tty = AddTty(hardware / "tty", name, hardware);
        Write(tty / "type", std::to_string(type));
    }

    // A USB serial adapter: USB device at usbPath (e.g. "1-2") with its strings, interface 0, and
    // the serial port device of the driver below the interface (a further port of a multi-port
    // adapter: the same usbPath with the next port number).
    void AddUsbSerial(const std::string& name, const std::string& usbPath, const std::string& vendor,
                      const std::string& product, const std::string& manufacturer,
                      const std::string& productText, const std::string& serial,
                      const std::string& driver = "ftdi_sio", const std::string& portNumber = "0") const
    {
        const auto usb = Sys() / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / usbPath;
        Write(usb / "idVendor", vendor);
        Write(usb / "idProduct", product);
        if (!manufacturer.empty())
            Write(usb / "manufacturer", manufacturer);
        if (!productText.empty())
            Write(usb / "product", productText);
        if (!serial.empty())
            Write(usb / "serial", serial);
        const auto interface = usb / (usbPath + ":1.0");
        Write(interface / "bInterfaceNumber", "00");
        const auto port = interface / name;
        Driver(port, "usb-serial", driver);
        Write(port / "port_number", portNumber);
        AddTty(port / "tty", name, port);
    }

    // The device went away: its class entry, its tty folder and a port device of its own disappear.
    void RemoveTty(const std::string& name) const
    {
        const auto entry = Sys() / "class" / "tty" / name;
        const auto tty = std::filesystem::canonical(entry);
        std::error_code error;
        const auto hardware = std::filesystem::canonical(entry / "device", error);
        std::filesystem::remove(entry);
        std::filesystem::remove_all(tty);
        if (!error && hardware.filename() == name)
            std::filesystem::remove_all(hardware);
    }

private:
    std::filesystem::path AddTty(const std::filesystem::path& parent, const std::string& name,
                                 const std::filesystem::path& hardware) const
    {
        const auto tty = parent / name;
        Write(tty / "uevent", "MAJOR=4\nMINOR=64\nDEVNAME=" + name);
        if (!hardware.empty())
            std::filesystem::create_directory_symlink(std::filesystem::relative(hardware, tty),
                                                      tty / "device");
        const auto entry = Sys() / "class" / "tty" / name;
        std::filesystem::create_directory_symlink(std::filesystem::relative(tty, entry.parent_path()), entry);
        return tty;
    }

    void Driver(const std::filesystem::path& device, const std::string& bus, const std::string& driver) const
    {
        const auto driverDir = Sys() / "bus" / bus / "drivers" / driver;
        std::filesystem::create_directories(driverDir);
        std::filesystem::create_directories(device);
        std::filesystem::create_directory_symlink(std::filesystem::relative(driverDir, device),
                                                  device / "driver");
    }

    std::filesystem::path m_root;
};
