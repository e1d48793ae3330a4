#include "measure/DlgMeasureDiagram.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "base/ImageResources.h"
#include "base/LangStrings.h"
#include "base/LedButton.h"
#include "measure/MeasureDiagramHost.h"
#include "measure/ProcessMonitor.h"
#include "ports/PortDetailArray.h"
#include "ports/PortLists.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkTimerHost.h"
#include "link/LinkState.h"

namespace
{
constexpr int IDS_RATE = 5151;           // "Messrate"
constexpr int IDS_START = 5194;          // "Messen Start"
constexpr int IDS_STOP = 5195;           // "Messen Stopp"
constexpr int IDS_SINGLE_SHOT = 5200;    // "Einzelmessung"
constexpr int IDS_READY = 5270;          // "Betriebsbereit. Sensor aktiviert"
constexpr int IDS_DISCONNECTED = 5271;   // "Sensor getrennt"
constexpr int IDS_PROTOCOL_ERROR = 5267; // "Protokollfehler erkannt. (000)"
constexpr int IDS_NO_VALUES = 5376;      // no values from the sensor: the measurement ends
constexpr int IDS_RS485_PROBLEM = 5377;  // the RS-485 sensor stopped answering: switch it off and on
constexpr int IDS_NOT_STARTED = 5900;    // the sensor did not acknowledge the start

// The nominal rate of each rate index.
constexpr int kRateTextId[ILinkOperations::RATE_COUNT] = {5169, 5170, 5171, 5172, 5173, 5174, 5175,
                                                   5305, 5176, 5177, 5306, 5178, 5179, 5180,
                                                   5181, 5182, 5183, 5184, 5185, 5186};

// States of status field 1390.
[[maybe_unused]] constexpr int STATUS_IDLE = 0;
constexpr int STATUS_ERROR = 1;
constexpr int STATUS_WARNING = 3;
constexpr int STATUS_STATE_COUNT = 5;
constexpr int kStatusIcons[STATUS_STATE_COUNT] = {176, 178, 177, 179, 313};

constexpr const char* kMakerUsbInterface = "Tervik USB";
// How often the reading after a new scaling looks again whether a write to the sensors has ended.
constexpr unsigned SINGLE_SHOT_RETRY_MS = 100;
// It looks for at most a minute; a write still awaited by then has been given up by the link.
constexpr int SINGLE_SHOT_MAX_RETRIES = 600;
// The reading taken when the page is shown, once the page's showing is done.
constexpr unsigned READING_ON_SHOW_MS = 50;
} // namespace

CDlgMeasureDiagram::CDlgMeasureDiagram() : CPageDialog(IDD)
{
    CreateSettingsBoxes();
}

CDlgMeasureDiagram::~CDlgMeasureDiagram()
{
    // No tick may reach a page that is going.
    StopMultimediaTimer();
}

bool CDlgMeasureDiagram::OnInitDialog()
{
    auto* pLayout = new QGridLayout(this);
    m_pStart = new QPushButton(this);
    m_pStart->setObjectName(QStringLiteral("1150"));
    m_pStop = new QPushButton(this);
    m_pStop->setObjectName(QStringLiteral("1151"));
    m_pSingleShot = new QPushButton(this);
    m_pSingleShot->setObjectName(QStringLiteral("1162"));
    m_pStatus = new CLedButton(this);
    m_pStatus->setObjectName(QStringLiteral("1390"));
    m_pStatus->SetStateCount(STATUS_STATE_COUNT, false);
    for (int i = 0; i < STATUS_STATE_COUNT; ++i)
        m_pStatus->LoadStateIcon(i, kStatusIcons[i]);
    m_pStatus->setText(QStringLiteral(" - "));
    m_pStatus->setMinimumWidth(260);
    m_pBusyLed = new CLedButton(this);
    m_pBusyLed->setObjectName(QStringLiteral("1159"));
    m_pBusyLed->SetStateCount(1, false);
    m_pBusyLed->LoadStateIcon(0, IDI_LED_BUSY);
    m_pBusyLed->setFixedSize(24, 24);
    m_pBusyLed->hide();
    m_pRate = new QLabel(this);
    m_pRate->setObjectName(QStringLiteral("1245"));
    CreateRunControls();
    m_pRunButtons = new QBoxLayout(QBoxLayout::LeftToRight);
    // Left-aligned, so that stacked buttons keep their own width at the page's visible edge.
    m_pRunButtons->addWidget(m_pStart, 0, Qt::AlignLeft);
    m_pRunButtons->addWidget(m_pStop, 0, Qt::AlignLeft);
    m_pRunButtons->addWidget(m_pSingleShot, 0, Qt::AlignLeft);
    m_pRunButtons->addWidget(m_pBusyLed, 0, Qt::AlignLeft);
    m_pRunButtons->addStretch(1);
    pLayout->addLayout(m_pRunButtons, 0, 0, 1, 4);
    {
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(m_pTrigger);
        pRow->addWidget(m_pTriggerLed);
        pRow->addSpacing(12);
        pRow->addWidget(m_pControl);
        pRow->addWidget(m_pControlLed);
        pRow->addSpacing(12);
        pRow->addWidget(m_pAngleZeroButton);
        pRow->addStretch(1);
        pLayout->addLayout(pRow, 1, 0, 1, 4);
    }
    // Every row spans all four columns: a row over fewer would have the page's grid add its width
    // to that of the rows over all four, whose room goes to the last column, and the page would
    // then squeeze its rows, the option boxes first.
    pLayout->addWidget(m_pRate, 2, 0, 1, 4);
    {
        auto* pSummary = new QGridLayout;
        for (int i = 0; i < 3; ++i)
        {
            pSummary->addWidget(m_apSummaryLabel[static_cast<std::size_t>(i)], 0, i,
                                Qt::AlignLeft | Qt::AlignTop);
            pSummary->addWidget(m_apSummaryValues[static_cast<std::size_t>(i)], 1, i,
                                Qt::AlignLeft | Qt::AlignTop);
        }
        // The three columns keep their own widths side by side, so that the last one stays in
        // sight when the page is narrow; what is left over goes to the right of them.
        pSummary->setHorizontalSpacing(24);
        pSummary->setColumnStretch(3, 1);
        pLayout->addLayout(pSummary, 3, 0, 1, 4);
    }
    pLayout->addWidget(m_pSettingsBoxes, 4, 0, 1, 4, Qt::AlignTop | Qt::AlignLeft);
    // The duration group and the series stay in sight above the diagram bar.
    {
        auto* pSeries = new QHBoxLayout;
        pSeries->addWidget(m_pSeriesCaption);
        pSeries->addWidget(m_pSeries);
        pSeries->addStretch(1);
        pLayout->addLayout(pSeries, 5, 0, 1, 4);
    }
    pLayout->addWidget(m_pDurationGroup, 6, 0, 1, 4);
    InitProcessMonitor(pLayout, 7);
    pLayout->setRowStretch(8, 1);
    pLayout->setColumnStretch(3, 1);
    connect(m_pStart, &QPushButton::clicked, this, [this] { OnBnClickedStart(); });
    connect(m_pStop, &QPushButton::clicked, this, [this] { OnBnClickedStop(); });
    connect(m_pSingleShot, &QPushButton::clicked, this, [this] { OnBnClickedSingleShot(); });
    connect(m_pBusyLed, &QAbstractButton::clicked, this, [this] { OnBnClickedLedControl(); });
    SetLanguageTexts();
    UpdateTriggerButtonText();
    return true;
}

IMeasureDiagramHost* CDlgMeasureDiagram::Host()
{
    return m_pHost;
}

bool CDlgMeasureDiagram::SetLanguageTexts()
{
    if (m_pStart == nullptr)
        return true;
    m_pStart->setText(LoadLangString(IDS_START));
    m_pStop->setText(LoadLangString(IDS_STOP));
    m_pSingleShot->setText(LoadLangString(IDS_SINGLE_SHOT));
    SetSettingsBoxTexts();
    SetRunControlTexts();
    ShowMeasureRate();
    // Captions of another length may no longer fit side by side.
    FitRunButtons();
    if (m_pProcessMonitor != nullptr)
        m_pProcessMonitor->SetLanguageTexts();
    UpdateTriggerButtonText();
    return true;
}

// The rate of the first sensor connected: the one its record holds (read from it at connection, or
// put in place of a rate the measure configuration does not offer), which the next Start asks for.
// A rate the settings sent that the sensor has not acknowledged, or refused, is not the sensor's:
// the page names the rate the sensor keeps until the acknowledgement. Without a sensor, or with one
// not (yet, or again) accepted, or whose rate is not known, there is no rate to name: "n.a.", as the
// sensor summary beside it reads.
void CDlgMeasureDiagram::ShowMeasureRate()
{
    if (m_pRate == nullptr)
        return;
    int iRate = -1;
    if (IMeasureDiagramHost* pHost = Host())
    {
        const SLinkState& view = pHost->MeasureLink().LinkView();
        if (view.m_nCountActivePorts > 0 && m_bSensorActive != 0)
            iRate = view.m_aiUnconfirmedRateIndex[0] >= 0 ? view.m_aiKeptRateIndex[0] : view.m_aSensor[0].m_iRateIndex;
    }
    const QString strRate = iRate >= 0 && iRate < ILinkOperations::RATE_COUNT ? LoadLangString(kRateTextId[iRate])
                                                                               : QStringLiteral("n.a.");
    m_pRate->setText(LoadLangString(IDS_RATE) + QStringLiteral(": ") + strRate);
}

void CDlgMeasureDiagram::FocusStart()
{
    if (m_pStart != nullptr)
        m_pStart->setFocus();
}

QPushButton* CDlgMeasureDiagram::Button(int iId) const
{
    switch (iId)
    {
    case IDC_START:
        return m_pStart;
    case IDC_STOP:
        return m_pStop;
    case IDC_SINGLE_SHOT:
        return m_pSingleShot;
    case IDC_TRIGGER:
        return m_pTrigger;
    case IDC_CONTROL:
        return m_pControl;
    case IDC_ANGLE_ZERO:
        return m_pAngleZeroButton;
    default:
        return nullptr;
    }
}

CLedButton* CDlgMeasureDiagram::Led(int iId) const
{
    switch (iId)
    {
    case IDC_TRIGGER_LED:
        return m_pTriggerLed;
    case IDC_CONTROL_LED:
        return m_pControlLed;
    case IDC_BUSY_LED:
        return m_pBusyLed;
    case IDC_STATUS:
        return m_pStatus;
    default:
        return nullptr;
    }
}

QString CDlgMeasureDiagram::StatusFieldText() const
{
    return m_pStatus != nullptr ? m_pStatus->text() : QString();
}

void CDlgMeasureDiagram::SetStatusFieldText(const std::string& strText)
{
    if (m_pStatus != nullptr)
        m_pStatus->setText(QString::fromStdString(strText));
}

// --- run control ---------------------------------------------------------------------------------

void CDlgMeasureDiagram::OnBnClickedSingleShot()
{
    if (m_bEncoderBlock != 0)
        return;
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || m_sMsureDgrm.bMeasuring != 0)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    rLink.COM_ResetChannelValues();
    pHost->ResetChannelAverages(EChannelAverageReset::PassThrough);
    rLink.COM_StartSingleShot(false, -1);
    if (HasSeveralSensors())
        BeginMultiSensorWait();
}

// The sub-units answered the single shot or the control signal as units of their own: they follow
// the first again only after the next slave request, which the check sends.
void CDlgMeasureDiagram::BeginMultiSensorWait()
{
    m_bMultiSensorReady = 0;
    ShowStartWait();
    ArmMultiSensorCheck(1000);
}

bool CDlgMeasureDiagram::IsMultiSensorWaitOn()
{
    return m_bMultiSensorReady == 0 && m_bSensorActive != 0 &&
           (m_bInterfaceActivating || HasSeveralSensors());
}

// A run started before every sub-unit of an interface follows the first streams from the first
// alone: the further sensors' values never come and the run ends as if the sensor did not answer.
// Start and the arming of the trigger therefore wait for them, whatever the run state allows, and
// never come where the run state has them off. Start and the arming of the trigger also wait while
// a write to the sensors is acknowledged (the busy cursor runs), as their clicks would then be
// refused; the control signal and the trigger wait for the control signal's own pause. The frame
// shows the page again each time the busy cursor starts or ends.
void CDlgMeasureDiagram::ShowStartWait()
{
    const bool bWait = IsMultiSensorWaitOn();
    const auto& v = m_sMsureDgrm.sIsVisible;
    const bool bArmed = m_sMsureDgrm.bTriggerArmed != 0;
    const bool bCtrlWait = m_bCtrlWait != 0;
    IMeasureDiagramHost* pHost = Host();
    const bool bWriteAwaited = !bArmed && pHost != nullptr && pHost->IsWaitingForSensorWrite();
    if (m_pStart != nullptr)
        m_pStart->setEnabled(v.BtnMeasureStart != 0 && !bWait && !bWriteAwaited);
    if (m_pSingleShot != nullptr)
        m_pSingleShot->setEnabled(v.BtnSingleShot != 0 && !bWait);
    // During a run the control signal goes with the next value request, whatever the sub-units do.
    if (m_pControl != nullptr)
        m_pControl->setEnabled(v.BtnCtrl != 0 && !bCtrlWait && (m_sMsureDgrm.bMeasuring != 0 || !bWait));
    // An armed trigger is disarmed with the same button.
    if (m_pTrigger != nullptr)
        m_pTrigger->setEnabled(v.BtnTrigger != 0 && !bCtrlWait && (bArmed || (!bWait && !bWriteAwaited)));
    if (m_pBusyLed != nullptr)
        m_pBusyLed->setVisible(bWait);
}

// The page shows the sensor's present values when it is shown: the main window takes one reading
// shortly after. Not while a run or an armed trigger streams, nor before the window's start-up has
// connected the sensor.
void CDlgMeasureDiagram::TakeReadingOnShow()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || !pHost->IsStartUpFinished() || m_bSensorActive == 0 ||
        m_sMsureDgrm.bMeasuring != 0 || pHost->MeasureLink().LinkView().m_nCountActivePorts <= 0)
        return;
    pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MainFrame, TMR_MF_SINGLE_SHOT, READING_ON_SHOW_MS);
}

void CDlgMeasureDiagram::PressSingleShot()
{
    IMeasureDiagramHost* pHost = Host();
    m_bReadingAfterWait = false;
    if (pHost == nullptr || !isVisible() || m_bSensorActive == 0 || m_sMsureDgrm.bMeasuring != 0)
        return;
    if (IsMultiSensorWaitOn())
    {
        m_bReadingAfterWait = true;
        return;
    }
    // A write that waits for its acknowledgement or for the sensors' restart would lose the link's
    // state to the value request and never end: the page then shows the values of its last
    // reading, as the written sensor gives no other meanwhile.
    if (pHost->MeasureLink().LinkView().m_bBlockTransferPending != 0 || pHost->IsWaitingForSensorWrite())
        return;
    OnBnClickedSingleShot();
}

void CDlgMeasureDiagram::SetMultiSensorReady(uint8_t bReady)
{
    m_bMultiSensorReady = bReady;
    ShowStartWait();
}

void CDlgMeasureDiagram::SetInterfaceActivation(bool bActivating)
{
    if (m_bInterfaceActivating == bActivating)
        return;
    m_bInterfaceActivating = bActivating;
    ShowStartWait();
}

void CDlgMeasureDiagram::OnBnClickedLedControl()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    pHost->MeasureLink().COM_SendSlaveBroadcast();
    EndMultiSensorWait();
}

bool CDlgMeasureDiagram::IsBusyLedShown() const
{
    return m_pBusyLed != nullptr && !m_pBusyLed->isHidden();
}

// --- the polled tick -----------------------------------------------------------------------------

void CDlgMeasureDiagram::StartMultimediaTimer(unsigned uPeriodMs)
{
    StopMultimediaTimer();
    if (m_oMmTimer.StartEvent(
            uPeriodMs, [this](void*) { OnMultimediaTimerTick(); }, this, TIME_PERIODIC))
        return;
    // Longer than the multimedia timer can count: the same tick on a plain periodic timer.
    m_pLongPeriodTimer = std::make_unique<QTimer>();
    m_pLongPeriodTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_pLongPeriodTimer.get(), &QTimer::timeout, this, [this] { OnMultimediaTimerTick(); });
    m_pLongPeriodTimer->start(static_cast<int>(uPeriodMs));
}

void CDlgMeasureDiagram::StopMultimediaTimer()
{
    m_oMmTimer.KillEvent();
    if (m_pLongPeriodTimer)
        m_pLongPeriodTimer->stop();
}

bool CDlgMeasureDiagram::IsMultimediaTimerRunning() const
{
    return m_oMmTimer.IsEventRunning() || (m_pLongPeriodTimer && m_pLongPeriodTimer->isActive());
}

// An interface of the maker's own is never a silent RS-485 line, whatever its sensor says.
bool CDlgMeasureDiagram::IsSilentRs485Candidate()
{
    ILinkOperations& rLink = Host()->MeasureLink();
    const SSensorRecord& rSensor = rLink.LinkView().m_aSensor[0];
    if (rSensor.m_byStatorId != 5 || rSensor.m_byDeviceKind != 0)
        return false;
    const std::string strName = GetPortDetailArray().GetDisplayNameOf(rLink.LinkView().m_strConnectedPort);
    return strName.find(kMakerUsbInterface) == std::string::npos;
}

void CDlgMeasureDiagram::OnMultimediaTimerTick()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    if (m_sMsureDgrm.bCtrlSignalRequest != 0)
    {
        pHost->ResetChannelAverages(EChannelAverageReset::PerChannel);
        SendControlSignal(EControlSignalPhase::Idle);
        m_sMsureDgrm.bCtrlSignalRequest = 0;
        return;
    }
    if (m_sMsureDgrm.abAngleZeroRequest[0] != 0 && m_sMsureDgrm.abAngleSupported[0] != 0 &&
        m_bAngleZeroPending != 0)
    {
        pHost->ResetChannelAverages(EChannelAverageReset::SpeedP1);
        rLink.COM_SetAngleToZero(true);
        m_sMsureDgrm.abAngleZeroRequest[0] = 0;
        m_bAngleZeroPending = 0;
        // During a run the sensor's count starts again at 0 and the offsets go; otherwise the
        // zeroing waits for the next run's start.
        if (m_sMsureDgrm.bMeasuring != 0)
            pHost->ResetAngleZeroOffsets();
        else
            pHost->SetAngleZeroAtStart(0, true);
        return;
    }
    if (rLink.COM_GetState() == ZM_READ_RAW_CALIB_INIT)
    {
        // The next value request of the calibration readings, or the overdue one again.
        rLink.COM_OnCalibTick();
        return;
    }
    if (IsSilentRs485Candidate() && !pHost->TakeValuesArrived())
    {
        // An answer still on its way to the link (the window's thread or the port's reader held
        // up on a busy machine) is no silence: it is taken first, and this tick asks nothing more.
        // Bytes that keep coming without forming a value are silence after a few looks.
        if (rLink.COM_IsReceiveWaiting() && DefersForBytesOnTheirWay(rLink.LinkView()))
            return;
        EndRunOfSilentSensor();
        return;
    }
    rLink.COM_RequestSingleShot();
}

// The sensor of a polled run stopped answering, on whatever kind of port: a sensor on an RS-485 line
// within one period, any other when the receive watchdog has waited twice. No request goes out any
// more and the run ends now, on the values the sensor sent; answers it still owed that come later
// are not values of the run. The user is told, and once the notice is answered the sensor is
// searched again: found, it measures again; still silent, it shows as disconnected.
void CDlgMeasureDiagram::EndRunOfSilentSensor()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    StopMultimediaTimer();
    // What the sensor sent before it fell silent is recorded, down to its last answer.
    rLink.COM_TakeWaitingValues();
    m_bProtocolErrorNoted = 1;
    m_bNoValuesNoticeDue = true;
    pHost->NoteRunEnd(ERunEnd::NoAnswer);
    if (m_pStatus != nullptr)
    {
        m_pStatus->SetState(STATUS_ERROR);
        m_pStatus->setText(QStringLiteral(" # ") + LoadLangString(IDS_PROTOCOL_ERROR));
    }
    // A series does not go on with a sensor that does not answer.
    m_sMsureDgrm.bTriggerRun = 0;
    OnBnClickedStop();
    // The polled stop waits for the last answer; none is coming.
    pHost->MeasureTimers().KillTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_RECEIVE_WATCHDOG);
    rLink.COM_SetState(ZM_STOP_MEASURE);
    pHost->FinishMeasurement();
    pHost->RepeatCloseAfterRun();
}

// --- the receive watchdog ------------------------------------------------------------------------

void CDlgMeasureDiagram::OnTimer(unsigned uId)
{
    switch (uId)
    {
    case TMR_MD_RECEIVE_WATCHDOG:
        OnReceiveWatchdog();
        break;
    case TMR_MD_PROTOCOL_ERROR_CHECK:
        OnMultiSensorCheck();
        break;
    case TMR_MD_TRIGGER_LED:
        OnTriggerLedTick();
        break;
    case TMR_MD_END_WAIT_CURSOR:
        m_bCtrlWait = 0;
        if (IMeasureDiagramHost* pHost = Host())
            pHost->EndBusyCursor();
        ShowStartWait();
        break;
    case TMR_MD_SINGLE_SHOT_AFTER_SCALING:
        // A write chosen after the scaling (a filter, the averaging) may still wait for its
        // acknowledgement or for the sensors' restart: the value request would take the link's
        // state from it, and the write would never end. The reading follows once it has.
        if (IMeasureDiagramHost* pHost = Host();
            pHost != nullptr && (pHost->MeasureLink().LinkView().m_bBlockTransferPending != 0 ||
                                 pHost->IsWaitingForSensorWrite()))
        {
            if (++m_nScalingReadRetries <= SINGLE_SHOT_MAX_RETRIES)
            {
                pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram,
                                                TMR_MD_SINGLE_SHOT_AFTER_SCALING, SINGLE_SHOT_RETRY_MS);
                break;
            }
            // The sensors are still busy with something else: they are not asked in between.
            m_nScalingReadRetries = 0;
            break;
        }
        m_nScalingReadRetries = 0;
        OnBnClickedSingleShot();
        break;
    case TMR_MD_SINGLE_SHOT_AFTER_ANGLE_ZERO:
        OnBnClickedSingleShot();
        break;
    case TMR_MD_START_AFTER_READING:
        // Only a start still wanted: the page may have started, or been left, meanwhile.
        if (m_sMsureDgrm.bMeasuring == 0 && isVisible())
            OnBnClickedStart();
        else
            m_nStartWaitsForReading = 0;
        break;
    case TMR_MD_TRIGGER_RESTART:
        RestartSeries(1);
        break;
    case TMR_MD_DURATION_PROGRESS:
        OnDurationProgressTick();
        break;
    case TMR_MD_TIME_ELAPSED:
        OnTimeElapsed();
        break;
    case TMR_MD_QUAD_ENCODER_WARNING:
        if (IMeasureDiagramHost* pHost = Host())
            pHost->MeasureTimers().KillTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_QUAD_ENCODER_WARNING);
        if (m_bEncoderBlock != 0)
            m_pEncoderWarning->show();
        break;
    case TMR_MD_RESHOW_PAGE:
        // The sensors of an interface were just activated, the last after the first was reported
        // ready: the summary and the sensor boxes name every one of them now.
        if (m_bSensorActive != 0)
            ShowSensorSummary(0);
        if (isVisible())
            UpdateSensorsInDiagramGroup();
        if (isVisible() && HasSeveralSensors() && m_bMultiSensorReady == 0)
            ArmMultiSensorCheck(1000);
        if (isVisible())
            TakeReadingOnShow();
        if (isVisible())
            OfferSensorDurations();
        break;
    default:
        break;
    }
}

// Beside the navigation and channel bars of a narrow window the page may be too narrow for the
// three run buttons side by side: they then stand one below the other, so none is cut off.
void CDlgMeasureDiagram::FitRunButtons()
{
    if (m_pRunButtons == nullptr)
        return;
    int iNeeded = m_pBusyLed->width() + 3 * m_pRunButtons->spacing();
    for (const QPushButton* pButton : {m_pStart, m_pStop, m_pSingleShot})
        iNeeded += pButton->sizeHint().width() + m_pRunButtons->spacing();
    const QMargins margins = layout() != nullptr ? layout()->contentsMargins() : QMargins();
    // What the user sees of the page: the main view may be narrower than the page itself.
    int iShown = width();
    if (const QWidget* pView = parentWidget(); pView != nullptr && !isWindow())
        iShown = std::min(iShown, pView->width() - std::max(0, x()));
    const bool bRow = iShown - margins.left() - margins.right() >= iNeeded;
    const auto eDirection = bRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_pRunButtons->direction() != eDirection)
        m_pRunButtons->setDirection(eDirection);
}

void CDlgMeasureDiagram::resizeEvent(QResizeEvent* pEvent)
{
    CPageDialog::resizeEvent(pEvent);
    FitRunButtons();
}

namespace
{
// Runs the page's fitting whenever the main view around it changes its size.
class CViewResizeWatch : public QObject
{
public:
    CViewResizeWatch(QObject* pParent, std::function<void()> fnResized)
        : QObject(pParent), m_fnResized(std::move(fnResized))
    {
    }
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Resize)
            m_fnResized();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void()> m_fnResized;
};
} // namespace

void CDlgMeasureDiagram::WatchViewSize()
{
    if (m_pViewWatch != nullptr || parentWidget() == nullptr)
        return;
    m_pViewWatch = new CViewResizeWatch(this, [this] { FitRunButtons(); }); // owned by the page
    parentWidget()->installEventFilter(m_pViewWatch);
}

void CDlgMeasureDiagram::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    if (m_iRefreshTexts != 0)
    {
        m_iRefreshTexts = 0;
        SetLanguageTexts();
    }
    ShowMeasureRate();
    WatchViewSize();
    FitRunButtons();
    if (HasSeveralSensors() && m_bMultiSensorReady == 0)
        ArmMultiSensorCheck(1000);
    UpdateSeriesDisplay();
    UpdateSensorsInDiagramGroup();
    // The boxes just set may differ from those the diagram's axes were last named with (the page
    // sets them without reporting): the diagram names its axes as it shows.
    ApplyAxesToDiagram();
    TakeReadingOnShow();
    m_pEncoderWarning->hide();
    OfferSensorDurations();
    // A series starts from the Trigger button only.
    auto& v = m_sMsureDgrm.sIsVisible;
    if (IsSeriesStart())
        v.BtnMeasureStart = 0;
    else if (m_sMsureDgrm.bMeasuring == 0)
        v.BtnMeasureStart = v.BtnTrigger;
    UpdateTriggerButtonText();
}

// With a sensor: the maximum durations its rate and channels allow (not while a run uses the
// storage they size), and the options its power channels give.
void CDlgMeasureDiagram::OfferSensorDurations()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || pHost->MeasureLink().LinkView().m_nCountActivePorts <= 0)
        return;
    if (m_sMsureDgrm.bMeasuring == 0)
        FillMeasurementCountCombo();
    LayoutOptionGroups();
    CheckQuadEncoderWarning();
}

bool CDlgMeasureDiagram::HasSeveralSensors()
{
    IMeasureDiagramHost* pHost = Host();
    return pHost != nullptr && pHost->MeasureLink().LinkView().m_nCountActivePorts > 1;
}

void CDlgMeasureDiagram::ArmMultiSensorCheck(unsigned uDelayMs)
{
    if (IMeasureDiagramHost* pHost = Host())
        pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_PROTOCOL_ERROR_CHECK,
                                        uDelayMs);
}

// While the sub-units are not yet confirmed as slaves, they are asked again, and the check looks
// once more a second later; a set still unconfirmed after five such requests is reported. A
// confirmed set ends the check.
void CDlgMeasureDiagram::OnMultiSensorCheck()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    pHost->MeasureTimers().KillTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_PROTOCOL_ERROR_CHECK);
    // A confirmed set, one that measures already, or one that is gone needs no more asking.
    if (m_bMultiSensorReady != 0 || m_sMsureDgrm.bMeasuring != 0 || !HasSeveralSensors())
    {
        m_nMultiSensorChecks = 0;
        return;
    }
    // A page left meanwhile asks again when it is shown; the configuration write-back of a
    // closing window must not be cut short by a slave request.
    const int iLinkState = pHost->MeasureLink().COM_GetState();
    if (!isVisible() || (iLinkState >= ZM_SAVE_SW_CONFIG2_START && iLinkState <= ZM_SAVE_SW_CONFIG2_DONE))
    {
        m_nMultiSensorChecks = 0;
        return;
    }
    if (m_nMultiSensorChecks >= 5)
    {
        m_nMultiSensorChecks = 0;
        pHost->ShowMessageLater("Protokollfehler erkannt. (002)", true);
        return;
    }
    m_nMultiSensorChecks += 1;
    pHost->MeasureLink().COM_SendSlaveBroadcast();
    ArmMultiSensorCheck(1000);
}

// Values stopped during a run: a warning first, then the run ends with a protocol error, shown
// once. Values stopping after a stop end the run quietly.
void CDlgMeasureDiagram::OnReceiveWatchdog()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    // The timer measures the time since the link last took values, not since the sensor sent
    // them: values still on their way to the link (the window's thread or a port's reader held up,
    // on a busy machine) are no silence. Taken, they arm this watchdog again; until then it looks
    // again a time-out later. Bytes that keep coming without forming a value (a line that delivers
    // noise, a stream out of step) are no values: after a few looks without one they are silence.
    if (rLink.COM_IsReceiveWaiting() && DefersForBytesOnTheirWay(rLink.LinkView()))
    {
        pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_RECEIVE_WATCHDOG,
                                        static_cast<unsigned>(m_sMsureDgrm.bMeasuring != 0
                                                                  ? ReceiveWatchdogMs(rLink.LinkView())
                                                                  : rLink.LinkView().m_iAnswerTimeout));
        return;
    }
    // Value answers the link holds whole came before this look: values of the run, taken first.
    // During the run they are no silence, and they armed this watchdog again.
    if (rLink.COM_TakeWaitingValues() > 0 && m_sMsureDgrm.bMeasuring != 0)
        return;
    if (m_sMsureDgrm.bMeasuring != 0)
    {
        // Values that came after the warning ended that silence: this one is new and only warns.
        // A program held up for a moment (a busy machine) must not end a run whose sensor went
        // on sending because it was held up once before.
        const SLinkState& rState = rLink.LinkView();
        if (m_bWatchdogWarned != 0 &&
            (rState.m_nRecordCount != m_nRecordsAtWarning || rState.m_bySequence != m_bySequenceAtWarning))
            m_bWatchdogWarned = 0;
        if (m_bWatchdogWarned == 0)
        {
            m_nRecordsAtWarning = rState.m_nRecordCount;
            m_bySequenceAtWarning = rState.m_bySequence;
            pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_RECEIVE_WATCHDOG,
                                            static_cast<unsigned>(ReceiveWatchdogMs(rState)));
            if (m_pStatus != nullptr)
            {
                m_pStatus->setText(QStringLiteral(" YELLOW! ") +
                                   QString::fromStdString(GetZmCommandName(rLink.COM_GetState())));
                m_pStatus->SetState(STATUS_WARNING);
            }
            m_bWatchdogWarned = 1;
            return;
        }
        if (rState.m_bStreamingMode == 0)
        {
            EndRunOfSilentSensor();
            return;
        }
        m_bProtocolErrorNoted = 1;
        // A stream the sensor neither acknowledged nor refused did not start at all: the status
        // says so.
        const bool bNeverStarted =
            rLink.LinkView().m_bStreamingMode != 0 && rLink.LinkView().m_bStreamStarted == 0 &&
            rLink.LinkView().m_bStreamRefused == 0 && rLink.LinkView().m_nCountActivePorts < 2;
        pHost->NoteRunEnd(bNeverStarted ? ERunEnd::NotStarted : ERunEnd::NoAnswer);
        rLink.COM_SetState(ZM_STOP_MEASURE);
        if (m_pStatus != nullptr)
        {
            m_pStatus->SetState(STATUS_ERROR);
            m_pStatus->setText(QStringLiteral(" # ") +
                               LoadLangString(bNeverStarted ? IDS_NOT_STARTED : IDS_PROTOCOL_ERROR));
        }
        OnBnClickedStop();
    }
    // The wait after a stop (or after a sensor let go from the connection list) may run out only
    // once a search or a connection has begun (a refresh, a row picked, a device change; late, on a
    // busy machine): the link's state is theirs, and idling it would leave them waiting for answers
    // they no longer take, the search or connection never ending.
    if (!rLink.COM_IsConnectionChainUnderWay())
        rLink.COM_SetState(ZM_STOP_MEASURE);
    pHost->FinishMeasurement();
    pHost->RepeatCloseAfterRun();
}

bool CDlgMeasureDiagram::DefersForBytesOnTheirWay(const SLinkState& rState)
{
    if (rState.m_nRecordCount != m_nRecordsAtDeferral || rState.m_bySequence != m_bySequenceAtDeferral)
    {
        m_nRecordsAtDeferral = rState.m_nRecordCount;
        m_bySequenceAtDeferral = rState.m_bySequence;
        m_nReceiveDeferrals = 0;
    }
    if (m_nReceiveDeferrals >= MAX_RECEIVE_DEFERRALS)
        return false;
    ++m_nReceiveDeferrals;
    return true;
}

// --- what the link tells the page ----------------------------------------------------------------

void CDlgMeasureDiagram::SetControlSignalState(uint8_t bOn)
{
    if (m_sMsureDgrm.iCtrlSignal != bOn)
    {
        m_sMsureDgrm.iCtrlSignal = bOn;
        ShowControlSignalLed();
    }
}

void CDlgMeasureDiagram::OnLinkCheckResult(ELinkCheckResult eResult)
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    rLink.COM_EndBlockTransfer();
    const int iSensor = eResult == ELinkCheckResult::MultiSensor ? rLink.LinkView().m_nCurrentSensor : 0;
    const SSensorRecord& rSensor = rLink.LinkView().m_aSensor[static_cast<std::size_t>(
        iSensor >= 0 && iSensor < ILinkOperations::SENSORS ? iSensor : 0)];
    if (ILinkOperations::COM_IsCompatibleDevice(rSensor.m_byStatorId, rSensor.m_byStatorRev,
                                                rSensor.m_byOemFlag))
    {
        OnSensorReady();
        pHost->ReleaseCalibrationButtons(true);
        pHost->ApplyMeasureViewLayout();
    }
    else
    {
        // The code names the stator type whatever the reason was, as read: the reset empties the
        // record.
        const QString strCode = MismatchCodeText(LoadLangString(5280), rSensor.m_byStatorId);
        ResetSensorState(true);
        pHost->ShowMessageLater((LoadLangString(5261) + QStringLiteral("\n\n") + LoadLangString(5278) +
                                 QStringLiteral(": ") + strCode)
                                    .toStdString(),
                                true);
    }
    pHost->AfterSensorVerdict();
    rLink.COM_SetState(ZM_STOP_MEASURE);
    pHost->EndBusyCursor();
}

void CDlgMeasureDiagram::OnSensorReady()
{
    IMeasureDiagramHost* pHost = Host();
    m_bSensorActive = 1;
    SetReadyButtons();
    ShowMeasureRate();
    UpdateTriggerButtonText();
    if (m_pStatus != nullptr)
        m_pStatus->setText(LoadLangString(IDS_READY));
    if (pHost != nullptr)
    {
        // The sensor has just answered: whatever ended the last run is over.
        pHost->NoteRunEnd(ERunEnd::Normal);
        pHost->ShowStatusMessage(IDS_READY);
    }
    if (pHost != nullptr)
        pHost->EnableUncertaintyOption(true, AnySensorHasUncertainty());
    // The sensor may come back in another unit: the empty diagram's axes name the one its curves
    // will be drawn in.
    ApplyAxesToDiagram();
    ShowSensorSummary(0);
    // Further sensors of an interface become active after this one: the summary is made again
    // when the page is next shown, so that it lists every sensor.
    if (pHost != nullptr && pHost->OperatingMode() != IDD)
        m_iRefreshTexts = 1;
    // The sensor's log notes the connection once, with what was read from the sensor; the further
    // sensors of an interface and a sensor read again while connected are no new connection.
    if (pHost != nullptr)
    {
        const SSensorRecord& rSensor = pHost->MeasureLink().LinkView().m_aSensor[0];
        if (!m_bConnectionLogged || rSensor.m_iSerialNumber != m_iLoggedSerial)
        {
            m_bConnectionLogged = true;
            m_iLoggedSerial = rSensor.m_iSerialNumber;
            pHost->WriteSensorLog(rSensor, {}, {});
        }
    }
}

// With one sensor its two channels, with several each sensor's channel.
bool CDlgMeasureDiagram::AnySensorHasUncertainty()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return false;
    const ILinkOperations& rLink = pHost->MeasureLink();
    const int nSensors =
        std::clamp(rLink.LinkView().m_nCountActivePorts, 1, static_cast<int>(ILinkOperations::SENSORS));
    for (int i = 0; i < nSensors; ++i)
        for (bool bChannelA : {true, false})
        {
            if (nSensors > 1 && !bChannelA)
                continue;
            uint8_t byValid = 0;
            rLink.COM_GetInaccuracy(i, &byValid, nullptr, nullptr, bChannelA);
            if (byValid != 0)
                return true;
        }
    return false;
}

void CDlgMeasureDiagram::ClearMeasuringState()
{
    m_sMsureDgrm.bMeasuring = 0;
    m_sMsureDgrm.bTriggerArmed = 0;
    m_sMsureDgrm.bTriggerRun = 0;
    m_sMsureDgrm.bCtrlSignalRequest = 0;
    m_sMsureDgrm.iTriggerLed = 0;
    m_sMsureDgrm.iCtrlSignal = 0;
    auto& v = m_sMsureDgrm.sIsVisible;
    v.BtnMeasureStart = v.BtnMeasureStop = v.BtnSingleShot = v.BtnTrigger = v.BtnCtrl = 0;
}

void CDlgMeasureDiagram::ResetMeasurementState()
{
    ResetSensorState(false);
}

void CDlgMeasureDiagram::ResetSensorState(bool bLogRejected)
{
    ClearMeasuringState();
    m_bSensorActive = 0;
    // The activation of an interface that went ends here; one that goes on says so again. The
    // sub-units of an interface that comes back follow the first only once they have answered the
    // slave request anew. Without a sensor nothing is awaited.
    m_bInterfaceActivating = false;
    m_bMultiSensorReady = 0;
    if (m_pBusyLed != nullptr)
        m_pBusyLed->hide();
    // Without a sensor there is no angle to zero.
    m_sMsureDgrm.sIsVisible.BtnAngleZero = 0;
    if (m_pAngleZeroButton != nullptr)
        m_pAngleZeroButton->setEnabled(false);
    // The log entry goes to the log of the sensor that went, not to that of the emptied record.
    std::optional<SSensorRecord> lost;
    if (IMeasureDiagramHost* pHost = Host())
    {
        ILinkOperations& rLink = pHost->MeasureLink();
        lost = rLink.LinkView().m_aSensor[0];
        rLink.COM_ResetSensorRecords();
        rLink.COM_ResetChannelValues();
        pHost->ShowNoChannelValues();
        pHost->ShowStatusMessage(IDS_DISCONNECTED);
        pHost->ReleaseCalibrationButtons(false);
        pHost->EnableUncertaintyOption(false, false);
    }
    if (m_pStatus != nullptr)
        m_pStatus->setText(LoadLangString(IDS_DISCONNECTED));
    // The channels were the sensor's: without it they are reset, and the measurement settings
    // offer no channel of it any more.
    if (IMeasureDiagramHost* pHost = Host())
        pHost->ResetChannelRecords();
    ShowSensorSummary(-1);
    if (IMeasureDiagramHost* pHost = Host())
        pHost->RefreshMeasureSettingsFromSensor();
    ShowMeasureRate();
    // One entry for one loss: the removal, the connection update and the search that follow it
    // all report the sensor gone.
    const bool bLog = m_bConnectionLogged || bLogRejected;
    m_bConnectionLogged = false;
    if (IMeasureDiagramHost* pHost = Host(); pHost != nullptr && lost && bLog)
        pHost->WriteSensorLog(*lost, "Sensor getrennt", {});
}

void CDlgMeasureDiagram::OnSensorDisconnected()
{
    ResetMeasurementState();
    UpdateTriggerButtonText();
    if (IMeasureDiagramHost* pHost = Host())
        pHost->EndBusyCursor();
}

void CDlgMeasureDiagram::OnSensorsActivated()
{
    if (m_bSensorActive != 0)
        SetReadyButtons();
    ShowMeasureRate();
    UpdateTriggerButtonText();
    // A run the watchdog ended keeps its protocol-error text until the next start.
    if (m_bProtocolErrorNoted == 0 && m_bSensorActive != 0 && m_pStatus != nullptr)
        m_pStatus->setText(LoadLangString(IDS_READY));
    if (m_pDurationCombo != nullptr && m_sMsureDgrm.bTriggerArmed == 0)
        m_pDurationCombo->setEnabled(true);
    // The watchdog ended the run. A polled run's sensor that stopped answering, and a sensor on an
    // RS-485 line, which the user switches off and on, are searched again once the user has read
    // the notice; the note stays until the next start. Any other sensor just goes on.
    if (m_bProtocolErrorNoted != 0 && m_bSensorActive != 0)
    {
        IMeasureDiagramHost* pHost = Host();
        if (pHost != nullptr && std::exchange(m_bNoValuesNoticeDue, false))
            pHost->ReconnectSensorAfterNotice(LoadLangString(IDS_NO_VALUES).toStdString());
        else if (pHost != nullptr && IsSilentRs485Candidate())
            pHost->ReconnectSensorAfterNotice(LoadLangString(IDS_RS485_PROBLEM).toStdString());
        else
            m_bProtocolErrorNoted = 0;
    }
}

void CDlgMeasureDiagram::EndMultiSensorWait()
{
    m_bMultiSensorReady = 1;
    ShowStartWait();
    LayoutOptionGroups();
    // The reading of the page's showing, held back by the wait, now that every sensor answers.
    if (std::exchange(m_bReadingAfterWait, false))
        TakeReadingOnShow();
}

std::string CDlgMeasureDiagram::GetVisibleButtonsText()
{
    const auto& v = m_sMsureDgrm.sIsVisible;
    char szText[320];
    std::snprintf(szText, sizeof szText,
                  "\t\t\t sIsVisible.BtnMeasureStart   = %d\n\t\t\t sIsVisible.BtnMeasureStop    = %d\n"
                  "\t\t\t sIsVisible.BtnTrigger        = %d\n\t\t\t sIsVisible.BtnSingleShot     = %d\n"
                  "\t\t\t sIsVisible.BtnCtrl           = %d\n",
                  v.BtnMeasureStart, v.BtnMeasureStop, v.BtnTrigger, v.BtnSingleShot, v.BtnCtrl);
    return szText;
}

std::string CDlgMeasureDiagram::GetZmCommandName(int iState)
{
    return ZmCommandName(iState);
}

void CDlgMeasureDiagram::SetRecentMaxQueueLength(int iPort, int iValue)
{
    SetMonitor(MON_RECENT_MAX_QUEUE, iPort, iValue);
}

// ---------------------------------------------------------------------------------------------
// Display boxes that the measure configuration takes over from the sensors
// ---------------------------------------------------------------------------------------------

namespace
{
constexpr int IDS_POWER = 5033;       // "Leistung"
constexpr int IDS_SENSOR = 5111;      // "Sensor"
constexpr int IDS_AUTO_REPEAT = 5370; // "Trigger automatisch wiederholen"
constexpr int kSensorInDiagramIds[6] = {1371, 1372, 1373, 1374, 1375, 1376};

bool IsIndex(int i, int n)
{
    return i >= 0 && i < n;
}
} // namespace

void CDlgMeasureDiagram::CreateSettingsBoxes()
{
    m_pSettingsBoxes = new QWidget(this);
    auto* pLayout = new QGridLayout(m_pSettingsBoxes);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto makeBox = [this, pLayout](int iId, int iRow, int iColumn, int nColumns = 1)
    {
        auto* pBox = new QCheckBox(m_pSettingsBoxes);
        pBox->setObjectName(QString::number(iId));
        pLayout->addWidget(pBox, iRow, iColumn, 1, nColumns);
        return pBox;
    };
    for (int i = 0; i < 6; ++i)
        m_apSensorInDiagram[static_cast<std::size_t>(i)] = makeBox(kSensorInDiagramIds[i], i / 4, i % 4);
    for (int i = 0; i < 2; ++i)
        m_apSensorInDiagram[static_cast<std::size_t>(4 + i)]->hide();
    CreateOptionGroups(pLayout, 2);
    m_pAutoRepeat = makeBox(1341, 4, 0, 4);
    connect(m_pAutoRepeat, &QCheckBox::clicked, this,
            [this](bool bChecked) { OnBnClickedAutoRepeat(bChecked); });
    for (std::size_t i = 0; i < m_apSensorInDiagram.size(); ++i)
        connect(m_apSensorInDiagram[i], &QCheckBox::toggled, this,
                [this, i] { ApplySensorInDiagram(static_cast<int>(i)); });
}

void CDlgMeasureDiagram::SetSettingsBoxTexts()
{
    for (int i = 0; i < 4; ++i)
        m_apSensorInDiagram[static_cast<std::size_t>(i)]->setText(LoadLangString(IDS_SENSOR) +
                                                                  QStringLiteral(" %1").arg(i + 1));
    for (int i = 0; i < 2; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        m_apSensorInDiagram[4 + n]->setText(LoadLangString(IDS_POWER) + QStringLiteral(" %1").arg(i + 1));
    }
    m_pAutoRepeat->setText(LoadLangString(IDS_AUTO_REPEAT));
    SetOptionGroupTexts();
}

void CDlgMeasureDiagram::SetSensorInDiagramCheck(int iCurve, bool bChecked)
{
    if (IsIndex(iCurve, 6))
    {
        // The caller applies the box to the diagram itself.
        QCheckBox* pBox = m_apSensorInDiagram[static_cast<std::size_t>(iCurve)];
        const QSignalBlocker blocker(pBox);
        pBox->setChecked(bChecked);
    }
}

bool CDlgMeasureDiagram::IsSensorInDiagramChecked(int iCurve) const
{
    return IsIndex(iCurve, 6) && m_apSensorInDiagram[static_cast<std::size_t>(iCurve)]->isChecked();
}

void CDlgMeasureDiagram::ApplySensorInDiagram(int iCurve)
{
    if (!IsIndex(iCurve, 6))
        return;
    const bool bChecked = IsSensorInDiagramChecked(iCurve);
    IMeasureDiagramHost* pHost = Host();
    const SMeasureSettings* pSettings = nullptr;
    if (pHost != nullptr)
        pSettings = pHost->MeasureAdjustSettings();
    if (pHost == nullptr || pSettings == nullptr)
        return;
    // Box i names sensor i + 1 (or power channel i - 3): it switches the curve of the Y axis that
    // shows that channel, as the start's mapping of the curves reads the boxes. That is the axis
    // of the same position unless the axes were rearranged. Only the drawing follows the box: the
    // channel's values are still recorded on their curve.
    const int iChannelMeasurand = iCurve + 2;
    for (int j = 0; j < 6; ++j)
    {
        const SMeasureSettings::SAxis& rAxis = pSettings->sAxis[static_cast<std::size_t>(j + 1)];
        if (rAxis.iMeasurand == iChannelMeasurand)
        {
            // An axis switched off in the settings stays off whatever the box says.
            const bool bDrawn = bChecked && rAxis.bShown != 0;
            pHost->SetDiagramCurveUse(j, bDrawn, bDrawn ? iChannelMeasurand : -1);
            return;
        }
    }
}

// The diagram's axes follow the measurement settings at once, not only from the next start or
// arming: a Y axis that shows a sensor or power channel draws it as that channel's box says, any
// other Y axis draws nothing, and a diagram without a recording names its X axis as the start
// will. A run under way keeps the curves and the X axis its start mapped.
void CDlgMeasureDiagram::ApplyAxesToDiagram()
{
    IMeasureDiagramHost* pHost = Host();
    const SMeasureSettings* pSettings = pHost != nullptr ? pHost->MeasureAdjustSettings() : nullptr;
    if (pSettings == nullptr || m_sMsureDgrm.bMeasuring != 0)
        return;
    pHost->SetDiagramXAxisUse(pSettings->sAxis[0].iMeasurand, pSettings->sAxis[0].bShown != 0);
    for (int j = 0; j < 6; ++j)
    {
        const SMeasureSettings::SAxis& rAxis = pSettings->sAxis[static_cast<std::size_t>(j + 1)];
        const int iBox = rAxis.iMeasurand - 2;
        const bool bDrawn = rAxis.bShown != 0 && IsIndex(iBox, 6) && IsSensorInDiagramChecked(iBox);
        pHost->SetDiagramCurveUse(j, bDrawn, bDrawn ? rAxis.iMeasurand : -1);
    }
}

void CDlgMeasureDiagram::ShowPowerBox(int iPower, bool bShown)
{
    if (IsIndex(iPower, 2))
        m_apSensorInDiagram[4 + static_cast<std::size_t>(iPower)]->setHidden(!bShown);
}

bool CDlgMeasureDiagram::IsPowerBoxShown(int iPower) const
{
    return IsIndex(iPower, 2) && !m_apSensorInDiagram[4 + static_cast<std::size_t>(iPower)]->isHidden();
}

void CDlgMeasureDiagram::SetPhysicalPowerCheck(int iEncoder, bool bChecked)
{
    if (IsIndex(iEncoder, 2))
        m_apPhysicalPower[static_cast<std::size_t>(iEncoder)]->setChecked(bChecked);
}

void CDlgMeasureDiagram::SetAngleZeroCheck(int iEncoder, bool bChecked)
{
    if (IsIndex(iEncoder, 2))
        m_apAngleZero[static_cast<std::size_t>(iEncoder)]->setChecked(bChecked);
}

bool CDlgMeasureDiagram::IsAngleZeroChecked(int iEncoder) const
{
    return IsIndex(iEncoder, 2) && m_apAngleZero[static_cast<std::size_t>(iEncoder)]->isChecked();
}

void CDlgMeasureDiagram::SetAutoRepeatCheck(bool bChecked)
{
    m_pAutoRepeat->setChecked(bChecked && m_bAutoRepeatAllowed);
}

void CDlgMeasureDiagram::AllowAutoRepeat(bool bAllowed)
{
    m_bAutoRepeatAllowed = bAllowed;
    if (!bAllowed)
        m_pAutoRepeat->setChecked(false);
    m_pAutoRepeat->setEnabled(bAllowed);
}

bool CDlgMeasureDiagram::IsAutoRepeatChecked()
{
    return m_pAutoRepeat->isChecked();
}

bool CDlgMeasureDiagram::IsCurveChecked(int iChannel)
{
    return IsSensorInDiagramChecked(iChannel);
}
