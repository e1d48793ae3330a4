/*
 * Handles opening, receiving and error reporting for a USB port. ReaderRun takes data from the
 * device and passes it to the derived kind's OnReport, while DeliverOrQueue sends bytes to the
 * data target or, without one, into the receive queue that the Read methods empty. The callers
 * reach the queue through GetRxQueue, because SetBufferSizes may exchange it at any time.
 */
#include "ports/PortUsbBase.h"

#include <algorithm>
#include <vector>

#include "ports/DevicePermission.h"
#include "ports/UsbDevice.h"

#include <cerrno>

CPortUsbBase::CPortUsbBase(CPortMan* pManager, uint8_t byOption)
    : CPort(pManager, byOption), m_pRxQueue(std::make_shared<CPortRxQueue>(USB_RX_QUEUE_SIZE))
{
    m_commTimeouts.WriteTotalTimeoutConstant = 0;
}

// Hands out a counted reference, so a caller can wait in the queue without holding m_csQueue, and
// a queue replaced meanwhile lives until that caller is done.
std::shared_ptr<CPortRxQueue> CPortUsbBase::GetRxQueue() const
{
    std::lock_guard lock(m_csQueue);
    return m_pRxQueue;
}

int CPortUsbBase::Read(unsigned char* pBuffer, int nCount)
{
    return nCount <= 0 ? 0 : static_cast<int>(GetRxQueue()->WaitGet(pBuffer, static_cast<size_t>(nCount)));
}

int CPortUsbBase::ReadAvailable(unsigned char* pBuffer, int nCount)
{
    return nCount <= 0 ? 0 : static_cast<int>(GetRxQueue()->Get(pBuffer, static_cast<size_t>(nCount)));
}

int CPortUsbBase::ReadByteValue()
{
    return GetRxQueue()->WaitGetByte();
}

int CPortUsbBase::ReadByte(int* pnOut)
{
    const int nByte = GetRxQueue()->WaitGetByte();
    // A negative value means no byte came, and *pnOut stays as it was; a received zero byte still
    // counts as success.
    if (nByte < 0)
    {
        return 0;
    }
    if (pnOut != nullptr)
    {
        *pnOut = nByte;
    }
    return 1;
}

bool CPortUsbBase::PurgeRx()
{
    GetRxQueue()->Clear();
    return true;
}

bool CPortUsbBase::SetTimeouts(const SCommTimeouts& timeouts)
{
    {
        // One lock covers both steps, so a concurrent SetBufferSizes cannot install a queue with
        // the old time-outs.
        std::lock_guard lock(m_csQueue);
        m_commTimeouts = timeouts;
        m_pRxQueue->SetTimeouts(timeouts);
    }
    // Called after the lock is released: an override that used GetRxQueue would otherwise lock the
    // non-recursive m_csQueue twice.
    return OnTimeoutsChanged();
}

bool CPortUsbBase::SetBufferSizes(uint32_t dwRxSize, uint32_t dwTxSize)
{
    CPort::SetBufferSizes(dwRxSize, dwTxSize);
    auto pQueue = std::make_shared<CPortRxQueue>(dwRxSize);
    std::lock_guard lock(m_csQueue);
    pQueue->SetTimeouts(m_commTimeouts);
    // Bytes still held in the old queue are not carried over.
    m_pRxQueue = std::move(pQueue);
    return true;
}

void CPortUsbBase::RememberOpenError(int nErrno)
{
    m_nOpenErrno = nErrno;
    if (IsPermissionRefusal(nErrno))
    {
        LogPermissionRefusal(m_strOpenedName);
    }
}

int CPortUsbBase::GetErrorStringId()
{
    const int nErrno = m_nOpenErrno.load();
    if (IsPermissionRefusal(nErrno))
    {
        return IDS_PORT_NO_PERMISSION;
    }
    return nErrno == EBUSY ? IDS_PORT_IN_USE : IDS_PORT_OPEN_FAILED;
}

bool CPortUsbBase::OpenUsbDevice(const std::string& strName, const std::function<int()>& openDevice,
                                 const std::function<unsigned int()>& readerChunk,
                                 CPortDataTarget* pDataTarget, CPortEventTarget* pEventTarget,
                                 uint32_t dwEventMask)
{
    if (IsOpen())
    {
        return true;
    }
    // Set before the attempt, since RememberOpenError logs this name on a refusal.
    m_strOpenedName = strName;
    {
        std::lock_guard lock(m_csWrite);
        const int nError = openDevice();
        RememberOpenError(nError);
        if (nError != 0)
        {
            return false;
        }
        m_bOpen = true;
    }
    // Emptied before the reader starts, so leftovers of an earlier session go but no byte of this
    // one is lost.
    GetRxQueue()->Clear();
    StartReader(pDataTarget, readerChunk(), pEventTarget, dwEventMask);
    return true;
}

void CPortUsbBase::WakeReaders()
{
    GetRxQueue()->Wake();
}

void CPortUsbBase::OnReadError(int nErrno)
{
    DeliverEvent(PORT_EV_READ_ERROR, static_cast<unsigned long>(nErrno));
}

void CPortUsbBase::DeliverOrQueue(std::span<const uint8_t> data)
{
    if (data.empty())
    {
        return;
    }
    // Loaded once, so the whole burst and its EndOfBurst reach the same target.
    CPortDataTarget* pTarget = m_pDataTarget.load();
    if (pTarget == nullptr)
    {
        GetRxQueue()->Put(data.data(), data.size());
        return;
    }
    // One report is one burst: it goes on as soon as it is split into chunks.
    const size_t nChunk = std::max(1u, m_nChunkSize.load());
    // With 64 bytes and a chunk size of 25 the target gets 25, 25 and 14. The lower limit of 1
    // above keeps a chunk size of 0 from looping forever.
    for (size_t nDone = 0; nDone < data.size(); nDone += nChunk)
    {
        (*pTarget)(data.data() + nDone, static_cast<unsigned int>(std::min(nChunk, data.size() - nDone)));
    }
    pTarget->EndOfBurst();
}

int CPortUsbBase::ReaderRun()
{
    std::vector<uint8_t> buffer;
    const int wakeFds[2] = {m_stop.RequestFd(), m_refresh.RequestFd()};
    for (;;)
    {
        // Asked anew on each pass, so a changed report size takes effect with the next read.
        const size_t nSize = std::max<size_t>(ReadSize(), 1);
        if (buffer.size() < nSize + 4)
        {
            buffer.resize(nSize + 4);
        }
        const int n = ReadFromDevice(buffer.data(), nSize, wakeFds);
        if (n > 0)
        {
            OnReport(buffer.data(), std::min(static_cast<size_t>(n), nSize));
            continue;
        }
        if (n == 0)
        {
            // Zero means no data. Stop is tested before refresh, so a pending refresh cannot delay
            // the end of the reader.
            if (m_stop.IsRequested())
            {
                return 0;
            }
            if (m_refresh.IsRequested())
            {
                m_refresh.Acknowledge();
            }
            continue;
        }
        // Failures arrive as negated errno values: -5 is reported as error 5, and the loop ends
        // with 5.
        OnReadError(-n);
        if (IsDeviceGoneError(-n))
        {
            // As with a serial line: the manager closes the port and tells its owner.
            ReportDeviceGone(m_strOpenedName);
        }
        return -n;
    }
}
