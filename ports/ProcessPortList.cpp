/*
 * Forwards the port list interface to the process-wide functions and the shared detail array,
 * keeping no state of its own.
 */
#include "ports/ProcessPortList.h"

#include "ports/PortLists.h"

// The leading :: in the body matters: without it the method would call itself endlessly.
void CProcessPortList::RefreshPortList()
{
    ::RefreshPortList();
}

void CProcessPortList::EnsurePortListed(const std::string& strName)
{
    ::EnsurePortListed(strName);
}

std::string CProcessPortList::GetDisplayNameOf(const std::string& strName)
{
    return GetPortDetailArray().GetDisplayNameOf(strName);
}

std::string CProcessPortList::GetSymbolicLinkOf(const std::string& strName)
{
    return GetPortDetailArray().GetSymbolicLinkOf(strName);
}

bool CProcessPortList::IsSameEntry(const std::string& strName1, const std::string& strName2)
{
    return GetPortDetailArray().IsSameEntry(strName1, strName2);
}

PortFactory CProcessPortList::GetFactory(const std::string& strName)
{
    PortFactory factory = GetPortDetailArray().GetFactory(strName);
    // A name without its own factory gets the default one, so callers need no null check.
    return factory != nullptr ? factory : &CreatePortDefault;
}

void CProcessPortList::MarkPortPresent(const std::string& strName, bool bPresent)
{
    ::MarkPortPresent(strName, bPresent);
}

IPortList& GetProcessPortList()
{
    // Built on the first call, which C++ makes thread-safe.
    static CProcessPortList list;
    return list;
}
