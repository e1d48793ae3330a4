#pragma once
// CPort: one device port of any kind (serial line, HID device, USB bulk device) behind one
// interface. A kind overrides what it supports; what it lacks answers "not available" (false,
// 0 or -1) and callers carry on. Every port is driven by the reader thread of its manager
// (CThreadMan): a reader pass waits for received bytes and device events and hands them to the
// data and event targets, until it is asked to stop or the device fails.
//
// Threads: Open, Close, StartReader, StopReader and the writes run on the caller's thread (the
// user-interface thread, or the manager's device-change thread); the reader pass and the targets
// run on the reader thread. Targets, chunk size and event mask are atomics: the controlling
// thread writes them before it signals a refresh and clears the targets before it signals a stop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ports/PortDefs.h"
#include "ports/PortFunctor.h"
#include "ports/SignalPair.h"
#include "ports/SyncEvent.h"
#include "ports/ThreadMan.h"

class CDcb;
class CPort;
class CPortMan;

// What a port asks of the manager that drives it: the settings it opens with, and where a hang-up
// of its device goes.
class IPortManagerSide
{
public:
    // The line settings and the port's display name.
    virtual const CDcb& PortSettings() const = 0;
    // The device strName hung up: handled like a removal notification. Called on the reader thread.
    virtual void OnPortDeviceGone(const std::string& strName) = 0;

protected:
    ~IPortManagerSide() = default;
};

// Makes a new port of one kind for a manager and its option byte; the caller owns the port.
using PortFactory = std::unique_ptr<CPort> (*)(CPortMan& manager, uint8_t byOption);

// The factory of a port name that no enumeration knows: its port opens nothing.
std::unique_ptr<CPort> CreatePortDefault(CPortMan& manager, uint8_t byOption);

inline constexpr unsigned int PORT_DEFAULT_CHUNK_SIZE = 256;

class CPort : public IReaderPass
{
public:
    CPort(CPortMan* pManager, uint8_t byOption);
    virtual ~CPort();
    CPort(const CPort&) = delete;
    CPort& operator=(const CPort&) = delete;

    // Opens the device named strName (the port list's symbolic link) with the settings and starts
    // the reader with the given targets, chunk size and event mask.
    virtual bool Open(const std::string& strName, const SDcb& dcb, CPortDataTarget* pDataTarget,
                      unsigned int nChunkSize, CPortEventTarget* pEventTarget, uint32_t dwEventMask);
    virtual bool ApplySettings();
    // bRemoved: the device has gone away.
    virtual bool Close(bool bRemoved);
    virtual bool SetBufferSizes(uint32_t dwRxSize, uint32_t dwTxSize);
    virtual int Read(unsigned char* pBuffer, int nCount);
    virtual int ReadAvailable(unsigned char* pBuffer, int nCount);
    virtual int ReadByteValue();
    virtual int ReadByte(int* pnOut);
    virtual bool WriteByte(unsigned char byValue);
    // True only when all bytes went out. Writes from different threads never interleave.
    virtual bool Write(const unsigned char* pBytes, size_t nCount);
    virtual bool WriteAsync(const unsigned char* pBytes, size_t nCount);
    virtual uint32_t GetOutQueueCount();
    // Received bytes the line holds that no read has taken yet (0 where the port cannot tell).
    virtual uint32_t GetInQueueCount();
    virtual void WaitTxEmpty();
    virtual bool PurgeRx();
    virtual bool SetTimeouts(const SCommTimeouts& timeouts);
    virtual int GetErrorStringId();
    virtual uint32_t GetMaxBaudRate(const std::string& strName);
    virtual bool IsDsrOn();
    virtual bool IsCtsOn();
    virtual bool IsRingOn();
    virtual bool GetModemStatus(uint32_t* pdwStatus);
    virtual bool SetRts();
    virtual bool ClrRts();
    virtual bool SetDtr();
    virtual bool ClrDtr();
    virtual bool SetBreak();
    virtual bool ClrBreak();
    // Stores the targets, chunk size and mask, then starts a pass or refreshes the running one.
    // On a closed port it only stores them. Always true.
    virtual bool StartReader(CPortDataTarget* pDataTarget, unsigned int nChunkSize,
                             CPortEventTarget* pEventTarget, uint32_t dwEventMask);
    virtual bool IsSerial();

    bool RunReader();
    // Asks the running pass to take up changed targets, chunk size and mask; waits until it has.
    void RefreshReader();
    // Clears the targets, so nothing more is delivered, and ends the running pass. The reader never
    // waits for the owner, so the wait ends promptly; bPump asks for a wait without limit, without
    // it the wait gives up after 1000 ms. A pass that has already ended leaves the targets as
    // they are.
    bool StopReader(bool bPump);
    // ReaderBegin, ReaderRun, ReaderEnd; returns ReaderRun's code. Runs on the reader thread.
    int RunReaderPass() override;
    void SetThreadMan(CThreadMan* pThreadMan) { m_pThreadMan.store(pThreadMan); }
    // The manager's side of the port; none: the port's own settings, and a hang-up goes nowhere.
    void SetManagerSide(IPortManagerSide* pManager) { m_pManagerSide.store(pManager); }
    IPortManagerSide* ManagerSide() const { return m_pManagerSide.load(); }
    bool IsReaderRunning();
    virtual bool IsOpen() const { return m_fdDevice.load() >= 0; }

    CPortMan* GetManager() const { return m_pManager; }
    uint8_t GetOption() const { return m_byOption; }
    unsigned int GetChunkSize() const { return m_nChunkSize.load(); }
    uint32_t GetEventMask() const { return m_dwEventMask.load(); }

protected:
    virtual void ReaderBegin();
    virtual int ReaderRun();
    virtual void ReaderEnd();

    // The reader saw the device strName go away (hang-up): the manager closes the port and tells
    // its owner, as for a removal notification.
    void ReportDeviceGone(const std::string& strName);
    // Calls the targets when they are set. DeliverData hands on one chunk of a burst, EndDataBurst
    // ends the burst; both on the reader thread. A burst whose data target changes midway is ended
    // on the target its chunks went to.
    void DeliverData(const unsigned char* pBytes, unsigned int nCount);
    void EndDataBurst();
    void DeliverEvent(unsigned long dwBits, unsigned long dwArgument);
    bool HasDataTarget() const { return m_pDataTarget.load() != nullptr; }
    bool HasEventTarget() const { return m_pEventTarget.load() != nullptr; }

    const uint8_t m_byOption;
    std::atomic<int> m_fdDevice{-1}; // the open device; -1 while closed
    std::atomic<CPortEventTarget*> m_pEventTarget{nullptr};
    std::atomic<CPortDataTarget*> m_pDataTarget{nullptr};
    std::atomic<uint32_t> m_dwModemStatus{0};
    CPortMan* const m_pManager;
    uint32_t m_dwRxBufferSize = 0;
    uint32_t m_dwTxBufferSize = 0;
    CSyncEvent m_evClosing{CSyncEvent::EReset::Manual}; // set while closing: blocking calls give up
    CSignalPair m_stop;
    CSignalPair m_refresh;
    std::atomic<unsigned int> m_nChunkSize{PORT_DEFAULT_CHUNK_SIZE};
    std::atomic<uint32_t> m_dwEventMask{0};
    std::atomic<CThreadMan*> m_pThreadMan{nullptr};
    std::atomic<IPortManagerSide*> m_pManagerSide{nullptr};
    std::mutex m_csWrite; // one write at a time

private:
    // Waits for the acknowledgement of a request, or until the pass has ended by itself.
    bool WaitPassAcknowledge(CSignalPair& pair, int nMilliseconds);

    CPortDataTarget* m_pBurstTarget = nullptr; // reader thread only: where the burst's chunks went
    std::mutex m_csPass;
    std::condition_variable m_cvPass;
    bool m_bRunning = false;
    uint64_t m_nPassesBegun = 0;
};
