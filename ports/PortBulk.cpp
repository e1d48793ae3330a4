/*
 * Runs a USB bulk device as a port: Open hands OpenUsbDevice a lambda that creates the device,
 * ReadFromDevice serves the reads, and OnReport passes each block on to DeliverOrQueue. Writes are
 * serialised by m_csWrite.
 */
#include "ports/PortBulk.h"

#include <cerrno>

CPortBulk::~CPortBulk()
{
    // The body runs before the members are destroyed, so m_pDevice still exists while Close works
    // on it.
    CPortBulk::Close(false);
}

bool CPortBulk::Open(const std::string& strName, const SDcb&, CPortDataTarget* pDataTarget,
                     unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask)
{
    const auto openDevice = [this, &strName]
    {
        auto pDevice = CreateBulkDevice();
        const int nError = pDevice->Open(strName);
        // A device that fails to open is never stored; its error code goes back to OpenUsbDevice.
        if (nError == 0)
        {
            m_pDevice = std::move(pDevice);
        }
        return nError;
    };
    return OpenUsbDevice(strName, openDevice, [nChunkSize] { return nChunkSize; }, pDataTarget, pEventTarget,
                         dwEventMask);
}

bool CPortBulk::Close(bool)
{
    return CloseUsbDevice(m_pDevice);
}

bool CPortBulk::Write(const unsigned char* pBytes, size_t nCount)
{
    std::lock_guard lock(m_csWrite);
    // An empty write returns false, just as a closed port does.
    if (!IsOpen() || m_pDevice == nullptr || nCount == 0)
    {
        return false;
    }
    return m_pDevice->Write(pBytes, nCount, BULK_WRITE_TIMEOUT_MS) == static_cast<int>(nCount);
}

bool CPortBulk::WriteByte(unsigned char byValue)
{
    return Write(&byValue, 1);
}

int CPortBulk::ReadFromDevice(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds)
{
    return m_pDevice != nullptr ? m_pDevice->Read(pBuffer, nSize, wakeFds) : -EBADF;
}

void CPortBulk::OnReport(const uint8_t* pReport, size_t nLength)
{
    DeliverOrQueue({pReport, nLength});
}

std::unique_ptr<CPort> CreatePortBulk(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPortBulk>(&manager, byOption);
}
