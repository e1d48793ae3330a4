#pragma once
// The system side of the USB port kinds, as small interfaces: a HID device (hidraw) and a USB
// device with a bulk-in and a bulk-out pipe (libusb). The port kinds drive their device only
// through these, so tests can put fakes in their place; the process-wide factories make the real
// back-ends unless a test has set its own.
//
// Reads wait for data or for one of the wake descriptors (the reader pass's stop and refresh
// requests) to become readable, so a pass can always be ended. Errors are negative errno values.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class IHidDevice
{
public:
    virtual ~IHidDevice() = default;
    // 0, or the errno of the failed open (EACCES: no permission, EBUSY: in use, ENOENT: gone).
    virtual int Open(const std::string& strPath) = 0;
    virtual void Close() = 0;
    virtual bool GetReportDescriptor(std::vector<uint8_t>& descriptor) = 0;
    // One input report as the system hands it (without the report-id byte when the device does
    // not number its reports): its length; 0 when a wake descriptor became readable; -errno when
    // the device failed or went away.
    virtual int ReadReport(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) = 0;
    // Byte 0 is the report id (0 without numbered reports). Bytes written or -errno.
    virtual int WriteReport(const uint8_t* pReport, size_t nLength) = 0;
    virtual int SetFeature(const uint8_t* pReport, size_t nLength) = 0;
    // Byte 0 holds the report id on entry; bytes read or -errno.
    virtual int GetFeature(uint8_t* pReport, size_t nLength) = 0;
};

class IBulkDevice
{
public:
    virtual ~IBulkDevice() = default;
    // Opens the device and claims the interface with the two pipes: 0 or errno.
    virtual int Open(const std::string& strPath) = 0;
    virtual void Close() = 0;
    // What the read pipe delivers (at most nSize bytes); 0 when a wake descriptor became readable;
    // -errno when the device failed or went away.
    virtual int Read(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) = 0;
    // Bytes written, or -errno (-ETIMEDOUT after nTimeoutMs).
    virtual int Write(const uint8_t* pBytes, size_t nCount, int nTimeoutMs) = 0;
};

using HidDeviceFactory = std::function<std::unique_ptr<IHidDevice>()>;
using BulkDeviceFactory = std::function<std::unique_ptr<IBulkDevice>()>;

std::unique_ptr<IHidDevice> CreateHidDevice();
std::unique_ptr<IBulkDevice> CreateBulkDevice();
// An empty factory restores the real back-end.
void SetHidDeviceFactory(HidDeviceFactory factory);
void SetBulkDeviceFactory(BulkDeviceFactory factory);

// True when the error means the device is no longer there.
bool IsDeviceGoneError(int nErrno);
