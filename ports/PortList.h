#pragma once
// What a port manager needs of the process-wide port list: name resolution, the factory of a
// port's kind and the present flags. CProcessPortList implements it over the process-wide list
// (CPortDetailArray); tests use small fakes. Every operation may be called from the
// user-interface thread and from a manager's device-change thread at the same time.

#include <string>

#include "ports/Port.h"

class IPortList
{
public:
    virtual ~IPortList() = default;
    // Re-enumerates the ports (found ones are marked present; the list is never emptied).
    virtual void RefreshPortList() = 0;
    // Re-enumerates when the list does not know the name.
    virtual void EnsurePortListed(const std::string& strName) = 0;
    // The entry's display name / symbolic link; the name itself when no entry is found.
    virtual std::string GetDisplayNameOf(const std::string& strName) = 0;
    virtual std::string GetSymbolicLinkOf(const std::string& strName) = 0;
    // Both names lead to the same entry (two unknown names count as the same).
    virtual bool IsSameEntry(const std::string& strName1, const std::string& strName2) = 0;
    // The factory of the entry's kind; CreatePortDefault when no entry is found.
    virtual PortFactory GetFactory(const std::string& strName) = 0;
    // On arrival ensures the name is listed first; then sets the entry's present flag.
    virtual void MarkPortPresent(const std::string& strName, bool bPresent) = 0;
};
