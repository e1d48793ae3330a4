// Configuration writes end to end: the link, initialised on the simulated sensor through the real port
// library, writes a block, the sensor stores and acknowledges it, and reading the sensor again shows
// the change; a write that switches the calibration restarts the sensor, which announces its restart,
// and the link reads it again and ends idle. The frame's and the link's timers are fired by hand as
// soon as they are armed, so no step waits for a clock.

#include "tools/sensorsim/SensorSimulator.h"

#include "tests/link/LinkOverPortTest.h"
#include "tests/protocol/HexBytes.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class WriteEndToEnd : public CLinkOverPortTest
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
        ASSERT_NO_FATAL_FAILURE(OpenLinkOn(m_sim.SlavePath()));
        ASSERT_NO_FATAL_FAILURE(Initialise());
    }

    void TearDown() override
    {
        CLinkOverPortTest::TearDown();
        m_sim.Stop();
    }

    // Runs the user-interface thread, ending the link's pauses and running the write sequences' frame
    // steps as soon as they are armed, until done() holds.
    bool Pump(const std::function<bool()>& done)
    {
        return RunUntil(
            [&]
            {
                m_frame.FirePause(m_link);
                for (unsigned uId : {TMR_MF_BAUDRATE_RESTART, TMR_MF_RESTART_SENSOR, TMR_MF_LOWPASS_RESTART})
                    m_frame.Fire(TIMER_WND_MAIN_FRAME, uId, [&] { m_link.COM_RunFrameTimerStep(uId); });
                return done();
            });
    }

    // Reads the whole sensor (status, eight blocks, one value) and waits until that initialisation
    // has ended and the link is idle.
    void Initialise()
    {
        const std::size_t nDone = InitsDone();
        ASSERT_TRUE(m_link.COM_StartInit());
        ASSERT_TRUE(Pump([&] { return InitsDone() > nDone && Idle(); })) << m_link.COM_GetState();
    }

    // Initialisations the frame has been told have ended.
    std::size_t InitsDone() const
    {
        return static_cast<std::size_t>(
            std::count(m_frame.calls.begin(), m_frame.calls.end(), Call("SetSensorInitDone", 1)));
    }

    // A calibration's zero and control phases on the sensor, as the calibration page runs them: the
    // page's periodic timer (faster here) ticks the link, the control signal goes on and off again.
    // Afterwards no calibration runs and both phases are done.
    void RunZeroAndControlPhases()
    {
        m_link.COM_ResetCalib();
        m_link.COM_ClearCalibRunning();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout,
                         [this]
                         {
                             if (m_link.COM_GetState() == ZM_READ_RAW_CALIB_INIT)
                                 m_link.COM_OnCalibTick();
                         });
        tick.start(4);
        m_frame.calls.clear();
        m_link.COM_StartRawCalibAcquisition(ECalibPhase::Zero);
        const auto closed = [&]
        { return std::count(m_frame.calls.begin(), m_frame.calls.end(), "ScheduleClose") == 1; };
        ASSERT_TRUE(RunUntil(closed, 30000))
            << "state " << m_link.COM_GetState() << " count " << m_link.LinkView().m_nCalibValueCount;
        const SCalibChannel& a = m_link.LinkView().m_sCalib.a;
        const SCalibChannel& b = m_link.LinkView().m_sCalib.b;
        ASSERT_TRUE(a.bZeroDone && b.bZeroDone && a.bControlDone && b.bControlDone);
        ASSERT_FALSE(m_link.COM_IsCalibRunning());
    }

    bool Idle() const
    {
        return m_link.LinkView().m_bInitCompleted != 0 && m_link.COM_GetState() == ZM_STOP_MEASURE &&
               m_link.LinkView().m_pfnReplyHandler == nullptr && m_link.LinkView().m_strReceiveCOM.empty() &&
               !m_link.COM_IsPaused();
    }

    std::string LastRequest() const
    {
        const auto requests = m_sim.Requests();
        return requests.empty() ? std::string() : requests.back().frame;
    }

    std::size_t Count(uint8_t byCode) const
    {
        std::size_t n = 0;
        for (const auto& r : m_sim.Requests())
            n += r.byCode == byCode ? 1 : 0;
        return n;
    }

    CSensorSimulator m_sim;
};

TEST_F(WriteEndToEnd, ARotorOperationWriteIsStoredAndReadsBackChanged)
{
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_strSerialA, "TQ7SIM");
    m_link.COM_SetSerialNumber(0, false, "TQ7ab1");
    m_frame.calls.clear();
    ASSERT_TRUE(m_link.COM_WriteRotorOperationBlock(0, ERotorTextChoice::TextA));
    ASSERT_TRUE(Pump([&] { return m_link.COM_GetState() == ZM_STOP_MEASURE; }));
    EXPECT_NE(std::find(m_frame.calls.begin(), m_frame.calls.end(), "OnLinkCheckResult(0)"),
              m_frame.calls.end());

    // The sensor got exactly the frame the link kept, and stores its block.
    const std::string strWritten = m_link.LinkView().m_strRawRotorOperation;
    EXPECT_EQ(ToHex(LastRequest()), ToHex(strWritten));
    std::string strStored;
    m_sim.WithSensor([&](CSimSensor& sensor) { strStored = sensor.StoredBlock(0x83).value_or(""); });
    EXPECT_EQ(ToHex(strStored), ToHex(strWritten.substr(6, 32)));

    // Read again, the sensor reports the new text; text B stayed as it was.
    m_link.COM_SetSerialNumber(0, false, "");
    ASSERT_NO_FATAL_FAILURE(Initialise());
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_strSerialA, "TQ7ab1");
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_strSerialB, "000001");
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_iRotorOperationVerdict, TERSEND_BLOCK_OK);
}

// Switching the user calibration on: acknowledged, the sensor is restarted after a pause, announces
// its restart and is read again with the user calibration in force; the link ends idle.
TEST_F(WriteEndToEnd, ActivatingTheUserCalibrationRestartsTheSensorAndTheLinkEndsIdle)
{
    ASSERT_EQ(m_link.LinkView().m_aSensor[0].ucUsedCalib, 2);
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_sUserCalib.iVerdict, 12); // kept, but switched off
    const std::size_t nStatusBefore = Count(TERSEND_STATUS_LONG);
    const std::size_t nInitsBefore = InitsDone();

    ASSERT_TRUE(m_link.COM_ActivateUserCalib(0));
    EXPECT_EQ(m_link.LinkView().m_bBlockTransferPending, 1);
    ASSERT_TRUE(Pump([&] { return InitsDone() > nInitsBefore && Idle(); })) << m_link.COM_GetState();

    EXPECT_EQ(Count(TERSEND_RESTART), 1u);
    EXPECT_EQ(Count(TERSEND_STATUS_LONG), nStatusBefore + 1); // read again after the notice
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].ucUsedCalib, 3);
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_sUserCalib.iVerdict, TERSEND_BLOCK_OK);
    uint8_t byKind = 0;
    m_sim.WithSensor([&](CSimSensor& sensor) { byKind = sensor.CalibrationKind(); });
    EXPECT_EQ(byKind, 3);
}

// A low-pass change: written, acknowledged, the sensor restarted; its restart notice ends the busy
// state, and the block reads back as written.
TEST_F(WriteEndToEnd, ALowPassChangeIsStoredAndItsRestartNoticeEndsTheBusyState)
{
    constexpr int64_t WRITE_TIME = 1700000000;
    m_link.COM_SetWriteClock([] { return WRITE_TIME; });
    m_frame.calls.clear();
    ASSERT_TRUE(m_link.COM_WriteLowPassFilter(0));
    ASSERT_TRUE(Pump(
        [&]
        {
            return m_link.COM_GetState() == ZM_CNFG_NEW_LOW_PASS_IS_SETTED &&
                   m_link.LinkView().m_bBlockTransferPending == 0;
        }));
    EXPECT_EQ(Count(TERSEND_RESTART), 1u);
    EXPECT_TRUE(m_link.LinkView().m_strReceiveCOM.empty());
    EXPECT_NE(std::find(m_frame.calls.begin(), m_frame.calls.end(), "EndBusyCursor"), m_frame.calls.end());

    const std::string strWritten = m_link.LinkView().m_strRawStatorOperation;
    std::string strStored;
    m_sim.WithSensor([&](CSimSensor& sensor) { strStored = sensor.StoredBlock(0x02).value_or(""); });
    EXPECT_EQ(ToHex(strStored), ToHex(strWritten.substr(6, 32)));

    ASSERT_NO_FATAL_FAILURE(Initialise());
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_tOperationTime, WRITE_TIME);
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_iLowPassA, 1000); // the recording frame's page says 1000 Hz
    EXPECT_EQ(m_link.LinkView().m_aSensor[0].m_iStatorOperationVerdict, TERSEND_BLOCK_OK);
}
// The control signal: switched on and off, each acknowledged; the sensor's readings and the page's
// lamp follow.
TEST_F(WriteEndToEnd, TheControlSignalIsSwitchedAndAcknowledged)
{
    // No calibration runs and every phase is done: the acknowledgements start no acquisition, and
    // the last one closes the zero-value dialog.
    ASSERT_NO_FATAL_FAILURE(RunZeroAndControlPhases());
    m_frame.calls.clear();
    ASSERT_TRUE(m_link.COM_ControlSignalOn());
    ASSERT_TRUE(
        Pump([&] { return m_frame.runState.iCtrlSignal == 1 && m_link.LinkView().m_strReceiveCOM.empty(); }));
    bool bOn = false;
    m_sim.WithSensor([&](CSimSensor& sensor) { bOn = sensor.ControlSignal(); });
    EXPECT_TRUE(bOn);
    EXPECT_EQ(m_link.COM_GetState(), ZM_SET_CTRL_ON);

    ASSERT_TRUE(m_link.COM_ControlSignalOff());
    ASSERT_TRUE(
        Pump([&] { return m_frame.runState.iCtrlSignal == 0 && m_link.LinkView().m_strReceiveCOM.empty(); }));
    m_sim.WithSensor([&](CSimSensor& sensor) { bOn = sensor.ControlSignal(); });
    EXPECT_FALSE(bOn);
    EXPECT_EQ(m_frame.calls, (std::vector<std::string>{"ShowControlSignalLed(1)", "ShowControlSignalLed(0)",
                                                       "ScheduleClose"}));
    const auto requests = m_sim.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(ToHex(requests[requests.size() - 2].frame), "02 45 01 FF 01 01 47 5E");
    EXPECT_EQ(ToHex(requests.back().frame), "02 45 01 FF 01 00 46 5D");
}
} // namespace
