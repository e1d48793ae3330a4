#pragma once

// A port that opens without a device and records every write, reached through a port list of its
// own: the link's requests can be read back byte for byte.

#include <mutex>
#include <string>
#include <vector>

#include "ports/Port.h"
#include "ports/PortList.h"

class CRecordingPort : public CPort
{
public:
    using CPort::CPort;

    static std::vector<std::string>& Writes()
    {
        static std::vector<std::string> writes;
        return writes;
    }

    // A device the recording port refuses to open (its symbolic link), as a vanished one would.
    static std::string& RefusedLink()
    {
        static std::string strLink;
        return strLink;
    }

    // A device gone from under its open port: while set, every write fails and nothing is recorded.
    static bool& RefuseWrites()
    {
        static bool bRefuse = false;
        return bRefuse;
    }

    // Bytes the line holds unread, as the port tells its manager: while above 0 bytes are on their way.
    static uint32_t& InQueue()
    {
        static uint32_t nBytes = 0;
        return nBytes;
    }
    uint32_t GetInQueueCount() override { return InQueue(); }

    bool Open(const std::string& strLink, const SDcb&, CPortDataTarget*, unsigned int, CPortEventTarget*,
              uint32_t) override
    {
        return strLink != RefusedLink();
    }
    bool Close(bool) override { return true; }
    bool Write(const unsigned char* pBytes, size_t nCount) override
    {
        if (RefuseWrites())
            return false;
        Writes().emplace_back(reinterpret_cast<const char*>(pBytes), nCount);
        return true;
    }

    static std::unique_ptr<CPort> Create(CPortMan& rManager, uint8_t byOption)
    {
        return std::make_unique<CRecordingPort>(&rManager, byOption);
    }
};

class CRecordingPortList : public IPortList
{
public:
    void RefreshPortList() override {}
    void EnsurePortListed(const std::string&) override {}
    std::string GetDisplayNameOf(const std::string& strName) override
    {
        return PortName(strName) + "   Recording port";
    }
    std::string GetSymbolicLinkOf(const std::string& strName) override
    {
        return "/dev/recording/" + PortName(strName);
    }
    bool IsSameEntry(const std::string& strName1, const std::string& strName2) override
    {
        return PortName(strName1) == PortName(strName2);
    }
    PortFactory GetFactory(const std::string&) override { return &CRecordingPort::Create; }
    void MarkPortPresent(const std::string&, bool) override {}

private:
    // Accepts the port name and the display name alike.
    static std::string PortName(const std::string& strName) { return strName.substr(0, strName.find(' ')); }
};
