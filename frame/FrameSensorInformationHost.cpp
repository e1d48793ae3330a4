#include "base/PowerChannels.h"
#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "sensorpages/SensorInformationHost.h"

#include <memory>

namespace
{
// The sensor-information page's view of the main window: the link whose sensor records it shows,
// the start-up state, the measure page's Stop, the busy cursor, the language's dates, the power
// channels and channel records, the view option and the deferred write of a changed serial-number
// text. The main window owns it and hands it to the page.
class CFrameSensorInformationHost final : public ISensorInformationHost
{
public:
    explicit CFrameSensorInformationHost(CMainFrame& frame) : m_frame(frame) {}

    ILinkOperations& InformationLink() override;
    bool IsStartUpPending() override;
    void StopMeasurementForPage() override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;
    QString FormatDate(int iDay, int iMonth, int iYear) const override;
    int CountAvailablePowerChannels() override;
    bool IsP1Possible() override;
    bool IsP2Possible() override;
    bool IsChannelPresent(int iChannel) override;
    bool DisablesInsteadOfHiding() override;
    void WriteSerialNumberLater(int iSensor) override;
    ILinkWriteBack* InformationWriteBack() override;

private:
    CMainFrame& m_frame;
};
} // namespace

ILinkOperations& CFrameSensorInformationHost::InformationLink()
{
    return m_frame;
}

bool CFrameSensorInformationHost::IsStartUpPending()
{
    return m_frame.IsFrameInitPending();
}

void CFrameSensorInformationHost::StopMeasurementForPage()
{
    m_frame.StopMeasurementForPage();
}

void CFrameSensorInformationHost::BeginBusyCursor()
{
    m_frame.BeginBusyCursor();
}

void CFrameSensorInformationHost::EndBusyCursor()
{
    m_frame.EndBusyCursor();
}

QString CFrameSensorInformationHost::FormatDate(int iDay, int iMonth, int iYear) const
{
    return m_frame.FormatDate(iDay, iMonth, iYear);
}

int CFrameSensorInformationHost::CountAvailablePowerChannels()
{
    return ::CountAvailablePowerChannels();
}

bool CFrameSensorInformationHost::IsP1Possible()
{
    return ::IsP1Possible();
}

bool CFrameSensorInformationHost::IsP2Possible()
{
    return ::IsP2Possible();
}

bool CFrameSensorInformationHost::IsChannelPresent(int iChannel)
{
    if (iChannel < 0 || iChannel >= kChannelCount)
        return false;
    return m_frame.ChannelSettings()[iChannel].m_bScalingAllowed != 0;
}

bool CFrameSensorInformationHost::DisablesInsteadOfHiding()
{
    return m_frame.DisablesInsteadOfHiding();
}

void CFrameSensorInformationHost::WriteSerialNumberLater(int iSensor)
{
    m_frame.WriteSerialNumberLater(iSensor);
}

ILinkWriteBack* CFrameSensorInformationHost::InformationWriteBack()
{
    return m_frame.GetWriteBack();
}

std::unique_ptr<ISensorInformationHost> MakeSensorInformationHost(CMainFrame& frame)
{
    return std::make_unique<CFrameSensorInformationHost>(frame);
}
