/*
 * Carries out what the sensor-connection page asks for by turning each request into a fixed
 * sequence of link calls on the main window. Reading methods hand out scan records, a snapshot of
 * the link state and the user's search choices. Acting methods stop the measurement, close ports,
 * mark rows in the connection list and start new connections. Work that must not run inside the
 * page's own call is deferred, either through the main frame's timers or through the link's pause.
 * The chosen interfaces live in a choices structure shared with the window, so the order in which
 * marks, counts and flags are reset matters.
 */
#include "frame/FrameHosts.h"
#include "frame/MainFrame.h"
#include "frame/Tq7View.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorInformation.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/QueuedPortOwner.h"
#include "platform/WindowTimers.h"
#include "sensorpages/DlgDiagnostic.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"
#include "sensorpages/SensorConnectionHost.h"

#include <algorithm>
#include <memory>

namespace
{
// Delay between closing the main port in RefreshPorts and the start of the new search.
constexpr unsigned SEARCH_RESTART_MS = 200;
constexpr unsigned CONNECT_ROW_MS = 100;
constexpr unsigned REOPEN_PAUSE_MS = 100;
constexpr unsigned APPLY_ROW_BAUD_MS = 100;
// Much shorter than the other delays: it only moves the activation out of the page's call, with no
// port closed just before it.
constexpr unsigned INTERFACE_ACTIVATION_MS = 10;

// The sensor-connection page's view of the main window: the link's scan records and state, the
// search choices the window keeps, and the named link operations a pick in the connection list
// starts. The list row in use and the no-multi-sensor-detection choice are the page's alone and
// kept here. The main window owns it and the view hands it to the page.
class CFrameSensorConnectionHost final : public ISensorConnectionHost
{
public:
    // Both arguments are kept as references, so the frame and the choices structure must outlive
    // this object.
    CFrameSensorConnectionHost(CMainFrame& frame, SConnectionChoices& rChoices)
        : m_frame(frame), m_rChoices(rChoices)
    {
    }

    const SPortRecord* ScanRecord(int iRow) override;
    const SPortRecord* PreviousScanRecord(int iRow) override;
    std::string PortDisplayName(const std::string& strPortName) override;
    std::string PortNameFromDisplay(const std::string& strDisplay) override;
    bool IsRememberedPortMissing() override;
    int CompatibleSensorsFound() override { return m_frame.LinkView().m_nCompatibleFound; }
    std::vector<std::string> MultiPortGroups() override;
    bool IsGroupChosen(int iGroup) override;
    SConnectionLinkState LinkState() override;
    QRect PageArea() override;
    int LanguageOffset() override { return m_frame.GetLanguageOffset(); }
    bool IsStartUpFinished() override { return !m_frame.IsFrameInitPending(); }
    bool GetOnlyUsb() override;
    void SetOnlyUsb(bool bOnlyUsb) override;
    bool GetNoMultiportDetection() override { return m_bNoMultiportDetection; }
    void SetNoMultiportDetection(bool bNoDetection) override { m_bNoMultiportDetection = bNoDetection; }
    void SetSearchActive(bool bActive) override;
    void BeginBusyCursor() override { m_frame.BeginBusyCursor(); }
    void EndBusyCursor() override { m_frame.EndBusyCursor(); }

    void KeepPreviousScanRecord(int iPreviousRow, int iRow) override;
    void MarkRowBaudUnknown(int iRow) override;
    void SetUsedPortRow(int iRow) override { m_iUsedPortRow = iRow; }
    void SetAllPortsEnabled(int iValue) override;
    void DisconnectSinglePort(const std::string& strPort) override;
    void DisconnectInterface() override;
    void CloseOpenPort() override;
    void ConnectSinglePort(int iRow, const std::string& strPort) override;
    void ChooseInterface(int iGroup) override;
    void ActivateChosenInterface() override;
    void ContinueConnectionSoon() override;
    void ApplyRowBaudRateSoon() override;
    void ChangeInterfaceBaudRate(int iBaudCode) override;
    bool AllInterfacePortsAnswered() override;
    void RestartAllInterfacePorts() override;
    void OnSensorDisconnected() override;
    void RefreshPorts() override;
    void KeepMeasureChoicesOnce() override;
    void CatchUpOnDeviceChange() override;
    void ScheduleSearch(unsigned uDelayMs) override;

private:
    CMainFrame& m_frame;
    // Shared with the window, not owned. An entry of aiSensorGroup equal to 1 marks that interface
    // as chosen; IsGroupChosen, ChooseInterface and DisconnectInterface all rely on that value.
    SConnectionChoices& m_rChoices;
    // The connection list's choice to search without detecting multi-sensor interfaces.
    bool m_bNoMultiportDetection = false;
    // The list row whose port the link uses; -1 none.
    int m_iUsedPortRow = -1;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Connection page: reading

const SPortRecord* CFrameSensorConnectionHost::ScanRecord(int iRow)
{
    // The result points into the link's own array and is no copy, so a caller sees later changes
    // to the record and must not hold it as a stable snapshot. A row outside the array, such as
    // the -1 used for "no row", gives null instead of an invalid index.
    return iRow >= 0 && iRow < LINK_SCAN_RECORDS
               ? &m_frame.LinkView().m_aPortAkt[static_cast<std::size_t>(iRow)]
               : nullptr;
}

const SPortRecord* CFrameSensorConnectionHost::PreviousScanRecord(int iRow)
{
    return iRow >= 0 && iRow < LINK_SCAN_RECORDS
               ? &m_frame.LinkView().m_aPortPrev[static_cast<std::size_t>(iRow)]
               : nullptr;
}

std::string CFrameSensorConnectionHost::PortDisplayName(const std::string& strPortName)
{
    return m_frame.COM_MakePortDisplayName(strPortName);
}

std::string CFrameSensorConnectionHost::PortNameFromDisplay(const std::string& strDisplay)
{
    return m_frame.COM_PortNameFromDisplay(strDisplay);
}

bool CFrameSensorConnectionHost::IsRememberedPortMissing()
{
    return m_frame.COM_IsRememberedPortMissing();
}

std::vector<std::string> CFrameSensorConnectionHost::MultiPortGroups()
{
    std::vector<std::string> astrGroups;
    // The cast gives null when the diagnostic page does not exist or is of another type; the
    // caller then gets an empty list, not an error.
    if (auto* pDiagnostic = dynamic_cast<CDlgDiagnostic*>(m_frame.GetDiagnosticPage()))
        pDiagnostic->GetMultiPortGroups(astrGroups);
    return astrGroups;
}

bool CFrameSensorConnectionHost::IsGroupChosen(int iGroup)
{
    // The range is tested before the index is used, so -1 or a group past the end simply counts as
    // not chosen.
    return iGroup >= 0 && iGroup < static_cast<int>(m_rChoices.aiSensorGroup.size()) &&
           m_rChoices.aiSensorGroup[static_cast<std::size_t>(iGroup)] == 1;
}

SConnectionLinkState CFrameSensorConnectionHost::LinkState()
{
    // The fields are copied at this moment. The page has to ask again after any link operation,
    // because the returned state does not follow the link.
    SConnectionLinkState state;
    // Only link state 1 counts as searching here; bSearchUnderWay further down comes from the
    // frame's own test, so the two can be asked separately.
    state.bSearching = m_frame.COM_GetState() == 1;
    state.bHasPortManager = m_frame.COM_MainPortManager() != nullptr;
    state.iConnectRecord = m_frame.LinkView().m_iActiveRecord;
    state.strOpenPortStatus = m_frame.COM_MainPortStatus();
    state.bConnectionReady = m_frame.IsConnectionReady();
    state.bConnectionInitialised = m_frame.IsSensorInitDone();
    state.nActivePorts = m_frame.LinkView().m_nCountActivePorts;
    state.bSearchUnderWay = m_frame.IsSearchUnderWay();
    return state;
}

QRect CFrameSensorConnectionHost::PageArea()
{
    // Without a main view the rectangle is a null one, which the caller can recognise with
    // isNull().
    return m_frame.MainView() != nullptr ? m_frame.MainView()->contentsRect() : QRect();
}

bool CFrameSensorConnectionHost::GetOnlyUsb()
{
    // While the start-up dialog exists its setting wins over the stored choice; once it is gone
    // the stored choice answers.
    return m_frame.StartUpDialog() != nullptr ? m_frame.StartUpDialog()->GetOnlyUsb()
                                              : m_rChoices.bSearchForOnlyUsbPorts;
}

void CFrameSensorConnectionHost::SetOnlyUsb(bool bOnlyUsb)
{
    // The choice is stored even when the dialog is there, so that GetOnlyUsb gives the same answer
    // after the dialog has been closed.
    m_rChoices.bSearchForOnlyUsbPorts = bOnlyUsb;
    if (m_frame.StartUpDialog() != nullptr)
        m_frame.StartUpDialog()->SetOnlyUsb(bOnlyUsb);
}

void CFrameSensorConnectionHost::SetSearchActive(bool bActive)
{
    // Outside start-up there is no dialog to show the search, and the call does nothing.
    if (m_frame.StartUpDialog() != nullptr)
        m_frame.StartUpDialog()->SetSearchActive(bActive);
}

// ---------------------------------------------------------------------------------------------
// Connection page: link operations

void CFrameSensorConnectionHost::KeepPreviousScanRecord(int iPreviousRow, int iRow)
{
    m_frame.COM_KeepPreviousScanRecord(iPreviousRow, iRow);
}

void CFrameSensorConnectionHost::MarkRowBaudUnknown(int iRow)
{
    m_frame.COM_MarkRecordBaudUnknown(iRow);
}

void CFrameSensorConnectionHost::SetAllPortsEnabled(int iValue)
{
    m_frame.COM_SetAllPortsEnabled(iValue);
}

void CFrameSensorConnectionHost::DisconnectSinglePort(const std::string& strPort)
{
    // The active port's name is handed over as the last used one first, while the port is still
    // open and before the link is told that it is closed.
    m_frame.COM_SetLastUsedPort(m_frame.LinkView().m_strActivePort);
    m_frame.COM_StopMeasurement();
    m_frame.COM_CloseMainPortOnly();
    m_frame.COM_SelectPortFromList(-1, strPort, 0);
    m_frame.COM_SetActivePortClosed();
    // Cleared before the information page is refreshed, so that the refresh already runs with the
    // sensor marked as not initialised.
    m_frame.SetSensorInitDone(0);
    if (ILinkSensorInformation* pPage = m_frame.GetSensorInformationPage())
        pPage->RefreshPage(false);
}

void CFrameSensorConnectionHost::DisconnectInterface()
{
    auto* pPage = m_frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    m_frame.COM_StopMeasurement();
    // The bound takes the smaller of the active port count and LINK_SENSORS, so with a count of 0
    // nothing is dropped. The count is read again on every pass, which is why it is set to 0 only
    // after the loop.
    for (int i = 0; i < std::min(m_frame.LinkView().m_nCountActivePorts, static_cast<int>(LINK_SENSORS)); ++i)
    {
        // The active row is looked up afresh for each port, since the pass before may have changed
        // the list. Without the page the list mark is skipped, but the port is still dropped.
        if (pPage != nullptr)
            m_frame.COM_SelectPortFromList(pPage->FindActiveRow(), "?", 2);
        m_frame.COM_DropInterfacePort(i);
    }
    m_frame.COM_CloseMainPortOnly();
    m_frame.COM_SetActivePortCount(0);
    // Only entries equal to 1 are reset; an entry with another value keeps it.
    for (int& iChosen : m_rChoices.aiSensorGroup)
        if (iChosen == 1)
            iChosen = 0;
    if (m_frame.CountAvailablePowerChannels() > 0)
        m_frame.ResetPowerChannels();
    m_frame.COM_SetActivePortClosed();
    m_frame.SetSensorInitDone(0);
    if (ILinkSensorInformation* pInformation = m_frame.GetSensorInformationPage())
        pInformation->RefreshPage(false);
}

void CFrameSensorConnectionHost::CloseOpenPort()
{
    m_frame.COM_StopMeasurement();
    // The port's name is taken from the port manager's status if there is one, otherwise from the
    // link's active port. This has to happen before the port is closed below, while the status
    // still describes the open port.
    m_frame.COM_SelectPortFromList(-1,
                                   m_frame.COM_MainPortManager() != nullptr
                                       ? m_frame.COM_MainPortStatus()
                                       : m_frame.LinkView().m_strActivePort,
                                   2);
    m_frame.COM_CloseMainPortOnly();
    m_frame.COM_SetActivePortClosed();
    m_frame.SetSensorInitDone(0);
}

void CFrameSensorConnectionHost::ConnectSinglePort(int iRow, const std::string& strPort)
{
    if (m_frame.COM_MainPortManager() == nullptr)
        m_frame.COM_CreatePortManager(m_frame.MainPortOwner());
    const SPortRecord* pRecord = ScanRecord(iRow);
    // A row without a scan record ends the attempt here, before the used row or the mark in the
    // connection list has changed.
    if (pRecord == nullptr)
        return;
    m_iUsedPortRow = iRow;
    m_frame.COM_SelectPortFromList(-1, strPort, 1);
    // A port closed a moment ago is opened again only after the link's reopening pause, as its
    // own reactivation does: a line opened at once may still carry the end of the old session.
    const std::string strName = pRecord->m_strName;
    // The step runs after this method has returned, so it holds its own copy of the port name
    // rather than the record pointer, whose contents a new scan may replace. It captures the frame
    // and not this object. The result of the connection attempt becomes the new state of the scan
    // record in the same row.
    m_frame.COM_PauseThen(REOPEN_PAUSE_MS,
                          [pFrame = &m_frame, iRow, strName]
                          {
                              pFrame->COM_SetScanRecordState(
                                  iRow, pFrame->COM_ConnectPortIndex(0, strName, iRow, PORT_REC_COMPATIBLE));
                          });
}

void CFrameSensorConnectionHost::ChooseInterface(int iGroup)
{
    // The guard protects only the mark. With iGroup -1 no entry is set, yet iChosenGroup still
    // becomes -1. Marks of other groups are left as they are; DisconnectInterface is what clears
    // them.
    if (iGroup >= 0 && iGroup < static_cast<int>(m_rChoices.aiSensorGroup.size()))
        m_rChoices.aiSensorGroup[static_cast<std::size_t>(iGroup)] = 1;
    m_rChoices.iChosenGroup = iGroup;
    m_frame.COM_SetCurrentSensor(0);
    // The activation walks the list from its first row again.
    m_frame.COM_RestartPortActivation();
}

void CFrameSensorConnectionHost::ActivateChosenInterface()
{
    // Reset before the timer is armed, so that the activation it triggers counts its attempts from
    // 0.
    m_rChoices.iActivationAttempts = 0;
    m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_ACTIVATION, INTERFACE_ACTIVATION_MS);
}

void CFrameSensorConnectionHost::ContinueConnectionSoon()
{
    // Only arms the timer: the connection goes on from the frame's timer handling, after the
    // page's call has returned.
    m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CONNECT_ROW, CONNECT_ROW_MS);
}

void CFrameSensorConnectionHost::ApplyRowBaudRateSoon()
{
    m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_APPLY_ROW_BAUDRATE, APPLY_ROW_BAUD_MS);
}

void CFrameSensorConnectionHost::ChangeInterfaceBaudRate(int iBaudCode)
{
    m_frame.COM_InitSensorAtConnection(iBaudCode);
}

bool CFrameSensorConnectionHost::AllInterfacePortsAnswered()
{
    return m_frame.COM_AllPortsAnswered();
}

void CFrameSensorConnectionHost::RestartAllInterfacePorts()
{
    m_frame.COM_RestartAllPorts();
}

void CFrameSensorConnectionHost::ScheduleSearch(unsigned uDelayMs)
{
    // Uses the same timer as RefreshPorts. While it is armed, CatchUpOnDeviceChange holds back,
    // because the coming search covers the change.
    m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, uDelayMs);
}

void CFrameSensorConnectionHost::OnSensorDisconnected()
{
    if (ILinkMeasureDiagram* pPage = m_frame.GetMeasureDiagramPage())
        pPage->OnSensorDisconnected();
}

// A new scan: the ports of the interface in use beyond the first are closed, then the search
// runs (at once when the frame's connection is not ready yet, else after the main port closed).
void CFrameSensorConnectionHost::RefreshPorts()
{
    // The search is marked as a refresh before either branch below can start it.
    m_frame.COM_MarkRefreshSearch();
    m_frame.ResetPowerChannels();
    m_frame.COM_CloseFurtherInterfacePorts();
    if (!m_frame.IsConnectionReady())
        m_frame.COM_UpdateConnection(0, 0);
    else
    {
        m_frame.COM_CloseMainPortOnly();
        m_frame.SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, SEARCH_RESTART_MS);
    }
}

void CFrameSensorConnectionHost::KeepMeasureChoicesOnce()
{
    // The two pages are looked up independently, so a missing one does not keep the other from
    // holding its choices.
    if (auto* pAdjust = m_frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST))
        pAdjust->KeepAxesOnce();
    if (auto* pDiagram = m_frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM))
        pDiagram->SetKeepSensorChecks(true);
}

// A search under way (it shows the busy cursor), or one about to start, reads the port list anyway.
void CFrameSensorConnectionHost::CatchUpOnDeviceChange()
{
    if (!m_frame.COM_ArePortsChanged() || m_frame.IsBusyCursorShown() ||
        m_frame.FrameTimers().IsArmed(TMR_MF_START_SEARCH) ||
        m_frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED))
        return;
    // The port managers are renewed first, so that the connection update after it works with
    // managers that match the changed devices.
    m_frame.COM_RenewPortManagersAfterDeviceChange();
    m_frame.COM_UpdateConnection(0, 0);
}

// The class is hidden in the unnamed namespace, so other files get the host only through this
// function and know it only by its interface. The caller owns the result.
std::unique_ptr<ISensorConnectionHost> MakeSensorConnectionHost(CMainFrame& frame,
                                                                SConnectionChoices& rChoices)
{
    return std::make_unique<CFrameSensorConnectionHost>(frame, rChoices);
}
