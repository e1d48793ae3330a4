#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The receive buffer of one port of a multi-sensor interface: a fixed array that never grows. An
// append that does not fit is refused whole; the caller treats that as a loss of synchronisation.
class CPortBuffer
{
public:
    static constexpr int CAPACITY = 10000;

    int Length() const { return m_nLength; }
    const uint8_t* Data() const { return m_aby.data(); }
    uint8_t* Data() { return m_aby.data(); }
    uint8_t At(int i) const { return m_aby[static_cast<std::size_t>(i)]; }
    bool Append(const uint8_t* pbyData, int nBytes)
    {
        if (nBytes <= 0)
            return true;
        if (pbyData == nullptr || nBytes > CAPACITY - m_nLength)
            return false;
        std::memcpy(m_aby.data() + m_nLength, pbyData, static_cast<std::size_t>(nBytes));
        m_nLength += nBytes;
        return true;
    }
    // Removes the first nBytes; the rest moves to the front.
    void RemoveFront(int nBytes)
    {
        if (nBytes <= 0)
            return;
        if (nBytes >= m_nLength)
        {
            Clear();
            return;
        }
        std::memmove(m_aby.data(), m_aby.data() + nBytes, static_cast<std::size_t>(m_nLength - nBytes));
        m_nLength -= nBytes;
    }
    void Clear()
    {
        m_nLength = 0;
        m_aby[0] = 0;
    }

private:
    std::array<uint8_t, CAPACITY> m_aby{};
    int m_nLength = 0;
};

// The last 100 values of a statistic and their maximum.
struct SRecentWindow
{
    static constexpr int SIZE = 100;
    std::array<int, SIZE> aiValue{};
    int nCount = 0;
    int iNext = 0;
    int iMax = 0;

    void Put(int iValue)
    {
        const bool bFull = nCount == SIZE;
        const int iLeaving = bFull ? aiValue[static_cast<std::size_t>(iNext)] : 0;
        aiValue[static_cast<std::size_t>(iNext)] = iValue;
        iNext = (iNext + 1) % SIZE;
        if (!bFull)
            ++nCount;
        if (iValue >= iMax)
            iMax = iValue;
        else if (bFull && iLeaving == iMax)
        {
            iMax = 0;
            for (int i = 0; i < nCount; ++i)
                if (aiValue[static_cast<std::size_t>(i)] > iMax)
                    iMax = aiValue[static_cast<std::size_t>(i)];
        }
    }
};

// Stream state of one port: values not yet delivered, oldest first, and the sequence check.
// Rounds are delivered once every port has its value, so a port whose reader is held up for a
// while makes the others queue up: the queue holds some seconds of the fastest rate, enough for a
// busy machine, and is only taken from the heap once the port streams.
struct SPortStream
{
    static constexpr int QUEUE_CAPACITY = 1 << 16;

    std::vector<int> aiQueue;
    int iQueueHead = 0;
    int nQueueLength = 0;
    uint8_t byExpected = 0;
    int iLastValue = 0;
    uint8_t bGap = 0;
    uint8_t bGapSeen = 0;
    int nCalls = 0;
    int nMaxReceive = 0;
    SRecentWindow recentReceive;
    SRecentWindow recentQueue;

    // False when the queue is full; the value is not taken then.
    bool Push(int iValue)
    {
        if (nQueueLength >= QUEUE_CAPACITY)
            return false;
        if (aiQueue.empty())
            aiQueue.resize(QUEUE_CAPACITY);
        aiQueue[static_cast<std::size_t>((iQueueHead + nQueueLength) % QUEUE_CAPACITY)] = iValue;
        ++nQueueLength;
        return true;
    }
    int Front() const { return nQueueLength > 0 ? aiQueue[static_cast<std::size_t>(iQueueHead)] : 0; }
    void Pop()
    {
        if (nQueueLength == 0)
            return;
        iQueueHead = (iQueueHead + 1) % QUEUE_CAPACITY;
        --nQueueLength;
    }
};

// Which ports have contributed to the current round: 01 delivered, 00 still due, FF unused.
struct SRoundState
{
    std::array<uint8_t, 4> abyPresence{0, 0, 0, 0};
    int iCountUniqValies = -1; // -1: no round yet since the program started

    // The presence of a complete round with nPorts ports (2..4).
    static std::array<uint8_t, 4> Mask(int nPorts)
    {
        std::array<uint8_t, 4> aby{0xFF, 0xFF, 0xFF, 0xFF};
        for (int i = 0; i < nPorts && i < 4; ++i)
            aby[static_cast<std::size_t>(i)] = 0x01;
        return aby;
    }
    // The presence of a fresh round with nPorts ports.
    static std::array<uint8_t, 4> Fresh(int nPorts)
    {
        std::array<uint8_t, 4> aby{0xFF, 0xFF, 0xFF, 0xFF};
        for (int i = 0; i < nPorts && i < 4; ++i)
            aby[static_cast<std::size_t>(i)] = 0x00;
        return aby;
    }
    bool IsComplete(int nPorts) const { return abyPresence == Mask(nPorts); }
};
