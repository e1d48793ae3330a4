#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>

#include "display/AFormLight.h"
#include "protocol/LinkTypes.h"

class ILinkOperations;
class ILinkTimerHost;
struct SChannelScaling;
struct SMeasureSettings;
struct SSensorRecord;

// What the measure-and-diagram page needs of the main window: the link it drives, the timer table
// the link arms the page's timers in, and the frame's steps around a measurement.
class IMeasureDiagramHost
{
public:
    virtual ~IMeasureDiagramHost() = default;

    virtual ILinkOperations& MeasureLink() = 0;
    // The table of the page's one-shot timers; the link arms and kills the same timers.
    virtual ILinkTimerHost& MeasureTimers() = 0;
    // The end of a measurement (the watchdog of the page found the values stopped).
    virtual void FinishMeasurement() = 0;
    // The run has ended: a close of the main window that waited for it is repeated, unless a
    // picture still to be saved repeats it when it is done.
    virtual void RepeatCloseAfterRun() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
    // A write to the sensors is underway: the busy cursor runs while one waits for its
    // acknowledgement, and a new measuring rate goes to the sensors of an interface one after the
    // other. No run starts then, or its start request would cross an acknowledgement on the line.
    virtual bool IsWaitingForSensorWrite() = 0;
    // The six channel views show "---" in all their fields.
    virtual void ShowNoChannelValues() = 0;
    // No sensor is connected any more: the main window's channel records start again as without
    // one, and the measure-configuration page shows its channel rows for no sensor.
    virtual void ResetChannelRecords() = 0;
    virtual void RefreshMeasureSettingsFromSensor() = 0;
    // Returns whether values came from the sensor since the last call, and forgets it.
    virtual bool TakeValuesArrived() = 0;
    // The user is told (a message box with this text, shown once the current handler has returned)
    // and, once the box is answered, the sensor is searched and connected again under the wait
    // cursor: the search finds what the user has done meanwhile.
    virtual void ReconnectSensorAfterNotice(const std::string& strNotice) = 0;
    // A message box the frame shows once the current handler has returned.
    virtual void ShowMessageLater(const std::string& strText, bool bError) = 0;
    // The main window's status bar shows the text of this string id ("Sensor getrennt" and so on).
    virtual void ShowStatusMessage(int iStringId) = 0;
    // Why the run ended, when not normally; Normal once the sensor has answered again.
    virtual void NoteRunEnd(ERunEnd eEnd) = 0;
    // A sensor was accepted: while the measure-and-diagram mode is shown, the main window lays out
    // its bars again and enables the view commands for the sensors now connected.
    virtual void ApplyMeasureViewLayout() = 0;

    // --- the channel processing, the settings and the sensor log the page works with.
    // Resets the channels' averaging rings.
    virtual void ResetChannelAverages(EChannelAverageReset eKind) = 0;
    // The angle-zero offsets of both power channels back to 0 (a new zero is being set).
    virtual void ResetAngleZeroOffsets() = 0;
    // Whether the angle of power channel iPower (0 P1, 1 P2) is zeroed when a run starts: the
    // first value its angle channel takes once the zeroing is asked for becomes 0, and the later
    // ones count from there. Without it the angle is shown as the encoder counts it.
    virtual void SetAngleZeroAtStart(int iPower, bool bZero) = 0;
    // Channel record iChannel (0..5) as the scale factor needs it; false when there is none.
    virtual bool GetChannelScaling(int iChannel, SChannelScaling& rScaling) = 0;
    // The measurement settings of the measure-configuration page; null while it is not registered.
    virtual const SMeasureSettings* MeasureAdjustSettings() = 0;
    // One entry with two texts in the log of the sensor whose record is given.
    virtual void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                                const std::string& strText2) = 0;

    // --- the trigger and the recording of a run.
    // The channel processing takes the trigger sources and thresholds of the measurement settings
    // (the user armed the trigger, or a free run starts).
    virtual void UpdateTriggerChannels() = 0;
    // Every arming: the sources' armed marks start again, the dead bands and the planned time of
    // the run are taken, the first value is awaited; bUserArmed also starts the series count anew.
    virtual void PrepareTriggerWatch(double dStartDeadBand, double dStopDeadBand, int iPlannedSeconds,
                                     bool bUserArmed) = 0;
    // The trigger is armed and the run has not started (true), or a run starts (false): while
    // armed, the values are watched for the start event and not recorded.
    virtual void SetTriggerArming(bool bArming) = 0;
    // The Trigger button has armed and the link streams for it: the next start event of the
    // channel processing is this arming's start (it is taken once).
    virtual void MarkTriggerArmedStart() = 0;
    // The start event (or Start while armed): the diagram starts a cleared recording of this run.
    virtual void StartTriggeredRecording() = 0;
    // The start event has begun the recording of this run.
    virtual bool HasRecordingStarted() = 0;
    // The number of the current series (started by the series start source).
    virtual int SeriesNumber() = 0;
    virtual void SetDiagramPointLimit(bool bEnabled, int nCount) = 0;
    // A sensor box of the page: the diagram draws curve iCurve with iMeasurand, or hides it.
    virtual void SetDiagramCurveUse(int iCurve, bool bInUse, int iMeasurand) = 0;
    // The X axis of the settings: the diagram names it before its first recording.
    virtual void SetDiagramXAxisUse(int iMeasurand, bool bShown) = 0;
    virtual int RecordedPointCount() = 0;
    // Sizes the diagram's storage for the channels in use.
    virtual void ResizeDiagramStorage(unsigned uMaxPoints) = 0;
    // The OK/not-OK light.
    virtual void SetLightState(ELightState eState) = 0;
    // An OK/not-OK condition with a limit is set on the measure-configuration page.
    virtual bool HasLimitCondition() = 0;
    // The two conditions judged against the extremes of the run: 1 pass, 0 fail.
    virtual std::array<uint8_t, 2> EvaluateLimits() = 0;
    // The program to run after a start (or a stop), as the measure-configuration page holds it.
    virtual QString MeasureProgram(bool bStop) = 0;
    // The measure-configuration page's texts of a timed or counted stop: the duration's unit with
    // its number of points ("s (500 measuring points)"), the count's points with their duration
    // ("measuring points (10 s)"), and the duration as typed.
    virtual QString DurationText() = 0;
    virtual QString CountText() = 0;
    virtual QString DurationEditText() = 0;
    // The main window has finished its start-up (the first search and connection are done).
    virtual bool IsStartUpFinished() = 0;
    // The operating mode shown (138 is this page).
    virtual int OperatingMode() = 0;
    // Diagram pictures are stored automatically at the end of a run.
    virtual bool IsDiagramAutoSaved() = 0;
    // Diagram pictures are stored automatically, every one under the same file name.
    virtual bool IsDiagramSavedUnderOneName() = 0;
    // False while a power channel is on and one of its rows shows a unit of the user's own: the
    // power is computed only from the listed torque and speed units.
    virtual bool ArePowerUnitsUsable() = 0;
    // The main window's view command of a bar (4, 5 the power bars of P1, P2).
    virtual void ToggleViewBar(int iBar) = 0;
    // The calibration page's buttons follow the sensor: released when one is ready, locked when
    // it is gone.
    virtual void ReleaseCalibrationButtons(bool bEnable) = 0;
    // The documentation page offers the measurement uncertainty for its files while a sensor is
    // connected whose calibration gives one.
    virtual void EnableUncertaintyOption(bool bConnected, bool bHasUncertainty) = 0;
    // The link has read (or failed to read) the sensor again: a calibration dialog that waited for
    // it closes, and the information page shows the sensor anew at its next showing.
    virtual void AfterSensorVerdict() = 0;
};
