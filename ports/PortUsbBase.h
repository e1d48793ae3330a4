#pragma once
// CPortUsbBase: what the USB port kinds (HID and bulk) share: a reader pass that reads one report
// (HID) or one transfer (bulk) at a time from the device and hands it to the kind's OnReport, and
// a receive queue that holds received bytes while no data target takes them. The kinds talk to
// their device through the small device interfaces of UsbDevice.h.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "ports/Port.h"
#include "ports/PortRxQueue.h"

inline constexpr size_t USB_RX_QUEUE_SIZE = 10240;

class CPortUsbBase : public CPort
{
public:
    CPortUsbBase(CPortMan* pManager, uint8_t byOption);

    bool IsOpen() const override { return m_bOpen.load(); }
    int Read(unsigned char* pBuffer, int nCount) override;
    int ReadAvailable(unsigned char* pBuffer, int nCount) override;
    int ReadByteValue() override;
    int ReadByte(int* pnOut) override;
    bool PurgeRx() override;
    bool SetTimeouts(const SCommTimeouts& timeouts) override;
    bool SetBufferSizes(uint32_t dwRxSize, uint32_t dwTxSize) override;
    int GetErrorStringId() override;

    // Lets a thread blocked in Read return (the port is closing).
    void WakeReaders();
    std::shared_ptr<CPortRxQueue> GetRxQueue() const;

protected:
    int ReaderRun() override;
    // One report or transfer from the device (see IHidDevice::ReadReport).
    virtual int ReadFromDevice(uint8_t* pBuffer, size_t nSize, std::span<const int> wakeFds) = 0;
    virtual size_t ReadSize() const = 0;
    virtual void OnReport(const uint8_t* pReport, size_t nLength) = 0;
    // A failed read: event PORT_EV_READ_ERROR with the error code, whatever the event mask.
    virtual void OnReadError(int nErrno);
    virtual bool OnTimeoutsChanged() { return true; }

    // Received data: to the data target in portions of at most the chunk size, else into the queue.
    void DeliverOrQueue(std::span<const uint8_t> data);
    // Remembers the errno of a failed open for GetErrorStringId.
    void RememberOpenError(int nErrno);

    // The opening both kinds share: under the write lock openDevice opens the kind's device and
    // keeps it (it returns 0, or the errno of the failure); then the receive queue is emptied and
    // the reader started with the chunk size readerChunk gives for the opened device.
    bool OpenUsbDevice(const std::string& strName, const std::function<int()>& openDevice,
                       const std::function<unsigned int()>& readerChunk, CPortDataTarget* pDataTarget,
                       CPortEventTarget* pEventTarget, uint32_t dwEventMask);
    // The closing both kinds share: the reader ends first, then under the write lock the kind's
    // device is closed and dropped, and a thread blocked in Read is let go.
    template <class Device> bool CloseUsbDevice(std::unique_ptr<Device>& pDevice)
    {
        if (!IsOpen())
        {
            return true;
        }
        StopReader(true);
        {
            std::lock_guard lock(m_csWrite);
            if (pDevice != nullptr)
            {
                pDevice->Close();
            }
            pDevice.reset();
            m_bOpen = false;
        }
        WakeReaders();
        return true;
    }

    std::atomic<bool> m_bOpen{false};
    std::string m_strOpenedName;

private:
    mutable std::mutex m_csQueue; // guards the queue pointer, which SetBufferSizes replaces
    std::shared_ptr<CPortRxQueue> m_pRxQueue;
    SCommTimeouts m_commTimeouts;
    std::atomic<int> m_nOpenErrno{0};
};
