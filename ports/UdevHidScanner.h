#pragma once
// CUdevHidScanner: lists the hidraw devices through libudev, with what the port list needs of each
// (ids, USB strings, interface number, report descriptor from sysfs). Nothing is opened, so a
// device the user may not open is still listed; opening it then tells why it fails.

#include "ports/IHidDeviceScanner.h"

#include <mutex>

class CUdevHidScanner : public IHidDeviceScanner
{
public:
    bool Scan(std::vector<SHidDeviceRecord>& devices) override;

private:
    std::mutex m_cs;
    int m_nLastCount = -1; // the count last told to the port log
};
