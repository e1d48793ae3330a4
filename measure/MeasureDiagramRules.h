#pragma once

#include <QString>

#include <array>

#include <cstdint>
#include <string>
#include <vector>

// The rules of the measure-and-diagram page that need no widget: which run buttons a run state
// enables, how the trigger LED blinks, the dead bands of the trigger thresholds, the maximum
// measuring times offered for the diagram storage, and the names of the link states.

// The run states of a measurement as the page's buttons follow them.
enum class ERunButtons : int
{
    NoSensor = 0,
    Ready,
    FreeRun,
    Armed,
    TriggeredRecording,
    Ending,
};

// Enabled state of the six run buttons (the run record's sIsVisible).
struct SRunButtons
{
    uint8_t BtnMeasureStart = 0;
    uint8_t BtnMeasureStop = 0;
    uint8_t BtnSingleShot = 0;
    uint8_t BtnTrigger = 0;
    uint8_t BtnCtrl = 0;
    uint8_t BtnAngleZero = 0;
    bool operator==(const SRunButtons&) const = default;
};

// The buttons of a run state, from the pattern shown before: bSeriesStart (the start source is a
// series, so Start stays off), bPolled (the control signal can be toggled during a run).
SRunButtons RunButtonsOf(ERunButtons eState, const SRunButtons& previous, bool bSeriesStart, bool bPolled);

// The next phase of the blinking trigger LED (0 off, 1 on, 2 second phase).
int NextTriggerLedPhase(int iPhase);
// The LED state shown for a phase while the trigger is armed or not.
int ShownTriggerLed(bool bArmed, int iPhase);

// "No dead band" for a trigger source that is not a threshold.
constexpr double NO_DEAD_BAND = -6.66666;

// What a dead band depends on: the channel of the source (its unit and full scale) and the power
// channels of the sensors.
struct SDeadBandInput
{
    int iSource = 0;    // 0 off, 1..4 channels A..D, 5, 6 power, 7, 8 time or count
    bool bStop = false; // the stop threshold (else the start threshold)
    int nSensors = 1;
    bool bAduUnit = false;    // the source channel shows raw digits
    double dUnitFactor = 1.0; // factor of the source channel's unit
    double dFullScale = 0.0;  // full-scale value of the sensor's channel (A, or B for source 2 of one sensor)
    int iFullScaleDigits = 0; // digits of the full scale in the channel record
    bool bPxaDigitalInput = false;
    bool bP1Possible = false;
    bool bP1Angle = false;
    bool bP2Possible = false;
    bool bP2Angle = false;
};
double TriggerDeadBand(const SDeadBandInput& in);
// Whole seconds a timed (7) or counted (8) stop plans; -1 for any other stop source.
int PlannedSeconds(int iStopSource, double dMeasureDuration, double dNumberOfMeasurements,
                   double dSampleInterval);

// The diagram's point limit while the trigger is armed: set only for a timed or counted stop.
struct SPointLimit
{
    bool bSet = false;
    int nCount = 0;
};
SPointLimit ArmedPointLimit(int iStopSource, double dNumberOfMeasurements, double dMeasureDuration,
                            double dSampleInterval);

// The values the diagram keeps for all channels together.
constexpr long long MAX_RECORDED_VALUES = 40000000;

// One choice of the maximum measuring time: minutes and the values per channel it takes.
struct SDurationChoice
{
    int iMinutes = 0;
    unsigned uPoints = 0;
};
// The minutes a duration is rounded down to for the list of choices.
int RoundChoiceMinutes(int iMinutes);
// The choices for the channels in use (below 1 counts as 1) at a sample interval in seconds,
// the whole budget first; a choice below 10 values ends the list.
std::vector<SDurationChoice> DurationChoices(int nChannels, double dInterval);
// The seconds a choice stands for: its minutes rounded down to the unit it is shown in.
double ChoiceSeconds(int iMinutes);
// "  40 min", " 10 Stunden": the number in its unit and the unit in the current language.
QString DurationChoiceText(int iMinutes);
// A choice's text in the current language from its text in any language; false when the text is
// not a whole number with a known unit word.
bool RewordDurationChoice(const QString& strEntry, QString& strOut);
// Progress of the diagram storage, 0..1000; 0 when no maximum is set.
int StorageProgress(long long nPoints, unsigned uMaxPoints);

// The name of a link state in the multi-port receive trace.
std::string ZmCommandName(int iState);

// "01 (Typ5)": the code text with the value put before its first ")" (a digit, "*" above 9).
QString MismatchCodeText(const QString& strCode, int iValue);

// How many encoders an option group of the page offers: none, one (its box alone, captioned with
// the group's title) or two (the group with a box per encoder).
enum class EOptionGroupCase
{
    None = 0,
    One,
    Two,
};

// What the power channels P1 and P2 are like, as the option groups follow them.
struct SPowerChannelFacts
{
    std::array<bool, 2> abPossible{};
    std::array<bool, 2> abAngleMode{};
    std::array<bool, 2> abOn{};
};

struct SOptionGroupLayout
{
    EOptionGroupCase eAngleZero = EOptionGroupCase::None;     // zero the angle at the start
    EOptionGroupCase ePhysicalPower = EOptionGroupCase::None; // show the power bars
    bool operator==(const SOptionGroupLayout&) const = default;
};
SOptionGroupLayout OptionGroupLayoutOf(const SPowerChannelFacts& facts);

// The encoder feeding a power channel, as the quadrature-encoder warning looks at it.
struct SEncoderFacts
{
    bool bPossible = false;       // the power channel can be computed
    bool bAngleSupported = false; // the encoder can zero its angle
    int iPulsesCode = 0;          // the stator's hardware pulses code
    bool bSpeedActive = false;    // its speed channel is in use
};
// The hub position the warning names: 2 when the encoder of P1 needs it, else 4 when that of P2
// does; 0 when none does.
int QuadEncoderWarningPosition(const std::array<SEncoderFacts, 2>& aEncoder);
