/*
 * Lets the link run in a test without windows or a clock: one object implements the frame, page,
 * write-back and timer interfaces, answers the link's questions from public fields the test sets,
 * and notes what the link tells it. The page getters hand back this same object, so calls to the
 * frame and to its pages land in one list and keep their order across interfaces. Log entries,
 * messages, run ends, pauses and timers have lists of their own, and some calls change only a
 * field or leave no trace. SetTimer only notes a delay; the test moves the link on with Fire,
 * FirePause or FireAllPauses.
 */
#pragma once

// Recording stand-ins for everything the link calls outside itself: the frame, its pages, the timer
// host and the pause. Every call is recorded as one line of text, in order, so a test can compare
// what the link did with what it should have done.

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "link/ComPort.h"
#include "link/ILinkCalibEndDialog.h"
#include "link/ILinkCalibZeroDialog.h"
#include "link/ILinkDiagnostic.h"
#include "link/ILinkDocumentation.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkSensorInformation.h"
#include "link/ILinkSoftwareConfig.h"
#include "link/ILinkStartUp.h"
#include "link/ILinkTimerHost.h"
#include "link/ILinkWriteBack.h"
#include "base/AverageRing.h"
#include "base/ChannelValueSink.h"

// Builds the text a test compares against, such as RebuildList(2). Enum arguments arrive as their
// numbers, so renumbering an enum changes the expected texts. snprintf cuts the text at 95
// characters instead of overrunning the buffer.
inline std::string Call(const char* pszName, int iArg)
{
    char sz[96];
    std::snprintf(sz, sizeof sz, "%s(%d)", pszName, iArg);
    return sz;
}

// The two-argument form has no space after the comma: SetPortRow with row 1 and state 3 gives
// SetPortRow(1,3). Expected texts in tests must match that exactly.
inline std::string Call2(const char* pszName, int iArg1, int iArg2)
{
    char sz[96];
    std::snprintf(sz, sizeof sz, "%s(%d,%d)", pszName, iArg1, iArg2);
    return sz;
}

// A negative delay stands for no delay and is left out, which gives the short form that KillTimer
// uses. Zero is a real delay and is written: window 1, id 5, delay 0 gives SetTimer(1,5,0), while
// a kill of the same timer gives KillTimer(1,5).
inline std::string TimerCall(const char* pszName, ELinkTimerWindow eWindow, unsigned uId, int iDelay = -1)
{
    char sz[96];
    if (iDelay < 0)
        std::snprintf(sz, sizeof sz, "%s(%d,%u)", pszName, LinkTypeNumber(eWindow), uId);
    else
        std::snprintf(sz, sizeof sz, "%s(%d,%u,%d)", pszName, LinkTypeNumber(eWindow), uId, iDelay);
    return sz;
}

// Where several of these interfaces declare a function with the same signature, the single
// override here serves them all, so its line in calls does not tell through which interface the
// link came.
class CRecordingLinkFrame : public ILinkFrame,
                            public ILinkValueSink,
                            public ILinkMeasureDiagram,
                            public ILinkMeasureAdjust,
                            public ILinkStartUp,
                            public ILinkSensorConnection,
                            public ILinkSensorCalibration,
                            public ILinkCalibZeroDialog,
                            public ILinkCalibEndDialog,
                            public ILinkSensorInformation,
                            public ILinkDiagnostic,
                            public ILinkDocumentation,
                            public ILinkSoftwareConfig,
                            public ILinkWriteBack,
                            public ILinkTimerHost
{
public:
    // Grows for the life of the object, since nothing here empties it; a test that wants only the
    // calls of a later step clears it first.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> log; // sensor log entries
    std::vector<std::string> messages;
    std::vector<ERunEnd> runEnds;                                    // why runs ended, as the link told
    // Holds what is armed now, not a history: arming the same window and id again replaces the
    // delay, and killing or firing the timer removes the entry. The history is in pauses and
    // timerCalls.
    std::map<std::pair<ELinkTimerWindow, unsigned>, unsigned> armed; // (window, id) -> delay
    // Any value but 0 makes IsSensorLogOff answer true. It does not filter the log here: an entry
    // the link writes anyway is still kept.
    int iWriteLogFile = 0;
    // Handed out as it stands by GetChannelActive. By default the first two channels are active
    // and the other four are not.
    int aiChannelActive[6] = {1, 1, 0, 0, 0, 0};
    // The link works on this object itself through the reference from RunState, so a test can set
    // the state before a step and read the link's changes after it.
    SMsureDgrm runState;
    std::vector<std::string> portCombo;
    // Set to false, the page getters return null, which lets a test run the link as if no page
    // were there. The frame's own functions go on working.
    bool bPagesRegistered = true;
    // Is both the answer of IsConnectionReady and the target of SetConnectionReady, so a test's
    // preset lasts only until the link next sets the state.
    bool bConnectionReady = false;
    bool bOnlyUsb = false;
    // The connection list's ports that the program supports (the ports of an interface count each).
    int nSupportedPorts = 1;
    EPreviousScanFilter eOnlyPrevious = EPreviousScanFilter::Off;
    SChannelScaling aScaling[6];
    // What the measure pages and the views hold for the configuration write-back.
    SMeasureSettings measureSettings;
    SLimitSetting asLimit[2];
    // First index is the sensor, second its channel; GetLowPassHz answers 0 for a pair outside
    // this table.
    int aaiLowPass[4][2] = {{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}};
    // A value of -1 means that the channel is on no axis; FindAxisOfChannel gives the same answer
    // for a channel outside 0 to 5.
    int aiAxisOfChannel[6] = {-1, -1, -1, -1, -1, -1};
    bool abViewShown[6] = {};
    bool abCurveChecked[6] = {};
    bool bAutoRepeat = false;
    SGapTest gapTest;
    SPowerChannelStore asPower[2];
    double adDigitValue[6] = {};
    struct SRow
    {
        std::string strDisplay;
        int iState = 0;
        std::string strHeader;
        std::string strStatus;
    };
    // The connection list as the link has filled it. SetPortRow makes it longer, DeleteAllRows
    // empties it, and the header and status setters change only rows that exist.
    std::vector<SRow> rows;

    // Calls other than the log, the pauses and the timers, which tests look at separately.
    std::vector<std::string> PageCalls() const { return calls; }
    // Looks for the part in both texts of an entry, but not across them: an entry with "abc" and
    // "def" is found by "bc" and not by "cd". An empty part matches as soon as there is one entry.
    bool Logged(const std::string& strPart) const
    {
        for (const auto& entry : log)
            if (entry.first.find(strPart) != std::string::npos ||
                entry.second.find(strPart) != std::string::npos)
                return true;
        return false;
    }
    bool IsArmed(ELinkTimerWindow eWindow, unsigned uId) const { return armed.count({eWindow, uId}) != 0; }
    // Only for a timer that is armed: at() throws std::out_of_range for one that is not, so a
    // wrong expectation ends the test instead of reading as a delay of 0. Ask IsArmed first when
    // in doubt.
    unsigned Delay(ELinkTimerWindow eWindow, unsigned uId) const { return armed.at({eWindow, uId}); }
    std::vector<unsigned> pauses; // delays of the link's own pauses, in the order they were armed
    // Timers of windows other than the link's, set and killed, in order. Firing one by hand adds
    // no line.
    std::vector<std::string> timerCalls;

    // ILinkFrame
    void BeginBusyCursor() override { calls.push_back("BeginBusyCursor"); }
    void EndBusyCursor() override { calls.push_back("EndBusyCursor"); }
    bool IsSensorLogOff() override { return iWriteLogFile != 0; }
    // The sensor record is not kept; only the two texts can be checked.
    void WriteSensorLog(const SSensorRecord&, const std::string& s1, const std::string& s2) override
    {
        log.emplace_back(s1, s2);
    }
    void ResetChannelAverages(EChannelAverageReset e) override
    {
        calls.push_back(Call("ResetChannelAverages", LinkTypeNumber(e)));
    }
    // Records the request only; aScaling stays as the test set it.
    void ApplySoftwareScaling(int iSensor) override
    {
        calls.push_back(Call("ApplySoftwareScaling", iSensor));
    }
    void ShowMessageLater(const std::string& strText, bool) override { messages.push_back(strText); }
    // Besides noting the call it empties the rings, so that means asked for afterwards rest only
    // on readings pushed since the reset.
    void ResetAverageFilters() override
    {
        calls.push_back("ResetAverageFilters");
        for (CAverageRing& rRing : calibRings)
            rRing.Clear();
    }
    // The calibration rings as the frame keeps them: raw A, raw B, scaled A, scaled B.
    std::array<CAverageRing, 4> calibRings{CAverageRing(300), CAverageRing(300), CAverageRing(300),
                                           CAverageRing(300)};
    // The order of the rings must match GetCalibMeans, which reads them back by the same indexes.
    // The readings leave no line in calls; a test checks them through the means or the rings.
    void PushCalibReadings(const SCalibReadings& s) override
    {
        calibRings[0].Push(s.dRawA);
        calibRings[1].Push(s.dRawB);
        calibRings[2].Push(s.dScaledA);
        calibRings[3].Push(s.dScaledB);
    }
    // Averages over what the rings hold, at most the last 300 readings of each value, and leaves
    // the rings unchanged.
    SCalibReadings GetCalibMeans() override
    {
        SCalibReadings s;
        calibRings[0].GetAverage(s.dRawA);
        calibRings[1].GetAverage(s.dRawB);
        calibRings[2].GetAverage(s.dScaledA);
        calibRings[3].GetAverage(s.dScaledB);
        return s;
    }
    void ApplySensorRecordToChannels(int iSensor, EChannelRecordSetup e, const SSensorRecord*) override
    {
        calls.push_back(Call2("ApplySensorRecordToChannels", iSensor, LinkTypeNumber(e)));
    }
    // Called with every delivery of values (tests read the link's raw values there); with
    // bQuietValues the delivery is not added to calls. The last delivery is kept whole.
    std::function<void(EChannelValueUpdate)> onChannelValues;
    bool bQuietValues = false;
    SLinkValues sLastValues;
    // The delivery is stored before the callback runs, so a callback that reads sLastValues sees
    // the values it was called for. The line in calls also comes first, so calls the callback
    // causes follow it. The test for an empty callback is needed because calling an empty
    // std::function throws.
    void TakeLinkValues(const SLinkValues& sValues) override
    {
        sLastValues = sValues;
        if (!bQuietValues)
            calls.push_back(Call("TakeLinkValues", LinkTypeNumber(sValues.eKind)));
        if (onChannelValues)
            onChannelValues(sValues.eKind);
    }
    // The link's resets of the channel values, counted apart from the calls.
    int nChannelValueResets = 0;
    void ResetChannelValues() override { ++nChannelValueResets; }
    void CheckSensorRecordVersions() override { calls.push_back("CheckSensorRecordVersions"); }
    void NoteRunEnd(ERunEnd e) override { runEnds.push_back(e); }
    // Only Ready sets the flag; any other state clears it. The line in calls keeps the exact
    // state, which the flag alone cannot show.
    void SetConnectionReady(EConnectionReady e) override
    {
        bConnectionReady = e == EConnectionReady::Ready;
        calls.push_back(Call("SetConnectionReady", LinkTypeNumber(e)));
    }
    bool IsConnectionReady() override { return bConnectionReady; }
    void ResetPowerChannels() override { calls.push_back("ResetPowerChannels"); }
    void MarkP1Available() override { calls.push_back("MarkP1Available"); }
    bool IsPowerChannelOn(int) override { return false; }
    bool IsChannelViewShown(int iChannel) override
    {
        return iChannel >= 0 && iChannel < 6 && abViewShown[iChannel];
    }
    // Index 1 picks the second store and any other number the first, so no number reads outside
    // the array. The link gets a copy and cannot change the test's values.
    SPowerChannelStore GetPowerChannelStore(int iPower) override { return asPower[iPower == 1 ? 1 : 0]; }
    void ClearPortArrived() override { calls.push_back("ClearPortArrived"); }
    // False for a channel outside 0 to 5, and r then keeps what the caller had in it.
    bool GetChannelScaling(int iChannel, SChannelScaling& r) override
    {
        if (iChannel < 0 || iChannel >= 6)
            return false;
        r = aScaling[iChannel];
        return true;
    }
    // Keeps only the latest value of a channel and adds no line to calls; a channel outside 0 to 5
    // is ignored.
    void SetChannelDigitValue(int iChannel, double d) override
    {
        if (iChannel >= 0 && iChannel < 6)
            adDigitValue[iChannel] = d;
    }
    // Records the channel alone, so a test cannot tell from calls which factor or unit text came
    // with it.
    void SetChannelScalingUnit(int iChannel, double, const std::string&) override
    {
        calls.push_back(Call("SetChannelScalingUnit", iChannel));
    }
    void SetSensorInitDone(uint8_t bDone) override { calls.push_back(Call("SetSensorInitDone", bDone)); }
    void RestoreWindowAndBarState() override { calls.push_back("RestoreWindowAndBarState"); }
    int iRateIndex = 0;
    bool bStoppedByTrigger = false;
    bool bPowerAvailable = false;
    int GetMeasureRateIndex() override { return iRateIndex; }
    void ClearMeasureStartFlags() override { calls.push_back("ClearMeasureStartFlags"); }
    void StartDiagramRecording(bool b) override { calls.push_back(Call("StartDiagramRecording", b ? 1 : 0)); }
    void ClearTriggerStarted() override { calls.push_back("ClearTriggerStarted"); }
    bool IsStoppedByTrigger() override { return bStoppedByTrigger; }
    bool IsAnyPowerChannelAvailable() override { return bPowerAvailable; }
    bool IsPowerChannelPossible(int) override { return false; }
    int nAngleZeroResets = 0;
    void ResetAngleZeroOffsets() override { ++nAngleZeroResets; }
    // This getter and the ones below return this object seen as the wanted interface, or null
    // while bPagesRegistered is false.
    ILinkMeasureDiagram* GetMeasureDiagramPage() override { return Page<ILinkMeasureDiagram>(); }
    ILinkMeasureAdjust* GetMeasureAdjustPage() override { return Page<ILinkMeasureAdjust>(); }
    ILinkStartUp* GetStartUpDialog() override { return Page<ILinkStartUp>(); }
    ILinkSensorConnection* GetSensorConnectionPage() override { return Page<ILinkSensorConnection>(); }
    ILinkSensorCalibration* GetSensorCalibrationPage() override { return Page<ILinkSensorCalibration>(); }
    ILinkCalibZeroDialog* GetCalibZeroDialog() override { return Page<ILinkCalibZeroDialog>(); }
    ILinkCalibEndDialog* GetCalibEndDialog() override { return Page<ILinkCalibEndDialog>(); }
    ILinkSensorInformation* GetSensorInformationPage() override { return Page<ILinkSensorInformation>(); }
    ILinkDiagnostic* GetDiagnosticPage() override { return Page<ILinkDiagnostic>(); }
    ILinkDocumentation* GetDocumentationPage() override { return Page<ILinkDocumentation>(); }
    // The write-back the link drives: a real one when a test gives it, else this recording one.
    ILinkWriteBack* pWriteBack = nullptr;
    // A write-back given by the test is returned even while bPagesRegistered is false; only the
    // fallback to this object depends on that flag. The pointer is not owned, so the test must
    // keep its write-back alive as long as the link may ask for it.
    ILinkWriteBack* GetWriteBack() override
    {
        return pWriteBack != nullptr ? pWriteBack : Page<ILinkWriteBack>();
    }

    // ILinkMeasureDiagram
    SMsureDgrm& RunState() override { return runState; }
    void ShowMeasureRate() override {}
    // Notes the signal as it stands in runState at this moment, so the line shows whether the link
    // changed the state before or after it asked for the display.
    void ShowControlSignalLed() override
    {
        calls.push_back(Call("ShowControlSignalLed", runState.iCtrlSignal));
    }
    void SetControlSignalState(uint8_t bOn) override { calls.push_back(Call("SetControlSignalState", bOn)); }
    void SendControlSignal(EControlSignalPhase e) override
    {
        calls.push_back(Call("SendControlSignal", LinkTypeNumber(e)));
    }
    void OnLinkCheckResult(ELinkCheckResult e) override
    {
        calls.push_back(Call("OnLinkCheckResult", LinkTypeNumber(e)));
    }
    void OnSeriesFinished(ESeriesEnd e) override
    {
        calls.push_back(Call("OnSeriesFinished", LinkTypeNumber(e)));
    }
    void OnSensorDisconnected() override { calls.push_back("OnSensorDisconnected"); }
    void OnSensorsActivated() override { calls.push_back("OnSensorsActivated"); }
    void ResetMeasurementState() override { calls.push_back("ResetMeasurementState"); }
    void EndMultiSensorWait() override { calls.push_back("EndMultiSensorWait"); }
    void SetMultiSensorReady(uint8_t b) override { calls.push_back(Call("SetMultiSensorReady", b)); }
    // Kept apart from the calls, which tests compare whole.
    bool bInterfaceActivating = false;
    void SetInterfaceActivation(bool b) override { bInterfaceActivating = b; }
    void SetSensorActive(uint8_t b) override { calls.push_back(Call("SetSensorActive", b)); }
    void SetWatchdogWarned(uint8_t b) override { calls.push_back(Call("SetWatchdogWarned", b)); }
    void SetProtocolErrorNoted(uint8_t b) override { calls.push_back(Call("SetProtocolErrorNoted", b)); }
    void SetStatusFieldText(const std::string& s) override
    {
        calls.push_back("SetStatusFieldText(" + s + ")");
    }
    void StartMultimediaTimer(unsigned u) override
    {
        calls.push_back(Call("StartMultimediaTimer", static_cast<int>(u)));
    }
    void StopMultimediaTimer() override { calls.push_back("StopMultimediaTimer"); }
    bool IsAutoRepeatChecked() override { return bAutoRepeat; }
    bool IsCurveChecked(int i) override { return i >= 0 && i < 6 && abCurveChecked[i]; }
    SGapTest GetGapTest() override { return gapTest; }
    std::string GetVisibleButtonsText() override { return "\t\t\t sIsVisible.BtnMeasureStart   = 1\n"; }
    // Makes a name out of the number, so 3 gives Zm(3) and texts that contain it can be predicted.
    std::string GetZmCommandName(int i) override { return Call("Zm", i); }
    void SetMissingValueCount(int p, int v) override { calls.push_back(Call2("SetMissingValueCount", p, v)); }
    void SetIncompleteLineCount(int p, int v) override
    {
        calls.push_back(Call2("SetIncompleteLineCount", p, v));
    }
    void SetRemainderLength(int p, int v) override { calls.push_back(Call2("SetRemainderLength", p, v)); }
    void SetMaxReceiveLength(int p, int v) override { calls.push_back(Call2("SetMaxReceiveLength", p, v)); }
    void SetRecentMaxReceiveLength(int p, int v) override
    {
        calls.push_back(Call2("SetRecentMaxReceiveLength", p, v));
    }
    // Records the value as passed and keeps no maximum, so a smaller value after a larger one is a
    // line of its own.
    void UpdateMaxQueueLength(int p, int v) override { calls.push_back(Call2("UpdateMaxQueueLength", p, v)); }
    void SetRecentMaxQueueLength(int p, int v) override
    {
        calls.push_back(Call2("SetRecentMaxQueueLength", p, v));
    }

    // ILinkMeasureAdjust
    int GetChannelActive(int i) override { return aiChannelActive[i]; }
    double dSampleInterval = 0.0002;
    double GetSampleInterval() override { return dSampleInterval; }
    // Needs exactly 1 in the second channel's entry; another non-zero value there counts as not in
    // use, though GetChannelActive hands it out unchanged.
    bool IsChannelBInUse() override { return aiChannelActive[1] == 1; }
    int GetLowPassHz(int iSensor, int iChannel) override
    {
        return iSensor >= 0 && iSensor < 4 && (iChannel == 0 || iChannel == 1) ? aaiLowPass[iSensor][iChannel]
                                                                               : 0;
    }
    int FindAxisOfChannel(int i) override { return i >= 0 && i < 6 ? aiAxisOfChannel[i] : -1; }
    const SMeasureSettings& MeasureSettings() override { return measureSettings; }
    // Index 1 picks the second limit, any other number the first.
    SLimitSetting GetLimitSetting(int i) override { return asLimit[i == 1 ? 1 : 0]; }
    ILinkSoftwareConfig* GetSoftwareConfigDialog() override { return Page<ILinkSoftwareConfig>(); }
    bool bHoldsSensorSettings = true;
    bool HoldsSettingsOfSensor(int) override { return bHoldsSensorSettings; }
    std::function<void()> onToggleCloseButton;
    // The line is added before the callback runs, so whatever the callback makes the link do
    // stands after it in calls. A test can use the callback to act in the middle of a link step.
    void ToggleCloseButton() override
    {
        calls.push_back("ToggleCloseButton");
        if (onToggleCloseButton)
            onToggleCloseButton();
    }
    void OnChannelUnitChanged(int i) override { calls.push_back(Call("OnChannelUnitChanged", i)); }
    void UpdateScalingButton(int i) override { calls.push_back(Call("UpdateScalingButton", i)); }
    void RefreshFromSensor() override { calls.push_back("RefreshFromSensor"); }

    // ILinkStartUp
    bool GetOnlyUsb() override { return bOnlyUsb; }
    // Recorded as HideStartUp, not by its own name, so that the line says which window was hidden.
    void Hide() override { calls.push_back("HideStartUp"); }
    void SetSearchActive(bool b) override { calls.push_back(Call("SetSearchActive", b ? 1 : 0)); }
    void StartSearchProgress(int n) override { calls.push_back(Call("StartSearchProgress", n)); }
    void PortSearchDone(int i) override { calls.push_back(Call("PortSearchDone", i)); }
    void StepSearchProgress(ESearchProgressStep e) override
    {
        calls.push_back(Call("StepSearchProgress", LinkTypeNumber(e)));
    }
    void EndSearchProgress() override { calls.push_back("EndSearchProgress"); }
    void ShowSensorNotFound() override { calls.push_back("ShowSensorNotFound"); }

    // ILinkSensorConnection
    EPreviousScanFilter GetOnlyPreviouslyAvailable() override { return eOnlyPrevious; }
    int GetActivateRow() override { return 0; }
    void SetBaudChangeRunning(bool b) override { calls.push_back(Call("SetBaudChangeRunning", b ? 1 : 0)); }
    int ConnectPortOfRow(int iRow, ERowConnectMode e) override
    {
        calls.push_back(Call2("ConnectPortOfRow", iRow, LinkTypeNumber(e)));
        return 0;
    }
    int CountSupportedPorts() override { return nSupportedPorts; }
    void EnableControlsAfterScan() override { calls.push_back("EnableControlsAfterScan"); }
    void RebuildList(EListRebuild e) override { calls.push_back(Call("RebuildList", LinkTypeNumber(e))); }
    void ResetRowsForScan() override { calls.push_back("ResetRowsForScan"); }
    void SetAllPortsEnabled(bool b) override { calls.push_back(Call("SetAllPortsEnabled", b ? 1 : 0)); }
    // The call is recorded even for a negative row, but only rows from 0 on are stored. The list
    // grows to fit: row 2 in an empty list makes three rows, with rows 0 and 1 left blank at state
    // 0. The last two arguments are dropped.
    void SetPortRow(const std::string& strDisplay, int iRow, int iState, int, uint32_t) override
    {
        calls.push_back(Call2("SetPortRow", iRow, iState));
        if (iRow >= 0)
        {
            // The sign was checked above, so the cast cannot turn a negative row into a huge size.
            // Resizing only when the list is too short keeps later rows when an earlier one is set
            // again.
            if (rows.size() <= static_cast<std::size_t>(iRow))
                rows.resize(static_cast<std::size_t>(iRow) + 1);
            rows[static_cast<std::size_t>(iRow)].strDisplay = strDisplay;
            rows[static_cast<std::size_t>(iRow)].iState = iState;
        }
    }
    void SetListUpdatesHeld(bool) override {}
    void DeleteAllRows() override { rows.clear(); }
    int GetRowCount() override { return static_cast<int>(rows.size()); }
    std::string GetRowDisplayText(int iRow) override
    {
        return iRow >= 0 && iRow < GetRowCount() ? rows[static_cast<std::size_t>(iRow)].strDisplay
                                                 : std::string();
    }
    // Changes an existing row without a line in calls and ignores a row that does not exist;
    // unlike SetPortRow it does not lengthen the list.
    void SetRowHeaderText(int iRow, const std::string& s) override
    {
        if (iRow >= 0 && iRow < GetRowCount())
            rows[static_cast<std::size_t>(iRow)].strHeader = s;
    }
    std::string GetRowStatusText(int iRow) override
    {
        return iRow >= 0 && iRow < GetRowCount() ? rows[static_cast<std::size_t>(iRow)].strStatus
                                                 : std::string();
    }
    // The text follows the closing bracket directly: row 1 with "busy" gives
    // SetRowStatusText(1)busy. The line is added even when the row does not exist and nothing is
    // stored.
    void SetRowStatusText(int iRow, const std::string& s) override
    {
        calls.push_back(Call("SetRowStatusText", iRow) + s);
        if (iRow >= 0 && iRow < GetRowCount())
            rows[static_cast<std::size_t>(iRow)].strStatus = s;
    }

    // ILinkSensorInformation, ILinkDiagnostic, ILinkDocumentation, ILinkSoftwareConfig
    bool RefreshPage(bool b) override
    {
        calls.push_back(Call("RefreshPage", b ? 1 : 0));
        return true;
    }
    void FillPortCombo() override { calls.push_back("FillPortCombo"); }
    // Returns false past the last entry and leaves s alone, so a caller can count up from 0 until
    // it fails. The negative case is tested first because the cast would otherwise make it a huge
    // index.
    bool GetPortComboText(int i, std::string& s) override
    {
        if (i < 0 || static_cast<std::size_t>(i) >= portCombo.size())
            return false;
        s = portCombo[static_cast<std::size_t>(i)];
        return true;
    }
    void DetectMultiPortDevices() override { calls.push_back("DetectMultiPortDevices"); }
    int GetMultiPortGroupCount() override { return 0; }
    bool HasMultiPortGroups() override { return false; }
    // The stand-ins list the sub-units of one interface: the detection groups every listed port.
    bool IsPortInMultiPortGroup(const std::string&) override { return true; }
    void SetMeasureStopTime(int64_t) override { calls.push_back("SetMeasureStopTime"); }
    void ShowCurrentValue(int a, int b) override { calls.push_back(Call2("ShowCurrentValue", a, b)); }

    // ILinkSensorCalibration, ILinkCalibZeroDialog, ILinkWriteBack
    void StepCalibProgress(ECalibProgressStep e) override
    {
        calls.push_back(Call("StepCalibProgress", LinkTypeNumber(e)));
    }
    // Reports success without computing anything: the int pointer is not written, so the caller's
    // value stays as it was.
    bool ComputeAdjustment(bool, EAdjustmentInput e, int*) override
    {
        calls.push_back(Call("ComputeAdjustment", LinkTypeNumber(e)));
        return true;
    }
    void ShowControlElements_RELEASE(bool b) override
    {
        calls.push_back(Call("ShowControlElements_RELEASE", b ? 1 : 0));
    }
    uint8_t GetUserCalib() override { return 1; }
    uint8_t GetUserUncertainty() override { return 1; }
    EUncertaintyKind GetUncertaintyKind() override { return EUncertaintyKind::ChangeA; }
    uint32_t GetDigitsA() override { return 0; }
    uint32_t GetDigitsB() override { return 0; }
    uint8_t GetAcquireOnShow() override { return 0; }
    void ScheduleClose() override { calls.push_back("ScheduleClose"); }
    void CloseAfterAcquisition() override { calls.push_back("CloseAfterAcquisition"); }
    void ShowNotLoadedHint() override { calls.push_back("ShowNotLoadedHint"); }
    void AdvanceSensorIndex() override { calls.push_back("AdvanceSensorIndex"); }
    // Recorded as WriteBackStart, since the bare name would not tell what was started.
    void Start() override { calls.push_back("WriteBackStart"); }
    void RunStep(EWriteBackStep e) override { calls.push_back(Call("RunStep", LinkTypeNumber(e))); }
    // Answers false each time; a test that needs true has to supply its own write-back in
    // pWriteBack.
    bool NextSensor() override
    {
        calls.push_back("NextSensor");
        return false;
    }
    // Keeps the number but not the block's contents; the same holds for the two block functions
    // below.
    void StoreStatorOperationBlock(const std::string&, int i) override
    {
        calls.push_back(Call("StoreStatorOperationBlock", i));
    }
    void StoreRotorUserCalibBlock(const std::string&, int i) override
    {
        calls.push_back(Call("StoreRotorUserCalibBlock", i));
    }
    void StoreRotorOperationBlock(const std::string&, int i) override
    {
        calls.push_back(Call("StoreRotorOperationBlock", i));
    }

    // ILinkTimerHost
    void SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs) override
    {
        armed[{eWindow, uId}] = uDelayMs;
        if (eWindow == ELinkTimerWindow::Link)
        {
            pauses.push_back(uDelayMs);
            return;
        }
        timerCalls.push_back(TimerCall("SetTimer", eWindow, uId, static_cast<int>(uDelayMs)));
    }
    // Killing a timer that is not armed does no harm, and for windows other than the link's it is
    // still recorded. A killed pause leaves armed, but its delay stays in pauses.
    void KillTimer(ELinkTimerWindow eWindow, unsigned uId) override
    {
        armed.erase({eWindow, uId});
        if (eWindow != ELinkTimerWindow::Link)
            timerCalls.push_back(TimerCall("KillTimer", eWindow, uId));
    }
    // Fires an armed timer by hand: like the window, kill it first, then run the step.
    bool Fire(ELinkTimerWindow eWindow, unsigned uId, const std::function<void()>& step)
    {
        if (!IsArmed(eWindow, uId))
            return false;
        armed.erase({eWindow, uId});
        step();
        return true;
    }

    // Ends the link's running pause by hand, as its timer would; false when none runs.
    bool FirePause(CComPort& rLink)
    {
        return Fire(ELinkTimerWindow::Link, TMR_LINK_PAUSE,
                    [&rLink] { rLink.COM_OnLinkTimer(TMR_LINK_PAUSE); });
    }
    // Ends every pause, including those the continued steps start; the delays stay in pauses.
    void FireAllPauses(CComPort& rLink)
    {
        // Stops at the first call that finds no pause. The limit of 100 keeps a link that starts a
        // new pause in each step from holding the test for ever; in that case one pause is still
        // armed at the end.
        for (int i = 0; i < 100 && FirePause(rLink); ++i)
        {
        }
    }

private:
    // The cast to a base class is checked by the compiler, so asking for an interface this class
    // does not implement fails to build. It also moves the pointer to that base's part of the
    // object, so pointers to different pages may differ in address though they belong to one
    // object.
    template <class T> T* Page() { return bPagesRegistered ? static_cast<T*>(this) : nullptr; }
};
