#pragma once
// CInterProcCommPortBorrow: the lending partner of one port manager. Two running instances hand a
// port to each other without the user closing it by hand: the borrower asks for a port by name
// (Query), the lender closes it, becomes "granted" and answers (Reply); when the borrower closes
// the port it gives it back (Return) and the lender opens it again. The partner carries these
// messages over its endpoint and remembers the port this instance has borrowed.

#include <memory>
#include <mutex>
#include <string>

#include "ports/LendingEndpoint.h"
#include "ports/SyncEvent.h"

class CInterProcCommPortBorrow
{
public:
    explicit CInterProcCommPortBorrow(CLendingEndpoint::Handler handler);
    ~CInterProcCommPortBorrow();

    // This partner's name in the messages (stands for its receiver window).
    const std::string& GetReceiverName() const { return m_endpoint.GetName(); }
    bool IsOwnMessage(const SLendingMessage& message) const { return message.strSender == GetReceiverName(); }
    CLendingEndpoint& GetEndpoint() { return m_endpoint; }

    // The borrower asks every instance for the port (the program itself never asks).
    void BroadcastQuery(const std::string& strPortName, int64_t nParam);
    // The lender answers the asking endpoint.
    void PostReply(const std::string& strTarget, int64_t nParam, const std::string& strPortName);
    void BroadcastReturn(const std::string& strPortName);

    // The port this instance has borrowed and must give back; signals the reply event.
    void SetPendingPortName(const std::string& strPortName);
    std::string GetPendingPortName() const;
    // Broadcasts the return of the borrowed port, if any, and forgets it.
    void GiveBack();
    // Set when a borrow request has been answered.
    CSyncEvent& ReplyEvent() { return m_evReply; }

private:
    CLendingEndpoint m_endpoint;
    mutable std::mutex m_cs;
    std::string m_strPending;
    CSyncEvent m_evReply{CSyncEvent::EReset::Manual};
};
