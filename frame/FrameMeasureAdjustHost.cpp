/*
 * Serves the measure-configuration page in both directions: it describes the connected sensors to
 * the page and puts the page's choices into effect. Number formats go into the channel records,
 * while units, signs, shown channels and trigger data go to the channel values, and both are
 * shared with the window. Sending to a sensor is done by the channel setup, with the window handed
 * to it for the transfer. Messages, the busy cursor, the limit bar and the link itself are the
 * window's.
 */
#include "display/AFormChannelX.h"
#include "display/ChannelViewTable.h"
#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureAdjustHost.h"

#include <algorithm>
#include <memory>

namespace
{
// The measure-configuration page's view of the main window: the connected sensors, the measure
// page, the channel records, the channel processing and the channel views it changes, the link it
// sends the sensors' configuration through, the messages and the busy cursor. The main window owns
// it and hands it to the page.
class CFrameMeasureAdjustHost final : public IMeasureAdjustHost
{
public:
    CFrameMeasureAdjustHost(CMainFrame& frame, SChannelSettings& rSettings, CChannelValues& rValues,
                            const CChannelSetup& rSetup, const CChannelViewTable& rViews);

    SConnectedSensors ConnectedSensors() override;
    CDlgMeasureDiagram* MeasureDiagramSettingsPage() override;
    void SetPowerChannelFormat(int iPower, const SPowerChannelFormat& format) override;
    void SetLimitBarState(int32_t iState) override;
    ILinkOperations& MeasureLink() override;
    ILinkTimerHost& MeasureTimers() override;
    SChannelSettings& PageChannelSettings() override { return m_rSettings; }
    void RefreshChannelTexts() override;
    void SwitchTareOn(int iChannel) override;
    void ConvertChannelToNewUnit(int iChannel) override;
    void InvertChannelSign(int iChannel) override;
    void ApplyFrameChannels(const MeasureRules::SFrameChannels& channels) override;
    void CopyChannelsToSensorRecord(int iSensor) override;
    bool SendChannelSettingsToSensor(int iSensor) override;
    void SetTriggerThresholds(double dStart, double dStop) override;
    void SetTriggerSources(int iStart, int iStop) override;
    void ShowMessageLater(const std::string& strText, bool bError) override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;

private:
    // All five are borrowed from the caller of the maker and must live at least as long as this
    // host.
    CMainFrame& m_frame;
    SChannelSettings& m_rSettings;
    CChannelValues& m_rValues;
    const CChannelSetup& m_rSetup;
    const CChannelViewTable& m_rViews;
};
} // namespace

CFrameMeasureAdjustHost::CFrameMeasureAdjustHost(CMainFrame& frame, SChannelSettings& rSettings,
                                                 CChannelValues& rValues, const CChannelSetup& rSetup,
                                                 const CChannelViewTable& rViews)
    : m_frame(frame), m_rSettings(rSettings), m_rValues(rValues), m_rSetup(rSetup), m_rViews(rViews)
{
}

SConnectedSensors CFrameMeasureAdjustHost::ConnectedSensors()
{
    const SLinkState& link = m_frame.LinkView();
    SConnectedSensors sensors;
    // The clamp keeps the loop within the sensor slots; a negative count gives an empty result
    // with nCount 0.
    sensors.nCount = std::clamp(link.m_nCountActivePorts, 0, LINK_SENSORS);
    sensors.uGeneration = link.m_uSensorRecordGeneration;
    for (int i = 0; i < sensors.nCount; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        // A pointer into the link state, not a copy: the page sees later changes to the record,
        // and must not keep the pointer beyond the link state's life.
        sensors.apSensor[n] = &link.m_aSensor[n];
        // One sensor fills rows A and B; several sit on the rows of their interface positions.
        sensors.aiRow[n] = sensors.nCount > 1 ? std::clamp(link.m_aiChannelPort[n], 0, 3) : 0;
    }
    return sensors;
}

CDlgMeasureDiagram* CFrameMeasureAdjustHost::MeasureDiagramSettingsPage()
{
    return m_frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
}

void CFrameMeasureAdjustHost::SetPowerChannelFormat(int iPower, const SPowerChannelFormat& format)
{
    // The two power records follow at 4 and 5. Without this check an iPower of -1 would overwrite
    // record 3, which belongs to a channel.
    if (iPower != 0 && iPower != 1)
        return;
    SChannelRecord& r = m_rSettings[4 + iPower];
    r.m_iDecimals = format.iDecimals;
    r.m_iSign = format.iSign;
    r.m_iAveraging = format.iAveraging;
    r.m_iUnitIndex = format.iUnitIndex;
}

void CFrameMeasureAdjustHost::SetLimitBarState(int32_t iState)
{
    m_frame.SetLimitBarState(iState);
}

ILinkOperations& CFrameMeasureAdjustHost::MeasureLink()
{
    // The window itself implements the link interface, and the timer interface returned below, so
    // both references denote the same object.
    return m_frame;
}

ILinkTimerHost& CFrameMeasureAdjustHost::MeasureTimers()
{
    return m_frame;
}

void CFrameMeasureAdjustHost::RefreshChannelTexts()
{
    m_rValues.UpdateChannelValues(EChannelValueUpdate::TextsOnly);
}

void CFrameMeasureAdjustHost::SwitchTareOn(int iChannel)
{
    // A channel without a view in the table is skipped silently, since the tare is switched on
    // through the view.
    if (CAFormChannelX* pView = m_rViews.View(iChannel))
        pView->SwitchTareOn();
}

void CFrameMeasureAdjustHost::ConvertChannelToNewUnit(int iChannel)
{
    // The channel factors are read from the link state at the time of the call, so a conversion
    // uses the current ones.
    m_rValues.ConvertChannelUnit(iChannel, m_frame.LinkView().m_adChannelFactor);
}

void CFrameMeasureAdjustHost::InvertChannelSign(int iChannel)
{
    m_rValues.InvertChannelSign(iChannel);
}

void CFrameMeasureAdjustHost::ApplyFrameChannels(const MeasureRules::SFrameChannels& channels)
{
    const auto& a = channels.abShown;
    m_rValues.SetShownChannels(a[0], a[1], a[2], a[3]);
    // Without this flag the earlier selection stays as it was; eSelection then carries nothing to
    // apply.
    if (channels.bSetSelection)
        m_rValues.SetChannelSelection(static_cast<int>(channels.eSelection));
    // Both power channels are refreshed last, when the shown channels and the selection are
    // already in place. Moving these calls up would refresh them against the previous setup.
    m_rValues.RefreshPowerChannelFlag(0);
    m_rValues.RefreshPowerChannelFlag(1);
}

void CFrameMeasureAdjustHost::CopyChannelsToSensorRecord(int iSensor)
{
    m_frame.UpdateSensorRecordFromChannels(iSensor);
}

bool CFrameMeasureAdjustHost::SendChannelSettingsToSensor(int iSensor)
{
    // The setup's result goes back to the page unchanged; this host neither retries nor reports a
    // failure.
    return m_rSetup.SendToSensor(iSensor, m_frame);
}

void CFrameMeasureAdjustHost::SetTriggerThresholds(double dStart, double dStop)
{
    // Written straight into the channel values, without touching the sources, which have their own
    // call below. The measure page's host writes the same two fields in UpdateTriggerChannels, so
    // the later writer wins.
    m_rValues.m_dTrigStartThreshold = dStart;
    m_rValues.m_dTrigStopThreshold = dStop;
}

void CFrameMeasureAdjustHost::SetTriggerSources(int iStart, int iStop)
{
    m_rValues.SetTriggerSources(iStart, iStop);
}

void CFrameMeasureAdjustHost::ShowMessageLater(const std::string& strText, bool bError)
{
    m_frame.ShowMessageLater(strText, bError);
}

void CFrameMeasureAdjustHost::BeginBusyCursor()
{
    m_frame.BeginBusyCursor();
}

void CFrameMeasureAdjustHost::EndBusyCursor()
{
    m_frame.EndBusyCursor();
}

std::unique_ptr<IMeasureAdjustHost> MakeMeasureAdjustHost(CMainFrame& frame, SChannelSettings& rSettings,
                                                          CChannelValues& rValues,
                                                          const CChannelSetup& rSetup,
                                                          const CChannelViewTable& rViews)
{
    // The caller becomes the owner of the host, but not of the four parts and the window it refers
    // to.
    return std::make_unique<CFrameMeasureAdjustHost>(frame, rSettings, rValues, rSetup, rViews);
}
