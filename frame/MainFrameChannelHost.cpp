// What the channel values and the channel set-up ask of the main window. The measure pages, the
// trigger window and the diagram form answer through here once they take part in a measurement;
// until one is registered the answers are those of an idle window.

#include "frame/MainFrame.h"

#include "display/AFormDiagram.h"
#include "display/DlgAroundTriggers.h"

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

// The around-trigger window follows each evaluated value of the trigger channel, with the source
// of the trigger the value was judged against.
void CMainFrame::UpdateAroundTriggerDialog(const SAroundTriggerValues& sValues)
{
    auto* pDialog = ViewAs<CDlgAroundTriggers>(VT_TRIGGER_DIALOG);
    if (pDialog == nullptr)
        return;
    const bool bStop = sValues.iStartOrStop == 1;
    const int iSource = bStop ? m_channelValues.m_iTrigStopSource : m_channelValues.m_iTrigStartSource;
    pDialog->UpdateValues(bStop ? ETriggerKind::Stop : ETriggerKind::Start,
                          sValues.iDirection == 1 ? ETriggerDirection::DropBelow : ETriggerDirection::Exceed,
                          sValues.dValue, sValues.chCompare, sValues.chSign, sValues.dThreshold,
                          sValues.dHysteresis, sValues.bArmed, iSource);
}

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


bool CMainFrame::IsTriggerArming() const
{
    return m_bTriggerArming != 0;
}

void CMainFrame::SetTriggerArming(bool bArming)
{
    m_bTriggerArming = bArming ? 1 : 0;
}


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
    COM_SetPxaNoDigitalInput(bSet);
}

// The rows a sensor keeps in use become the channels the values, views and diagram work with: with
// one sensor A alone, B alone or both (selection 1, 2 or 3), with several each sensor's row.
void CMainFrame::SetMeasureChannelRow(int iRow, const SMeasureRowMirror& sRow)
{
    if (iRow < 0 || iRow >= static_cast<int>(m_abMeasureRowActive.size()))
        return;
    m_abMeasureRowActive[static_cast<std::size_t>(iRow)] = sRow.bActive != 0;
    const auto active = [this](int i) { return m_abMeasureRowActive[static_cast<std::size_t>(i)]; };
    if (m_nCountActivePorts >= 2)
    {
        m_channelValues.SetShownChannels(active(0), active(1), active(2), active(3));
        return;
    }
    if (!active(0))
    {
        m_channelValues.SetChannelSelection(2);
        m_channelValues.SetShownChannels(false, true, false, false);
    }
    else if (!active(1))
    {
        m_channelValues.SetChannelSelection(1);
        m_channelValues.SetShownChannels(true, false, false, false);
    }
    else
    {
        m_channelValues.SetChannelSelection(3);
        m_channelValues.SetShownChannels(true, true, false, false);
    }
}

// The channel bars follow the view state a sensor keeps for its channels: shown, hidden, not in use
// or not available.
void CMainFrame::SetTreeViewState(int iRow, uint8_t byViewState)
{
    if (iRow < 0 || iRow >= 4)
        return;
    m_sTreeCtrl.ai[static_cast<std::size_t>(STreeCtrlStruct::FIRST_BAR + iRow)] = byViewState;
}
