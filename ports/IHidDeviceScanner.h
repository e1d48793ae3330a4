#pragma once
// What finds the machine's hidraw devices for the port list (udev in the program, fakes in tests).

#include <cstdint>
#include <string>
#include <vector>

// One hidraw device as the scanner finds it.
struct SHidDeviceRecord
{
    std::string strNode;    // "/dev/hidraw3": the name the port opens
    std::string strUsbPath; // the USB interface below /sys/devices, "" for other buses
    uint16_t uVendorId = 0;
    uint16_t uProductId = 0;
    uint16_t uVersion = 0;
    bool bAttributesRead = false;
    std::string strProduct;         // USB product string
    std::string strSerialNumber;    // USB serial number string ("?" when the device has none)
    std::string strInterfaceNumber; // USB bInterfaceNumber, "00"
    std::string strIndexedString2;  // the USB string with index 2, when the device has one
    std::vector<uint8_t> descriptor;
    bool bDescriptorRead = false;
};

class IHidDeviceScanner
{
public:
    virtual ~IHidDeviceScanner() = default;
    virtual bool Scan(std::vector<SHidDeviceRecord>& devices) = 0;
};
