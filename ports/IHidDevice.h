#pragma once
// A HID device as the HID port kind drives it (hidraw in the program, fakes in tests); made by the
// factory in UsbDevice.h. Reads wait for data or for one of the wake descriptors to become
// readable; errors are negative errno values.

#include <cstddef>
#include <cstdint>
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
