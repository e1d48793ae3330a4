#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "MainFrameFakes.h"
#include "TempXdgHome.h"
#include "platform/BusyCursor.h"
#include "platform/MessageBoxService.h"
#include "testsupport/ScopedBoxes.h"
#include "ports/DeviceEventSource.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"

// The whole program in a test: its own settings and folders, boxes answered by a script, device
// events only from the test, and nothing of it left for the next test.
class CProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDeviceEventSourceFactory([] { return std::make_unique<CHandFedDeviceSource>(); });
    }
    void TearDown() override
    {
        SetDeviceEventSourceFactory({});
        CHandFedDeviceSource::Reset();
        GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
        while (CBusyCursor::Count() > 0)
            CBusyCursor::End();
    }

    CTempXdgHome m_home;
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
};
