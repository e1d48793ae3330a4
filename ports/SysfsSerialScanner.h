#pragma once

#include "ports/SerialDeviceScanner.h"

#include <string>

// Lists serial devices from the kernel's sysfs tree: every entry of class/tty that has a device
// behind it (virtual consoles and pseudo-terminals have none), except UART ports the kernel reports
// as of unknown type (slots of a serial driver with no chip behind them). The roots are
// configurable so a prepared tree can stand in for the machine's.
class CSysfsSerialScanner : public ISerialDeviceScanner
{
public:
    explicit CSysfsSerialScanner(std::string sysRoot = "/sys", std::string devRoot = "/dev");

    bool Scan(std::vector<SSerialDeviceInfo>& devices) override;

private:
    bool ReadDevice(const std::string& sysName, SSerialDeviceInfo& info) const;
    std::string BelowDevices(const std::string& path) const;
    void ReadUsbAncestors(const std::string& devicePath, SSerialDeviceInfo& info) const;

    std::string m_strSysRoot;
    std::string m_strDevRoot;
};

// The trimmed first line of a sysfs attribute file, or empty.
std::string ReadSysfsAttribute(const std::string& path);
