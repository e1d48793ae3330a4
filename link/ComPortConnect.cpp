// Connection: after a search the link chooses one port, opens it at the rate its sensor answered
// at, and either takes the sensor record the search read or initialises the sensor; the helpers
// that open a record's port, mark rows of the connection list and end an initialisation.

#include <algorithm>
#include <cstdio>

#include <QString>

#include "base/LangStrings.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ConnectionChoice.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkSensorInformation.h"
#include "link/ILinkStartUp.h"
#include "link/ILinkWriteBack.h"

namespace
{
// Carries a finished search through to a working connection. The search results are put to a
// choice function, the aftermath it names is applied, and the chosen record's port is opened; its
// sensor is then initialised, or its record is taken over if the port was already open before the
// search. The connection list is rewritten from the same records, and with several sensors a frame
// timer is set to carry the work on. Active port name, active record and link state are shared by
// these steps, so the order in which they change matters. Refused or unstable sensors end with the
// port closed and the closed-status text as the active port.
constexpr uint8_t OWN_ADDRESS = 0xFF;
constexpr unsigned REOPEN_PAUSE_MS = 100;
constexpr unsigned CHUNK_SIZE = 256;
constexpr unsigned MULTI_SENSOR_DETECT_MS = 20;
constexpr unsigned MULTI_SENSOR_DETECT_AFTER_INIT_MS = 100;
constexpr unsigned SENSOR_READY_MS = 20;
constexpr unsigned INFORMATION_REFRESH_MS = 10;
constexpr uint32_t ROW_COLOUR = 0xFFFFFF;
constexpr int TEXT_ACTIVE = 5125;
constexpr int TEXT_AVAILABLE = 5126;
constexpr int TEXT_UNSTABLE = 5292;
constexpr int TEXT_PREPARE_ERROR = 5378;
constexpr int TEXT_COUNT_BASE = 5400;
} // namespace

std::string CComPort::COM_Text(int iId) const
{
    return LoadLangString(iId).toStdString();
}

// The line settings are handed over before the open call; without a port manager the result is
// false, like a failed open.
bool CComPort::COM_OpenMainPort(const std::string& strPort, uint32_t dwBaud)
{
    if (!m_pPortMan)
        return false;
    m_pPortMan->SetLineSettings8N1(dwBaud);
    return m_pPortMan->OpenPort(strPort, nullptr, CHUNK_SIZE);
}

// Mode 3 evaluates a finished search; in other modes the call at most starts one, and only while
// m_bFirstSearch is 0. An invalid sensor index is treated as sensor 0.
void CComPort::COM_UpdateConnection(int iSensor, int iMode)
{
    if (iSensor < 0 || iSensor >= SENSORS)
        iSensor = 0;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ResetPowerChannels();
    if (iMode != 3)
    {
        if (m_bFirstSearch == 0)
            COM_StartSearch(0);
        return;
    }
    COM_SaveScan();
    if (m_bFirstSearch != 0 || m_iZMCOMConfgFlow == ZM_START_INIT)
    {
        // Nothing is connected here, but the search is over: each row shows what it found (a
        // device refused reads "not supported"), no longer that it is being checked, and the list
        // takes the next refresh.
        COM_WriteScanRows(iSensor, false);
        if (ILinkSensorConnection* pPage = COM_ConnectionPage())
            pPage->EnableControlsAfterScan();
        return;
    }

    // Cleared first, so a search that chooses nothing does not leave the previous choice in force
    // for the code below.
    m_iChosenRecord = -1;
    SConnectionChoiceInput in;
    // Several sensors: those of one interface share its serial number; those without one are
    // refused here, before anything is chosen.
    in.bSerialNumbersAgree = m_nCompatibleFound > 1 && COM_CheckSerialNumbers();
    in.nCompatibleFound = m_nCompatibleFound;
    in.records = m_aPortAkt;
    in.nSearchedRecords = m_nScanRecords;
    in.strActivePort = m_strActivePort;
    in.strLastUsedPort = m_strLastUsedComPort;
    in.strStatusAtSearch = m_strStatusAtSearch;
    in.strClosedStatus = m_strClosedStatus;
    in.iOpenPortRecord = m_iOpenPortRecord;
    in.bRememberedPortMissing = COM_IsRememberedPortMissing();
    const SConnectionChoice choice = COM_ChooseConnectionRecord(in);
    // The aftermath comes before the connection: it may set the active port to the closed status
    // and the port count to 0, which would wipe out the name COM_ConnectPortIndex stores.
    COM_ApplyConnectionAftermath(choice.eAftermath);
    if (choice.iRecord >= 0)
    {
        // Has to be set before the call below, which copies the sensor record through
        // m_iChosenRecord when the port was already open before the search.
        m_iChosenRecord = choice.iRecord;
        SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(choice.iRecord)];
        // The result replaces the record's state, so the rows written further down show whether
        // the port could be opened.
        rRecord.m_iState = COM_ConnectPortIndex(iSensor, rRecord.m_strName, choice.iRecord, rRecord.m_iState);
    }

    // The connection list is renewed from the scan.
    m_strLastUsedComPort.clear();
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    COM_WriteScanRows(iSensor, true);
    // Writing the rows has left the sensor with the stator ID of the last listed record; the
    // chosen record's ID is put back here. With three rows and row 0 chosen, the ID of row 2 would
    // otherwise remain.
    if (m_iChosenRecord >= 0 && m_iChosenRecord < SCAN_RECORDS)
        rSensor.m_byStatorId = m_aPortAkt[static_cast<std::size_t>(m_iChosenRecord)].m_sSensor.m_byStatorId;

    if (!COM_IsMainPortOpen() && m_nCompatibleFound < 2)
    {
        // The search connected no sensor (none found, or only one this program refuses): no probe
        // answer is awaited any more, so the link is idle instead of keeping the search's state.
        if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED ||
            m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES)
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            pPage->OnSensorDisconnected();
        // A row's new rate whose search found its sensor nowhere ends here: the list takes the next
        // pick of a row again.
        COM_EndBaudChange();
    }
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ClearPortArrived();
    if (ILinkSensorConnection* pPage = COM_ConnectionPage())
        pPage->EnableControlsAfterScan();

    // With several sensors mode 0 leaves the next step to a timer and announces the activation of
    // the interface, while mode 2 carries on with one sensor as if it were alone.
    if (m_nCompatibleFound > 1)
    {
        if (m_iMultiPortMode == 0)
        {
            // A requested refresh is enough on its own; changed ports count only if the main port
            // is open or a listed record is marked.
            if (m_bRefreshSearch != 0 ||
                (m_bPortsChanged != 0 && (COM_IsMainPortOpen() || COM_AnyPortMarked())))
            {
                COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_STOP_PORT_FOR_DIAGNOSTIC, MULTI_SENSOR_DETECT_MS);
                COM_AnnounceInterfaceActivation();
            }
        }
        else if (m_iMultiPortMode == 2)
        {
            // Count and map are put to the single-sensor layout before the port is opened, because
            // COM_OpenFirstPort calculates a scale factor that depends on both.
            m_nCountActivePorts = 1;
            COM_ResetChannelMap();
            COM_OpenFirstPort();
            COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SENSOR_READY, SENSOR_READY_MS);
            if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
                pPage->SetMultiSensorReady(0);
            if (m_pMainFrame != nullptr)
                m_pMainFrame->BeginBusyCursor();
        }
    }
    // Both flags are used up only here, after the test above; the early returns leave them set for
    // a later call.
    m_bRefreshSearch = 0;
    m_bPortsChanged = 0;
}

// The connection list's rows anew from the records of the scan, up to the first without a name.
// With bTakeStatorIds sensor iSensor takes each listed record's stator ID in turn.
void CComPort::COM_WriteScanRows(int iSensor, bool bTakeStatorIds)
{
    ILinkSensorConnection* pPage = COM_ConnectionPage();
    if (pPage == nullptr)
        return;
    SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    pPage->SetListUpdatesHeld(true);
    pPage->DeleteAllRows();
    for (int i = 0; i < SCAN_RECORDS; ++i)
    {
        const SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(i)];
        if (rRecord.m_strName.empty())
            break;
        pPage->SetPortRow(COM_MakePortDisplayName(rRecord.m_strName), i, rRecord.m_iState,
                          rRecord.m_sSensor.m_iSerialNumber, ROW_COLOUR);
        if (bTakeStatorIds)
            rSensor.m_byStatorId = rRecord.m_sSensor.m_byStatorId;
    }
    pPage->SetListUpdatesHeld(false);
}

void CComPort::COM_ApplyConnectionAftermath(EConnectionAftermath eAftermath)
{
    switch (eAftermath)
    {
    case EConnectionAftermath::None:
        break;
    case EConnectionAftermath::ActivePortGone:
        // The closed-status text stands in place of a port name, and other methods compare against
        // it to recognise that no port is in use.
        m_strActivePort = m_strClosedStatus;
        m_nCountActivePorts = 0;
        if (m_pMainFrame != nullptr)
        {
            if (ILinkSensorInformation* pPage = m_pMainFrame->GetSensorInformationPage())
                pPage->RefreshPage(false);
            m_pMainFrame->EndBusyCursor();
        }
        break;
    case EConnectionAftermath::LastUsedPortGone:
        m_strActivePort = m_strClosedStatus;
        m_strLastUsedComPort = m_strClosedStatus;
        COM_EndBusyCursor();
        break;
    case EConnectionAftermath::CompleteWithoutPort:
        COM_CompleteConnection();
        break;
    case EConnectionAftermath::EndBusyCursor:
        COM_EndBusyCursor();
        break;
    }
}

// Returns the new state for the record. A record that did not answer or is not compatible comes
// back unchanged without its port being opened; otherwise the result is PORT_REC_CONNECTED, or
// PORT_REC_NO_ANSWER if the port cannot be opened.
int CComPort::COM_ConnectPortIndex(int iSensor, const std::string& strPort, int iRecord, int iState)
{
    m_iActiveRecord = iRecord;
    if (iState == PORT_REC_NO_ANSWER || iState == PORT_REC_NOT_COMPATIBLE)
        return iState;
    SPortRecord* pRecord = COM_RecordAt(iRecord);
    if (pRecord == nullptr || iSensor < 0 || iSensor >= SENSORS)
        return PORT_REC_NO_ANSWER;
    // A recorded rate other than 115200 or 230400 leaves m_iCurrentBaud as it was, and the port is
    // then opened at that earlier rate.
    COM_IsSupportedBaud(pRecord->m_iBaud, &m_iCurrentBaud);
    TerSend_SetAddresses(pRecord->m_byAddress, OWN_ADDRESS);
    if (!m_pPortMan || !COM_OpenMainPort(strPort, static_cast<uint32_t>(m_iCurrentBaud)))
        return PORT_REC_NO_ANSWER;

    // Stored before the sensor is initialised, because COM_HandleUnstableConnection finds the row
    // to reset by this name.
    m_strActivePort = strPort;
    if (strPort != m_strStatusAtSearch)
        COM_InitSensor();
    else
    {
        // The port that was open before the search: its sensor is the one the search read.
        SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
        if (const SPortRecord* pChosen = COM_RecordAt(m_iChosenRecord))
            rSensor = pChosen->m_sSensor;
        if (m_pMainFrame != nullptr)
            m_pMainFrame->ApplySensorRecordToChannels(iSensor, EChannelRecordSetup::FromSensor, &rSensor);
        COM_TellLinkCheckResult(ELinkCheckResult::Accepted);
    }
    m_nCurrentSensor = 0;
    m_strConnectedPort = pRecord->m_strName;
    return PORT_REC_CONNECTED;
}

// Reopens the main port on a record without blocking. An unknown record or a missing port manager
// is reported through done before the call returns; otherwise the result comes after one or two
// pauses, so callers must continue in done and not behind the call.
void CComPort::COM_ActivatePort(int iRecord, std::function<void(bool)> done)
{
    SPortRecord* pRecord = COM_RecordAt(iRecord);
    if (pRecord == nullptr || !m_pPortMan)
    {
        if (done)
            done(false);
        return;
    }
    m_iActiveRecord = iRecord;
    COM_IsSupportedBaud(pRecord->m_iBaud, &m_iCurrentBaud);
    TerSend_SetAddresses(pRecord->m_byAddress, OWN_ADDRESS);
    m_pPortMan->SetLineSettings8N1(static_cast<uint32_t>(m_iCurrentBaud), 0);
    // A record that has lost its name takes the one at the same index in the previous scan.
    if (pRecord->m_strName.empty())
        pRecord->m_strName = m_aPortPrev[static_cast<std::size_t>(iRecord)].m_strName;
    // Copied by value into the callbacks, since the records may have changed by the time the
    // pauses have run out.
    const std::string strPort = pRecord->m_strName;
    COM_CloseMainPort();
    COM_PauseThen(REOPEN_PAUSE_MS,
                  [this, strPort, done]
                  {
                      if (m_pPortMan && m_pPortMan->OpenPort(strPort, nullptr, CHUNK_SIZE))
                      {
                          if (done)
                              done(true);
                          return;
                      }
                      // One second attempt follows a further pause, so opening is tried after
                      // about 100 ms and 200 ms; the outcome of the second is final.
                      COM_PauseThen(REOPEN_PAUSE_MS,
                                    [this, strPort, done]
                                    {
                                        const bool bOpen =
                                            m_pPortMan && m_pPortMan->OpenPort(strPort, nullptr, CHUNK_SIZE);
                                        if (done)
                                            done(bOpen);
                                    });
                  });
}

// Goes by the status texts in the connection list, not by the record states: a row reading active
// is opened and its record becomes sensor 0, and a row reading available has its state set to
// match. The rows must therefore carry their current texts before this is called.
void CComPort::COM_OpenFirstPort()
{
    m_apPortMan[0].reset();
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ResetPowerChannels();
    ILinkSensorConnection* pPage = COM_ConnectionPage();
    if (pPage == nullptr)
        return;
    const std::string strActive = COM_Text(TEXT_ACTIVE);
    const std::string strAvailable = COM_Text(TEXT_AVAILABLE);
    // Rows and records are paired by index, so the walk stops at the shorter of the two.
    const int nRows = std::min(m_nScanRecords, pPage->GetRowCount());
    for (int i = 0; i < nRows && i < SCAN_RECORDS; ++i)
    {
        SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(i)];
        const std::string strStatus = pPage->GetRowStatusText(i);
        if (strStatus == strActive)
        {
            COM_CloseMainPort();
            if (m_pPortMan)
            {
                m_pPortMan->SetLineSettings8N1(static_cast<uint32_t>(rRecord.m_iBaud), 0);
                m_pPortMan->OpenPort(rRecord.m_strName, nullptr, CHUNK_SIZE);
            }
            rRecord.m_iState = PORT_REC_CONNECTED;
            // Copied before the calls below, as the scale factor and the write-back blocks are
            // taken from m_aSensor and not from the scan record.
            m_aSensor[0] = rRecord.m_sSensor;
            if (m_pMainFrame != nullptr)
                m_pMainFrame->ApplySensorRecordToChannels(m_nCurrentSensor, EChannelRecordSetup::FromSensor,
                                                          nullptr);
            COM_CalcScaleFactor(m_nCurrentSensor);
            COM_TellLinkCheckResult(ELinkCheckResult::Accepted);
            COM_StoreWriteBackBlocks();
            if (m_aSensor[0].m_bEncoderSensor != 0)
            {
                if (m_pMainFrame != nullptr)
                    m_pMainFrame->MarkP1Available();
                // Together with a second-channel mode other than 0, this letter makes
                // ZMCOMConfg_TakeSoftwareConfigBlock take the scale and unit of channel B.
                m_aSensor[0].m_chQuantityA = 'Y';
            }
        }
        else if (strStatus == strAvailable)
            rRecord.m_iState = PORT_REC_COMPATIBLE;
    }
}

// Marks one row and its record as available (modes 0 and 2) or active (mode 1). A row index of 0
// or more picks the row directly and replaces strPort; -1 looks the port up by name. False is
// returned only when a row was found and the mode is unknown, so true does not prove that a row
// was changed.
bool CComPort::COM_SelectPortFromList(int iRow, std::string strPort, int iMode)
{
    ILinkSensorConnection* pPage = COM_ConnectionPage();
    if (pPage == nullptr)
        return true;
    if (iRow >= 0)
        strPort = COM_PortNameFromDisplay(pPage->GetRowDisplayText(iRow));
    if (strPort == m_strClosedStatus && iMode == 1)
        return true;
    // The walk ends with the list's rows.
    const int nRows = std::min(pPage->GetRowCount(), SCAN_RECORDS);
    // With iRow 2 the walk starts at row 2 and accepts it without comparing names; with -1 it
    // starts at row 0 and compares each one.
    for (int i = std::max(iRow, 0); i < nRows; ++i)
    {
        if (i != iRow && COM_PortNameFromDisplay(pPage->GetRowDisplayText(i)) != strPort)
            continue;
        SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(i)];
        char szHeader[24];
        // A serial number of 0 means none is known, and the row header then reads n.a.
        if (rRecord.m_sSensor.m_iSerialNumber != 0)
            std::snprintf(szHeader, sizeof szHeader, "%d", rRecord.m_sSensor.m_iSerialNumber);
        else
            std::snprintf(szHeader, sizeof szHeader, "n.a.");
        switch (iMode)
        {
        case 0:
            pPage->SetRowStatusText(i, COM_Text(TEXT_AVAILABLE));
            rRecord.m_iState = PORT_REC_COMPATIBLE;
            break;
        case 1:
        {
            pPage->SetRowHeaderText(i, szHeader);
            pPage->SetRowStatusText(i, COM_Text(TEXT_ACTIVE));
            rRecord.m_iState = PORT_REC_CONNECTED;
            // Successive activations fill the sensor slots in turn: with three active ports they
            // go to 0, 1, 2 and then 0 again. With fewer than two the counter stays where it is.
            const int iSlot = m_nSelectCounter;
            m_aSensor[static_cast<std::size_t>(iSlot)] = rRecord.m_sSensor;
            if (m_pMainFrame != nullptr)
                m_pMainFrame->ApplySensorRecordToChannels(iSlot, EChannelRecordSetup::FromSensor, nullptr);
            if (m_nCountActivePorts >= 2)
                m_nSelectCounter = (m_nSelectCounter + 1) % std::min(m_nCountActivePorts, SENSORS);
            break;
        }
        case 2:
            pPage->SetRowHeaderText(i, szHeader);
            pPage->SetRowStatusText(i, COM_Text(TEXT_AVAILABLE));
            rRecord.m_iState = PORT_REC_COMPATIBLE;
            break;
        default:
            return false;
        }
        return true;
    }
    return true;
}

// Takes the link back to idle after a failed initialisation. The chain guard ends first, so its
// timer cannot repeat a request on the port being closed.
void CComPort::COM_HandleUnstableConnection()
{
    COM_EndChainGuard();
    m_bBlockTransferPending = 0;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->ResetMeasurementState();
    // Has to run while m_strActivePort still holds the port's name; after the next assignment the
    // row could no longer be found.
    COM_SelectPortFromList(-1, m_strActivePort, 2);
    m_strActivePort = m_strClosedStatus;
    COM_CloseMainPort();
    COM_EndBusyCursor();
    // Also the end of a row's connection or new rate: the list takes the next pick of a row again.
    COM_EndBaudChange();
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(COM_Text(TEXT_UNSTABLE), false);
}

// Ends an initialisation that succeeded. The port count and the frame's flag are set in any case,
// but the link state, reply handler and receive buffer are reset only if the link is still in
// ZM_START_INIT, so a state that has moved on is not disturbed.
void CComPort::COM_FinishInit()
{
    COM_EndChainGuard();
    m_nCountActivePorts = 1;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->SetSensorInitDone(1);
    if (m_iZMCOMConfgFlow == ZM_START_INIT)
    {
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        m_pfnReplyHandler = nullptr;
        COM_EmptyReceive();
        if (m_pMainFrame != nullptr)
            if (ILinkSensorInformation* pPage = m_pMainFrame->GetSensorInformationPage())
                pPage->SetSensorActive(1);
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            pPage->SetSensorActive(1);
        COM_TellLinkCheckResult(ELinkCheckResult::Accepted);
        if (ILinkSensorConnection* pPage = COM_ConnectionPage())
            pPage->ResetRowsForScan();
        COM_SetTimer(TIMER_WND_SENSOR_INFORMATION, TMR_SI_REFRESH_PAGE, INFORMATION_REFRESH_MS);
        // COM_CompleteConnection reads this flag and clears it when it starts the detection of
        // several sensors.
        m_bInitCompleted = 1;
    }
    if (ILinkStartUp* pDialog = COM_StartUpDialog())
        pDialog->EndSearchProgress();
    if (ILinkSensorConnection* pPage = COM_ConnectionPage())
        pPage->SetBaudChangeRunning(false);
}

// Takes the blocks from sensor 0 only, so that record must be filled before the call.
void CComPort::COM_StoreWriteBackBlocks()
{
    if (m_pMainFrame == nullptr)
        return;
    ILinkWriteBack* pWriteBack = m_pMainFrame->GetWriteBack();
    if (pWriteBack == nullptr)
        return;
    pWriteBack->StoreStatorOperationBlock(m_aSensor[0].m_strWriteBackStatorOperation, 0);
    pWriteBack->StoreRotorUserCalibBlock(m_aSensor[0].m_strWriteBackRotorCalibUser, 0);
    pWriteBack->StoreRotorOperationBlock(m_aSensor[0].m_strWriteBackRotorOperation, 0);
}

// Either hands over to the detection of several sensors or finishes as a single connection. The
// busy cursor is switched on here and stays on when the method returns; both ways continue from a
// frame timer.
void CComPort::COM_CompleteConnection()
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->BeginBusyCursor();
    ILinkSensorConnection* pPage = COM_ConnectionPage();
    if (m_nCompatibleFound > 1 && pPage != nullptr && pPage->CountSupportedPorts() > 1 &&
        m_iMultiPortMode == 0)
    {
        // Clearing the flag keeps a repeated call from setting the timer again, unless the last
        // used port reads as closed. The return below applies in both cases, so several sensors
        // never fall through to the single-sensor setup.
        if (m_bInitCompleted != 0 || m_strLastUsedComPort == m_strClosedStatus)
        {
            m_bInitCompleted = 0;
            COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_STOP_PORT_FOR_DIAGNOSTIC,
                         MULTI_SENSOR_DETECT_AFTER_INIT_MS);
            COM_AnnounceInterfaceActivation();
        }
        return;
    }
    COM_StoreWriteBackBlocks();
    m_nCountActivePorts = 1;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->CheckSensorRecordVersions();
    COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SENSOR_READY, SENSOR_READY_MS);
}

// The sensor's settings are not this program's to keep or to judge, and the line is no connection:
// the row shows the sensor as a search lists a device it does not support, so that no row claims
// it active, and its port is closed.
void CComPort::COM_ReleaseRefusedSensor(const SSensorRecord& rRefused)
{
    // m_iActiveRecord was set when the port was activated. If it names no record, only the row
    // update is skipped; the port is still closed.
    if (SPortRecord* pRecord = COM_RecordAt(m_iActiveRecord))
    {
        pRecord->m_iState = PORT_REC_NOT_COMPATIBLE;
        pRecord->m_sSensor = rRefused;
        if (ILinkSensorConnection* pPage = COM_ConnectionPage())
            pPage->SetPortRow(COM_MakePortDisplayName(pRecord->m_strName), m_iActiveRecord, pRecord->m_iState,
                              rRefused.m_iSerialNumber, ROW_COLOUR);
    }
    COM_CloseMainPort();
    m_strActivePort = m_strClosedStatus;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->SetSensorInitDone(0);
    COM_EndBusyCursor();
    // The row's connection has ended as a refusal: the list takes the next pick of a row again.
    COM_EndBaudChange();
}

void CComPort::COM_AnnounceInterfaceActivation()
{
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->SetInterfaceActivation(true);
}

void CComPort::COM_ShowPrepareError()
{
    // The stream's synchronisation error has been told already; the missing slaves follow from it.
    if (m_bSyncErrorShown != 0)
        return;
    // An interface that went meanwhile is told of as disconnected, not as unprepared.
    if (m_nCountActivePorts < 2)
        return;
    // The upper limit keeps the text number within 5402 to 5404: three ports give 5403, and more
    // than four use the text for four.
    const int nPorts = std::clamp(m_nCountActivePorts, 2, 4);
    const std::string strCount = COM_Text(TEXT_COUNT_BASE + nPorts);
    const std::string strFormat = COM_Text(TEXT_PREPARE_ERROR);
    std::string strText = strFormat;
    // The count is put in by searching for the placeholder, not by a printf call, so a translated
    // text without %s is shown unchanged and other percent signs in it do no harm.
    const std::size_t nAt = strText.find("%s");
    if (nAt != std::string::npos)
        strText.replace(nAt, 2, strCount);
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(strText, true);
}
