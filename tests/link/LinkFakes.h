/*
 * Lets the link run in a test without windows, real timers or real waiting. One object implements
 * the interfaces the link calls and hands itself out as each page, so calls made through different
 * pages land in one list in the order they came. Log entries, messages, timer calls and pauses go
 * to lists of their own, so order is kept within a list but not between them. Timers never run by
 * themselves: arming one only stores its delay, and the test runs its step through Fire.
 */
#pragma once

// Recording stand-ins for everything the link calls outside itself: the frame, its pages, the timer
// host and the pause. Every call is recorded as one line of text, in order, so a test can compare
// what the link did with what it should have done.

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "protocol/ILinkCalibZeroDialog.h"
#include "protocol/ILinkFrame.h"
#include "protocol/ILinkMeasureAdjust.h"
#include "protocol/ILinkMeasureDiagram.h"
#include "protocol/ILinkSensorCalibration.h"
#include "protocol/ILinkSensorConnection.h"
#include "protocol/ILinkSleep.h"
#include "protocol/ILinkStartUp.h"
#include "protocol/ILinkTimerHost.h"
#include "protocol/ILinkWriteBack.h"

// Gives the text form of a call with one number, such as "RunStep(3)". Expected lists must use the
// same form, since calls are compared as text.
inline std::string Call(const char* pszName, int iArg)
{
    char sz[96];
    std::snprintf(sz, sizeof sz, "%s(%d)", pszName, iArg);
    return sz;
}

// A negative delay means none and is left out: "KillTimer(1,7)" against "SetTimer(1,7,50)". A
// delay of 0 is still printed.
inline std::string TimerCall(const char* pszName, int iWindow, unsigned uId, int iDelay = -1)
{
    char sz[96];
    if (iDelay < 0)
        std::snprintf(sz, sizeof sz, "%s(%d,%u)", pszName, iWindow, uId);
    else
        std::snprintf(sz, sizeof sz, "%s(%d,%u,%d)", pszName, iWindow, uId, iDelay);
    return sz;
}

// The recorded state is public so that a test can set answers beforehand and clear the lists
// between steps.
class CRecordingLinkFrame : public ILinkFrame,
                            public ILinkMeasureDiagram,
                            public ILinkMeasureAdjust,
                            public ILinkStartUp,
                            public ILinkSensorConnection,
                            public ILinkSensorCalibration,
                            public ILinkCalibZeroDialog,
                            public ILinkWriteBack,
                            public ILinkTimerHost,
                            public ILinkSleep
{
public:
    // Page and busy-cursor calls in order. Plain queries such as GetChannelActive leave no entry.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> log; // sensor log entries
    // Texts only; the flag passed along with a message is dropped.
    std::vector<std::string> messages;
    // Timers armed at present. The window is part of the key, so equal ids in two windows are
    // separate timers; setting one again replaces its delay.
    std::map<std::pair<int, unsigned>, unsigned> armed; // (window, id) -> delay
    int iWriteLogFile = 0;
    // Indexed directly by GetChannelActive without a range check, so the link may ask for channels
    // 0 to 5 only.
    int aiChannelActive[6] = {1, 1, 0, 0, 0, 0};
    // Set to false, it makes every page getter return null, as if no page were there.
    bool bPagesRegistered = true;

    // Calls other than the log, the pauses and the timers, which tests look at separately.
    std::vector<std::string> PageCalls() const { return calls; }
    // Finds the part in either text of an entry. An empty part matches as soon as there is one
    // entry.
    bool Logged(const std::string& strPart) const
    {
        for (const auto& entry : log)
            if (entry.first.find(strPart) != std::string::npos ||
                entry.second.find(strPart) != std::string::npos)
                return true;
        return false;
    }
    bool IsArmed(int iWindow, unsigned uId) const { return armed.count({iWindow, uId}) != 0; }
    // Throws std::out_of_range for a timer that isn't armed, so check IsArmed first.
    unsigned Delay(int iWindow, unsigned uId) const { return armed.at({iWindow, uId}); }
    // Requested pauses in milliseconds; none is waited out.
    std::vector<unsigned> sleeps;
    // The history of setting and killing, whereas armed holds only the present state. A timer run
    // by Fire adds no entry here.
    std::vector<std::string> timerCalls;

    // ILinkFrame
    void BeginBusyCursor() override { calls.push_back("BeginBusyCursor"); }
    void EndBusyCursor() override { calls.push_back("EndBusyCursor"); }
    int GetWriteLogFile() override { return iWriteLogFile; }
    void WriteSensorLog(const SSensorRecord&, const std::string& s1, const std::string& s2) override
    {
        log.emplace_back(s1, s2);
    }
    void ResetChannelAverages(int iMode) override { calls.push_back(Call("ResetChannelAverages", iMode)); }
    void ApplySoftwareScaling(int iSensor) override
    {
        calls.push_back(Call("ApplySoftwareScaling", iSensor));
    }
    void ShowMessageLater(const std::string& strText, bool) override { messages.push_back(strText); }
    ILinkMeasureDiagram* GetMeasureDiagramPage() override { return Page<ILinkMeasureDiagram>(); }
    ILinkMeasureAdjust* GetMeasureAdjustPage() override { return Page<ILinkMeasureAdjust>(); }
    ILinkStartUp* GetStartUpDialog() override { return Page<ILinkStartUp>(); }
    ILinkSensorConnection* GetSensorConnectionPage() override { return Page<ILinkSensorConnection>(); }
    ILinkSensorCalibration* GetSensorCalibrationPage() override { return Page<ILinkSensorCalibration>(); }
    ILinkCalibZeroDialog* GetCalibZeroDialog() override { return Page<ILinkCalibZeroDialog>(); }
    ILinkWriteBack* GetWriteBack() override { return Page<ILinkWriteBack>(); }

    // ILinkMeasureDiagram
    void SetCtrlSignal(int i) override { calls.push_back(Call("SetCtrlSignal", i)); }
    void ShowControlSignalLed() override { calls.push_back("ShowControlSignalLed"); }
    void OnLinkCheckResult(int i) override { calls.push_back(Call("OnLinkCheckResult", i)); }
    void OnSeriesFinished(int i) override { calls.push_back(Call("OnSeriesFinished", i)); }
    std::string GetVisibleButtonsText() override { return "\t\t\t sIsVisible.BtnMeasureStart   = 1\n"; }

    // ILinkMeasureAdjust
    int GetChannelActive(int i) override { return aiChannelActive[i]; }
    void OnChannelUnitChanged(int i) override { calls.push_back(Call("OnChannelUnitChanged", i)); }
    void UpdateScalingButton(int i) override { calls.push_back(Call("UpdateScalingButton", i)); }
    void RefreshFromSensor() override { calls.push_back("RefreshFromSensor"); }

    // ILinkStartUp
    void StepSearchProgress(int i) override { calls.push_back(Call("StepSearchProgress", i)); }
    void EndSearchProgress() override { calls.push_back("EndSearchProgress"); }
    void ShowSensorNotFound() override { calls.push_back("ShowSensorNotFound"); }

    // ILinkSensorConnection
    void SetBaudChangeRunning(bool b) override { calls.push_back(Call("SetBaudChangeRunning", b ? 1 : 0)); }

    // ILinkSensorCalibration, ILinkCalibZeroDialog, ILinkWriteBack
    void StepCalibProgress(int i) override { calls.push_back(Call("StepCalibProgress", i)); }
    void ScheduleClose() override { calls.push_back("ScheduleClose"); }
    void RunStep(int i) override { calls.push_back(Call("RunStep", i)); }

    // ILinkTimerHost
    void SetTimer(int iWindow, unsigned uId, unsigned uDelayMs) override
    {
        armed[{iWindow, uId}] = uDelayMs;
        timerCalls.push_back(TimerCall("SetTimer", iWindow, uId, static_cast<int>(uDelayMs)));
    }
    void KillTimer(int iWindow, unsigned uId) override
    {
        // Killing a timer that isn't armed changes nothing in armed, but the call is still
        // recorded.
        armed.erase({iWindow, uId});
        timerCalls.push_back(TimerCall("KillTimer", iWindow, uId));
    }
    // Fires an armed timer by hand: like the window, kill it first, then run the step.
    bool Fire(int iWindow, unsigned uId, const std::function<void()>& step)
    {
        // A step whose timer was never set or has been killed doesn't run, and false tells the
        // test so.
        if (!IsArmed(iWindow, uId))
            return false;
        // Removed before the step, because the step may arm the same timer again; erasing
        // afterwards would lose that new entry.
        armed.erase({iWindow, uId});
        step();
        return true;
    }

    // ILinkSleep
    void Sleep(unsigned uMs) override { sleeps.push_back(uMs); }

private:
    // The cast to the base picks the right part of this object for each interface, and a type the
    // class doesn't derive from fails to compile. The frame keeps ownership; callers get a plain
    // pointer.
    template <class T> T* Page() { return bPagesRegistered ? static_cast<T*>(this) : nullptr; }
};
