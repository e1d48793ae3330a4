// What the channel set-up asks of the main window, the trigger arming it keeps with the channel
// values' host, and the Stop the run control presses.

#include "frame/MainFrame.h"

#include "display/AFormDiagram.h"
#include "display/DlgAroundTriggers.h"

#include <algorithm>
#include <ctime>

int CMainFrame::CountActivePorts() const
{
    return std::max(LinkView().m_nCountActivePorts, 0);
}

void CMainFrame::PressStop()
{
    PressMeasureStop();
}

bool CMainFrame::IsTriggerArming() const
{
    return m_channelValueHost.IsTriggerArming();
}

void CMainFrame::SetTriggerArming(bool bArming)
{
    m_channelValueHost.SetTriggerArming(bArming);
}

int CMainFrame::LinkState() const
{
    return COM_GetState();
}

int CMainFrame::NextLinkState() const
{
    return LinkView().m_iNextZMCOMConfgFlow;
}

const SSensorRecord* CMainFrame::SensorRecord(int iSensor)
{
    if (iSensor < 0 || iSensor >= static_cast<int>(LinkView().m_aSensor.size()))
        return nullptr;
    return &LinkView().m_aSensor[static_cast<std::size_t>(iSensor)];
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
    if (LinkView().m_nCountActivePorts >= 2)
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
