#pragma once

class ILinkOperations;
class QObject;

// The step dialogs of a calibration that the link reaches through the main window's view table.
enum class ECalibDialogSlot : int
{
    DoCalib = 0,
    GetValueZero = 1,
    GetValueEnd = 2,
    WrongScaleValue = 3,
    DeleteCalib = 4,
};

// What the calibration page and its step dialogs need of the main window: the link they drive by
// its operations, the busy cursor, the measure page's state and the view-table slots of the step
// dialogs.
class ISensorCalibrationHost
{
public:
    virtual ~ISensorCalibrationHost() = default;

    virtual ILinkOperations& CalibrationLink() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
    // The main window's start-up has not completed: pages skip their show and paint handling.
    virtual bool IsStartUpPending() = 0;
    // A running measurement is stopped (the measure page's Stop).
    virtual void StopMeasurementForPage() = 0;
    // Mode 133 and the connection page's port check.
    virtual void OpenSensorConnectionPage() = 0;
    // The measure page reports the sensor's control signal on.
    virtual bool IsControlSignalOn() = 0;
    // A step dialog announces itself (the first of a slot is kept), and gives its slot up when it
    // goes, so the link never reaches a dialog that is gone.
    virtual void RegisterCalibDialog(ECalibDialogSlot eSlot, QObject* pDialog) = 0;
    virtual void ReleaseCalibDialog(QObject* pDialog) = 0;
};
