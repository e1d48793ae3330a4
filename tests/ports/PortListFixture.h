/*
 * Isolates tests that share one global port list: SetUp empties it and gives it a new alias store,
 * and TearDown detaches the log and restores the default configuration.
 */
#pragma once

#include "FakeSysfs.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "ports/PortLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Points the process-wide port list at a prepared sysfs tree, an alias table in memory and no
// extra ports, and collects the port log.
class PortListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetPortDetailArray().RemoveAll();
        m_pStore = std::make_shared<CMemoryKeyValueStore>();
        GetPortEnumerator().SetAliasStore(m_pStore);
        Configure("");
        SetPortLogSink(
            [this](const std::string& line)
            {
                // Log lines may arrive from any thread that enumerates, so m_log is touched only
                // under this lock.
                std::lock_guard lock(m_logMutex);
                m_log.push_back(line);
            });
    }

    void TearDown() override
    {
        // The sink captures this, so it has to go before the fixture is destroyed.
        SetPortLogSink(nullptr);
        GetPortDetailArray().RemoveAll();
        GetPortEnumerator().Configure({});
    }

    void Configure(const std::string& extraPorts)
    {
        SPortEnumConfig config;
        config.eScan = EPortScan::Sysfs;
        config.strSysRoot = m_sysfs.SysRoot();
        config.strDevRoot = m_sysfs.DevRoot();
        // Always set, even when empty, so the environment variable cannot add ports.
        config.optExtraPorts = extraPorts;
        GetPortEnumerator().Configure(config);
    }

    std::vector<std::string> Log()
    {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    CFakeSysfs m_sysfs;
    std::shared_ptr<CMemoryKeyValueStore> m_pStore;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
