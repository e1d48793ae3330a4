#pragma once
// CPortMan: what the program sees of one port. It keeps the port's settings, owns the current
// CPort of the kind that suits the chosen port name, the reader thread (CThreadMan) and the
// device-change queue; it opens, closes and re-opens the port, writes to it, follows the device
// when it is unplugged and plugged in again, and hands what the reader receives to its owner:
// data and events by queued calls (IPortOwner), so the reader never waits for the owner.
//
// Threads: the owner's thread calls the operations; device notifications run on the manager's
// device-change thread (or, without one, as queued calls on the owner's thread), one at a time.
// A control lock serialises opening, closing, re-opening and the re-creation of the port object;
// writes take only the port's own write lock, so a write never waits for an open attempt.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "ports/Dcb.h"
#include "ports/Port.h"
#include "ports/PortFunctor.h"
#include "ports/PortList.h"
#include "ports/PortOwner.h"
#include "ports/SyncEvent.h"

class CDeviceChangeHandler;
class CInterProcCommPortBorrow;
class CThreadMan;
class IDeviceEventSource;
struct SLendingMessage;

class CPortMan : public CDcb, public IPortManagerSide
{
public:
    // pOwner may be null (nothing is delivered); message ids of 0 deliver nothing of their kind.
    CPortMan(IPortList& portList, IPortOwner* pOwner, unsigned int nEventMsgId, unsigned int nDataMsgId,
             bool bOwnDeviceThread, uint8_t byOption);
    ~CPortMan() override;
    CPortMan(const CPortMan&) = delete;
    CPortMan& operator=(const CPortMan&) = delete;

    bool SetOwner(IPortOwner* pOwner, unsigned int nEventMsgId, unsigned int nDataMsgId,
                  bool bOwnDeviceThread);
    // Null selects the default target (queued call to the owner), or none without owner/message id.
    // A target given here is called on the reader thread.
    void SetDataTarget(CPortDataTarget* pTarget);
    void SetEventTarget(CPortEventTarget* pTarget);
    // The default targets: copy / pass the values into a queued call of the owner's handler.
    // SendDataToOwner gathers a chunk; HandOverChunks queues the gathered ones (the reader calls it
    // at the end of each burst), and anything posted to the owner later hands them over first.
    bool SendDataToOwner(const unsigned char* pBytes, unsigned int nCount);
    void HandOverChunks();
    bool PostEventToOwner(unsigned long dwBits, unsigned long dwArgument);
    // Whether bytes the port received have not all reached the owner yet: some wait in the line,
    // in the reader's gathered chunks or in a call queued to the owner. Owner's thread. A reader
    // or an owner's thread held up (a busy machine) leaves them there for a while; they were sent
    // all the same.
    bool HasUndeliveredBytes();
    void NotifyEvent(uint32_t dwBits);
    bool StartReading(CPortEventTarget* pEventTarget, uint32_t dwEventMask);

    bool OpenPort(const std::string& strName, CPortDataTarget* pDataTarget, unsigned int nChunkSize);
    bool SelectPort(const std::string& strName, bool bForce, bool bOpen);
    bool Reopen(bool bOpen);
    bool RecreatePort();
    bool ClosePort(bool bRemoved);
    bool IsSamePort(const std::string& strName);
    void ApplyTimeouts();

    bool WriteByte(unsigned char byValue);
    bool Write(const unsigned char* pBytes, size_t nCount);
    // Sends the text's bytes without a terminating zero; every frame of the link goes this way.
    bool WriteString(const std::string& strText);

    std::string GetStatusText();
    std::string GetBaudRateText();

    // A device notification from any thread (the manager's device-event source, the main window): queued
    // for this manager's device-change thread so that notifications run one at a time.
    void QueueDeviceChange(const std::string& strName, bool bArrival);
    // Runs one notification: 1 re-opened, -1 removal, 0 not this manager's concern.
    int OnDeviceArrivalRemoval(const std::string& strName, bool bArrival);
    bool IsMyDevice(const std::string& strName);
    // Called by the reader thread when the device it had open (strName) hung up; handled like a
    // removal notification.
    void OnPortDeviceGone(const std::string& strName) override;
    const CDcb& PortSettings() const override { return *this; }

    // Lending the port to another running instance (PortManLending.cpp). The messages arrive on the
    // lending partner's endpoint and run on the device-change thread, one at a time with the device
    // notifications. The lender: a query for the port this manager holds open closes it and grants
    // it; the return of a granted port opens it again. The borrower: a reply to its own query
    // records the port as borrowed; ClosePort(false) gives it back.
    int OnBorrowQuery(const std::string& strSender, int64_t nParam, const std::string& strName);
    int OnBorrowReply(const std::string& strName);
    int OnBorrowReturn(const std::string& strSender, const std::string& strName);
    // A borrower whose endpoint has been gone this long has ended without giving the port back;
    // the lender then takes it back.
    static constexpr int LENDING_BORROWER_GONE_MS = 1000;
    void ReturnBorrowedPort();
    // The borrower's question: selects the port (without opening it) and asks the other instances
    // for it; the partner's reply event is set once it has been lent. The program itself never
    // asks; tests and tools do.
    bool AskToBorrow(const std::string& strName, int64_t nParam);
    // The lending partner; none without a device-change thread of the manager's own.
    std::shared_ptr<CInterProcCommPortBorrow> GetBorrowPartner();
    // Lending messages handled so far (queries, replies and returns, whether acted on or ignored).
    int GetLendingMessagesHandled() const { return m_nLendingHandled.load(); }

    // Signalled after every state change made by device arrival or removal.
    CSyncEvent& StateChangedEvent() { return m_evStateChanged; }
    int GetState() const { return m_nState.load(); }
    // True while the port is open: not closed by the user, lent, removed or waiting to be opened.
    bool IsOpen() const { return m_nState.load() == PORT_STATE_OPEN; }
    // The line settings of the next open, under the control lock: the given rate, 8 data bits, no
    // parity, one stop bit and the flow-control preset (CDcb::SetFlowControl).
    void SetLineSettings8N1(uint32_t dwBaudRate, int nFlowControlPreset = 0);
    // The current port object; valid until the next SelectPort or re-creation.
    CPort* GetPort() const { return m_pPort.get(); }
    unsigned int GetChunkSize() const { return m_nChunkSize; }

    SCommTimeouts m_timeouts;

private:
    struct SDeliveryGate;
    struct SChunkBatch;
    struct SBatchUnderway;
    using CDataFunctor = TSpecificDataTarget<CPortMan>;
    using CEventFunctor = TSpecificPortFunctor2<CPortMan, bool, unsigned long, unsigned long>;

    // Runs on the owner's thread: hands the batch's chunks to the owner, one message each.
    static void DeliverBatch(SDeliveryGate& gate, std::shared_ptr<SChunkBatch> pBatch);
    bool TryOpenOnce();
    // Chunks read before this call are dropped when they reach the owner.
    void DropChunksInFlight();
    void ReplaceDeviceHandler(bool bOwnDeviceThread);
    void StartDeviceEvents();
    void ReplaceBorrowPartner(bool bEnable);
    void OnLendingMessage(const SLendingMessage& message);
    void HandleLendingMessage(const SLendingMessage& message);
    void OnLendingTick();
    void CheckBorrowerPresent();
    void TakeBackLentPort();

    IPortList& m_portList;
    const uint8_t m_byOption;
    std::unique_ptr<CPort> m_pPort;
    std::atomic<bool> m_bRetryOpen{false};
    CDcb m_pending;
    unsigned int m_nChunkSize = PORT_DEFAULT_CHUNK_SIZE;
    uint32_t m_dwEventMask = 0;
    CPortEventTarget* m_pEventTarget = nullptr;
    std::unique_ptr<CEventFunctor> m_pDefaultEventTarget;
    CPortDataTarget* m_pDataTarget = nullptr;
    std::unique_ptr<CDataFunctor> m_pDefaultDataTarget;
    std::shared_ptr<SDeliveryGate> m_pGate;
    CSyncEvent m_evStateChanged{CSyncEvent::EReset::Auto};
    CSyncEvent m_evShutdown{CSyncEvent::EReset::Manual}; // ends re-open retries at destruction
    std::recursive_mutex m_csPort;                       // opening, closing, re-opening, re-creating
    std::shared_mutex m_csPortObject;                    // exclusive only while the port object is replaced
    std::mutex m_csHandler;                              // guards m_pDeviceChange against the reader thread
    std::unique_ptr<CDeviceChangeHandler> m_pDeviceChange;
    std::unique_ptr<IDeviceEventSource> m_pDeviceEvents; // arrivals and removals of devices
    std::unique_ptr<CThreadMan> m_pThreadMan;
    std::shared_ptr<CInterProcCommPortBorrow> m_pBorrow; // guarded by m_csHandler
    std::mutex m_csAsked;
    std::string m_strAskedPort; // the port this manager has asked to borrow and not yet got
    std::atomic<int> m_nLendingHandled{0};
    std::string m_strLentTo; // the endpoint the granted port is lent to; guarded by m_csPort
    std::optional<std::chrono::steady_clock::time_point> m_tBorrowerMissingSince; // device-change thread
};
