// The run control of the measure-and-diagram page: the Trigger, control-signal and angle-zero
// buttons with their LEDs, the arming and disarming of the start trigger with its dead bands, the
// triggered start, the end of a run with the OK/not-OK verdict and the stop program, and the
// series with their automatic re-arming.

#include "measure/DlgMeasureDiagram.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "base/LangStrings.h"
#include "link/ComPortStates.h"
#include "base/LedButton.h"
#include "base/PowerChannels.h"
#include "measure/MeasureDiagramHost.h"
#include "measure/ProcessMonitor.h"
#include "platform/ProgramStarter.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkTimerHost.h"

#include <cstdio>

namespace
{
constexpr int IDS_TRIGGER_ON = 5371;     // "Trigger\neinschalten"
constexpr int IDS_TRIGGER_OFF = 5372;    // "Trigger\nausschalten"
constexpr int IDS_READY = 5270;          // "Betriebsbereit. Sensor aktiviert"
constexpr int IDS_MEASURING = 5272;      // "Messen..."
constexpr int IDS_WAIT_FOR_START = 5273; // "warten auf Triggerstart-Ereignis"
constexpr int IDS_WAIT_FOR_STOP = 5274;  // "Messen! Warten auf Triggerstopp-Ereignis"
constexpr int IDS_TIME_IS_UP = 5489;     // "Die Zeit ist abgelaufen."
constexpr int IDS_POWER_UNITS = 5399;    // power is computed only from the listed units
constexpr unsigned TRIGGER_LED_PERIOD_MS = 250;
constexpr unsigned END_WAIT_CURSOR_MS = 350;
constexpr unsigned ANGLE_ZERO_SINGLE_SHOT_MS = 500;
constexpr unsigned TRIGGER_RESTART_MS = 50;
constexpr unsigned DURATION_PROGRESS_MS = 1000;
constexpr int SOURCE_SERIES = 8;
constexpr int STATUS_IDLE = 0;

// "" and "n.a." stand for no program.
bool IsProgramSet(const QString& strProgram)
{
    const QString s = strProgram.trimmed();
    return !s.isEmpty() && s != QStringLiteral("n.a.");
}
} // namespace

const SMeasureSettings* CDlgMeasureDiagram::Settings()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return nullptr;
    return pHost->MeasureAdjustSettings();
}

bool CDlgMeasureDiagram::IsSeriesStart()
{
    const SMeasureSettings* p = Settings();
    return p != nullptr && p->iTrigStartSource == SOURCE_SERIES;
}

void CDlgMeasureDiagram::ArmPageTimer(unsigned uId, unsigned uMs)
{
    if (IMeasureDiagramHost* pHost = Host())
        pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, uId, uMs);
}

void CDlgMeasureDiagram::KillPageTimer(unsigned uId)
{
    if (IMeasureDiagramHost* pHost = Host())
        pHost->MeasureTimers().KillTimer(ELinkTimerWindow::MeasureDiagram, uId);
}

void CDlgMeasureDiagram::SetStatusLed(int iState, const QString& strText)
{
    if (m_pStatus == nullptr)
        return;
    m_pStatus->SetState(iState);
    m_pStatus->setText(strText);
}

void CDlgMeasureDiagram::ShowLight(ELightState eState)
{
    m_iLightState = static_cast<int>(eState);
    if (IMeasureDiagramHost* pHost = Host())
        pHost->SetLightState(eState);
}

// --- button patterns -----------------------------------------------------------------------------

namespace
{
SRunButtons ToButtons(const decltype(SMsureDgrm::sIsVisible)& v)
{
    return {v.BtnMeasureStart, v.BtnMeasureStop, v.BtnSingleShot, v.BtnTrigger, v.BtnCtrl, v.BtnAngleZero};
}
void FromButtons(decltype(SMsureDgrm::sIsVisible)& v, const SRunButtons& b)
{
    v.BtnMeasureStart = b.BtnMeasureStart;
    v.BtnMeasureStop = b.BtnMeasureStop;
    v.BtnSingleShot = b.BtnSingleShot;
    v.BtnTrigger = b.BtnTrigger;
    v.BtnCtrl = b.BtnCtrl;
    v.BtnAngleZero = b.BtnAngleZero;
}
} // namespace

void CDlgMeasureDiagram::SetReadyButtons()
{
    auto& v = m_sMsureDgrm.sIsVisible;
    FromButtons(v, RunButtonsOf(ERunButtons::Ready, ToButtons(v), IsSeriesStart(), false));
}

void CDlgMeasureDiagram::SetStoppedButtons()
{
    auto& v = m_sMsureDgrm.sIsVisible;
    FromButtons(v, RunButtonsOf(ERunButtons::Ending, ToButtons(v), IsSeriesStart(), false));
}

void CDlgMeasureDiagram::PrepareStartButtons()
{
    IMeasureDiagramHost* pHost = Host();
    const bool bPolled = pHost != nullptr && pHost->MeasureLink().LinkView().m_bStreamingMode == 0;
    auto& v = m_sMsureDgrm.sIsVisible;
    const ERunButtons eState =
        m_sMsureDgrm.bTriggerArmed != 0 ? ERunButtons::TriggeredRecording : ERunButtons::FreeRun;
    FromButtons(v, RunButtonsOf(eState, ToButtons(v), IsSeriesStart(), bPolled));
    UpdateTriggerButtonText();
    setFocus();
    ApplySensorBoxes();
}

void CDlgMeasureDiagram::ApplySensorBoxes()
{
    if (HasSeveralSensors())
        for (int i = 0; i < 4; ++i)
            ApplySensorInDiagram(i);
}

void CDlgMeasureDiagram::SetTriggerArmedButtons()
{
    auto& v = m_sMsureDgrm.sIsVisible;
    FromButtons(v, RunButtonsOf(ERunButtons::Armed, ToButtons(v), IsSeriesStart(), false));
    if (const SMeasureSettings* p = Settings())
    {
        const SPointLimit limit = ArmedPointLimit(p->iTrigStopSource, p->dNumberOfMeasurements,
                                                  p->dMeasureDuration, p->dSampleInterval);
        if (limit.bSet)
            if (IMeasureDiagramHost* pHost = Host())
                pHost->SetDiagramPointLimit(true, limit.nCount);
    }
    UpdateTriggerButtonText();
}

void CDlgMeasureDiagram::UpdateTriggerButtonText()
{
    if (m_pStart == nullptr)
        return;
    const SMsureDgrm& r = m_sMsureDgrm;
    const bool bKeepOff = r.bTriggerRun != 0 && IsAutoRepeatChecked();
    m_pTrigger->setText(LoadLangString(r.bTriggerArmed != 0 || bKeepOff ? IDS_TRIGGER_OFF : IDS_TRIGGER_ON));
    const auto& v = r.sIsVisible;
    ShowStartWait();
    m_pStop->setEnabled(v.BtnMeasureStop != 0);
    // Offered after a run only where there is an angle to zero: its click would do nothing else.
    m_pAngleZeroButton->setEnabled(v.BtnAngleZero != 0 && HasAngleToZero());
    ShowTriggerLed();
    ShowControlSignalLed();
}

void CDlgMeasureDiagram::ShowTriggerLed()
{
    if (m_pTriggerLed != nullptr)
        m_pTriggerLed->SetState(ShownTriggerLed(m_sMsureDgrm.bTriggerArmed != 0, m_sMsureDgrm.iTriggerLed));
}

void CDlgMeasureDiagram::ShowControlSignalLed()
{
    if (m_pControlLed != nullptr)
        m_pControlLed->SetState(m_sMsureDgrm.iCtrlSignal == 1 ? 1 : 0);
}

void CDlgMeasureDiagram::OnTriggerLedTick()
{
    // Blinks while the start event is awaited; the triggered start and the link's stop end it.
    if (m_sMsureDgrm.bTriggerArmed == 0 || m_sMsureDgrm.bMeasuring == 0)
        return;
    m_sMsureDgrm.iTriggerLed = NextTriggerLedPhase(m_sMsureDgrm.iTriggerLed);
    if (m_pTriggerLed != nullptr)
        m_pTriggerLed->SetState(m_sMsureDgrm.iTriggerLed);
    ArmPageTimer(TMR_MD_TRIGGER_LED, TRIGGER_LED_PERIOD_MS);
}

// --- start, stop, trigger ------------------------------------------------------------------------

void CDlgMeasureDiagram::OnBnClickedStart()
{
    m_bAngleZeroPending = 0;
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || m_bEncoderBlock != 0)
        return;
    // A fresh start waits until the sensor has acknowledged a pending write, and until the sensors
    // of an interface follow the first. Start shows disabled meanwhile; a start asked for otherwise
    // (the window's key) waits the same.
    if (m_sMsureDgrm.bTriggerArmed == 0 && pHost->IsWaitingForSensorWrite())
        return;
    if (IsMultiSensorWaitOn())
        return;
    // A reading of the sensor still unanswered (the one the page takes when it is shown, or the
    // single shot) would end the fresh run it is answered in: the start follows once it is answered,
    // looking again every 50 ms, and goes out anyway after a second.
    const int iState = pHost->MeasureLink().COM_GetState();
    if (m_sMsureDgrm.bTriggerArmed == 0 && (iState == ZM_SINGLE_SHOT || iState == ZM_4xS_SINGLE_SHOT) &&
        m_nStartWaitsForReading < START_READING_WAITS)
    {
        ++m_nStartWaitsForReading;
        pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_START_AFTER_READING,
                                        START_READING_WAIT_MS);
        return;
    }
    m_nStartWaitsForReading = 0;
    // Start while armed is the start event itself: the recording begins without a point limit.
    if (m_sMsureDgrm.bTriggerArmed != 0)
        pHost->SetDiagramPointLimit(false, 0);
    ReadAngleFlags();
    StartMeasurement(m_sMsureDgrm.bTriggerArmed != 0);
    if (m_pDurationCombo != nullptr)
        m_pDurationCombo->setEnabled(false);
}

// Whether the sensor behind each possible power channel can zero its angle, and whether the
// zeroing at the start is wanted.
void CDlgMeasureDiagram::ReadAngleFlags()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    const bool bSeveral = rLink.LinkView().m_nCountActivePorts > 1;
    for (int i = 0; i < 2; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        const bool bPossible = i == 0 ? IsP1Possible() : IsP2Possible();
        if (!bPossible)
        {
            m_sMsureDgrm.abAngleZeroRequest[n] = 0;
            continue;
        }
        // The speed sensor of the pair: hub position 2 or 4, or the one sensor.
        const std::size_t iSensor = bSeveral ? static_cast<std::size_t>(2 * i + 1) : 0;
        const uint8_t bSupported = rLink.LinkView().m_aSensor[iSensor].m_byAngleOption != 0 ? 1 : 0;
        m_sMsureDgrm.abAngleSupported[n] = bSupported;
        m_sMsureDgrm.abAngleZeroRequest[n] = bSupported != 0 && GetAngleZeroOption(i) ? 1 : 0;
    }
}

// The run's angle-zero requests go to the channel processing: the angle of each power channel whose
// request is set starts the run at 0, the others show the encoder's own count.
void CDlgMeasureDiagram::HandOverAngleZeroRequests()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
        pHost->SetAngleZeroAtStart(i, m_sMsureDgrm.abAngleZeroRequest[static_cast<std::size_t>(i)] != 0);
}

void CDlgMeasureDiagram::StartMeasurement(bool bStartedByTrigger)
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    // The recording of an armed trigger starts only as that arming's start event; a start that
    // is none finds the link busy with the armed stream and starts nothing.
    const bool bArmed = bStartedByTrigger && m_sMsureDgrm.bTriggerArmed != 0;
    // A free start needs an idle link; a triggered one happens while the values stream.
    if (!bArmed && m_sMsureDgrm.bMeasuring != 0)
        return;
    SetAngleZeroStateAll(ANGLE_ZERO_REQUESTED);
    ILinkOperations& rLink = pHost->MeasureLink();
    if (!rLink.COM_IsNotRestarting())
    {
        pHost->ShowMessageLater("Error 2587981", true);
        return;
    }
    if (!pHost->ArePowerUnitsUsable())
    {
        pHost->ShowMessageLater(LoadLangString(IDS_POWER_UNITS).toStdString(), true);
        return;
    }
    SetStatusLed(STATUS_IDLE, QStringLiteral(" - "));
    m_sMsureDgrm.bTrggrWasActiveLastTime = 0;
    pHost->SetTriggerArming(false);
    // A free run is judged by the trigger settings it starts with: its last point at Stop, the rows
    // of a count stop and the verdict's peak follow the stop source the settings hold now, also one
    // a sensor brought at its connection without a combo being touched or the trigger armed.
    if (!bArmed && m_bTimedStartStopTrigger != 0)
    {
        pHost->UpdateTriggerChannels();
        rLink.COM_UpdateAnswerTimeout();
    }
    if (bArmed)
        RunMeasureProgram(false);
    ShowLight(ELightState::Off);
    rLink.COM_ResetChannelValues();

    if (bArmed)
    {
        KillPageTimer(TMR_MD_TRIGGER_LED);
        m_sMsureDgrm.iTriggerLed = 1;
        ReadAngleFlags();
        pHost->StartTriggeredRecording();
        PrepareStartButtons();
        pHost->ShowStatusMessage(IDS_WAIT_FOR_STOP);
        if (m_pSeries != nullptr && m_nSeries > 0)
            m_pSeries->setText(QStringLiteral(" %1 / %2 ").arg(pHost->SeriesNumber()).arg(m_nSeries));
    }
    else
    {
        // A free run keeps every value it takes: the limit of points an armed run's count or
        // duration stop set belongs to that run, also when it was disarmed after its start.
        pHost->SetDiagramPointLimit(false, 0);
        rLink.COM_ApplyRateIndex();
        SetLanguageTexts();
        if (m_pStatus != nullptr)
            m_pStatus->setText(LoadLangString(IDS_MEASURING));
        pHost->ShowStatusMessage(IDS_MEASURING);
        PrepareStartButtons();
        if (m_recordingStartHook)
        {
            m_recordingStartHook();
            // The hook has mapped the diagram's curves afresh from the axes: a sensor cleared in
            // its box stays out of the picture.
            ApplySensorBoxes();
        }
        rLink.COM_StartMeasurement(-1, true);
    }
    HandOverAngleZeroRequests();
    m_bRunStopProgram = 1;
    ArmPageTimer(TMR_MD_DURATION_PROGRESS, DURATION_PROGRESS_MS);
}

void CDlgMeasureDiagram::OnBnClickedStop()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    if (m_sMsureDgrm.bMeasuring != 0)
    {
        SetStoppedButtons();
        UpdateTriggerButtonText();
        // Disarmed before the busy cursor starts: the buttons it shows again then wait for the
        // stop's end as a fresh start would.
        if (m_sMsureDgrm.bTriggerArmed != 0)
        {
            m_sMsureDgrm.bTrggrWasActiveLastTime = 1;
            m_sMsureDgrm.bTriggerArmed = 0;
        }
        pHost->BeginBusyCursor();
        pHost->MeasureLink().COM_StopMeasurement();
    }
    if (!IsAutoRepeatChecked())
        ShowMaximumDurationChoice();
    if (pHost->MeasureLink().COM_GetState() != ZM_TRIGGER_STOP && m_pDurationProgress != nullptr)
        m_pDurationProgress->setValue(0);
    KillPageTimer(TMR_MD_DURATION_PROGRESS);
}

void CDlgMeasureDiagram::OnBnClickedTrigger()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || m_bCtrlWait != 0 || m_bEncoderBlock != 0)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    const bool bUser = m_bUserArmed != 0;
    // The user's arming waits until the sensor has acknowledged a pending write, and until the
    // sensors of an interface follow the first: Trigger shows disabled meanwhile, and a click that
    // comes anyway sends nothing.
    if (bUser && m_sMsureDgrm.bTriggerArmed == 0 &&
        (pHost->IsWaitingForSensorWrite() || IsMultiSensorWaitOn()))
        return;
    if (bUser)
    {
        SetAngleZeroStateAll(ANGLE_ZERO_IDLE);
        ShowLight(ELightState::Off);
        SetStatusLed(STATUS_IDLE, QStringLiteral(" - "));
        if (m_sMsureDgrm.bTriggerArmed == 0 && m_pSeries != nullptr)
        {
            const SMeasureSettings* p = Settings();
            m_pSeries->setText(
                QStringLiteral("0 / %1").arg(p != nullptr ? std::max(p->iNumberOfSeries, 1) : 1));
        }
    }
    // Every arming, the user's and the automatic one after a run, takes the requests as they stand.
    HandOverAngleZeroRequests();
    if (!rLink.COM_IsNotRestarting())
    {
        pHost->ShowMessageLater("Error 22231", true);
        return;
    }
    if (m_sMsureDgrm.bTriggerArmed == 0)
    {
        // Arming: the values stream (or are polled) while the main window watches for the start.
        if (m_sMsureDgrm.bMeasuring != 0)
            return; // a free run is stopped first
        rLink.COM_ResetChannelValues();
        rLink.COM_ApplyRateIndex();
        SetLanguageTexts(); // the rate the run takes
        m_sMsureDgrm.bTriggerArmed = 1;
        if (bUser)
        {
            pHost->UpdateTriggerChannels();
            ShowStopConditionProgress();
        }
        rLink.COM_UpdateAnswerTimeout();
        PrepareTriggerValues();
        m_sMsureDgrm.iTriggerLed = 2;
        ArmPageTimer(TMR_MD_TRIGGER_LED, TRIGGER_LED_PERIOD_MS);
        SetTriggerArmedButtons();
        pHost->ShowStatusMessage(IDS_WAIT_FOR_START);
        if (m_pStatus != nullptr)
            m_pStatus->setText(LoadLangString(IDS_WAIT_FOR_START));
        m_sMsureDgrm.bTriggerRun = 1;
        if (m_recordingStartHook)
            m_recordingStartHook();
        pHost->SetTriggerArming(true);
        rLink.COM_StartMeasurement(ZM_TRIGGER_ACTIV, false);
        // After the start request, which clears the marks of the run before.
        pHost->MarkTriggerArmedStart();
        if (m_pDurationCombo != nullptr)
            m_pDurationCombo->setEnabled(false);
        UpdateTriggerButtonText();
    }
    else
    {
        // Disarming ends the run through Stop; without a start event the point limit goes.
        if (!pHost->HasRecordingStarted())
            pHost->SetDiagramPointLimit(false, 0);
        m_sMsureDgrm.bTriggerRun = 0;
        OnBnClickedStop();
        pHost->ShowStatusMessage(IDS_READY);
        ShowMaximumDurationChoice();
        if (rLink.COM_GetState() != ZM_TRIGGER_STOP && m_pDurationProgress != nullptr)
            m_pDurationProgress->setValue(0);
        KillPageTimer(TMR_MD_DURATION_PROGRESS);
    }
    m_bUserArmed = 1;
}

void CDlgMeasureDiagram::PrepareTriggerValues()
{
    IMeasureDiagramHost* pHost = Host();
    const SMeasureSettings* p = Settings();
    if (pHost == nullptr || p == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    const int nSensors = std::max(rLink.LinkView().m_nCountActivePorts, 1);
    auto inputOf = [&](int iSource, bool bStop)
    {
        SDeadBandInput in;
        in.iSource = iSource;
        in.bStop = bStop;
        in.nSensors = nSensors;
        in.bP1Possible = IsP1Possible();
        in.bP1Angle = IsAngleMode(0);
        in.bP2Possible = IsP2Possible();
        in.bP2Angle = IsAngleMode(1);
        if (iSource < 1 || iSource > 6)
            return in;
        // The channel record the link maps the source to, and the sensor record of the same index.
        const int iChannel = iSource - 1;
        const int iRecord = std::clamp(rLink.COM_SensorOfChannel(iChannel), 0, ILinkOperations::SENSORS - 1);
        const bool bChannelBOfOne = iSource == 2 && nSensors < 2;
        const SSensorRecord& rSensor =
            rLink.LinkView().m_aSensor[static_cast<std::size_t>(bChannelBOfOne ? 0 : iRecord)];
        in.bPxaDigitalInput = ILinkOperations::IsPxaWithDigitalInput(rSensor);
        in.dFullScale = bChannelBOfOne ? rSensor.m_dFullScaleB : rSensor.m_dFullScaleA;
        SChannelScaling scaling;
        if (pHost->GetChannelScaling(iChannel, scaling))
        {
            in.bAduUnit = scaling.iSelectedUnitId == 5319;
            in.dUnitFactor = scaling.dSelectedUnitFactor;
            in.iFullScaleDigits = scaling.iFullScaleDigits;
        }
        return in;
    };
    const double dStart = TriggerDeadBand(inputOf(p->iTrigStartSource, false));
    const double dStop = TriggerDeadBand(inputOf(p->iTrigStopSource, true));
    const int iPlanned =
        PlannedSeconds(p->iTrigStopSource, p->dMeasureDuration, p->dNumberOfMeasurements, p->dSampleInterval);
    pHost->PrepareTriggerWatch(dStart, dStop, iPlanned, m_bUserArmed != 0);
}

// --- end of a run --------------------------------------------------------------------------------

void CDlgMeasureDiagram::RunMeasureProgram(bool bStop)
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    const QString strProgram = pHost->MeasureProgram(bStop).trimmed();
    if (!IsProgramSet(strProgram))
        return;
    // The path alone, no shell: blanks or quotes in it stay part of the name. A program that does
    // not start is noted in the sensor's log; the measurement goes on.
    if (!CProgramStarter::Start(strProgram))
    {
        pHost->WriteSensorLog(pHost->MeasureLink().LinkView().m_aSensor[0], "Programm nicht gestartet",
                              strProgram.toStdString());
    }
}

void CDlgMeasureDiagram::EvaluateAndRunStopProgram()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || m_bRunStopProgram == 0)
        return;
    if (pHost->HasLimitCondition())
    {
        const std::array<uint8_t, 2> abOk = pHost->EvaluateLimits();
        m_bCriterionOk1 = abOk[0];
        m_bCriterionOk2 = abOk[1];
        ShowLight(abOk[0] != 0 && abOk[1] != 0 ? ELightState::Ok : ELightState::NotOk);
    }
    if (m_sMsureDgrm.bTrggrWasActiveLastTime != 0)
        RunMeasureProgram(true);
    m_bRunStopProgram = 0;
}

void CDlgMeasureDiagram::RestartSeries(int iMode)
{
    OnSeriesFinished(iMode == 0 ? ESeriesEnd::RestartCount : ESeriesEnd::Continue);
}

void CDlgMeasureDiagram::OnSeriesFinished(ESeriesEnd eEnd)
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    if (eEnd == ESeriesEnd::RestartCount)
    {
        m_nTriggerRestarts = 0;
        ShowSeriesCounter(0);
    }
    NoteTriggerRestart();
    if (HasSeveralSensors() && m_bMultiSensorReady == 0)
    {
        ArmPageTimer(TMR_MD_TRIGGER_RESTART, TRIGGER_RESTART_MS);
        return;
    }
    ShowSeriesCounter(m_nTriggerRestarts);
    if (m_sMsureDgrm.bTrggrWasActiveLastTime != 0)
    {
        if (WillRearmAfterRun())
        {
            m_bUserArmed = 0;
            pHost->MeasureLink().COM_ResetRecordCount();
            OnBnClickedTrigger();
        }
        else if (!IsAutoRepeatChecked())
            pHost->SetDiagramPointLimit(false, 0);
    }
    else if (m_sMsureDgrm.bTriggerRun == 0 && m_pTrigger != nullptr)
        m_pTrigger->setText(LoadLangString(IDS_TRIGGER_ON));
}

bool CDlgMeasureDiagram::WillRearmAfterRun()
{
    const SMsureDgrm& r = m_sMsureDgrm;
    return r.bTrggrWasActiveLastTime != 0 && IsAutoRepeatChecked() && r.bTriggerRun != 0 &&
           r.bTriggerArmed == 0;
}

void CDlgMeasureDiagram::UpdateSeriesDisplay()
{
    const SMeasureSettings* p = Settings();
    const bool bSeries = p != nullptr && p->iTrigStartSource == SOURCE_SERIES;
    m_nSeries = bSeries ? std::max(p->iNumberOfSeries, 1) : 1;
    if (m_pSeries == nullptr)
        return;
    m_pSeries->setText(QStringLiteral(" - / %1 ").arg(m_nSeries));
    m_pSeries->setVisible(bSeries);
    m_pSeriesCaption->setVisible(bSeries);
}

// --- control signal and angle zero ---------------------------------------------------------------

void CDlgMeasureDiagram::OnBnClickedControl()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || m_bCtrlWait != 0 || m_bEncoderBlock != 0)
        return;
    m_bCtrlWait = 1;
    if (HasSeveralSensors())
        BeginMultiSensorWait();
    pHost->BeginBusyCursor();
    ShowStartWait(); // the busy cursor may have run already
    ArmPageTimer(TMR_MD_END_WAIT_CURSOR, END_WAIT_CURSOR_MS);
    if (m_sMsureDgrm.bMeasuring != 0)
    {
        // The next polled tick or streamed record sends it.
        m_sMsureDgrm.bCtrlSignalRequest = 1;
        return;
    }
    ILinkOperations& rLink = pHost->MeasureLink();
    rLink.COM_ResetChannelValues();
    pHost->ResetChannelAverages(EChannelAverageReset::PassThrough);
    SendControlSignal(EControlSignalPhase::Idle);
}

void CDlgMeasureDiagram::SendControlSignal(EControlSignalPhase ePhase)
{
    IMeasureDiagramHost* pHost = Host();
    int& rSignal = m_sMsureDgrm.iCtrlSignal;
    if (rSignal != 0 && rSignal != 1)
    {
        rSignal = 0;
        return;
    }
    if (pHost == nullptr)
        return;
    // The LED follows when the sensor acknowledges.
    ILinkOperations& rLink = pHost->MeasureLink();
    const bool bOff = rSignal == 1;
    if (ePhase == EControlSignalPhase::Streaming)
        bOff ? rLink.COM_ControlSignalOffStreaming() : rLink.COM_ControlSignalOnStreaming();
    else
        bOff ? rLink.COM_ControlSignalOff() : rLink.COM_ControlSignalOn();
}

void CDlgMeasureDiagram::OnBnClickedAngleZero()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    if (m_sMsureDgrm.bMeasuring != 0)
        m_sMsureDgrm.abAngleZeroRequest = {1, 1};
    else
    {
        rLink.COM_ResetRecordCount();
        pHost->ResetChannelAverages(EChannelAverageReset::PassThrough);
        rLink.COM_SetAngleToZero(true);
    }
    m_bAngleZeroPending = 1;
    ArmPageTimer(TMR_MD_SINGLE_SHOT_AFTER_ANGLE_ZERO, ANGLE_ZERO_SINGLE_SHOT_MS);
}

void CDlgMeasureDiagram::OnTimeElapsed()
{
    KillPageTimer(TMR_MD_TIME_ELAPSED);
    if (m_pDurationProgress != nullptr)
        m_pDurationProgress->setValue(1000);
    if (IMeasureDiagramHost* pHost = Host())
        pHost->ShowMessageLater(LoadLangString(IDS_TIME_IS_UP).toStdString(), false);
    if (m_pDurationProgress != nullptr)
        m_pDurationProgress->setValue(0);
}

void CDlgMeasureDiagram::ShowSeriesCounter(int nCount)
{
    if (m_pProcessMonitor != nullptr)
        m_pProcessMonitor->ShowTriggerRestarts(nCount);
}
