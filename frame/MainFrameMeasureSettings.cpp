// What the measure-configuration page reads and sets in the main window when it takes over the
// measurement settings the connected sensors keep.

#include "frame/MainFrame.h"

#include "measure/DlgMeasureDiagram.h"

#include <algorithm>

// Hands out the connected sensors as pointers into the link view's own records, so later changes
// there show through them, while count, generation and rows are copied at the call. The setters
// store or forward values to the channel settings, channel values and tree state. Texts already on
// display are renewed separately by RefreshChannelTexts.
SConnectedSensors CMainFrame::ConnectedSensors()
{
    SConnectedSensors sensors;
    // The clamp keeps the loop inside the sensor array; a negative count yields no sensors.
    sensors.nCount = std::clamp(LinkView().m_nCountActivePorts, 0, SENSORS);
    sensors.uGeneration = LinkView().m_uSensorRecordGeneration;
    for (int i = 0; i < sensors.nCount; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        sensors.apSensor[n] = &LinkView().m_aSensor[n];
        // One sensor fills rows A and B; several sit on the rows of their interface positions.
        sensors.aiRow[n] = sensors.nCount > 1 ? std::clamp(LinkView().m_aiChannelPort[n], 0, 3) : 0;
    }
    return sensors;
}

CDlgMeasureDiagram* CMainFrame::MeasureDiagramSettingsPage()
{
    return ViewAs<CDlgMeasureDiagram>(VT_PAGE_MEASURE_DIAGRAM);
}

void CMainFrame::SetPowerChannelFormat(int iPower, const SPowerChannelFormat& format)
{
    // Any other index would reach a record outside the two at 4 and 5; iPower 1 writes record 5.
    if (iPower != 0 && iPower != 1)
        return;
    SChannelRecord& r = m_channelSettings[4 + iPower];
    r.m_iDecimals = format.iDecimals;
    r.m_iSign = format.iSign;
    r.m_iAveraging = format.iAveraging;
    r.m_iUnitIndex = format.iUnitIndex;
}

void CMainFrame::SetLimitBarState(int32_t iState)
{
    // Only the state is stored: the item's picture follows at the next RefreshNavigationTree, its
    // grey text at UpdateNavTreeItems.
    m_sTreeCtrl.ai[STreeCtrlStruct::FIRST_BAR + 4] = iState;
}

void CMainFrame::RefreshChannelTexts()
{
    m_channelValues.UpdateChannelValues(EChannelValueUpdate::TextsOnly);
}

void CMainFrame::ApplyFrameChannels(const MeasureRules::SFrameChannels& channels)
{
    const auto& a = channels.abShown;
    m_channelValues.SetShownChannels(a[0], a[1], a[2], a[3]);
    // Without this flag the earlier selection stays in force.
    if (channels.bSetSelection)
        m_channelValues.SetChannelSelection(static_cast<int>(channels.eSelection));
    m_channelValues.RefreshPowerChannelFlag(0);
    m_channelValues.RefreshPowerChannelFlag(1);
}

void CMainFrame::SetTriggerThresholds(double dStart, double dStop)
{
    m_channelValues.m_dTrigStartThreshold = dStart;
    m_channelValues.m_dTrigStopThreshold = dStop;
}

void CMainFrame::SetTriggerSources(int iStart, int iStop)
{
    m_channelValues.SetTriggerSources(iStart, iStop);
}
