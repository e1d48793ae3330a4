#pragma once
// CLibusbBulkScanner: lists the USB devices that have a vendor-specific interface with a bulk-in
// and a bulk-out pipe, through libusb; their strings come from sysfs, so nothing is opened.

#include "ports/IBulkDeviceScanner.h"

#include <mutex>

class CLibusbBulkScanner : public IBulkDeviceScanner
{
public:
    bool Scan(std::vector<SBulkDeviceRecord>& devices) override;

private:
    std::mutex m_cs;
    int m_nLastCount = -1; // the count last told to the port log
};
