#pragma once

#include "protocol/MeasureSettings.h"
#include "protocol/SensorRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The rules of the measurement settings record, without widgets: the value tables, the offered
// measure rates and the value capacity, the diagram axes, the channel selection handed to the
// main window, the trigger fields and texts, the limit conditions and the scaling arithmetic.
// The measure-configuration page is their view; tests drive them as tables.
namespace MeasureRules
{
// Bound of channels in use times recorded values.
constexpr int MAX_RECORDED_VALUES = 40000000;

// Axis measurand codes and axis entries.
constexpr int AXIS_OFF = 0;
constexpr int AXIS_TIME = 1;
constexpr int AXIS_CHANNEL_A = 2;
constexpr int AXIS_P1 = 6;
constexpr int AXIS_P2 = 7;
constexpr int AXIS_X = 0;
constexpr int AXIS_COUNT = 7;

// Trigger source codes.
constexpr int SOURCE_OFF = 0;
constexpr int SOURCE_TIME = 7;
constexpr int SOURCE_SERIES = 8;   // start
constexpr int SOURCE_DURATION = 7; // stop
constexpr int SOURCE_COUNT = 8;    // stop

// Duration unit ids.
constexpr int IDS_UNIT_SECONDS = 5190;
constexpr int IDS_UNIT_MINUTES = 5191;
constexpr int IDS_UNIT_HOURS = 5192;

// --- value tables -------------------------------------------------------------------------------
int GetMeasureRateTextId(int iRateIndex);
double SampleIntervalOfRate(int iRateIndex);
// The duration unit that goes with a rate: minutes for 15..18, hours for 19, seconds below.
int DurationUnitOfRate(int iRateIndex);
bool IsSlowMeasureRate(int iRateIndex);
int GetDurationUnitSeconds(int iUnitId);
int GetStartSourceTextId(int iSource);
int GetStopSourceTextId(int iSource);
int GetDirectionTextId(int iDirection);
int GetSignTextId(int iSign);
int GetAxisMeasurandTextId(int iMeasurand);
int GetAveragingFactor(int iSelection);

// A count below 1 (sensors not ready) counts as one channel wherever it divides a bound.
inline int ChannelsForBound(int iChannelsInUse)
{
    return iChannelsInUse < 1 ? 1 : iChannelsInUse;
}

// A measuring amplifier whose second input is a digital input (speed or a switch), and one
// without it (its channel B is never in use).
bool IsPxaWithDigitalInput(const SSensorRecord& r);
bool IsPxaWithoutDigitalInput(const SSensorRecord& r);

// --- measure rate and capacity ------------------------------------------------------------------
struct SRateInputs
{
    int nSensors = 1;
    uint8_t byStatorType = 0;
    uint8_t byStatorRev = 0;
    int iBaudRate = 115200;
    bool bChannelAActive = true;
    bool bChannelBActive = false;
    bool bEncoderSensor = false;
};
struct SRateRange
{
    int iFirst = 0;
    int iLast = 0;
};
SRateRange OfferedRates(const SRateInputs& in);
// The rate index the combo selects: the stored one when offered, else the first offered.
int ChooseRateIndex(const SRateRange& range, int iStored);
// The duration capped so that channels x duration / interval stays within the bound.
double CapDurationToValueLimit(int iChannelsInUse, double dDuration, double dInterval);
// A count of measurements capped as the count edit caps it: at most the bound / channels.
double CapCountToValueLimit(int iChannelsInUse, double dCount);

// --- diagram axes -------------------------------------------------------------------------------
// What the axis rules read besides the record.
struct SAxisContext
{
    int nSensors = 1;
    int iChannelsInUse = 1;
    std::array<bool, 2> abPowerOn{};
    bool bKeepAxesOnce = false;
    bool bChannelChanging = false;
    int iSerialCompare = 0;
};
enum class EAxisResult
{
    Done,
    NoChannelActive, // several sensors and no row A..D in use: "one channel must be active!"
    Unchanged,
};
// Channel selection of one sensor as the main window knows it.
enum class EChannelSelection
{
    None = 0,
    OnlyA = 1,
    OnlyB = 2,
    AAndB = 3,
    AAndBWithBFirst = 4,
};

void ResetAxisAssignment(SMeasureSettings& r);
bool AssignAxesForTwoChannels(SMeasureSettings& r);
EAxisResult AssignAxesTimeBased(SMeasureSettings& r, SAxisContext& ctx, int iMode);
bool AssignAxesByChannel(SMeasureSettings& r, SAxisContext& ctx, int iChannel, int iMode);
// Sets an axis' measurand and re-derives the others. With one sensor and both channels in use the
// result carries the main window's new channel selection.
struct SAxisChange
{
    EAxisResult eResult = EAxisResult::Done;
    bool bSelectionChanged = false;
    EChannelSelection eSelection = EChannelSelection::AAndB;
};
SAxisChange SetAxisMeasurand(SMeasureSettings& r, SAxisContext& ctx, int iAxis, int iMeasurand);
// The X axis after the channels or power channels changed (mode 0, 1 or -1).
EAxisResult ApplyXAxis(SMeasureSettings& r, SAxisContext& ctx, int iMode);
// The first axis (X, Y1, Y2 with one sensor; X..Y4 with several) showing the channel; -1 none.
int FindAxisOfChannel(const SMeasureSettings& r, int nSensors, int iChannel);
// Y axes the page offers: 6 with several sensors; one sensor 2 when channel B exists and A and B
// are in use, else 1.
int ShownYAxisCount(const SMeasureSettings& r, int nSensors);

// --- channels -----------------------------------------------------------------------------------
struct SFrameChannels
{
    bool bSetSelection = false;
    EChannelSelection eSelection = EChannelSelection::None;
    std::array<bool, 6> abShown{};
    bool bTwoChannelsInUse = false;
};
SFrameChannels ApplyChannelsToFrame(const SMeasureSettings& r, int nSensors);
int CountActiveChannels(const SMeasureSettings& r);
// Resets the rows to "only A in use" and the trigger, duration and series defaults of a first show.
void ResetMeasureDefaults(SMeasureSettings& r);

// Unit combo of a channel row: the unit texts up to the first unused slot, the user's own slot in
// brackets only when its factor is not 0. Item data = slot index.
struct SUnitItem
{
    QString strText;
    int iSlot = 0;
};
std::vector<SUnitItem> UnitComboItems(const std::vector<QString>& astrUnit, const std::vector<int>& aiUnitId,
                                      int iUserSlot, double dUserFactor);

// --- triggers -----------------------------------------------------------------------------------
// The start/stop fields after a source was chosen; tNow is the calendar time now.
void UpdateStartSourceFields(SMeasureSettings& r, int nSensors, int64_t tNow);
void UpdateStopSourceFields(SMeasureSettings& r, int nSensors);
// The start time a picker may show or take: never earlier than 15 s from now.
int64_t StartTimeNotInPast(int64_t tPicked, int64_t tNow);

// An edit's text after its change handler: bRewrite when the handler writes text back.
struct SEditResult
{
    QString strText;
    bool bRewrite = false;
    double dValue = 0.0;
};
// Number of series: a leading "0" removed, below 1 gives "1", above 1000 gives "1000".
SEditResult SeriesEditChanged(const QString& strText);
// Number of points: capped at 40000000 / channels.
SEditResult CountEditChanged(const QString& strText, int iChannelsInUse);
// Duration in units of iUnitSeconds, capped by the value bound; 0 or less gives "1".
SEditResult DurationEditChanged(const QString& strText, int iUnitSeconds, int iChannelsInUse,
                                double dInterval, int iReduction);
// Texts of labels 1147 and 1149 (language offset for the separator and the "millions" word).
QString ExpectedPointsText(const SMeasureSettings& r, int iChannelsInUse, int iReduction, int iLanguage);
QString CountDurationText(const SMeasureSettings& r, int iChannelsInUse, int iReduction, int iLanguage,
                          long long llCountEditValue);

// --- limits -------------------------------------------------------------------------------------
// Bits of the conditions that have a limit text: bit 0 condition 1, bit 1 condition 2.
int LimitConditions(const QString& strLower1, const QString& strUpper1, const QString& strLower2,
                    const QString& strUpper2);
bool IsLimitConditionOff(int iLimitConditions, int k);
// The values judged at the end of a run: the maxima, with a channel that stopped the run by an
// over-run judged by its peak.
std::array<double, 6> ValuesForLimits(const std::array<double, 6>& adMaximum,
                                      const std::array<double, 6>& adPeak, int iStopSource,
                                      int iStopDirection, int nSensors);

// --- start and stop programs --------------------------------------------------------------------
enum class EProgramCheck
{
    None, // no program chosen ("" or "n.a.")
    Run,
    Missing, // the file does not exist
    TooLong, // a stored path of 1024 characters or more
};
EProgramCheck CheckProgramPath(const QString& strPath);

// --- software scaling ---------------------------------------------------------------------------
// The target value as edit 1299 shows it: runs of nines rounded up, at most six characters.
QString FormatScaleValue(double dTarget);
enum class EScaleCheck
{
    Ok,
    ReferenceNotPositive, // message 5397
    NoFullScale,          // full scale or ADU count 0, or a factor that is not finite
};
struct SScaleResult
{
    EScaleCheck eCheck = EScaleCheck::Ok;
    double dFactor = 0.0;
};
SScaleResult ComputeScaleFactor(double dReference, double dTarget, double dFullScale, double dAduFullScale,
                                double dDisplayFactor);
} // namespace MeasureRules
