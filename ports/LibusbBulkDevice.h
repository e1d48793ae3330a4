#pragma once
// CLibusbBulkDevice: a USB device whose interface has a bulk-in and a bulk-out pipe, driven through
// libusb on its device node (/dev/bus/usb/BBB/DDD). All libusb calls of the port kinds are in this
// file's source; the listing of such devices is in LibusbBulkScanner.

#include <cstdint>

#include "ports/IBulkDevice.h"

struct libusb_context;
struct libusb_device_handle;

class CLibusbBulkDevice : public IBulkDevice
{
public:
    ~CLibusbBulkDevice() override;
    int Open(const std::string& strPath) override;
    void Close() override;
    int Read(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) override;
    int Write(const uint8_t* pBytes, size_t nCount, int nTimeoutMs) override;

private:
    bool FindPipes();

    int m_fd = -1;
    libusb_context* m_pContext = nullptr;
    libusb_device_handle* m_pHandle = nullptr;
    int m_nInterface = -1;
    uint8_t m_byIn = 0;
    uint8_t m_byOut = 0;
};

// A libusb result as a negative errno.
int LibusbErrno(int nResult);
