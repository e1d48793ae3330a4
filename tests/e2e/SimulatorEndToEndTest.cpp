// The link talks to the simulated sensor through the real port library: requests go out through
// the main port manager, the reader thread receives the answers and the link, in the
// user-interface thread, decodes them into its sensor record.

#include "tools/sensorsim/SensorSimulator.h"

#include "tests/link/LinkOverPortTest.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
class SimulatorEndToEnd : public CLinkOverPortTest
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
        ASSERT_NO_FATAL_FAILURE(OpenLinkOn(m_sim.SlavePath()));
    }

    void TearDown() override
    {
        CLinkOverPortTest::TearDown();
        m_sim.Stop();
    }

    bool SendStatusRequest()
    {
        std::string strRequest;
        m_link.TerSend_BuildStatusLong(strRequest);
        return m_link.COM_WriteToMainPort(strRequest);
    }

    CSensorSimulator m_sim;
};

TEST_F(SimulatorEndToEnd, StatusAnswerIsDecodedIntoTheSensorRecord)
{
    // The diagnostic page's status request.
    m_link.COM_SetState(ZM_GET_STATUS_LONG);
    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_link.COM_GetState() == ZM_STOP_MEASURE; }));

    const SSensorRecord& rSensor = m_link.LinkView().m_aSensor[0];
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
    EXPECT_TRUE(m_link.LinkView().m_strReceiveCOM.empty());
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
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_byStatorId, 0);

    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_link.COM_GetState() == ZM_STOP_MEASURE; }));
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_byStatorId, 5);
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
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_byStatorId, 5);
    EXPECT_EQ(m_link.LinkView().m_bBlockTransferPending, 1);
}

// A restart notice while the status answer is awaited is taken away and the wait goes on: the
// status answer that follows is handled as usual.
TEST_F(SimulatorEndToEnd, RestartNoticeDuringTheStatusWaitIsConsumed)
{
    m_sim.Stall();
    ASSERT_TRUE(m_link.COM_StartInit());
    ASSERT_TRUE(m_sim.WaitForRequests(1, 2s));
    const int nHandledBefore = m_countingOwner.Handled();
    m_sim.SendRestartNotice();
    // The notice has arrived (perhaps in pieces) and nothing of it is left over.
    ASSERT_TRUE(RunUntil([&] {
        return m_countingOwner.Handled() > nHandledBefore && m_link.LinkView().m_strReceiveCOM.empty();
    }));
    EXPECT_EQ(m_link.TerSend_GetExpectedCmd(), 'B');
    EXPECT_EQ(m_link.TerSend_GetExpectedLen(), 21);
    m_sim.Resume();
    // The block request the status answer leads to stays unanswered: on a busy machine its answer
    // could otherwise be handled before the state is looked at.
    m_sim.StallAfter(1);

    ASSERT_TRUE(SendStatusRequest());
    ASSERT_TRUE(RunUntil([&] { return m_link.LinkView().m_bBlockTransferPending == 1; }));
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_byStatorId, 5);
    EXPECT_EQ(m_link.COM_GetState(), ZM_START_INIT);
}
} // namespace
