// The readings of a user calibration from the simulated sensor, through the real port library: the
// zero point, the control signal switched on, the control phase, the control signal switched off.
// The means the link keeps are those of the readings the simulator sent.

#include "tools/sensorsim/SensorSimulator.h"

#include "tests/link/LinkOverPortTest.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace
{
// The measure page as far as the readings need it: its periodic timer ticks the link while the
// link is in the calibration state. It runs faster than the 25 ms the link asks for, so a phase
// takes about a second instead of seven and a half; the link paces itself by its answers either
// way.
class CTickingPage : public CRecordingLinkFrame
{
public:
    explicit CTickingPage(CComPort& rLink) : m_rLink(rLink)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             if (m_rLink.COM_GetState() == ZM_READ_RAW_CALIB_INIT)
                                 m_rLink.COM_OnCalibTick();
                         });
    }

    void StartMultimediaTimer(unsigned uPeriodMs) override
    {
        CRecordingLinkFrame::StartMultimediaTimer(uPeriodMs);
        m_timer.start(4);
    }
    void StopMultimediaTimer() override
    {
        CRecordingLinkFrame::StopMultimediaTimer();
        m_timer.stop();
    }

private:
    CComPort& m_rLink;
    QTimer m_timer;
};

struct SMeans
{
    double dRawA = 0, dRawB = 0, dScaledA = 0, dScaledB = 0;
};

// The means of the first n readings sent with the control signal as given.
SMeans MeansOfFirst(const std::vector<SSimValueReading>& sent, bool bControl, int n)
{
    SMeans m;
    int nTaken = 0;
    for (const SSimValueReading& r : sent)
    {
        if (r.bControl != bControl || nTaken == n)
            continue;
        m.dRawA += r.uRawA;
        m.dRawB += r.uRawB;
        m.dScaledA += r.iChannelA;
        m.dScaledB += r.iChannelB;
        ++nTaken;
    }
    EXPECT_EQ(nTaken, n);
    m.dRawA /= n;
    m.dRawB /= n;
    m.dScaledA /= n;
    m.dScaledB /= n;
    return m;
}

class CalibrationEndToEnd : public CLinkOverPortTest
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
        m_sim.WithSensor([](CSimSensor& s) { s.CalibReadings().Enable(true); });
        // The page stands in for the recording frame the fixture wires: the link takes the first
        // frame it is given and keeps it.
        m_link.COM_AttachMainFrame(&m_page);
        ASSERT_NO_FATAL_FAILURE(OpenLinkOn(m_sim.SlavePath()));
        m_link.COM_AttachValueSink(&m_page);
        m_link.COM_SetTimerHost(&m_page);
    }

    void TearDown() override
    {
        CLinkOverPortTest::TearDown();
        m_sim.Stop();
    }

    int ValueRequests() const
    {
        const auto requests = m_sim.Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                              [](const SSimRequest& r) { return r.byCode == 'A'; }));
    }

    CSensorSimulator m_sim;
    CTickingPage m_page{m_link};
};

// One answer is lost on the way (the sensor stops answering for a while): the request is sent
// again and the phase still averages 300 answers.
TEST_F(CalibrationEndToEnd, ZeroAndControlReadingsAreTheMeansOfWhatTheSensorSent)
{
    m_link.COM_ResetCalib();
    m_link.COM_ClearCalibRunning();
    m_sim.StallAfter(100);
    m_link.COM_StartRawCalibAcquisition(ECalibPhase::Zero);
    ASSERT_EQ(m_page.calls.back(), "StartMultimediaTimer(25)");

    ASSERT_TRUE(RunUntil([&] { return m_link.LinkView().m_nCalibValueCount == 100 && ValueRequests() > 100; },
                         30000));
    m_sim.Resume();
    const auto closed = [&]
    { return std::count(m_page.calls.begin(), m_page.calls.end(), "ScheduleClose") == 1; };
    ASSERT_TRUE(RunUntil(closed, 30000))
        << "state " << m_link.COM_GetState() << " count " << m_link.LinkView().m_nCalibValueCount << " phase "
        << LinkTypeNumber(m_link.LinkView().m_iCalibPhase) << " requests " << ValueRequests() << " calls "
        << m_page.calls.size() << " last " << m_page.calls.back();

    std::vector<SSimValueReading> sent;
    m_sim.WithSensor([&](CSimSensor& s) { sent = s.CalibReadings().Sent(); });
    const SMeans zero = MeansOfFirst(sent, false, 300);
    const SMeans control = MeansOfFirst(sent, true, 300);
    const SCalibChannel& a = m_link.LinkView().m_sCalib.a;
    const SCalibChannel& b = m_link.LinkView().m_sCalib.b;
    EXPECT_DOUBLE_EQ(a.dRawZero, zero.dRawA);
    EXPECT_DOUBLE_EQ(b.dRawZero, zero.dRawB);
    EXPECT_DOUBLE_EQ(a.dScalZero, zero.dScaledA);
    EXPECT_DOUBLE_EQ(b.dScalZero, zero.dScaledB);
    EXPECT_DOUBLE_EQ(a.dRawControl, control.dRawA);
    EXPECT_DOUBLE_EQ(b.dRawControl, control.dRawB);
    EXPECT_DOUBLE_EQ(a.dScalControl, control.dScaledA);
    EXPECT_DOUBLE_EQ(b.dScalControl, control.dScaledB);
    // The control signal shows in both channels, by the steps the simulator adds.
    EXPECT_NEAR(a.dScalControl - a.dScalZero, 16000, 10);
    EXPECT_NEAR(b.dScalControl - b.dScalZero, 8000, 10);
    EXPECT_TRUE(a.bZeroDone && b.bZeroDone && a.bControlDone && b.bControlDone);

    // The lost answer was asked for again; the sensor heard the control signal go on, then off.
    EXPECT_GT(ValueRequests(), 600);
    std::vector<std::string> controls;
    for (const SSimRequest& r : m_sim.Requests())
        if (r.byCode == 'E')
            controls.push_back(r.data);
    EXPECT_EQ(controls, (std::vector<std::string>{std::string(1, '\1'), std::string(1, '\0')}));
    m_sim.WithSensor([](CSimSensor& s) { EXPECT_FALSE(s.ControlSignal()); });
    EXPECT_EQ(std::count(m_page.calls.begin(), m_page.calls.end(), "StopMultimediaTimer"), 2);
}
} // namespace
