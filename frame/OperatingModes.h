#pragma once

#include <QString>

#include <cstdint>

// The operating modes of the main window. A mode's id is the dialog id of the page that shows it;
// the ids are stored in the settings ("ActivDisplayMenu"), so they keep their numbers.
enum class EOperatingMode : int
{
    None = 0,
    Backdrop = 131,
    SensorConnection = 133,
    SensorInformation = 202,
    MeasureConfiguration = 135,
    Documentation = 136,
    SensorCalibration = 137,
    MeasureAndDiagram = 138,
    Diagnostic = 139
};

constexpr int OPMODE_BACKDROP = 131;
constexpr int OPMODE_SENSOR_CONNECTION = 133;
constexpr int OPMODE_SENSOR_INFORMATION = 202;
constexpr int OPMODE_MEASURE_CONFIGURATION = 135;
constexpr int OPMODE_DOCUMENTATION = 136;
constexpr int OPMODE_SENSOR_CALIBRATION = 137;
constexpr int OPMODE_MEASURE_AND_DIAGRAM = 138;
constexpr int OPMODE_DIAGNOSTIC = 139;

// The languages the main window stores; Spanish is served by the text layer but never kept.
constexpr int LANG_OFFSET_GERMAN = 0;
constexpr int LANG_OFFSET_ENGLISH = 1000;
constexpr int LANG_OFFSET_FRENCH = 2000;
constexpr int LANG_OFFSET_SPANISH = 3000;

// True for the eight mode ids.
bool IsOperatingMode(int iMode);
// View-table slot of the mode's page (7..14); -1 for an id that is not a mode.
int ModePageSlot(int iMode);
// The Ctrl+Tab cycle over the six configuration and measuring modes; the start page and the
// diagnostic mode are never reached by it and continue at the connection page.
int NextOperatingMode(int iMode);
int PrevOperatingMode(int iMode);
// The mode to show when the current one is shown again: none (0 or less) becomes the measure
// configuration, an id that is no mode becomes the start page.
int ModeToShowAgain(int iCurrentMode);

// The offset the window keeps for a requested language: German, English and French stay, every
// other request (Spanish included) becomes English.
int StorableLanguageOffset(int iOffset);

// " 05.03.2026 " (" 03/05/2026 " in English) for day 1..31, month 1..12, year 1970..3000;
// "n.a." otherwise.
QString FormatFrameDate(int iDay, int iMonth, int iYear, int iLanguage);
// " 01:02:03" of a span in seconds (" 01.02.03" in French), hours taken modulo 24.
QString FormatFrameTime(std::int64_t tSeconds, int iLanguage);
// The time-of-day pane: " 14:05 Uhr", " 02:05 PM", " 14.05", " 14:05", other languages " 14:05 ".
// English shows noon as 12 PM and the first hour after midnight as 12 AM.
QString FormatClockPane(int iHour, int iMinute, int iLanguage);
