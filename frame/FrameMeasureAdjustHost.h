#pragma once

#include "measure/MeasureAdjustHost.h"

class CChannelSetup;
class CChannelValues;
class CMainFrame;

// The measure-configuration page's view of the main window: the connected sensors, the measure
// page, the channel records and the channel processing it changes, the link it sends the sensors'
// configuration through, the messages and the busy cursor. The main window owns it and hands it to
// the page.
class CFrameMeasureAdjustHost final : public IMeasureAdjustHost
{
public:
    CFrameMeasureAdjustHost(CMainFrame& frame, SChannelSettings& rSettings, CChannelValues& rValues,
                            const CChannelSetup& rSetup);

    SConnectedSensors ConnectedSensors() override;
    CDlgMeasureDiagram* MeasureDiagramSettingsPage() override;
    void SetPowerChannelFormat(int iPower, const SPowerChannelFormat& format) override;
    void SetLimitBarState(int32_t iState) override;
    ILinkOperations& MeasureLink() override;
    SChannelSettings& PageChannelSettings() override { return m_rSettings; }
    void RefreshChannelTexts() override;
    void ApplyFrameChannels(const MeasureRules::SFrameChannels& channels) override;
    void CopyChannelsToSensorRecord(int iSensor) override;
    bool SendChannelSettingsToSensor(int iSensor) override;
    void SetTriggerThresholds(double dStart, double dStop) override;
    void SetTriggerSources(int iStart, int iStop) override;
    void ShowMessageLater(const std::string& strText, bool bError) override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;

private:
    CMainFrame& m_frame;
    SChannelSettings& m_rSettings;
    CChannelValues& m_rValues;
    const CChannelSetup& m_rSetup;
};
