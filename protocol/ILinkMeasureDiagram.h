#pragma once

#include <string>

// What the link needs of the measure-and-diagram page (dialog 138).
class ILinkMeasureDiagram
{
public:
    virtual ~ILinkMeasureDiagram() = default;

    // The control-signal state of the page's run record (iCtrlSignal: 1 on, 0 off); the link writes
    // it when the sensor acknowledged a switch.
    virtual void SetCtrlSignal(int iCtrlSignal) = 0;
    // LED 1157 shows the control-signal state.
    virtual void ShowControlSignalLed() = 0;
    // The link's verdict after a sensor's configuration was read or written (0, or 1006 on the
    // multi-sensor path): the page accepts or rejects the sensor and ends with the idle link state.
    virtual void OnLinkCheckResult(int iResult) = 0;
    // A measurement of a series has ended (0 restarts the series count).
    virtual void OnSeriesFinished(int iMode) = 0;
    // Trace text of the page's button-visibility flags, one line per button; only for the sensor log.
    virtual std::string GetVisibleButtonsText() = 0;
};
