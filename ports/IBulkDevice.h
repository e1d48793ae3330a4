#pragma once
// A USB device with a bulk-in and a bulk-out pipe as the bulk port kind drives it (libusb in the
// program, fakes in tests); made by the factory in UsbDevice.h. Reads wait for data or for one of
// the wake descriptors to become readable; errors are negative errno values.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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
