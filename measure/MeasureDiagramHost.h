#pragma once

#include <string>

#include "protocol/LinkTypes.h"

class CComPort;
class ILinkTimerHost;

// What the measure-and-diagram page needs of the main window: the link it drives, the timer table
// the link arms the page's timers in, and the frame's steps around a measurement.
class IMeasureDiagramHost
{
public:
    virtual ~IMeasureDiagramHost() = default;

    virtual CComPort& MeasureLink() = 0;
    // The table of the page's one-shot timers; the link arms and kills the same timers.
    virtual ILinkTimerHost& MeasureTimers() = 0;
    // The end of a measurement (the watchdog of the page found the values stopped).
    virtual void FinishMeasurement() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
    // The six channel views show "---" in all their fields.
    virtual void ShowNoChannelValues() = 0;
    // Returns whether values came from the sensor since the last call, and forgets it.
    virtual bool TakeValuesArrived() = 0;
    // The sensor is searched and connected again (after a stop when bStop).
    virtual void ReconnectSensor(bool bStop) = 0;
    // A message box the frame shows once the current handler has returned.
    virtual void ShowMessageLater(const std::string& strText, bool bError) = 0;
    // The main window's status bar shows the text of this string id ("Sensor getrennt" and so on).
    virtual void ShowStatusMessage(int iStringId) = 0;
    // Why the run ended, when not normally; Normal once the sensor has answered again.
    virtual void NoteRunEnd(ERunEnd eEnd) = 0;
    // A sensor was accepted: while the measure-and-diagram mode is shown, the main window lays out
    // its bars again and enables the view commands for the sensors now connected.
    virtual void ApplyMeasureViewLayout() = 0;
};
