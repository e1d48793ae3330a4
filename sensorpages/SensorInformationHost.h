#pragma once

#include <QString>

#include <cstdint>

class ILinkOperations;
class ILinkWriteBack;

// What the sensor-information page needs of the main window: the link whose sensor records it
// shows, the channel records and views, the power channels, and the deferred write of a changed
// serial-number text.
class ISensorInformationHost
{
public:
    virtual ~ISensorInformationHost() = default;

    virtual ILinkOperations& InformationLink() = 0;
    virtual bool IsStartUpPending() = 0;
    // A running measurement is stopped (the measure page's Stop).
    virtual void StopMeasurementForPage() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
    // A calibration date in the language's form; "n.a." for an impossible date.
    virtual QString FormatDate(int iDay, int iMonth, int iYear) const = 0;
    virtual int CountAvailablePowerChannels() = 0;
    virtual bool IsP1Possible() = 0;
    virtual bool IsP2Possible() = 0;
    // Channel record iChannel (0..3) exists on the connected sensor.
    virtual bool IsChannelPresent(int iChannel) = 0;
    // Bit 0 of the view option "ViewUseShowWindow": controls that do not apply are disabled, not
    // hidden.
    virtual bool DisablesInsteadOfHiding() = 0;
    // Writes the rotor operation block (the serial-number texts) of the sensor once typing has
    // paused for a second; every call starts the second anew.
    virtual void WriteSerialNumberLater(int iSensor) = 0;
    // The configuration write-back the page's test button starts; null while there is none.
    virtual ILinkWriteBack* InformationWriteBack() = 0;
};
