// The link talks to the simulated sensor through the real port library: requests go out through
// the main port manager, the reader thread receives the answers and the link, in the
// user-interface thread, decodes them into its sensor record.

#include "tools/sensorsim/SensorSimulator.h"

#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "protocol/ComPort.h"
#include "protocol/ComPortOwner.h"
#include "tests/link/LinkFakes.h"
#include "tests/ports/FakeSysfs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace
{
class SimulatorEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr)
        {
            static int argc = 1;
            static char szName[] = "test_e2e";
            static char* argv[] = {szName, nullptr};
            s_pApp = std::make_unique<QCoreApplication>(argc, argv);
        }
    }

    // Before the program's static objects go: Qt cannot be torn down at exit.
    static void TearDownTestSuite() { s_pApp.reset(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;

        // The port list knows only the simulator, listed like the maker's USB interface.
        GetPortDetailArray().RemoveAll();
        GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
        SPortEnumConfig config;
        config.eScan = EPortScan::Sysfs;
        config.strSysRoot = m_sysfs.SysRoot();
        config.strDevRoot = m_sysfs.DevRoot();
        config.optExtraPorts = m_sim.SlavePath() + "=Tervik USB sensor interface port";
        GetPortEnumerator().Configure(config);
        RefreshPortList();
        for (const auto& entry : GetPortDetailArray().GetEntries())
            if (entry.m_strSymbolicLink == m_sim.SlavePath())
                m_strPortName = entry.m_strPortName;
        ASSERT_FALSE(m_strPortName.empty());

        m_link.COM_AttachMainFrame(&m_frame);
        m_link.COM_SetTimerHost(&m_frame);
        m_link.COM_SetSleep(&m_frame);
        m_link.m_iCurrentBaud = 115200;
        m_link.COM_CreatePortManager(&m_owner);
        ASSERT_TRUE(m_link.m_pPortMan->OpenPort(m_strPortName, nullptr, 256));
    }

    void TearDown() override
    {
        m_link.m_pPortMan.reset();
        GetPortDetailArray().RemoveAll();
        GetPortEnumerator().Configure({});
        m_sim.Stop();
    }

    // Runs the user-interface thread's queue until the condition holds or time runs out.
    static bool RunUntil(const std::function<bool()>& done, int iMs = 5000)
    {
        QDeadlineTimer deadline(iMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    bool SendStatusRequest()
    {
        std::string strRequest;
        m_link.TerSend_BuildStatusLong(strRequest);
        return m_link.COM_WriteToMainPort(strRequest);
    }

    static std::unique_ptr<QCoreApplication> s_pApp;
    CSensorSimulator m_sim;
    CFakeSysfs m_sysfs;
    std::string m_strPortName;
    CRecordingLinkFrame m_frame;
    CComPort m_link;
    CComPortOwner m_owner{m_link};
};
std::unique_ptr<QCoreApplication> SimulatorEndToEnd::s_pApp;

TEST_F(SimulatorEndToEnd, StatusAnswerIsDecodedIntoTheSensorRecord)
{
    // The diagnostic page's status request.
    m_link.COM_SetState(ZM_GET_STATUS_LONG);
    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_link.COM_GetState() == ZM_STOP_MEASURE; }));

    const SSensorRecord& rSensor = m_link.m_aSensor[0];
    EXPECT_EQ(rSensor.m_bySensorAddress, 1);
    EXPECT_EQ(rSensor.m_byStatusOk, 1);
    EXPECT_EQ(rSensor.ucUsedCalib, 2);
    EXPECT_EQ(rSensor.m_byDigitalInput, 1);
    EXPECT_EQ(rSensor.m_byDeviceKind, 0);
    EXPECT_EQ(rSensor.m_byOemFlag, 0);
    EXPECT_EQ(rSensor.m_byStatorId, 5);
    EXPECT_EQ(rSensor.m_byStatorRev, 6);
    EXPECT_EQ(rSensor.m_byRotorId, 3);
    EXPECT_EQ(rSensor.m_byRotorRev, 2);
    EXPECT_TRUE(m_link.m_strReceiveCOM.empty());
    const auto requests = m_sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].byCode, 'B');
    EXPECT_TRUE(requests[0].bCheckOk);
}

// An answer that fails its check delivers nothing; the one after it counts.
TEST_F(SimulatorEndToEnd, AnswerWithSpoiltCheckBytesFillsNothing)
{
    m_sim.CorruptCheckByte(1);
    m_link.COM_SetState(ZM_GET_STATUS_LONG);
    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_frame.Logged("falschen Pruefbytes"); }));
    EXPECT_EQ(m_link.COM_GetState(), ZM_GET_STATUS_LONG);
    EXPECT_EQ(m_link.m_aSensor[0].m_byStatorId, 0);

    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_link.COM_GetState() == ZM_STOP_MEASURE; }));
    EXPECT_EQ(m_link.m_aSensor[0].m_byStatorId, 5);
}

// The initialisation goes from the status answer to the first block, and the simulator is asked
// for exactly that.
TEST_F(SimulatorEndToEnd, InitialisationAsksForTheStatorHeaderAfterTheStatus)
{
    ASSERT_TRUE(m_link.COM_StartInit());
    ASSERT_TRUE(RunUntil([&] { return m_sim.Requests().size() >= 2; }));
    const auto requests = m_sim.Requests();
    EXPECT_EQ(requests[0].byCode, 'B');
    EXPECT_EQ(requests[1].byCode, 'D');
    EXPECT_EQ(requests[1].data, std::string(1, '\0'));
    EXPECT_EQ(m_link.m_aSensor[0].m_byStatorId, 5);
    EXPECT_EQ(m_link.m_bBlockTransferPending, 1);
}

// A restart notice while the status answer is awaited is taken away and the wait goes on: the
// status answer that follows is handled as usual.
TEST_F(SimulatorEndToEnd, RestartNoticeDuringTheStatusWaitIsConsumed)
{
    m_sim.Stall();
    ASSERT_TRUE(m_link.COM_StartInit());
    ASSERT_TRUE(m_sim.WaitForRequests(1, 2s));
    m_sim.SendRestartNotice();
    RunUntil([] { return false; }, 300); // the notice arrives and is handled
    EXPECT_TRUE(m_link.m_strReceiveCOM.empty());
    EXPECT_EQ(m_link.TerSend_GetExpectedCmd(), 'B');
    EXPECT_EQ(m_link.TerSend_GetExpectedLen(), 21);
    m_sim.Resume();

    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_link.m_bBlockTransferPending == 1; }));
    EXPECT_EQ(m_link.m_aSensor[0].m_byStatorId, 5);
    EXPECT_EQ(m_link.COM_GetState(), ZM_START_INIT);
}
} // namespace
