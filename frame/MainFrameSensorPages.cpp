// What the calibration and sensor-information pages ask of the main window beyond what their
// hosts (CFrameSensorCalibrationHost, CFrameSensorInformationHost) read themselves.

#include "link/ComPortTimers.h"
#include "frame/MainFrame.h"

void CMainFrame::StopMeasurementForPage()
{
    if (IsMeasurementRunning())
        PressMeasureStop();
}

void CMainFrame::ReleaseCalibDialog(QObject* pDialog)
{
    for (int nSlot : {VT_CALIB_DO_CALIB, VT_CALIB_GET_VALUE_ZERO, VT_CALIB_GET_VALUE_END,
                      VT_CALIB_WRONG_SCALE_VALUE, VT_CALIB_DELETE_CALIB})
    {
        auto& rSlot = m_apView[static_cast<std::size_t>(nSlot)];
        if (pDialog != nullptr && rSlot.data() == pDialog)
            rSlot = nullptr;
    }
}

void CMainFrame::WriteSerialNumberLater(int iSensor)
{
    m_iDeferredWriteSensor = iSensor;
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_SERIAL_NUMBER, 1000);
}
