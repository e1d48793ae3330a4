/*
 * Supplies the neutral answers for device operations that a port kind does not override, and the
 * handshake between the controlling thread and the reader thread. StartReader publishes the
 * targets, and RunReader then refreshes the running pass or has the thread manager start one. That
 * thread enters RunReaderPass, which brackets the overridable ReaderRun with ReaderBegin and
 * ReaderEnd. The running flag and the pass counter, both under m_csPass, tell waiting callers what
 * became of the pass.
 */
#include "ports/Port.h"

#include <chrono>

#include "ports/ThreadMan.h"

std::unique_ptr<CPort> CreatePortDefault(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPort>(&manager, byOption);
}

CPort::CPort(CPortMan* pManager, uint8_t byOption) : m_byOption(byOption), m_pManager(pManager) {}

CPort::~CPort() = default;

bool CPort::Open(const std::string&, const SDcb&, CPortDataTarget*, unsigned int, CPortEventTarget*, uint32_t)
{
    return false;
}
bool CPort::ApplySettings()
{
    return false;
}
bool CPort::Close(bool)
{
    return false;
}
bool CPort::SetBufferSizes(uint32_t dwRxSize, uint32_t dwTxSize)
{
    m_dwRxBufferSize = dwRxSize;
    m_dwTxBufferSize = dwTxSize;
    return true;
}
int CPort::Read(unsigned char*, int)
{
    return 0;
}
int CPort::ReadAvailable(unsigned char*, int)
{
    return 0;
}
int CPort::ReadByteValue()
{
    // Minus one cannot be mistaken for a received byte, whose values are 0 to 255.
    return -1;
}
int CPort::ReadByte(int*)
{
    return 0;
}
bool CPort::WriteByte(unsigned char)
{
    return false;
}
bool CPort::Write(const unsigned char*, size_t)
{
    return false;
}
bool CPort::WriteAsync(const unsigned char*, size_t)
{
    return false;
}
uint32_t CPort::GetOutQueueCount()
{
    return 0;
}
uint32_t CPort::GetInQueueCount()
{
    return 0;
}
void CPort::WaitTxEmpty() {}
bool CPort::PurgeRx()
{
    return true;
}
bool CPort::SetTimeouts(const SCommTimeouts&)
{
    return true;
}
int CPort::GetErrorStringId()
{
    return IDS_PORT_OPEN_FAILED;
}
uint32_t CPort::GetMaxBaudRate(const std::string&)
{
    return 921000;
}
bool CPort::IsDsrOn()
{
    return (m_dwModemStatus.load() & MS_DSR_ON) != 0;
}
bool CPort::IsCtsOn()
{
    return (m_dwModemStatus.load() & MS_CTS_ON) != 0;
}
bool CPort::IsRingOn()
{
    return (m_dwModemStatus.load() & MS_RING_ON) != 0;
}
bool CPort::GetModemStatus(uint32_t*)
{
    return true;
}
bool CPort::SetRts()
{
    return true;
}
bool CPort::ClrRts()
{
    return true;
}
bool CPort::SetDtr()
{
    return true;
}
bool CPort::ClrDtr()
{
    return true;
}
bool CPort::SetBreak()
{
    return true;
}
bool CPort::ClrBreak()
{
    return true;
}
bool CPort::IsSerial()
{
    return false;
}

bool CPort::StartReader(CPortDataTarget* pDataTarget, unsigned int nChunkSize, CPortEventTarget* pEventTarget,
                        uint32_t dwEventMask)
{
    // Published before RunReader signals a refresh, so the pass sees them all when it wakes.
    m_pDataTarget.store(pDataTarget);
    m_nChunkSize.store(nChunkSize);
    m_pEventTarget.store(pEventTarget);
    m_dwEventMask.store(dwEventMask);
    return RunReader();
}

// Takes m_csPass, so it must not be called with that lock held.
bool CPort::IsReaderRunning()
{
    std::lock_guard lock(m_csPass);
    return m_bRunning;
}

bool CPort::RunReader()
{
    if (IsReaderRunning())
    {
        RefreshReader();
        return true;
    }
    if (!IsOpen())
    {
        return true;
    }
    // Done while no pass runs. ReaderEnd acknowledges a stop even if none was requested, and such
    // a leftover could make a later StopReader return too early.
    m_evClosing.Reset();
    m_stop.ResetBoth();
    m_refresh.ResetBoth();
    uint64_t nBegunBefore = 0;
    {
        // Read before the start: taken later, the count might already include the new pass and the
        // wait below would not end. From 4, ReaderBegin makes it 5 and the wait is over, even if
        // the pass has finished by then.
        std::lock_guard lock(m_csPass);
        nBegunBefore = m_nPassesBegun;
    }
    CThreadMan* pThreadMan = m_pThreadMan.load();
    // If no pass was started there is nothing to wait for.
    if (pThreadMan != nullptr && pThreadMan->StartPass())
    {
        // Counting passes rather than testing the running flag: a pass that ends at once (a device
        // that hangs up right away) must not leave this wait without end.
        std::unique_lock lock(m_csPass);
        m_cvPass.wait(lock, [&] { return m_nPassesBegun != nBegunBefore; });
    }
    return true;
}

void CPort::RefreshReader()
{
    m_refresh.Request();
    WaitPassAcknowledge(m_refresh, -1);
}

// Must not be called from the reader thread without the pass ending first, since it would wait for
// its own acknowledgement. The pass may have loaded a target just before it is cleared here, so a
// delivery can still be under way until the wait succeeds.
bool CPort::StopReader(bool bPump)
{
    if (!IsReaderRunning())
    {
        return true;
    }
    m_pDataTarget.store(nullptr);
    m_pEventTarget.store(nullptr);
    m_stop.Request();
    WaitPassAcknowledge(m_stop, bPump ? -1 : 1000);
    return true;
}

// Waits in short slices and looks at the running flag between them. A negative time means no
// deadline.
bool CPort::WaitPassAcknowledge(CSignalPair& pair, int nMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(nMilliseconds);
    for (;;)
    {
        if (pair.WaitAcknowledge(20))
        {
            // The pass may still be finishing its acknowledgement under the lock (see ReaderEnd).
            std::lock_guard lock(m_csPass);
            return true;
        }
        // ReaderEnd acknowledges only a stop, so this check is what frees a caller waiting for a
        // refresh when the pass ends instead.
        if (!IsReaderRunning())
        {
            return true; // the pass ended by itself
        }
        if (nMilliseconds >= 0 && Clock::now() >= deadline)
        {
            return false;
        }
    }
}

int CPort::RunReaderPass()
{
    ReaderBegin();
    int nResult = PORT_PASS_NOT_RUN;
    try
    {
        nResult = ReaderRun();
    }
    catch (...)
    {
        // Without this the port would count as running for good, and waits without a limit would
        // hang. The exception then goes on to the calling thread.
        ReaderEnd();
        throw;
    }
    ReaderEnd();
    // Only the local result is used here, because the port may be destroyed once ReaderEnd has
    // released the lock.
    return nResult;
}

// An override has to call this version, or RunReader waits forever for the counter to change.
void CPort::ReaderBegin()
{
    {
        std::lock_guard lock(m_csPass);
        m_bRunning = true;
        ++m_nPassesBegun;
    }
    m_cvPass.notify_all();
}

int CPort::ReaderRun()
{
    return PORT_PASS_NOT_RUN;
}

void CPort::ReaderEnd()
{
    // Everything inside the lock: whoever sees the pass ended (by the running flag or the stop
    // acknowledgement) takes the lock before it goes on and may then destroy the port, so the
    // reader thread must not touch the port after it lets go.
    std::lock_guard lock(m_csPass);
    m_bRunning = false;
    m_stop.Acknowledge();
    m_cvPass.notify_all();
}

void CPort::ReportDeviceGone(const std::string& strName)
{
    if (IPortManagerSide* pManager = m_pManagerSide.load(); pManager != nullptr)
    {
        pManager->OnPortDeviceGone(strName);
    }
}

// If two chunks went to target A and the target is now B, A gets its end of burst before B gets
// the third chunk. If the target was cleared, A's burst is ended and the chunk is dropped. A
// replaced target must therefore stay alive until its burst has ended.
void CPort::DeliverData(const unsigned char* pBytes, unsigned int nCount)
{
    CPortDataTarget* pTarget = m_pDataTarget.load();
    if (pTarget != m_pBurstTarget)
    {
        EndDataBurst();
        m_pBurstTarget = pTarget;
    }
    if (pTarget != nullptr)
    {
        (*pTarget)(pBytes, nCount);
    }
}

void CPort::EndDataBurst()
{
    if (m_pBurstTarget != nullptr)
    {
        m_pBurstTarget->EndOfBurst();
        m_pBurstTarget = nullptr;
    }
}

void CPort::DeliverEvent(unsigned long dwBits, unsigned long dwArgument)
{
    // Loaded once, so the test and the call use the same pointer even if another thread clears the
    // member in between.
    if (CPortEventTarget* pTarget = m_pEventTarget.load())
    {
        (*pTarget)(dwBits, dwArgument);
    }
}
