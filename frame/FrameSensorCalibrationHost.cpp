#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "link/ILinkMeasureDiagram.h"
#include "sensorpages/SensorCalibrationHost.h"

#include <memory>

namespace
{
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
} // namespace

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

std::unique_ptr<ISensorCalibrationHost> MakeSensorCalibrationHost(CMainFrame& frame)
{
    return std::make_unique<CFrameSensorCalibrationHost>(frame);
}
