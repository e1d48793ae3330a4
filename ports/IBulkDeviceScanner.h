#pragma once
// What finds the machine's USB bulk devices for the port list (libusb in the program, fakes in
// tests).

#include <cstdint>
#include <string>
#include <vector>

// One USB device with a bulk-in and a bulk-out pipe on a vendor-specific interface.
struct SBulkDeviceRecord
{
    std::string strNode;    // "/dev/bus/usb/001/004"
    std::string strUsbPath; // the device's name in /sys/bus/usb/devices, "1-2.4"
    uint16_t uVendorId = 0;
    uint16_t uProductId = 0;
    std::string strManufacturer;
    std::string strProduct;
    std::string strSerialNumber;
};

class IBulkDeviceScanner
{
public:
    virtual ~IBulkDeviceScanner() = default;
    virtual bool Scan(std::vector<SBulkDeviceRecord>& devices) = 0;
};
