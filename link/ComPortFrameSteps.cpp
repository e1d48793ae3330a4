// The main window's steps on the link's ports and scan records: the window decides when, the link
// changes its own state.

#include <algorithm>

#include "link/ComPort.h"
#include "ports/PortDefs.h"
#include "ports/PortMan.h"

std::string CComPort::COM_MainPortStatus() const
{
    return m_pPortMan != nullptr ? m_pPortMan->GetStatusText() : std::string();
}

// The manager object survives the close, and so does any slot of m_apPortMan that shares it; only
// the reset calls in the other methods let managers go.
void CComPort::COM_CloseMainPortOnly()
{
    if (m_pPortMan != nullptr)
        m_pPortMan->ClosePort(false);
}

// Slot 0 and m_pPortMan can share one manager, so the object is not released until both references
// are gone. No ClosePort is issued here, unlike in the other methods that drop managers.
void CComPort::COM_DropPortManagers()
{
    for (auto& pPortMan : m_apPortMan)
        pPortMan.reset();
    m_pPortMan.reset();
}

void CComPort::COM_ClosePortsAfterNodesChange()
{
    // Without an open main port nothing is touched, not even the interface's other ports.
    if (m_pPortMan == nullptr || m_pPortMan->GetState() != PORT_STATE_OPEN)
        return;
    m_pPortMan->ClosePort(false);
    // A main manager that does not sit in slot 0 is closed and kept; the slots are then left as
    // they are.
    if (m_apPortMan[0] != m_pPortMan)
        return;
    // The interface's other ports go; the main port gets a fresh manager.
    for (std::size_t i = 1; i < m_apPortMan.size(); ++i)
    {
        if (m_apPortMan[i] != nullptr)
            m_apPortMan[i]->ClosePort(false);
        m_apPortMan[i].reset();
    }
    m_apPortMan[0].reset();
    COM_CreatePortManager(m_pPortOwner, m_pPortList);
    m_bPortsChanged = 1;
}

void CComPort::COM_RenewPortManagersAfterDeviceChange()
{
    if (m_pPortMan == nullptr || m_apPortMan[0] != m_pPortMan)
        return;
    // The lower bound keeps slot 0 in the loop even when no port is counted: a count of -1 or 0
    // becomes 1. The upper bound keeps the index inside the array.
    const int nPorts = std::clamp(m_nCountActivePorts, 1, static_cast<int>(m_apPortMan.size()));
    for (int i = 0; i < nPorts; ++i)
    {
        // This is a reference, so the reset below empties the slot itself and not a copy of the
        // pointer.
        std::shared_ptr<CPortMan>& rpPortMan = m_apPortMan[static_cast<std::size_t>(i)];
        if (rpPortMan != nullptr)
            rpPortMan->ClosePort(false);
        rpPortMan.reset();
    }
    m_pPortMan.reset();
    m_nCurrentSensor = 0;
    COM_CreatePortManager(m_pPortOwner, m_pPortList);
}

// The main port's manager stays open and in its slot; the others are closed and dropped. The
// result is true if a slot within the active count was already empty. With a count of zero or less
// the loop does not run and the result is false.
bool CComPort::COM_CloseInterfacePortsAfterRemoval()
{
    bool bManagerMissing = false;
    const int nSensors = std::min(m_nCountActivePorts, static_cast<int>(m_apPortMan.size()));
    for (int i = 0; i < nSensors; ++i)
    {
        std::shared_ptr<CPortMan>& rpPortMan = m_apPortMan[static_cast<std::size_t>(i)];
        if (rpPortMan == nullptr)
        {
            bManagerMissing = true;
            continue;
        }
        if (rpPortMan != m_pPortMan)
        {
            rpPortMan->ClosePort(false);
            rpPortMan.reset();
        }
    }
    return bManagerMissing;
}

void CComPort::COM_DropInterfacePort(int iPort)
{
    if (iPort < 0 || iPort >= static_cast<int>(m_apPortMan.size()))
        return;
    std::shared_ptr<CPortMan>& rpPortMan = m_apPortMan[static_cast<std::size_t>(iPort)];
    if (rpPortMan)
        rpPortMan->ClosePort(false);
    // The main port is closed above like any other, but its manager stays in the slot so that
    // m_pPortMan and the slot still agree.
    if (rpPortMan != m_pPortMan)
        rpPortMan.reset();
}

void CComPort::COM_CloseFurtherInterfacePorts()
{
    if (m_nCountActivePorts <= 1)
        return;
    // Port 0 is left open, and the closed managers stay in their slots.
    for (std::size_t i = 1; i < m_apPortMan.size() && static_cast<int>(i) < m_nCountActivePorts; ++i)
        if (m_apPortMan[i])
            m_apPortMan[i]->ClosePort(false);
    // With the count at 0, loops bounded by it, such as the one in COM_RestartAllPorts, reach no
    // port.
    m_nCountActivePorts = 0;
}

void CComPort::COM_TakeLastCompatibleAsOpenRecord()
{
    // The record must be saved before the offset is added. A last record of 3 gives open record 3
    // and a marker of 259; a marker of -1 becomes 255 and stays below the limit that
    // COM_OpenNextPort tests.
    m_iOpenPortRecord = m_iLastCompatibleRecord;
    // From 256 on, the activation opens every row shown as available.
    m_iLastCompatibleRecord += 256;
}

void CComPort::COM_EndPortActivation()
{
    // COM_OpenNextPort drops m_pPortMan while it searches; the manager it opened as port 0 becomes
    // the main one here. An empty slot 0 leaves m_pPortMan unchanged.
    if (m_apPortMan[0] != nullptr)
        m_pPortMan = m_apPortMan[0];
    m_iLastCompatibleRecord = -1;
}

void CComPort::COM_SetScanRecordState(int iRow, int iState)
{
    if (SPortRecord* pRecord = COM_RecordAt(iRow))
        pRecord->m_iState = iState;
}

void CComPort::COM_KeepPreviousScanRecord(int iPreviousRow, int iRow)
{
    SPortRecord* pRecord = COM_RecordAt(iRow);
    // m_aPortPrev is indexed directly below, so its row needs its own range check; the current row
    // was checked through COM_RecordAt.
    if (pRecord == nullptr || iPreviousRow < 0 || iPreviousRow >= SCAN_RECORDS)
        return;
    // The whole record: what the current one held at this place was another port's (its sensor).
    *pRecord = m_aPortPrev[static_cast<std::size_t>(iPreviousRow)];
    // The copied state describes the earlier scan. Left as connected, the record would be counted
    // by COM_MapHubSensorIndex as one of the open ports.
    if (pRecord->m_iState == PORT_REC_CONNECTED)
        pRecord->m_iState = PORT_REC_COMPATIBLE;
}

void CComPort::COM_MarkRecordBaudUnknown(int iRow)
{
    // COM_OpenNextPort turns this negative value into 0 before it sets the line.
    if (SPortRecord* pRecord = COM_RecordAt(iRow))
        pRecord->m_iBaud = -1;
}

void CComPort::COM_SetAllPortsEnabled(int iValue)
{
    // Both tables are set, so a record that COM_KeepPreviousScanRecord later copies over carries
    // the same value.
    for (SPortRecord& rRecord : m_aPortAkt)
        rRecord.m_iCheckValue = iValue;
    for (SPortRecord& rRecord : m_aPortPrev)
        rRecord.m_iCheckValue = iValue;
}

void CComPort::COM_TakeRememberedPort(int iRow, const std::string& strName, int iCheckValue)
{
    // The remembered name and value sit beside the scanned ones and do not overwrite them.
    if (SPortRecord* pRecord = COM_RecordAt(iRow))
    {
        pRecord->m_strRememberedName = strName;
        pRecord->m_iRememberedCheckValue = iCheckValue;
    }
}
