/*
 * Decides what the measure-and-diagram page shows and how a run is limited, from the values passed
 * in and without keeping any state of a run. One group turns the run's state into button and lamp
 * states. Another derives the dead band of a trigger source, the planned seconds and the point
 * limit from the settings. DurationChoices builds the list of run lengths that fit the storage;
 * DurationChoiceText words an entry, ChoiceSeconds gives its length and RewordDurationChoice
 * translates an existing entry. The rest supplies progress, command names, mismatch codes and
 * option layouts. Apart from the language texts, equal arguments give equal results.
 */
#include "measure/MeasureDiagramRules.h"

#include "base/LangStrings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{
constexpr int IDS_MINUTES = 5191; // "min"
constexpr int IDS_HOUR = 5521;    // "Stunde"
constexpr int IDS_HOURS = 5522;   // "Stunden"
constexpr int IDS_DAY = 5523;     // "Tag"
constexpr int IDS_DAYS = 5524;    // "Tage"
constexpr int MINUTES_PER_HOUR = 60;
constexpr int MINUTES_PER_DAY = 1440;
constexpr int CHOICE_COUNT = 5;
constexpr unsigned FEWEST_POINTS = 10;

constexpr double DEAD_BAND_ADU_START = 300.1;
constexpr double DEAD_BAND_ADU_STOP = 300.2;
constexpr double DEAD_BAND_POWER = 0.5;
constexpr double DEAD_BAND_ANGLE = 1.0;
constexpr double DEAD_BAND_SPEED = 20.0;
constexpr int FULL_SCALE_DIGITS_NOMINAL = 25000;
constexpr int FULL_SCALE_DIGITS_LOW = 19000;

enum class EUnit
{
    Minutes,
    Hours,
    Days,
};

// The limits belong to the larger unit: 59 is minutes, 60 and 1439 are hours, 1440 is days.
// ChoiceSeconds and DurationChoiceText both choose their unit here, so a shown entry and its
// length agree.
EUnit UnitOfMinutes(int iMinutes)
{
    if (iMinutes < MINUTES_PER_HOUR)
        return EUnit::Minutes;
    return iMinutes < MINUTES_PER_DAY ? EUnit::Hours : EUnit::Days;
}

QString UnitText(EUnit eUnit, bool bPlural)
{
    switch (eUnit)
    {
    case EUnit::Hours:
        return LoadLangString(bPlural ? IDS_HOURS : IDS_HOUR);
    case EUnit::Days:
        return LoadLangString(bPlural ? IDS_DAYS : IDS_DAY);
    case EUnit::Minutes:
        break;
    }
    return LoadLangString(IDS_MINUTES);
}
} // namespace

// Returns the new enabled states of the six buttons. The braced lists follow the member order of
// SRunButtons, so reordering that structure would silently exchange buttons. A series start source
// keeps the start button off, and the control button can be used during a run only when the sensor
// is polled.
SRunButtons RunButtonsOf(ERunButtons eState, const SRunButtons& previous, bool bSeriesStart, bool bPolled)
{
    SRunButtons b = previous;
    const uint8_t bStart = bSeriesStart ? 0 : 1;
    const uint8_t bControlInRun = bPolled ? 1 : 0;
    switch (eState)
    {
    case ERunButtons::NoSensor:
        // Without a sensor there is no angle to zero.
        b = {0, 0, 0, 0, 0, 0};
        break;
    case ERunButtons::Ready:
        // The angle-zero button keeps its former state. After NoSensor that is 0, and among the
        // states here only Ending sets it to 1.
        b = {bStart, 0, 1, 1, 1, previous.BtnAngleZero};
        break;
    case ERunButtons::FreeRun:
        b = {0, 1, 0, 0, bControlInRun, 0};
        break;
    case ERunButtons::Armed:
        // Arming turns the control button over: it is the button that sends the signal while
        // only the start event is awaited.
        b = {bStart, 0, 0, 1, static_cast<uint8_t>(previous.BtnCtrl != 0 ? 0 : 1), 0};
        // The control button is inverted relative to the previous state, so previous must hold the
        // buttons from before the arming. Applying Armed twice in a row would turn it back.
        break;
    case ERunButtons::TriggeredRecording:
        b = {0, 1, 0, 1, bControlInRun, 0};
        break;
    case ERunButtons::Ending:
        // Only these four change; the start button and the remaining one stay as the run left
        // them.
        b.BtnMeasureStop = 0;
        b.BtnTrigger = 0;
        b.BtnCtrl = 0;
        b.BtnAngleZero = 1;
        break;
    }
    return b;
}

// Phases 0 and 2 alternate. Any other value goes to 1, and 1 stays there until the caller sets
// another phase.
int NextTriggerLedPhase(int iPhase)
{
    switch (iPhase)
    {
    case 0:
        return 2;
    case 2:
        return 0;
    default:
        return 1;
    }
}

// 0 is kept for the unarmed lamp. While armed, phase 1 shows as 1, and phase 0 or an unknown one
// shows as 2.
int ShownTriggerLed(bool bArmed, int iPhase)
{
    if (!bArmed)
        return 0;
    return iPhase == 1 || iPhase == 2 ? iPhase : 2;
}

// The order of the tests matters, because a source number changes its meaning with the number of
// sensors and the possible power channels. The ADU band goes before the power, angle and speed
// bands, and a source outside 1 to 6, such as the timed 7 and counted 8, gets NO_DEAD_BAND.
double TriggerDeadBand(const SDeadBandInput& in)
{
    const bool bSeveral = in.nSensors > 1;
    const double dAdu = in.bStop ? DEAD_BAND_ADU_STOP : DEAD_BAND_ADU_START;
    // A quarter of a percent of the full scale in the channel's unit, the full scale counted in
    // nominal digits. A record without digits keeps the full scale as it is.
    auto scaled = [&]
    {
        double dFullScale = std::fabs(in.dFullScale);
        // Puts a sensor with fewer digits on the nominal scale: a full scale of 100 at 12500
        // digits counts as 100 * 25000 / 12500 = 200. From 19000 digits on the full scale is used
        // unchanged.
        if (in.iFullScaleDigits > 0 && in.iFullScaleDigits < FULL_SCALE_DIGITS_LOW)
            dFullScale *= static_cast<double>(FULL_SCALE_DIGITS_NOMINAL) / in.iFullScaleDigits;
        return in.dUnitFactor * 0.01 * dFullScale;
    };
    const int s = in.iSource;
    // With one sensor, source 2 is a measuring channel of its own and must be settled here;
    // further down, 2 is treated as the angle or speed of P1. A digital input needs no band, hence
    // 0.
    if (s == 2 && !bSeveral)
    {
        if (in.bPxaDigitalInput)
            return 0.0;
        return in.bAduUnit ? dAdu : scaled();
    }
    if (s < 1 || s > 6)
        return NO_DEAD_BAND;
    if (in.bAduUnit)
        return dAdu;
    if (s == 5 || s == 6)
        return DEAD_BAND_POWER;
    // When P2 is not possible, source 4 is an ordinary channel and falls through to the scaled
    // band at the end, as sources 1 and 3 do.
    if (s == 4 && in.bP2Possible)
        return in.bP2Angle ? DEAD_BAND_ANGLE : DEAD_BAND_SPEED;
    if (s == 2)
    {
        if (!in.bP1Possible)
            return DEAD_BAND_POWER;
        return in.bP1Angle ? DEAD_BAND_ANGLE : DEAD_BAND_SPEED;
    }
    return scaled();
}

namespace
{
// Whole units of a value rounded up, kept within int: a value beyond it (or not a number) would
// make the cast undefined.
int CeilToInt(double d)
{
    // The small deduction keeps rounding noise from adding a unit: 3.0000000001 gives 3, while 3.1
    // gives 4.
    const double dUp = std::ceil(d - 0.000001);
    // Written as a negated comparison so that not-a-number ends here too, together with zero and
    // negative values.
    if (!(dUp > 0.0))
        return 0;
    return dUp >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(dUp);
}
} // namespace

// The length of a run in whole seconds, rounded up so that it is not planned too short: 1001
// measurements at 0.01 s take 10.01 s and give 11. The result -1 means that the stop source sets
// no time in advance.
int PlannedSeconds(int iStopSource, double dMeasureDuration, double dNumberOfMeasurements,
                   double dSampleInterval)
{
    if (iStopSource == 7)
        return CeilToInt(dMeasureDuration);
    if (iStopSource == 8)
        return CeilToInt(dNumberOfMeasurements * dSampleInterval);
    return -1;
}

SPointLimit ArmedPointLimit(int iStopSource, double dNumberOfMeasurements, double dMeasureDuration,
                            double dSampleInterval)
{
    // A fraction of a measurement is dropped here, unlike in the timed case: 500.7 gives 500
    // points.
    if (iStopSource == 8)
        return {true, CeilToInt(std::floor(dNumberOfMeasurements))};
    if (iStopSource == 7)
    {
        // Without a usable interval the count the settings derived from the duration stands.
        const double dPoints =
            dSampleInterval >= 0.000001 ? dMeasureDuration / dSampleInterval : dNumberOfMeasurements;
        const int nPoints = CeilToInt(dPoints);
        // One point more than there are intervals, since both the start and the end of the
        // duration have a point: 10 s at 0.5 s gives 20 intervals and 21 points. INT_MAX is left
        // alone because adding 1 would overflow.
        return {true, nPoints == INT_MAX ? INT_MAX : nPoints + 1};
    }
    return {};
}

// Rounds down to a length that reads well, so that a choice never becomes longer than the storage
// allows; the one exception is a value below 1, which is raised to 1. Examples: 50000 gives 43200
// (30 days), 2000 gives 1440, 100 gives 60, 47 gives 40 and 13 gives 12. The step lists must stay
// in descending order, as the first step that fits is taken.
int RoundChoiceMinutes(int m)
{
    m = std::max(m, 1);
    for (int iStep : {43200, 36000, 28800, 21600, 14400, 11520})
        if (m >= iStep)
            return iStep;
    if (m >= MINUTES_PER_DAY)
        return m - m % MINUTES_PER_DAY;
    for (int iStep : {1200, 960, 720, 600, 480})
        if (m >= iStep)
            return iStep;
    if (m >= MINUTES_PER_HOUR)
        return m - m % MINUTES_PER_HOUR;
    if (m >= 20)
        return m - m % 10;
    for (int iStep : {15, 12, 10, 8})
        if (m >= iStep)
            return iStep;
    return m;
}

// Builds up to five run lengths, longest first, each half of the one before. The shortest is found
// and rounded first and the others are doubled from it, so rounding cannot break the halving. With
// 160000 values per channel at 0.01 s, a sixteenth lasts 100 s, which gives 1 minute and the
// entries 16, 8, 4, 2 and 1.
std::vector<SDurationChoice> DurationChoices(int nChannels, double dInterval)
{
    const long long nBudget = MAX_RECORDED_VALUES / std::max(nChannels, 1);
    // A zero, negative or not-a-number interval is replaced by one second, since the interval is a
    // divisor further down.
    if (!(dInterval > 0.0))
        dInterval = 1.0;
    int nChoices = 1;
    long long nMinutes = 0;
    for (int k = 0; k < CHOICE_COUNT; ++k)
    {
        // Tries a sixteenth of the budget first, then an eighth and so on up to the whole, until a
        // full minute results. With 160000 values at 0.001 s only the half, 80 s, reaches it, so
        // two entries remain: 2 and 1 minutes. If even the whole budget is too short, a single
        // entry of 1 minute is given.
        nMinutes =
            static_cast<long long>(static_cast<double>(nBudget >> (CHOICE_COUNT - 1 - k)) * dInterval / 60.0);
        if (nMinutes >= 1)
        {
            nChoices = CHOICE_COUNT - k;
            break;
        }
    }
    // The cap keeps the cast to int defined for very long intervals.
    const int iLast = RoundChoiceMinutes(static_cast<int>(std::min<long long>(nMinutes, 1 << 30)));
    std::vector<SDurationChoice> choices;
    for (int i = 0; i < nChoices; ++i)
    {
        const long long nEntryMinutes = static_cast<long long>(iLast) << (nChoices - 1 - i);
        const double dPoints = static_cast<double>(nEntryMinutes) * 60.0 / dInterval;
        // The cap lies just below the largest 32-bit unsigned value, beyond which the cast would
        // be undefined.
        const auto uPoints = static_cast<unsigned>(std::min(dPoints, 4.0e9));
        choices.push_back({static_cast<int>(nEntryMinutes), uPoints});
        // The first entry with fewer than ten points is still offered but ends the list, as the
        // following ones would hold fewer still.
        if (uPoints < FEWEST_POINTS)
            break;
    }
    return choices;
}

// Cuts the length to the whole units that DurationChoiceText shows: 90 minutes read as 1 hour, so
// they last 3600 s and not 5400.
double ChoiceSeconds(int iMinutes)
{
    switch (UnitOfMinutes(iMinutes))
    {
    case EUnit::Days:
        return (iMinutes - iMinutes % MINUTES_PER_DAY) * 60.0;
    case EUnit::Hours:
        return (iMinutes - iMinutes % MINUTES_PER_HOUR) * 60.0;
    case EUnit::Minutes:
        break;
    }
    return iMinutes * 60.0;
}

QString DurationChoiceText(int iMinutes)
{
    const EUnit eUnit = UnitOfMinutes(iMinutes);
    int nShown = iMinutes;
    if (eUnit == EUnit::Hours)
        nShown = iMinutes / MINUTES_PER_HOUR;
    else if (eUnit == EUnit::Days)
        nShown = iMinutes / MINUTES_PER_DAY;
    // Compares the minutes with two full units, which agrees with the truncated number: 119
    // minutes show as 1 and stay singular. For minutes the result has no effect, because UnitText
    // has a single form there.
    const bool bPlural =
        eUnit == EUnit::Hours ? iMinutes >= 2 * MINUTES_PER_HOUR : iMinutes >= 2 * MINUTES_PER_DAY;
    // Comes on top of the padding by "%3d", so each missing digit counts as two spaces: 5 gets
    // four, 12 gets two and 120 gets none.
    const char* pszPrefix = nShown < 10 ? "  " : (nShown < 100 ? " " : "");
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%3d", nShown);
    return QLatin1String(pszPrefix) + QLatin1String(szNumber) + QLatin1Char(' ') + UnitText(eUnit, bPlural);
}

// Translates an entry worded in another language into the current one by reading its number and
// the first three letters of its unit. Returns false and leaves strOut untouched for a decimal
// number, a missing number or an unknown word.
bool RewordDurationChoice(const QString& strEntry, QString& strOut)
{
    int iStart = 0;
    while (iStart < strEntry.size() && strEntry[iStart] == QLatin1Char(' '))
        ++iStart;
    const QString strText = strEntry.mid(iStart);
    if (strText.contains(QLatin1Char('.')) || strText.contains(QLatin1Char(',')))
        return false;
    int nDigits = 0;
    // isDigit also accepts digits of other scripts; the second test limits the run to ASCII.
    while (nDigits < strText.size() && strText[nDigits].isDigit() && strText[nDigits].unicode() < 128)
        ++nDigits;
    const int nNumber = strText.left(nDigits).toInt();
    const QString strWord = strText.mid(nDigits).trimmed().left(3).toLower();
    // The keys have to be lower case and three letters long, because the word is cut and lowered
    // in the same way before the search.
    static const std::map<QString, EUnit> kWords = {
        {QStringLiteral("tag"), EUnit::Days},    {QStringLiteral("day"), EUnit::Days},
        {QStringLiteral("jou"), EUnit::Days},    {QStringLiteral("día"), EUnit::Days},
        {QStringLiteral("stu"), EUnit::Hours},   {QStringLiteral("hou"), EUnit::Hours},
        {QStringLiteral("heu"), EUnit::Hours},   {QStringLiteral("hor"), EUnit::Hours},
        {QStringLiteral("min"), EUnit::Minutes},
    };
    const auto it = kWords.find(strWord);
    if (nDigits == 0 || it == kWords.end())
        return false;
    strOut = QString(std::max(3 - nDigits, 0), QLatin1Char(' ')) + QString::number(nNumber) +
             QLatin1Char(' ') + UnitText(it->second, nNumber > 1);
    return true;
}

// Filling in thousandths, held between 0 and 1000: 250 of 2000 points give 125. The product is
// formed in 64 bits, so large point counts do not overflow, and a storage size of 0 is caught
// before the division.
int StorageProgress(long long nPoints, unsigned uMaxPoints)
{
    if (uMaxPoints == 0 || nPoints <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(nPoints * 1000 / uMaxPoints, 1000));
}

// Numbers without an entry, such as 9 or 13, yield the fallback text with the number in it, so the
// result is never empty.
std::string ZmCommandName(int iState)
{
    static const std::map<int, const char*> kNames = {
        {1, "ZM_START_INIT"},
        {2, "ZM_RESTART_SENSOR"},
        {3, "ZM_START_MEASURE_SOSM"},
        {4, "ZM_START_MEASURE_NO_SOSM"},
        {5, "ZM_STOP_MEASURE"},
        {6, "ZM_SINGLE_SHOT"},
        {7, "ZM_SET_CTRL_ON"},
        {8, "ZM_SET_CTRL_OFF"},
        {12, "ZM_TRIGGER_ACTIV"},
        {14, "ZM_GET_STATUS_LONG"},
        {16, "ZM_SET_CTRL_ON_SOSM"},
        {17, "ZM_SET_CTRL_OFF_SOSM"},
        {18, "ZM_USERCALIB_DEACTIVATE"},
        {19, "ZM_USERCALIB_ACTIVATE"},
        {20, "ZM_SET_NEW_USERCALIB"},
        {21, "ZM_SET_NEW_FACCALIB"},
        {22, "ZM_READ_RAW_CALIB_INIT"},
        {23, "ZM_SET_INACCURACY_USERCALIB"},
        {24, "ZM_SET_INACCURACY_FACTORYCALIB"},
        {25, "ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED"},
        {26, "ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES"},
        {27, "ZM_LIST_CTRL_CHANGE_READ_RAW"},
        {28, "ZM_CONFIGURE_SENSOR"},
        {29, "ZM_CNFG_ST_HEADER_BLOCK"},
        {30, "ZM_CNFG_RT_HEADER_BLOCK"},
        {31, "ZM_CNFG_ST_HARDWARE_BLOCK"},
        {32, "ZM_CNFG_RT_OPERATION_BLOCK"},
        {33, "ZM_CNFG_ST_OPERATION_BLOCK"},
        {34, "ZM_CNFG_RT_FACTORY_CALIB_NEW"},
        {35, "ZM_CNFG_SW_CONFIG_SET_SCALING_A"},
        {36, "ZM_CNFG_SW_CONFIG_SET_SCALING_B"},
        {37, "ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS"},
        {38, "ZM_CNFG_SW_CONFIG_DELETE_BLOCK"},
        {39, "ZM_CNFG_SET_NEW_BAUDRATE"},
        {40, "ZM_CNFG_NEW_BAUDRATE_IS_SETTED"},
        {41, "ZM_SET_OTHER_ADDRESS_OF_INTERFACE"},
        {42, "ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION"},
        {43, "ZM_FACTORYCALIB_ACTIVATE"},
        {44, "ZM_FACTORYCALIB_DEACTIVATE"},
        {45, "ZM_RESTART_SENSOR_AFTER_INIT"},
        {46, "ZM_CNFG_SET_NEW_LOW_PASS_FILTER"},
        {47, "ZM_CNFG_NEW_LOW_PASS_IS_SETTED"},
        {1000, "ZM_4xS_SET_234_TO_SLAVE"},
        {1001, "ZM_4xS_START_SSOSM"},
        {1003, "ZM_4xS_SINGLE_SHOT"},
    };
    const auto it = kNames.find(iState);
    if (it != kNames.end())
        return it->second;
    char szText[64];
    std::snprintf(szText, sizeof szText, "default-Zweig here unkown ZM_.... == %d", iState);
    return szText;
}

// Adds one character per call, in front of the first closing parenthesis or at the end if there is
// none: "(12)" with 3 becomes "(123)". A value that is not a single digit is written as "*", which
// keeps one position per value.
QString MismatchCodeText(const QString& strCode, int iValue)
{
    const QString strValue = iValue >= 0 && iValue <= 9 ? QString::number(iValue) : QStringLiteral("*");
    const int iParen = strCode.indexOf(QLatin1Char(')'));
    if (iParen < 0)
        return strCode + strValue;
    return strCode.left(iParen) + strValue + strCode.mid(iParen);
}

// Counts for each option group how many power channels need it. The angle group asks only for a
// possible channel in angle mode, whether or not it is on; the power group needs the channel to be
// switched on.
SOptionGroupLayout OptionGroupLayoutOf(const SPowerChannelFacts& facts)
{
    SOptionGroupLayout layout;
    const bool bAngle1 = facts.abPossible[0] && facts.abAngleMode[0];
    const bool bAngle2 = facts.abPossible[1] && facts.abAngleMode[1];
    if (bAngle1 && bAngle2)
        layout.eAngleZero = EOptionGroupCase::Two;
    else if (bAngle1 || bAngle2)
        layout.eAngleZero = EOptionGroupCase::One;
    const int nOn =
        (facts.abPossible[0] && facts.abOn[0] ? 1 : 0) + (facts.abPossible[1] && facts.abOn[1] ? 1 : 0);
    if (nOn == 2)
        layout.ePhysicalPower = EOptionGroupCase::Two;
    else if (nOn == 1)
        layout.ePhysicalPower = EOptionGroupCase::One;
    return layout;
}

// Returns 2 for the first encoder, 4 for the second and 0 for no warning. If both qualify, the
// first one wins, so only one warning position is reported at a time.
int QuadEncoderWarningPosition(const std::array<SEncoderFacts, 2>& aEncoder)
{
    // An encoder reporting 20 pulses cannot be zeroed without its angle option.
    constexpr int kPulsesCodeWithoutZero = 20;
    const auto warns = [](const SEncoderFacts& e) {
        return e.bPossible && !e.bAngleSupported && e.iPulsesCode == kPulsesCodeWithoutZero && e.bSpeedActive;
    };
    if (warns(aEncoder[0]))
        return 2;
    if (warns(aEncoder[1]))
        return 4;
    return 0;
}
