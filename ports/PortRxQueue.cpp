/*
 * Buffers bytes in a fixed ring between the code that puts them in and the code that reads them,
 * under one mutex. Put appends behind the held bytes and signals; the waiting reads sleep in
 * WaitFor until enough bytes are held, the time limit passes or Wake is called, then take what is
 * there. An overflow stays recorded until Clear.
 */
#include "ports/PortRxQueue.h"

#include <algorithm>
#include <chrono>

// At least one slot, so the modulo in Put never divides by zero.
CPortRxQueue::CPortRxQueue(size_t nCapacity) : m_ring(std::max<size_t>(nCapacity, 1))
{
    m_timeouts.ReadIntervalTimeout = TIMEOUT_MAXDWORD;
    m_timeouts.ReadTotalTimeoutMultiplier = 0;
    m_timeouts.ReadTotalTimeoutConstant = 0;
    m_timeouts.WriteTotalTimeoutMultiplier = 0;
    m_timeouts.WriteTotalTimeoutConstant = 0;
}

void CPortRxQueue::Clear()
{
    std::lock_guard lock(m_cs);
    m_nRead = 0;
    m_nHeld = 0;
    m_bOverflow = false;
}

size_t CPortRxQueue::Put(const uint8_t* pBytes, size_t nCount)
{
    {
        std::lock_guard lock(m_cs);
        // All or nothing: with 8 slots and 6 held, a block of 3 is refused whole.
        if (nCount > m_ring.size() - m_nHeld)
        {
            m_bOverflow = true;
            return 0;
        }
        // With 8 slots, read position 6 and 3 held, writing starts at 1.
        size_t nWrite = (m_nRead + m_nHeld) % m_ring.size();
        for (size_t i = 0; i < nCount; ++i)
        {
            m_ring[nWrite] = pBytes[i];
            nWrite = nWrite + 1 == m_ring.size() ? 0 : nWrite + 1;
        }
        m_nHeld += nCount;
    }
    m_cv.notify_all();
    return nCount;
}

size_t CPortRxQueue::GetLocked(uint8_t* pBuffer, size_t nCount)
{
    const size_t nTake = std::min(nCount, m_nHeld);
    for (size_t i = 0; i < nTake; ++i)
    {
        pBuffer[i] = m_ring[m_nRead];
        m_nRead = m_nRead + 1 == m_ring.size() ? 0 : m_nRead + 1;
    }
    m_nHeld -= nTake;
    return nTake;
}

size_t CPortRxQueue::Get(uint8_t* pBuffer, size_t nCount)
{
    std::lock_guard lock(m_cs);
    return GetLocked(pBuffer, nCount);
}

int CPortRxQueue::GetByte()
{
    uint8_t by = 0;
    return Get(&by, 1) == 1 ? by : -1;
}

void CPortRxQueue::WaitFor(size_t nCount)
{
    std::unique_lock lock(m_cs);
    const SCommTimeouts& t = m_timeouts;
    if (t.ReadIntervalTimeout == TIMEOUT_MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
        t.ReadTotalTimeoutConstant == 0)
    {
        return; // reads return at once with what has arrived
    }
    // Widened to 64 bits before multiplying, so a large count cannot wrap.
    uint64_t nLimit =
        static_cast<uint64_t>(t.ReadTotalTimeoutMultiplier) * nCount + t.ReadTotalTimeoutConstant;
    if (t.ReadIntervalTimeout != TIMEOUT_MAXDWORD)
        nLimit = std::max<uint64_t>(nLimit, t.ReadIntervalTimeout);
    // A changed count ends the wait; wakes before this point do not.
    const uint64_t nWakesBefore = m_nWakes;
    m_cv.wait_for(lock, std::chrono::milliseconds(nLimit),
                  [&] { return m_nHeld >= nCount || m_nWakes != nWakesBefore; });
}

size_t CPortRxQueue::WaitGet(uint8_t* pBuffer, size_t nCount)
{
    WaitFor(nCount);
    // The lock was released after the wait, so another reader may have taken bytes; the result can
    // be short or 0.
    return Get(pBuffer, nCount);
}

int CPortRxQueue::WaitGetByte()
{
    WaitFor(1);
    return GetByte();
}

void CPortRxQueue::SetTimeouts(const SCommTimeouts& timeouts)
{
    std::lock_guard lock(m_cs);
    m_timeouts = timeouts;
}

void CPortRxQueue::Wake()
{
    {
        std::lock_guard lock(m_cs);
        ++m_nWakes;
    }
    m_cv.notify_all();
}

size_t CPortRxQueue::Count() const
{
    std::lock_guard lock(m_cs);
    return m_nHeld;
}

bool CPortRxQueue::HasOverflowed() const
{
    std::lock_guard lock(m_cs);
    return m_bOverflow;
}
