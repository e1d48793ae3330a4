#pragma once

#include "protocol/LinkTypes.h"
#include "base/AverageRing.h"
#include "base/ChannelRecord.h"
#include "base/ChannelValueSink.h"
#include "base/ReductionFilter.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The four text fields of a channel view.
// The first four of the calibration rings, one per reading of a calibration answer.
enum class ECalibRing : int
{
    RawA = 0,
    RawB = 1,
    ScaledA = 2,
    ScaledB = 3,
};

enum class EChannelField
{
    Value = 0,
    Tare = 1,
    Minimum = 2,
    Maximum = 3,
};
constexpr int kChannelFieldCount = 4;

// Trigger source codes of the measure settings.
constexpr int TRIG_SRC_OFF = 0;
constexpr int TRIG_SRC_TIME = 7;   // start: system time; stop: duration
constexpr int TRIG_SRC_SERIES = 8; // start: series; stop: number of measurements

// The measure settings' trigger values the evaluation reads.
struct STriggerSettings
{
    int iStartDirection = 0; // 0 over-run, 1 under-run
    int iStopDirection = 0;
    int64_t tStartTime = 0; // calendar seconds
    double dNumberOfMeasurements = 0.0;
    int iNumberOfSeries = 0;
};

struct SMeasureSettings;
// The trigger values of the measure configuration's settings.
STriggerSettings TriggerSettingsOf(const SMeasureSettings& rSettings);

// One line of the around-trigger window.
struct SAroundTriggerValues
{
    int iStartOrStop = 0; // 0 start, 1 stop
    int iDirection = 0;
    double dValue = 0.0;
    char chCompare = '<';
    char chSign = '-';
    double dThreshold = 0.0;
    double dHysteresis = 0.0;
    bool bArmed = false;
};

using ChannelVector = std::array<double, kChannelCount>;

// What the value processing asks of the measurement around it (the frame and the measure pages):
// its state, the trigger's settings and window, and the buttons a trigger or a limit presses.
class IChannelValueHost
{
public:
    virtual ~IChannelValueHost() = default;
    virtual bool IsMeasuring() const = 0;
    virtual bool IsTriggerArmed() const = 0;
    virtual int CountActivePorts() const = 0;
    virtual STriggerSettings TriggerSettings() const = 0;
    virtual int64_t CalendarTimeNow() const = 0;
    virtual void UpdateAroundTriggerDialog(const SAroundTriggerValues& sValues) = 0;
    // The measure page starts a measurement; bArmedStart is its started-by-trigger mark.
    virtual void StartMeasurementByTrigger(bool bArmedStart) = 0;
    // The measure page's Stop, Trigger and Start button handlers.
    virtual void PressStop() = 0;
    virtual void PressTrigger() = 0;
    virtual void PressStart() = 0;
    // The measure page's time limit test (it also sets the link's trigger-stop state).
    virtual bool IsTriggerThresholdReached(double dTime) = 0;
    // The time limit was reached: link stop state, the page's timer, its Stop button (disabled
    // when bDisableStop) and its Stop handler.
    virtual void OnTimeLimitReached(bool bDisableStop) = 0;
    virtual bool IsOutputFinished() const = 0;
    virtual bool IsTriggerArming() const = 0;
};

// Where the processed value vectors go: the diagram and the recording.
class IChannelValueOutput
{
public:
    virtual ~IChannelValueOutput() = default;
    // Points the diagram holds (the series stop counts them).
    virtual int DiagramMaxPointCount() const = 0;
    // Hands a sample to the diagram form; returns the sample's time when the X axis is the time,
    // else -1.
    virtual double AddSampleToDiagram(const ChannelVector& adValue, bool bSeveralPorts,
                                      const std::array<uint8_t, kChannelCount>& abUsed, int iSelection) = 0;
    // The recording has taken its first vector.
    virtual bool IsRecordingStarted() const = 0;
    virtual void StoreValueVector(const ChannelVector& adValue) = 0;
};

// Whether a view field may be rewritten now (the views limit each field to one write per period).
class IChannelFieldGate
{
public:
    virtual ~IChannelFieldGate() = default;
    virtual bool IsFieldUpdateAllowed(int iChannel, EChannelField eField) const = 0;
};

// The fields whose texts an update rewrote: bit 4 * channel + field.
struct SChannelChange
{
    uint32_t uFieldMask = 0;
    bool Has(int iChannel, EChannelField eField) const
    {
        return (uFieldMask >> (iChannel * kChannelFieldCount + static_cast<int>(eField))) & 1U;
    }
    void Set(int iChannel, EChannelField eField)
    {
        uFieldMask |= 1U << (iChannel * kChannelFieldCount + static_cast<int>(eField));
    }
};

class CChannelValues;

// Told once per update, after all channels are computed.
class IChannelValuesObserver
{
public:
    virtual ~IChannelValuesObserver() = default;
    virtual void OnChannelValuesChanged(const CChannelValues& rValues, const SChannelChange& sChange) = 0;
};

// The six channels' values: raw values of the sensors turned into display units, power as torque
// times speed, moving averages, sign, tare, angle zero, minimum and maximum, the trigger tests,
// and the number texts of the view fields. Knows no widgets: the views, the diagram and the
// exports read it, and it tells its observers once per update which field texts changed. The link
// delivers to it directly (ILinkValueSink); the vectors it makes go to its output.
class CChannelValues final : public ILinkValueSink
{
public:
    static constexpr double kMinimumReset = 1e99;
    static constexpr double kMaximumReset = -1e99;
    static constexpr int kCalibRingCount = 8;
    static constexpr int kCalibWindow = 300;

    CChannelValues(SChannelSettings& rSettings, IChannelValueHost& rHost, IChannelValueOutput& rOutput);

    void SetFieldGate(const IChannelFieldGate* pGate) { m_pGate = pGate; }
    void AddObserver(IChannelValuesObserver* pObserver);
    void RemoveObserver(IChannelValuesObserver* pObserver);

    // ---- the link's delivery: new raw values (streamed or polled) are taken over, then the
    // channels are computed, shown and passed on as the kind asks
    void TakeLinkValues(const SLinkValues& sValues) override;
    // The link's reset: the next value and tare are written whatever they are, and minimum,
    // maximum and the recorded peak start again at the next value the sensor sends.
    void ResetChannelValues() override;
    // The sensors have gone: every field reads "---", and no channel has a value read until its
    // sensor sends one again.
    void ShowNoValues();

    // ---- operations of the frame
    void UpdateChannelValues(EChannelValueUpdate eType);
    void ComputeChannelValue(int iChannel, EChannelValueUpdate eType);
    void ShowChannelValues(int iChannel);
    void EvaluateTrigger(int iChannel);
    void ProcessValueVector(const ChannelVector& adValue);
    // The diagram's reduction rings, sized here with the averaging; the diagram form's host feeds
    // them directly. FilterValue feeds one as recorded now.
    CReductionFilter& ReductionFilter() { return m_reductionFilter; }
    bool FilterValue(int iRing, double x, double& dOut);
    void ResetChannelAverages(EChannelAverageReset eType);
    static void ResetAverageRing(CAverageRing& rRing, int nWindow);
    void ResetAverageFilters();
    // The calibration rings the link's calibration readings are averaged in.
    void PushCalibReading(ECalibRing eRing, double x);
    double CalibMean(ECalibRing eRing) const; // 0 while the ring is empty
    void TareChannel(int iChannel);
    void ResetChannelMin(int iChannel);
    void ResetChannelMax(int iChannel);
    // Minimum and maximum of every channel start again (a run starts).
    void ResetExtremes();
    // Channel iChannel is now shown in another unit and adFactor holds the link's scale factors
    // computed for it: the value, the tare and the angle offset are converted into the new unit;
    // the average, the minimum and the maximum start again.
    void ConvertChannelUnit(int iChannel, const std::array<double, kChannelCount>& adFactor);
    // Channel iChannel now shows its value with the other sign: the value, the tare and the angle
    // offset change their sign and keep their size; minimum and maximum start again.
    void InvertChannelSign(int iChannel);
    void SetShownChannels(bool bA, bool bB, bool bC, bool bD);
    void SetChannelSelection(int iSelection);
    void RefreshPowerChannelFlag(int pos);
    // Takes over the trigger sources; a source that is not a channel needs no arming.
    void SetTriggerSources(int iStartSource, int iStopSource);

    // ---- the texts of the view fields (number texts; the views add the unit)
    const QString& FieldText(int iChannel, EChannelField eField) const;
    // The value field of channel iChannel holds a number, not "---".
    bool HasShownValue(int iChannel) const;
    const SChannelSettings& Settings() const { return m_rSettings; }
    SChannelSettings& Settings() { return m_rSettings; }
    int CountActivePorts() const;

    // ---- the channel value set (the link writes raw values, factors, countdown and map)
    std::array<int, kMeasuredChannelCount> m_aiRawValue{};
    std::array<double, kChannelCount> m_adChannelFactor{};
    ChannelVector m_adValue{};
    ChannelVector m_adShownValue{};
    ChannelVector m_adTare{};
    ChannelVector m_adShownTare{};
    ChannelVector m_adMinimum{};
    ChannelVector m_adShownMinimum{};
    ChannelVector m_adMaximum{};
    ChannelVector m_adShownMaximum{};
    // The largest value of each channel among the vectors the run recorded. A stop on a threshold
    // over-run is judged by it: the vector that crossed the threshold is not part of the run.
    ChannelVector m_adPeak{};
    int m_nDisplayCountdown = 0;
    std::array<int, kChannelCount> m_aiChannelSensor{0, 1, 2, 3, 4, 5};
    int m_iChannelSelection = 0;
    std::array<uint8_t, kChannelCount> m_abChannelUsed{};
    int m_iTrigStartSource = TRIG_SRC_OFF;
    int m_iTrigStopSource = TRIG_SRC_OFF;
    int m_nSeriesCount = 0;

    // ---- the frame's side of the processing
    std::array<CAverageRing, kChannelCount> m_apValueRing;
    CReductionFilter m_reductionFilter;
    std::array<CAverageRing, kCalibRingCount> m_apCalibRing;
    std::array<uint8_t, 2> m_abAngleZeroPending{};
    std::array<double, 2> m_adAngleZeroOffset{};
    uint8_t m_bNewMaximum = 0;
    uint8_t m_bTriggerStarted = 0;
    double m_dTrigStartThreshold = 0.0;
    double m_dTrigStopThreshold = 0.0;
    double m_dTrigStartHysteresis = 0.0;
    double m_dTrigStopHysteresis = 0.0;
    uint8_t m_bTrigStartArmed = 0;
    uint8_t m_bTrigStopArmed = 0;
    uint8_t m_bTrigFirstSample = 0;
    double m_dTrigFirstValue = 0.0;
    double m_dTrigStartValue = 0.0;
    double m_dTrigStopValue = 0.0;
    int64_t m_tTrigStartTime = 0;
    int64_t m_tTrigStopTime = 0;
    int m_iTrigDurationSec = 0;
    uint8_t m_bStoppedByTrigger = 0;
    int m_iFirstUsedChannel = 0;
    // The Trigger button's arming marks its start event; the start event takes the mark.
    uint8_t m_bTriggerArmedStart = 0;

    // The channel record of a channel (its sensor's record with several sensors).
    const SChannelRecord& RecordOf(int iChannel) const;

private:
    // What a channel's tare, minimum and maximum were counted in: the sensor that sent the values
    // and the unit they were shown in.
    struct SChannelOrigin
    {
        bool bKnown = false;
        SSensorIdentity sSensor;
        int iUnitId = 0;
    };
    enum class EOriginChange
    {
        None,
        Unit,   // the same sensor, shown in another unit
        Sensor, // another sensor
    };
    // Where a delivery's values come from for channel iChannel; bKnown is false while the
    // channel's record names no unit.
    SChannelOrigin OriginOf(int iChannel, const SLinkValues& sValues) const;
    // Notes the origin of every channel of a delivery and tells how it changed.
    std::array<EOriginChange, kChannelCount> FollowOrigins(const SLinkValues& sValues);
    // The slot of channel iChannel's factor, as the computation reads it.
    std::size_t FactorSlot(int iChannel) const;
    // The pair (0: P1, 1: P2) whose angle channel iChannel shows, B or D in angle mode; none else.
    std::optional<int> AnglePairOf(int iChannel) const;
    // Converts the numbers of channel iChannel counted in the old unit by dRatio (new factor over
    // old); without a known ratio they start again from the raw value.
    void ConvertNumbers(int iChannel, double dRatio);
    void RestartExtremes(int iChannel);
    // The power of P1 or P2 from the processed torque and speed values; false when a unit
    // factor leaves it undefined.
    bool ComputePower(int iChannel, double& dOut) const;
    static double UnitDivisor(const SChannelRecord& rRecord, double dTableFactor);
    bool MayWrite(int iChannel, EChannelField eField) const;
    void WriteField(int iChannel, EChannelField eField, double dValue);
    void WriteNoValue(int iChannel);
    // Writes the text of a minimum or maximum as it stands; one that has taken no value since it
    // started again reads "---".
    void WriteExtreme(int iChannel, EChannelField eField);
    void StartByTrigger(double x);
    void StopByTrigger(double x);
    void EvaluateThreshold(bool bStop, int iDirection, double x);
    void TakeFirstSample(double x);
    void NotePeaks(const ChannelVector& adValue);
    void Announce();

    SChannelSettings& m_rSettings;
    IChannelValueHost& m_rHost;
    IChannelValueOutput& m_rOutput;
    const IChannelFieldGate* m_pGate = nullptr;
    std::vector<IChannelValuesObserver*> m_apObserver;
    std::array<std::array<QString, kChannelFieldCount>, kChannelCount> m_astrField;
    std::array<uint8_t, kChannelCount> m_abNoValue{};
    std::array<SChannelOrigin, kChannelCount> m_asOrigin{};
    // A value of the channel came from the sensor; until one has, a tare switched on takes the
    // first that comes (m_abTareOnNextValue), as there is nothing to tare yet.
    std::array<uint8_t, kChannelCount> m_abValueRead{};
    std::array<uint8_t, kChannelCount> m_abTareOnNextValue{};
    SChannelChange m_sChange;
};
