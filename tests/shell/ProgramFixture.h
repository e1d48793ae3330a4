#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "MainFrameFakes.h"
#include "TempXdgHome.h"
#include "platform/BusyCursor.h"
#include "platform/MessageBoxService.h"
#include "ports/DeviceEventSource.h"
#include "ports/ExtraPorts.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "link/ComPort.h"
#include "tests/platform/ScopedVariable.h"
#include "testsupport/ScopedBoxes.h"

// The whole program in a test: its own settings and folders, boxes answered by a script, device
// events only from the test, only the ports the test lists (never the machine's own), and nothing
// of it left for the next test.
class CProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDeviceEventSourceFactory([] { return std::make_unique<CHandFedDeviceSource>(); });
        // The process-wide port list keeps the entries of ports that have gone: a port of an earlier
        // test must not lend its description to this test's port of the same number.
        GetPortDetailArray().RemoveAll();
        // The simulated sensor answers from a thread of this process: on a busy machine its status
        // answer may take longer than the 100 ms a sensor is given, which is not what these tests
        // are about. A test of the unstable connection fires the wait by hand.
        CComPort::COM_SetStatusAnswerWaitOfNewLinks(5000);
    }
    void TearDown() override
    {
        CComPort::COM_SetStatusAnswerWaitOfNewLinks(CComPort::STATUS_ANSWER_WAIT_MS);
        SetDeviceEventSourceFactory({});
        CHandFedDeviceSource::Reset();
        GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
        GetPortDetailArray().RemoveAll();
        while (CBusyCursor::Count() > 0)
            CBusyCursor::End();
    }

    CScopedVariable m_onlyExtraPorts{kOnlyExtraPortsVariable, "1"};
    CTempXdgHome m_home;
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
};
