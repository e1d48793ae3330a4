// The main window as host of the start-up dialog and of the sensor-connection page: what they
// read of the link and the named link operations a pick in the connection list starts.

#include <QTimer>

#include "frame/MainFrame.h"
#include "frame/Tq7View.h"
#include "platform/QueuedPortOwner.h"
#include "ports/PortMan.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorInformation.h"
#include "sensorpages/DlgDiagnostic.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"

namespace
{
constexpr unsigned SEARCH_RESTART_MS = 200;
constexpr unsigned CONNECT_ROW_MS = 100;
constexpr unsigned REOPEN_PAUSE_MS = 100;
constexpr unsigned APPLY_ROW_BAUD_MS = 100;
constexpr unsigned INTERFACE_ACTIVATION_MS = 10;
// The frame's timers a search may have armed; a new choice drops them all.
constexpr unsigned LAST_SEARCH_TIMER = 250;
} // namespace

// ---------------------------------------------------------------------------------------------
// Start-up dialog

void CMainFrame::SetMainCaption(const QString& strCaption)
{
    setWindowTitle(strCaption);
}

void CMainFrame::CloseMainPortForSearch()
{
    COM_CloseMainPortOnly();
}

void CMainFrame::ScheduleSearch(unsigned uDelayMs)
{
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, uDelayMs);
}

void CMainFrame::RestartRunningSearch()
{
    for (unsigned uId = 0; uId <= LAST_SEARCH_TIMER; ++uId)
        KillTimer(TIMER_WND_MAIN_FRAME, uId);
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, SEARCH_RESTART_MS);
}

void CMainFrame::SearchAgainOverAllPorts()
{
    LinkStartSearch(4);
}

// The close runs once the dialog's click has returned.
void CMainFrame::CloseProgram()
{
    QTimer::singleShot(0, this, [this] { close(); });
}

ISearchProgressCells* CMainFrame::SearchProgressCells()
{
    return ViewAs<CDlgSensorConnection>(VT_PAGE_SENSOR_CONNECTION);
}

// ---------------------------------------------------------------------------------------------
// Connection page: reading

const SPortRecord* CMainFrame::ScanRecord(int iRow)
{
    return iRow >= 0 && iRow < SCAN_RECORDS ? &LinkView().m_aPortAkt[static_cast<std::size_t>(iRow)]
                                            : nullptr;
}

const SPortRecord* CMainFrame::PreviousScanRecord(int iRow)
{
    return iRow >= 0 && iRow < SCAN_RECORDS ? &LinkView().m_aPortPrev[static_cast<std::size_t>(iRow)]
                                            : nullptr;
}

std::string CMainFrame::PortDisplayName(const std::string& strPortName)
{
    return COM_MakePortDisplayName(strPortName);
}

std::string CMainFrame::PortNameFromDisplay(const std::string& strDisplay)
{
    return COM_PortNameFromDisplay(strDisplay);
}

bool CMainFrame::IsRememberedPortMissing()
{
    return COM_IsRememberedPortMissing();
}

std::vector<std::string> CMainFrame::MultiPortGroups()
{
    std::vector<std::string> astrGroups;
    if (auto* pDiagnostic = dynamic_cast<CDlgDiagnostic*>(GetDiagnosticPage()))
        pDiagnostic->GetMultiPortGroups(astrGroups);
    return astrGroups;
}

bool CMainFrame::IsGroupChosen(int iGroup)
{
    return iGroup >= 0 && iGroup < static_cast<int>(m_aiSensorGroup.size()) &&
           m_aiSensorGroup[static_cast<std::size_t>(iGroup)] == 1;
}

SConnectionLinkState CMainFrame::LinkState()
{
    SConnectionLinkState state;
    state.bSearching = COM_GetState() == 1;
    state.bHasPortManager = COM_MainPortManager() != nullptr;
    state.iConnectRecord = LinkView().m_iActiveRecord;
    state.strOpenPortStatus = COM_MainPortStatus();
    state.bConnectionReady = m_bConnectionReady;
    state.bConnectionInitialised = m_bSensorInitDone != 0;
    state.nActivePorts = LinkView().m_nCountActivePorts;
    return state;
}

QRect CMainFrame::PageArea()
{
    return MainView() != nullptr ? MainView()->contentsRect() : QRect();
}

bool CMainFrame::GetOnlyUsb()
{
    return m_pDlgStartUp != nullptr ? m_pDlgStartUp->GetOnlyUsb() : m_bSearchForOnlyUsbPorts;
}

void CMainFrame::SetOnlyUsb(bool bOnlyUsb)
{
    m_bSearchForOnlyUsbPorts = bOnlyUsb;
    if (m_pDlgStartUp != nullptr)
        m_pDlgStartUp->SetOnlyUsb(bOnlyUsb);
}

void CMainFrame::SetSearchActive(bool bActive)
{
    if (m_pDlgStartUp != nullptr)
        m_pDlgStartUp->SetSearchActive(bActive);
}

// ---------------------------------------------------------------------------------------------
// Connection page: link operations

void CMainFrame::KeepPreviousScanRecord(int iRow)
{
    COM_KeepPreviousScanRecord(iRow);
}

void CMainFrame::MarkRowBaudUnknown(int iRow)
{
    COM_MarkRecordBaudUnknown(iRow);
}

void CMainFrame::SetAllPortsEnabled(int iValue)
{
    COM_SetAllPortsEnabled(iValue);
}

void CMainFrame::DisconnectSinglePort(const std::string& strPort)
{
    COM_SetLastUsedPort(LinkView().m_strActivePort);
    COM_StopMeasurement();
    COM_CloseMainPortOnly();
    COM_SelectPortFromList(-1, strPort, 0);
    COM_SetActivePortClosed();
    m_bSensorInitDone = 0;
    if (ILinkSensorInformation* pPage = GetSensorInformationPage())
        pPage->RefreshPage(false);
}

void CMainFrame::DisconnectInterface()
{
    auto* pPage = ViewAs<CDlgSensorConnection>(VT_PAGE_SENSOR_CONNECTION);
    COM_StopMeasurement();
    for (int i = 0; i < std::min(LinkView().m_nCountActivePorts, static_cast<int>(SENSORS)); ++i)
    {
        if (pPage != nullptr)
            COM_SelectPortFromList(pPage->FindActiveRow(), "?", 2);
        COM_DropInterfacePort(i);
    }
    COM_CloseMainPortOnly();
    COM_SetActivePortCount(0);
    for (int& iChosen : m_aiSensorGroup)
        if (iChosen == 1)
            iChosen = 0;
    if (CountAvailablePowerChannels() > 0)
        ResetPowerChannels();
    COM_SetActivePortClosed();
    m_bSensorInitDone = 0;
    if (ILinkSensorInformation* pInformation = GetSensorInformationPage())
        pInformation->RefreshPage(false);
}

void CMainFrame::CloseOpenPort()
{
    COM_StopMeasurement();
    COM_SelectPortFromList(
        -1, COM_MainPortManager() != nullptr ? COM_MainPortStatus() : LinkView().m_strActivePort, 2);
    COM_CloseMainPortOnly();
    COM_SetActivePortClosed();
    m_bSensorInitDone = 0;
}

void CMainFrame::ConnectSinglePort(int iRow, const std::string& strPort)
{
    if (COM_MainPortManager() == nullptr)
        COM_CreatePortManager(m_pPortOwner.get());
    const SPortRecord* pRecord = ScanRecord(iRow);
    if (pRecord == nullptr)
        return;
    m_iUsedPortRow = iRow;
    COM_SelectPortFromList(-1, strPort, 1);
    // A port closed a moment ago is opened again only after the link's reopening pause, as its
    // own reactivation does: a line opened at once may still carry the end of the old session.
    const std::string strName = pRecord->m_strName;
    COM_PauseThen(
        REOPEN_PAUSE_MS, [this, iRow, strName]
        { COM_SetScanRecordState(iRow, COM_ConnectPortIndex(0, strName, iRow, PORT_REC_COMPATIBLE)); });
}

void CMainFrame::ChooseInterface(int iGroup)
{
    if (iGroup >= 0 && iGroup < static_cast<int>(m_aiSensorGroup.size()))
        m_aiSensorGroup[static_cast<std::size_t>(iGroup)] = 1;
    m_iChosenGroup = iGroup;
    COM_SetCurrentSensor(0);
    // The activation walks the list from its first row again.
    COM_RestartPortActivation();
}

void CMainFrame::ActivateChosenInterface()
{
    m_iActivationAttempts = 0;
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_ACTIVATION, INTERFACE_ACTIVATION_MS);
}

void CMainFrame::ContinueConnectionSoon()
{
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CONNECT_ROW, CONNECT_ROW_MS);
}

void CMainFrame::ApplyRowBaudRateSoon()
{
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_APPLY_ROW_BAUDRATE, APPLY_ROW_BAUD_MS);
}

void CMainFrame::ChangeInterfaceBaudRate(int iBaudCode)
{
    COM_InitSensorAtConnection(iBaudCode);
}

bool CMainFrame::AllInterfacePortsAnswered()
{
    return COM_AllPortsAnswered();
}

void CMainFrame::RestartAllInterfacePorts()
{
    COM_RestartAllPorts();
}

void CMainFrame::OnSensorDisconnected()
{
    if (ILinkMeasureDiagram* pPage = GetMeasureDiagramPage())
        pPage->OnSensorDisconnected();
}

// A new scan: the ports of the interface in use beyond the first are closed, then the search
// runs (at once when the frame's connection is not ready yet, else after the main port closed).
void CMainFrame::RefreshPorts()
{
    COM_MarkRefreshSearch();
    ResetPowerChannels();
    COM_CloseFurtherInterfacePorts();
    if (!m_bConnectionReady)
        COM_UpdateConnection(0, 0);
    else
    {
        COM_CloseMainPortOnly();
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, SEARCH_RESTART_MS);
    }
}
