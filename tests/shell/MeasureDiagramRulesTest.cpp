// The measure-and-diagram page's rules as tables: button patterns per run state, the blinking
// trigger LED, the dead bands of the trigger thresholds, the point limit of an armed trigger, the
// maximum measuring times offered, and the link state names of the receive trace.

#include "measure/MeasureDiagramRules.h"
#include "base/LangStrings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
// Each row names a run state and the pattern that was showing before it, because some flags of the
// new pattern are derived from the old one rather than fixed by the state.
TEST(MeasureDiagramRules, ButtonPatternsPerRunState)
{
    // Start, Stop, single shot, Trigger, control, angle zero.
    const SRunButtons kAngleOn{0, 0, 0, 0, 0, 1};
    // This is the result of arming from {1, 0, 1, 1, 0, 0}: single shot goes off and the control
    // flag flips from 0 to 1. The row before it starts with control at 1 and ends with 0, so the
    // two rows together pin the toggle.
    const SRunButtons kArmedWithControl{1, 0, 0, 1, 1, 0};
    struct SCase
    {
        const char* pszName;
        ERunButtons eState;
        // Ready takes the angle flag over from here, armed inverts the control flag, and ending
        // keeps Start and single shot while it switches Stop, Trigger and control off. An empty
        // pattern means all six flags are 0.
        SRunButtons previous;
        // A series start takes the Start button away in the ready and armed states; the other
        // flags follow the usual rule.
        bool bSeries;
        // While values are being recorded, polling leaves the control button on: {0, 1, 0, 0, 0,
        // 0} becomes {0, 1, 0, 0, 1, 0} in a free run.
        bool bPolled;
        SRunButtons expected;
    };
    const SCase cases[] = {
        {"no sensor turns the angle button off",
         ERunButtons::NoSensor,
         kAngleOn,
         false,
         false,
         {0, 0, 0, 0, 0, 0}},
        {"ready", ERunButtons::Ready, kAngleOn, false, false, {1, 0, 1, 1, 1, 1}},
        {"ready with a series start", ERunButtons::Ready, {}, true, false, {0, 0, 1, 1, 1, 0}},
        {"free run streaming", ERunButtons::FreeRun, kAngleOn, false, false, {0, 1, 0, 0, 0, 0}},
        {"free run polled", ERunButtons::FreeRun, kAngleOn, false, true, {0, 1, 0, 0, 1, 0}},
        {"armed turns control off", ERunButtons::Armed, {1, 0, 1, 1, 1, 0}, false, false, {1, 0, 0, 1, 0, 0}},
        {"armed turns control on", ERunButtons::Armed, {1, 0, 1, 1, 0, 0}, false, false, kArmedWithControl},
        {"armed series start", ERunButtons::Armed, {}, true, false, {0, 0, 0, 1, 1, 0}},
        {"triggered recording streaming",
         ERunButtons::TriggeredRecording,
         {},
         false,
         false,
         {0, 1, 0, 1, 0, 0}},
        {"triggered recording polled", ERunButtons::TriggeredRecording, {}, false, true, {0, 1, 0, 1, 1, 0}},
        {"ending keeps start and single shot",
         ERunButtons::Ending,
         {1, 1, 1, 1, 1, 0},
         false,
         false,
         {1, 0, 1, 0, 0, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(RunButtonsOf(c.eState, c.previous, c.bSeries, c.bPolled), c.expected);
    }
}

TEST(MeasureDiagramRules, TriggerLedBlinksBetweenItsTwoPhases)
{
    const int kPhases[][2] = {{0, 2}, {2, 0}, {1, 1}, {3, 1}, {-1, 1}};
    for (const auto& p : kPhases)
        EXPECT_EQ(NextTriggerLedPhase(p[0]), p[1]) << p[0];
    // Armed: 1 and 2 show as they are, anything else as the second phase; not armed: off.
    EXPECT_EQ(ShownTriggerLed(true, 1), 1);
    EXPECT_EQ(ShownTriggerLed(true, 2), 2);
    EXPECT_EQ(ShownTriggerLed(true, 0), 2);
    // Not being armed overrides the phase: phase 1 is shown as 1 while armed but gives 0 here.
    EXPECT_EQ(ShownTriggerLed(false, 1), 0);
}

TEST(MeasureDiagramRules, TriggerDeadBands)
{
    // Builds the common baseline, so that each variant below changes only the facts it is about.
    // The full scale is 50 N·m x 100 = 5000 cN·m, and the plain band expected for it is 50.
    auto input = [](int iSource, bool bStop)
    {
        SDeadBandInput in;
        in.iSource = iSource;
        in.bStop = bStop;
        in.dUnitFactor = 100.0; // cN·m per N·m
        in.dFullScale = -50.0;  // N·m; the sign does not count
        // With 25000 digits the band stays unscaled. Fewer digits widen it in proportion: 12500
        // digits give 50 x 25000 / 12500 = 100.
        in.iFullScaleDigits = 25000;
        return in;
    };
    struct SCase
    {
        const char* pszName;
        SDeadBandInput in;
        double dExpected;
    };
    // In the ADU unit the expected band no longer depends on the full scale: it is 300.1 for a
    // start and 300.2 for a stop, so bStop matters here.
    SDeadBandInput adu = input(1, false);
    adu.bAduUnit = true;
    SDeadBandInput aduStop = input(3, true);
    aduStop.bAduUnit = true;
    SDeadBandInput fewDigits = input(1, false);
    fewDigits.iFullScaleDigits = 12500; // twice the full scale in nominal digits
    SDeadBandInput noDigits = input(1, false);
    // Zero digits cannot serve as a divisor, so the expected band is the unscaled 50.
    noDigits.iFullScaleDigits = 0;
    SDeadBandInput power = input(5, false);
    SDeadBandInput speedD = input(4, false);
    speedD.bP2Possible = true;
    // Copied after bP2Possible was set, so this variant differs from the speed case by the angle
    // flag alone; the band drops from 20 to 1.
    SDeadBandInput angleD = speedD;
    angleD.bP2Angle = true;
    // With several sensors, source 2 no longer uses the full scale. The three variants build on
    // each other: no P1 gives 0.5, P1 possible gives 20, and P1 in angle mode gives 1. Changing
    // one of them also changes the copies made after it.
    SDeadBandInput severalB = input(2, false);
    severalB.nSensors = 2;
    SDeadBandInput severalBSpeed = severalB;
    severalBSpeed.bP1Possible = true;
    SDeadBandInput severalBAngle = severalBSpeed;
    severalBAngle.bP1Angle = true;
    // With one sensor, source 2 gets the same band of 50 as channel A, unless the digital input
    // flag brings it down to 0.
    SDeadBandInput oneB = input(2, false);
    SDeadBandInput oneBDigital = oneB;
    oneBDigital.bPxaDigitalInput = true;
    SDeadBandInput oneBAdu = input(2, true);
    oneBAdu.bAduUnit = true;
    const SCase cases[] = {
        {"channel A: a quarter percent of full scale in its unit", input(1, false), 50.0},
        {"ADU start", adu, 300.1},
        {"ADU stop", aduStop, 300.2},
        {"fewer digits widen the band", fewDigits, 100.0},
        {"no digits known", noDigits, 50.0},
        {"power", power, 0.5},
        {"speed of P2", speedD, 20.0},
        {"angle of P2", angleD, 1.0},
        {"B of several sensors without P1", severalB, 0.5},
        {"B of several sensors, speed", severalBSpeed, 20.0},
        {"B of several sensors, angle", severalBAngle, 1.0},
        {"B of one sensor", oneB, 50.0},
        {"B of an amplifier's digital input", oneBDigital, 0.0},
        {"B of one sensor in ADU", oneBAdu, 300.2},
        {"start by the button", input(0, false), NO_DEAD_BAND},
        {"start by time", input(7, false), NO_DEAD_BAND},
        {"stop by count", input(8, true), NO_DEAD_BAND},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The bands come out of floating-point arithmetic, so the comparison allows a few units in
        // the last place instead of asking for identical bits.
        EXPECT_DOUBLE_EQ(TriggerDeadBand(c.in), c.dExpected);
    }
}

// The arguments are stop source, duration, count and interval. Source 7 plans by the duration,
// source 8 by count times interval: 2500 x 0.001 = 2.5 s, which goes up to 3.
TEST(MeasureDiagramRules, PlannedTimeAndPointLimitOfTimedAndCountedStops)
{
    EXPECT_EQ(PlannedSeconds(7, 2.5, 0.0, 0.001), 3);
    EXPECT_EQ(PlannedSeconds(8, 0.0, 2500.0, 0.001), 3);
    EXPECT_EQ(PlannedSeconds(8, 0.0, 2000.0, 0.001), 2);
    // A stop by any other source has no time known in advance, which is reported as -1 and not as
    // 0.
    EXPECT_EQ(PlannedSeconds(1, 5.0, 5.0, 1.0), -1);
    // Any part of a second counts as a whole one, not only from a half on.
    EXPECT_EQ(PlannedSeconds(7, 2.2, 0.0, 0.001), 3);
    EXPECT_EQ(PlannedSeconds(8, 0.0, 2200.0, 0.001), 3);
    // Converting a double beyond the range of int is undefined in C++, so the value has to be
    // limited before the cast.
    EXPECT_EQ(PlannedSeconds(7, 3355238922.0, 0.0, 0.001), INT_MAX);
    EXPECT_EQ(PlannedSeconds(7, std::nan(""), 0.0, 0.001), 0);
    EXPECT_EQ(PlannedSeconds(8, 0.0, std::nan(""), 0.001), 0);
    EXPECT_EQ(PlannedSeconds(8, 0.0, HUGE_VAL, 0.0), 0) << "infinity times a zero interval";

    struct SCase
    {
        int iStop;
        // The count decides for stop source 8. Source 7 reads it only when the interval is 0, as
        // in the row where a count of 7 gives 8 points.
        double dCount, dDuration, dInterval;
        SPointLimit expected;
    };
    // A timed stop gets its intervals rounded up plus one more point: 2.0 / 0.001 gives 2001, and
    // 0.25 / 0.1 = 2.5 goes up to 3 and then to 4. With 2147483.647 s the quotient is already at
    // INT_MAX, so the added point must not overflow. A negative or unreadable duration counts as
    // no intervals and leaves that one point.
    const SCase cases[] = {
        {8, 300.0, 0.0, 0.001, {true, 300}},
        {7, 0.0, 2.0, 0.001, {true, 2001}},
        {7, 0.0, 0.25, 0.1, {true, 4}},
        {7, 7.0, 1.0, 0.0, {true, 8}}, // no interval: the count the settings hold
        {0, 300.0, 2.0, 0.001, {false, 0}},
        {3, 300.0, 2.0, 0.001, {false, 0}},
        // Values beyond int (a sensor's stored stop taken as it is) stay the largest limit, never
        // a negative one that records nothing.
        {8, 4294967294.0, 0.0, 0.001, {true, INT_MAX}},
        {7, 0.0, 3355238922.0, 0.001, {true, INT_MAX}},
        {7, 0.0, 2147483.647, 0.001, {true, INT_MAX}},
        // Not a number (a duration over no interval, an unreadable count): no points, never a
        // cast of NaN into an int.
        {8, std::nan(""), 0.0, 0.001, {true, 0}},
        {7, 0.0, std::nan(""), 0.001, {true, 1}},
        {7, std::nan(""), 1.0, 0.0, {true, 1}},
        {7, 0.0, -5.0, 0.001, {true, 1}},
    };
    for (const SCase& c : cases)
    {
        // Count comes before duration here, while PlannedSeconds takes the duration first. Both
        // are doubles, so the compiler does not notice a swap.
        const SPointLimit limit = ArmedPointLimit(c.iStop, c.dCount, c.dDuration, c.dInterval);
        EXPECT_EQ(limit.bSet, c.expected.bSet) << c.iStop << " " << c.dDuration;
        EXPECT_EQ(limit.nCount, c.expected.nCount) << c.iStop << " " << c.dDuration;
    }
}

TEST(MeasureDiagramRules, ChoiceRoundingTable)
{
    // Pairs of minutes and the choice they become. Values go down to the next step, never up, with
    // 0 raised to 1 as the one exception: 119 becomes 60, and 479 becomes 420, seven whole hours.
    // The last step is 43200 minutes, which is 30 days.
    const int kRounding[][2] = {
        {0, 1},         {7, 7},         {8, 8},        {9, 8},         {11, 10},       {12, 12},
        {14, 12},       {15, 15},       {19, 15},      {41, 40},       {59, 50},       {61, 60},
        {119, 60},      {479, 420},     {500, 480},    {700, 600},     {800, 720},     {1000, 960},
        {1300, 1200},   {1500, 1440},   {3000, 2880},  {11600, 11520}, {20000, 14400}, {30000, 28800},
        {40000, 36000}, {50000, 43200}, {90000, 43200}};
    for (const auto& r : kRounding)
        EXPECT_EQ(RoundChoiceMinutes(r[0]), r[1]) << r[0];
}

// The language offset is global state, so it is put back to 0 on both sides of each test;
// otherwise the rewording test's 1000 would carry over into whatever runs next.
class DurationChoiceTexts : public ::testing::Test
{
protected:
    void SetUp() override { SetLanguageOffset(0); }
    void TearDown() override { SetLanguageOffset(0); }
};

TEST_F(DurationChoiceTexts, OneChannelAtOneThousandPerSecond)
{
    const std::vector<SDurationChoice> choices = DurationChoices(1, 0.001);
    // This has to be an ASSERT, because the loop below indexes five entries and must not run on a
    // shorter list.
    ASSERT_EQ(choices.size(), 5u);
    const int kMinutes[] = {640, 320, 160, 80, 40};
    // Hours are cut to whole ones: 320 minutes are 5 h 20 min and read as 5 hours, 80 minutes read
    // as 1 hour.
    const char* kTexts[] = {"10 Stunden", "5 Stunden", "2 Stunden", "1 Stunde", "40 min"};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(choices[i].iMinutes, kMinutes[i]);
        // A value every 0.001 s makes 60000 points a minute. The points cover the full minutes of
        // the entry, not the whole hours its text shows.
        EXPECT_EQ(choices[i].uPoints, static_cast<unsigned>(kMinutes[i]) * 60000u);
        EXPECT_EQ(DurationChoiceText(choices[i].iMinutes).trimmed(), QString::fromUtf8(kTexts[i]));
    }
    EXPECT_EQ(choices[0].uPoints, 38400000u);
    // The untrimmed texts pin the padding: two leading spaces before a two-digit number, four
    // before a single digit.
    EXPECT_EQ(DurationChoiceText(640), QStringLiteral("  10 Stunden"));
    EXPECT_EQ(DurationChoiceText(40), QStringLiteral("  40 min"));
    EXPECT_EQ(DurationChoiceText(8), QStringLiteral("    8 min"));
    // The 160-minute entry stands for whole hours only.
    EXPECT_DOUBLE_EQ(ChoiceSeconds(160), 7200.0);
    // 640 minutes are 10 h 40 min, and the 40 minutes are dropped to match the text. From days on,
    // the remainder of a day goes the same way: 2980 minutes count as 2880.
    EXPECT_DOUBLE_EQ(ChoiceSeconds(640), 36000.0);
    EXPECT_DOUBLE_EQ(ChoiceSeconds(2880 + 100), 2880 * 60.0);
}

TEST_F(DurationChoiceTexts, ChannelsShareTheBudgetAndSlowRatesOfferOneEntry)
{
    // Four channels: a quarter of the time each (41 min / 4 = 10 min, rounded to 10).
    const std::vector<SDurationChoice> four = DurationChoices(4, 0.001);
    ASSERT_EQ(four.size(), 5u);
    EXPECT_EQ(four.back().iMinutes, 10);
    // The longest choice shrinks like the shortest: 640 / 4 = 160 minutes.
    EXPECT_EQ(four.front().iMinutes, 160);
    // No channel counts as one; a broken interval counts as a second.
    EXPECT_EQ(DurationChoices(0, 0.001).front().iMinutes, DurationChoices(1, 0.001).front().iMinutes);
    EXPECT_FALSE(DurationChoices(1, 0.0).empty());
    // One value an hour: the longest choices are capped at 30 days, so each still holds values.
    const std::vector<SDurationChoice> hourly = DurationChoices(1, 3600.0);
    ASSERT_EQ(hourly.size(), 5u);
    EXPECT_EQ(hourly.back().iMinutes, 43200);
    // 43200 minutes are 720 hours, hence 720 points at one value an hour.
    EXPECT_EQ(hourly.back().uPoints, 720u);
    // An entry with fewer than ten values ends the list.
    const std::vector<SDurationChoice> sparse = DurationChoices(1, 1.0e9);
    // Even 30 days are far shorter than an interval of 1.0e9 seconds, yet the list keeps its first
    // entry and does not come back empty.
    ASSERT_EQ(sparse.size(), 1u);
    EXPECT_LT(sparse[0].uPoints, 10u);
}

// The text to be reworded may be in a different language from the one now set, so the unit has to
// be recognised across languages.
TEST_F(DurationChoiceTexts, RewordingFollowsTheLanguageAndRefusesWhatItCannotRead)
{
    SetLanguageOffset(1000);
    struct SCase
    {
        const char* pszIn;
        const char* pszOut; // nullptr: refused
    };
    // The number is set right-aligned in three characters, whatever padding came in, and it
    // selects singular or plural. Refused are a number that is not whole, a unit that is not known
    // and a text without a number.
    const SCase cases[] = {
        {"  10 Stunden", " 10 hours"}, {"   1 Stunde", "  1 hour"}, {"   40 min", " 40 min"},
        {"   2 Tage", "  2 days"},     {"   1 jour", "  1 day"},    {"  5 horas", "  5 hours"},
        {" 1,5 Stunden", nullptr},     {"  3 Wochen", nullptr},     {"Stunden", nullptr},
    };
    for (const SCase& c : cases)
    {
        QString strOut;
        const bool bOk = RewordDurationChoice(QString::fromUtf8(c.pszIn), strOut);
        EXPECT_EQ(bOk, c.pszOut != nullptr) << c.pszIn;
        // After a refusal only the return value is checked; the output string is left open.
        if (c.pszOut != nullptr)
        {
            EXPECT_EQ(strOut, QString::fromUtf8(c.pszOut)) << c.pszIn;
        }
    }
}

// Progress runs from 0 to 1000. A total of 0 gives 0, small shares are cut off (5 of 38400000 is
// still 0), and more points than planned stay at 1000.
TEST(MeasureDiagramRules, StorageProgressNeverDividesByZero)
{
    EXPECT_EQ(StorageProgress(100, 0), 0);
    EXPECT_EQ(StorageProgress(0, 1000), 0);
    EXPECT_EQ(StorageProgress(5, 38400000), 0);
    EXPECT_EQ(StorageProgress(500, 1000), 500);
    EXPECT_EQ(StorageProgress(1000, 1000), 1000);
    EXPECT_EQ(StorageProgress(1500, 1000), 1000);
}

TEST(MeasureDiagramRules, LinkStateNames)
{
    // Numbers without a name get the default text with the number in it, including those in gaps
    // between named ones, such as 1002.
    const std::pair<int, const char*> kNames[] = {
        {1, "ZM_START_INIT"},
        {12, "ZM_TRIGGER_ACTIV"},
        {47, "ZM_CNFG_NEW_LOW_PASS_IS_SETTED"},
        {1000, "ZM_4xS_SET_234_TO_SLAVE"},
        {1001, "ZM_4xS_START_SSOSM"},
        {1003, "ZM_4xS_SINGLE_SHOT"},
        {25, "ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED"},
        {9, "default-Zweig here unkown ZM_.... == 9"},
        {51, "default-Zweig here unkown ZM_.... == 51"},
        {1002, "default-Zweig here unkown ZM_.... == 1002"},
        {-2, "default-Zweig here unkown ZM_.... == -2"},
        {0, "default-Zweig here unkown ZM_.... == 0"},
    };
    for (const auto& [iState, pszName] : kNames)
        EXPECT_EQ(ZmCommandName(iState), pszName) << iState;
    int nNamed = 0;
    // Counts the names that begin with ZM_; the default text begins differently and is not
    // counted. The total catches a name added or lost that the table above does not list.
    for (int i = -5; i < 1100; ++i)
        nNamed += ZmCommandName(i).rfind("ZM_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(nNamed, 45);
}

TEST(MeasureDiagramRules, MismatchCodeCarriesTheValueBeforeItsParenthesis)
{
    EXPECT_EQ(MismatchCodeText(QStringLiteral("01 (Typ)"), 5), QStringLiteral("01 (Typ5)"));
    EXPECT_EQ(MismatchCodeText(QStringLiteral("00 (Rev)"), 0), QStringLiteral("00 (Rev0)"));
    // There is room for one character only, so a value of two digits is shown as an asterisk.
    EXPECT_EQ(MismatchCodeText(QStringLiteral("01 (Typ)"), 12), QStringLiteral("01 (Typ*)"));
}
TEST(MeasureDiagramRules, OptionGroupsFollowThePowerChannels)
{
    using E = EOptionGroupCase;
    struct SCase
    {
        const char* pszName;
        SPowerChannelFacts facts; // possible, angle mode, on
        // The first member counts the possible channels in angle mode, the second the possible
        // channels that are on. With P1 on and P2 in angle mode, each of them is One. No row has a
        // possible channel that is both.
        SOptionGroupLayout expected;
    };
    const SCase kCases[] = {
        {"nothing possible", {{false, false}, {true, true}, {true, true}}, {E::None, E::None}},
        {"P1 in speed mode, on", {{true, false}, {false, false}, {true, false}}, {E::None, E::One}},
        {"P1 in angle mode", {{true, false}, {true, false}, {false, false}}, {E::One, E::None}},
        {"only P2 in angle mode", {{true, true}, {false, true}, {true, false}}, {E::One, E::One}},
        {"both in angle mode", {{true, true}, {true, true}, {false, false}}, {E::Two, E::None}},
        {"both on", {{true, true}, {false, false}, {true, true}}, {E::None, E::Two}},
        {"on but not possible", {{false, true}, {false, false}, {true, false}}, {E::None, E::None}},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(OptionGroupLayoutOf(c.facts), c.expected) << c.pszName;
}

TEST(MeasureDiagramRules, QuadEncoderWarningNamesTheEncoder)
{
    // Possible, zeroing supported, pulses code, in use. All four have to hold as given for a
    // warning, and each of the last four rows below changes exactly one of them.
    const SEncoderFacts kWarns{true, false, 20, true};
    struct SCase
    {
        const char* pszName;
        SEncoderFacts p1;
        SEncoderFacts p2;
        // P1 is reported as position 2 and P2 as position 4; 0 means there is nothing to warn
        // about.
        int iPosition;
    };
    const SCase kCases[] = {
        {"P1 warns", kWarns, {}, 2},
        {"both warn: the first is named", kWarns, kWarns, 2},
        {"only P2 warns", {}, kWarns, 4},
        {"zeroing supported", {true, true, 20, true}, {}, 0},
        {"other pulses code", {true, false, 3, true}, {}, 0},
        {"speed channel not in use", {true, false, 20, false}, {}, 0},
        {"power channel not possible", {false, false, 20, true}, {}, 0},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(QuadEncoderWarningPosition({c.p1, c.p2}), c.iPosition) << c.pszName;
}
} // namespace
