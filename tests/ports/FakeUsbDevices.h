/*
 * Lets a test drive the port code from one thread while the port reads on another. One state
 * record per path is the meeting point: the bus keeps it in a map, a fake device takes a shared
 * pointer to it on opening, and the test changes or inspects it. The record's mutex guards that
 * exchange, and its event wakes a blocked read after new input or an unplug. The bus installs the
 * factories when constructed and withdraws them when destroyed, so it must exist before the port
 * code asks for a device.
 */
#pragma once
// Fake HID and bulk devices for the USB port tests. A bus holds the devices by path; while the bus
// lives, the port kinds' device factories make fakes that find their device on it. The test puts
// input reports or transfers in, sees what the port wrote, unplugs and plugs devices back in.

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ports/SyncEvent.h"
#include "ports/UsbDevice.h"

using Bytes = std::vector<uint8_t>;

// Hold cs while touching the other fields, since port threads use them too. The exception is
// waiting: a reader polls evData's descriptor without the lock, or nobody could put input in
// meanwhile.
struct SFakeUsbState
{
    std::mutex cs;
    Bytes descriptor;               // HID: the report descriptor
    std::deque<Bytes> inputs;       // reports / transfers waiting to be read
    std::vector<Bytes> written;     // output reports / transfers, as the port wrote them
    std::vector<Bytes> featuresSet; // HID: feature reports set
    std::vector<Bytes> featuresGot; // HID: feature requests, as passed in
    Bytes featureAnswer;            // HID: what a feature request reads
    bool bPresent = true;
    bool bOpen = false;
    int nOpenError = 0;
    int nFailWritesFrom = -1;                      // the write with this index and later ones fail
    int nReadsWaiting = 0;                         // readers blocked in a read now
    CSyncEvent evData{CSyncEvent::EReset::Manual}; // set while inputs wait or the device is gone
};

class CFakeUsbBus
{
public:
    CFakeUsbBus();
    ~CFakeUsbBus();
    CFakeUsbBus(const CFakeUsbBus&) = delete;
    CFakeUsbBus& operator=(const CFakeUsbBus&) = delete;

    std::shared_ptr<SFakeUsbState> Add(const std::string& strPath, Bytes descriptor = {})
    {
        auto pState = std::make_shared<SFakeUsbState>();
        pState->descriptor = std::move(descriptor);
        std::lock_guard lock(m_cs);
        // Adding a path again replaces the map entry; a device open on the old state keeps that
        // one through its shared pointer.
        m_devices[strPath] = pState;
        return pState;
    }
    std::shared_ptr<SFakeUsbState> Find(const std::string& strPath)
    {
        std::lock_guard lock(m_cs);
        auto it = m_devices.find(strPath);
        return it == m_devices.end() ? nullptr : it->second;
    }
    static void Input(SFakeUsbState& state, Bytes bytes)
    {
        std::lock_guard lock(state.cs);
        state.inputs.push_back(std::move(bytes));
        // Set under the same lock as the push, so a reader that has just emptied the queue cannot
        // reset the event after this input arrived.
        state.evData.Set();
    }
    static void Unplug(SFakeUsbState& state)
    {
        std::lock_guard lock(state.cs);
        state.bPresent = false;
        // Wakes a blocked read, which then finds bPresent false and returns -ENODEV, even with
        // reports still queued.
        state.evData.Set();
    }
    static void PlugIn(SFakeUsbState& state)
    {
        std::lock_guard lock(state.cs);
        state.bPresent = true;
        // A handle left open from before the unplug would otherwise make the next open fail with
        // EBUSY.
        state.bOpen = false;
        state.inputs.clear();
        state.evData.Reset();
    }
    static std::vector<Bytes> Written(SFakeUsbState& state)
    {
        std::lock_guard lock(state.cs);
        return state.written;
    }

private:
    std::mutex m_cs;
    std::map<std::string, std::shared_ptr<SFakeUsbState>> m_devices;
};

// What both fakes share: open by path, wait for input or a wake descriptor, write.
class CFakeUsbDeviceCore
{
public:
    explicit CFakeUsbDeviceCore(CFakeUsbBus& bus) : m_bus(bus) {}
    ~CFakeUsbDeviceCore() { CloseCore(); }

    // Returns 0 or a positive errno value, whereas ReadCore and WriteCore return theirs negated.
    int OpenCore(const std::string& strPath)
    {
        auto pState = m_bus.Find(strPath);
        if (pState == nullptr)
            return ENOENT;
        std::lock_guard lock(pState->cs);
        if (!pState->bPresent)
            return ENOENT;
        if (pState->nOpenError != 0)
            return pState->nOpenError;
        if (pState->bOpen)
            return EBUSY;
        pState->bOpen = true;
        m_pState = pState;
        return 0;
    }
    void CloseCore()
    {
        if (m_pState != nullptr)
        {
            std::lock_guard lock(m_pState->cs);
            m_pState->bOpen = false;
        }
        // The guard's block has ended by now: this may drop the last reference and destroy the
        // mutex, which must not be locked then.
        m_pState.reset();
    }
    // Returns the length of one queued entry, 0 after a wake, or a negated errno value. The queue
    // is looked at before the wake descriptors, so waiting input is delivered even when a wake is
    // already pending.
    int ReadCore(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds)
    {
        if (m_pState == nullptr)
            return -EBADF;
        SFakeUsbState& s = *m_pState;
        for (;;)
        {
            {
                std::lock_guard lock(s.cs);
                if (!s.bPresent)
                    return -ENODEV;
                if (!s.inputs.empty())
                {
                    Bytes bytes = std::move(s.inputs.front());
                    s.inputs.pop_front();
                    if (s.inputs.empty())
                        s.evData.Reset();
                    // A read uses up a whole entry: with 64 bytes queued and nSize 16, it returns
                    // 16 and drops the other 48.
                    const size_t n = std::min(nSize, bytes.size());
                    std::memcpy(pBuffer, bytes.data(), n);
                    return static_cast<int>(n);
                }
                // Counted under the lock that found the queue empty, so a test can tell that a
                // reader is about to block.
                ++s.nReadsWaiting;
            }
            // poll ignores descriptors of -1, so unused slots do no harm. Wake descriptors after
            // the second are not watched.
            pollfd fds[3] = {{s.evData.Fd(), POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
            for (size_t i = 0; i < wakeFds.size() && i < 2; ++i)
                fds[i + 1] = {wakeFds[i], POLLIN, 0};
            poll(fds, 3, -1);
            {
                std::lock_guard lock(s.cs);
                --s.nReadsWaiting;
            }
            // A wake ends the read even if input came at the same moment; that input stays queued
            // for the next call.
            if (fds[1].revents != 0 || fds[2].revents != 0)
                return 0;
        }
    }
    int WriteCore(const uint8_t* pBytes, size_t nCount)
    {
        if (m_pState == nullptr)
            return -EBADF;
        std::lock_guard lock(m_pState->cs);
        if (!m_pState->bPresent)
            return -ENODEV;
        // The index counts recorded writes. With nFailWritesFrom 2, writes 0 and 1 succeed; the
        // third fails unrecorded, so the index stays 2 and later ones fail as well.
        const int nIndex = static_cast<int>(m_pState->written.size());
        if (m_pState->nFailWritesFrom >= 0 && nIndex >= m_pState->nFailWritesFrom)
            return -EIO;
        m_pState->written.emplace_back(pBytes, pBytes + nCount);
        return static_cast<int>(nCount);
    }

    std::shared_ptr<SFakeUsbState> m_pState;

private:
    CFakeUsbBus& m_bus;
};

class CFakeHidDevice : public IHidDevice, private CFakeUsbDeviceCore
{
public:
    explicit CFakeHidDevice(CFakeUsbBus& bus) : CFakeUsbDeviceCore(bus) {}
    int Open(const std::string& strPath) override { return OpenCore(strPath); }
    void Close() override { CloseCore(); }
    bool GetReportDescriptor(Bytes& descriptor) override
    {
        if (m_pState == nullptr)
            return false;
        std::lock_guard lock(m_pState->cs);
        descriptor = m_pState->descriptor;
        return true;
    }
    int ReadReport(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) override
    {
        return ReadCore(pBuffer, nSize, wakeFds);
    }
    int WriteReport(const uint8_t* pReport, size_t nLength) override { return WriteCore(pReport, nLength); }
    int SetFeature(const uint8_t* pReport, size_t nLength) override
    {
        std::lock_guard lock(m_pState->cs);
        m_pState->featuresSet.emplace_back(pReport, pReport + nLength);
        return static_cast<int>(nLength);
    }
    int GetFeature(uint8_t* pReport, size_t nLength) override
    {
        std::lock_guard lock(m_pState->cs);
        // Recorded before the answer overwrites the same buffer, so the test sees the request
        // bytes.
        m_pState->featuresGot.emplace_back(pReport, pReport + nLength);
        const size_t n = std::min(nLength, m_pState->featureAnswer.size());
        if (n > 0)
            std::memcpy(pReport, m_pState->featureAnswer.data(), n);
        return static_cast<int>(n);
    }
};

class CFakeBulkDevice : public IBulkDevice, private CFakeUsbDeviceCore
{
public:
    explicit CFakeBulkDevice(CFakeUsbBus& bus) : CFakeUsbDeviceCore(bus) {}
    int Open(const std::string& strPath) override { return OpenCore(strPath); }
    void Close() override { CloseCore(); }
    int Read(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) override
    {
        return ReadCore(pBuffer, nSize, wakeFds);
    }
    int Write(const uint8_t* pBytes, size_t nCount, int) override { return WriteCore(pBytes, nCount); }
};

// Defined below the device classes because make_unique needs them complete. The lambdas hold this,
// so the destructor has to withdraw them.
inline CFakeUsbBus::CFakeUsbBus()
{
    SetHidDeviceFactory([this] { return std::make_unique<CFakeHidDevice>(*this); });
    SetBulkDeviceFactory([this] { return std::make_unique<CFakeBulkDevice>(*this); });
}

inline CFakeUsbBus::~CFakeUsbBus()
{
    SetHidDeviceFactory(nullptr);
    SetBulkDeviceFactory(nullptr);
}
