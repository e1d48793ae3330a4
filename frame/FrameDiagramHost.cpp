/*
 * Answers the diagram form's questions and carries out the steps it asks of the window. Values
 * needed with a sample are read through references to the channel values, reduction filter,
 * recorder, channel settings and link state, which the maker at the end binds to the window's own
 * parts. Settings that belong to a page are looked up in the window's slots at the moment of the
 * call, and a page that is not there leads to default settings, an empty text or a skipped step.
 * The host keeps no state of its own beyond these references.
 */
#include "frame/MainFrame.h"

#include "base/FramePages.h"
#include "display/AFormDiagram.h"
#include "frame/TreeCtrlStruct.h"
#include "link/ComPort.h"
#include "link/ILinkMeasureAdjust.h"

#include <QTimer>

#include <algorithm>

namespace
{
// The diagram form's view of the main window: its channels, settings and the pages it asks. What
// the form asks with every sample (the channels, their records, the reduction) it reads from the
// parts themselves, given at set-up, not through the window.
class CFrameDiagramHost final : public IDiagramFormHost
{
public:
    CFrameDiagramHost(CMainFrame& frame, const CChannelValues& values, CReductionFilter& filter,
                      const CValueRecorder& recorder, const SChannelSettings& settings, const SLinkState& link)
        : m_frame(frame), m_rValues(values), m_rFilter(filter), m_rRecorder(recorder), m_rSettings(settings),
          m_rLink(link)
    {
    }

    // A negative port count is reported as 0 (-1 becomes 0), so the result can serve directly as a
    // number of sensors.
    int CountActivePorts() const override { return std::max(m_rLink.m_nCountActivePorts, 0); }
    std::array<uint8_t, kChannelCount> ChannelUsed() const override { return m_rValues.m_abChannelUsed; }
    int ChannelSensor(int iChannel) const override
    {
        // A channel outside the table gets its own number back instead of a table entry: -1
        // returns -1. The result is therefore a valid sensor index only for a valid channel.
        return iChannel >= 0 && iChannel < kChannelCount
                   ? m_rValues.m_aiChannelSensor[static_cast<std::size_t>(iChannel)]
                   : iChannel;
    }
    const SChannelRecord& ChannelRecord(int iRecord) const override { return m_rSettings[iRecord]; }
    int ReductionFactor() const override { return m_rSettings.m_iReductionFactor; }
    bool FilterValue(int iRing, double x, double& dOut) override
    {
        // The recorder's state is read anew for each value, so the filter learns of a recording's
        // start with the first value that follows it.
        return m_rFilter.Filter(iRing, x, m_rRecorder.IsRecordingStarted(), dOut);
    }
    bool IsRecording() const override { return m_rRecorder.IsRecordingStarted(); }
    bool IsWaitingForTrigger() const override { return m_frame.IsTriggerArming(); }
    bool IsDiagramBarShown() const override
    {
        return m_frame.TreeCtrlState().ai[STreeCtrlStruct::DIAGRAM_BAR] == STreeCtrlStruct::BAR_SHOWN;
    }
    int LanguageOffset() const override { return m_frame.GetLanguageOffset(); }
    bool IsStartUpComplete() const override { return !m_frame.IsFrameInitPending(); }
    bool IsPxaWithDigitalInput() const override
    {
        // Sensor 0 alone decides, even with several connected; without a record for it the answer
        // is false.
        const SSensorRecord* pSensor = m_frame.SensorRecord(0);
        return pSensor && CComPort::IsPxaWithDigitalInput(*pSensor);
    }

    SDiagramSettings DiagramSettings() const override
    {
        // The page may be registered and still have no diagram settings; both cases fall through
        // to the default axes below.
        auto* pSource = m_frame.ViewAs<IDiagramSettingsSource>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
        if (pSource != nullptr && pSource->HasDiagramSettings())
            return pSource->DiagramSettings();
        // Without the measure configuration's axes: every channel in use against time.
        SDiagramSettings settings;
        // Entry 0 is the time axis and channel k takes entry k + 1, so channel 2 fills sAxis[3].
        // The axis table must hold at least kChannelCount + 1 entries.
        settings.sAxis[0] = {AXIS_MEASURAND_TIME, true};
        // Fetched once before the loop, because each call returns a copy of the whole table.
        const auto abUsed = ChannelUsed();
        for (int k = 0; k < kChannelCount; ++k)
            settings.sAxis[static_cast<std::size_t>(k + 1)] = {k + AXIS_MEASURAND_CHANNEL_A,
                                                               abUsed[static_cast<std::size_t>(k)] != 0};
        // The same page is asked again through another interface: even without diagram settings it
        // can supply the sample interval. With no page the structure's default interval stays.
        if (auto* pAdjust = m_frame.ViewAs<ILinkMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST))
            settings.dSampleInterval = pAdjust->GetSampleInterval();
        return settings;
    }

    SDiagramAutoSave AutoSaveSetting() const override
    {
        if (auto* pPage = m_frame.ViewAs<IDiagramPictureSettings>(CMainFrame::VT_PAGE_DOCUMENTATION))
            return pPage->DiagramAutoSave();
        return {};
    }
    QString PrepareDiagramFileName() override
    {
        if (auto* pPage = m_frame.ViewAs<IDiagramPictureSettings>(CMainFrame::VT_PAGE_DOCUMENTATION))
            return pPage->PrepareDiagramFileName();
        return {};
    }
    void SizeDiagramBarForOutput() override { m_frame.SizeDiagramBarForOutput(-1); }
    void RestoreDiagramBar() override { m_frame.RestoreDiagramBar(); }
    QString ChosenDiagramFile() const override { return m_frame.DiagramFile(); }
    QString PrintDiagramFile() const override { return m_frame.TempDiagramPicture(); }
    QString DiagramOutputFolder() const override
    {
        return CMainFrame::OutputDialogFolder(
            m_frame.DocumentationData().settings.Paths().strDmTargetDirectory);
    }
    void PrintMeasurement() override { m_frame.PrintMeasurement(); }
    void ShowReadyAfterRecording(bool bChannelValuesToo) override
    {
        // The values are refreshed before the status message and the focus change, and only when
        // the caller asks for it.
        if (bChannelValuesToo)
            m_frame.ChannelValues().UpdateChannelValues(EChannelValueUpdate::AfterTare);
        m_frame.ShowStatusMessage(5270);
        if (auto* pPage = m_frame.ViewAs<IFrameMeasureDiagramPage>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM))
            pPage->FocusStart();
        // Outside the page check, so the busy cursor also ends when no measure page is registered.
        m_frame.EndBusyCursor();
    }
    void EndBusyCursor() override { m_frame.EndBusyCursor(); }
    bool IsSensorLostDuringMeasurement() const override
    {
        return m_frame.IsSensorLostDuringMeasurement();
    }
    void ContinueAfterAutoSavedPicture() override
    {
        // A close that was waiting for the stream or the polling to stop takes precedence over the
        // next run of a series; otherwise a new run would start in a window about to close.
        const CMainFrame::SCloseState close = m_frame.CloseState();
        if (close.bAfterStreamStop || close.bAfterPollStop)
        {
            // Queued, so the window closes from the event loop after the form's current call has
            // returned, not underneath it. With the window as context object, the call is dropped
            // if the window is destroyed first.
            QTimer::singleShot(0, &m_frame, [pFrame = &m_frame] { pFrame->close(); });
            return;
        }
        if (auto* pPage = m_frame.ViewAs<IDiagramSeriesPage>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM))
            pPage->RestartSeries(0);
    }

private:
    // References, not copies: changes in the window's parts are seen at once, and the host must
    // not outlive them.
    CMainFrame& m_frame;
    const CChannelValues& m_rValues;
    CReductionFilter& m_rFilter;
    const CValueRecorder& m_rRecorder;
    const SChannelSettings& m_rSettings;
    const SLinkState& m_rLink;
};
} // namespace

std::unique_ptr<IDiagramFormHost> CMainFrame::MakeDiagramFormHost()
{
    return std::make_unique<CFrameDiagramHost>(*this, m_channelValues, m_channelValues.ReductionFilter(),
                                               m_valueRecorder, m_channelSettings, LinkView());
}
