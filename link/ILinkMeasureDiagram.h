#pragma once

#include <cstdint>
#include <string>

#include "protocol/LinkTypes.h"
#include "protocol/MeasureRunState.h"

// The one-gap test of the process monitor: once the record count is above uThreshold, the first
// arrival on port iPort that begins with byTest is dropped, to show how the stream repairs a gap.
struct SGapTest
{
    bool bArmed = false;
    int iPort = 0;
    int8_t byTest = 0;
    unsigned uThreshold = 0;
};

// What the link needs of the measure-and-diagram page (dialog 138).
class ILinkMeasureDiagram
{
public:
    virtual ~ILinkMeasureDiagram() = default;

    // The page's run-state record (m_psMsureDgrm).
    virtual SMsureDgrm& RunState() = 0;

    // Static 1245 names the first sensor's rate anew: the rate it keeps has changed.
    virtual void ShowMeasureRate() = 0;
    // LED 1157 shows the control-signal state of the run record (on when iCtrlSignal is 1).
    virtual void ShowControlSignalLed() = 0;
    // Stores the control-signal state the sensor reported and updates the LED.
    virtual void SetControlSignalState(uint8_t bOn) = 0;
    // Toggles the sensor's control signal.
    virtual void SendControlSignal(EControlSignalPhase ePhase) = 0;
    // The link's verdict after a sensor's configuration was read or written: the page accepts or
    // rejects the sensor and ends with the idle link state.
    virtual void OnLinkCheckResult(ELinkCheckResult eResult) = 0;
    // A measurement of a series has ended.
    virtual void OnSeriesFinished(ESeriesEnd eEnd) = 0;
    // "Sensor getrennt": measuring state and button flags cleared, wait cursor ended.
    virtual void OnSensorDisconnected() = 0;
    // The page's buttons follow the active sensors.
    virtual void OnSensorsActivated() = 0;
    // Clears the measuring flags and the control-signal state, the link's sensor records and
    // channel values, and shows "---" in the channel views.
    virtual void ResetMeasurementState() = 0;
    // Every slave acknowledged the slave broadcast: busy LED off, Start enabled.
    virtual void EndMultiSensorWait() = 0;

    // m_bMultiSensorReady: while clear, the page's timer 45 sends the slave broadcast.
    virtual void SetMultiSensorReady(uint8_t bReady) = 0;
    // The sensors of an interface are on their way to being active channels (true: found by the
    // search, grouped, opened one after the other) or no longer (false). The first of them is
    // ready before the others are counted; no run can start until they all follow it.
    virtual void SetInterfaceActivation(bool bActivating) = 0;
    // m_bSensorActive: set to 1 when an initialisation has finished.
    virtual void SetSensorActive(uint8_t bActive) = 0;
    // m_bWatchdogWarned and m_bProtocolErrorNoted, the two stages of the receive watchdog.
    virtual void SetWatchdogWarned(uint8_t bWarned) = 0;
    virtual void SetProtocolErrorNoted(uint8_t bNoted) = 0;
    // Status field 1390.
    virtual void SetStatusFieldText(const std::string& strText) = 0;

    // The page's multimedia timer (m_oMmTimer): periodic with the page as user value, or stopped.
    virtual void StartMultimediaTimer(unsigned uPeriodMs) = 0;
    virtual void StopMultimediaTimer() = 0;

    // Check box 1341 "Trigger Auto-Repeat".
    virtual bool IsAutoRepeatChecked() = 0;
    // The curve check box of channel iChannel (0..5): its curve is drawn in the diagram.
    virtual bool IsCurveChecked(int iChannel) = 0;

    // The process monitor's one-gap test as set on the page.
    virtual SGapTest GetGapTest() = 0;

    // Trace text of the page's button-visibility flags, one line per button; only for the sensor log.
    virtual std::string GetVisibleButtonsText() = 0;
    // The name of a link state for the multi-port receive trace.
    virtual std::string GetZmCommandName(int iState) = 0;

    // Process monitor, fed by the multi-port stream parser (per port; -1 adds one where noted).
    virtual void SetMissingValueCount(int iPort, int iValue) = 0;   // -1 adds one
    virtual void SetIncompleteLineCount(int iPort, int iValue) = 0; // -1 adds one
    virtual void SetRemainderLength(int iPort, int iValue) = 0;
    virtual void SetMaxReceiveLength(int iPort, int iValue) = 0;
    virtual void SetRecentMaxReceiveLength(int iPort, int iValue) = 0;
    virtual void UpdateMaxQueueLength(int iPort, int iValue) = 0; // keeps the maximum; -1 resets
    virtual void SetRecentMaxQueueLength(int iPort, int iValue) = 0;
};
