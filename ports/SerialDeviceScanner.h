#pragma once

#include "ports/SerialDeviceInfo.h"

#include <vector>

// One way of listing the serial devices of the machine (udev, or sysfs when no udev daemon runs).
class ISerialDeviceScanner
{
public:
    virtual ~ISerialDeviceScanner() = default;

    // Appends the serial devices found, ordered by kernel name; false when the source cannot be read.
    virtual bool Scan(std::vector<SSerialDeviceInfo>& devices) = 0;
};

// Orders kernel names as a person would: ttyS2 before ttyS10, ttyS* before ttyUSB*.
bool KernelNameLess(const std::string& a, const std::string& b);
