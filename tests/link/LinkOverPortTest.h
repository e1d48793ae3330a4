#pragma once

// Set-up shared by the tests that drive the link through the real port library: a port list that
// knows only the device under test (on a fake sysfs, the device added as an extra port listed like
// the maker's USB interface), the link wired to recording stand-ins and its main port manager open
// on that device. The executable's one Qt application runs the user-interface thread's queue.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ports/ExtraPorts.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ComPortOwner.h"
#include "testsupport/LinkFakes.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/ports/FakeSysfs.h"

// Hands everything on to the link's owner and counts the received chunks the link has taken, so
// a test can wait until bytes it caused have been handled.
class CCountingPortOwner : public IPortOwner
{
public:
    explicit CCountingPortOwner(IPortOwner& rInner) : m_rInner(rInner) {}

    void PostToOwner(std::function<void()> call) override
    {
        m_rInner.PostToOwner([this, call = std::move(call)] {
            call();
            ++m_nHandled;
        });
    }
    void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam) override
    {
        m_rInner.OnPortMessage(nMsgId, wParam, lParam);
    }

    // Only read and written in the user-interface thread.
    int Handled() const { return m_nHandled; }

private:
    IPortOwner& m_rInner;
    int m_nHandled = 0;
};

class CLinkOverPortTest : public ::testing::Test
{
protected:
    // Lists the device at strPath as the only port and opens the link's main port on it; call
    // through ASSERT_NO_FATAL_FAILURE.
    void OpenLinkOn(const std::string& strPath)
    {
        GetPortDetailArray().RemoveAll();
        GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
        SPortEnumConfig config;
        config.eScan = EPortScan::Sysfs;
        config.strSysRoot = m_sysfs.SysRoot();
        config.strDevRoot = m_sysfs.DevRoot();
        config.optExtraPorts = strPath + "=Tervik USB sensor interface port";
        GetPortEnumerator().Configure(config);
        RefreshPortList();
        for (const auto& entry : GetPortDetailArray().GetEntries())
            if (entry.m_strSymbolicLink == strPath)
                m_strPortName = entry.m_strPortName;
        ASSERT_FALSE(m_strPortName.empty());

        m_link.COM_AttachMainFrame(&m_frame);

        m_link.COM_AttachValueSink(&m_frame);
        m_link.COM_SetTimerHost(&m_frame);
        m_link.COM_CreatePortManager(&m_countingOwner);
        // Opened as the link opens its main port: at a rate the sensors support, then the port.
        ASSERT_TRUE(m_link.COM_OpenMainPort(m_strPortName, 115200));
    }

    void TearDown() override
    {
        // Closed, the port delivers nothing more to the owners, which go before the link.
        m_link.COM_CloseMainPortOnly();
        GetPortDetailArray().RemoveAll();
        GetPortEnumerator().Configure({});
    }

    // Runs the user-interface thread's queue until the condition holds or time runs out.
    static bool RunUntil(const std::function<bool()>& done, int iMs = 5000)
    {
        return ProcessEventsUntil(done, iMs);
    }

    // Only the port the test lists; the machine's own devices are never opened.
    CScopedVariable m_onlyExtraPorts{kOnlyExtraPortsVariable, "1"};
    CFakeSysfs m_sysfs;
    std::string m_strPortName;
    CRecordingLinkFrame m_frame;
    CComPort m_link;
    CComPortOwner m_owner{m_link};
    CCountingPortOwner m_countingOwner{m_owner};
};
