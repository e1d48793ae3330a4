// Serial devices coming and going while the program runs. The port managers follow their own
// devices (close on removal, re-open on arrival); the main window keeps the search, the connection
// list and a running measurement in step with what is plugged in.

#include "ports/DeviceEventSource.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "platform/QueuedPortOwner.h"
#include "link/ILinkMeasureDiagram.h"
#include "sensorpages/DlgStartUp.h"
#include "base/FramePages.h"
#include "frame/MainFrame.h"

#include <QMetaObject>

#include <algorithm>
#include <cctype>
#include <string>

namespace
{

// The device nodes are looked at again a second after a port came, until they have settled.
constexpr unsigned DEVNODES_SETTLE_MS = 1000;

std::string UpperCase(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return strText;
}

// The port list knows the device that went as another port than the connected one. A name it does
// not know proves nothing.
bool IsAnotherPort(const std::string& strGone, const std::string& strConnected)
{
    CPortDetailArray& rList = GetPortDetailArray();
    return !strGone.empty() && rList.FindEntry(strGone).has_value() && rList.FindEntry(strConnected).has_value() &&
           !rList.IsSameEntry(strGone, strConnected);
}

// The port list knows the device that came as the connected port itself.
bool IsConnectedPort(const std::string& strCame, const std::string& strConnected)
{
    CPortDetailArray& rList = GetPortDetailArray();
    return !strCame.empty() && rList.FindEntry(strCame).has_value() &&
           rList.FindEntry(strConnected).has_value() && rList.IsSameEntry(strCame, strConnected);
}

} // namespace

void CMainFrame::StartDeviceNotifications()
{
    if (m_pDeviceEvents)
        return;
    m_pDeviceEvents = CreateDeviceEventSource();
    if (!m_pDeviceEvents)
        return;
    // Events arrive on the source's thread; the window handles them on its own, each as a copy.
    const bool bStarted = m_pDeviceEvents->Start(
        [this](const SDeviceEvent& event)
        { QMetaObject::invokeMethod(this, [this, event] { OnDeviceEvent(event); }, Qt::QueuedConnection); });
    if (!bStarted)
        m_pDeviceEvents.reset();
}

// A device event as the desktop reports it: the arrival or removal, then the change of the
// device nodes.
void CMainFrame::OnDeviceEvent(const SDeviceEvent& event)
{
    ++m_nDeviceEvents;
    // The port managers mark a removed port absent on their own threads, maybe only after the
    // window has searched again: the list drops it here first, so no search offers a port gone.
    if (!event.bArrival)
        MarkPortPresent(event.GetName(), false);
    // A device plugged in anew is told about anew when the program refuses it.
    COM_ForgetSerialNumberNotice(event.GetName());
    const SDeviceNotification device{SDeviceNotification::EKind::Device, true, event.GetName()};
    OnDeviceChange(event.bArrival ? EDeviceChange::Arrival : EDeviceChange::RemoveComplete, device);
    OnDeviceChange(EDeviceChange::NodesChanged, {});
}

int CMainFrame::OnDeviceChange(EDeviceChange eEvent, const SDeviceNotification& data)
{
    if (m_bDeviceChangeBlocked != 0)
    {
        // An interface plugged back in before its removal settled must still be found again.
        if (eEvent == EDeviceChange::Arrival && data.bIsPort && data.eKind != SDeviceNotification::EKind::Repeat)
            m_optHeldArrival = data;
        // The settling of a port that came before the block (one port of an interface back while
        // the removal of its other port was still to come) is taken up again once the block has
        // ended: its timer step was spent here, and the held arrival that follows the block only
        // counts on, so without it the port would never be searched.
        if (eEvent == EDeviceChange::NodesChanged && data.eKind == SDeviceNotification::EKind::Repeat &&
            m_bPortArrivalPending != 0)
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DEVNODES_CHANGED, DEVNODES_SETTLE_MS);
        return 0;
    }
    ++m_nDeviceChangeCalls;
    const bool bRepeat = data.eKind == SDeviceNotification::EKind::Repeat;
    auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION);

    // The port manager has already followed its own device; the list shows every port from now.
    if (pList != nullptr)
        pList->SetPortFilterMode(2);

    if (eEvent == EDeviceChange::NodesChanged && m_bPortArrivalPending != 0)
    {
        ++m_nNodesChangedCount;
        if (m_nNodesChangedCount > 3 || bRepeat)
            KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DEVNODES_CHANGED);

        if (m_pDlgStartUp != nullptr)
            m_pDlgStartUp->SetSearchActive(true);
        // A sensor that a connection update has found again since the port came (its own port
        // came back) is neither closed nor read anew: that search has just read the ports, and a
        // new one would break the run the user starts next. Another port that came (beside it, or
        // while that search was past its reading of the port list) is searched all the same.
        const bool bSettled = m_nNodesChangedCount == 4 || bRepeat;
        const bool bOnlyItsOwnPortCame =
            std::all_of(m_astrArrivedPorts.begin(), m_astrArrivedPorts.end(),
                        [this](const std::string& strCame)
                        { return IsConnectedPort(strCame, LinkView().m_strConnectedPort); });
        // A run the user started on it meanwhile shows it found again as well.
        const bool bFoundAgain = bSettled && m_bSensorReadyAtArrival == 0 && bOnlyItsOwnPortCame &&
                                 (IsSensorReadyOnMainPort() || (IsMeasurementRunning() && COM_IsMainPortOpen()));
        const std::string strStatus = COM_MainPortStatus();
        const bool bKeepPort =
            strStatus != LinkView().m_strActivePort &&
            UpperCase(strStatus).find(UpperCase(LinkView().m_strInterfaceDescription)) != std::string::npos &&
            LinkView().m_strActivePort != LinkView().m_strConnectedPort;
        if (!bKeepPort && !bFoundAgain)
            COM_ClosePortsAfterNodesChange();
        COM_CopyScanToPrevious();
        if (m_nNodesChangedCount == 1)
        {
            BeginBusyCursor();
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DEVNODES_CHANGED, DEVNODES_SETTLE_MS);
            return 1;
        }
        if (bSettled)
        {
            m_nNodesChangedCount = 0;
            // The port that came is searched as at start-up, once its device has had a moment to
            // settle (the search start is deferred); a run started meanwhile is not broken off:
            // the search follows once it has ended.
            if (pList != nullptr && !bFoundAgain)
            {
                if (IsRunOrSeriesUnderWay())
                    pList->SetListRefreshPending();
                else
                {
                    // The refresh searches at once, unless the start-up search has found nothing.
                    DeferSearchAfterDeviceChange(LinkView().m_bFirstSearch == 0 || IsConnectionReady());
                    pList->RefreshPortList();
                }
            }
            m_bPortArrivalPending = 0;
        }
    }

    if (data.eKind == SDeviceNotification::EKind::None)
        return 1;

    if (eEvent == EDeviceChange::Arrival && !bRepeat)
    {
        if (m_pDlgStartUp != nullptr)
            m_pDlgStartUp->SetSearchActive(false);
        // A port that came is searched once the device nodes have settled (the node change that
        // follows runs the list's refresh); one that came during a run once the run has ended.
        if (data.bIsPort && !IsRunOrSeriesUnderWay())
        {
            if (m_bPortArrivalPending == 0)
                m_astrArrivedPorts.clear();
            m_astrArrivedPorts.push_back(data.strName);
            m_bPortArrivalPending = 1;
            m_bSensorReadyAtArrival = IsSensorReadyOnMainPort() ? 1 : 0;
        }
        else if (data.bIsPort && pList != nullptr)
            pList->SetListRefreshPending();
    }

    if (eEvent == EDeviceChange::RemoveComplete)
    {
        if (m_pDlgStartUp != nullptr)
            m_pDlgStartUp->SetSearchActive(true);
        ++m_nRemovalCount;
        if (m_nRemovalCount == 2)
            COM_NotePortsChanged();
        if (m_iMultiSensorPortIndex >= 0 && m_nRemovalCount == 1 && !bRepeat)
        {
            // The interface's ports go one after the other: wait for the last before acting.
            SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DEVICE_REMOVED, 1000);
            BeginBusyCursor();
            m_optKeptRemoval = data;
            return 1;
        }
        if (m_nRemovalCount == 4 || bRepeat || m_iMultiSensorPortIndex < 0)
        {
            const bool bCurrent = m_nRemovalCount == 4 || m_iMultiSensorPortIndex < 0;
            KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DEVICE_REMOVED);
            m_nRemovalCount = 0;
            const SDeviceNotification used = bCurrent || !m_optKeptRemoval ? data : *m_optKeptRemoval;
            m_optKeptRemoval.reset();
            if (bRepeat || used.bIsPort)
                HandleRemoval(used, bRepeat);
        }
    }
    return 1;
}

// The main port went away under the link without its device node going (its reads failed: a
// hang-up, an I/O error, a terminal whose link stayed behind): the same as the device's removal.
// When the device events report it as well, the second report finds the port already handled.
void CMainFrame::OnMainPortEvent(uint32_t dwEvents)
{
    if ((dwEvents & PORT_EV_REMOVED) != 0 && m_iMultiSensorPortIndex < 0 &&
        COM_MainPortManager() != nullptr && COM_MainPortManager()->GetState() == PORT_STATE_REMOVED)
        OnDeviceChange(EDeviceChange::RemoveComplete,
                       {SDeviceNotification::EKind::Device, true, LinkView().m_strConnectedPort});
}

void CMainFrame::HandleRemoval(const SDeviceNotification& data, bool)
{
    COM_CopyScanToPrevious();
    const std::string strStatus = COM_MainPortStatus();
    // The port manager follows its device on its own thread and may have closed the port already
    // (its reader saw the hang-up first); its status then no longer names the port.
    const bool bMainPortRemoved =
        COM_MainPortManager() != nullptr && COM_MainPortManager()->GetState() == PORT_STATE_REMOVED;
    // The open port still named by the manager is the connected sensor's unless the device that went
    // is another port: the sensor on it stays connected and its views keep its values.
    const bool bOtherPortGone =
        LinkView().m_nCountActivePorts <= 1 && IsAnotherPort(data.strName, LinkView().m_strConnectedPort);
    const bool bConnectedPortGone =
        !LinkView().m_strConnectedPort.empty() &&
        ((strStatus == LinkView().m_strConnectedPort && !bOtherPortGone) || bMainPortRemoved);
    if (IsMeasurementRunning())
    {
        if (bConnectedPortGone)
        {
            COM_SetConnectedPortToActive();
            m_bSensorLostDuringMeasurement = 1;
            m_bReconnectPending = 1;
            NoteRunEnd(ERunEnd::PortLost);
            PressMeasureStop();
            if (auto* pAdjust = ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST))
                pAdjust->CancelScalingDialog();
        }
        else if (auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION))
        {
            pList->SetListRefreshPending();
        }
        return;
    }
    if (bConnectedPortGone)
    {
        if (ILinkMeasureDiagram* pPage = GetMeasureDiagramPage())
            pPage->OnSensorDisconnected();
        ShowStatusMessage(IDS_SENSOR_DISCONNECTED);
    }
    // A port without a manager any more: device notifications wait until the removal has settled.
    if (LinkView().m_nCountActivePorts > 1 && COM_CloseInterfacePortsAfterRemoval())
    {
        m_bDeviceChangeBlocked = 1;
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_END_BUSY, 2500);
    }
    // A port that came before this removal reached the window (one unit of an interface back while
    // the removal of its other unit was still on its way) is searched once the device nodes have
    // settled, and that search takes in this removal too: one now could find the interface half
    // back and connect that half as a sensor of its own. The search waits a moment, so that a
    // device going in several steps (an interface's units) is gone from the port list when read.
    if (m_bPortArrivalPending == 0)
    {
        DeferSearchAfterDeviceChange(LinkView().m_bFirstSearch == 0);
        LinkUpdateConnection(0);
    }
    // Bars still shown drop the sensors' numbers from their titles once fewer than two are left.
    UpdateChannelBarTitles();
    UpdateNavTreeItems();
}

CMainFrame::SDeviceChangeState CMainFrame::DeviceChangeState() const
{
    SDeviceChangeState state;
    state.nEvents = m_nDeviceEvents;
    state.nCalls = m_nDeviceChangeCalls;
    state.nNodesChanged = m_nNodesChangedCount;
    state.nRemovals = m_nRemovalCount;
    state.bPortArrivalPending = m_bPortArrivalPending != 0;
    state.bBlocked = m_bDeviceChangeBlocked != 0;
    return state;
}
