// The measure-configuration page takes over the settings the connected sensors keep: triggers,
// diagram axes with the power display, and the OK/not-OK limits.

#include "base/ChannelRecord.h"
#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "protocol/SensorRecord.h"
#include "link/ComPort.h"
#include "link/ILinkTimerHost.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <ctime>
#include <functional>
#include <vector>

namespace
{

// These are also the bits of FLT_MAX. The loaders are expected to read a trigger field holding
// them as "no threshold", which is why FLT_MAX is the expected start value wherever no start
// threshold was taken over.
constexpr uint32_t NONE = 0x7F7FFFFFu; // the largest finite single
// Read as a single this is not a number, and read as a count it is 4294967295. The cases below
// expect it to start nothing as a threshold and to stop nothing as a count.
constexpr uint32_t ALL_BITS = 0xFFFFFFFFu;

// The trigger data fields are plain 32-bit integers that hold a threshold as the raw bits of a
// single, but a count, duration or series number as an ordinary integer. Thresholds therefore go
// through here: 2.5f becomes 0x40200000, not 2.
uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Trigger flags: start kind (bits 7..6), start direction (5), stop kind (4..3), stop direction (2).
uint8_t Flags(int iStartKind, int iStopKind, int iStartDirection = 0, int iStopDirection = 0)
{
    // Flags(2, 0, 0, 1) gives 0x80 | 0x04 = 0x84. Kinds must stay within 0..3: a stop kind of 4
    // would spill into the start direction bit, and a start kind of 4 would be cut off by the
    // cast. Bits 1 and 0 stay clear, so tests that need auto-repeat (0x02) or the angle zero
    // option (0x01) set them themselves.
    return static_cast<uint8_t>((iStartKind << 6) | (iStartDirection << 5) | (iStopKind << 3) |
                                (iStopDirection << 2));
}

// Sensors as the link holds them, and the measure-and-diagram page the loaders fill.
class CFakeHost : public IMeasureAdjustHost
{
public:
    // ConnectedSensors() hands out pointers into this vector, so they hold only until a sensor is
    // added or removed.
    std::vector<SSensorRecord> aSensor;
    // Runs parallel to aSensor: entry i is the row of sensor i. Whoever clears or pops one vector
    // must do the same to the other, or the rows shift against the records.
    std::vector<int> aiRow;
    // Tells the page whether the records are still the ones it loaded. Tests raise it by hand to
    // act out records that were read anew; Add() leaves it alone.
    unsigned uGeneration = 1;
    CDlgMeasureDiagram diagram;
    std::array<SPowerChannelFormat, 2> aFormat{};
    // -1 means that SetLimitBarState() was not called, which the test with the pending
    // digital-input change relies on.
    int32_t iLimitBar = -1;

    // A sensor with nothing set: no triggers, no limits, no axis.
    SSensorRecord& Add(int iRow)
    {
        SSensorRecord sensor;
        sensor.m_iSerialNumber = 1000 + iRow;
        // Trigger flags that are left at kind 0 mean a channel threshold, so it is the value NONE
        // that keeps a fresh sensor from naming a trigger.
        sensor.m_uTrigStartData = NONE;
        sensor.m_uTrigStopData = NONE;
        // FLT_MAX in a limit field means that the limit is not set. A test switches on just the
        // limits it wants by overwriting single fields.
        sensor.m_fLimitLower = sensor.m_fLimitUpper = FLT_MAX;
        sensor.m_fLimitLowerB = sensor.m_fLimitUpperB = FLT_MAX;
        // The top three bits hold the axis: 0x00 is X, 0x20 is Y1, 0x40 is Y2, and 0xE0 stands for
        // no axis. Bit 0x08, clear here, shows the curve.
        sensor.m_byDisplayFlags = 0xE0;
        sensor.m_byDisplayFlagsB = 0xE0;
        aSensor.push_back(sensor);
        aiRow.push_back(iRow);
        // The reference is good only until the next Add(), because push_back may move the records.
        // Fill one sensor completely before adding the next, or go through aSensor[i] later on.
        return aSensor.back();
    }

    SConnectedSensors ConnectedSensors() override
    {
        SConnectedSensors sensors;
        sensors.nCount = static_cast<int>(aSensor.size());
        sensors.uGeneration = uGeneration;
        // The result has four slots, so the loop stops there while nCount takes the full size. A
        // test should add no more than four sensors, so that the count and the filled slots agree.
        for (std::size_t i = 0; i < aSensor.size() && i < 4; ++i)
        {
            sensors.apSensor[i] = &aSensor[i];
            sensors.aiRow[i] = aiRow[i];
        }
        return sensors;
    }
    // A real page, not a stub, so the tests can read back the boxes the loaders have checked.
    CDlgMeasureDiagram* MeasureDiagramSettingsPage() override { return &diagram; }
    void SetPowerChannelFormat(int iPower, const SPowerChannelFormat& format) override
    {
        aFormat[static_cast<std::size_t>(iPower)] = format;
    }
    void SetLimitBarState(int32_t iState) override { iLimitBar = iState; }
    CComPort& MeasureLink() override { return link; }
    ILinkTimerHost& MeasureTimers() override { return timers; }
    SChannelSettings& PageChannelSettings() override { return channels; }
    // The empty overrides from here on only satisfy the interface; no test in this file looks at
    // what they would do.
    void RefreshChannelTexts() override {}
    void SwitchTareOn(int) override {}
    void ConvertChannelToNewUnit(int) override {}
    void InvertChannelSign(int) override {}
    void ApplyFrameChannels(const MeasureRules::SFrameChannels&) override {}
    void CopyChannelsToSensorRecord(int) override {}
    bool SendChannelSettingsToSensor(int iSensor) override
    {
        return link.COM_WriteSoftwareConfigBlock(iSensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
    }
    void SetTriggerThresholds(double, double) override {}
    void SetTriggerSources(int, int) override {}
    void ShowMessageLater(const std::string&, bool) override {}
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}

    // The loaders arm no page timer.
    class CNoTimers : public ILinkTimerHost
    {
    public:
        void SetTimer(ELinkTimerWindow, unsigned, unsigned) override {}
        void KillTimer(ELinkTimerWindow, unsigned) override {}
    };

    // MeasureLink(), MeasureTimers() and PageChannelSettings() return references to these members,
    // so the host must outlive the page that uses it.
    CComPort link;
    CNoTimers timers;
    SChannelSettings channels;
};

class MeasureAdjustSensorSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The power channel state is reached through free functions and belongs to neither host
        // nor page. It is reset before and after each test, since otherwise a power channel or
        // angle zero option switched on by one test could show up in the next.
        ResetPowerChannelState();
        m_page.SetHost(&m_host);
        // The loader divides a stored stop duration by this interval to get a number of
        // measurements: 30 at 0.5 gives 60.
        m_page.Settings().dSampleInterval = 0.5;
    }
    void TearDown() override { ResetPowerChannelState(); }

    // Declared before the page so that it is destroyed after it; the page holds a pointer to this
    // host.
    CFakeHost m_host;
    CDlgMeasureAdjust m_page;
};

// Start and stop are each decided by the first sensor that names a usable one. All cases run on
// the same page, so each load must also wipe what the case before has left.
TEST_F(MeasureAdjustSensorSettings, TriggersComeFromTheFirstSensorThatNamesThem)
{
    struct SSensor
    {
        int iRow;
        uint8_t byFlags;
        uint32_t uStart;
        uint32_t uStop;
        uint8_t bStartOnB = 0;
    };
    struct SCase
    {
        const char* pszName;
        std::vector<SSensor> sensors;
        int iStartSource;    // 0 also when no sensor names a start: the Start button
        int iNumberOfSeries; // -1: not looked at
        double dStartValue;
        int iStopSource;
        double dNumberOfMeasurements;
    };
    // Start sources 1 to 4 are the channels of rows A to D, 5 and 6 the power of rows A/B and C/D,
    // 7 a time and 8 a series; as stop sources, 7 is a duration and 8 a count. In "a count of none
    // lets the next sensor decide", the first sensor's count is ALL_BITS, so the second sensor's
    // duration counts: 30 / 0.5 = 60 measurements. The last duration would give 6710477844
    // measurements and is capped at 40000000.
    const std::vector<SCase> cases = {
        {"series count 1 is no series", {{0, Flags(3, 0), 1, NONE}}, 0, 1, FLT_MAX, 0, 0.0},
        {"series count 1001 is no series", {{0, Flags(3, 0), 1001, NONE}}, 0, 1, FLT_MAX, 0, 0.0},
        {"series count 1000", {{0, Flags(3, 0), 1000, NONE}}, 8, 1000, FLT_MAX, 0, 0.0},
        {"one sensor, threshold on channel B",
         {{0, Flags(0, 0, 1), Bits(2.5f), NONE, 1}},
         2,
         -1,
         2.5,
         0,
         0.0},
        {"power threshold of the second sensor, rows A/B",
         {{0, Flags(0, 0), NONE, NONE}, {1, Flags(1, 0), Bits(7.0f), NONE}},
         5,
         -1,
         7.0,
         0,
         0.0},
        {"power threshold of the second sensor, rows C/D",
         {{0, Flags(0, 0), NONE, NONE}, {2, Flags(1, 0), Bits(7.0f), NONE}},
         6,
         -1,
         7.0,
         0,
         0.0},
        {"channel threshold of the sensor on row D",
         {{0, Flags(0, 0), NONE, NONE}, {3, Flags(0, 0), Bits(1.0f), NONE}},
         4,
         -1,
         1.0,
         0,
         0.0},
        {"a count of none lets the next sensor decide",
         {{0, Flags(0, 3), NONE, ALL_BITS}, {1, Flags(0, 2), NONE, 30}},
         0,
         -1,
         FLT_MAX,
         7,
         60.0},
        {"a count of none alone stops nothing",
         {{0, Flags(0, 3), NONE, ALL_BITS}},
         0,
         -1,
         FLT_MAX,
         0,
         double(ALL_BITS)},
        {"stop after a number of measurements", {{0, Flags(0, 3), NONE, 250}}, 0, -1, FLT_MAX, 8, 250.0},
        {"all bits set is no threshold", {{0, Flags(0, 0), ALL_BITS, ALL_BITS}}, 0, -1, FLT_MAX, 0, 0.0},
        // Stored stops beyond the page's value bound are capped as its edits cap them.
        {"a count beyond the bound", {{0, Flags(0, 3), NONE, 4294967294u}}, 0, -1, FLT_MAX, 8, 40000000.0},
        {"a duration beyond the bound", {{0, Flags(0, 2), NONE, 3355238922u}}, 0, -1, FLT_MAX, 7, 40000000.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_host.aSensor.clear();
        m_host.aiRow.clear();
        for (const SSensor& s : c.sensors)
        {
            SSensorRecord& r = m_host.Add(s.iRow);
            r.m_byTriggerFlags = s.byFlags;
            r.m_uTrigStartData = s.uStart;
            r.m_uTrigStopData = s.uStop;
            r.m_bTrigStartOnB = s.bStartOnB;
        }
        // Settings() returns the page's live settings, so this reference, although taken before
        // the load, shows the values after it.
        const SMeasureSettings& r = m_page.Settings();
        EXPECT_TRUE(m_page.LoadTriggerFromSensors());
        EXPECT_EQ(r.iTrigStartSource, c.iStartSource);
        if (c.iNumberOfSeries >= 0)
        {
            EXPECT_EQ(r.iNumberOfSeries, c.iNumberOfSeries);
        }
        EXPECT_EQ(r.bTrigStartBySeries, c.iStartSource == 8 ? 1 : 0);
        EXPECT_EQ(r.dTrigStartValue, c.dStartValue);
        EXPECT_EQ(r.bTrigStartHasValue, c.dStartValue != FLT_MAX ? 1 : 0);
        EXPECT_EQ(r.iTrigStopSource, c.iStopSource);
        EXPECT_EQ(r.dNumberOfMeasurements, c.dNumberOfMeasurements);
    }
}

TEST_F(MeasureAdjustSensorSettings, StartTimeAndDirectionsAsStored)
{
    SSensorRecord& sensor = m_host.Add(0);
    // 1 March 2026 12:00 UTC, most significant byte first in the block.
    const uint32_t uTime = 1772366400u;
    // Start kind 2 makes the start data a time; stop kind 0 makes the stop data a threshold, with
    // stop direction 1.
    sensor.m_byTriggerFlags = Flags(2, 0, 0, 1);
    // Reverses the four bytes: 0x69A42A40 is stored as 0x402AA469. The loader has to turn them
    // back to reach the expected time.
    sensor.m_uTrigStartData =
        ((uTime & 0xFFu) << 24) | ((uTime & 0xFF00u) << 8) | ((uTime >> 8) & 0xFF00u) | (uTime >> 24);
    sensor.m_uTrigStopData = Bits(-3.25f);
    sensor.m_byTrigStopDecimals = 2;
    m_page.LoadTriggerFromSensors();
    const SMeasureSettings& r = m_page.Settings();
    EXPECT_EQ(r.iTrigStartSource, 7);
    EXPECT_EQ(r.bTrigStartByTime, 1);
    EXPECT_EQ(r.tTrigStartTime, int64_t{uTime});
    EXPECT_EQ(r.iTrigStopSource, 1);
    EXPECT_EQ(r.iTrigStopDirection, 1);
    // -3.25 has an exact binary form, so the way from single to double loses nothing and an exact
    // comparison is sound.
    EXPECT_EQ(r.dTrigStopValue, -3.25);
    EXPECT_EQ(r.ucTrigStopDecimals, 2);
}

TEST_F(MeasureAdjustSensorSettings, AngleZeroAndAutoRepeatFollowTheEncoderSensors)
{
    SSensorRecord& torque = m_host.Add(0);
    // The two options share the flags byte but come from different sensors here: auto-repeat from
    // the torque sensor, the angle zero option from the encoder. The loader must therefore look at
    // every sensor, not just the first.
    torque.m_byTriggerFlags = 0x02; // auto-repeat
    SSensorRecord& encoder = m_host.Add(1);
    encoder.m_byStatorId = 9;
    encoder.m_byDigitalFunction = 4; // angle
    encoder.m_byTriggerFlags = 0x01;
    m_page.LoadTriggerFromSensors();
    EXPECT_TRUE(GetAngleZeroOption(0));
    EXPECT_TRUE(m_host.diagram.IsAngleZeroChecked(0));
    EXPECT_TRUE(m_host.diagram.IsAutoRepeatChecked());

    // An encoder measuring speed has no angle to zero.
    m_host.aSensor[1].m_byDigitalFunction = 3;
    // The flag bit 0x01 is still set in the record. Only the digital function has changed, so this
    // load has to take back the option that the first one switched on.
    m_page.LoadTriggerFromSensors();
    EXPECT_FALSE(GetAngleZeroOption(0));
    EXPECT_FALSE(m_host.diagram.IsAngleZeroChecked(0));
}

// A digital-input change is pending: the triggers and axes take defaults, the limits stay.
TEST_F(MeasureAdjustSensorSettings, PendingDigitalInputChangeKeepsTheLimitsAndTakesDefaults)
{
    SSensorRecord& sensor = m_host.Add(0);
    // The record is filled with a power start, a duration stop, auto-repeat and a lower limit, all
    // of which would normally be taken over. Finding defaults afterwards thus proves that the
    // record was passed over.
    sensor.m_byTriggerFlags = Flags(1, 2) | 0x02;
    sensor.m_uTrigStartData = Bits(4.0f);
    sensor.m_uTrigStopData = 10;
    sensor.m_fLimitLower = 1.5f;
    sensor.m_byLimitLowerDecimals = 1;
    m_page.Settings().sChannel[0].bActive = 1;
    // Sets condition 2 (index 1) on channel B by hand. The record's own limit belongs to condition
    // 1, so a load that wrongly went ahead would show in LimitMeasurand(0).
    m_page.SetLimit(1, 1, QStringLiteral("2"), QString());

    m_page.SetSkipSensorSettings(true);
    // The default start time is the current time plus 366 days (31622400 seconds). The clock is
    // read before and after the loads, so the test holds even if a second passes in between.
    const std::time_t tBefore = std::time(nullptr);
    EXPECT_TRUE(m_page.LoadTriggerFromSensors());
    // False says that no axes came from the sensors, yet the default axes are set all the same, as
    // the checks below show.
    EXPECT_FALSE(m_page.LoadAxesFromSensors());
    m_page.LoadLimitsFromSensors();
    const std::time_t tAfter = std::time(nullptr);

    const SMeasureSettings& r = m_page.Settings();
    EXPECT_EQ(r.iTrigStartSource, 0);
    EXPECT_EQ(r.iTrigStopSource, 0);
    EXPECT_GE(r.tTrigStartTime, tBefore + 31622400);
    EXPECT_LE(r.tTrigStartTime, tAfter + 31622400);
    EXPECT_FALSE(m_host.diagram.IsAutoRepeatChecked());
    // Axis measurands count from 1 for time, then 2 to 5 for rows A to D; 0 is an empty axis.
    // Limit measurands count differently: 0 is row A and -1 is none.
    EXPECT_EQ(r.sAxis[0].iMeasurand, 1);
    EXPECT_EQ(r.sAxis[1].iMeasurand, 2);
    EXPECT_EQ(r.sAxis[2].iMeasurand, 0) << "row B is not active";
    EXPECT_EQ(m_page.LimitMeasurand(0), -1);
    EXPECT_EQ(m_page.LimitMeasurand(1), 1);
    EXPECT_EQ(m_page.LowerLimitText(1), QStringLiteral("2"));
    EXPECT_EQ(m_host.iLimitBar, -1);
}

TEST_F(MeasureAdjustSensorSettings, OneSensorAxes)
{
    struct SCase
    {
        const char* pszName;
        uint8_t byA;
        uint8_t byB;
        std::array<int, 3> aiMeasurand; // X, Y1, Y2
        // Expected whenever time is on X, even in the first case, where Y2 is left empty. With a
        // channel on X, Y2 is hidden.
        bool bY2Shown;
        bool bCurveA;
        bool bCurveB;
    };
    // In the first case 0xE0 gives A no axis and 0x48 puts B on Y2 with its curve; as Y1 would
    // stay empty, B moves there and the axes read 1, 3, 0. In "B on X", 0x08 is axis 0 plus the
    // curve bit, so X holds 3 and A keeps Y1.
    const std::vector<SCase> cases = {
        {"channel A without axis, channel B on Y2 shows B on Y1", 0xE0, 0x48, {1, 3, 0}, true, false, true},
        {"A on Y1, B on Y2", 0x28, 0x40, {1, 2, 3}, true, true, false},
        {"B on X", 0x28, 0x08, {3, 2, 0}, false, true, true},
        {"A on X", 0x00, 0x20, {2, 3, 0}, false, false, false},
    };
    m_page.Settings().sChannel[0].bActive = 1;
    m_page.Settings().sChannel[1].bActive = 1;
    SSensorRecord& sensor = m_host.Add(0);
    sensor.m_byDeviceKind = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        sensor.m_byDisplayFlags = c.byA;
        sensor.m_byDisplayFlagsB = c.byB;
        EXPECT_TRUE(m_page.LoadAxesFromSensors());
        const SMeasureSettings& r = m_page.Settings();
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(r.sAxis[j].iMeasurand, c.aiMeasurand[j]) << "axis " << j;
        EXPECT_EQ(r.sAxis[2].bShown != 0, c.bY2Shown);
        EXPECT_EQ(m_host.diagram.IsSensorInDiagramChecked(0), c.bCurveA);
        EXPECT_EQ(m_host.diagram.IsSensorInDiagramChecked(1), c.bCurveB);
        // Channel index 1 is measurand 3, so the expected axis is the one where the table lists a
        // 3.
        EXPECT_EQ(m_page.FindAxisOfChannel(1), c.aiMeasurand[0] == 3 ? 0 : c.aiMeasurand[1] == 3 ? 1 : 2);
    }
    // The diagram draws only the curves whose box is checked.
    sensor.m_byDisplayFlags = 0x20;
    // A is on Y1 without the curve bit, B on Y2 with it. The diagram settings keep both measurands
    // but hide Y1.
    sensor.m_byDisplayFlagsB = 0x48;
    m_page.LoadAxesFromSensors();
    const SDiagramSettings diagram = m_page.DiagramSettings();
    EXPECT_TRUE(m_page.HasDiagramSettings());
    EXPECT_EQ(diagram.sAxis[1].iMeasurand, 2);
    EXPECT_FALSE(diagram.sAxis[1].bShown);
    EXPECT_EQ(diagram.sAxis[2].iMeasurand, 3);
    EXPECT_TRUE(diagram.sAxis[2].bShown);
}

// Four sensors of an interface that were last used alone all keep their channel on Y1. Taken as
// they stand, each would take Y1 from the one before and three would be on no axis, missing from
// the diagram: the first keeps Y1, each other goes on its own row's axis, else on the first free one.
TEST_F(MeasureAdjustSensorSettings, FourSensorsThatAllKeepY1AreSpreadOverTheAxes)
{
    struct SCase
    {
        const char* pszName;
        std::array<int, 4> aiRow;       // row of each sensor, in record order
        std::array<int, 4> aiMeasurand; // Y1..Y4
    };
    // In the second case the sensor on row 1 comes first and keeps Y1 (measurand 3). Row 0 finds
    // its own axis Y1 taken and goes to the first free one, Y2. Rows 3 and 2 then get their own
    // axes Y4 and Y3, which gives 3, 2, 4, 5.
    const SCase cases[] = {
        {"rows in record order", {0, 1, 2, 3}, {2, 3, 4, 5}},
        {"rows in another order", {1, 0, 3, 2}, {3, 2, 4, 5}},
    };
    for (int i = 0; i < 4; ++i)
        m_page.Settings().sChannel[static_cast<std::size_t>(i)].bActive = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_host.aSensor.clear();
        m_host.aiRow.clear();
        for (int iRow : c.aiRow)
            m_host.Add(iRow).m_byDisplayFlags = 0x20 | 0x08; // Y1, curve shown
        EXPECT_TRUE(m_page.LoadAxesFromSensors());
        const SMeasureSettings& r = m_page.Settings();
        EXPECT_EQ(r.sAxis[0].iMeasurand, 1) << "X is time";
        for (std::size_t j = 1; j <= 4; ++j)
        {
            EXPECT_EQ(r.sAxis[j].iMeasurand, c.aiMeasurand[j - 1]) << "Y" << j;
            EXPECT_TRUE(r.sAxis[j].bShown) << "Y" << j;
        }
        for (int iRow = 0; iRow < 4; ++iRow)
            EXPECT_TRUE(m_host.diagram.IsSensorInDiagramChecked(iRow)) << "sensor box " << iRow + 1;
    }
}

// A torque sensor and its speed sensor keep the display of the power channel they form.
TEST_F(MeasureAdjustSensorSettings, PowerDisplayOfATorqueAndSpeedPair)
{
    for (int i = 0; i < 4; ++i)
        m_page.Settings().sChannel[static_cast<std::size_t>(i)].bActive = 1;
    // Rows 2 and 3 form the second pair, so everything about power is expected at index 1 and
    // nothing at index 0.
    SSensorRecord& torque = m_host.Add(2);
    torque.m_chQuantityA = 'D';
    torque.m_byDisplayFlags = 0x20 | 0x08 | 3; // Y1, curve, 3 decimals
    // Gives 0xCB. The unit index 2 sits in bits 6..5 and the averaging 5 starts at bit 1; the
    // number of decimals is not in here but comes from the torque sensor's display flags, 3 in
    // this case.
    torque.m_byPowerSettings = 0x80 | (2 << 5) | (5 << 1) | 1;
    SSensorRecord& encoder = m_host.Add(3);
    encoder.m_chQuantityA = 'Y';
    encoder.m_bEncoderSensor = 1;
    // For the encoder of a pair the low bits describe the power display instead of decimals. Bit
    // 0x08 is clear, so the encoder's own curve box stays unchecked while the power curve box,
    // index 5, is checked.
    encoder.m_byDisplayFlags = 0x40 | 0x04 | 0x01; // Y2, power on, power curve, no bar
    EXPECT_TRUE(m_page.LoadAxesFromSensors());

    const SMeasureSettings& r = m_page.Settings();
    EXPECT_EQ(r.sAxis[1].iMeasurand, 4) << "row C";
    EXPECT_EQ(r.sAxis[2].iMeasurand, 5) << "row D";
    EXPECT_EQ(r.sAxis[6].iMeasurand, 7) << "P2 on its own axis";
    EXPECT_EQ(m_host.aFormat[1].iDecimals, 3);
    EXPECT_EQ(m_host.aFormat[1].iSign, 1);
    EXPECT_EQ(m_host.aFormat[1].iAveraging, 5);
    EXPECT_EQ(m_host.aFormat[1].iUnitIndex, 2);
    EXPECT_TRUE(IsPowerChannelOn(1));
    EXPECT_FALSE(IsPowerBarVisible(1));
    EXPECT_FALSE(IsPowerChannelOn(0));
    EXPECT_TRUE(m_host.diagram.IsPowerBoxShown(1));
    EXPECT_FALSE(m_host.diagram.IsPowerBoxShown(0));
    EXPECT_TRUE(m_host.diagram.IsSensorInDiagramChecked(5));
    EXPECT_TRUE(m_host.diagram.IsSensorInDiagramChecked(2));
    EXPECT_FALSE(m_host.diagram.IsSensorInDiagramChecked(3));
    EXPECT_TRUE(r.sAxis[2].bShown) << "with X time every active row keeps its axis";
}

TEST_F(MeasureAdjustSensorSettings, LimitsOfOneSensorAndOfSeveral)
{
    // One sensor: condition 1 on channel B (flag), condition 2 on the other channel.
    SSensorRecord& sensor = m_host.Add(0);
    sensor.m_fLimitLower = 12.5f;
    sensor.m_byLimitLowerDecimals = 2;
    // The meaning depends on the number of sensors. With one sensor it picks the channel for
    // condition 1, and condition 2 gets the other channel; with several sensors it says which
    // condition the record's limit belongs to.
    sensor.m_byLimitCondition = 1;
    sensor.m_fLimitUpperB = 100.0f;
    sensor.m_byLimitUpperDecimalsB = 0;
    m_page.Settings().sChannel[1].bCheckShown = 1;
    m_page.LoadLimitsFromSensors();
    EXPECT_EQ(m_page.LimitMeasurand(0), 1);
    EXPECT_EQ(m_page.LimitMeasurand(1), 0);
    // Compares the number read back instead of the text, so the check does not depend on how the
    // decimals are written.
    EXPECT_EQ(ReadNumberText(m_page.LowerLimitText(0)), 12.5);
    EXPECT_TRUE(m_page.UpperLimitText(0).isEmpty());
    EXPECT_EQ(m_page.UpperLimitText(1), QStringLiteral("100"));
    EXPECT_EQ(m_page.Settings().dLimitLower1, 12.5);
    EXPECT_EQ(m_host.iLimitBar, 2);
    SLimitSetting limit = m_page.GetLimitSetting(0);
    EXPECT_TRUE(limit.bHasLower);
    EXPECT_FALSE(limit.bHasUpper);
    EXPECT_EQ(limit.iLowerDecimals, 2);

    // Several sensors: the first sensor naming a condition decides it; a power limit belongs to the
    // pair's power channel.
    m_host.aSensor.clear();
    m_host.aiRow.clear();
    // Sensors one and two both name condition 1, three and four both name condition 2. The first
    // of each wins: row 0 with upper limit 5 and row 2 with lower limit 2, so neither power limit
    // is used.
    SSensorRecord& first = m_host.Add(0);
    first.m_fLimitUpper = 5.0f;
    SSensorRecord& second = m_host.Add(1);
    second.m_fLimitLower = 1.0f;
    second.m_bLimitOnPower = 1;
    SSensorRecord& third = m_host.Add(2);
    third.m_fLimitLower = 2.0f;
    third.m_byLimitCondition = 1;
    SSensorRecord& fourth = m_host.Add(3);
    fourth.m_fLimitLower = 3.0f;
    fourth.m_byLimitCondition = 1;
    fourth.m_bLimitOnPower = 1;
    m_page.LoadLimitsFromSensors();
    EXPECT_EQ(m_page.LimitMeasurand(0), 0) << "the first sensor named condition 1";
    EXPECT_EQ(m_page.LimitMeasurand(1), 2) << "the third sensor named condition 2";
    EXPECT_EQ(m_page.Settings().dLimitUpper1, 5.0);
    EXPECT_TRUE(m_page.LowerLimitText(0).isEmpty()) << "nothing of the earlier sensor stays";
    EXPECT_EQ(m_page.Settings().dLimitLower2, 2.0);
    EXPECT_EQ(m_host.iLimitBar, 1);

    // With its only limit gone the first sensor no longer names condition 1, so the second
    // decides. Its limit is on power, and measurand 4 is the power of rows A/B.
    m_host.aSensor[0].m_fLimitUpper = FLT_MAX;
    m_page.LoadLimitsFromSensors();
    EXPECT_EQ(m_page.LimitMeasurand(0), 4) << "P1, from the second sensor";
}

// What the page took over belongs to the sensors connected then.
TEST_F(MeasureAdjustSensorSettings, HoldsTheSettingsOfASensorOnlyOnceLoadedAndWhileConnected)
{
    m_host.Add(0);
    EXPECT_FALSE(m_page.HoldsSettingsOfSensor(0));
    m_page.TakeOverSensorSettings();
    EXPECT_TRUE(m_page.HoldsSettingsOfSensor(0));
    EXPECT_FALSE(m_page.HoldsSettingsOfSensor(1));
    ++m_host.uGeneration; // the records were cleared or read anew
    EXPECT_FALSE(m_page.HoldsSettingsOfSensor(0));
    m_page.TakeOverSensorSettings();
    EXPECT_TRUE(m_page.HoldsSettingsOfSensor(0));
    m_page.SetSkipSensorSettings(true);
    m_page.TakeOverSensorSettings();
    EXPECT_FALSE(m_page.HoldsSettingsOfSensor(0)) << "defaults are not the sensor's settings";
}

// A takeover (after a search) keeps what the page holds only for the same sensors in the same
// slots: a sensor of the interface gone, another rotor under the same stator or another stator make
// other sensors, whose own settings are taken over.
TEST_F(MeasureAdjustSensorSettings, WhatThePageHoldsIsKeptOnlyForTheSameSensors)
{
    struct SCase
    {
        const char* pszName;
        std::function<void(CFakeHost&)> change;
        bool bKept;
    };
    const SCase aCases[] = {
        {"the same two sensors", [](CFakeHost&) {}, true},
        {"the second sensor gone",
         [](CFakeHost& rHost)
         {
             rHost.aSensor.pop_back();
             rHost.aiRow.pop_back();
         },
         false},
        {"another rotor under the first stator",
         [](CFakeHost& rHost) { rHost.aSensor[0].m_iRotorSerialNumber = 2; }, false},
        {"another first stator", [](CFakeHost& rHost) { rHost.aSensor[0].m_iSerialNumber = 77; }, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // Each case gets its own host and page, as the fixture's page would carry over what an
        // earlier case had loaded. The host comes first so that it outlives the page.
        CFakeHost host;
        CDlgMeasureAdjust page;
        page.SetHost(&host);
        page.Settings().dSampleInterval = 0.5;
        // Add() gives the stators serial numbers 1000 and 1001; with the rotor number set here,
        // each slot has a full identity for the cases to change.
        host.Add(0).m_iRotorSerialNumber = 1;
        host.Add(1).m_iRotorSerialNumber = 1;
        page.TakeOverSensorSettings();
        // The user's choice, which the sensors do not keep.
        page.Settings().iTrigStartSource = 8;
        // uGeneration stays the same, so the page can notice the difference only by comparing the
        // sensors themselves.
        c.change(host);
        page.TakeOverSensorSettings();
        // These sensors name no start trigger, so a fresh takeover sets the source back to 0. The
        // 8 survives only if the page kept its settings.
        EXPECT_EQ(page.Settings().iTrigStartSource == 8, c.bKept) << page.Settings().iTrigStartSource;
    }
}

} // namespace
