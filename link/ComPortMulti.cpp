// The multi-sensor interface: its sub-units each show up as a port of their own, all at address 1
// and with the interface's serial number. Opening the ports one by one, the channel slots from the
// sub-units' sensor indices, the serial-number check, the requests to all ports, the slave
// broadcast and the master's start, and the reply handlers of the multi-port states.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/MessageIds.h"
#include "platform/QueuedPortOwner.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "ports/ProcessPortList.h"
#include "link/ComPort.h"
#include "link/ILinkDiagnostic.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkMultiPortFrame.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkSoftwareConfig.h"
#include "link/ILinkStartUp.h"
#include "link/ILinkWriteBack.h"

namespace
{
constexpr int TEXT_ACTIVE = 5125;
constexpr int TEXT_AVAILABLE = 5126;
constexpr int TEXT_NO_SERIAL_NUMBER = 5928;
constexpr unsigned CHUNK_SIZE = 256;
constexpr unsigned ACTIVATION_STEP_MS = 100;
constexpr unsigned CONNECT_POLL_MS = 500;
constexpr unsigned SLAVE_ACK_WAIT_MS = 1250;
constexpr unsigned CLOSE_AFTER_MS = 1000;
constexpr uint32_t ROW_NOT_USED = 0xFFFFFF;
constexpr int MAX_PORTS = 4;
// Rotor-operation block written to several ports.
constexpr int STATE_ROTOR_OPERATION_ALL_PORTS = 1006;
// Connection page: timer 7 waits for the acknowledgements of the connection-time write.
constexpr unsigned TMR_SC_CONNECT_ACK_POLL = 7;

const char* const TEXT_BAD_SENSOR_INDEX =
    "One or more PX-HBs from HB-USB3 do not have a correct sensor index.\n"
    "The Numbers of the sensors in der Application may differ from these on device";

bool IsPort(int iPort)
{
    // Callers pass m_nCurrentSensor or a sensor argument that may be -1, so the lower bound
    // matters as much as the upper one.
    return iPort >= 0 && iPort < MAX_PORTS;
}

// The "COM<n>" a port record's name begins with (the port library's text: the port name, blanks,
// the description).
std::string PortNameOfRecord(const std::string& strName)
{
    // "COM5 USB Serial Port" gives "COM5". A name without a blank is returned whole, because find
    // then yields npos.
    return strName.substr(0, strName.find(' '));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Opening the ports of the interface

void CComPort::COM_OpenNextPort(int iSensor)
{
    // One call opens at most one port and leaves the next to a timer step. iSensor counts the
    // steps, while m_nCountActivePorts picks the slot; the two drift apart when a step finds no
    // record to open.
    m_nCurrentSensor = iSensor;
    ILinkSensorConnection* pPage = COM_ConnectionPage();
    if (pPage != nullptr && m_nCountActivePorts < MAX_PORTS)
    {
        const std::string strActive = COM_Text(TEXT_ACTIVE);
        const std::string strAvailable = COM_Text(TEXT_AVAILABLE);
        ILinkDiagnostic* pDiagnostic = m_pMainFrame != nullptr ? m_pMainFrame->GetDiagnosticPage() : nullptr;
        const int nRecords = std::min(m_nScanRecords, SCAN_RECORDS);
        // The search goes on behind the record opened last: after record 2 it starts at 3, and
        // after -1 at 0. Records passed over earlier are not looked at again in this run.
        for (int j = std::max(m_iLastOpenedRecord + 1, 0); j < nRecords; ++j)
        {
            // The main manager's port is one of the interface's; it is reopened as port 0.
            m_pPortMan.reset();
            SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(j)];
            const std::string strStatus = pPage->GetRowStatusText(j);
            // The set holds the sub-units of one interface: ports the detection grouped, all with the
            // serial number of the first port opened. A lone sensor's port, or another device's,
            // is not one of them, whatever its row reads; one it closed reads available.
            const bool bOfTheSet = pDiagnostic != nullptr &&
                                   pDiagnostic->IsPortInMultiPortGroup(PortNameOfRecord(rRecord.m_strName)) &&
                                   (m_nCountActivePorts <= 0 ||
                                    rRecord.m_sSensor.m_iSerialNumber == m_aSensor[0].m_iSerialNumber);
            // A record outside the set must not stay connected, because COM_MapHubSensorIndex
            // takes the connected records for the interface's ports and would give this one a
            // channel.
            if (!bOfTheSet)
            {
                if (strStatus == strActive)
                    pPage->SetRowStatusText(j, strAvailable);
                if (rRecord.m_iState == PORT_REC_CONNECTED)
                    rRecord.m_iState = PORT_REC_COMPATIBLE;
                continue;
            }
            // A row that reads active is opened in either mode. One that reads available is opened
            // only while the marker carries the 256 added by COM_TakeLastCompatibleAsOpenRecord;
            // otherwise it is just noted as compatible.
            bool bOpen = strStatus == strActive;
            if (strStatus == strAvailable)
            {
                if (m_iLastCompatibleRecord >= 256)
                    bOpen = true;
                else
                    rRecord.m_iState = PORT_REC_COMPATIBLE;
            }
            if (!bOpen)
                continue;

            // A negative count means that no port of this activation has been opened yet, so the
            // power channels are reset once, before the first one, and not again for ports 1 to 3.
            if (m_nCountActivePorts < 0)
            {
                if (m_pMainFrame != nullptr)
                    m_pMainFrame->ResetPowerChannels();
                m_nCountActivePorts = 0;
            }
            // The count is copied because the lambda below captures it by value. Capturing the
            // member's later value instead would send the data of every port to the wrong buffer
            // once the count has moved on.
            const int n = m_nCountActivePorts;
            const auto uPort = static_cast<std::size_t>(n);
            // The owner of a slot is made once and reused when the port is opened again. The
            // manager is given a raw pointer to it, so the shared pointer in m_apPortOwner has to
            // keep the owner alive. The lambda holds this, so the link must outlive any delivery.
            if (!m_apPortOwner[uPort])
                m_apPortOwner[uPort] = std::make_shared<CQueuedPortOwner>(
                    [this, n](unsigned int nMsgId, uintptr_t wParam, intptr_t lParam)
                    {
                        // The port number is part of the message id: data of port 2 comes as
                        // WM_MULTIPORT_DATA + 2. Any other message is ignored here.
                        if (nMsgId == WM_MULTIPORT_DATA + static_cast<unsigned>(n))
                            COM_OnPortData(static_cast<int>(wParam), reinterpret_cast<const uint8_t*>(lParam),
                                           n);
                    });
            IPortList& rList = m_pPortList != nullptr ? *m_pPortList : GetProcessPortList();
            auto pPortMan = std::make_shared<CPortMan>(rList, m_apPortOwner[uPort].get(),
                                                       WM_MULTIPORT_EVENT + static_cast<unsigned>(n),
                                                       WM_MULTIPORT_DATA + static_cast<unsigned>(n), true, 0);
            if (m_iLastCompatibleRecord >= 256)
                pPage->SetRowStatusText(j, strActive);
            pPortMan->ClosePort(false);
            // An unknown rate is stored as -1; cast to unsigned without the lower bound it would
            // become 4294967295.
            pPortMan->SetLineSettings8N1(static_cast<uint32_t>(std::max(rRecord.m_iBaud, 0)), 0);
            pPortMan->OpenPort(rRecord.m_strName, nullptr, CHUNK_SIZE);
            m_apPortMan[uPort] = std::move(pPortMan);
            rRecord.m_iState = PORT_REC_CONNECTED;

            // Record p belongs to port p.
            SSensorRecord& rSensor = m_aSensor[uPort];
            // This is a copy: later changes to m_aSensor do not reach the scan record, and a new
            // scan does not change the sensor in use.
            rSensor = rRecord.m_sSensor;
            if (m_pMainFrame != nullptr)
                if (ILinkWriteBack* pWriteBack = m_pMainFrame->GetWriteBack())
                {
                    // The blocks are stored under the port number n, so the write-back can find
                    // each sub-unit's own contents.
                    pWriteBack->StoreStatorOperationBlock(rSensor.m_strWriteBackStatorOperation, n);
                    pWriteBack->StoreRotorUserCalibBlock(rSensor.m_strWriteBackRotorCalibUser, n);
                    pWriteBack->StoreRotorOperationBlock(rSensor.m_strWriteBackRotorOperation, n);
                }
            // An encoder sensor makes a power channel available: the second one if the multi-port
            // frame already counts at least one, otherwise the first.
            if (rSensor.m_bEncoderSensor != 0)
            {
                if (m_pMultiPortFrame != nullptr && m_pMultiPortFrame->CountAvailablePowerChannels() >= 1)
                    m_pMultiPortFrame->MarkP2Available();
                else if (m_pMainFrame != nullptr)
                    m_pMainFrame->MarkP1Available();
                // This has to be set before ApplySensorRecordToChannels below, which is handed
                // this record to set up the channels.
                rSensor.m_chQuantityA = 'Y';
            }
            if (m_pMainFrame != nullptr)
                m_pMainFrame->ApplySensorRecordToChannels(n, EChannelRecordSetup::FromSensor, &rSensor);
            COM_TellLinkCheckResult(ELinkCheckResult::Accepted);

            // The count goes up after the slot is filled, so loops bounded by it do not meet a
            // port that is still being set up.
            m_nCountActivePorts += 1;
            m_iLastOpenedRecord = j;
            // The first port opened names the active port and record. Later ports can only lower
            // the current rate: 115200 followed by 57600 leaves 57600.
            if (n == 0)
            {
                m_strActivePort = rRecord.m_strName;
                m_iActiveRecord = j;
                m_iCurrentBaud = rRecord.m_iBaud;
            }
            else
                m_iCurrentBaud = std::min(m_iCurrentBaud, rRecord.m_iBaud);
            // Leaving the loop here limits the step to one port; the following records wait for
            // the next timer step.
            break;
        }
    }
    // The next step is armed even if this one opened nothing. Steps 0, 1 and 2 arm it and step 3
    // does not, which ends the chain.
    if (iSensor + 1 < MAX_PORTS)
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_ACTIVATION, ACTIVATION_STEP_MS);
}

void CComPort::COM_ReleasePortManagers()
{
    for (auto& pPortMan : m_apPortMan)
    {
        // The main port is not closed here. Its slot is emptied like the others, but m_pPortMan
        // still holds the manager.
        if (pPortMan && pPortMan != m_pPortMan)
            pPortMan->ClosePort(false);
        pPortMan.reset();
    }
    // Bytes left from the old ports would otherwise stand in front of the first answer from the
    // new ones.
    COM_ClearPortBuffers();
}

// ---------------------------------------------------------------------------------------------
// Channel slots and serial numbers

void CComPort::COM_MapHubSensorIndex()
{
    // Every slot starts as its own number, so ports that get no assignment below still have a
    // valid channel.
    for (int i = 0; i < 6; ++i)
        m_aiChannelPort[static_cast<std::size_t>(i)] = i;
    // The connected records in scan order; r is a record's number among them.
    std::vector<int> aiConnected;
    for (int j = 0; j < std::min(m_nScanRecords, SCAN_RECORDS); ++j)
        if (m_aPortAkt[static_cast<std::size_t>(j)].m_iState == PORT_REC_CONNECTED)
            aiConnected.push_back(j);
    std::vector<bool> abTaken(aiConnected.size(), false);
    const int nPorts = std::clamp(m_nCountActivePorts, 0, MAX_PORTS);
    // Each round gives the next channel k to the untaken record with the smallest sensor index.
    // With indices 3, 1, 2 in scan order, records 1, 2 and 0 are chosen in turn: m_aiChannelSensor
    // becomes 1, 2, 0 and m_aiChannelPort begins 2, 0, 1. The first maps channel to record, the
    // second record to channel, so both must be written together.
    for (int k = 0; k < nPorts; ++k)
    {
        int iChosen = -1;
        for (std::size_t r = 0; r < aiConnected.size(); ++r)
        {
            if (abTaken[r])
                continue;
            // A row shown in this colour takes no part in the choice, but it keeps its number r,
            // so the numbering of the others does not shift.
            if (m_pMultiPortFrame != nullptr &&
                m_pMultiPortFrame->GetConnectionRowColour(aiConnected[r]) == ROW_NOT_USED)
                continue;
            const uint8_t byIndex = m_aPortAkt[static_cast<std::size_t>(aiConnected[r])].m_sSensor.m_byHeaderByteA;
            // The comparison is strict, so of two records with the same index the earlier one in
            // scan order gets the lower channel.
            if (iChosen < 0 ||
                byIndex < m_aPortAkt[static_cast<std::size_t>(aiConnected[static_cast<std::size_t>(iChosen)])]
                              .m_sSensor.m_byHeaderByteA)
                iChosen = static_cast<int>(r);
        }
        // Fewer eligible records than ports: the remaining ports keep their identity.
        if (iChosen < 0)
            break;
        const auto uChosen = static_cast<std::size_t>(iChosen);
        const uint8_t byIndex = m_aPortAkt[static_cast<std::size_t>(aiConnected[uChosen])].m_sSensor.m_byHeaderByteA;
        // Since the smallest index is taken first, a 0 is found in the first round, while a 5
        // shows up only after the valid ones have been assigned. The reset below therefore also
        // undoes assignments already made to the first four slots.
        if (byIndex < 1 || byIndex > 4)
        {
            COM_ShowMultiPortMessage(TEXT_BAD_SENSOR_INDEX, false);
            for (int i = 0; i < 4; ++i)
                m_aiChannelPort[static_cast<std::size_t>(i)] = i;
            break;
        }
        // More than six records may be connected, but m_aiChannelPort is filled for six slots
        // only.
        if (iChosen < 6)
            m_aiChannelPort[uChosen] = k;
        m_aiChannelSensor[static_cast<std::size_t>(k)] = iChosen;
        abTaken[uChosen] = true;
    }
    m_nCurrentSensor = 0;
}

namespace
{
// 0, or 0xFFFFFFFF: the maker has not assigned the serial number yet.
bool HasSerialNumber(int32_t iSerial)
{
    // The number is held signed, so an unassigned one reads as -1; the cast makes the comparison
    // with 0xFFFFFFFF work.
    return iSerial != 0 && static_cast<uint32_t>(iSerial) != 0xFFFFFFFFu;
}
} // namespace

// The sub-units of one interface report the interface's serial number, by which its ports are told
// from those of another interface. A first ready sensor without one cannot be grouped: the user is
// told, and every ready sensor without a serial number is refused as a device this program does
// not support. The program goes on with the sensors left, as it does after refusing any device.
bool CComPort::COM_CheckSerialNumbers()
{
    bool bFirst = true;
    int32_t iSerial = 0;
    for (int j = 0; j < std::min(m_nScanRecords, SCAN_RECORDS); ++j)
    {
        const SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(j)];
        // Ports already connected are not compared, only those found compatible. If there are
        // none, the check passes.
        if (rRecord.m_iState != PORT_REC_COMPATIBLE)
            continue;
        const int32_t iValue = rRecord.m_sSensor.m_iSerialNumber;
        // The first compatible record sets the number the rest must match. Only a missing number
        // at this place leads to a refusal; a later record without one simply differs from the
        // first and makes the result false.
        if (bFirst)
        {
            if (!HasSerialNumber(iValue))
            {
                // The refusal takes these records out of the compatible state, so the next check
                // begins with a sensor that has a number.
                COM_RefuseSensorsWithoutSerialNumber();
                return false;
            }
            iSerial = iValue;
            bFirst = false;
        }
        else if (iValue != iSerial)
            return false;
    }
    return true;
}

// The user is told once for each time such a device is plugged in, not at every search while it
// stays: each refused port is noted until it goes or comes again.
void CComPort::COM_RefuseSensorsWithoutSerialNumber()
{
    bool bNew = false;
    for (int j = 0; j < std::min(m_nScanRecords, SCAN_RECORDS); ++j)
    {
        SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(j)];
        if (rRecord.m_iState != PORT_REC_COMPATIBLE || HasSerialNumber(rRecord.m_sSensor.m_iSerialNumber))
            continue;
        // The state and the count of compatible sensors have to change together; the test for zero
        // keeps the count from going negative.
        rRecord.m_iState = PORT_REC_NOT_COMPATIBLE;
        if (m_nCompatibleFound > 0)
            --m_nCompatibleFound;
        const std::string strPort = PortNameOfRecord(rRecord.m_strName);
        // The short port name is the key, since COM_ForgetSerialNumberNotice looks for exactly
        // that form.
        if (std::find(m_astrToldWithoutSerialNumber.begin(), m_astrToldWithoutSerialNumber.end(), strPort) ==
            m_astrToldWithoutSerialNumber.end())
        {
            m_astrToldWithoutSerialNumber.push_back(strPort);
            bNew = true;
        }
    }
    // The sensors have been refused by now in any case; only the repeated message is left out.
    if (!bNew)
        return;
    std::string strText = COM_Text(TEXT_NO_SERIAL_NUMBER);
    const std::size_t nAt = strText.find("<this app>");
    // The placeholder is 10 characters long, which is the length replaced. A text without it is
    // shown unchanged.
    if (nAt != std::string::npos)
        strText.replace(nAt, 10, "TQ7");
    COM_ShowMultiPortMessage(strText, true);
}

void CComPort::COM_ForgetSerialNumberNotice(const std::string& strPortName)
{
    std::vector<std::string>& rTold = m_astrToldWithoutSerialNumber;
    // A name that does not begin with "COM", an empty one included, clears all notes. "COM5"
    // removes just its own entry and leaves "COM50" alone, because whole names are compared.
    if (strPortName.rfind("COM", 0) != 0)
        rTold.clear();
    else
        rTold.erase(std::remove(rTold.begin(), rTold.end(), strPortName), rTold.end());
}

// ---------------------------------------------------------------------------------------------
// Writing to the ports

bool CComPort::COM_WriteToPort(int iPort, const std::string& strText)
{
    if (!IsPort(iPort))
        return false;
    const auto& pPortMan = m_apPortMan[static_cast<std::size_t>(iPort)];
    // A missing manager and a failed write both give false, so callers need no check of their own
    // for an empty slot.
    return pPortMan != nullptr && pPortMan->WriteString(strText);
}

void CComPort::COM_ClearPortBuffers()
{
    for (CPortBuffer& rBuffer : m_aPortRx)
        rBuffer.Clear();
}

std::string CComPort::COM_BuildSlaveBroadcast()
{
    std::string strFrame{'\x02', 'Z', '\x01', '\xFF', '\x02', '\x04', 'A'};
    // The check is appended before the stuffing, so it is formed over the unstuffed bytes and its
    // own bytes go through StuffStx as well. Swapping the two calls would change the frame.
    AppendFrameCheck(strFrame);
    StuffStx(strFrame);
    return strFrame;
}

void CComPort::COM_SendSlaveBroadcast()
{
    // Without the sub-units of an interface (gone, or never there) no one is to follow.
    if (m_iZMCOMConfgFlow == ZM_TRIGGER_ACTIV || m_nCountActivePorts < 2)
        return;
    const std::string strFrame = COM_BuildSlaveBroadcast();
    TerSend_SetExpectedCmd(TERSEND_START_MEASURE);
    // The counter, the state and the empty buffers must be ready before the first write, because
    // an acknowledgement may follow at once.
    m_nSlaveAckCount = 0;
    m_iZMCOMConfgFlow = ZM_4xS_SET_234_TO_SLAVE;
    COM_ClearPortBuffers();
    // Port 0 is left out: it is the master and gets its start from COM_SendStartMeasureMulti.
    for (int i = 1; i < std::min(m_nCountActivePorts, MAX_PORTS); ++i)
        COM_WriteToPort(i, strFrame);
    // This bounds the wait for the acknowledgements.
    COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_PREPARE_ERROR, SLAVE_ACK_WAIT_MS);
    if (m_pMultiPortFrame != nullptr)
        m_pMultiPortFrame->SetMultiPortSyncError(false);
}

bool CComPort::COM_SendStartMeasureMulti()
{
    std::string strRequest;
    TerSend_BuildStartMeasureA(strRequest);
    // Clearing comes before the write; afterwards it could throw away the first bytes of the new
    // stream.
    COM_ClearPortBuffers();
    m_bStreamStarted = 0;
    // A new measurement may tell its own synchronisation error.
    m_bSyncErrorShown = 0;
    // The start goes to port 0 alone; the other ports are prepared by COM_SendSlaveBroadcast.
    return COM_WriteToPort(0, strRequest);
}

void CComPort::COM_StopMultiPortStream()
{
    // The sub-units of an interface only ever stream.
    m_bStreamingMode = 1;
    m_bMeasureActive = 0;
    // COM_StopMeasurement looks at m_bStreamingMode first. With 0 it would only arm the watchdog
    // and send no stop bytes, which is why the mode is set above.
    COM_StopMeasurement();
}

bool CComPort::COM_RequestValuesAllPorts(int iSensor)
{
    std::string strRequest;
    TerSend_BuildReadValues(strRequest);
    m_iZMCOMConfgFlow = ZM_4xS_SINGLE_SHOT;
    COM_ClearPortBuffers();
    // The flags must be cleared before the requests go out, or an answer from the previous round
    // would count for this one.
    m_abPortAnswered.fill(0);
    // A value for the configuration dialog is asked from one sensor. In this case alone iSensor is
    // used; otherwise callers may pass -1.
    if (m_bValueToSoftwareConfig != 0)
        return COM_WriteToPort(iSensor, strRequest);
    bool bAll = true;
    // The write stands on the left of the && so that it runs even after an earlier port has
    // failed. The other way round, the first failure would keep the request from all later ports.
    for (int i = 0; i < std::min(m_nCountActivePorts, MAX_PORTS); ++i)
        bAll = COM_WriteToPort(i, strRequest) && bAll;
    return bAll;
}

bool CComPort::COM_RestartAllPorts()
{
    m_iZMCOMConfgFlow = ZM_4xS_RESTART_ALL;
    std::string strRequest;
    TerSend_BuildRestart(strRequest);
    m_nConnectAckCount = 0;
    COM_ClearPortBuffers();
    for (int i = 0; i < std::min(m_nCountActivePorts, MAX_PORTS); ++i)
    {
        // The first failed write ends the loop, although the ports before it have already been
        // sent their restart.
        if (!COM_WriteToPort(i, strRequest))
        {
            if (ILinkStartUp* pDialog = COM_StartUpDialog())
                pDialog->EndSearchProgress();
            return false;
        }
    }
    return true;
}

bool CComPort::COM_InitSensorAtConnection(int iBaudCode)
{
    m_iZMCOMConfgFlow = ZM_CNFG_ST_OPERATION_CONNECT;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->BeginBusyCursor();
    // The time is read once, so all sub-units are given the same moment.
    const int64_t iNow = static_cast<int64_t>(std::time(nullptr));
    m_nConnectAckCount = 0;
    COM_ClearPortBuffers();
    for (int i = 0; i < std::min(m_nCountActivePorts, MAX_PORTS); ++i)
    {
        SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(i)];
        // The new rate code goes into the record first, because the block contents below are taken
        // from the record.
        rSensor.m_byBaudCode = static_cast<uint8_t>(iBaudCode);
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->SetSearchActive(true);
        // Each sub-unit's block starts from what that sub-unit holds, so no byte of another one's
        // block is written into it.
        std::string strText = rSensor.m_strWriteBackStatorOperation;
        // The order matters: the block is begun from the stored contents, then the current
        // settings are put in, and the frame is finished last, when nothing in it changes any
        // more.
        TerSend_BuildWriteBlock(strText, TERSEND_BLOCKNR_STATOR_OPERATION);
        TerSend_WriteBlockSetContentStatorOperation(strText, &iNow, &rSensor.m_byOperationByte12,
                                                    &rSensor.m_byOperationByte13, &rSensor.m_byOperationFlag,
                                                    &rSensor.m_byBaudCode, &rSensor.m_byDigitalFunction,
                                                    &rSensor.m_byOperationByte18, &rSensor.m_iLowPassA,
                                                    &rSensor.m_iLowPassB);
        const std::string strFrame = TerSend_FinishWriteFrame(strText, false);
        // On a failure no poll timer is started, and ports with a lower number have already been
        // sent their block.
        if (!COM_WriteToPort(i, strFrame))
        {
            if (ILinkStartUp* pDialog = COM_StartUpDialog())
                pDialog->EndSearchProgress();
            if (ILinkSensorConnection* pPage = COM_ConnectionPage())
                pPage->SetBaudChangeRunning(false);
            return false;
        }
    }
    // The acknowledgements are counted in ZMCOMConfg_AnalyseAckMultiPort, which arms this timer
    // again until the last port has answered.
    COM_SetTimer(TIMER_WND_SENSOR_CONNECTION, TMR_SC_CONNECT_ACK_POLL, CONNECT_POLL_MS);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reply handlers of the multi-port states

void CComPort::COM_SelectMultiPortHandler()
{
    // The handler follows from the command the link expects. For any other command, such as the
    // start of a measurement, the handler set before stays in place.
    switch (TerSend_GetExpectedCmd())
    {
    case TERSEND_ACK:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseAckMultiPort;
        break;
    case TERSEND_NAK:
    case TERSEND_RESTART:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseNakMultiPort;
        break;
    case TERSEND_READ_VALUES:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseValuesMultiPort;
        break;
    default:
        break;
    }
}

void CComPort::ZMCOMConfg_AnalyseAckMultiPort()
{
    const int p = m_nCurrentSensor;
    // The acknowledgement carries nothing that is read here; from now on only the state decides
    // what happens, so its bytes can go.
    if (IsPort(p))
        m_aPortRx[static_cast<std::size_t>(p)].Clear();
    switch (m_iZMCOMConfgFlow)
    {
    case ZM_CNFG_SW_CONFIG_SET_SCALING_A:
        m_pfnReplyHandler = nullptr;
        COM_CommitSoftwareConfigWrite();
        ZMCOMConfg_TakeSoftwareConfigBlock();
        if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
        {
            // The row of the sensor that took its scaling: its button now offers to change it.
            const int iRow = IsPort(p) ? m_aiChannelPort[static_cast<std::size_t>(p)] : 0;
            pPage->OnChannelUnitChanged(iRow);
            pPage->UpdateScalingButton(iRow);
        }
        COM_EndBusyCursor();
        break;
    case ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS:
        // The sensor keeps what was written, as on a single port: a later write of the interface
        // is not held back for this one.
        m_pfnReplyHandler = nullptr;
        COM_CommitSoftwareConfigWrite();
        COM_EndBusyCursor();
        break;
    case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
        m_pfnReplyHandler = nullptr;
        // The restart is left to the timer, so it happens outside this reply handler.
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_LOWPASS_RESTART, 100);
        break;
    case ZM_CNFG_ST_OPERATION_CONNECT:
        // The counter doubles as the number of the port whose answer is due, so that buffer is
        // cleared before the counter moves on.
        if (IsPort(m_nConnectAckCount))
            m_aPortRx[static_cast<std::size_t>(m_nConnectAckCount)].Clear();
        m_nConnectAckCount += 1;
        m_pfnReplyHandler = nullptr;
        // With three ports the first two acknowledgements arm the poll again and the third
        // restarts all ports. COM_RestartAllPorts then sets the counter back to 0.
        if (m_nConnectAckCount < m_nCountActivePorts)
            COM_SetTimer(TIMER_WND_SENSOR_CONNECTION, TMR_SC_CONNECT_ACK_POLL, CONNECT_POLL_MS);
        else
            COM_RestartAllPorts();
        break;
    case ZM_SAVE_SW_CONFIG2_START:
        // Only the first step of the write-back empties all buffers; for the following sensors,
        // clearing the answering port above is enough.
        COM_ClearPortBuffers();
        [[fallthrough]];
    case ZM_SAVE_SW_CONFIG2_NEXT_SENSOR:
        // Each sensor takes two acknowledgements: this one leads to the rotor operation block, and
        // the one for that block moves on to the next sensor.
        m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_CONTINUE_2;
        COM_RunWriteBackStep(EWriteBackStep::RotorOperation);
        break;
    case ZM_SAVE_SW_CONFIG2_CONTINUE_2:
    {
        m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_NEXT_SENSOR;
        ILinkWriteBack* pWriteBack = m_pMainFrame != nullptr ? m_pMainFrame->GetWriteBack() : nullptr;
        // A missing write-back is treated like one with no sensor left: the write-back counts as
        // done and the closing timer is started.
        if (pWriteBack == nullptr || !pWriteBack->NextSensor())
        {
            m_bWriteBackDone = 1;
            m_iZMCOMConfgFlow = ZM_SAVE_SW_CONFIG2_DONE;
            COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CLOSE, CLOSE_AFTER_MS);
        }
        break;
    }
    case ZM_4xS_SET_CTRL_OFF:
    case ZM_4xS_SET_CTRL_ON:
        // The lamp follows port 0; the answers of the other ports only count towards completion.
        if (p == 0)
            if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            {
                pPage->RunState().iCtrlSignal = m_iZMCOMConfgFlow == ZM_4xS_SET_CTRL_ON ? 1 : 0;
                pPage->ShowControlSignalLed();
            }
        if (IsPort(p))
            m_abPortAnswered[static_cast<std::size_t>(p)] = 1;
        // The values are requested once the last port has confirmed, so they are read with the new
        // signal setting on all ports.
        if (COM_AllPortsAnswered())
        {
            COM_RequestValuesAllPorts(-1);
            m_pfnReplyHandler = nullptr;
        }
        break;
    case STATE_ROTOR_OPERATION_ALL_PORTS:
        m_pfnReplyHandler = nullptr;
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        COM_TellLinkCheckResult(ELinkCheckResult::MultiSensor);
        break;
    default:
        break;
    }
}

void CComPort::ZMCOMConfg_AnalyseNakMultiPort()
{
    const int p = m_nCurrentSensor;
    if (!IsPort(p))
        return;
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(p)];
    // The code sits at index 5, so at least six bytes are needed. A shorter answer stays in the
    // buffer until more has arrived.
    if (rBuffer.Length() <= 5)
        return;
    COM_SetLastError(p, rBuffer.At(5));
    if (m_iZMCOMConfgFlow == ZM_SAVE_SW_CONFIG2_START)
    {
        m_pfnReplyHandler = nullptr;
        rBuffer.Clear();
    }
}

void CComPort::ZMCOMConfg_AnalyseValuesMultiPort()
{
    const int p = m_nCurrentSensor;
    if (!IsPort(p))
        return;
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(p)];
    // The answer comes in on port p but belongs to channel k, as assigned by
    // COM_MapHubSensorIndex. The clamp keeps k inside the four channels whatever the table holds.
    const int k = std::clamp(m_aiChannelPort[static_cast<std::size_t>(p)], 0, 3);
    const auto uK = static_cast<std::size_t>(k);
    // The layout is that of the single-sensor value answer, with the raw reading at 5, the value
    // at 9 and the control signal at 13. The second pair at 7 and 11 is not read, because a
    // sub-unit fills one channel here.
    if (rBuffer.Length() >= 16)
    {
        m_auRawReading[uK] = TerSend_GetU16(rBuffer.At(5), rBuffer.At(6));
        m_aiRawValue[uK] = TerSend_GetS16(rBuffer.At(9), rBuffer.At(10));
        const bool bPowerSlot = (k == 1 && m_pMultiPortFrame != nullptr && m_pMultiPortFrame->IsP1Possible()) ||
                                (k == 3 && m_pMultiPortFrame != nullptr && m_pMultiPortFrame->IsP2Possible());
        // The -1 tells COM_Unwrap16 to start afresh: the offset becomes 0 and the reading is noted
        // as the last one. A reading of 300 therefore returns 300, and a later call without the
        // reset counts wraps from there. Channel 1 uses slot 0 and channel 3 slot 1.
        if (bPowerSlot && m_aSensor[static_cast<std::size_t>(p)].m_byDigitalFunction == 7)
            m_aiRawValue[uK] = static_cast<int>(COM_Unwrap16(k == 3 ? 1 : 0, m_aiRawValue[uK], -1));
        m_abControlSignal[uK] = rBuffer.At(13) != 0 ? 1 : 0;
        rBuffer.RemoveFront(16);
        if (m_iZMCOMConfgFlow == ZM_4xS_SINGLE_SHOT)
        {
            m_abPortAnswered[static_cast<std::size_t>(p)] = 1;
            // Until all ports have answered, the values just collect in the channel arrays and the
            // method returns below. A request for the dialog went to one port, so its single
            // answer is enough.
            if (COM_AllPortsAnswered() || m_bValueToSoftwareConfig != 0)
            {
                // The measuring state is held only while the values are passed on, because the
                // frame takes polled values as those of a running measurement; the link is at rest
                // again right after.
                m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
                COM_PassValues(EChannelValueUpdate::Polled);
                m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
                m_pfnReplyHandler = nullptr;
                if (m_bValueToSoftwareConfig != 0)
                    if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
                        if (ILinkSoftwareConfig* pDialog = pPage->GetSoftwareConfigDialog())
                            pDialog->ShowCurrentValue(m_aiRawValue[uK], m_aiRawValue[uK]);
            }
            else
                return;
        }
    }
    m_bValueToSoftwareConfig = 0;
}

void CComPort::COM_ShowMultiPortMessage(const std::string& strText, bool bError)
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(strText, bError);
}
