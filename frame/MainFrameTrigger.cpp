// The main window's part of a triggered measurement and of its end: it hands the trigger settings
// to the channel processing, answers the trigger events by pressing the measure page's buttons,
// keeps the light of the OK/not-OK verdict, and judges the run against the limits.

#include "frame/MainFrame.h"

#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "display/Validation_IO_NIO.h"
#include "frame/OperatingModes.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "output/MeasurementOutput.h"

#include <QPushButton>

namespace
{
constexpr int LIGHT_BAR = 6;
} // namespace

CDlgMeasureDiagram* CMainFrame::MeasurePage() const
{
    return ViewAs<CDlgMeasureDiagram>(VT_PAGE_MEASURE_DIAGRAM);
}

// --- what the channel processing asks -----------------------------------------------------------

bool CMainFrame::IsTriggerArmed() const
{
    const CDlgMeasureDiagram* pPage = MeasurePage();
    return pPage != nullptr && const_cast<CDlgMeasureDiagram*>(pPage)->RunState().bTriggerArmed != 0;
}

STriggerSettings CMainFrame::TriggerSettings() const
{
    auto* pAdjust = ViewAs<ILinkMeasureAdjust>(VT_PAGE_MEASURE_ADJUST);
    return pAdjust != nullptr ? TriggerSettingsOf(pAdjust->MeasureSettings()) : STriggerSettings{};
}

void CMainFrame::StartMeasurementByTrigger(bool bArmedStart)
{
    if (CDlgMeasureDiagram* pPage = MeasurePage())
        pPage->StartMeasurement(bArmedStart);
}

void CMainFrame::PressTrigger()
{
    if (CDlgMeasureDiagram* pPage = MeasurePage())
        pPage->OnBnClickedTrigger();
}

void CMainFrame::PressStart()
{
    if (CDlgMeasureDiagram* pPage = MeasurePage())
        pPage->OnBnClickedStart();
}

void CMainFrame::OnTimeLimitReached(bool bDisableStop)
{
    COM_SetState(ZM_TRIGGER_STOP);
    CDlgMeasureDiagram* pPage = MeasurePage();
    if (pPage == nullptr)
        return;
    SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_TIME_ELAPSED, 1000);
    if (bDisableStop)
        if (QPushButton* pStop = pPage->Button(CDlgMeasureDiagram::IDC_STOP))
            pStop->setEnabled(false);
    pPage->OnBnClickedStop();
}

// --- what the measure page asks ------------------------------------------------------------------

void CMainFrame::PrepareTriggerWatch(double dStartDeadBand, double dStopDeadBand, int iPlannedSeconds,
                                     bool bUserArmed)
{
    CChannelValues& v = m_channelValues;
    // A re-armed trigger must see its threshold approached again before it fires.
    v.SetTriggerSources(v.m_iTrigStartSource, v.m_iTrigStopSource);
    v.m_dTrigStartHysteresis = dStartDeadBand;
    v.m_dTrigStopHysteresis = dStopDeadBand;
    if (iPlannedSeconds >= 0)
        v.m_iTrigDurationSec = iPlannedSeconds;
    v.m_bTrigFirstSample = 1;
    v.m_bTriggerStarted = 0;
    v.m_bStoppedByTrigger = 0;
    if (bUserArmed)
        v.m_nSeriesCount = 0;
    m_bRecordingStarted = 0;
}

void CMainFrame::StartTriggeredRecording()
{
    // The measurement starts now, not at the arming: its files open here with this start time.
    StartAutoSave(EOutputStart::Automatic);
    m_bRecordingStarted = 1;
    m_channelValues.m_bTriggerStarted = 1;
    m_channelValues.m_bStoppedByTrigger = 0;
    m_channelValues.ResetExtremes();
    // The values streamed while the start was awaited are not part of the run.
    if (auto* pDiagram = ViewAs<IDiagramRecording>(VT_DIAGRAM_VIEW))
    {
        pDiagram->MapChannelsToCurves();
        pDiagram->StartGraph(true);
    }
}

void CMainFrame::SetLightState(ELightState eState)
{
    auto* pLight = ViewAs<CAFormLight>(VT_LIGHT_VIEW);
    if (pLight == nullptr)
        return;
    pLight->SetLightState(static_cast<int>(eState));
    // A verdict is shown: the bar comes out where the measure-and-diagram mode shows its bars.
    QDockWidget* pBar = m_aViewBar[LIGHT_BAR];
    if (eState != ELightState::Off && pBar != nullptr && !pBar->isVisible() &&
        m_iActivDisplayMenu == OPMODE_MEASURE_AND_DIAGRAM)
    {
        m_sTreeCtrl.ai[STreeCtrlStruct::FIRST_BAR + 4] = 0;
        OnDigitalView(LIGHT_BAR);
    }
}

bool CMainFrame::HasLimitCondition()
{
    auto* pAdjust = ViewAs<CDlgMeasureAdjust>(VT_PAGE_MEASURE_ADJUST);
    if (pAdjust == nullptr)
        return false;
    for (int i = 0; i < 2; ++i)
        if (pAdjust->LimitMeasurand(i) >= 0 && (!pAdjust->LowerLimitText(i).trimmed().isEmpty() ||
                                                !pAdjust->UpperLimitText(i).trimmed().isEmpty()))
            return true;
    return false;
}

std::array<uint8_t, 2> CMainFrame::EvaluateLimits()
{
    auto* pAdjust = ViewAs<CDlgMeasureAdjust>(VT_PAGE_MEASURE_ADJUST);
    if (pAdjust == nullptr)
        return {1, 1};
    const std::array<uint8_t, 2> abOk = pAdjust->EvaluateLimits(
        m_channelValues.m_adMaximum, m_channelValues.m_adPeak, m_channelValues.m_iTrigStopSource);
    // The result file shows what was judged; a measurement without values keeps the start value.
    if (m_bValuesRegistered != 0)
    {
        const SIoNioRecord& record = CValidation_IO_NIO::LastRecord();
        for (std::size_t k = 0; k < m_adCriterionMax.size(); ++k)
            if (record.aiMeasurand[k] >= 0)
                m_adCriterionMax[k] = record.adValue[k];
    }
    return abOk;
}
