/*
 * Moves data to and from a HID device as whole reports. ReadFromDevice supplies an input report,
 * OnReport completes it and OnInputReport hands its data on; outgoing bytes are cut into reports
 * by WriteLocked and leave through WriteReport. A successful Open sets m_caps and m_pDevice
 * together, and the other methods rely on both. Write, SendReport and the feature requests hold
 * m_csWrite. The point-of-sale kind adds enable and disable steps, and the SurePOS serial kind
 * fetches its data by feature report.
 */
#include "ports/PortHid.h"

#include <array>
#include <cerrno>

#include "ports/HidInfo.h"

CPortHidBase::CPortHidBase(CPortMan* pManager, uint8_t byOption, EHidReportKind eKind)
    : CPortUsbBase(pManager, byOption), m_eKind(eKind)
{
}

CPortHidBase::~CPortHidBase()
{
    // A virtual call no longer reaches derived classes here, so a kind with its own closing step
    // must run it in its own destructor, as CPortHidPos does.
    CPortHidBase::Close(false);
}

bool CPortHidBase::Open(const std::string& strName, const SDcb&, CPortDataTarget* pDataTarget, unsigned int,
                        CPortEventTarget* pEventTarget, uint32_t dwEventMask)
{
    const auto openDevice = [this, &strName]
    {
        // The device stays local until its descriptor has been parsed, so a failed open leaves
        // m_pDevice and m_caps as they were.
        auto pDevice = CreateHidDevice();
        const int nError = pDevice->Open(strName);
        if (nError != 0)
        {
            return nError;
        }
        std::vector<uint8_t> descriptor;
        SHidCaps caps;
        if (!pDevice->GetReportDescriptor(descriptor) || !ParseHidReportDescriptor(descriptor, caps) ||
            caps.InputReportByteLength == 0)
        {
            // Without its report lengths the device cannot be read or written.
            pDevice->Close();
            return ENODEV;
        }
        m_caps = std::move(caps);
        m_pDevice = std::move(pDevice);
        return 0;
    };
    // Until the manager starts reading, data is handed on in portions of one input report.
    return OpenUsbDevice(strName, openDevice, [this] { return m_caps.InputReportByteLength + 1u; }, pDataTarget,
                         pEventTarget, dwEventMask);
}

bool CPortHidBase::Close(bool)
{
    return CloseUsbDevice(m_pDevice);
}

bool CPortHidBase::ApplySettings()
{
    return true;
}

int CPortHidBase::ReadFromDevice(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds)
{
    // The device object lives until Close, which first ends this pass.
    return m_pDevice != nullptr ? m_pDevice->ReadReport(pBuffer, nSize, wakeFds) : -EBADF;
}

void CPortHidBase::OnReport(const uint8_t* pReport, size_t nLength)
{
    const std::vector<uint8_t> report = WithReportIdByte({pReport, nLength}, m_caps.bNumberedReports);
    OnInputReport(report);
}

void CPortHidBase::OnInputReport(std::span<const uint8_t> report)
{
    DeliverOrQueue(HidInputData(m_eKind, report));
}

// Takes no lock itself; SendReport and WriteLocked reach it with m_csWrite held.
bool CPortHidBase::WriteReport(const uint8_t* pReport, size_t nLength)
{
    if (!IsOpen() || m_pDevice == nullptr)
    {
        return false;
    }
    // A short write counts as a failure: 63 of 64 bytes gives false.
    return m_pDevice->WriteReport(pReport, nLength) == static_cast<int>(nLength);
}

bool CPortHidBase::SendReport(std::span<const uint8_t> payload, std::span<const uint8_t> header)
{
    std::lock_guard lock(m_csWrite);
    const std::vector<uint8_t> report = BuildHidReport(header, payload, m_caps.OutputReportByteLength);
    return !report.empty() && WriteReport(report.data(), report.size());
}

// Expects m_csWrite to be held across the whole loop, so that the reports of two Write calls
// cannot mix.
bool CPortHidBase::WriteLocked(std::span<const uint8_t> data)
{
    const auto reports = BuildHidOutputReports(m_eKind, data, m_caps.OutputReportByteLength);
    if (reports.empty())
    {
        return false;
    }
    for (const auto& report : reports)
    {
        if (!WriteReport(report.data(), report.size()))
        {
            return false; // the rest would arrive without the part that failed
        }
    }
    return true;
}

bool CPortHidBase::Write(const unsigned char* pBytes, size_t nCount)
{
    std::lock_guard lock(m_csWrite);
    return WriteLocked({pBytes, nCount});
}

bool CPortHidBase::WriteByte(unsigned char byValue)
{
    return Write(&byValue, 1);
}

CPortHidPos::~CPortHidPos()
{
    CPortHidPos::Close(false);
}

bool CPortHidPos::Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
                       unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask)
{
    if (!CPortHidBase::Open(strName, dcb, pDataTarget, nChunkSize, pEventTarget, dwEventMask))
    {
        return false;
    }
    // Must follow the base Open, since SetEnabled sends nothing while the port is closed.
    SetEnabled(1);
    return true;
}

bool CPortHidPos::ApplySettings()
{
    SetEnabled(1);
    return true;
}

bool CPortHidPos::Close(bool bRemoved)
{
    if (IsOpen() && !bRemoved)
    {
        // Must precede the base Close, while there is still an open device to send to.
        SetEnabled(0);
    }
    return CPortHidBase::Close(bRemoved);
}

// Sends FE 01 to enable or FE 00 to disable; if that succeeds, it requests two bytes with FE FF.
// The result is true on every path, so it does not tell whether the device accepted the report.
bool CPortHidPos::SetEnabled(uint8_t byFlag)
{
    std::lock_guard lock(m_csWrite);
    if (!IsOpen() || m_pDevice == nullptr)
    {
        return true;
    }
    std::array<uint8_t, 64> buffer{};
    buffer[0] = 0xFE;
    buffer[1] = byFlag;
    if (m_pDevice->SetFeature(buffer.data(), 2) >= 0)
    {
        buffer[1] = 0xFF;
        m_pDevice->GetFeature(buffer.data(), 2); // the answer is not used
    }
    return true;
}

void CPortHidSurePosSio::OnInputReport(std::span<const uint8_t> report)
{
    const int nStatus = SurePosSioStatus(report);
    // The sign is tested first because a negative status such as -1 has all its bits set and would
    // pass the mask.
    if (nStatus >= 0 && (nStatus & SUREPOS_STATUS_DATA_WAITING) != 0)
    {
        ReadFeatureData();
    }
}

void CPortHidSurePosSio::ReadFeatureData()
{
    std::array<uint8_t, 251> buffer{};
    int n = 0;
    {
        // The lock covers only the request and is released before the delivery, so writers do not
        // wait for whoever receives the data.
        std::lock_guard lock(m_csWrite);
        n = m_pDevice != nullptr ? m_pDevice->GetFeature(buffer.data(), 250) : -1;
    }
    if (n <= 0)
    {
        return;
    }
    // The count is capped at the 250 bytes asked for: 40 hands on 40, 260 would hand on 250.
    DeliverOrQueue(SurePosFeatureData({buffer.data(), std::min<size_t>(static_cast<size_t>(n), 250)}));
}

bool CPortHidSurePosFlash::WriteByte(unsigned char)
{
    // This kind refuses single bytes; the inherited Write still takes blocks.
    return false;
}

// The caller owns the port returned by this and the three factories below.
std::unique_ptr<CPort> CreatePortHidCom(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPortHidCom>(&manager, byOption);
}
std::unique_ptr<CPort> CreatePortHidPos(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPortHidPos>(&manager, byOption);
}
std::unique_ptr<CPort> CreatePortHidSurePosSio(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPortHidSurePosSio>(&manager, byOption);
}
std::unique_ptr<CPort> CreatePortHidSurePosFlash(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPortHidSurePosFlash>(&manager, byOption);
}
