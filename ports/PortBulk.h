#pragma once
// CPortBulk: a USB device that the maker's bulk driver served on the original platform: one pipe
// in, one pipe out, no line settings. Every transfer read is data.

#include <memory>

#include "ports/PortUsbBase.h"
#include "ports/UsbDevice.h"

inline constexpr int BULK_WRITE_TIMEOUT_MS = 5000;

class CPortBulk : public CPortUsbBase
{
public:
    using CPortUsbBase::CPortUsbBase;
    ~CPortBulk() override;

    bool Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
              unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask) override;
    bool Close(bool bRemoved) override;
    bool ApplySettings() override { return true; }
    // True only when every byte went out within the write time-out.
    bool Write(const unsigned char* pBytes, size_t nCount) override;
    bool WriteByte(unsigned char byValue) override;

protected:
    int ReadFromDevice(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) override;
    size_t ReadSize() const override { return m_nChunkSize.load(); }
    void OnReport(const uint8_t* pReport, size_t nLength) override;

private:
    std::unique_ptr<IBulkDevice> m_pDevice;
};

std::unique_ptr<CPort> CreatePortBulk(CPortMan& manager, uint8_t byOption);
