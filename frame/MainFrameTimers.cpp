// The main window's deferred steps: the link and the pages never act on windows or ports from deep
// inside a reply handler or a click; they arm a one-shot timer here, and the timer's step runs when
// the current handler has returned. Every step kills its timer first.

#include "base/FramePages.h"
#include "base/LangStrings.h"
#include "base/PageDialog.h"
#include "frame/MainFrame.h"
#include "frame/OperatingModes.h"
#include "frame/Tq7View.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "link/ILinkDiagnostic.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorConnection.h"
#include "platform/MessageBoxService.h"
#include "platform/WindowTimers.h"
#include "ports/PortMan.h"
#include "sensorpages/DlgStartUp.h"

#include <QTimer>

#include <utility>

namespace
{

// The multi-sensor mode in which the calibration page refuses multi-sensor work.
constexpr int MULTIPORT_MODE_SPLIT = 2;

const char* const TEXT_ONE_SENSOR_DE =
    "TQ7 hat ein HB-USB3 erkannt. Die Aktivierung war aber dabei nur mit einem Sensor erfolgreich. "
    "Versuchen Sie diesen Fehlerzustand zu beheben. Die vorhandenen Möglichkeiten dafür sind:\n\n"
    "  - die 'Aktualisierung' im Dialog Sensor Verbindung\n"
    "  - der neue Start der Anwendung\n"
    "  - das Aus- und wieder Einstecken des Steckers des Gerätes\n"
    "  - das Aus- und wieder Einschalten des Gerätes.";
const char* const TEXT_ONE_SENSOR_FR =
    "TQ7 a reconnu un HB-USB3. L'activation n'a réussi qu'avec un seul capteur. Essayez de corriger "
    "cette condition d'erreur. Les options disponibles pour cela sont:\n\n"
    "  - la 'Mise à jour' dans la boîte de dialogue Connexion du capteur\n"
    "  - le nouveau démarrage de l'application\n"
    "  - débrancher et réinsérer la fiche de l'appareil\n"
    "  - éteignez puis rallumez l'appareil.";
const char* const TEXT_ONE_SENSOR_EN =
    "TQ7 has detected a device HB-USB3. Activation was only successful with one sensor. Try to fix "
    "this error condition. There are some possibilities to do it:\n\n"
    "  - the 'update' in the dialogue sensor connection\n"
    "  - the restarting the application\n"
    "  - unplugging and reinserting the USB cable\n"
    "  - switching the device off and on again.";

} // namespace

// ---------------------------------------------------------------------------------------------
// Timer host: the frame's own timers, and the pages' timers the link arms through the frame.

void CMainFrame::SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs)
{
    switch (eWindow)
    {
    case ELinkTimerWindow::MainFrame:
        if (m_bDestroyed == 0)
            m_pTimers->Arm(uId, static_cast<int>(uDelayMs));
        return;
    case ELinkTimerWindow::Link:
        m_pLinkTimers->Arm(uId, static_cast<int>(uDelayMs));
        return;
    default:
        PageTimers(eWindow).Arm(uId, static_cast<int>(uDelayMs));
        return;
    }
}

void CMainFrame::KillTimer(ELinkTimerWindow eWindow, unsigned uId)
{
    switch (eWindow)
    {
    case ELinkTimerWindow::MainFrame:
        m_pTimers->Kill(uId);
        return;
    case ELinkTimerWindow::Link:
        m_pLinkTimers->Kill(uId);
        return;
    default:
        PageTimers(eWindow).Kill(uId);
        return;
    }
}

// The end of one of the link's pauses continues the link.
void CMainFrame::OnLinkPauseTimer(unsigned uId)
{
    m_pLinkTimers->Kill(uId);
    const CMessageBoxService::CReceiveScope scope;
    COM_OnLinkTimer(uId);
}

CWindowTimers& CMainFrame::PageTimers(ELinkTimerWindow eWindow)
{
    std::unique_ptr<CWindowTimers>& rpTimers = m_pageTimers[eWindow];
    if (!rpTimers)
        rpTimers = std::make_unique<CWindowTimers>([this, eWindow](unsigned int nId) { OnPageTimer(eWindow, nId); });
    return *rpTimers;
}

// A page timer the link armed: the page performs its step (the link's part of it first).
void CMainFrame::OnPageTimer(ELinkTimerWindow eWindow, unsigned uId)
{
    PageTimers(eWindow).Kill(uId);
    const CMessageBoxService::CReceiveScope scope;
    if (eWindow == ELinkTimerWindow::MeasureDiagram && uId == TMR_MD_LINK_STEP)
    {
        StartDeferredSearch();
        return;
    }
    // The connection list's own timer of this number is its refresh's follow-up search; the one
    // the search arms is its watchdog.
    if (eWindow == ELinkTimerWindow::SensorConnection && uId == TMR_SC_SEARCH_WATCHDOG)
    {
        OnSearchWatchdog();
        return;
    }
    if (eWindow == ELinkTimerWindow::MeasureDiagram)
        COM_RunMeasureDiagramTimerStep(uId);
    if (CPageDialog* pPage = PageOfTimerWindow(eWindow))
        pPage->RunTimerStep(uId);
}

// A search start deferred after a device came or went. A run the user started on the sensor still
// connected meanwhile is not broken off: the search follows once the run has ended.
void CMainFrame::StartDeferredSearch()
{
    // A port that came since is still settling: its search follows and takes this change in.
    if (m_bPortArrivalPending != 0)
        return;
    if (IsRunOrSeriesUnderWay())
    {
        EndBusyCursor();
        if (auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION))
            pList->SetListRefreshPending();
        return;
    }
    COM_RunMeasureDiagramTimerStep(TMR_MD_LINK_STEP);
}

// The search has started no new port for the watchdog's time: it has stalled (a sensor gone silent
// while its blocks were read) and is started again, whatever was connected before it. A run the
// user started meanwhile on a sensor connected beside it is not broken off: the search follows
// once the run has ended.
void CMainFrame::OnSearchWatchdog()
{
    auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION);
    if (pList == nullptr)
        return;
    if (IsRunOrSeriesUnderWay())
        pList->SetListRefreshPending();
    else
        pList->ArmScanTimer();
}

// The search's watchdog is armed from its first port to its end; the steps after it (the
// connection, the sensor's initialisation, an interface's detection and activation) have their own
// marks. The link state alone does not tell: a search that connected nothing may leave its probing
// state behind.
bool CMainFrame::IsSearchRunning()
{
    return PageTimers(ELinkTimerWindow::SensorConnection).IsArmed(TMR_SC_SEARCH_WATCHDOG) ||
           m_pTimers->IsArmed(TMR_MF_SEARCH_DONE) || m_pTimers->IsArmed(TMR_MF_CONNECT) ||
           m_pTimers->IsArmed(TMR_MF_STOP_PORT_FOR_DIAGNOSTIC) ||
           m_pTimers->IsArmed(TMR_MF_ACTIVATE_MULTIPORT) || m_pTimers->IsArmed(TMR_MF_MULTIPORT_ACTIVATION) ||
           COM_GetState() == ZM_START_INIT;
}

bool CMainFrame::IsSearchUnderWay()
{
    return IsSearchRunning() || PageTimers(ELinkTimerWindow::MeasureDiagram).IsArmed(TMR_MD_LINK_STEP) ||
           m_pTimers->IsArmed(TMR_MF_START_SEARCH);
}

// The search a device change starts waits a moment, so that the device and its port have settled
// before they are probed. A search already running lists the ports only at its start: it is begun
// anew at once, as the change asks, instead of a second one following it into its connection.
// A change that starts no search of its own (the start-up search has found no sensor yet, and the
// refresh's follow-up searches seconds later) defers nothing, so that no later search waits.
void CMainFrame::DeferSearchAfterDeviceChange(bool bStartsSearch)
{
    if (bStartsSearch && !IsSearchRunning())
        COM_DeferNextSearch();
}

CPageDialog* CMainFrame::PageOfTimerWindow(ELinkTimerWindow eWindow) const
{
    switch (eWindow)
    {
    case ELinkTimerWindow::SensorConnection:
        return ViewAs<CPageDialog>(VT_PAGE_SENSOR_CONNECTION);
    case ELinkTimerWindow::MeasureAdjust:
        return ViewAs<CPageDialog>(VT_PAGE_MEASURE_ADJUST);
    case ELinkTimerWindow::MeasureDiagram:
        return ViewAs<CPageDialog>(VT_PAGE_MEASURE_DIAGRAM);
    case ELinkTimerWindow::SensorInformation:
        return ViewAs<CPageDialog>(VT_PAGE_SENSOR_INFORMATION);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The steps

void CMainFrame::OnTimer(unsigned uId)
{
    m_pTimers->Kill(uId);
    // A box a step asks for opens once the step has returned.
    const CMessageBoxService::CReceiveScope scope;
    switch (uId)
    {
    case TMR_MF_STOP_PORT_FOR_DIAGNOSTIC:
        BeginBusyCursor();
        COM_CloseMainPortOnly();
        if (ILinkDiagnostic* pPage = GetDiagnosticPage())
            pPage->DetectMultiPortDevices();
        break;
    case TMR_MF_SEARCH_OPEN_PORT:
        LinkSearchActivatePort(2);
        break;
    case TMR_MF_ACTIVATE_MULTIPORT:
        StepActivateMultiport();
        break;
    case TMR_MF_SENSOR_READY:
        UpdateChannelBarTitles();
        SetTimer(TIMER_WND_MEASURE_ADJUST, TMR_MA_REFRESH, 20);
        // The measuring page shown before the sensor was ready (a start on it, a sensor connected
        // again while it shows) is shown again once the settings page has taken the sensor's
        // settings over: it reads the sensor's values and offers the durations of its rate.
        if (m_iActivDisplayMenu == OPMODE_MEASURE_AND_DIAGRAM)
            SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RESHOW_PAGE, 120);
        COM_SetState(ZM_STOP_MEASURE);
        break;
    case TMR_MF_DEVNODES_CHANGED:
        OnDeviceChange(EDeviceChange::NodesChanged, {SDeviceNotification::EKind::Repeat, false, {}});
        break;
    case TMR_MF_DEVICE_REMOVED:
        OnDeviceChange(EDeviceChange::RemoveComplete, {SDeviceNotification::EKind::Repeat, false, {}});
        break;
    case TMR_MF_STATUS_RESET_ALLOWED:
        m_bStatusResetAllowed = 1;
        break;
    case TMR_MF_MODE_SWITCH_ALLOWED:
        m_bModeSwitchAllowed = 1;
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MODE_SWITCH_ALLOWED, 50);
        break;
    case TMR_MF_SEARCH_NO_ANSWER:
        COM_SetScanRecordState(LinkView().m_iScanIndex, PORT_REC_NO_ANSWER);
        LinkSearchStep();
        break;
    case TMR_MF_CHECK_INTERFACE:
        COM_RunFrameTimerStep(uId);
        break;
    case TMR_MF_OLD_CONFIG_NOTICE:
        LangMessageBox(IDS_OLD_CONFIG_NOTICE, EBoxButtons::Ok, EBoxIcon::Information);
        break;
    case TMR_MF_SEARCH_STEP:
        if (COM_IsMainPortOpen())
            COM_CloseMainPortOnly();
        LinkSearchStep();
        break;
    case TMR_MF_SEARCH_DONE:
        COM_CloseMainPortOnly();
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CONNECT, 100);
        break;
    case TMR_MF_CONNECT:
        LinkUpdateConnection(3);
        break;
    case TMR_MF_SEARCH_TEST_PORT:
        LinkSearchActivatePort(1);
        break;
    case TMR_MF_START_SEARCH:
        // A run started in the moment before (its sensor still connected) is not broken off: the
        // search follows once it has ended.
        if (IsRunOrSeriesUnderWay())
        {
            if (auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION))
                pList->SetListRefreshPending();
            break;
        }
        LinkStartSearch(4);
        break;
    case TMR_MF_BAUDRATE_SET_CLOSE:
        COM_EmptyReceive();
        COM_CloseMainPortOnly();
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_SEARCH, 100);
        break;
    case TMR_MF_BAUDRATE_SET_SEARCH:
        COM_EmptyReceive();
        LinkStartSearch(2);
        break;
    case TMR_MF_CONNECT_ROW:
        COM_EmptyReceive();
        if (ILinkSensorConnection* pPage = GetSensorConnectionPage())
            pPage->ConnectPortOfRow(0, ERowConnectMode::AfterAddressChange);
        break;
    case TMR_MF_BAUDRATE_RESTART:
        COM_EmptyReceive();
        LinkSetNewBaudrateRestartDevice();
        break;
    case TMR_MF_APPLY_ROW_BAUDRATE:
        COM_EmptyReceive();
        if (m_bSensorInitDone != 0)
        {
            if (m_pDlgStartUp != nullptr)
                m_pDlgStartUp->SetSearchActive(true);
            ILinkSensorConnection* pPage = GetSensorConnectionPage();
            auto* pRows = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION);
            if (pPage != nullptr && pRows != nullptr)
            {
                COM_SetActiveRecord(pPage->GetActivateRow());
                LinkWriteBaudRate(pRows->RowBaudCode(LinkView().m_iActiveRecord));
            }
        }
        break;
    case TMR_MF_RECONNECT_BUSY:
        OnReconnectBusyTick();
        break;
    case TMR_MF_BAR_STATE_WRITE:
        SendPendingBarStates();
        break;
    case TMR_MF_WRITE_SERIAL_NUMBER:
        LinkWriteRotorOperationBlock(-1);
        break;
    case TMR_MF_WAIT_MEASURE_STOP:
        if (IsMeasurementRunning())
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WAIT_MEASURE_STOP, 500);
        else
            LinkWriteSoftwareConfigBlock(ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
        break;
    case TMR_MF_SINGLE_SHOT:
        if (auto* pPage = ViewAs<IFrameMeasureDiagramPage>(VT_PAGE_MEASURE_DIAGRAM))
            pPage->PressSingleShot();
        break;
    case TMR_MF_RESTART_SENSOR:
        COM_RestartSensorDelayed();
        break;
    case TMR_MF_LOWPASS_RESTART:
        COM_EmptyReceive();
        LinkSetNewLowPassRestartDevice();
        break;
    case TMR_MF_BLOCK_WRITE_OVERDUE:
        COM_RunWriteTimerStep(uId);
        break;
    case TMR_MF_MULTIPORT_ACTIVATION:
        StepMultiportActivation();
        break;
    case TMR_MF_END_BUSY:
        EndBusyCursor();
        // Device notifications count again once the removal that blocked them has settled.
        m_bDeviceChangeBlocked = 0;
        if (auto* pPage = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION))
            pPage->EnableRefreshButton(true);
        COM_SetActivePortCount(0);
        UpdateChannelBarTitles();
        UpdateNavTreeItems();
        // A port that came while they did not count is handled now.
        if (const std::optional<SDeviceNotification> optArrival = std::exchange(m_optHeldArrival, std::nullopt))
        {
            OnDeviceChange(EDeviceChange::Arrival, *optArrival);
            OnDeviceChange(EDeviceChange::NodesChanged, {});
        }
        break;
    case TMR_MF_CLOSE:
        close();
        return;
    case TMR_MF_WRITE_BACK_NO_ACK:
        COM_WriteBackWithoutAnswer();
        break;
    case TMR_MF_MULTIPORT_PREPARE_ERROR:
        LinkShowPrepareError();
        break;
    default:
        // The clock panes refresh themselves; ids of the pages that reach the frame do nothing.
        break;
    }
    // A step of the search may have led to an interface's activation or ended it.
    if (ILinkMeasureDiagram* pPage = GetMeasureDiagramPage())
        pPage->SetInterfaceActivation(IsInterfaceActivationPending());
}

// The sensors of an interface are on their way to being active channels: their ports are stopped
// for the grouping, grouped, and opened one after the other.
bool CMainFrame::IsInterfaceActivationPending() const
{
    for (const unsigned uId :
         {TMR_MF_STOP_PORT_FOR_DIAGNOSTIC, TMR_MF_ACTIVATE_MULTIPORT, TMR_MF_MULTIPORT_ACTIVATION})
        if (m_pTimers->IsArmed(uId))
            return true;
    return false;
}

// Prepares the activation of the sensors of a multi-sensor interface.
void CMainFrame::StepActivateMultiport()
{
    m_connectionChoices.iActivationAttempts = 0;
    m_connectionChoices.iChosenGroup = -1;
    m_connectionChoices.aiSensorGroup.fill(-1);
    // The activation walks the list from its first row: after a search that follows a restart of
    // the interface's ports, the rows opened before are its rows again.
    COM_ForgetLastOpenedRecord();
    ILinkDiagnostic* pDiagnostic = GetDiagnosticPage();
    const bool bRememberedMissing = !RememberedPortInScan();
    if (pDiagnostic != nullptr && pDiagnostic->HasMultiPortGroups() &&
        LinkView().m_iMultiPortMode != MULTIPORT_MODE_SPLIT)
    {
        const int nGroups = std::min(pDiagnostic->GetMultiPortGroupCount(), static_cast<int>(SENSORS));
        for (int i = 0; i < nGroups; ++i)
            m_connectionChoices.aiSensorGroup[static_cast<std::size_t>(i)] = 1;
        if (auto* pRows = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION))
            pRows->RefreshStatusColumns();
        if (bRememberedMissing)
        {
            COM_SetState(ZM_STOP_MEASURE);
            EndBusyCursor();
            return;
        }
        if (LinkView().m_iOpenPortRecord < 0)
        {
            if (LinkView().m_nCompatibleFound > 4)
                return;
            COM_TakeLastCompatibleAsOpenRecord();
            COM_RestartPortActivation();
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_ACTIVATION, 50);
        }
        else if (LinkView().m_iOpenPortRecord < SCAN_RECORDS &&
                 pDiagnostic->IsPortInMultiPortGroup(
                     PortNameOfRow(LinkView()
                                       .m_aPortAkt[static_cast<std::size_t>(LinkView().m_iOpenPortRecord)]
                                       .m_strName)))
        {
            COM_RestartPortActivation();
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_ACTIVATION, 250);
        }
        else
        {
            COM_SetActivePortCount(1);
            m_nSensorsForPages = 1;
            LinkOpenFirstPort();
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SENSOR_READY, 20);
        }
        BeginBusyCursor();
        return;
    }
    if (bRememberedMissing)
    {
        COM_SetState(ZM_STOP_MEASURE);
        EndBusyCursor();
        return;
    }
    COM_SetActivePortCount(1);
    LinkOpenFirstPort();
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SENSOR_READY, 20);
    BeginBusyCursor();
}

// One activation attempt on a multi-sensor interface.
void CMainFrame::StepMultiportActivation()
{
    // Sub-units activated anew follow the first only once they have acknowledged the slave request
    // again: an interface that was gone starts them as units of their own.
    if (ILinkMeasureDiagram* pPage = GetMeasureDiagramPage())
    {
        pPage->SetMultiSensorReady(0);
        pPage->SetInterfaceActivation(true);
    }
    COM_SetState(ZM_CNFG_ST_OPERATION_MEASURE_CONFIG);
    LinkOpenNextPort();
    ++m_connectionChoices.iActivationAttempts;
    if (m_connectionChoices.iActivationAttempts <= 3)
    {
        BeginBusyCursor();
        return;
    }
    COM_EndPortActivation();
    m_nSensorsForPages = LinkView().m_nCountActivePorts;
    CheckSensorRecordVersions();
    if (LinkView().m_nCountActivePorts > 1)
    {
        LinkMapHubSensorIndex();
        UpdateChannelBarTitles();
        SetTimer(TIMER_WND_MEASURE_ADJUST, TMR_MA_REFRESH, 20);
        SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RESHOW_PAGE, 120);
        if (m_iActivDisplayMenu == OPMODE_SENSOR_INFORMATION)
            SetTimer(TIMER_WND_SENSOR_INFORMATION, TMR_SI_REFRESH_PAGE, 220);
        COM_SetState(ZM_STOP_MEASURE);
        TerSend_SetAddresses(1, 0xFF);
    }
    else
    {
        COM_SetState(ZM_STOP_MEASURE);
        TerSend_SetAddresses(1, 0xFF);
        if (LinkView().m_nCountActivePorts == 1)
            CMessageBoxService::Show(this, OneSensorActivatedText(m_iLanguageOffset), EBoxButtons::Ok,
                                     EBoxIcon::None);
    }
    if (LinkView().m_nCountActivePorts < 4)
        EndBusyCursor();
    else
        BeginBusyCursor();
}

QString CMainFrame::OneSensorActivatedText(int iLanguageOffset)
{
    if (iLanguageOffset == 0)
        return QString::fromUtf8(TEXT_ONE_SENSOR_DE);
    if (iLanguageOffset == 2000)
        return QString::fromUtf8(TEXT_ONE_SENSOR_FR);
    return QString::fromUtf8(TEXT_ONE_SENSOR_EN);
}

// ---------------------------------------------------------------------------------------------
// Link operations of the search, the connection, the device commands and the multi-sensor
// interface. Each forwards to the link operation of its name.

void CMainFrame::LinkSearchActivatePort(int iPhase)
{
    COM_SearchActivatePort(iPhase);
}

void CMainFrame::LinkSearchStep()
{
    COM_SearchStep();
}

void CMainFrame::LinkStartSearch(int iMode)
{
    COM_StartSearch(iMode);
}

void CMainFrame::LinkUpdateConnection(int iMode)
{
    COM_UpdateConnection(0, iMode);
}

void CMainFrame::LinkOpenFirstPort()
{
    COM_OpenFirstPort();
}

void CMainFrame::LinkOpenNextPort()
{
    COM_OpenNextPort(m_connectionChoices.iActivationAttempts);
}

void CMainFrame::LinkMapHubSensorIndex()
{
    COM_MapHubSensorIndex();
}

void CMainFrame::LinkShowPrepareError()
{
    COM_ShowPrepareError();
}

void CMainFrame::LinkSetNewBaudrateRestartDevice()
{
    COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice();
}

void CMainFrame::LinkSetNewLowPassRestartDevice()
{
    COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice();
}

// The new rate goes to the sensor, and the link takes it as its own rate.
void CMainFrame::LinkWriteBaudRate(int iBaudCode)
{
    COM_WriteBaudRate(LinkView().m_iActiveRecord, iBaudCode);
    COM_TakeNewBaudCode(iBaudCode);
}

void CMainFrame::LinkWriteSoftwareConfigBlock(int iState)
{
    COM_WriteSoftwareConfigBlock(LinkView().m_nCurrentSensor, iState);
}

// iTextChoice 0 writes the first identification text, 1 the second, any other value both.
void CMainFrame::LinkWriteRotorOperationBlock(int iTextChoice)
{
    const ERotorTextChoice eWhich = iTextChoice == 0   ? ERotorTextChoice::TextA
                                    : iTextChoice == 1 ? ERotorTextChoice::TextB
                                                       : ERotorTextChoice::Both;
    COM_WriteRotorOperationBlock(m_iDeferredWriteSensor, eWhich);
}

// The close stops a running measurement the way its rate runs it: the link's rate data are derived
// anew from the rate the settings hold.
bool CMainFrame::LinkRederiveRateStreams()
{
    COM_ApplyRateIndex();
    return LinkView().m_bStreamingMode != 0;
}
