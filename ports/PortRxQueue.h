#pragma once
// CPortRxQueue: the receive ring of a USB port. The reader thread puts the bytes of each report
// in when no data target takes them; the thread that reads from the port takes them out, waiting
// as the port's time-outs say. A portion that does not fit is refused whole (nothing half-stored).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ports/PortDefs.h"

class CPortRxQueue
{
public:
    explicit CPortRxQueue(size_t nCapacity);

    void Clear();
    // Stores all bytes or, when they do not fit, none (and notes the overflow); returns the count stored.
    size_t Put(const uint8_t* pBytes, size_t nCount);
    size_t Get(uint8_t* pBuffer, size_t nCount);
    int GetByte(); // -1 when empty
    // Waits as the time-outs say for nCount bytes (or a Wake), then Get.
    size_t WaitGet(uint8_t* pBuffer, size_t nCount);
    int WaitGetByte();
    void SetTimeouts(const SCommTimeouts& timeouts);
    // Lets a waiting reader return with what is there (the port is closing).
    void Wake();

    size_t Capacity() const { return m_ring.size(); }
    size_t Count() const;
    bool HasOverflowed() const;

private:
    void WaitFor(size_t nCount);
    size_t GetLocked(uint8_t* pBuffer, size_t nCount);

    mutable std::mutex m_cs;
    std::condition_variable m_cv;
    SCommTimeouts m_timeouts;
    std::vector<uint8_t> m_ring;
    size_t m_nRead = 0;
    size_t m_nHeld = 0;
    bool m_bOverflow = false;
    uint64_t m_nWakes = 0;
};
