/*
 * Drives a serial line: reads and writes that wait under time-outs, and a polling loop that hands
 * received bytes to a data target. Open opens the line, applies the settings and only then starts
 * the reader; Close wakes the waits, stops the reader and closes the line last. m_csWrite keeps
 * the line from being closed under a write or a status call, and m_csTimeouts guards the
 * time-outs. Failures are kept in m_dwLineErrors and m_nLastError, from which the error text is
 * chosen.
 */
#include "ports/Comm2.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "ports/DevicePermission.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaseEventMask = EV_CTS | EV_DSR | EV_BREAK | EV_ERR | EV_RING; // 0x1D8
constexpr int kWaitTxEmptyLimitMs = 5000;

int RemainingMs(Clock::time_point deadline)
{
    // Never negative, because poll takes a negative time as no limit. The cast cuts fractions off,
    // so 0.9 ms left already counts as 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

// Line error bits take precedence; nLastError decides only when none is set.
int SerialErrorStringId(uint32_t dwLineErrors, int nLastError)
{
    if (dwLineErrors == 0)
    {
        switch (nLastError)
        {
        case PORT_ERROR_ACCESS_DENIED:
            return IDS_PORT_IN_USE;
        case PORT_ERROR_NO_PERMISSION:
            return IDS_PORT_NO_PERMISSION;
        case PORT_ERROR_INVALID_HANDLE:
            return IDS_PORT_PARAMS_UNSUPPORTED;
        default:
            return IDS_PORT_OPEN_FAILED;
        }
    }
    struct SRow
    {
        uint32_t dwBit;
        int nId;
    };
    // The order is the priority, as the first matching row wins: CE_FRAME together with CE_OVERRUN
    // gives the overrun text.
    constexpr SRow kRows[] = {
        {CE_MODE, IDS_PORT_PARAMS_UNSUPPORTED}, {CE_OVERRUN, IDS_PORT_OVERRUN_ERROR},
        {CE_RXOVER, IDS_PORT_OVERRUN_ERROR},    {CE_FRAME, IDS_PORT_FRAME_ERROR},
        {CE_RXPARITY, IDS_PORT_PARITY_ERROR},   {CE_IOE, IDS_PORT_IO_ERROR},
        {CE_TXFULL, IDS_PORT_OVERRUN_ERROR},    {CE_TIMEOUT, IDS_PORT_TIMEOUT},
    };
    for (const SRow& row : kRows)
    {
        if ((dwLineErrors & row.dwBit) != 0)
        {
            return row.nId;
        }
    }
    return IDS_PORT_UNKNOWN_ERROR;
}

CComm2::CComm2(CPortMan* pManager, uint8_t byOption) : CPort(pManager, byOption)
{
    m_dwRxBufferSize = 65536;
    m_dwTxBufferSize = 4096;
}

CComm2::~CComm2()
{
    Close(false);
}

// EACCES and EPERM count as "in use" here; Open replaces the code afterwards when the error is a
// permission refusal.
void CComm2::RememberError(int nErrno)
{
    switch (nErrno)
    {
    case 0:
        m_nLastError = PORT_ERROR_NONE;
        break;
    case EBUSY:
    case EACCES:
    case EPERM:
        m_nLastError = PORT_ERROR_ACCESS_DENIED;
        break;
    case EINVAL:
        m_nLastError = PORT_ERROR_INVALID_HANDLE;
        break;
    default:
        m_nLastError = PORT_ERROR_OTHER;
        break;
    }
}

bool CComm2::Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
                  unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask)
{
    Close(false);
    // An earlier Close leaves this event set, and every wait for the line would then give up at
    // once.
    m_evClosing.Reset();
    m_dcbApplied = dcb;
    m_dwLineErrors = 0;
    {
        // The lock covers this block only, because ApplySettings takes m_csWrite itself.
        std::lock_guard lock(m_csWrite);
        const int nError = m_line.Open(strName);
        RememberError(nError);
        if (IsPermissionRefusal(nError))
        {
            // Not "in use": the user lacks the device group, and must be told which one.
            m_nLastError = PORT_ERROR_NO_PERMISSION;
            LogPermissionRefusal(strName);
        }
        if (nError != 0)
        {
            return false;
        }
    }
    if (!ApplySettings())
    {
        std::lock_guard lock(m_csWrite);
        m_line.Close(); // nothing stays open or locked after a failed open
        return false;
    }
    // Set before the reader starts, which reports this name when the device goes away.
    m_strOpenedName = strName;
    m_fdDevice = m_line.Fd();
    StartReader(pDataTarget, nChunkSize, pEventTarget, dwEventMask);
    return true;
}

// Overrides some of the caller's settings with fixed values, then applies the whole block. A
// refusal with EINVAL is stored as CE_MODE and so reads as unsupported parameters; any other
// failure, a closed line (EBADF) included, is stored as CE_IOE and reads as an I/O error.
bool CComm2::ApplySettings()
{
    m_dcbApplied.DCBlength = 28;
    m_dcbApplied.fFlags |= DCB_F_BINARY;
    m_dcbApplied.fFlags &= ~DCB_F_DSR_SENSITIVITY;
    m_dcbApplied.XonChar = 0x11;
    m_dcbApplied.XoffChar = 0x13;
    m_dcbApplied.XonLim = 100;
    m_dcbApplied.XoffLim = 100;
    // Gives bytes still queued time to leave under the old settings. It takes m_csWrite for each
    // check, so it stays outside the lock below.
    WaitTxEmpty();
    int nError = 0;
    {
        std::lock_guard lock(m_csWrite);
        nError = m_line.IsOpen() ? m_line.Apply(m_dcbApplied) : EBADF;
    }
    if (nError != 0)
    {
        RememberError(nError);
        m_dwLineErrors = nError == EINVAL ? CE_MODE : CE_IOE;
    }
    RefreshModemStatus();
    return nError == 0;
}

bool CComm2::Close(bool)
{
    if (!m_line.IsOpen())
    {
        return true;
    }
    // Must come before the lock: Write holds m_csWrite while it waits, without limit when its
    // time-outs are 0, and only this event ends such a wait.
    m_evClosing.Set(); // a write in progress gives up
    // Stopped before m_csWrite is taken, since the code the reader is calling may itself need that
    // lock, for example to write an answer.
    StopReader(true);
    std::lock_guard lock(m_csWrite);
    m_line.Purge(true, true);
    m_fdDevice = -1;
    m_line.Close();
    return true;
}

uint32_t CComm2::QueryLineErrors()
{
    return m_line.TakeLineErrors();
}

int CComm2::ReadAvailable(unsigned char* pBuffer, int nCount)
{
    if (!m_line.IsOpen() || nCount <= 0)
    {
        return 0;
    }
    const uint32_t dwErrors = QueryLineErrors();
    // Holds the errors of the latest read only: the next read without an error sets it back to 0.
    m_dwLineErrors = dwErrors;
    if (dwErrors != 0)
    {
        return 0; // the error is cleared now; the bytes stay for the next read
    }
    const ssize_t n = m_line.ReadSome(pBuffer, static_cast<size_t>(nCount));
    // These codes mean that the device is gone. The flag makes ReaderRun treat it like a hang-up;
    // other failures just count as no bytes.
    if (n < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV))
    {
        m_bReadFailed = true;
    }
    return n > 0 ? static_cast<int>(n) : 0;
}

// Returns the number of bytes read, which is less than nCount when a time-out, closing or a
// hang-up ends the wait. The time-outs are copied first, so a change made meanwhile does not
// affect this call.
int CComm2::Read(unsigned char* pBuffer, int nCount)
{
    SCommTimeouts timeouts;
    {
        std::lock_guard lock(m_csTimeouts);
        timeouts = m_commTimeouts;
    }
    // This combination asks for the bytes already there, without any waiting.
    const bool bReturnAtOnce = timeouts.ReadIntervalTimeout == TIMEOUT_MAXDWORD &&
                               timeouts.ReadTotalTimeoutMultiplier == 0 &&
                               timeouts.ReadTotalTimeoutConstant == 0;
    int nGot = ReadAvailable(pBuffer, nCount);
    if (bReturnAtOnce)
    {
        return nGot;
    }
    // A multiplier of 2 and a constant of 50 allow 2 * 10 + 50 = 70 ms for 10 bytes. A total of 0
    // means no limit. The product is taken in 64 bits so that it cannot wrap.
    const uint64_t nTotalMs = uint64_t{timeouts.ReadTotalTimeoutMultiplier} * static_cast<uint64_t>(nCount) +
                              timeouts.ReadTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTotalMs);
    while (nGot < nCount && m_line.IsOpen())
    {
        int nWaitMs = nTotalMs != 0 ? RemainingMs(deadline) : -1;
        // The interval limits the gap between bytes, so it counts only once something has arrived.
        // With 300 ms left and an interval of 20, the wait is 20 ms; without a total limit the
        // interval alone applies.
        if (nGot > 0 && timeouts.ReadIntervalTimeout != TIMEOUT_MAXDWORD && timeouts.ReadIntervalTimeout != 0)
        {
            const int nInterval =
                static_cast<int>(std::min<uint32_t>(timeouts.ReadIntervalTimeout, 0x7FFFFFFF));
            nWaitMs = nWaitMs < 0 ? nInterval : std::min(nWaitMs, nInterval);
        }
        if (nTotalMs != 0 && nWaitMs == 0)
        {
            break;
        }
        pollfd fds[2] = {{m_line.Fd(), POLLIN, 0}, {m_evClosing.Fd(), POLLIN, 0}};
        const int n = poll(fds, 2, nWaitMs);
        if (n <= 0 || fds[1].revents != 0 || (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        {
            break;
        }
        nGot += ReadAvailable(pBuffer + nGot, nCount - nGot);
    }
    return nGot;
}

// Returns the byte as 0 to 255, or -1 when none came, so a received 0xFF (255) is not mistaken for
// a failure.
int CComm2::ReadByteValue()
{
    unsigned char byValue = 0;
    return Read(&byValue, 1) == 1 ? byValue : -1;
}

// Returns 1 and stores the byte, or returns 0 and leaves *pnOut untouched.
int CComm2::ReadByte(int* pnOut)
{
    const int nValue = ReadByteValue();
    if (nValue < 0)
    {
        return 0;
    }
    *pnOut = nValue;
    return 1;
}

bool CComm2::WriteByte(unsigned char byValue)
{
    return Write(&byValue, 1);
}

// True only when the line takes more bytes. Closing wins: with the event set the result is false
// even if the line is writable.
bool CComm2::WaitWritable(int nMilliseconds)
{
    pollfd fds[2] = {{m_line.Fd(), POLLOUT, 0}, {m_evClosing.Fd(), POLLIN, 0}};
    int n = 0;
    do
    {
        n = poll(fds, 2, nMilliseconds);
    } while (n < 0 && errno == EINTR);
    return n > 0 && fds[1].revents == 0 && (fds[0].revents & POLLOUT) != 0;
}

bool CComm2::Write(const unsigned char* pBytes, size_t nCount)
{
    // Held for the whole write, waits included, so the bytes of two callers never mix; queue
    // counts and control-line calls wait until it ends.
    std::lock_guard lock(m_csWrite);
    if (!m_line.IsOpen())
    {
        return false;
    }
    SCommTimeouts timeouts;
    {
        std::lock_guard timeoutLock(m_csTimeouts);
        timeouts = m_commTimeouts;
    }
    // As for Read: a multiplier of 1 and a constant of 500 allow 1500 ms for 1000 bytes, and a
    // total of 0 sets no limit.
    const uint64_t nTotalMs =
        uint64_t{timeouts.WriteTotalTimeoutMultiplier} * nCount + timeouts.WriteTotalTimeoutConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTotalMs);
    size_t nSent = 0;
    while (nSent < nCount)
    {
        // May take only part of the bytes; the rest is offered again once the line is writable. A
        // false result therefore does not mean that nothing was sent.
        const ssize_t n = m_line.WriteSome(pBytes + nSent, nCount - nSent);
        if (n < 0)
        {
            RememberError(errno);
            return false;
        }
        nSent += static_cast<size_t>(n);
        if (nSent == nCount)
        {
            break;
        }
        const int nWaitMs = nTotalMs != 0 ? RemainingMs(deadline) : -1;
        if (nWaitMs == 0 || !WaitWritable(nWaitMs))
        {
            return false; // time-out, closing or hang-up
        }
    }
    return true;
}

// Runs the write to its end before returning, so it can block as long as Write does.
bool CComm2::WriteAsync(const unsigned char* pBytes, size_t nCount)
{
    return Write(pBytes, nCount);
}

uint32_t CComm2::GetOutQueueCount()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() ? static_cast<uint32_t>(m_line.OutQueueCount()) : 0;
}

uint32_t CComm2::GetInQueueCount()
{
    std::lock_guard lock(m_csWrite); // the line is not closed meanwhile
    return m_line.IsOpen() ? static_cast<uint32_t>(m_line.BytesAvailable()) : 0;
}

void CComm2::WaitTxEmpty()
{
    // The line drains by itself; wait until it has, at most 5 s, and give up when the port closes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitTxEmptyLimitMs);
    while (GetOutQueueCount() != 0 && Clock::now() < deadline)
    {
        // Serves as the pause between two checks as well as the test for closing.
        if (m_evClosing.Wait(2))
        {
            return;
        }
    }
}

bool CComm2::PurgeRx()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.Purge(true, false);
}

// Takes effect with the next Read or Write; a call in progress keeps the copy it made.
bool CComm2::SetTimeouts(const SCommTimeouts& timeouts)
{
    std::lock_guard lock(m_csTimeouts);
    m_commTimeouts = timeouts;
    return true;
}

int CComm2::GetErrorStringId()
{
    return SerialErrorStringId(m_dwLineErrors.load(), m_nLastError.load());
}

bool CComm2::GetModemStatus(uint32_t* pdwStatus)
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.GetModemStatus(pdwStatus);
}

// Keeps the last known status when the line is closed or the query fails.
void CComm2::RefreshModemStatus()
{
    uint32_t dwStatus = 0;
    if (GetModemStatus(&dwStatus))
    {
        m_dwModemStatus = dwStatus;
    }
}

// This and the five calls below check and use the line under one lock, so Close cannot come in
// between. They return false on a closed line and wait while a Write is running.
bool CComm2::SetRts()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.SetRts(true);
}
bool CComm2::ClrRts()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.SetRts(false);
}
bool CComm2::SetDtr()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.SetDtr(true);
}
bool CComm2::ClrDtr()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.SetDtr(false);
}
bool CComm2::SetBreak()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.SetBreak(true);
}
bool CComm2::ClrBreak()
{
    std::lock_guard lock(m_csWrite);
    return m_line.IsOpen() && m_line.SetBreak(false);
}

// EV_RXCHAR gets in through a data target or through the owner's own mask; ReaderRun looks at the
// owner's mask to tell the two apart.
uint32_t CComm2::BuildEventMask() const
{
    uint32_t dwMask = kBaseEventMask;
    if (HasDataTarget())
    {
        dwMask |= EV_RXCHAR;
    }
    return (dwMask | m_dwEventMask.load()) & 0xFFFF;
}

// Returns true when the burst limit ended the reading, so more bytes may be waiting, and false
// when the line ran dry or reported an error.
bool CComm2::DeliverReceived(unsigned char* pBuffer, unsigned int nChunkSize)
{
    // One burst: chunks are read back to back until the line has nothing more (a chunk that comes
    // short says so without another read) or a burst's worth has been read; then the reader goes
    // back to its wait, which also sees a stop or refresh request.
    const size_t nBurstLimit = std::max<size_t>(kBurstBytes, nChunkSize);
    bool bCut = true;
    for (size_t nRead = 0; nRead < nBurstLimit;)
    {
        const int k = ReadAvailable(pBuffer, static_cast<int>(nChunkSize));
        if (k > 0)
        {
            DeliverData(pBuffer, static_cast<unsigned int>(k));
            nRead += static_cast<size_t>(k);
        }
        // With chunks of 100 and 230 bytes waiting, below the limit, the reads give 100, 100 and
        // 30, and the 30 ends the burst without a fourth read.
        if (k <= 0 || static_cast<unsigned int>(k) < nChunkSize)
        {
            bCut = false;
            break;
        }
    }
    EndDataBurst();
    return bCut;
}

void CComm2::NoteLineErrorEvent(int& nErrorCount, uint32_t dwPortMask)
{
    // An error makes ReadAvailable return 0 and so ends the burst, which leaves its bits here to
    // be seen.
    if (m_dwLineErrors.load() == 0)
    {
        return;
    }
    if ((dwPortMask & EV_ERR) != 0)
    {
        DeliverEvent(EV_ERR, 0);
    }
    // A line that keeps failing must not keep the reader busy: pause after more than 10 errors.
    if (++nErrorCount > 10)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        nErrorCount = 0;
    }
}

// The reader's loop: waits for a stop request, the line or a refresh request, and handles them in
// that order on each pass. Returns 0 after a stop, the errno of a failed poll, or EIO when the
// device has gone.
int CComm2::ReaderRun()
{
    int nResult = PORT_PASS_NOT_RUN;
    unsigned int nChunkSize = std::max(1u, m_nChunkSize.load());
    std::vector<unsigned char> buffer(nChunkSize + 4);
    uint32_t dwMask = BuildEventMask();
    uint32_t dwPortMask = m_dwEventMask.load();
    int nErrorCount = 0;
    int nAnnounced = 0; // bytes already reported as EV_RXCHAR while they are left for others to read
    m_bReadFailed = false;
    for (;;)
    {
        // Bytes go to the data target unless the owner asked for EV_RXCHAR as an event instead.
        const bool bDeliverData = (dwMask & EV_RXCHAR) != 0 && (dwPortMask & EV_RXCHAR) == 0;
        const bool bRxEvent = (dwPortMask & EV_RXCHAR) != 0;
        // With no events asked for, poll still reports hang-up and error, so a lost device is
        // noticed in this state too.
        short nDeviceEvents = bDeliverData || (bRxEvent && nAnnounced == 0) ? POLLIN : 0;
        // Unread bytes keep the line readable; while they wait, look for more every 20 ms instead.
        const int nTimeout = bRxEvent && nAnnounced > 0 ? 20 : -1;
        pollfd fds[3] = {{m_stop.RequestFd(), POLLIN, 0},
                         {m_line.Fd(), nDeviceEvents, 0},
                         {m_refresh.RequestFd(), POLLIN, 0}};
        const int n = poll(fds, 3, nTimeout);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            nResult = errno;
            break;
        }
        // Checked before any data, so a line that keeps sending cannot hold up a stop.
        if (fds[0].revents != 0 && m_stop.IsRequested())
        {
            nResult = 0;
            break;
        }
        if (bDeliverData && (fds[1].revents & POLLIN) != 0)
        {
            DeliverReceived(buffer.data(), nChunkSize);
            NoteLineErrorEvent(nErrorCount, dwPortMask);
        }
        else if (bRxEvent)
        {
            const int nAvailable = m_line.BytesAvailable();
            // Only growth is reported: 5 bytes after 0 give an event, and 12 after 5 another. When
            // the owner has read down to 3 there is none, but 3 becomes the new mark, so a rise to
            // 4 is reported again.
            if (nAvailable > nAnnounced)
            {
                DeliverEvent(EV_RXCHAR, 0);
            }
            nAnnounced = nAvailable;
        }
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || m_bReadFailed.load())
        {
            // The device has gone (unplugged adapter, closed pseudo-terminal): hand on what it sent
            // before, then let the manager close the port and tell its owner.
            while (bDeliverData && DeliverReceived(buffer.data(), nChunkSize))
            {
            }
            ReportDeviceGone(m_strOpenedName);
            nResult = EIO;
            break;
        }
        if (fds[2].revents != 0 && m_refresh.IsRequested())
        {
            dwPortMask = m_dwEventMask.load();
            dwMask = BuildEventMask();
            const unsigned int nNewChunk = std::max(1u, m_nChunkSize.load());
            // The buffer only grows: a smaller chunk uses the front of the existing one.
            if (nNewChunk + 4 > buffer.size())
            {
                try
                {
                    // Resized before the chunk size changes, so if memory runs out the old size
                    // still fits the old buffer.
                    buffer.resize(nNewChunk + 4);
                    nChunkSize = nNewChunk;
                }
                catch (const std::bad_alloc&)
                {
                    DeliverEvent(PORT_EV_READ_ERROR, ENOMEM); // keeps the old buffer and chunk size
                }
            }
            else
            {
                nChunkSize = nNewChunk;
            }
            if ((dwMask & EV_RXCHAR) != 0 && (dwPortMask & EV_RXCHAR) == 0)
            {
                // Bytes that were left on the line while they did not go to the data target are
                // handed on before the refresh is acknowledged.
                DeliverReceived(buffer.data(), nChunkSize);
            }
            // Comes last, so the new mask and chunk size are already in force when the request is
            // confirmed.
            m_refresh.Acknowledge();
        }
    }
    return nResult;
}
