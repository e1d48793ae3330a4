// What the calibration and sensor-information pages ask of the main window.

#include "link/ComPortTimers.h"
#include "link/ILinkCalibEndDialog.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"
#include "base/FrameModePages.h"
#include "frame/MainFrame.h"

void CMainFrame::StopMeasurementForPage()
{
    if (IsMeasurementRunning())
        PressMeasureStop();
}

bool CMainFrame::IsControlSignalOn()
{
    ILinkMeasureDiagram* pPage = GetMeasureDiagramPage();
    return pPage != nullptr && pPage->RunState().iCtrlSignal == 1;
}

void CMainFrame::RegisterCalibDialog(ECalibDialogSlot eSlot, QObject* pDialog)
{
    const auto eKind = static_cast<ERegisterKind>(static_cast<unsigned int>(ERegisterKind::CalibDoCalib) +
                                                  static_cast<unsigned int>(eSlot));
    OnRegisterView(pDialog, 999, eKind);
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

bool CMainFrame::IsChannelPresent(int iChannel)
{
    if (iChannel < 0 || iChannel >= kChannelCount)
        return false;
    return m_channelSettings[iChannel].m_bScalingAllowed != 0;
}

void CMainFrame::WriteSerialNumberLater(int iSensor)
{
    m_iDeferredWriteSensor = iSensor;
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_SERIAL_NUMBER, 1000);
}

void CMainFrame::ReleaseCalibrationButtons(bool bEnable)
{
    if (ILinkSensorCalibration* pPage = GetSensorCalibrationPage())
        pPage->ShowControlElements_RELEASE(bEnable);
}

void CMainFrame::AfterSensorVerdict()
{
    if (!COM_IsCalibRunning())
        if (ILinkCalibEndDialog* pDialog = GetCalibEndDialog())
            pDialog->CloseAfterAcquisition();
    if (auto* pPage = ViewAs<IFrameRefreshablePage>(VT_PAGE_SENSOR_INFORMATION))
        pPage->MarkTextsOutdated();
}
