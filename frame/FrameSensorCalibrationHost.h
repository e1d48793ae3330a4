#pragma once

#include "sensorpages/SensorCalibrationHost.h"

class CMainFrame;

// The calibration page's and its step dialogs' view of the main window: the link they drive, the
// busy cursor, the start-up state, the measure page's Stop and control signal, the connection page,
// and the view-table slots of the step dialogs. The main window owns it and hands it to the page.
class CFrameSensorCalibrationHost final : public ISensorCalibrationHost
{
public:
    explicit CFrameSensorCalibrationHost(CMainFrame& frame) : m_frame(frame) {}

    ILinkOperations& CalibrationLink() override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;
    bool IsStartUpPending() override;
    void StopMeasurementForPage() override;
    void OpenSensorConnectionPage() override;
    bool IsControlSignalOn() override;
    void RegisterCalibDialog(ECalibDialogSlot eSlot, QObject* pDialog) override;
    void ReleaseCalibDialog(QObject* pDialog) override;

private:
    CMainFrame& m_frame;
};
