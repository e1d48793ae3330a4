/*
 * Carries out what the measure page needs before, during and after a run. Steps that change the
 * run's state are passed to the window, while trigger sources, thresholds and zeroing marks are
 * written directly into the channel values. Other pages and the diagram view are looked up at each
 * call, because they may not be registered; a missing one means that the step is skipped or a
 * neutral answer is returned. Settings for a trigger start travel from the measure settings page
 * through this host into the channel values.
 */
#include "base/ChannelValues.h"
#include "base/FrameModePages.h"
#include "base/FramePages.h"
#include "display/AFormDiagram.h"
#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "link/ILinkCalibEndDialog.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkSensorCalibration.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/MeasureDiagramHost.h"
#include "output/DlgDocumentation.h"

#include <cstddef>
#include <memory>

namespace
{
// The measure-and-diagram page's view of the main window: the link it drives and the timer table
// the link arms its timers in, the channel processing, the trigger, the diagram's
// recording, the light and the limits, the documentation page's picture settings, and the window's
// steps around a measurement. What only reads or sets the parts it is given it does itself; the
// steps that change the window's own state of a run go to the window. The main window owns it and
// hands it to the page.
class CFrameMeasureDiagramHost final : public IMeasureDiagramHost
{
public:
    CFrameMeasureDiagramHost(CMainFrame& frame, CChannelValues& rValues);

    ILinkOperations& MeasureLink() override;
    ILinkTimerHost& MeasureTimers() override;
    void FinishMeasurement() override;
    void RepeatCloseAfterRun() override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;
    bool IsWaitingForSensorWrite() override;
    void ShowNoChannelValues() override;
    void ResetChannelRecords() override;
    void RefreshMeasureSettingsFromSensor() override;
    bool TakeValuesArrived() override;
    void ReconnectSensorAfterNotice(const std::string& strNotice) override;
    void ShowMessageLater(const std::string& strText, bool bError) override;
    void ShowStatusMessage(int iStringId) override;
    void NoteRunEnd(ERunEnd eEnd) override;
    void ApplyMeasureViewLayout() override;

    void ResetChannelAverages(EChannelAverageReset eKind) override;
    void ResetAngleZeroOffsets() override;
    void SetAngleZeroAtStart(int iPower, bool bZero) override;
    bool GetChannelScaling(int iChannel, SChannelScaling& rScaling) override;
    const SMeasureSettings* MeasureAdjustSettings() override;
    void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                        const std::string& strText2) override;

    void UpdateTriggerChannels() override;
    void PrepareTriggerWatch(double dStartDeadBand, double dStopDeadBand, int iPlannedSeconds,
                             bool bUserArmed) override;
    void SetTriggerArming(bool bArming) override;
    void MarkTriggerArmedStart() override;
    void StartTriggeredRecording() override;
    bool HasRecordingStarted() override;
    int SeriesNumber() override;
    void SetDiagramPointLimit(bool bEnabled, int nCount) override;
    void SetDiagramCurveUse(int iCurve, bool bInUse, int iMeasurand) override;
    void SetDiagramXAxisUse(int iMeasurand, bool bShown) override;
    int RecordedPointCount() override;
    // The storage is sized when a run starts and grows while it runs; the choice only bounds the run.
    void ResizeDiagramStorage(unsigned) override {}
    void SetLightState(ELightState eState) override;
    bool HasLimitCondition() override;
    std::array<uint8_t, 2> EvaluateLimits() override;
    QString MeasureProgram(bool bStop) override;
    QString DurationText() override;
    QString CountText() override;
    QString DurationEditText() override;
    bool IsStartUpFinished() override;
    int OperatingMode() override;
    bool IsDiagramAutoSaved() override;
    bool IsDiagramSavedUnderOneName() override;
    bool ArePowerUnitsUsable() override;
    void ToggleViewBar(int iBar) override;
    void ReleaseCalibrationButtons(bool bEnable) override;
    void EnableUncertaintyOption(bool bConnected, bool bHasUncertainty) override;
    void AfterSensorVerdict() override;

private:
    // Both are borrowed: the window owns this host and must outlive it, and so must the channel
    // values.
    CMainFrame& m_frame;
    CChannelValues& m_rValues;
};
} // namespace

CFrameMeasureDiagramHost::CFrameMeasureDiagramHost(CMainFrame& frame, CChannelValues& rValues)
    : m_frame(frame), m_rValues(rValues)
{
}

ILinkOperations& CFrameMeasureDiagramHost::MeasureLink()
{
    // The window is the link and also the timer table returned below, so timers armed by the link
    // end up in the window's own table.
    return m_frame;
}

ILinkTimerHost& CFrameMeasureDiagramHost::MeasureTimers()
{
    return m_frame;
}

void CFrameMeasureDiagramHost::FinishMeasurement()
{
    m_frame.FinishMeasurement();
}

void CFrameMeasureDiagramHost::RepeatCloseAfterRun()
{
    m_frame.RepeatCloseAfterRun();
}

void CFrameMeasureDiagramHost::BeginBusyCursor()
{
    m_frame.BeginBusyCursor();
}

void CFrameMeasureDiagramHost::EndBusyCursor()
{
    m_frame.EndBusyCursor();
}

bool CFrameMeasureDiagramHost::IsWaitingForSensorWrite()
{
    return m_frame.IsWaitingForSensorWrite();
}

void CFrameMeasureDiagramHost::ShowNoChannelValues()
{
    m_rValues.ShowNoValues();
}

void CFrameMeasureDiagramHost::ResetChannelRecords()
{
    // The reset is requested for sensor 0 with no further data passed in the last argument.
    m_frame.ApplySensorRecordToChannels(0, EChannelRecordSetup::ResetAll, nullptr);
}

void CFrameMeasureDiagramHost::RefreshMeasureSettingsFromSensor()
{
    // Without the settings page nothing is refreshed, and the request is not repeated when the
    // page registers later.
    if (auto* pAdjust = m_frame.ViewAs<ILinkMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST))
        pAdjust->RefreshFromSensor();
}

bool CFrameMeasureDiagramHost::TakeValuesArrived()
{
    return m_frame.COM_TakeMainPortData();
}

void CFrameMeasureDiagramHost::ReconnectSensorAfterNotice(const std::string& strNotice)
{
    m_frame.ReconnectSensorAfterNotice(strNotice);
}

void CFrameMeasureDiagramHost::ShowMessageLater(const std::string& strText, bool bError)
{
    m_frame.ShowMessageLater(strText, bError);
}

void CFrameMeasureDiagramHost::ShowStatusMessage(int iStringId)
{
    m_frame.ShowStatusMessage(iStringId);
}

void CFrameMeasureDiagramHost::NoteRunEnd(ERunEnd eEnd)
{
    m_frame.NoteRunEnd(eEnd);
}

void CFrameMeasureDiagramHost::ApplyMeasureViewLayout()
{
    m_frame.ApplyMeasureViewLayout();
}

void CFrameMeasureDiagramHost::ResetChannelAverages(EChannelAverageReset eKind)
{
    m_frame.ResetChannelAverages(eKind);
}

void CFrameMeasureDiagramHost::ResetAngleZeroOffsets()
{
    m_frame.ResetAngleZeroOffsets();
}

void CFrameMeasureDiagramHost::SetAngleZeroAtStart(int iPower, bool bZero)
{
    // This only marks the zeroing as pending, or withdraws the mark when bZero is false; no angle
    // is changed here. The check keeps the index within the two power entries, so an iPower of 2
    // is ignored.
    if (iPower == 0 || iPower == 1)
        m_rValues.m_abAngleZeroPending[static_cast<std::size_t>(iPower)] = bZero ? 1 : 0;
}

bool CFrameMeasureDiagramHost::GetChannelScaling(int iChannel, SChannelScaling& rScaling)
{
    return m_frame.GetChannelScaling(iChannel, rScaling);
}

const SMeasureSettings* CFrameMeasureDiagramHost::MeasureAdjustSettings()
{
    // The result points into the page's own settings, not to a copy. The caller does not own it,
    // must be ready for null, and should fetch it again instead of keeping it, because it is valid
    // only as long as the page.
    if (ILinkMeasureAdjust* pAdjust = m_frame.GetMeasureAdjustPage())
        return &pAdjust->MeasureSettings();
    return nullptr;
}

void CFrameMeasureDiagramHost::WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                                              const std::string& strText2)
{
    m_frame.WriteSensorLog(rSensor, strText1, strText2);
}

void CFrameMeasureDiagramHost::UpdateTriggerChannels()
{
    auto* pAdjust = m_frame.ViewAs<ILinkMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    // Without the page the sources and thresholds of the previous call stay in force; they are not
    // cleared.
    if (pAdjust == nullptr)
        return;
    const SMeasureSettings& r = pAdjust->MeasureSettings();
    // Sources go through a setter, thresholds straight into the fields; a start value of 50 and a
    // stop value of 10 arrive exactly so, with no conversion. The values are copied, so a later
    // change on the page takes effect only when it is passed on again.
    m_rValues.SetTriggerSources(r.iTrigStartSource, r.iTrigStopSource);
    m_rValues.m_dTrigStartThreshold = r.dTrigStartValue;
    m_rValues.m_dTrigStopThreshold = r.dTrigStopValue;
}

void CFrameMeasureDiagramHost::PrepareTriggerWatch(double dStartDeadBand, double dStopDeadBand,
                                                   int iPlannedSeconds, bool bUserArmed)
{
    // The thresholds are not among the arguments: only the dead bands, the planned time and the
    // user's mark are. UpdateTriggerChannels brings sources and thresholds into the channel values
    // separately.
    m_frame.PrepareTriggerWatch(dStartDeadBand, dStopDeadBand, iPlannedSeconds, bUserArmed);
}

void CFrameMeasureDiagramHost::SetTriggerArming(bool bArming)
{
    // Goes to the window and not directly to the channel values, because the diagram form also
    // asks the window for this state to know whether it is waiting for a trigger.
    m_frame.SetTriggerArming(bArming);
}

void CFrameMeasureDiagramHost::MarkTriggerArmedStart()
{
    // Only sets the mark; this host has no call that clears it again.
    m_rValues.m_bTriggerArmedStart = 1;
}

void CFrameMeasureDiagramHost::StartTriggeredRecording()
{
    m_frame.StartTriggeredRecording();
}

bool CFrameMeasureDiagramHost::HasRecordingStarted()
{
    return m_frame.HasRecordingStarted();
}

int CFrameMeasureDiagramHost::SeriesNumber()
{
    // The number is the series count kept in the channel values; the host does no counting of its
    // own, so it follows each change made there.
    return m_rValues.m_nSeriesCount;
}

void CFrameMeasureDiagramHost::SetDiagramPointLimit(bool bEnabled, int nCount)
{
    // The diagram view is optional here. A limit set while no view is registered is lost, and a
    // view that registers afterwards does not receive it from this host; the same holds for the
    // curve and axis settings below.
    if (auto* pDiagram = m_frame.ViewAs<IDiagramRecording>(CMainFrame::VT_DIAGRAM_VIEW))
        pDiagram->SetPointLimit(bEnabled, nCount);
}

void CFrameMeasureDiagramHost::SetDiagramCurveUse(int iCurve, bool bInUse, int iMeasurand)
{
    if (auto* pDiagram = m_frame.ViewAs<IDiagramRecording>(CMainFrame::VT_DIAGRAM_VIEW))
        pDiagram->SetCurveUse(iCurve, bInUse, iMeasurand);
}

void CFrameMeasureDiagramHost::SetDiagramXAxisUse(int iMeasurand, bool bShown)
{
    if (auto* pDiagram = m_frame.ViewAs<IDiagramRecording>(CMainFrame::VT_DIAGRAM_VIEW))
        pDiagram->SetXAxisUse(iMeasurand, bShown);
}

int CFrameMeasureDiagramHost::RecordedPointCount()
{
    // Read from the recorder instead of the diagram view, so the count is available even when no
    // view is registered.
    return m_frame.ValueRecorder().DiagramMaxPointCount();
}

void CFrameMeasureDiagramHost::SetLightState(ELightState eState)
{
    m_frame.SetLightState(eState);
}

bool CFrameMeasureDiagramHost::HasLimitCondition()
{
    return m_frame.HasLimitCondition();
}

std::array<uint8_t, 2> CFrameMeasureDiagramHost::EvaluateLimits()
{
    return m_frame.EvaluateLimits();
}

QString CFrameMeasureDiagramHost::MeasureProgram(bool bStop)
{
    auto* pAdjust = m_frame.ViewAs<IFrameMeasureAdjustPage>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    // An empty text is also the answer when there is no page, so the caller cannot tell a missing
    // page from an empty program entry.
    if (pAdjust == nullptr)
        return {};
    const SMeasureAdjustTexts texts = pAdjust->ProfileTexts();
    // Both programs are fetched together and bStop chooses between them: true gives the stop
    // program, false the start program.
    return bStop ? texts.strStopProgram : texts.strStartProgram;
}

int CFrameMeasureDiagramHost::OperatingMode()
{
    return m_frame.GetOperatingMode();
}

bool CFrameMeasureDiagramHost::IsDiagramAutoSaved()
{
    return m_frame.IsDiagramAutoSaved();
}

bool CFrameMeasureDiagramHost::IsDiagramSavedUnderOneName()
{
    // The setting is asked from the documentation page each time, so a change there counts at
    // once. Without the page the answer is false, as if each picture had its own name.
    if (auto* pPage = m_frame.ViewAs<IDiagramPictureSettings>(CMainFrame::VT_PAGE_DOCUMENTATION))
        return pPage->DiagramAutoSave().bConstantName;
    return false;
}

QString CFrameMeasureDiagramHost::DurationText()
{
    auto* pAdjust = m_frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    // A missing page gives a null QString, which also tests as empty; the two text queries below
    // behave the same way.
    return pAdjust != nullptr ? pAdjust->StopDurationText() : QString();
}

QString CFrameMeasureDiagramHost::CountText()
{
    auto* pAdjust = m_frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    return pAdjust != nullptr ? pAdjust->StopCountText() : QString();
}

QString CFrameMeasureDiagramHost::DurationEditText()
{
    auto* pAdjust = m_frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    return pAdjust != nullptr ? pAdjust->StopDurationEditText() : QString();
}

bool CFrameMeasureDiagramHost::IsStartUpFinished()
{
    // The window reports that start-up is still pending, the page asks whether it is over, hence
    // the negation.
    return !m_frame.IsFrameInitPending();
}

bool CFrameMeasureDiagramHost::ArePowerUnitsUsable()
{
    if (auto* pAdjust = m_frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST))
        return pAdjust->CheckPowerUnits();
    // With no page to check them the units count as usable, so a missing page does not hold the
    // caller back. This is the one yes-or-no query here whose fallback is true.
    return true;
}

void CFrameMeasureDiagramHost::ToggleViewBar(int iBar)
{
    m_frame.OnDigitalView(iBar);
}

void CFrameMeasureDiagramHost::ReleaseCalibrationButtons(bool bEnable)
{
    // Passed on only if the calibration page exists; its buttons keep their state otherwise.
    if (ILinkSensorCalibration* pPage = m_frame.GetSensorCalibrationPage())
        pPage->ShowControlElements_RELEASE(bEnable);
}

void CFrameMeasureDiagramHost::EnableUncertaintyOption(bool bConnected, bool bHasUncertainty)
{
    // Both facts are handed on separately, so the page can tell a missing sensor from a connected
    // one without uncertainty data.
    if (auto* pPage = m_frame.ViewAs<CDlgDocumentation>(CMainFrame::VT_PAGE_DOCUMENTATION))
        pPage->EnableUncertaintyOption(bConnected, bHasUncertainty);
}

void CFrameMeasureDiagramHost::AfterSensorVerdict()
{
    // While a calibration runs its end dialog must stay open, so it is closed only when none is
    // running and the dialog exists.
    if (!m_frame.COM_IsCalibRunning())
        if (ILinkCalibEndDialog* pDialog = m_frame.GetCalibEndDialog())
            pDialog->CloseAfterAcquisition();
    // Independent of the calibration check above: the sensor information page is marked in both
    // cases, as its texts may describe the state before the verdict.
    if (auto* pPage = m_frame.ViewAs<IFrameRefreshablePage>(CMainFrame::VT_PAGE_SENSOR_INFORMATION))
        pPage->MarkTextsOutdated();
}

std::unique_ptr<IMeasureDiagramHost> MakeMeasureDiagramHost(CMainFrame& frame, CChannelValues& rValues)
{
    // Ownership passes to the caller, while the window and the channel values are only referred
    // to.
    return std::make_unique<CFrameMeasureDiagramHost>(frame, rValues);
}
