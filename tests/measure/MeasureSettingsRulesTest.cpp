// The rules of the measurement settings record, as tables: value tables, offered rates and the
// value capacity, the diagram axes, the channel selection, triggers, limits and scaling.

#include "measure/MeasureSettingsRules.h"
#include "base/LangStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace MeasureRules;

namespace
{
// Builds a default record with the listed channel rows switched on, row 0 being channel A. The
// indices are not checked, so a caller must stay within the rows of sChannel; an empty list gives
// a record with no active channel.
SMeasureSettings WithRows(std::initializer_list<int> rows)
{
    SMeasureSettings r;
    for (int i : rows)
        r.sChannel[static_cast<std::size_t>(i)].bActive = 1;
    // Set in every record, also when row 1 is not in the list.
    r.sChannel[1].bCheckShown = 1;
    return r;
}

// Collects the measurands of all seven axes in index order, X first and then the Y axes, so that a
// test can compare a whole assignment at once. In these numbers 0 is an axis switched off, 1 is
// time, 2 is channel A, 3 is channel B and so on up to 5 for channel D.
std::array<int, 7> Measurands(const SMeasureSettings& r)
{
    std::array<int, 7> a{};
    for (int i = 0; i < 7; ++i)
        a[static_cast<std::size_t>(i)] = r.sAxis[static_cast<std::size_t>(i)].iMeasurand;
    return a;
}
} // namespace

TEST(MeasureRulesTables, RateAveragingSourceAndUnitTables)
{
    struct Row
    {
        int i;
        int id;
        double interval;
        int unit;
        bool slow;
    };
    // Index 14 is the last rate that is not slow, at one value per second, and 15 is the first
    // slow one. Indices 20 and -1 lie outside the table: both give text 0 and an interval of 1 s,
    // but only the one above the end counts as slow.
    const Row rows[] = {{0, 5169, 0.0002, 5190, false}, {7, 5305, 1.0 / 185, 5190, false},
                        {14, 5181, 1.0, 5190, false},   {15, 5182, 1.2, 5191, true},
                        {18, 5185, 60.0, 5191, true},   {19, 5186, 3600.0, 5192, true},
                        {20, 0, 1.0, 5190, true},       {-1, 0, 1.0, 5190, false}};
    for (const Row& c : rows)
    {
        // Names the row in a failure message, since all rows fail on the same source lines.
        SCOPED_TRACE(c.i);
        EXPECT_EQ(GetMeasureRateTextId(c.i), c.id);
        EXPECT_DOUBLE_EQ(SampleIntervalOfRate(c.i), c.interval);
        EXPECT_EQ(DurationUnitOfRate(c.i), c.unit);
        EXPECT_EQ(IsSlowMeasureRate(c.i), c.slow);
    }
    // From 1 to 9 the factor is two to the power of the index, so 1 gives 2 and 9 gives 512. The
    // values on either side, 0 and 10, give 1, which is no averaging.
    EXPECT_EQ(GetAveragingFactor(0), 1);
    EXPECT_EQ(GetAveragingFactor(10), 1);
    EXPECT_EQ(GetAveragingFactor(1), 2);
    EXPECT_EQ(GetAveragingFactor(9), 512);
    EXPECT_EQ(GetStartSourceTextId(5), GetStartSourceTextId(6));
    EXPECT_EQ(GetStartSourceTextId(5), 5033);
    // Start and stop sources have tables of their own: source 8 is 5430 as a start and 5161 as a
    // stop.
    EXPECT_EQ(GetStartSourceTextId(8), 5430);
    EXPECT_EQ(GetStopSourceTextId(8), 5161);
    EXPECT_EQ(GetStopSourceTextId(9), 5129);
    EXPECT_EQ(GetDirectionTextId(1), 5163);
    EXPECT_EQ(GetDirectionTextId(-1), 5129);
    EXPECT_EQ(GetSignTextId(1), 5254);
    // For this index the sign table gives 5253, not the 5129 that the source, direction and axis
    // tables give for theirs.
    EXPECT_EQ(GetSignTextId(7), 5253);
    EXPECT_EQ(GetAxisMeasurandTextId(3), 5322);
    EXPECT_EQ(GetAxisMeasurandTextId(6), 5129);
    EXPECT_EQ(GetDurationUnitSeconds(5192), 3600);
    // An id that is no duration unit counts as one second, so a calculation with it leaves the
    // number as it is.
    EXPECT_EQ(GetDurationUnitSeconds(42), 1);
}

TEST(MeasureRulesRates, OfferedRatesBySensorBaudAndChannels)
{
    struct Row
    {
        const char* name;
        SRateInputs in;
        int first;
        int last;
    };
    // The inputs stand in the order sensors, stator, rev, baud rate, channel A, channel B,
    // encoder. A lower index is a faster rate. At 230400 baud with A alone the range starts at 0;
    // channel B, the lower baud rate or the encoder each move the start up by one, and B at 115200
    // moves it by two. Several sensors end the range at 12, while stator 4 or rev 4 leaves only 13
    // to 18.
    const Row rows[] = {
        {"A only, 230400", {1, 5, 9, 230400, true, false, false}, 0, 18},
        {"A and B, 230400", {1, 5, 9, 230400, true, true, false}, 1, 18},
        {"A only, 115200", {1, 5, 9, 115200, true, false, false}, 1, 18},
        {"A and B, 115200", {1, 5, 9, 115200, true, true, false}, 2, 18},
        {"encoder, A only", {1, 5, 9, 230400, true, false, true}, 1, 18},
        {"several", {2, 5, 9, 230400, true, false, false}, 0, 12},
        {"stator 4", {1, 4, 9, 230400, true, false, false}, 13, 18},
        {"stator 5 rev 4", {1, 5, 4, 230400, true, false, false}, 13, 18},
    };
    for (const Row& c : rows)
    {
        SCOPED_TRACE(c.name);
        const SRateRange range = OfferedRates(c.in);
        EXPECT_EQ(range.iFirst, c.first);
        EXPECT_EQ(range.iLast, c.last);
    }
    // An index outside the range falls back to the first offered rate, and one inside it is kept.
    EXPECT_EQ(ChooseRateIndex({2, 18}, 0), 2);
    EXPECT_EQ(ChooseRateIndex({2, 18}, 11), 11);
    // The last offered rate is offered: a sensor keeping it keeps it, with one sensor and several.
    EXPECT_EQ(ChooseRateIndex(OfferedRates({1, 5, 9, 230400, true, false, false}), 18), 18);
    EXPECT_EQ(ChooseRateIndex(OfferedRates({2, 5, 9, 230400, true, false, false}), 12), 12);
    // One past the end goes to the first rate, 0, and not to the nearest one, 12.
    EXPECT_EQ(ChooseRateIndex(OfferedRates({2, 5, 9, 230400, true, false, false}), 13), 0);
    EXPECT_EQ(ChooseRateIndex({2, 18}, 1), 2);
}

TEST(MeasureRulesRates, ValueCapacity)
{
    // 3000 s at 0.0002 s would be 15 million values for each of four channels. The 40 million
    // values in total leave 10 million for each, and 10 million times 0.0002 s is 2000 s.
    EXPECT_DOUBLE_EQ(CapDurationToValueLimit(4, 3000.0, 0.0002), 2000.0);
    // Exactly 40 million values, which is the limit itself, so the duration is not shortened.
    EXPECT_DOUBLE_EQ(CapDurationToValueLimit(1, 40000.0, 0.001), 40000.0);
    // Sensors not ready: no channel in use counts as one.
    EXPECT_DOUBLE_EQ(CapDurationToValueLimit(0, 50000.0, 0.001), 40000.0);

    // A count kept in a sensor: the channels share the 40 million values, the cap itself is
    // allowed and one more is not (three channels: the whole values of a third).
    const struct
    {
        int nChannels;
        // The counts are doubles. The last row uses 4294967295, the largest unsigned 32-bit
        // number, to show that a count of that size is cut to the limit like a smaller one.
        double dCount, dExpected;
    } counts[] = {
        {1, 40000000.0, 40000000.0}, {1, 40000001.0, 40000000.0}, {2, 19999999.0, 19999999.0},
        {2, 20000000.0, 20000000.0}, {2, 20000001.0, 20000000.0}, {3, 13333334.0, 13333333.0},
        {4, 10000001.0, 10000000.0}, {0, 40000001.0, 40000000.0}, {4, 4294967295.0, 10000000.0},
    };
    for (const auto& c : counts)
        EXPECT_DOUBLE_EQ(CapCountToValueLimit(c.nChannels, c.dCount), c.dExpected)
            << c.nChannels << " channels, " << c.dCount;
}

TEST(MeasureRulesAxes, OneSensorTwoChannelRule)
{
    SMeasureSettings r = WithRows({0, 1});
    // The context is left at its defaults for one sensor; the tests with several sensors fill in
    // the number of sensors and the number in use.
    SAxisContext ctx;
    r.sAxis[0].iMeasurand = 1;
    r.sAxis[1].iMeasurand = 0;
    r.sAxis[2].iMeasurand = 0;
    AssignAxesForTwoChannels(r);
    // Y1 := B: Y2 offers A but not B.
    SetAxisMeasurand(r, ctx, 1, 3);
    EXPECT_EQ(r.sAxis[2].abAllowed[2], 1);
    EXPECT_EQ(r.sAxis[2].abAllowed[3], 0);
    // Y1 shows B and Y2 shows A, so both channels are selected with B leading.
    SAxisChange ch = SetAxisMeasurand(r, ctx, 2, 2);
    EXPECT_EQ(ch.eSelection, EChannelSelection::AAndBWithBFirst);
    // Y1 off: Y2 offers both; Y2 off as well: Y1 becomes A.
    SetAxisMeasurand(r, ctx, 1, 0);
    EXPECT_EQ(r.sAxis[2].abAllowed[2], 1);
    EXPECT_EQ(r.sAxis[2].abAllowed[3], 1);
    ch = SetAxisMeasurand(r, ctx, 2, 0);
    EXPECT_EQ(r.sAxis[1].iMeasurand, 2);
    // The expectation above does not end the test when it fails, so Y1 is set to A here to give
    // the next step a fixed start.
    r.sAxis[1].iMeasurand = 2;
    ch = SetAxisMeasurand(r, ctx, 2, 3);
    // The same two channels as before, but with A on Y1, give the plain order.
    EXPECT_EQ(ch.eSelection, EChannelSelection::AAndB);
    // One sensor never offers P1 or P2 on its axes.
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ(r.sAxis[static_cast<std::size_t>(k)].abAllowed[6], 0);
        EXPECT_EQ(r.sAxis[static_cast<std::size_t>(k)].abAllowed[7], 0);
    }
}

// Whatever the offers held before (axes read from a sensor, an earlier state), after a change of
// Y1 or Y2 neither offers the channel the other shows, so no choice can leave the other empty.
TEST(MeasureRulesAxes, OneSensorYAxesNeverOfferTheOthersChannel)
{
    struct Case
    {
        const char* pszName;
        int iAxis;
        int m;
    };
    // Each case starts from Y1 = A and Y2 = B and changes one axis. "Y1 to B" asks for the channel
    // that Y2 is showing, so the other axis has to give way.
    const Case cases[] = {{"Y2 off", 2, 0}, {"Y1 to B", 1, 3}, {"Y2 to A", 2, 2}};
    for (const Case& c : cases)
    {
        SMeasureSettings r = WithRows({0, 1});
        SAxisContext ctx;
        r.sAxis[0].iMeasurand = 1;
        AssignAxesForTwoChannels(r);
        r.sAxis[1].iMeasurand = 2; // Y1 = A, Y2 = B, with offers of both channels everywhere
        r.sAxis[2].iMeasurand = 3;
        // The offers are overwritten after the assignment, so that it cannot replace them. Both
        // axes now allow off, A and B, and not time, which means that each offers the channel the
        // other shows.
        for (int k = 1; k <= 2; ++k)
            for (int m = 0; m <= 3; ++m)
                r.sAxis[static_cast<std::size_t>(k)].abAllowed[static_cast<std::size_t>(m)] = m != 1;
        // The path of this case is Y1 = A and Y2 = B, then Y1 off, then Y2 = A.
        if (c.m == 2) // Y2 to A needs Y1 elsewhere first
            SetAxisMeasurand(r, ctx, 1, 0);
        SetAxisMeasurand(r, ctx, c.iAxis, c.m);
        const int y1 = r.sAxis[1].iMeasurand;
        const int y2 = r.sAxis[2].iMeasurand;
        // Only the axis that was changed has a fixed result. The rule may have moved the other
        // one, so that one is only tested for not clashing.
        EXPECT_EQ(c.iAxis == 1 ? y1 : y2, c.m) << c.pszName;
        // Values from 2 on are channels. Two axes that are both off hold the same number and are
        // no clash, so they are left out of the comparison.
        if (y1 >= 2 && y2 >= 2)
        {
            EXPECT_NE(y1, y2) << c.pszName;
        }
        if (y1 >= 2)
        {
            // A channel on Y1 must be missing from the offers of Y2 and present in those of Y1, or
            // Y1 would show something its own list does not contain. The block below asks the same
            // of Y2.
            EXPECT_EQ(r.sAxis[2].abAllowed[static_cast<std::size_t>(y1)], 0) << c.pszName;
            EXPECT_EQ(r.sAxis[1].abAllowed[static_cast<std::size_t>(y1)], 1) << c.pszName;
        }
        if (y2 >= 2)
        {
            EXPECT_EQ(r.sAxis[1].abAllowed[static_cast<std::size_t>(y2)], 0) << c.pszName;
            EXPECT_EQ(r.sAxis[2].abAllowed[static_cast<std::size_t>(y2)], 1) << c.pszName;
        }
    }
}

TEST(MeasureRulesAxes, OnlyChannelBGivesTimeAndB)
{
    // With B alone there is no second channel to place: B moves up to Y1, and Y2 is switched off
    // and hidden.
    SMeasureSettings r = WithRows({1});
    AssignAxesForTwoChannels(r);
    EXPECT_EQ(r.sAxis[0].iMeasurand, 1);
    EXPECT_EQ(r.sAxis[1].iMeasurand, 3);
    EXPECT_EQ(r.sAxis[2].iMeasurand, 0);
    EXPECT_EQ(r.sAxis[2].bShown, 0);
}

TEST(MeasureRulesAxes, SeveralSensorsKeepOneAxisEach)
{
    struct Row
    {
        const char* name;
        std::initializer_list<int> rows;
        int inUse;
        int axis;
        int m;
        // The expected measurands of Y1 to Y4 after the change.
        std::array<int, 4> y;
    };
    // The assignment puts each channel on its own axis, so four sensors start as 2, 3, 4, 5. A
    // change is a swap: when Y3 takes A, Y1 held it and receives C, the former content of Y3,
    // which gives 4, 3, 2, 5. No channel is lost or shown twice.
    const Row rows[] = {
        {"swap, three sensors", {0, 1, 2}, 3, 2, 2, {3, 2, 4, 0}},
        {"four sensors, Y3 := A", {0, 1, 2, 3}, 4, 3, 2, {4, 3, 2, 5}},
        {"four sensors, Y1 := D", {0, 1, 2, 3}, 4, 1, 5, {5, 3, 4, 2}},
    };
    for (const Row& c : rows)
    {
        SCOPED_TRACE(c.name);
        SMeasureSettings r = WithRows(c.rows);
        SAxisContext ctx{4, c.inUse};
        // The swap needs the time-based start, so the test ends here if the assignment does not
        // succeed.
        ASSERT_EQ(AssignAxesTimeBased(r, ctx, 0), EAxisResult::Done);
        SetAxisMeasurand(r, ctx, c.axis, c.m);
        const auto a = Measurands(r);
        EXPECT_EQ((std::array<int, 4>{a[1], a[2], a[3], a[4]}), c.y);
    }
}

TEST(MeasureRulesAxes, SeveralSensorsTimeXAndNoChannel)
{
    // Three sensors are connected, and the middle one is not active.
    SMeasureSettings r = WithRows({0, 2});
    SAxisContext ctx{3, 2};
    ResetAxisAssignment(r);
    // A channel keeps the axis of its sensor: C stays on Y3, and the gap at Y2 is not closed but
    // switched off and hidden.
    EXPECT_EQ(Measurands(r), (std::array<int, 7>{1, 2, 0, 4, 0, 0, 0}));
    EXPECT_EQ(r.sAxis[2].bShown, 0);
    SMeasureSettings none = WithRows({});
    // With no active row there is nothing to put on an axis, and the result says so instead of
    // Done.
    EXPECT_EQ(AssignAxesTimeBased(none, ctx, 0), EAxisResult::NoChannelActive);
    // A as X with four sensors: Y1..Y3 shown, Y4 hidden with measurand 0.
    SMeasureSettings four = WithRows({0, 1, 2, 3});
    SAxisContext ctx4{4, 4};
    AssignAxesTimeBased(four, ctx4, 0);
    // Time leaves the X axis when A takes it. Unlike the gap above, the place A had on Y1 is
    // closed: B, C and D move up to Y1, Y2 and Y3.
    SetAxisMeasurand(four, ctx4, 0, 2);
    EXPECT_EQ(Measurands(four), (std::array<int, 7>{2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(four.sAxis[3].bShown, 1);
    EXPECT_EQ(four.sAxis[4].bShown, 0);
}

// Axes kept from an earlier connection stay only where the sensors' axes can show them: Y1 kept at
// sensor 2 (a single sensor's "Y1 shows B") returns to sensor 1; a Y axis switched off stays off;
// no combo is left without a selection.
TEST(MeasureRulesAxes, SeveralSensorsKeepOnlyMeasurandsTheAxesOffer)
{
    SMeasureSettings r = WithRows({0, 1});
    r.sAxis[0].iMeasurand = 1;
    r.sAxis[1].iMeasurand = 3;
    r.sAxis[2].iMeasurand = 0;
    SAxisContext ctx{2, 2};
    // Asks the next assignment to start from the measurands already in the record instead of a
    // fresh layout.
    ctx.bKeepAxesOnce = true;
    ASSERT_EQ(AssignAxesTimeBased(r, ctx, 0), EAxisResult::Done);
    // Y1 goes from 3 to 2, because it cannot show the channel of sensor 2, and Y2 remains 0
    // although channel B is active.
    EXPECT_EQ(Measurands(r), (std::array<int, 7>{1, 2, 0, 0, 0, 0, 0}));
    // The current measurand of X, Y1 and Y2 must be among the offers of that same axis.
    for (int k = 0; k <= 2; ++k)
        EXPECT_NE(r.sAxis[static_cast<std::size_t>(k)]
                      .abAllowed[static_cast<std::size_t>(r.sAxis[static_cast<std::size_t>(k)].iMeasurand)],
                  0)
            << "axis " << k;
    // The assignment uses the request up, so a later one does not keep the axes again unless it is
    // asked to.
    EXPECT_FALSE(ctx.bKeepAxesOnce);
}

TEST(MeasureRulesAxes, FindAxisOfChannelSearchesOnlyTheSensorsAxes)
{
    SMeasureSettings r;
    r.sAxis[3].iMeasurand = 2; // channel A on Y3
    r.sAxis[5].iMeasurand = 3; // channel B on Y5
    // The arguments after the record are the number of sensors and the channel, where channel 0 is
    // measurand 2. One sensor has only Y1 and Y2, so A on Y3 is not found; with two sensors Y3 is
    // searched as well. Y5 is out of reach even with four.
    EXPECT_EQ(FindAxisOfChannel(r, 1, 0), -1);
    EXPECT_EQ(FindAxisOfChannel(r, 2, 0), 3);
    EXPECT_EQ(FindAxisOfChannel(r, 4, 1), -1);
    r.sAxis[2].iMeasurand = 3;
    EXPECT_EQ(FindAxisOfChannel(r, 1, 1), 2);
}

TEST(MeasureRulesChannels, SelectionHandedToTheFrame)
{
    struct Row
    {
        const char* name;
        std::initializer_list<int> rows;
        // The measurand on Y1. With both channels of one sensor in use it decides which of them
        // comes first.
        int ySensor1;
        int nSensors;
        EChannelSelection sel;
        std::array<bool, 6> shown;
    };
    const Row rows[] = {
        {"A only", {0}, 2, 1, EChannelSelection::OnlyA, {true, false, false, false, false, false}},
        {"B only", {1}, 3, 1, EChannelSelection::OnlyB, {false, true, false, false, false, false}},
        {"A and B", {0, 1}, 2, 1, EChannelSelection::AAndB, {true, true, false, false, false, false}},
        {"B on Y1",
         {0, 1},
         3,
         1,
         EChannelSelection::AAndBWithBFirst,
         {true, true, false, false, false, false}},
        {"several", {0, 2, 4}, 2, 3, EChannelSelection::None, {true, false, true, false, true, false}},
    };
    for (const Row& c : rows)
    {
        SCOPED_TRACE(c.name);
        SMeasureSettings r = WithRows(c.rows);
        r.sAxis[1].iMeasurand = c.ySensor1;
        const SFrameChannels out = ApplyChannelsToFrame(r, c.nSensors);
        // Only a single sensor hands over a selection. With several, the shown flags alone carry
        // the result, so the selection in the table is not compared for them.
        EXPECT_EQ(out.bSetSelection, c.nSensors == 1);
        if (c.nSensors == 1)
        {
            EXPECT_EQ(out.eSelection, c.sel);
        }
        EXPECT_EQ(out.abShown, c.shown);
    }
}

TEST(MeasureRulesChannels, UnitComboWithUserSlotAndDefaults)
{
    const std::vector<QString> units{"Nm", "kNm", "my", "x"};
    // Two entries carry the id -6. With a last argument of 0.0 neither is offered; with 1.5 the
    // first of them appears in brackets and keeps its index in the unit list, 2, as its slot. The
    // second one, "x", is not listed.
    const std::vector<int> ids{1, 2, -6, -6};
    auto items = UnitComboItems(units, ids, 2, 0.0);
    ASSERT_EQ(items.size(), 2u);
    items = UnitComboItems(units, ids, 2, 1.5);
    // The element with index 2 is read next, so a shorter list has to end the test here.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].strText, QStringLiteral("[my]"));
    EXPECT_EQ(items[2].iSlot, 2);

    SMeasureSettings r = WithRows({0, 1, 3});
    ResetMeasureDefaults(r);
    // Three rows were active before the reset, so it also switches channels off and leaves one.
    EXPECT_EQ(CountActiveChannels(r), 1);
    EXPECT_EQ(r.sChannel[4].bCheckEnabled, 1);
    EXPECT_EQ(r.iDurationUnitId, 5190);
    EXPECT_DOUBLE_EQ(r.dMeasureDuration, 1.0);
    EXPECT_DOUBLE_EQ(r.dNumberOfMeasurements, 1.0);
    EXPECT_EQ(r.iNumberOfSeries, 1);
}

TEST(MeasureRulesTriggers, SourcesSetTheirFields)
{
    SMeasureSettings r;
    r.iDurationUnitId = 5191;
    r.dSampleInterval = 0.5;
    r.iTrigStopSource = 7;
    UpdateStopSourceFields(r, 1);
    EXPECT_EQ(r.bTrigStopByDuration, 1);
    // The duration is kept in seconds: 60 s at one sample every 0.5 s makes the 120 measurements
    // expected below.
    EXPECT_DOUBLE_EQ(r.dMeasureDuration, 60.0);
    EXPECT_DOUBLE_EQ(r.dNumberOfMeasurements, 120.0);
    r.iTrigStartDirection = 1;
    r.iTrigStartSource = 2;
    UpdateStartSourceFields(r, 1, 1000);
    EXPECT_EQ(r.iTrigStartDirection, 1); // channel B of one sensor keeps its direction
    // The same source with two sensors no longer means channel B of a single one, and the
    // direction goes back to 0.
    UpdateStartSourceFields(r, 2, 1000);
    EXPECT_EQ(r.iTrigStartDirection, 0);
    r.iTrigStartSource = 7;
    UpdateStartSourceFields(r, 1, 1000);
    // The record holds no start time ahead of now, 1000, so the start is set 15 s later.
    EXPECT_EQ(r.tTrigStartTime, 1015);
    EXPECT_EQ(StartTimeNotInPast(900, 1000), 1015);
    EXPECT_EQ(StartTimeNotInPast(1000, 1000), 1015); // now is not ahead either
    EXPECT_EQ(StartTimeNotInPast(1001, 1000), 1001);
    EXPECT_EQ(StartTimeNotInPast(2000, 1000), 2000);
}

TEST(MeasureRulesTriggers, EditsRewriteTheirOwnText)
{
    struct Row
    {
        const char* in;
        const char* out;
        double value;
    };
    // A leading zero is dropped, and a number outside 1 to 1000 is moved to the nearer end. Text
    // and value must agree after each edit.
    const Row series[] = {{"05", "5", 5}, {"1500", "1000", 1000}, {"0", "1", 1}, {"12", "12", 12}};
    for (const Row& c : series)
    {
        SCOPED_TRACE(c.in);
        const SEditResult res = SeriesEditChanged(QString::fromLatin1(c.in));
        EXPECT_EQ(res.strText, QString::fromLatin1(c.out));
        EXPECT_DOUBLE_EQ(res.dValue, c.value);
    }
    // Two channels share 40 million values, so one more than 20 million is cut back in the text as
    // well as in the value.
    SEditResult count = CountEditChanged(QStringLiteral("20000001"), 2);
    EXPECT_EQ(count.strText, QStringLiteral("20000000"));
    EXPECT_DOUBLE_EQ(count.dValue, 20000000.0);
    // No channel in use counts as one, which leaves the whole 40 million.
    count = CountEditChanged(QStringLiteral("50000000"), 0);
    EXPECT_EQ(count.strText, QStringLiteral("40000000"));
    SEditResult dur = DurationEditChanged(QStringLiteral("0"), 1, 1, 0.001, 1);
    EXPECT_EQ(dur.strText, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(dur.dValue, 1.0);
    // Four channels have 10 million values each, and at 0.0002 s that is 2000 s.
    dur = DurationEditChanged(QStringLiteral("3000"), 1, 4, 0.0002, 1);
    EXPECT_EQ(dur.strText, QStringLiteral("2000"));
    // The text stays in the chosen unit while the value is in seconds: 2 units of 60 s are 120.
    dur = DurationEditChanged(QStringLiteral("2"), 60, 1, 0.001, 1);
    EXPECT_DOUBLE_EQ(dur.dValue, 120.0);
}

TEST(MeasureRulesTriggers, ExpectedPointsAndCountTexts)
{
    // The language is global to the program. It is saved here and put back at the end, so that
    // tests running later find it unchanged.
    const int iOld = g_iLanguageOffset;
    SetLanguageOffset(LANG_GERMAN);
    SMeasureSettings r;
    r.iDurationUnitId = 5190;
    r.dSampleInterval = 0.001;
    r.dMeasureDuration = 2.0;
    EXPECT_EQ(ExpectedPointsText(r, 1, 1, 0), QStringLiteral("s (2000 Messpunkte)"));
    r.dMeasureDuration = 0.0;
    EXPECT_EQ(ExpectedPointsText(r, 1, 1, 0), QStringLiteral("s (0  Messpunkte)"));
    r.dSampleInterval = 0.0002;
    r.dMeasureDuration = 3000.0;
    // The 3000 s would give 15 million points per channel. The text shows the 10 million that four
    // channels may have, and only its beginning is compared.
    EXPECT_TRUE(ExpectedPointsText(r, 4, 1, 0).startsWith(QStringLiteral("s (10 Mio. Messpunkte")));
    r.dSampleInterval = 0.001;
    r.dNumberOfMeasurements = 2000;
    // 2000 points at 0.001 s are 2 s, written without decimals because they are whole; 1234 points
    // below need them.
    EXPECT_EQ(CountDurationText(r, 1, 1, 0, 2000), QStringLiteral("Messpunkte (2 s)"));
    r.dNumberOfMeasurements = 1234;
    EXPECT_EQ(CountDurationText(r, 1, 1, 0, 1234), QStringLiteral("Messpunkte (1,234 s)"));
    SetLanguageOffset(LANG_ENGLISH);
    // The argument that changes from 0 to 1000 goes with the English texts and brings the decimal
    // point in place of the comma.
    EXPECT_EQ(CountDurationText(r, 1, 1, 1000, 1234), LoadLangString(5193) + QStringLiteral(" (1.234 s)"));
    r.dNumberOfMeasurements = 20000000;
    // 20 million is the full share of each of two channels, and at this count the text also
    // contains string 5435.
    EXPECT_TRUE(CountDurationText(r, 2, 1, 1000, 20000000).contains(LoadLangString(5435)));
    SetLanguageOffset(iOld);
}

TEST(MeasureRulesLimits, ConditionsAndPeakRule)
{
    // Four empty texts set no condition. Filling the first and the last gives 3, so both bits are
    // set.
    EXPECT_EQ(LimitConditions("", "", "", ""), 0);
    EXPECT_EQ(LimitConditions("1", "", "", "2"), 3);
    // Being off is not a matter of equal arguments: 2 with 1 is off, while 2 with 2 is not.
    EXPECT_TRUE(IsLimitConditionOff(0, 0));
    EXPECT_FALSE(IsLimitConditionOff(2, 0));
    EXPECT_TRUE(IsLimitConditionOff(2, 1));
    EXPECT_FALSE(IsLimitConditionOff(2, 2));
    EXPECT_TRUE(IsLimitConditionOff(3, 3));
    // Each peak is ten times the maximum of the same channel, so a result shows which of the two
    // arrays it was taken from.
    const std::array<double, 6> max{1, 2, 3, 4, 5, 6};
    const std::array<double, 6> peak{10, 20, 30, 40, 50, 60};
    EXPECT_DOUBLE_EQ(ValuesForLimits(max, peak, 2, 0, 1)[1], 20.0);
    EXPECT_DOUBLE_EQ(ValuesForLimits(max, peak, 2, 1, 1)[1], 2.0);
    EXPECT_DOUBLE_EQ(ValuesForLimits(max, peak, 3, 0, 1)[2], 3.0);
    EXPECT_DOUBLE_EQ(ValuesForLimits(max, peak, 3, 0, 3)[2], 30.0);
}

TEST(MeasureRulesPrograms, ProgramPathChecks)
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("stop.sh"));
    QFile f(strFile);
    // Opening the file for writing creates it. It stays empty and is not made executable, and Run
    // is still expected: the check asks for a file at the path and does not look into it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The text "n.a." stands for no program, just like an empty path.
    EXPECT_EQ(CheckProgramPath(QStringLiteral("n.a.")), EProgramCheck::None);
    EXPECT_EQ(CheckProgramPath(QString()), EProgramCheck::None);
    EXPECT_EQ(CheckProgramPath(strFile), EProgramCheck::Run);
    EXPECT_EQ(CheckProgramPath(dir.filePath(QStringLiteral("gone"))), EProgramCheck::Missing);
    // A folder is not a program.
    EXPECT_EQ(CheckProgramPath(dir.path()), EProgramCheck::Missing);
    // No such file exists, yet the result is not Missing, so the length is judged first.
    EXPECT_EQ(CheckProgramPath(QString(1024, QLatin1Char('a'))), EProgramCheck::TooLong);
}

TEST(MeasureRulesScaling, TargetDisplayAndFactor)
{
    struct Row
    {
        double t;
        const char* text;
    };
    // At most five significant digits remain and the rest is cut, not rounded: 123.456789 gives
    // 123.45. A value just below the next step is lifted onto it, so 1.234999 gives 1.235 and
    // 0.99999 gives 1. Trailing zeros after the decimal point are dropped.
    const Row rows[] = {{0.99999, "1"},       {9.99999, "10"}, {1.234999, "1.235"}, {123.456789, "123.45"},
                        {1234567, "1234500"}, {0.0, "0"},      {2.5, "2.5"},        {100, "100"}};
    for (const Row& c : rows)
    {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(FormatScaleValue(c.t), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(ComputeScaleFactor(0.0, 1, 100, 1000, 1).eCheck, EScaleCheck::ReferenceNotPositive);
    EXPECT_EQ(ComputeScaleFactor(-5, 1, 100, 1000, 1).eCheck, EScaleCheck::ReferenceNotPositive);
    // Either of the two full scales being zero is enough to refuse the factor.
    EXPECT_EQ(ComputeScaleFactor(10, 1, 0, 1000, 1).eCheck, EScaleCheck::NoFullScale);
    EXPECT_EQ(ComputeScaleFactor(10, 1, 100, 0, 1).eCheck, EScaleCheck::NoFullScale);
    // 1e308 times 1e10 is beyond the range of a double, and such a result is refused instead of
    // being handed on as infinity.
    EXPECT_EQ(ComputeScaleFactor(10, 1e308, 100, 1000, 1e10).eCheck, EScaleCheck::NoFullScale);
    const SScaleResult ok = ComputeScaleFactor(100, 50, 100, 1000, 2);
    EXPECT_EQ(ok.eCheck, EScaleCheck::Ok);
    EXPECT_DOUBLE_EQ(ok.dFactor, 1.0);
}
