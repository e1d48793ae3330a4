// The main window as host of the sensor-connection page: what it reads of the link and the named
// link operations a pick in the connection list starts.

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
// Waits in milliseconds. REOPEN_PAUSE_MS goes to COM_PauseThen together with the work to run
// afterwards; the others are handed to SetTimer, so their work starts only when the timer fires.
constexpr unsigned SEARCH_RESTART_MS = 200;
constexpr unsigned CONNECT_ROW_MS = 100;
constexpr unsigned REOPEN_PAUSE_MS = 100;
constexpr unsigned APPLY_ROW_BAUD_MS = 100;
constexpr unsigned INTERFACE_ACTIVATION_MS = 10;
} // namespace

// ---------------------------------------------------------------------------------------------
// Connection page: reading

const SPortRecord* CMainFrame::ScanRecord(int iRow)
{
    // Callers must test for nullptr, which stands for a row outside 0 to SCAN_RECORDS - 1.
    // Otherwise the pointer leads into the live array, so later changes to the record show through
    // it.
    return iRow >= 0 && iRow < SCAN_RECORDS ? &m_aPortAkt[static_cast<std::size_t>(iRow)] : nullptr;
}

const SPortRecord* CMainFrame::PreviousScanRecord(int iRow)
{
    return iRow >= 0 && iRow < SCAN_RECORDS ? &m_aPortPrev[static_cast<std::size_t>(iRow)] : nullptr;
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

// The diagnostic page fills the list. Without that page the result is empty, so an empty list does
// not tell whether there are no groups or no page.
std::vector<std::string> CMainFrame::MultiPortGroups()
{
    std::vector<std::string> astrGroups;
    if (auto* pDiagnostic = dynamic_cast<CDlgDiagnostic*>(GetDiagnosticPage()))
        pDiagnostic->GetMultiPortGroups(astrGroups);
    return astrGroups;
}

// Only the value 1 counts as chosen; an index outside the array gives false.
bool CMainFrame::IsGroupChosen(int iGroup)
{
    return iGroup >= 0 && iGroup < static_cast<int>(m_aiSensorGroup.size()) &&
           m_aiSensorGroup[static_cast<std::size_t>(iGroup)] == 1;
}

// Returns a copy taken at the moment of the call, so a page has to ask again to see a change.
// Without a port manager the status text is empty.
SConnectionLinkState CMainFrame::LinkState()
{
    SConnectionLinkState state;
    state.bSearching = COM_GetState() == 1;
    state.bHasPortManager = m_pPortMan != nullptr;
    state.iConnectRecord = m_iActiveRecord;
    state.strOpenPortStatus = m_pPortMan ? m_pPortMan->GetStatusText() : std::string();
    state.bConnectionReady = m_bConnectionReady;
    state.bConnectionInitialised = m_bSensorInitDone != 0;
    state.nActivePorts = m_nCountActivePorts;
    return state;
}

QRect CMainFrame::PageArea()
{
    return MainView() != nullptr ? MainView()->contentsRect() : QRect();
}

// While the start-up dialog exists its setting wins over the member. SetOnlyUsb writes both, so
// the value stays the same when the dialog is gone.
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
    // Only name and state come from the previous scan; the baud rate and the check value of the
    // current record stay as they are.
    if (iRow < 0 || iRow >= SCAN_RECORDS)
        return;
    SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(iRow)];
    const SPortRecord& rPrevious = m_aPortPrev[static_cast<std::size_t>(iRow)];
    rRecord.m_strName = rPrevious.m_strName;
    rRecord.m_iState = rPrevious.m_iState;
}

void CMainFrame::MarkRowBaudUnknown(int iRow)
{
    if (iRow >= 0 && iRow < SCAN_RECORDS)
        m_aPortAkt[static_cast<std::size_t>(iRow)].m_iBaud = -1;
}

// Both lists get the value, so a row reads the same whether it is taken from the current or the
// previous scan.
void CMainFrame::SetAllPortsEnabled(int iValue)
{
    for (SPortRecord& rRecord : m_aPortAkt)
        rRecord.m_iCheckValue = iValue;
    for (SPortRecord& rRecord : m_aPortPrev)
        rRecord.m_iCheckValue = iValue;
}

void CMainFrame::DisconnectSinglePort(const std::string& strPort)
{
    // Has to run before m_strActivePort takes the closed status below, or that text would be
    // remembered as the last used port.
    COM_SetLastUsedPort(m_strActivePort);
    COM_StopMeasurement();
    if (m_pPortMan)
        m_pPortMan->ClosePort(false);
    COM_SelectPortFromList(-1, strPort, 0);
    m_strActivePort = m_strClosedStatus;
    m_bSensorInitDone = 0;
    if (ILinkSensorInformation* pPage = GetSensorInformationPage())
        pPage->RefreshPage(false);
}

void CMainFrame::DisconnectInterface()
{
    auto* pPage = ViewAs<CDlgSensorConnection>(VT_PAGE_SENSOR_CONNECTION);
    COM_StopMeasurement();
    // The smaller of the count and the array size bounds the loop, so a count above the array size
    // cannot index past its end.
    for (int i = 0; i < std::min(m_nCountActivePorts, static_cast<int>(m_apPortMan.size())); ++i)
    {
        if (pPage != nullptr)
            COM_SelectPortFromList(pPage->FindActiveRow(), "?", 2);
        auto& pManager = m_apPortMan[static_cast<std::size_t>(i)];
        if (pManager)
            pManager->ClosePort(false);
        // The entry equal to m_pPortMan keeps its slot while the others are released. With three
        // active ports and the main manager in entry 0, entries 1 and 2 are reset and entry 0 is
        // only closed.
        if (pManager != m_pPortMan)
            pManager.reset();
    }
    if (m_pPortMan)
        m_pPortMan->ClosePort(false);
    // Cleared only after the loop, whose bound reads this count on each pass.
    m_nCountActivePorts = 0;
    for (int& iChosen : m_aiSensorGroup)
        if (iChosen == 1)
            iChosen = 0;
    if (CountAvailablePowerChannels() > 0)
        ResetPowerChannels();
    m_strActivePort = m_strClosedStatus;
    m_bSensorInitDone = 0;
    if (ILinkSensorInformation* pInformation = GetSensorInformationPage())
        pInformation->RefreshPage(false);
}

// Unlike DisconnectSinglePort, this neither records the last used port nor refreshes the sensor
// information page. The text for the list is taken from the manager before its port is closed;
// without a manager m_strActivePort serves instead.
void CMainFrame::CloseOpenPort()
{
    COM_StopMeasurement();
    COM_SelectPortFromList(-1, m_pPortMan ? m_pPortMan->GetStatusText() : m_strActivePort, 2);
    if (m_pPortMan)
        m_pPortMan->ClosePort(false);
    m_strActivePort = m_strClosedStatus;
    m_bSensorInitDone = 0;
}

// An invalid row ends the method before the used row or the list selection changes, though a
// missing port manager has been created by then.
void CMainFrame::ConnectSinglePort(int iRow, const std::string& strPort)
{
    if (!m_pPortMan)
        COM_CreatePortManager(m_pPortOwner.get());
    const SPortRecord* pRecord = ScanRecord(iRow);
    if (pRecord == nullptr)
        return;
    m_iUsedPortRow = iRow;
    COM_SelectPortFromList(-1, strPort, 1);
    // A port closed a moment ago is opened again only after the link's reopening pause, as its
    // own reactivation does: a line opened at once may still carry the end of the old session.
    const std::string strName = pRecord->m_strName;
    // The name is captured by value because the record may be overwritten during the pause. The
    // row has passed the check in ScanRecord, so indexing with it later is in range. The caller
    // gets control back before the connection is tried and must not expect the new state in the
    // record yet.
    COM_PauseThen(REOPEN_PAUSE_MS,
                  [this, iRow, strName]
                  {
                      m_aPortAkt[static_cast<std::size_t>(iRow)].m_iState =
                          COM_ConnectPortIndex(0, strName, iRow, PORT_REC_COMPATIBLE);
                  });
}

void CMainFrame::ChooseInterface(int iGroup)
{
    if (iGroup >= 0 && iGroup < static_cast<int>(m_aiSensorGroup.size()))
        m_aiSensorGroup[static_cast<std::size_t>(iGroup)] = 1;
    // Stored even when the index is out of range, in which case no group is marked. Groups marked
    // earlier keep their 1 until DisconnectInterface clears them.
    m_iChosenGroup = iGroup;
    m_nCurrentSensor = 0;
    // The activation walks the list from its first row again.
    COM_RestartPortActivation();
}

// The attempt count starts at zero for each activation; the work itself begins with the timer,
// after this method has returned.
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

// Uses the same timer id as RefreshPorts, so both lead to the same timer handling and differ only
// in the delay.
void CMainFrame::ScheduleSearch(unsigned uDelayMs)
{
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, uDelayMs);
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
    // Set before the branch below, so the mark is in place whichever way the search is started.
    m_bRefreshSearch = 1;
    ResetPowerChannels();
    if (m_nCountActivePorts > 1)
    {
        // Starts at 1 because the main port is dealt with further down. With four active ports,
        // entries 1 to 3 are closed; their managers stay in the array, unlike in
        // DisconnectInterface.
        for (std::size_t i = 1; i < m_apPortMan.size() && static_cast<int>(i) < m_nCountActivePorts; ++i)
            if (m_apPortMan[i])
                m_apPortMan[i]->ClosePort(false);
        m_nCountActivePorts = 0;
    }
    if (!m_bConnectionReady)
        COM_UpdateConnection(0, 0);
    else
    {
        if (m_pPortMan)
            m_pPortMan->ClosePort(false);
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, SEARCH_RESTART_MS);
    }
}
