#include "measure/DlgMeasureDiagram.h"

#include "protocol/ComPort.h"
#include "shell/MainFrame.h"
#include "shell/StatusTexts.h"

#include <algorithm>

CDlgMeasureDiagram::CDlgMeasureDiagram() : CPageDialog(IDD) {}

CMainFrame* CDlgMeasureDiagram::Frame() const
{
    return dynamic_cast<CMainFrame*>(window());
}

void CDlgMeasureDiagram::OnLinkCheckResult(ELinkCheckResult eResult)
{
    CMainFrame* pFrame = Frame();
    if (pFrame == nullptr)
        return;
    // The multi-sensor verdict is about the sensor in work, every other one about the first.
    const int iSensor = eResult == ELinkCheckResult::MultiSensor
                            ? std::clamp(pFrame->m_nCurrentSensor, 0, CComPort::SENSORS - 1)
                            : 0;
    const SSensorRecord& rSensor = pFrame->m_aSensor[static_cast<std::size_t>(iSensor)];
    if (CComPort::COM_IsCompatibleDevice(rSensor.m_byStatorId, rSensor.m_byStatorRev, rSensor.m_byOemFlag))
        OnSensorReady();
    else
        ResetMeasurementState();
    pFrame->COM_SetState(ZM_STOP_MEASURE);
    pFrame->EndBusyCursor();
}

void CDlgMeasureDiagram::OnSensorReady()
{
    m_bSensorActive = 1;
    if (CMainFrame* pFrame = Frame())
        pFrame->ShowStatusMessage(STATUS_SENSOR_READY);
}

void CDlgMeasureDiagram::ResetMeasurementState()
{
    m_bSensorActive = 0;
    m_run.bMeasuring = 0;
    m_run.iCtrlSignal = 0;
    m_run.sIsVisible = {};
    if (CMainFrame* pFrame = Frame())
        pFrame->ShowStatusMessage(STATUS_SENSOR_DISCONNECTED);
}

void CDlgMeasureDiagram::OnSensorDisconnected()
{
    ResetMeasurementState();
    if (CMainFrame* pFrame = Frame())
        pFrame->EndBusyCursor();
}
