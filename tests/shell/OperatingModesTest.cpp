/*
 * Checks the frame's rules that need no window: the order of the operating modes, which mode and
 * language are restored, and the texts for date, time, clock and status. The mode, date and clock
 * functions get all they need as arguments, so their tests are plain ones. The status texts follow
 * the current language offset instead, so those tests use a fixture that sets it back.
 */
#include "base/LangStrings.h"
#include "frame/OperatingModes.h"
#include "frame/StatusTexts.h"

#include <gtest/gtest.h>

namespace
{

// Resets the language in TearDown, which runs even after a failed assertion, so a test may switch
// it freely.
class LanguageScope : public ::testing::Test
{
protected:
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }
};

TEST(OperatingModes, CtrlTabCycleSkipsStartPageAndDiagnostic)
{
    struct SCase
    {
        int iFrom;
        int iNext;
        int iPrev;
    };
    // The cycle runs 133, 202, 135, 136, 137, 138 and back to 133. Modes outside it, such as 131,
    // 139 or 4711, lead to 133 in both directions.
    const SCase cases[] = {
        {133, 202, 138}, {202, 135, 133}, {135, 136, 202}, {136, 137, 135}, {137, 138, 136},
        {138, 133, 137}, {131, 133, 133}, {139, 133, 133}, {0, 133, 133},   {4711, 133, 133},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(NextOperatingMode(c.iFrom), c.iNext) << c.iFrom;
        EXPECT_EQ(PrevOperatingMode(c.iFrom), c.iPrev) << c.iFrom;
    }
}

TEST(OperatingModes, PageSlotsAndTheModeShownAgain)
{
    const int aiModes[] = {131, 133, 202, 135, 136, 137, 138, 139};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ModePageSlot(aiModes[i]), 7 + i);
    // 134 is a gap in the mode numbers and has no page.
    EXPECT_EQ(ModePageSlot(134), -1);
    EXPECT_FALSE(IsOperatingMode(0));

    // A stored 0 shows the measure configuration, an unknown id the start page.
    EXPECT_EQ(ModeToShowAgain(0), 135);
    // A negative value counts as 0 here, not as an unknown id.
    EXPECT_EQ(ModeToShowAgain(-7), 135);
    EXPECT_EQ(ModeToShowAgain(134), 131);
    EXPECT_EQ(ModeToShowAgain(202), 202);
}

TEST(OperatingModes, OnlyGermanEnglishAndFrenchAreKept)
{
    // Offsets must match exactly; whatever is not kept, 3000 and 4000 included, becomes 1000.
    const std::pair<int, int> cases[] = {{0, 0}, {1000, 1000}, {2000, 2000}, {3000, 1000}, {4000, 1000}, {-1, 1000}, {999, 1000}};
    for (const auto& [iIn, iOut] : cases)
        EXPECT_EQ(StorableLanguageOffset(iIn), iOut) << iIn;
}

TEST(FrameTexts, DateAndTimeTextsPerLanguage)
{
    EXPECT_EQ(FormatFrameDate(5, 3, 2026, 0), " 05.03.2026 ");
    // The arguments are day, month, year; only the English text puts the month first.
    EXPECT_EQ(FormatFrameDate(5, 3, 2026, 1000), " 03/05/2026 ");
    EXPECT_EQ(FormatFrameDate(5, 3, 2026, 2000), " 05.03.2026 ");
    // 3000 is the last year that gives a date; 3001 below gives "n.a.".
    EXPECT_EQ(FormatFrameDate(31, 12, 3000, 0), " 31.12.3000 ");
    EXPECT_EQ(FormatFrameDate(0, 3, 2026, 0), "n.a.");
    EXPECT_EQ(FormatFrameDate(1, 13, 2026, 0), "n.a.");
    EXPECT_EQ(FormatFrameDate(1, 1, 1969, 1000), "n.a.");
    EXPECT_EQ(FormatFrameDate(1, 1, 3001, 1000), "n.a.");

    // 3723 s = 1 * 3600 + 2 * 60 + 3.
    EXPECT_EQ(FormatFrameTime(3723, 0), " 01:02:03");
    EXPECT_EQ(FormatFrameTime(3723, 2000), " 01.02.03");
    EXPECT_EQ(FormatFrameTime(25 * 3600 + 5, 1000), " 01:00:05"); // hours modulo 24
}

TEST(FrameTexts, ClockPaneShowsNoonAsPmAndMidnightAsTwelveAm)
{
    struct SCase
    {
        int iHour;
        int iMinute;
        int iLanguage;
        const char* pszText;
    };
    // On the English 12-hour clock hour 0 shows as 12 AM and 13 as 01 PM. The blank after the time
    // for 4000 is part of the text.
    const SCase cases[] = {
        {14, 5, 0, " 14:05 Uhr"},   {9, 7, 0, " 09:07 Uhr"},  {12, 0, 1000, " 12:00 PM"}, {12, 30, 1000, " 12:30 PM"},
        {0, 30, 1000, " 12:30 AM"}, {13, 5, 1000, " 01:05 PM"}, {11, 59, 1000, " 11:59 AM"}, {23, 59, 1000, " 11:59 PM"},
        {14, 5, 2000, " 14.05"},    {14, 5, 3000, " 14:05"},  {14, 5, 4000, " 14:05 "},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FormatClockPane(c.iHour, c.iMinute, c.iLanguage), QString::fromUtf8(c.pszText))
            << c.iHour << ":" << c.iMinute << " language " << c.iLanguage;
}

TEST_F(LanguageScope, StatusTextsAreBuiltAsData)
{
    SetLanguageOffset(LANG_GERMAN);
    EXPECT_EQ(StatusMessageText(STATUS_SENSOR_DISCONNECTED, {}), "Sensor getrennt");
    EXPECT_EQ(StatusMessageText(4711, {}), "n.a. unbekannte Status Nachricht");

    SCsvProgress progress;
    progress.dPercent = 5.0;
    // The percentage is padded to two places, so 5 has two blanks before it and 100 only one.
    // Without a valid rate the rate part is left out.
    EXPECT_EQ(StatusMessageText(STATUS_CSV_PROGRESS, progress), "Bitte warten... (Speicherfortschritt:  5 %)");

    progress.bRateValid = true;
    progress.dRateKBytesPerSecond = 499.0;
    EXPECT_EQ(StatusMessageText(STATUS_CSV_PROGRESS, progress),
              "Bitte warten... (Speicherfortschritt:  5 %  Rate: 499 KB/s)");
    // The unit changes between 499 and 500 KB/s, and from there the rate has one decimal.
    progress.dRateKBytesPerSecond = 500.0;
    EXPECT_EQ(StatusMessageText(STATUS_CSV_PROGRESS, progress),
              "Bitte warten... (Speicherfortschritt:  5 %  Rate: 0,5 MB/s)");

    SetLanguageOffset(LANG_ENGLISH);
    EXPECT_EQ(StatusMessageText(STATUS_CSV_PROGRESS, progress), "Please wait... (Saving progress:  5 %  Rate: 0.5 MB/s)");
}

TEST_F(LanguageScope, AHugeRateStillGivesABoundedText)
{
    SetLanguageOffset(LANG_GERMAN);
    SCsvProgress progress;
    progress.dPercent = 100.0;
    progress.bRateValid = true;
    progress.dRateKBytesPerSecond = 1e300; // far above any real rate: still a bounded text
    const QString strText = StatusMessageText(STATUS_CSV_PROGRESS, progress);
    // Only the two ends are compared; the closing bracket shows that the long number did not cut
    // off the rest.
    EXPECT_TRUE(strText.startsWith("Bitte warten... (Speicherfortschritt: 100 %  Rate: "));
    EXPECT_TRUE(strText.endsWith(" MB/s)"));
}

} // namespace
