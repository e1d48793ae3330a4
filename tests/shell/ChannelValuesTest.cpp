#include "base/ChannelValues.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "base/UnitTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{

// Stands for the frame, the measure pages and the diagram form, and records what it is asked.
class CFakeValueHost : public IChannelValueHost, public IChannelValueOutput
{
public:
    bool IsMeasuring() const override { return bMeasuring; }
    bool IsTriggerArmed() const override { return bArmed; }
    int CountActivePorts() const override { return nPorts; }
    STriggerSettings TriggerSettings() const override { return sTrigger; }
    int64_t CalendarTimeNow() const override { return tNow; }
    void UpdateAroundTriggerDialog(const SAroundTriggerValues&) override { ++nDialogUpdates; }
    void StartMeasurementByTrigger(bool bArmedStart) override
    {
        events.push_back(bArmedStart ? "start" : "start without its arming");
    }
    void PressStop() override { events.push_back("stop"); }
    void PressTrigger() override { events.push_back("trigger"); }
    void PressStart() override { events.push_back("start-button"); }
    int DiagramMaxPointCount() const override { return nPoints; }
    double AddSampleToDiagram(const ChannelVector& adValue, bool, const std::array<uint8_t, kChannelCount>&,
                              int) override
    {
        samples.push_back(adValue);
        return -1.0;
    }
    bool IsTriggerThresholdReached(double) override { return false; }
    void OnTimeLimitReached(bool) override { events.push_back("time-limit"); }
    bool IsOutputFinished() const override { return false; }
    bool IsTriggerArming() const override { return false; }
    bool IsRecordingStarted() const override { return bRecording; }
    void StoreValueVector(const ChannelVector&) override {}

    bool bMeasuring = false;
    bool bArmed = false;
    bool bRecording = true;
    int nPorts = 1;
    STriggerSettings sTrigger;
    int64_t tNow = 0;
    int nPoints = 0;
    int nDialogUpdates = 0;
    std::vector<std::string> events;
    std::vector<ChannelVector> samples;
};

class CCountingObserver : public IChannelValuesObserver
{
public:
    void OnChannelValuesChanged(const CChannelValues&, const SChannelChange& sChange) override
    {
        ++nCalls;
        last = sChange;
    }
    int nCalls = 0;
    SChannelChange last;
};

class CClosedGate : public IChannelFieldGate
{
public:
    bool IsFieldUpdateAllowed(int iChannel, EChannelField eField) const override
    {
        return !closed.contains(iChannel * kChannelFieldCount + static_cast<int>(eField));
    }
    std::set<int> closed;
};

class ChannelValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguageOffset(LANG_GERMAN);
        ResetPowerChannelState();
        for (int c = 0; c < kChannelCount; ++c)
            settings[c].m_iDecimals = 2;
        values.m_adChannelFactor = {0.5, 1.0, 1.0, 1.0, 1.0, 1.0};
        values.SetShownChannels(true, true, false, false);
        values.SetChannelSelection(3);
        values.AddObserver(&observer);
    }
    void TearDown() override { ResetPowerChannelState(); }

    void Feed(int iRawA, int iRawB = 0, EChannelValueUpdate eType = EChannelValueUpdate::Polled)
    {
        values.m_aiRawValue[0] = iRawA;
        values.m_aiRawValue[1] = iRawB;
        values.UpdateChannelValues(eType);
    }
    QString Text(int iChannel, EChannelField eField) const { return values.FieldText(iChannel, eField); }

    SChannelSettings settings;
    CFakeValueHost host;
    CChannelValues values{settings, host, host};
    CCountingObserver observer;
};

// The link's delivery: new values (streamed or polled) bring raw values, factors, map and
// countdown; a polled value is shown at once; a calibration refresh takes nothing over.
TEST_F(ChannelValuesTest, TheLinksDeliveryIsTakenOverOnlyWithNewValues)
{
    host.bMeasuring = true;
    SLinkValues link;
    link.aiRawValue = {40, 7, 0, 0};
    link.adChannelFactor = {0.25, 2.0, 1.0, 1.0, 1.0, 1.0};
    link.aiChannelSensor = {0, 1, 2, 3, 4, 5};
    link.nDisplayCountdown = 3;

    link.eKind = EChannelValueUpdate::Streamed;
    values.TakeLinkValues(link);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 10.0);
    EXPECT_DOUBLE_EQ(values.m_adValue[1], 14.0);
    EXPECT_EQ(values.m_nDisplayCountdown, 3) << "a streamed value waits for the countdown";

    link.eKind = EChannelValueUpdate::Polled;
    link.aiRawValue = {80, 7, 0, 0};
    values.TakeLinkValues(link);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 20.0);
    EXPECT_EQ(values.m_nDisplayCountdown, 0) << "a polled value is shown at once";

    link.eKind = EChannelValueUpdate::CalibReadings;
    link.aiRawValue = {400, 700, 0, 0};
    link.adChannelFactor.fill(9.0);
    values.TakeLinkValues(link);
    EXPECT_EQ(values.m_aiRawValue[0], 80) << "a refresh keeps the last new values";
    EXPECT_DOUBLE_EQ(values.m_adChannelFactor[0], 0.25);
}

TEST_F(ChannelValuesTest, RawValuesAreScaledSignedAndTared)
{
    struct SCase
    {
        int iRaw;
        double dFactor;
        int iSign;
        double dTare;
        double dExpected;
    };
    const SCase aCases[] = {
        {100, 0.5, 0, 0.0, 50.0}, {100, 0.5, 1, 0.0, -50.0}, {-40, 0.25, 0, 2.0, -12.0},
        {-40, 0.25, 1, 2.0, 8.0}, {0, 3.0, 1, 0.0, 0.0},
    };
    for (const SCase& c : aCases)
    {
        values.m_adChannelFactor[0] = c.dFactor;
        settings[CHANNEL_A].m_iSign = c.iSign;
        values.m_adTare[0] = c.dTare;
        Feed(c.iRaw);
        EXPECT_DOUBLE_EQ(values.m_adValue[0], c.dExpected) << c.iRaw << " sign " << c.iSign;
    }
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("0,00")) << "no minus sign on zero";
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Tare), QStringLiteral("0,00"));
}

TEST_F(ChannelValuesTest, MinimumAndMaximumFollowTheValuesAndRestartOnReset)
{
    for (int iRaw : {10, 6, 16, 12})
        Feed(iRaw);
    EXPECT_DOUBLE_EQ(values.m_adMinimum[0], 3.0);
    EXPECT_DOUBLE_EQ(values.m_adMaximum[0], 8.0);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Minimum), QStringLiteral("3,00"));
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Maximum), QStringLiteral("8,00"));
    EXPECT_EQ(values.m_bNewMaximum, 1);

    values.ResetChannelMin(CHANNEL_A);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Minimum), QStringLiteral("6,00")) << "the current value";
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 6.0) << "a recompute does not sign or tare the value again";
    values.ResetChannelMax(CHANNEL_A);
    EXPECT_EQ(values.m_bNewMaximum, 1) << "the recompute reached a new maximum at once";
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Maximum), QStringLiteral("6,00"));
}

// The link's reset (a run starts, Single measurement or the control signal, a channel setting):
// minimum and maximum start again at the next value the sensor sends. A refresh of the texts (a
// channel setting) makes no extreme of its own, and a channel whose sensor has sent nothing yet (a
// setting accepted before the measuring page read a value, or since the sensor was lost and found
// again) shows no value rather than one the sensor never sent.
TEST_F(ChannelValuesTest, AfterTheLinksResetMinimumAndMaximumRestartAtTheNextValue)
{
    struct SCase
    {
        const char* pszName;
        bool bRun;          // a run's values came first
        bool bLost;         // then the sensor was lost and found again
        bool bTextsRefresh; // a channel setting refreshes the texts after the reset
        const char *pszValue, *pszMinimum, *pszMaximum; // shown between the reset and the next value
    };
    const SCase aCases[] = {
        {"a run, then Single measurement or the control signal", true, false, false, "7,00", "3,00", "8,00"},
        {"a run, then a channel setting", true, false, true, "7,00", "---", "---"},
        {"a channel setting before any value", false, false, true, "---", "---", "---"},
        {"a channel setting after the sensor was found again", true, true, true, "---", "---", "---"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CChannelValues v{settings, host, host};
        v.m_adChannelFactor = {0.5, 1.0, 1.0, 1.0, 1.0, 1.0};
        v.SetShownChannels(true, true, false, false);
        v.SetChannelSelection(3);
        const auto feed = [&](int iRaw)
        {
            v.m_aiRawValue = {iRaw, 0, 0, 0};
            v.UpdateChannelValues(EChannelValueUpdate::Polled);
        };
        const auto text = [&](EChannelField eField) { return v.FieldText(CHANNEL_A, eField); };
        if (c.bRun)
            for (int iRaw : {10, 6, 16, 12, 14})
                feed(iRaw);
        if (c.bLost)
        {
            v.ShowNoValues();
            EXPECT_FALSE(v.HasShownValue(CHANNEL_A));
        }
        v.ResetChannelValues();
        if (c.bTextsRefresh)
            v.UpdateChannelValues(EChannelValueUpdate::TextsOnly);
        EXPECT_EQ(text(EChannelField::Value), QLatin1String(c.pszValue));
        EXPECT_EQ(text(EChannelField::Minimum), QLatin1String(c.pszMinimum));
        EXPECT_EQ(text(EChannelField::Maximum), QLatin1String(c.pszMaximum));

        feed(11);
        EXPECT_DOUBLE_EQ(v.m_adMinimum[0], 5.5);
        EXPECT_DOUBLE_EQ(v.m_adMaximum[0], 5.5);
        EXPECT_DOUBLE_EQ(v.m_adPeak[0], 5.5) << "the peak a stop judges";
        for (EChannelField eField : {EChannelField::Value, EChannelField::Minimum, EChannelField::Maximum})
            EXPECT_EQ(text(eField), QStringLiteral("5,50")) << static_cast<int>(eField);
        feed(13);
        EXPECT_EQ(text(EChannelField::Minimum), QStringLiteral("5,50"));
        EXPECT_EQ(text(EChannelField::Maximum), QStringLiteral("6,50"));
    }
}

// A sensor lost (the views show no value) and found again: until it sends a value the channel has
// none read, so a tare switched on meanwhile (a unit chosen on the measurement settings) takes the
// first value it sends, not a value from before it was lost.
TEST_F(ChannelValuesTest, ATareSwitchedOnBeforeTheFirstValueOfASensorFoundAgainTakesThatValue)
{
    settings[CHANNEL_A].m_bNoTare = 1;
    Feed(10);
    Feed(12); // 6
    values.ShowNoValues();
    values.ResetChannelValues();
    // Back in a unit a hundredth of the one before; the unit switches tare on.
    values.ConvertChannelUnit(CHANNEL_A, {0.005, 1.0, 1.0, 1.0, 1.0, 1.0});
    settings[CHANNEL_A].m_bNoTare = 0;
    values.TareChannel(CHANNEL_A);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("---")) << "nothing read since it came";
    Feed(1600); // 8
    EXPECT_DOUBLE_EQ(values.m_adTare[0], 8.0) << "the first value is the tare";
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 0.0);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("0,00"));
    Feed(2000); // 10
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 2.0);
}

TEST_F(ChannelValuesTest, AveragingWindowsFollowTheRecordsAndTheReductionFactor)
{
    settings[CHANNEL_A].m_iAveraging = 2; // 4 values
    settings[CHANNEL_B].m_iAveraging = 0; // 1 value
    values.m_adChannelFactor[0] = 1.0;
    values.ResetChannelAverages(EChannelAverageReset::FromSettings);
    const double adExpected[] = {4, 6, 8, 10, 14};
    int k = 0;
    for (int iRaw : {4, 8, 12, 16, 20})
    {
        Feed(iRaw, iRaw);
        EXPECT_DOUBLE_EQ(values.m_adValue[0], adExpected[k++]);
        EXPECT_DOUBLE_EQ(values.m_adValue[1], iRaw);
    }
    values.ResetChannelAverages(EChannelAverageReset::PassThrough);
    Feed(100);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 100.0);

    // Recorded values are reduced in blocks of the reduction factor.
    settings.m_iReductionFactor = 3;
    values.ResetChannelAverages(EChannelAverageReset::FromSettings);
    double dOut = 0.0;
    EXPECT_FALSE(values.FilterValue(1, 1.0, dOut));
    EXPECT_FALSE(values.FilterValue(1, 2.0, dOut));
    EXPECT_TRUE(values.FilterValue(1, 6.0, dOut));
    EXPECT_DOUBLE_EQ(dOut, 3.0);
    // Window after window, each recorded value is the mean of its own block only.
    const struct
    {
        double dIn;
        bool bOut;
        double dOut;
    } steps[] = {{4.0, false, 0.0},  {5.0, false, 0.0},  {9.0, true, 6.0},
                 {10.0, false, 0.0}, {20.0, false, 0.0}, {30.0, true, 20.0}};
    for (const auto& step : steps)
    {
        dOut = 0.0;
        EXPECT_EQ(values.FilterValue(1, step.dIn, dOut), step.bOut) << step.dIn;
        if (step.bOut)
        {
            EXPECT_DOUBLE_EQ(dOut, step.dOut) << step.dIn;
        }
    }
    // Values before the recording starts (an armed trigger waiting) are neither kept nor counted:
    // the first block of the recording is its own first three values.
    host.bRecording = false;
    for (double dIn : {100.0, 200.0, 300.0, 400.0})
        EXPECT_FALSE(values.FilterValue(1, dIn, dOut)) << dIn;
    host.bRecording = true;
    EXPECT_FALSE(values.FilterValue(1, 1.0, dOut));
    EXPECT_FALSE(values.FilterValue(1, 2.0, dOut));
    dOut = 0.0;
    EXPECT_TRUE(values.FilterValue(1, 9.0, dOut));
    EXPECT_DOUBLE_EQ(dOut, 4.0);
}

// Power from a torque and a speed in every pair of their units: 10 N·m at 3000 1/min is
// 2π·50·10 W whatever units the two channels show.
TEST_F(ChannelValuesTest, PowerFromTorqueAndSpeedInEveryUnitPair)
{
    host.nPorts = 2;
    MarkP1Available();
    SwitchPowerChannelOff(0, false);
    values.RefreshPowerChannelFlag(0);
    const double dExpected = 2.0 * std::numbers::pi * 50.0 * 10.0;
    for (int iTorque = 0; iTorque < 8; ++iTorque)
    {
        for (int iSpeed = 0; iSpeed < 5; ++iSpeed)
        {
            settings[CHANNEL_A].m_iUnitIndex = iTorque;
            settings[CHANNEL_B].m_iUnitIndex = iSpeed;
            values.m_adChannelFactor[0] = TorqueUnitFactor(iTorque); // raw in cN·m
            values.m_adChannelFactor[1] = SpeedUnitFactor(iSpeed);   // raw in 1/min
            values.m_adChannelFactor[4] = 2.0 * std::numbers::pi / 60.0 * PowerUnitFactor(2);
            Feed(1000, 3000);
            EXPECT_NEAR(values.m_adValue[4], dExpected, 1e-9 * dExpected) << iTorque << "/" << iSpeed;
        }
    }
    EXPECT_EQ(Text(CHANNEL_P1, EChannelField::Value), QStringLiteral("3141,59"));

    // A texts-only refresh keeps the power: it is recomputed from the refreshed torque and speed.
    values.UpdateChannelValues(EChannelValueUpdate::TextsOnly);
    EXPECT_NEAR(values.m_adValue[4], dExpected, 1e-9 * dExpected);
    EXPECT_NEAR(values.m_adMaximum[4], dExpected, 1e-9 * dExpected);
}

TEST_F(ChannelValuesTest, PowerOverTheSensorsOwnSpeedUnitUsesItsFactorOrShowsNoValue)
{
    host.nPorts = 2;
    MarkP1Available();
    SwitchPowerChannelOff(0, false);
    values.RefreshPowerChannelFlag(0);
    settings[CHANNEL_A].m_iUnitIndex = 2; // cN·m
    settings[CHANNEL_B].m_iScalingSlot = 6;
    settings[CHANNEL_B].m_iUnitIndex = 6; // the sensor's own unit: the speed table gives 0
    values.m_adChannelFactor = {1.0, 0.5, 1.0, 1.0, 2.0 * std::numbers::pi / 60.0, 1.0};

    settings[CHANNEL_B].m_adUnitFactor[6] = 0.0; // no own scaling set
    Feed(1000, 6000);
    EXPECT_EQ(Text(CHANNEL_P1, EChannelField::Value), QStringLiteral("---"));
    EXPECT_EQ(values.m_adValue[4], 0.0);
    EXPECT_TRUE(std::isfinite(host.samples.back()[4]));

    settings[CHANNEL_B].m_adUnitFactor[6] = 0.5; // own unit: 3000 of it are 6000 1/min
    Feed(1000, 6000);
    EXPECT_NEAR(values.m_adValue[4], 2.0 * std::numbers::pi * 100.0 * 10.0, 1e-6);
}

struct STriggerCase
{
    const char* pszName;
    int iDirection;
    std::vector<int> aiValues;
    int iFiresAt; // index of the value that starts; -1 for none
};

TEST_F(ChannelValuesTest, StartThresholdSequences)
{
    const STriggerCase aCases[] = {
        {"over-run armed by 9, fires at 10", 0, {12, 9, 10}, 2},
        {"over-run never armed", 0, {12, 11, 10, 12}, -1},
        {"over-run armed, fires above the threshold", 0, {5, 7, 13}, 2},
        {"under-run armed by 11, fires at 10", 1, {8, 11, 10}, 2},
        {"under-run never armed", 1, {8, 10, 9}, -1},
    };
    values.m_adChannelFactor[0] = 1.0;
    host.bArmed = true;
    for (const STriggerCase& c : aCases)
    {
        values.SetTriggerSources(1, TRIG_SRC_OFF);
        values.m_bTriggerStarted = 0;
        values.m_bTriggerArmedStart = 1; // the Trigger button armed
        values.m_dTrigStartThreshold = 10.0;
        values.m_dTrigStartHysteresis = 1.0;
        host.sTrigger.iStartDirection = c.iDirection;
        host.events.clear();
        int iFired = -1;
        for (std::size_t k = 0; k < c.aiValues.size(); ++k)
        {
            Feed(c.aiValues[k]);
            if (iFired < 0 && !host.events.empty())
                iFired = static_cast<int>(k);
        }
        EXPECT_EQ(iFired, c.iFiresAt) << c.pszName;
        if (c.iFiresAt >= 0)
        {
            EXPECT_EQ(values.m_bTriggerStarted, 1) << c.pszName;
            EXPECT_DOUBLE_EQ(values.m_dTrigStartValue, c.aiValues[static_cast<std::size_t>(c.iFiresAt)]);
            EXPECT_TRUE(IsAngleZeroRequested(0) && IsAngleZeroRequested(1)) << c.pszName;
        }
    }
}

// The start event is the arming's own: the Trigger button's arming marks it, and the start takes
// the mark to the measure page. Without a mark (an event the arming did not mark, or a second one
// of the same arming) nothing starts, by a threshold or by the time.
TEST_F(ChannelValuesTest, AStartEventStartsOnlyTheArmingThatMarkedIt)
{
    values.m_adChannelFactor[0] = 1.0;
    host.bArmed = true;
    values.m_dTrigStartThreshold = 10.0;
    values.m_dTrigStartHysteresis = 1.0;
    host.sTrigger.iStartDirection = 0;
    host.sTrigger.tStartTime = 1000;
    host.tNow = 1000;
    for (const int iSource : {1, TRIG_SRC_TIME})
    {
        SCOPED_TRACE(iSource);
        values.SetTriggerSources(iSource, TRIG_SRC_OFF);
        values.m_bTriggerStarted = 0;
        values.m_bTrigFirstSample = 1;
        values.m_bTriggerArmedStart = 1;
        host.events.clear();
        for (int iRaw : {5, 12})
            Feed(iRaw);
        EXPECT_EQ(host.events, std::vector<std::string>{"start"});
        EXPECT_EQ(values.m_bTriggerArmedStart, 0) << "the start has taken the mark";

        // The same arming's events again: none starts a run.
        values.m_bTriggerStarted = 0;
        values.SetTriggerSources(iSource, TRIG_SRC_OFF);
        for (int iRaw : {5, 12})
            Feed(iRaw);
        EXPECT_EQ(host.events, std::vector<std::string>{"start"});
        EXPECT_EQ(values.m_bTriggerStarted, 0);
    }
}

TEST_F(ChannelValuesTest, AStopByThresholdFreezesTheValuesUntilTheNextStart)
{
    values.m_adChannelFactor[0] = 1.0;
    host.bArmed = true;
    host.bMeasuring = true;
    values.SetTriggerSources(TRIG_SRC_OFF, 1);
    values.m_bTriggerStarted = 1;
    values.m_dTrigStopThreshold = 50.0;
    host.sTrigger.iStopDirection = 1; // under-run
    for (int iRaw : {60, 40})
        Feed(iRaw, 0, EChannelValueUpdate::Streamed);
    EXPECT_EQ(host.events, std::vector<std::string>{"stop"});
    EXPECT_EQ(values.m_bStoppedByTrigger, 1);
    EXPECT_DOUBLE_EQ(values.m_dTrigStopValue, 40.0);
    const ChannelVector adBefore = values.m_adValue;
    const int nCalls = observer.nCalls;
    Feed(99, 99, EChannelValueUpdate::Streamed);
    EXPECT_EQ(values.m_adValue, adBefore);
    EXPECT_EQ(observer.nCalls, nCalls) << "nothing happened at all";
}

TEST_F(ChannelValuesTest, TimeAndSeriesSourcesAndTheCountOfMeasurements)
{
    host.bArmed = true;
    values.SetTriggerSources(TRIG_SRC_TIME, TRIG_SRC_SERIES);
    values.m_bTrigFirstSample = 1;
    host.sTrigger.tStartTime = 1000;
    host.sTrigger.dNumberOfMeasurements = 5.9;
    host.tNow = 999;
    Feed(2);
    EXPECT_TRUE(host.events.empty());
    EXPECT_DOUBLE_EQ(values.m_dTrigFirstValue, 1.0);
    host.tNow = 1000;
    values.m_iTrigDurationSec = 30;
    values.m_bTriggerArmedStart = 1;
    Feed(2);
    EXPECT_EQ(host.events, std::vector<std::string>{"start"});
    EXPECT_EQ(values.m_tTrigStopTime, 1030);
    host.nPoints = 4;
    Feed(2);
    EXPECT_EQ(values.m_bTriggerStarted, 1);
    host.nPoints = 5;
    Feed(2);
    EXPECT_EQ(host.events.back(), "stop");

    // A series: the Start button until the number of series is exceeded, then the Trigger button.
    values.m_bStoppedByTrigger = 0;
    values.SetTriggerSources(TRIG_SRC_SERIES, TRIG_SRC_OFF);
    host.sTrigger.iNumberOfSeries = 1;
    host.events.clear();
    for (int k = 0; k < 2; ++k)
    {
        values.m_bTrigFirstSample = 1;
        Feed(2);
    }
    EXPECT_EQ(host.events, (std::vector<std::string>{"start-button", "trigger"}));
}

TEST_F(ChannelValuesTest, ATextsOnlyRefreshWithOneSensorKeepsChannelB)
{
    settings[CHANNEL_B].m_iDecimals = 1;
    values.m_adChannelFactor[1] = 2.0;
    Feed(10, 7);
    EXPECT_DOUBLE_EQ(values.m_adValue[1], 14.0);
    values.UpdateChannelValues(EChannelValueUpdate::TextsOnly);
    EXPECT_DOUBLE_EQ(values.m_adValue[1], 14.0);
    EXPECT_DOUBLE_EQ(values.m_adMinimum[1], 14.0);
    EXPECT_DOUBLE_EQ(values.m_adMaximum[1], 14.0);
    EXPECT_EQ(Text(CHANNEL_B, EChannelField::Value), QStringLiteral("14,0"));
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Maximum), QStringLiteral("5,00"));
    SetLanguageOffset(LANG_ENGLISH);
    values.UpdateChannelValues(EChannelValueUpdate::TextsOnly);
    EXPECT_EQ(Text(CHANNEL_B, EChannelField::Value), QStringLiteral("14.0"));
    SetLanguageOffset(LANG_GERMAN);
}

TEST_F(ChannelValuesTest, WithSelectionOnlyAChannelBKeepsItsLastValue)
{
    Feed(10, 7);
    values.SetChannelSelection(1);
    Feed(20, 9);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 10.0);
    EXPECT_DOUBLE_EQ(values.m_adValue[1], 7.0);
}

TEST_F(ChannelValuesTest, TextsAreRewrittenOnlyWhenChangedAllowedAndDue)
{
    CClosedGate gate;
    values.SetFieldGate(&gate);
    Feed(10);
    EXPECT_EQ(observer.nCalls, 1) << "one announcement per update";
    EXPECT_TRUE(observer.last.Has(CHANNEL_A, EChannelField::Value));
    Feed(10);
    EXPECT_FALSE(observer.last.Has(CHANNEL_A, EChannelField::Value)) << "an equal value is not rewritten";

    gate.closed.insert(0); // channel A's value field waits for its refresh period
    Feed(12);
    EXPECT_FALSE(observer.last.Has(CHANNEL_A, EChannelField::Value));
    EXPECT_TRUE(observer.last.Has(CHANNEL_A, EChannelField::Maximum));
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("5,00"));
    gate.closed.clear();
    Feed(12);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("6,00"));

    // While measuring, only the value that ends the display countdown writes texts.
    host.bMeasuring = true;
    values.m_nDisplayCountdown = 3;
    Feed(40, 0, EChannelValueUpdate::Streamed);
    EXPECT_EQ(observer.last.uFieldMask, 0U);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 20.0);

    // A value that is not a number shows as no value; the next real value is written again.
    host.bMeasuring = false;
    values.m_adChannelFactor[0] = std::nan("");
    Feed(12);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("---"));
    values.m_adChannelFactor[0] = 0.5;
    Feed(12);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Value), QStringLiteral("6,00"));
    values.SetFieldGate(nullptr);
}

TEST_F(ChannelValuesTest, ATareWhileNotMeasuringShowsOnlyTheChangeSinceThen)
{
    settings[CHANNEL_A].m_iAveraging = 3;
    values.ResetChannelAverages(EChannelAverageReset::FromSettings);
    for (int k = 0; k < 8; ++k)
        Feed(20);
    settings[CHANNEL_A].m_bNoTare = 0; // the view's tare button
    values.TareChannel(CHANNEL_A);
    EXPECT_DOUBLE_EQ(values.m_adTare[0], 10.0);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Tare), QStringLiteral("10,00"));
    EXPECT_EQ(values.m_apValueRing[0].GetCapacity(), 1) << "pass-through until the next reset";
    Feed(24);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 2.0);

    settings[CHANNEL_A].m_bNoTare = 1; // pressed again: the tare goes
    values.TareChannel(CHANNEL_A);
    EXPECT_DOUBLE_EQ(values.m_adTare[0], 0.0);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 12.0);
}

// A unit chosen for a channel whose tare is on, after the load has moved: the tare keeps its offset
// in the new unit, and minimum and maximum (those a run's file takes, and the peak a stop judges)
// start again from the values that come in the new unit.
TEST_F(ChannelValuesTest, AUnitChangeRestartsMinimumAndMaximumInTheNewUnit)
{
    settings[CHANNEL_A].m_bNoTare = 0;
    Feed(10);
    values.TareChannel(CHANNEL_A); // tare 5
    Feed(30);                      // 10
    Feed(-10);                     // -10
    ASSERT_DOUBLE_EQ(values.m_adMinimum[0], -10.0);
    ASSERT_DOUBLE_EQ(values.m_adMaximum[0], 10.0);
    ASSERT_DOUBLE_EQ(values.m_adPeak[0], 10.0);

    // A hundredth of the unit (as N·m is of cN·m).
    values.ConvertChannelUnit(CHANNEL_A, {0.005, 1.0, 1.0, 1.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(values.m_adTare[0], 0.05);
    Feed(20);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], 0.05);
    EXPECT_DOUBLE_EQ(values.m_adMinimum[0], 0.05);
    EXPECT_DOUBLE_EQ(values.m_adMaximum[0], 0.05);
    EXPECT_DOUBLE_EQ(values.m_adPeak[0], 0.05);
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Minimum), QStringLiteral("0,05"));
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Maximum), QStringLiteral("0,05"));
    EXPECT_EQ(Text(CHANNEL_A, EChannelField::Tare), QStringLiteral("0,05"));
}

// A sensor found again after the channel's unit was changed, or another sensor in its place: the
// first values it sends bring its unit and its serial numbers. The same sensor in the same unit
// keeps tare, minimum and maximum; in another unit the tare is converted and minimum and maximum
// start again; another sensor ends the tare (the view's button offers it again) and the extremes.
// On an interface only the channel of the sensor replaced is concerned. A load that moves after the
// return counts on from there.
TEST_F(ChannelValuesTest, ASensorFoundAgainOrAnotherOneShowsItsNumbersInTheUnitNamed)
{
    constexpr int kCentiNewtonMetre = 2, kNewtonMetre = 1;
    struct SCase
    {
        const char* pszName;
        int nPorts;
        int iChannel;                             // the channel of the sensor that went and came
        int iUnitAfter;                           // its unit when it is back
        int32_t iSerialAfter;                     // its serial number when it is back
        double dTare, dValue, dMinimum, dMaximum; // of that channel at the first value back
        uint8_t bNoTare;
    };
    const SCase aCases[] = {
        {"same sensor, same unit", 1, CHANNEL_A, kCentiNewtonMetre, 111, 100.0, 100.0, -50.0, 300.0, 0},
        {"same sensor, its own unit", 1, CHANNEL_A, kNewtonMetre, 111, 1.0, 1.0, 1.0, 1.0, 0},
        {"another sensor, same unit", 1, CHANNEL_A, kCentiNewtonMetre, 333, 0.0, 200.0, 200.0, 200.0, 1},
        {"another sensor, its own unit", 1, CHANNEL_A, kNewtonMetre, 333, 0.0, 2.0, 2.0, 2.0, 1},
        {"another sensor 2 of an interface", 2, CHANNEL_B, kCentiNewtonMetre, 333, 0.0, 200.0, 200.0, 200.0,
         1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SChannelSettings records;
        for (int k : {CHANNEL_A, CHANNEL_B})
        {
            records[k].m_aiUnitId[0] = 5091; // kN·m
            records[k].m_aiUnitId[1] = 5092; // N·m
            records[k].m_aiUnitId[2] = 5093; // cN·m
            records[k].m_iUnitIndex = kCentiNewtonMetre;
            records[k].m_iDecimals = 2;
            records[k].m_bNoTare = 0;
        }
        host.nPorts = c.nPorts;
        CChannelValues v{records, host, host};
        v.SetShownChannels(true, c.nPorts > 1, false, false);
        v.SetChannelSelection(c.nPorts > 1 ? 0 : 1);
        const std::size_t i = static_cast<std::size_t>(c.iChannel);
        SLinkValues link;
        link.eKind = EChannelValueUpdate::Polled;
        link.asSensor[0] = {111, 11};
        link.asSensor[1] = {111, 11};
        const auto deliver = [&](int iRaw, double dFactor)
        {
            link.aiRawValue.fill(iRaw);
            link.adChannelFactor[i] = dFactor;
            v.TakeLinkValues(link);
        };
        deliver(100, 1.0);
        v.TareChannel(CHANNEL_A);
        if (c.nPorts > 1)
            v.TareChannel(CHANNEL_B);
        deliver(400, 1.0);
        deliver(50, 1.0);
        ASSERT_DOUBLE_EQ(v.m_adMinimum[i], -50.0);
        ASSERT_DOUBLE_EQ(v.m_adMaximum[i], 300.0);

        // Gone, and back.
        records[c.iChannel].m_iUnitIndex = c.iUnitAfter;
        link.asSensor[i] = {c.iSerialAfter, c.iSerialAfter == 111 ? 11 : 33};
        deliver(200, c.iUnitAfter == kNewtonMetre ? 0.01 : 1.0);
        EXPECT_DOUBLE_EQ(v.m_adTare[i], c.dTare);
        EXPECT_DOUBLE_EQ(v.m_adValue[i], c.dValue);
        EXPECT_DOUBLE_EQ(v.m_adMinimum[i], c.dMinimum);
        EXPECT_DOUBLE_EQ(v.m_adMaximum[i], c.dMaximum);
        EXPECT_EQ(records[c.iChannel].m_bNoTare, c.bNoTare);
        EXPECT_EQ(v.FieldText(c.iChannel, EChannelField::Tare), FormatNumber(c.dTare, 2, LANG_GERMAN));
        EXPECT_EQ(v.FieldText(c.iChannel, EChannelField::Maximum), FormatNumber(c.dMaximum, 2, LANG_GERMAN));
        if (c.nPorts > 1)
        {
            EXPECT_DOUBLE_EQ(v.m_adTare[0], 100.0) << "the sensor that stayed keeps its tare";
            EXPECT_EQ(records[CHANNEL_A].m_bNoTare, 0);
        }

        // The load moves: the sensor is the one now noted, in the unit now noted.
        const double dFactorAfter = c.iUnitAfter == kNewtonMetre ? 0.01 : 1.0;
        deliver(260, dFactorAfter);
        const double dMoved = c.dValue + 60.0 * dFactorAfter;
        EXPECT_DOUBLE_EQ(v.m_adTare[i], c.dTare);
        EXPECT_DOUBLE_EQ(v.m_adValue[i], dMoved);
        EXPECT_DOUBLE_EQ(v.m_adMinimum[i], c.dMinimum);
        EXPECT_DOUBLE_EQ(v.m_adMaximum[i], std::max(c.dMaximum, dMoved));
    }
}

TEST_F(ChannelValuesTest, AnAngleZeroRequestIsTakenOverByTheAngleChannel)
{
    MarkP1Available();
    SetAngleMode(0);
    SetAngleZeroState(0, ANGLE_ZERO_REQUESTED);
    values.m_abAngleZeroPending[0] = 1;
    Feed(0, 30);
    EXPECT_DOUBLE_EQ(values.m_adValue[1], 0.0);
    EXPECT_DOUBLE_EQ(values.m_adAngleZeroOffset[0], 30.0);
    EXPECT_TRUE(IsAngleZeroActive(0));
    Feed(0, 45);
    EXPECT_DOUBLE_EQ(values.m_adValue[1], 15.0);
}

} // namespace
