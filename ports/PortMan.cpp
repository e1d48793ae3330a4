#include "ports/PortMan.h"

#include <algorithm>
#include <vector>

#include "ports/BaudRates.h"
#include "ports/DeviceChangeHandler.h"
#include "ports/DeviceEventSource.h"
#include "ports/InterProcCommPortBorrow.h"
#include "ports/PortDetailArray.h"
#include "ports/ThreadMan.h"

namespace
{
// A batch takes chunks until it holds this many bytes (or one chunk, when that is larger); then it
// is handed over and the next chunk starts a new one, so one queued call never keeps the owner's
// thread long.
constexpr size_t kBatchBytes = 64 * 1024;
} // namespace

// Received chunks on their way to the owner. The reader gathers the chunks of a burst in the open
// batch and hands it over at the burst's end with one queued call; until that call runs, later
// bursts join the same batch. The call closes the batch and gives the owner its chunks one by one,
// in the order they were read. So a stream costs one queued call (and at most one wake-up of the
// owner's thread) per batch, not per chunk, and each chunk still reaches the owner as a message of
// its own, at most the chunk size.
struct CPortMan::SChunkBatch
{
    std::vector<unsigned char> bytes;
    std::vector<unsigned int> sizes; // each chunk's length, in order
    uint64_t nGeneration = 0;        // the port session the chunks were read in
};

// Counts a delivering call as underway from its posting until the call itself goes: after it has
// run, or unrun with the owner's queue. Not under the gate's lock, which the poster may hold.
struct CPortMan::SBatchUnderway
{
    explicit SBatchUnderway(std::shared_ptr<SDeliveryGate> pGateIn);
    ~SBatchUnderway();
    SBatchUnderway(const SBatchUnderway&) = delete;
    SBatchUnderway& operator=(const SBatchUnderway&) = delete;
    std::shared_ptr<SDeliveryGate> pGate;
};

// What the queued calls to the owner need after the manager has moved on: the owner, the message
// ids and the generation of the port session. A queued chunk whose generation is no longer the
// current one belongs to a port that has been closed or replaced since, and is dropped.
struct CPortMan::SDeliveryGate : std::enable_shared_from_this<CPortMan::SDeliveryGate>
{
    std::mutex cs;
    IPortOwner* pOwner = nullptr;
    unsigned int nEventMsgId = 0;
    unsigned int nDataMsgId = 0;
    CPortMan* pManager = nullptr;
    uint64_t nGeneration = 0;
    // Counts every change of the owner, the data message or the generation, so the delivering call
    // sees one between two chunks without taking the lock for each.
    std::atomic<uint64_t> nChanges{0};
    // The batch the reader gathers into; bOpenQueued: its delivering call is in the owner's queue.
    std::shared_ptr<SChunkBatch> pOpenBatch;
    bool bOpenQueued = false;
    std::shared_ptr<SChunkBatch> pSpareBatch; // a delivered batch kept for reuse
    // Delivering calls posted to the owner that have neither run nor been dropped yet.
    std::atomic<int> nBatchesUnderway{0};

    // With cs held. Queues the open batch's delivering call unless it is queued already.
    void HandOverOpenBatch()
    {
        if (pOpenBatch == nullptr || bOpenQueued)
        {
            return;
        }
        if (pOwner == nullptr || nDataMsgId == 0 || pOpenBatch->nGeneration != nGeneration)
        {
            pOpenBatch.reset(); // nobody to deliver to, or read in an earlier session
            return;
        }
        bOpenQueued = true;
        // The call counts as underway for as long as it exists (pUnderway).
        pOwner->PostToOwner([pGate = this->shared_from_this(), pBatch = pOpenBatch,
                             pUnderway = std::make_shared<SBatchUnderway>(this->shared_from_this())]() mutable
                            { CPortMan::DeliverBatch(*pGate, std::move(pBatch)); });
    }
    // With cs held, before anything else is posted to the owner: the gathered chunks are handed over
    // first and later ones go into a new batch, so no chunk overtakes an event or the other way round.
    void CloseBatch()
    {
        HandOverOpenBatch();
        pOpenBatch.reset();
        bOpenQueued = false;
    }
    void NoteChange() { nChanges.fetch_add(1, std::memory_order_release); }
};

CPortMan::SBatchUnderway::SBatchUnderway(std::shared_ptr<SDeliveryGate> pGateIn) : pGate(std::move(pGateIn))
{
    pGate->nBatchesUnderway.fetch_add(1, std::memory_order_relaxed);
}

CPortMan::SBatchUnderway::~SBatchUnderway()
{
    pGate->nBatchesUnderway.fetch_sub(1, std::memory_order_release);
}

CPortMan::CPortMan(IPortList& portList, IPortOwner* pOwner, unsigned int nEventMsgId, unsigned int nDataMsgId,
                   bool bOwnDeviceThread, uint8_t byOption)
    : m_portList(portList), m_byOption(byOption), m_pGate(std::make_shared<SDeliveryGate>())
{
    m_pPort = CreatePortDefault(*this, m_byOption);
    m_pThreadMan = std::make_unique<CThreadMan>();
    m_pThreadMan->SetPort(m_pPort.get());
    m_pPort->SetThreadMan(m_pThreadMan.get());
    m_pPort->SetManagerSide(this);
    m_pGate->pManager = this;
    m_portList.RefreshPortList();
    ApplyTimeouts();
    m_pDefaultEventTarget = std::make_unique<CEventFunctor>(this, &CPortMan::PostEventToOwner);
    m_pDefaultDataTarget =
        std::make_unique<CDataFunctor>(this, &CPortMan::SendDataToOwner, &CPortMan::HandOverChunks);
    SetOwner(pOwner, nEventMsgId, nDataMsgId, bOwnDeviceThread);
    StartDeviceEvents();
}

void CPortMan::StartDeviceEvents()
{
    m_pDeviceEvents = CreateDeviceEventSource();
    // Without a source (no device events on this system) the manager works on; it then learns of a
    // removal only from the reader's hang-up.
    m_pDeviceEvents->Start([this](const SDeviceEvent& event)
                           { QueueDeviceChange(event.GetName(), event.bArrival); });
}

CPortMan::~CPortMan()
{
    m_evShutdown.Set();
    // First no new notifications, then no thread handling them.
    m_pDeviceEvents->Stop();
    if (auto pBorrow = GetBorrowPartner(); pBorrow != nullptr && !pBorrow->GetPendingPortName().empty())
    {
        ClosePort(false); // a borrowed port goes back to its lender
    }
    ReplaceBorrowPartner(false);
    ReplaceDeviceHandler(false);
    {
        std::lock_guard lock(m_pGate->cs);
        m_pGate->pOwner = nullptr;
        m_pGate->pManager = nullptr;
        m_pGate->CloseBatch();
        m_pGate->NoteChange();
    }
    ClosePort(false);
    m_pThreadMan->SetPort(nullptr);
    m_pPort->SetThreadMan(nullptr);
    m_pPort->SetManagerSide(nullptr);
    m_pThreadMan.reset();
    m_pPort.reset();
}

bool CPortMan::SetOwner(IPortOwner* pOwner, unsigned int nEventMsgId, unsigned int nDataMsgId,
                        bool bOwnDeviceThread)
{
    {
        std::lock_guard lock(m_pGate->cs);
        m_pGate->CloseBatch(); // what was read before goes to the owner it was read for
        m_pGate->pOwner = pOwner;
        m_pGate->nEventMsgId = nEventMsgId;
        m_pGate->nDataMsgId = nDataMsgId;
        m_pGate->NoteChange();
    }
    ReplaceDeviceHandler(bOwnDeviceThread);
    ReplaceBorrowPartner(bOwnDeviceThread);
    std::lock_guard lock(m_csPort);
    SetDataTarget(nullptr);
    SetEventTarget(nullptr);
    return true;
}

void CPortMan::ReplaceDeviceHandler(bool bOwnDeviceThread)
{
    std::unique_ptr<CDeviceChangeHandler> pOld;
    {
        std::lock_guard lock(m_csHandler);
        pOld = std::move(m_pDeviceChange);
    }
    // Ended outside the lock: the notification it may be running can wait for a reader pass that
    // itself reports a hang-up through QueueDeviceChange.
    pOld.reset();
    if (bOwnDeviceThread)
    {
        auto pNew = std::make_unique<CDeviceChangeHandler>([this](const std::string& strName, bool bArrival)
                                                           { OnDeviceArrivalRemoval(strName, bArrival); });
        std::lock_guard lock(m_csHandler);
        m_pDeviceChange = std::move(pNew);
    }
}

void CPortMan::SetDataTarget(CPortDataTarget* pTarget)
{
    std::lock_guard lock(m_csPort);
    if (pTarget == nullptr)
    {
        std::lock_guard gate(m_pGate->cs);
        const bool bCanSend = m_pGate->pOwner != nullptr && m_pGate->nDataMsgId != 0;
        pTarget = bCanSend ? m_pDefaultDataTarget.get() : nullptr;
    }
    m_pDataTarget = pTarget;
}

void CPortMan::SetEventTarget(CPortEventTarget* pTarget)
{
    std::lock_guard lock(m_csPort);
    if (pTarget == nullptr)
    {
        std::lock_guard gate(m_pGate->cs);
        const bool bCanPost = m_pGate->pOwner != nullptr && m_pGate->nEventMsgId != 0;
        pTarget = bCanPost ? m_pDefaultEventTarget.get() : nullptr;
    }
    m_pEventTarget = pTarget;
}

bool CPortMan::SendDataToOwner(const unsigned char* pBytes, unsigned int nCount)
{
    std::lock_guard lock(m_pGate->cs);
    SDeliveryGate& gate = *m_pGate;
    if (gate.pOwner == nullptr || gate.nDataMsgId == 0 || nCount == 0)
    {
        return true;
    }
    if (gate.pOpenBatch != nullptr && (gate.pOpenBatch->nGeneration != gate.nGeneration ||
                                       gate.pOpenBatch->bytes.size() + nCount > kBatchBytes))
    {
        gate.CloseBatch();
    }
    if (gate.pOpenBatch == nullptr)
    {
        gate.pOpenBatch =
            gate.pSpareBatch != nullptr ? std::move(gate.pSpareBatch) : std::make_shared<SChunkBatch>();
        gate.pOpenBatch->nGeneration = gate.nGeneration;
        gate.bOpenQueued = false;
    }
    gate.pOpenBatch->bytes.insert(gate.pOpenBatch->bytes.end(), pBytes, pBytes + nCount);
    gate.pOpenBatch->sizes.push_back(nCount);
    return true;
}

void CPortMan::HandOverChunks()
{
    std::lock_guard lock(m_pGate->cs);
    m_pGate->HandOverOpenBatch();
}

bool CPortMan::HasUndeliveredBytes()
{
    {
        std::lock_guard lock(m_pGate->cs);
        if (m_pGate->nBatchesUnderway.load(std::memory_order_acquire) > 0 ||
            (m_pGate->pOpenBatch != nullptr && !m_pGate->pOpenBatch->sizes.empty()))
            return true;
    }
    std::shared_lock lock(m_csPortObject);
    return m_pPort->GetInQueueCount() > 0;
}

void CPortMan::DeliverBatch(SDeliveryGate& gate, std::shared_ptr<SChunkBatch> pBatch)
{
    IPortOwner* pOwner = nullptr;
    unsigned int nMsgId = 0;
    uint64_t nGeneration = 0;
    uint64_t nChangesSeen = 0;
    const auto readGate = [&] // with cs held
    {
        pOwner = gate.pOwner;
        nMsgId = gate.nDataMsgId;
        nGeneration = gate.nGeneration;
        nChangesSeen = gate.nChanges.load(std::memory_order_acquire);
    };
    {
        std::lock_guard lock(gate.cs);
        if (gate.pOpenBatch == pBatch)
        {
            // Closed: the reader gathers into a new batch from here on.
            gate.pOpenBatch.reset();
            gate.bOpenQueued = false;
        }
        readGate();
    }
    size_t nOffset = 0;
    for (const unsigned int nCount : pBatch->sizes)
    {
        // The owner's handling of the chunk before may have closed the port or changed the owner.
        if (gate.nChanges.load(std::memory_order_acquire) != nChangesSeen)
        {
            std::lock_guard lock(gate.cs);
            readGate();
        }
        if (nGeneration != pBatch->nGeneration)
        {
            break; // read from a port that has been closed or replaced since
        }
        if (pOwner != nullptr && nMsgId != 0)
        {
            pOwner->OnPortMessage(nMsgId, nCount, reinterpret_cast<intptr_t>(pBatch->bytes.data() + nOffset));
        }
        nOffset += nCount;
    }
    pBatch->bytes.clear();
    pBatch->sizes.clear();
    std::lock_guard lock(gate.cs);
    if (gate.pSpareBatch == nullptr && pBatch->bytes.capacity() <= 2 * kBatchBytes)
    {
        gate.pSpareBatch = std::move(pBatch);
    }
}

bool CPortMan::PostEventToOwner(unsigned long dwBits, unsigned long dwArgument)
{
    std::lock_guard lock(m_pGate->cs);
    if (m_pGate->pOwner == nullptr || m_pGate->nEventMsgId == 0)
    {
        return true;
    }
    m_pGate->CloseBatch();
    m_pGate->pOwner->PostToOwner(
        [pGate = m_pGate, dwBits, dwArgument]
        {
            IPortOwner* pOwner = nullptr;
            unsigned int nMsgId = 0;
            {
                std::lock_guard gate(pGate->cs);
                pOwner = pGate->pOwner;
                nMsgId = pGate->nEventMsgId;
            }
            if (pOwner != nullptr && nMsgId != 0)
            {
                pOwner->OnPortMessage(nMsgId, dwBits, static_cast<intptr_t>(dwArgument));
            }
        });
    return true;
}

void CPortMan::NotifyEvent(uint32_t dwBits)
{
    std::lock_guard lock(m_csPort);
    if ((dwBits & m_dwEventMask) != 0 && m_pEventTarget != nullptr)
    {
        (*m_pEventTarget)(dwBits, 0);
    }
}

bool CPortMan::StartReading(CPortEventTarget* pEventTarget, uint32_t dwEventMask)
{
    std::lock_guard lock(m_csPort);
    m_dwEventMask = dwEventMask;
    SetEventTarget(pEventTarget);
    if (m_nState.load() != PORT_STATE_OPEN)
    {
        return true;
    }
    return m_pPort->StartReader(m_pDataTarget, m_nChunkSize, m_pEventTarget, m_dwEventMask);
}

bool CPortMan::OpenPort(const std::string& strName, CPortDataTarget* pDataTarget, unsigned int nChunkSize)
{
    std::lock_guard lock(m_csPort);
    m_nChunkSize = nChunkSize;
    SetDataTarget(pDataTarget);
    return SelectPort(strName, false, true);
}

bool CPortMan::SelectPort(const std::string& strName, bool bForce, bool bOpen)
{
    if (strName.empty())
    {
        return false;
    }
    std::lock_guard lock(m_csPort);
    m_portList.EnsurePortListed(strName);
    if (!bForce && m_nState.load() == PORT_STATE_OPEN && IsSamePort(strName))
    {
        return true;
    }
    m_pending.CopyFrom(*this);
    m_pending.m_bOpenOk = true;
    m_pending.m_strDisplayName = m_portList.GetDisplayNameOf(strName);
    return Reopen(bOpen);
}

bool CPortMan::Reopen(bool bOpen)
{
    std::unique_lock lock(m_csPort);
    if (m_pending.m_bOpenOk.load())
    {
        CopyFrom(m_pending);
        m_pending.m_bOpenOk = false;
    }
    if (!RecreatePort())
    {
        return false;
    }
    m_bOpenOk = false;
    if (!bOpen)
    {
        return true;
    }
    bool bOpened = false;
    for (int nAttempts = 1;; ++nAttempts)
    {
        bOpened = TryOpenOnce();
        if (bOpened)
        {
            break;
        }
        // The pause runs without the control lock (unless the caller holds it), so the owner can
        // close the port meanwhile; that ends the retries.
        lock.unlock();
        const bool bShuttingDown = m_evShutdown.Wait(250);
        lock.lock();
        const int nState = m_nState.load();
        if (bShuttingDown || nAttempts >= 20 || !m_bRetryOpen.load() ||
            (nState != PORT_STATE_REMOVED && nState != PORT_STATE_PENDING))
        {
            break;
        }
    }
    m_bRetryOpen = false;
    if (!bOpened && m_nState.load() == PORT_STATE_OPEN)
    {
        // The device is closed now; as PENDING a later OpenPort really opens it again.
        m_nState = PORT_STATE_PENDING;
    }
    return bOpened;
}

bool CPortMan::TryOpenOnce()
{
    // Chunks of the earlier session must not reach the owner as if they came from this one.
    if (m_pPort->IsOpen())
    {
        m_pPort->Close(false);
    }
    DropChunksInFlight();
    const bool bOpened =
        m_pPort->Open(m_strSymbolicLink, m_dcb, m_pDataTarget, m_nChunkSize, m_pEventTarget, m_dwEventMask);
    if (bOpened)
    {
        m_nState = PORT_STATE_OPEN;
        m_bOpenOk = true;
        ApplyTimeouts();
    }
    return bOpened;
}

bool CPortMan::RecreatePort()
{
    std::lock_guard lock(m_csPort);
    if (m_strDisplayName.empty())
    {
        return false;
    }
    m_portList.EnsurePortListed(m_strDisplayName);
    const int nState = m_nState.load();
    const bool bKeep = m_pPort != nullptr && (nState == PORT_STATE_OPEN || nState == PORT_STATE_GRANTED) &&
                       IsSamePort(m_strDisplayName);
    if (!bKeep)
    {
        m_pThreadMan->SetPort(nullptr);
        if (m_pPort != nullptr)
        {
            // Closed before the exclusive lock is taken: a write in progress gives up at once.
            m_pPort->Close(false);
        }
        std::unique_lock objectLock(m_csPortObject);
        m_pPort.reset();
        DropChunksInFlight();
        if (nState == PORT_STATE_OPEN)
        {
            m_nState = PORT_STATE_PENDING; // the old device is closed; the new one is not open yet
        }
        const std::string strName = m_strDisplayName;
        m_strDisplayName = m_portList.GetDisplayNameOf(strName);
        m_strSymbolicLink = m_portList.GetSymbolicLinkOf(strName);
        PortFactory pFactory = m_portList.GetFactory(strName);
        m_pPort = (pFactory != nullptr ? pFactory : &CreatePortDefault)(*this, m_byOption);
    }
    if (m_pPort == nullptr)
    {
        return false;
    }
    m_pThreadMan->SetPort(m_pPort.get());
    m_pPort->SetThreadMan(m_pThreadMan.get());
    m_pPort->SetManagerSide(this);
    return true;
}

bool CPortMan::ClosePort(bool bRemoved)
{
    std::lock_guard lock(m_csPort);
    m_nState = bRemoved ? PORT_STATE_REMOVED : PORT_STATE_CLOSED;
    const bool bResult = m_pPort->Close(bRemoved);
    DropChunksInFlight();
    if (!bRemoved)
    {
        ReturnBorrowedPort();
    }
    return bResult;
}

void CPortMan::DropChunksInFlight()
{
    std::lock_guard gate(m_pGate->cs);
    ++m_pGate->nGeneration;
    m_pGate->NoteChange();
    m_pGate->CloseBatch(); // gathered chunks of the old session are dropped here
}

bool CPortMan::IsSamePort(const std::string& strName)
{
    std::lock_guard lock(m_csPort);
    return m_portList.IsSameEntry(strName, m_strSymbolicLink);
}

void CPortMan::ApplyTimeouts()
{
    std::shared_lock lock(m_csPortObject);
    m_pPort->SetTimeouts(m_timeouts);
}

bool CPortMan::WriteByte(unsigned char byValue)
{
    std::shared_lock lock(m_csPortObject);
    return m_pPort->WriteByte(byValue);
}

bool CPortMan::Write(const unsigned char* pBytes, size_t nCount)
{
    std::shared_lock lock(m_csPortObject);
    return m_pPort->Write(pBytes, nCount);
}

bool CPortMan::WriteString(const std::string& strText)
{
    return Write(reinterpret_cast<const unsigned char*>(strText.data()), strText.size());
}

std::string CPortMan::GetStatusText()
{
    std::lock_guard lock(m_csPort);
    switch (m_nState.load())
    {
    case PORT_STATE_GRANTED:
        return "Granted";
    case PORT_STATE_CLOSED:
    case PORT_STATE_REMOVED:
        return "OffLine";
    default:
        return m_bOpenOk.load() ? m_strDisplayName : std::string("Bad Config");
    }
}

void CPortMan::SetLineSettings8N1(uint32_t dwBaudRate, int nFlowControlPreset)
{
    std::lock_guard lock(m_csPort);
    m_dcb.BaudRate = dwBaudRate;
    m_dcb.ByteSize = 8;
    m_dcb.Parity = 0;
    m_dcb.StopBits = 0;
    SetFlowControl(nFlowControlPreset);
}

std::string CPortMan::GetBaudRateText()
{
    std::lock_guard lock(m_csPort);
    return FormatBaudRate(m_dcb.BaudRate);
}

void CPortMan::QueueDeviceChange(const std::string& strName, bool bArrival)
{
    {
        std::lock_guard lock(m_csHandler);
        if (m_pDeviceChange != nullptr)
        {
            m_pDeviceChange->Queue(strName, bArrival);
            return;
        }
    }
    // Without a device-change thread of its own the manager handles notifications on the owner's
    // thread, in the order they were queued.
    std::lock_guard gate(m_pGate->cs);
    if (m_pGate->pOwner == nullptr)
    {
        return;
    }
    m_pGate->CloseBatch();
    m_pGate->pOwner->PostToOwner(
        [pGate = m_pGate, strName, bArrival]
        {
            CPortMan* pManager = nullptr;
            {
                std::lock_guard lock(pGate->cs);
                pManager = pGate->pManager;
            }
            if (pManager != nullptr)
            {
                pManager->OnDeviceArrivalRemoval(strName, bArrival);
            }
        });
}

void CPortMan::OnPortDeviceGone(const std::string& strName)
{
    QueueDeviceChange(strName, false);
}

// A device node is not a stable name on Linux: an adapter may come back under another node, or
// under the node another adapter had. When the list knows both names, its entries (which follow the
// devices' identities) decide; otherwise the device names are compared as texts.
bool CPortMan::IsMyDevice(const std::string& strName)
{
    const std::string strLower = LowerCasePortName(strName);
    std::string strMyName;
    std::string strMyLink;
    {
        std::lock_guard lock(m_csPort);
        strMyName = m_strDisplayName;
        strMyLink = m_strSymbolicLink;
    }
    const auto isListed = [this](const std::string& strText)
    {
        return m_portList.GetDisplayNameOf(strText) != strText ||
               m_portList.GetSymbolicLinkOf(strText) != strText;
    };
    if (isListed(strLower) && isListed(strMyName))
    {
        return m_portList.IsSameEntry(strLower, strMyName);
    }
    return LowerCasePortName(m_portList.GetSymbolicLinkOf(strLower)) == LowerCasePortName(strMyLink);
}

int CPortMan::OnDeviceArrivalRemoval(const std::string& strName, bool bArrival)
{
    if (m_nState.load() == PORT_STATE_GRANTED)
    {
        return 0; // a lent port is not watched
    }
    m_portList.MarkPortPresent(strName, bArrival);
    if (!IsMyDevice(strName))
    {
        return 0;
    }
    if (bArrival)
    {
        {
            std::lock_guard lock(m_csPort);
            const int nState = m_nState.load();
            if (nState != PORT_STATE_REMOVED && nState != PORT_STATE_PENDING)
            {
                return 0;
            }
            m_bRetryOpen = true;
        }
        Reopen(true);
        NotifyEvent(PORT_EV_REOPENED);
        m_evStateChanged.Set();
        return 1;
    }
    std::lock_guard lock(m_csPort);
    if (m_nState.load() == PORT_STATE_OPEN)
    {
        ClosePort(true);
        NotifyEvent(PORT_EV_REMOVED);
        m_evStateChanged.Set();
    }
    return -1;
}
