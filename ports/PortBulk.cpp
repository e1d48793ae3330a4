#include "ports/PortBulk.h"

#include <cerrno>

CPortBulk::~CPortBulk()
{
    CPortBulk::Close(false);
}

bool CPortBulk::Open(const std::string& strName, const SDcb&, CPortDataTarget* pDataTarget,
                     unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask)
{
    if (IsOpen())
    {
        return true;
    }
    m_strOpenedName = strName;
    {
        std::lock_guard lock(m_csWrite);
        auto pDevice = CreateBulkDevice();
        const int nError = pDevice->Open(strName);
        RememberOpenError(nError);
        if (nError != 0)
        {
            return false;
        }
        m_pDevice = std::move(pDevice);
        m_bOpen = true;
    }
    GetRxQueue()->Clear();
    StartReader(pDataTarget, nChunkSize, pEventTarget, dwEventMask);
    return true;
}

bool CPortBulk::Close(bool)
{
    if (!IsOpen())
    {
        return true;
    }
    StopReader(true);
    {
        std::lock_guard lock(m_csWrite);
        if (m_pDevice != nullptr)
        {
            m_pDevice->Close();
        }
        m_pDevice.reset();
        m_bOpen = false;
    }
    WakeReaders();
    return true;
}

bool CPortBulk::Write(const unsigned char* pBytes, size_t nCount)
{
    std::lock_guard lock(m_csWrite);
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
