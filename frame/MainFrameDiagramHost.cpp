/*
 * Answers the diagram form's questions and carries out its requests by passing them on to the main
 * window. The host keeps nothing but a reference to that window, so an answer reflects the
 * window's state at the moment of the call. Pages are looked up anew each time, and where one is
 * not registered the call falls back to a default or leaves that step out. The form sees only the
 * interface; MakeDiagramFormHost is the way to get a host.
 */
#include "frame/MainFrame.h"

#include "base/FramePages.h"
#include "display/AFormDiagram.h"
#include "frame/TreeCtrlStruct.h"
#include "link/ComPort.h"
#include "link/ILinkMeasureAdjust.h"

#include <QTimer>

namespace
{
// The diagram form's view of the main window: its channels, settings and the pages it asks.
class CFrameDiagramHost final : public IDiagramFormHost
{
public:
    // The host does not own the window, which must outlive it.
    explicit CFrameDiagramHost(CMainFrame& frame) : m_frame(frame) {}

    int CountActivePorts() const override { return m_frame.CountActivePorts(); }
    std::array<uint8_t, kChannelCount> ChannelUsed() const override
    {
        return m_frame.ChannelValues().m_abChannelUsed;
    }
    int ChannelSensor(int iChannel) const override
    {
        // An index outside 0..kChannelCount - 1 comes back unchanged instead of reading past the
        // array.
        return iChannel >= 0 && iChannel < kChannelCount
                   ? m_frame.ChannelValues().m_aiChannelSensor[static_cast<std::size_t>(iChannel)]
                   : iChannel;
    }
    const SChannelRecord& ChannelRecord(int iRecord) const override
    {
        return m_frame.ChannelSettings()[iRecord];
    }
    int ReductionFactor() const override { return m_frame.ChannelSettings().m_iReductionFactor; }
    bool FilterValue(int iRing, double x, double& dOut) override
    {
        return m_frame.ChannelValues().FilterValue(iRing, x, dOut);
    }
    bool IsRecording() const override { return m_frame.IsRecordingStarted(); }
    bool IsWaitingForTrigger() const override { return m_frame.IsTriggerArming(); }
    bool IsDiagramBarShown() const override
    {
        // The stored state counts, not the widget's visibility: SizeDiagramBarForOutput shows a
        // hidden bar for a picture without changing this state.
        return m_frame.TreeCtrlState().ai[STreeCtrlStruct::DIAGRAM_BAR] == STreeCtrlStruct::BAR_SHOWN;
    }
    int LanguageOffset() const override { return m_frame.GetLanguageOffset(); }
    bool IsStartUpComplete() const override { return !m_frame.IsFrameInitPending(); }
    bool IsPxaWithDigitalInput() const override
    {
        // Only the first sensor record is asked; without one the answer is false.
        const SSensorRecord* pSensor = m_frame.SensorRecord(0);
        return pSensor && CComPort::IsPxaWithDigitalInput(*pSensor);
    }

    SDiagramSettings DiagramSettings() const override
    {
        auto* pSource = m_frame.ViewAs<IDiagramSettingsSource>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
        if (pSource != nullptr && pSource->HasDiagramSettings())
            return pSource->DiagramSettings();
        // Without the measure configuration's axes: every channel in use against time.
        SDiagramSettings settings;
        // Axis 0 is time, so channel k sits one place further on: k = 2 fills sAxis[3] with
        // AXIS_MEASURAND_CHANNEL_A + 2, switched on only if that channel is in use.
        settings.sAxis[0] = {AXIS_MEASURAND_TIME, true};
        const auto abUsed = ChannelUsed();
        for (int k = 0; k < kChannelCount; ++k)
            settings.sAxis[static_cast<std::size_t>(k + 1)] = {k + AXIS_MEASURAND_CHANNEL_A,
                                                               abUsed[static_cast<std::size_t>(k)] != 0};
        // Without this page the interval keeps the default of SDiagramSettings.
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
    // -1 takes the picture size from the documentation page, or option 1 if that page is missing.
    void SizeDiagramBarForOutput() override { m_frame.SizeDiagramBarForOutput(-1); }
    // Relies on the place and visibility noted by SizeDiagramBarForOutput, so it belongs after
    // that call.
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
        if (bChannelValuesToo)
            m_frame.ChannelValues().UpdateChannelValues(EChannelValueUpdate::AfterTare);
        m_frame.ShowStatusMessage(5270);
        if (auto* pPage = m_frame.ViewAs<IFrameMeasureDiagramPage>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM))
            pPage->FocusStart();
        m_frame.EndBusyCursor();
    }
    void EndBusyCursor() override { m_frame.EndBusyCursor(); }
    bool IsSensorLostDuringMeasurement() const override
    {
        return m_frame.IsSensorLostDuringMeasurement();
    }
    void ContinueAfterAutoSavedPicture() override
    {
        // A pending close goes before the series: the window closes and no further run is started.
        const CMainFrame::SCloseState close = m_frame.CloseState();
        if (close.bAfterStreamStop || close.bAfterPollStop)
        {
            // The zero timer lets the form's call return before the window closes; with the window
            // as context, the close is dropped if the window is destroyed first.
            QTimer::singleShot(0, &m_frame, [pFrame = &m_frame] { pFrame->close(); });
            return;
        }
        if (auto* pPage = m_frame.ViewAs<IDiagramSeriesPage>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM))
            pPage->RestartSeries(0);
    }

private:
    CMainFrame& m_frame;
};
} // namespace

std::unique_ptr<IDiagramFormHost> CMainFrame::MakeDiagramFormHost()
{
    // The caller owns the host and must release it before the window goes.
    return std::make_unique<CFrameDiagramHost>(*this);
}
