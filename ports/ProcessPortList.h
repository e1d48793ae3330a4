#pragma once

#include "ports/PortList.h"

// The process-wide port list as the port managers see it: every operation goes to the functions of
// PortLists.h, so all managers of the program share one list.
class CProcessPortList : public IPortList
{
public:
    void RefreshPortList() override;
    void EnsurePortListed(const std::string& strName) override;
    std::string GetDisplayNameOf(const std::string& strName) override;
    std::string GetSymbolicLinkOf(const std::string& strName) override;
    bool IsSameEntry(const std::string& strName1, const std::string& strName2) override;
    PortFactory GetFactory(const std::string& strName) override;
    void MarkPortPresent(const std::string& strName, bool bPresent) override;
};

// The one instance the program hands to its port managers.
IPortList& GetProcessPortList();
