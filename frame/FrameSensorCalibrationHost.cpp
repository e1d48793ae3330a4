#include "frame/FrameSensorCalibrationHost.h"

#include "frame/MainFrame.h"
#include "link/ILinkMeasureDiagram.h"

ILinkOperations& CFrameSensorCalibrationHost::CalibrationLink()
{
    return m_frame;
}

void CFrameSensorCalibrationHost::BeginBusyCursor()
{
    m_frame.BeginBusyCursor();
}

void CFrameSensorCalibrationHost::EndBusyCursor()
{
    m_frame.EndBusyCursor();
}

bool CFrameSensorCalibrationHost::IsStartUpPending()
{
    return m_frame.IsFrameInitPending();
}

void CFrameSensorCalibrationHost::StopMeasurementForPage()
{
    m_frame.StopMeasurementForPage();
}

void CFrameSensorCalibrationHost::OpenSensorConnectionPage()
{
    m_frame.OpenSensorConnectionPage();
}

bool CFrameSensorCalibrationHost::IsControlSignalOn()
{
    ILinkMeasureDiagram* pPage = m_frame.GetMeasureDiagramPage();
    return pPage != nullptr && pPage->RunState().iCtrlSignal == 1;
}

void CFrameSensorCalibrationHost::RegisterCalibDialog(ECalibDialogSlot eSlot, QObject* pDialog)
{
    const auto eKind = static_cast<ERegisterKind>(static_cast<unsigned int>(ERegisterKind::CalibDoCalib) +
                                                  static_cast<unsigned int>(eSlot));
    m_frame.OnRegisterView(pDialog, 999, eKind);
}

void CFrameSensorCalibrationHost::ReleaseCalibDialog(QObject* pDialog)
{
    m_frame.ReleaseCalibDialog(pDialog);
}
