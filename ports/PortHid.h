#pragma once
// The HID port kinds. CPortHidBase opens the device, learns its report lengths from the report
// descriptor and writes output reports; each kind says how its reports carry data (HidReports.h).

#include <memory>
#include <mutex>

#include "ports/HidReportDescriptor.h"
#include "ports/HidReports.h"
#include "ports/PortUsbBase.h"
#include "ports/UsbDevice.h"

class CPortHidBase : public CPortUsbBase
{
public:
    CPortHidBase(CPortMan* pManager, uint8_t byOption, EHidReportKind eKind);
    ~CPortHidBase() override;

    // The settings record and the chunk size are not used: a HID device has no line settings, and
    // until the manager starts reading, data is handed on in portions of one input report.
    bool Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
              unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask) override;
    bool Close(bool bRemoved) override;
    bool ApplySettings() override;
    // Cuts the bytes into output reports of the kind; false when any report fails.
    bool Write(const unsigned char* pBytes, size_t nCount) override;
    bool WriteByte(unsigned char byValue) override;

    // One output report: header and payload, zero-filled to the output report length.
    bool SendReport(std::span<const uint8_t> payload, std::span<const uint8_t> header);
    // True only when the whole report went out.
    bool WriteReport(const uint8_t* pReport, size_t nLength);
    const SHidCaps& GetCaps() const { return m_caps; }

protected:
    int ReadFromDevice(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) override;
    size_t ReadSize() const override { return m_caps.InputReportByteLength; }
    // Puts the report-id byte in front where the system left it out, then OnInputReport.
    void OnReport(const uint8_t* pReport, size_t nLength) final;
    virtual void OnInputReport(std::span<const uint8_t> report);
    bool WriteLocked(std::span<const uint8_t> data);

    const EHidReportKind m_eKind;
    std::unique_ptr<IHidDevice> m_pDevice;
    SHidCaps m_caps;
};

class CPortHidCom : public CPortHidBase
{
public:
    CPortHidCom(CPortMan* pManager, uint8_t byOption) : CPortHidBase(pManager, byOption, EHidReportKind::Com)
    {
    }
};

// A point-of-sale device: enabled by a feature report after opening, disabled before a normal close.
class CPortHidPos : public CPortHidBase
{
public:
    CPortHidPos(CPortMan* pManager, uint8_t byOption) : CPortHidBase(pManager, byOption, EHidReportKind::Pos)
    {
    }
    ~CPortHidPos() override;
    bool Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
              unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask) override;
    bool ApplySettings() override;
    // An unplugged device (bRemoved) is not sent the disable report.
    bool Close(bool bRemoved) override;
    bool SetEnabled(uint8_t byFlag);
};

// A SurePOS serial device: input reports carry status; waiting data is fetched by feature report.
class CPortHidSurePosSio : public CPortHidBase
{
public:
    CPortHidSurePosSio(CPortMan* pManager, uint8_t byOption)
        : CPortHidBase(pManager, byOption, EHidReportKind::SurePosSio)
    {
    }

protected:
    void OnInputReport(std::span<const uint8_t> report) override;
    void ReadFeatureData();
};

class CPortHidSurePosFlash : public CPortHidBase
{
public:
    CPortHidSurePosFlash(CPortMan* pManager, uint8_t byOption)
        : CPortHidBase(pManager, byOption, EHidReportKind::SurePosFlash)
    {
    }
    bool WriteByte(unsigned char byValue) override;
};
