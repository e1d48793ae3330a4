// CPortMan: lending the port to another running instance and taking it back.

#include "ports/DeviceChangeHandler.h"
#include "ports/InterProcCommPortBorrow.h"
#include "ports/PortLog.h"
#include "ports/PortMan.h"

std::shared_ptr<CInterProcCommPortBorrow> CPortMan::GetBorrowPartner()
{
    std::lock_guard lock(m_csHandler);
    return m_pBorrow;
}

void CPortMan::ReplaceBorrowPartner(bool bEnable)
{
    std::shared_ptr<CInterProcCommPortBorrow> pOld;
    {
        std::lock_guard lock(m_csHandler);
        pOld = std::move(m_pBorrow);
    }
    pOld.reset(); // stops its endpoint: no more messages from it
    if (bEnable)
    {
        auto pNew = std::make_shared<CInterProcCommPortBorrow>([this](const SLendingMessage& message)
                                                               { OnLendingMessage(message); });
        pNew->GetEndpoint().SetTickHandler([this] { OnLendingTick(); });
        std::lock_guard lock(m_csHandler);
        m_pBorrow = std::move(pNew);
    }
}

void CPortMan::OnLendingMessage(const SLendingMessage& message)
{
    // Runs on the endpoint's thread: handed to the device-change thread, so a lending step never
    // overlaps a device notification of this manager.
    std::lock_guard lock(m_csHandler);
    if (m_pDeviceChange != nullptr)
    {
        m_pDeviceChange->QueueCall([this, message] { HandleLendingMessage(message); });
    }
}

void CPortMan::OnLendingTick()
{
    std::lock_guard lock(m_csHandler);
    if (m_pDeviceChange != nullptr && m_nState.load() == PORT_STATE_GRANTED)
    {
        m_pDeviceChange->QueueCall([this] { CheckBorrowerPresent(); });
    }
}

void CPortMan::CheckBorrowerPresent()
{
    const auto pBorrow = GetBorrowPartner();
    std::string strBorrower;
    {
        std::lock_guard lock(m_csPort);
        if (pBorrow == nullptr || m_nState.load() != PORT_STATE_GRANTED)
        {
            return;
        }
        strBorrower = m_strLentTo;
    }
    const auto now = std::chrono::steady_clock::now();
    if (pBorrow->GetEndpoint().IsListening(strBorrower))
    {
        m_tBorrowerMissingSince.reset();
        return;
    }
    // Gone for a while, not only between two looks: the borrower has ended without giving the port
    // back, and nobody else will.
    if (!m_tBorrowerMissingSince)
    {
        m_tBorrowerMissingSince = now;
    }
    if (now - *m_tBorrowerMissingSince < std::chrono::milliseconds(LENDING_BORROWER_GONE_MS))
    {
        return;
    }
    PortLog("Port lending: " + strBorrower + " has ended without returning " + m_strDisplayName +
            "; the port is taken back");
    TakeBackLentPort();
}

void CPortMan::TakeBackLentPort()
{
    {
        std::lock_guard lock(m_csPort);
        if (m_nState.load() != PORT_STATE_GRANTED)
        {
            return;
        }
        m_nState = PORT_STATE_PENDING;
        m_strLentTo.clear();
        m_tBorrowerMissingSince.reset();
    }
    Reopen(true); // one attempt: a failure leaves it pending ("Bad Config")
    NotifyEvent(PORT_EV_BORROW);
    m_evStateChanged.Set();
}

void CPortMan::HandleLendingMessage(const SLendingMessage& message)
{
    const auto pBorrow = GetBorrowPartner();
    if (pBorrow != nullptr)
    {
        // An instance's own broadcasts reach its own endpoint too; they are not meant for it.
        const bool bOwn = pBorrow->IsOwnMessage(message);
        switch (message.eType)
        {
        case ELendingMessage::Query:
            if (!bOwn)
            {
                OnBorrowQuery(message.strSender, message.nParam, message.strPortName);
            }
            break;
        case ELendingMessage::Return:
            if (!bOwn)
            {
                OnBorrowReturn(message.strSender, message.strPortName);
            }
            break;
        case ELendingMessage::Reply:
            OnBorrowReply(message.strPortName);
            break;
        }
    }
    ++m_nLendingHandled;
}

int CPortMan::OnBorrowQuery(const std::string& strSender, int64_t nParam, const std::string& strName)
{
    const auto pBorrow = GetBorrowPartner();
    if (pBorrow == nullptr || strName.empty())
    {
        return 0;
    }
    {
        std::lock_guard lock(m_csPort);
        // Only a port this manager holds open is lent; a query for any other port changes nothing.
        if (m_nState.load() != PORT_STATE_OPEN || !IsSamePort(strName))
        {
            LogLendingRefusal("Port lending: the query of " + strSender + " for " + strName +
                              " was refused: this instance does not hold that port open");
            return 0;
        }
        // The port goes only to an endpoint that is there to hear the answer; otherwise nobody
        // would ever give it back.
        CLendingConnection connection = pBorrow->GetEndpoint().Connect(strSender);
        if (!connection.IsConnected())
        {
            LogLendingRefusal("Port lending: the query of " + strSender + " for " + strName +
                              " was refused: its endpoint cannot be reached");
            return 0;
        }
        ClosePort(false);
        if (!connection.Send({ELendingMessage::Reply, pBorrow->GetReceiverName(), nParam, strName}))
        {
            PortLog("Port lending: the answer to " + strSender + " could not be delivered; " + strName +
                    " stays with this instance");
            m_nState = PORT_STATE_PENDING;
            Reopen(true);
            return 0;
        }
        m_nState = PORT_STATE_GRANTED;
        m_strLentTo = strSender;
        m_tBorrowerMissingSince.reset();
    }
    PortLog("Port lending: " + strName + " is lent to " + strSender);
    NotifyEvent(PORT_EV_BORROW);
    m_evStateChanged.Set();
    return 0;
}

int CPortMan::OnBorrowReply(const std::string& strName)
{
    const auto pBorrow = GetBorrowPartner();
    {
        std::lock_guard lock(m_csAsked);
        // Only the answer to this manager's own question counts.
        if (pBorrow == nullptr || m_strAskedPort.empty() || !m_portList.IsSameEntry(strName, m_strAskedPort))
        {
            LogLendingRefusal("Port lending: an answer for " + strName +
                              " that this instance did not ask for was ignored");
            return 0;
        }
        m_strAskedPort.clear();
    }
    m_nState = PORT_STATE_PENDING;
    if (IsSamePort(strName))
    {
        pBorrow->SetPendingPortName(strName); // the asking side now opens the port
    }
    else
    {
        Reopen(true);
    }
    return 0;
}

int CPortMan::OnBorrowReturn(const std::string& strSender, const std::string& strName)
{
    {
        std::lock_guard lock(m_csPort);
        if (m_nState.load() != PORT_STATE_GRANTED || strName.empty() || !IsSamePort(strName))
        {
            return 0;
        }
        // Only the instance that has the port may give it back.
        if (strSender != m_strLentTo)
        {
            LogLendingRefusal("Port lending: the return of " + strName + " by " + strSender +
                              " was refused: the port is lent to " + m_strLentTo);
            return 0;
        }
    }
    TakeBackLentPort();
    return 0;
}

void CPortMan::ReturnBorrowedPort()
{
    if (const auto pBorrow = GetBorrowPartner())
    {
        pBorrow->GiveBack();
    }
}

bool CPortMan::AskToBorrow(const std::string& strName, int64_t nParam)
{
    const auto pBorrow = GetBorrowPartner();
    if (pBorrow == nullptr || strName.empty())
    {
        return false;
    }
    SelectPort(strName, true, false);
    {
        std::lock_guard lock(m_csAsked);
        m_strAskedPort = strName;
    }
    pBorrow->BroadcastQuery(strName, nParam);
    return true;
}
