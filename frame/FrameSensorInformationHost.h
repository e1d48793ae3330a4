#pragma once

#include "sensorpages/SensorInformationHost.h"

class CMainFrame;

// The sensor-information page's view of the main window: the link whose sensor records it shows,
// the start-up state, the measure page's Stop, the busy cursor, the language's dates, the power
// channels and channel records, the view option and the deferred write of a changed serial-number
// text. The main window owns it and hands it to the page.
class CFrameSensorInformationHost final : public ISensorInformationHost
{
public:
    explicit CFrameSensorInformationHost(CMainFrame& frame) : m_frame(frame) {}

    ILinkOperations& InformationLink() override;
    bool IsStartUpPending() override;
    void StopMeasurementForPage() override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;
    QString FormatDate(int iDay, int iMonth, int iYear) const override;
    int CountAvailablePowerChannels() override;
    bool IsP1Possible() override;
    bool IsP2Possible() override;
    bool IsChannelPresent(int iChannel) override;
    bool DisablesInsteadOfHiding() override;
    void WriteSerialNumberLater(int iSensor) override;
    ILinkWriteBack* InformationWriteBack() override;

private:
    CMainFrame& m_frame;
};
