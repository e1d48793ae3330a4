// What the channel values and the channel set-up ask of the main window. The measure pages, the
// trigger window and the diagram form answer through here once they take part in a measurement;
// until one is registered the answers are those of an idle window.

#include "shell/MainFrame.h"

#include "display/AFormDiagram.h"

#include <algorithm>
#include <ctime>

bool CMainFrame::IsMeasuring() const
{
    return const_cast<CMainFrame*>(this)->IsMeasurementRunning();
}

int CMainFrame::CountActivePorts() const
{
    return std::max(m_nCountActivePorts, 0);
}

int64_t CMainFrame::CalendarTimeNow() const
{
    return static_cast<int64_t>(std::time(nullptr));
}

void CMainFrame::UpdateAroundTriggerDialog(const SAroundTriggerValues&) {}

void CMainFrame::PressStop()
{
    PressMeasureStop();
}

int CMainFrame::DiagramMaxPointCount() const
{
    if (const auto* pDiagram = ViewAs<CAFormDiagram>(VT_DIAGRAM_VIEW))
        return pDiagram->GetMaxPointCount();
    return 0;
}

double CMainFrame::AddSampleToDiagram(const ChannelVector& adValue, bool bSeveralPorts,
                                      const std::array<uint8_t, kChannelCount>& abUsed, int iSelection)
{
    if (auto* pDiagram = ViewAs<CAFormDiagram>(VT_DIAGRAM_VIEW))
        return pDiagram->AddSample(adValue, bSeveralPorts, abUsed, iSelection, -1.0);
    return -1.0;
}

bool CMainFrame::IsOutputFinished() const
{
    return false;
}

bool CMainFrame::IsTriggerArming() const
{
    return false;
}

void CMainFrame::StoreValueVector(const ChannelVector&) {}

int CMainFrame::LinkState() const
{
    return COM_GetState();
}

int CMainFrame::NextLinkState() const
{
    return m_iNextZMCOMConfgFlow;
}

SSensorRecord* CMainFrame::SensorRecord(int iSensor)
{
    if (iSensor < 0 || iSensor >= static_cast<int>(m_aSensor.size()))
        return nullptr;
    return &m_aSensor[static_cast<std::size_t>(iSensor)];
}

void CMainFrame::SetPxaNoDigitalInput(bool bSet)
{
    m_bPxaNoDigitalInput = bSet ? 1 : 0;
}

void CMainFrame::SetMeasureChannelRow(int, const SMeasureRowMirror&) {}

void CMainFrame::SetTreeViewState(int, uint8_t) {}
