#pragma once
// CHidrawDevice: a HID device through the kernel's hidraw node (/dev/hidrawN). All hidraw calls
// of the program are in this file's source.

#include "ports/IHidDevice.h"

class CHidrawDevice : public IHidDevice
{
public:
    ~CHidrawDevice() override;
    int Open(const std::string& strPath) override;
    void Close() override;
    bool GetReportDescriptor(std::vector<uint8_t>& descriptor) override;
    int ReadReport(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) override;
    int WriteReport(const uint8_t* pReport, size_t nLength) override;
    int SetFeature(const uint8_t* pReport, size_t nLength) override;
    int GetFeature(uint8_t* pReport, size_t nLength) override;

private:
    int m_fd = -1;
};
