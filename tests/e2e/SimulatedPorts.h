#pragma once

// The simulated sensors' pseudo-terminals as the only ports the port list knows: the fixtures of
// the end-to-end tests list them before a test and forget them after it. While they are listed
// the machine's own devices are neither enumerated nor watched.

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/ComPort.h"
#include "ports/ExtraPorts.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortDetailArray.h"
#include "ports/PortLists.h"
#include "tests/ports/FakeSysfs.h"

// One simulated port: its terminal's path and the description the list gives it.
struct SSimulatedPort
{
    std::string strLink;
    std::string strDescription = "Tervik USB sensor interface port";
};

// Lists exactly these ports (no real ones, no stored port names); returns the list entry of each,
// in order, or a default entry where one was not listed.
inline std::vector<CPortDetailsEx> ListSimulatedPorts(const CFakeSysfs& sysfs,
                                                      const std::vector<SSimulatedPort>& ports)
{
    qputenv(kOnlyExtraPortsVariable, "1");
    GetPortDetailArray().RemoveAll();
    GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
    SPortEnumConfig config;
    config.eScan = EPortScan::Sysfs;
    config.strSysRoot = sysfs.SysRoot();
    config.strDevRoot = sysfs.DevRoot();
    std::string strExtra;
    for (const SSimulatedPort& rPort : ports)
        strExtra += (strExtra.empty() ? "" : ";") + rPort.strLink + "=" + rPort.strDescription;
    config.optExtraPorts = strExtra;
    GetPortEnumerator().Configure(config);
    RefreshPortList();
    std::vector<CPortDetailsEx> listed(ports.size());
    for (std::size_t i = 0; i < ports.size(); ++i)
        for (const auto& entry : GetPortDetailArray().GetEntries())
            if (entry.m_strSymbolicLink == ports[i].strLink)
                listed[i] = entry;
    return listed;
}

inline void ForgetSimulatedPorts()
{
    GetPortDetailArray().RemoveAll();
    GetPortEnumerator().Configure({});
    qunsetenv(kOnlyExtraPortsVariable);
}

// While it lives, the links made wait 5 s for a sensor's status answer instead of 100 ms: the
// simulated sensor shares a busy machine with the test. Declared before the fixture's link.
class CLongStatusAnswerWait
{
public:
    CLongStatusAnswerWait() { CComPort::COM_SetStatusAnswerWaitOfNewLinks(5000); }
    ~CLongStatusAnswerWait() { CComPort::COM_SetStatusAnswerWaitOfNewLinks(CComPort::STATUS_ANSWER_WAIT_MS); }
    CLongStatusAnswerWait(const CLongStatusAnswerWait&) = delete;
    CLongStatusAnswerWait& operator=(const CLongStatusAnswerWait&) = delete;
};
