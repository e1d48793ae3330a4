/*
 * Turns the lending steps of a port manager into messages on one endpoint, each carrying that
 * endpoint's name as sender so the other side knows whom to answer. The borrowed port's name is
 * kept under a mutex, and storing it also signals the reply event.
 */
#include "ports/InterProcCommPortBorrow.h"

CInterProcCommPortBorrow::CInterProcCommPortBorrow(CLendingEndpoint::Handler handler)
    : m_endpoint(std::move(handler))
{
    // Without an endpoint (no private folder) the manager works on; it then neither lends nor borrows.
    m_endpoint.Start();
}

CInterProcCommPortBorrow::~CInterProcCommPortBorrow()
{
    m_endpoint.Stop();
}

void CInterProcCommPortBorrow::BroadcastQuery(const std::string& strPortName, int64_t nParam)
{
    // Reset before sending: an answer that came in during the broadcast would otherwise have its
    // signal wiped.
    m_evReply.Reset();
    m_endpoint.Broadcast({ELendingMessage::Query, GetReceiverName(), nParam, strPortName});
}

void CInterProcCommPortBorrow::PostReply(const std::string& strTarget, int64_t nParam,
                                         const std::string& strPortName)
{
    m_endpoint.SendTo(strTarget, {ELendingMessage::Reply, GetReceiverName(), nParam, strPortName});
}

void CInterProcCommPortBorrow::BroadcastReturn(const std::string& strPortName)
{
    m_endpoint.Broadcast({ELendingMessage::Return, GetReceiverName(), 0, strPortName});
}

void CInterProcCommPortBorrow::SetPendingPortName(const std::string& strPortName)
{
    {
        std::lock_guard lock(m_cs);
        m_strPending = strPortName;
    }
    m_evReply.Set();
}

std::string CInterProcCommPortBorrow::GetPendingPortName() const
{
    std::lock_guard lock(m_cs);
    return m_strPending;
}

void CInterProcCommPortBorrow::GiveBack()
{
    std::string strPending;
    {
        std::lock_guard lock(m_cs);
        // Taking the name out under the lock means two callers cannot both return the same port.
        strPending.swap(m_strPending);
    }
    if (!strPending.empty())
    {
        BroadcastReturn(strPending);
    }
}
