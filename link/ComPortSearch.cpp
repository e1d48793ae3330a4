// The sensor search: list the "COM" ports, probe them from the last to the first at up to three
// baud rates with a status request, read the blocks of every compatible sensor and mark each scan
// record compatible (5), not compatible (7) or silent (6). The steps are paced by one-shot timers
// of the frame and by the link's own pauses; the user interface stays responsive between them.

#include <algorithm>

#include <QString>

#include "ports/PortDetailArray.h"
#include "ports/PortMan.h"
#include "ports/TextTrim.h"
#include "link/ComPort.h"
#include "link/ILinkDiagnostic.h"
#include "link/ILinkFrame.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkStartUp.h"
#include "base/PortNames.h"

namespace
{
constexpr uint8_t PROBE_ADDRESS = 0x01;
constexpr uint8_t OWN_ADDRESS = 0xFF;
constexpr unsigned DEFERRED_SEARCH_MS = 2500;
constexpr unsigned SEARCH_WATCHDOG_MS = 80000;
constexpr unsigned NEXT_RATE_MS = 100;
constexpr unsigned NEXT_PORT_MS = 200;
constexpr unsigned PORT_DONE_TICKS = 9;
constexpr unsigned PORT_DONE_TICK_MS = 20;
constexpr unsigned PROBE_SETTLE_MS = 10;
constexpr unsigned OPEN_DELAY_MS = 5;
constexpr unsigned OPEN_DELAY_ETHERNET_MS = 100;
constexpr unsigned NO_ANSWER_MS = 200;
constexpr unsigned NO_ANSWER_ETHERNET_MS = 500;
constexpr unsigned CHECK_INTERFACE_MS = 10;
constexpr unsigned SEARCH_DONE_MS = 100;
constexpr unsigned CONNECT_MS = 100;
constexpr int HIGHEST_REMEMBERED_COM = 254;

bool IsListedPortText(const std::string& strText)
{
    return strText.size() >= 4 && strText.compare(0, 3, "COM") == 0 && strText[3] >= '0' && strText[3] <= '9';
}

// The number of "COM<n>" in a port text; -1 without one.
int PortNumberOf(const std::string& strText, std::string* pstrDigits = nullptr)
{
    const QString strDigits = ExtractComPortNumber(QString::fromStdString(strText));
    if (pstrDigits != nullptr)
        *pstrDigits = strDigits.toStdString();
    bool bOk = false;
    const int iNumber = strDigits.toInt(&bOk);
    return bOk ? iNumber : -1;
}
} // namespace

ILinkSensorConnection* CComPort::COM_ConnectionPage() const
{
    return m_pMainFrame != nullptr ? m_pMainFrame->GetSensorConnectionPage() : nullptr;
}

bool CComPort::COM_OnlyPreviouslyAvailable() const
{
    ILinkSensorConnection* pPage = COM_ConnectionPage();
    return pPage != nullptr && pPage->GetOnlyPreviouslyAvailable() == EPreviousScanFilter::On;
}

bool CComPort::COM_OnlyUsb() const
{
    ILinkStartUp* pDialog = COM_StartUpDialog();
    return pDialog != nullptr && pDialog->GetOnlyUsb();
}

void CComPort::COM_StepStartUp()
{
    if (ILinkStartUp* pDialog = COM_StartUpDialog())
        pDialog->StepSearchProgress(ESearchProgressStep::Small);
}

void CComPort::COM_PortDone(int iPort)
{
    if (ILinkStartUp* pDialog = COM_StartUpDialog())
        pDialog->PortSearchDone(iPort);
}

void CComPort::COM_CloseMainPort()
{
    COM_EndChainGuard(); // no answer can come on a closed port
    if (m_pPortMan)
        m_pPortMan->ClosePort(false);
}

void CComPort::COM_StartSearch(int iMode)
{
    COM_EndChainGuard();
    if (iMode == 4)
        if (ILinkSensorConnection* pPage = COM_ConnectionPage())
            pPage->SetAllPortsEnabled(true);
    if (m_pMainFrame == nullptr)
        return;
    m_pMainFrame->BeginBusyCursor();
    if (m_bSearchDeferred != 0)
    {
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_LINK_STEP, DEFERRED_SEARCH_MS);
        m_bSearchDeferred = 0;
        return;
    }
    // A search that starts now serves a deferred start still waiting: it would begin the search
    // anew in the middle of this one. It also ends an initialisation still waiting for its status
    // answer: that wait, run out during the search, would close the port under the probe or under
    // the sensor the search connects.
    COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_LINK_STEP);
    COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP);
    // A search begun earlier and not yet ended ends here: its steps left armed would close the port
    // under this search's probe and connect in the middle of its reading, and this search's own end
    // would then connect once more, whatever the user has begun since (a run broken off as it
    // starts).
    for (unsigned uId : {TMR_MF_SEARCH_TEST_PORT, TMR_MF_SEARCH_OPEN_PORT, TMR_MF_SEARCH_NO_ANSWER,
                         TMR_MF_CHECK_INTERFACE, TMR_MF_SEARCH_STEP, TMR_MF_SEARCH_DONE, TMR_MF_CONNECT})
        COM_KillTimer(TIMER_WND_MAIN_FRAME, uId);
    ILinkDiagnostic* pDiagnostic = m_pMainFrame->GetDiagnosticPage();
    if (pDiagnostic != nullptr)
        pDiagnostic->FillPortCombo();

    m_iScanIndex = 0;
    m_bEthernetPortSeen = 0;
    m_nCompatibleFound = 0;
    for (SPortRecord& rRecord : m_aPortAkt)
    {
        rRecord.m_iPrevState = rRecord.m_iState;
        rRecord.m_strName.clear();
        rRecord.m_iState = PORT_REC_RESET;
        rRecord.m_iBaud = -1;
        rRecord.m_byAddress = 0;
        rRecord.m_abAnswered = {};
    }

    m_iOpenPortRecord = -1;
    m_strStatusAtSearch = m_pPortMan ? m_pPortMan->GetStatusText() : m_strClosedStatus;
    const bool bWasOpen = COM_IsMainPortOpen();
    if (bWasOpen || (m_pPortMan != nullptr && m_pPortMan == m_apPortMan[0]))
    {
        COM_CloseMainPort();
        m_apPortMan[0].reset();
        COM_CreatePortManager(m_pPortOwner, m_pPortList);
        m_bPortsChanged = 1;
    }

    const bool bOnlyPrevious = COM_OnlyPreviouslyAvailable();
    const bool bOnlyUsb = COM_OnlyUsb();
    for (int i = 0; i < SCAN_RECORDS && pDiagnostic != nullptr && m_iScanIndex < SCAN_RECORDS; ++i)
    {
        std::string strText;
        if (!pDiagnostic->GetPortComboText(i, strText))
            break;
        SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(m_iScanIndex)];
        rRecord.m_strName = strText;
        if (!IsListedPortText(strText))
            continue; // the next item takes this record
        const std::string strLower = LowerCasePortName(TrimSpaces(strText));
        const int iPrevState = m_aPortAkt[static_cast<std::size_t>(i)].m_iPrevState;
        const bool bNotPreviously =
            bOnlyPrevious && iPrevState != PORT_REC_COMPATIBLE && iPrevState != PORT_REC_CONNECTED;
        if (bNotPreviously || (bOnlyUsb && !IsTervikUsbPortName(strLower)))
        {
            rRecord.m_iState = PORT_REC_RESET;
            ++m_iScanIndex;
            continue;
        }
        rRecord.m_iState = PORT_REC_LISTED;
        ++m_iScanIndex;
    }

    if (ILinkSensorConnection* pPage = COM_ConnectionPage())
        pPage->RebuildList(EListRebuild::NewColours);
    if (bWasOpen)
        for (int i = 0; i < SCAN_RECORDS; ++i)
            if (m_aPortAkt[static_cast<std::size_t>(i)].m_strName == m_strStatusAtSearch)
                m_iOpenPortRecord = i;

    m_nCurrentSensor = 0;
    m_nScanRecords = m_iScanIndex;
    m_aiBaudList.clear();
    m_iLastBaud = -2;
    if (m_iScanIndex > 0)
    {
        COM_MarkChangedPorts(m_iScanIndex, false);
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->StartSearchProgress(m_iScanIndex);
        m_pfnSearchContinuation = &CComPort::COM_SearchStep;
        m_aiAnswerCount.fill(0);
    }
    else
        m_pfnSearchContinuation = &CComPort::COM_SearchEnd;
    (this->*m_pfnSearchContinuation)();
}

void CComPort::COM_SearchStep()
{
    if (m_pMainFrame == nullptr)
        return;
    m_pMainFrame->BeginBusyCursor();

    bool bNewPort = (!COM_IsMainPortOpen() && m_aiBaudList.empty()) || m_iLastBaud == -2;
    if (m_pMainFrame->IsConnectionReady())
    {
        bNewPort = true;
        m_pMainFrame->SetConnectionReady(EConnectionReady::NotReady);
    }
    if (m_bRetryPort != 0)
    {
        bNewPort = true;
        m_bRetryPort = 0;
    }

    // A new port is the one before the scan index (the index counts down from the number of listed
    // records); the same port is the one at it.
    const int iRecord =
        std::clamp(bNewPort && m_iScanIndex > 0 ? m_iScanIndex - 1 : m_iScanIndex, 0, SCAN_RECORDS - 1);
    SPortRecord& rRecord = m_aPortAkt[static_cast<std::size_t>(iRecord)];
    const bool bOnlyPrevious = COM_OnlyPreviouslyAvailable();
    bool bSkip = bOnlyPrevious && rRecord.m_iPrevState != PORT_REC_COMPATIBLE &&
                 rRecord.m_iPrevState != PORT_REC_CONNECTED;
    const bool bEthernet = !bSkip && IsLantronixCprPortName(rRecord.m_strName);
    const bool bForced = m_iForcedBaud > 0 && m_iForcedBaudRecord == iRecord;
    std::string strDigits;
    int iPortNumber = PortNumberOf(rRecord.m_strName, &strDigits);
    if (bEthernet)
        m_bEthernetPortSeen = 1;

    if (strDigits.empty())
    {
        m_pMainFrame->SetConnectionReady(EConnectionReady::Ready);
        return;
    }
    if (COM_OnlyUsb() && !IsTervikUsbPortName(LowerCasePortName(rRecord.m_strName)))
        bSkip = true;
    if (bSkip)
        iPortNumber = -1;

    if (!bNewPort)
    {
        m_iLastBaud = rRecord.m_iBaud;
        if (m_iLastBaud < 0 && !m_aiBaudList.empty())
        {
            m_iCurrentBaud = m_aiBaudList.front();
            m_aiBaudList.erase(m_aiBaudList.begin());
            COM_CloseMainPort();
            COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_TEST_PORT, NEXT_RATE_MS);
            return;
        }
        m_iLastBaud = -2;
        COM_SearchFinishPort(PORT_DONE_TICKS);
        return;
    }

    COM_SetTimer(TIMER_WND_SENSOR_CONNECTION, TMR_SC_SEARCH_WATCHDOG, SEARCH_WATCHDOG_MS);
    m_bPortMarkedDone = false;
    if (bSkip || m_iScanIndex <= 0)
    {
        if (rRecord.m_iState < 0)
            rRecord.m_iState = rRecord.m_iPrevState;
        m_iCurrentBaud = -1;
    }
    else
    {
        int iFirst = -1;
        if (bForced)
            iFirst = m_iForcedBaud;
        else if (COM_RememberedBaud(iPortNumber) > 0)
            iFirst = COM_RememberedBaud(iPortNumber);
        else if (bEthernet && m_bRefreshSearch == 0)
        {
            COM_PortDone(m_iScanIndex - 1);
            m_bPortMarkedDone = true;
        }
        m_aiBaudList = COM_MakeBaudList(iFirst, bEthernet, bOnlyPrevious);
        m_iCurrentBaud = m_aiBaudList.front();
        m_aiBaudList.erase(m_aiBaudList.begin());
        m_iLastBaud = -1;
    }

    if (m_iScanIndex <= 0)
    {
        COM_SearchEnd();
        COM_KillTimer(TIMER_WND_SENSOR_CONNECTION, TMR_SC_SEARCH_WATCHDOG);
        m_iLastBaud = -2;
        return;
    }
    --m_iScanIndex;
    if (m_iCurrentBaud <= -1)
    {
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP, NEXT_PORT_MS);
        m_iLastBaud = -2;
        return;
    }
    if (!m_bPortMarkedDone)
        COM_PortDone(m_iScanIndex);
    COM_SearchActivatePort(1);
    if (bForced)
        m_iForcedBaud = -1;
}

// A port is finished: the search bar moves on in nine small steps, then the next port follows.
void CComPort::COM_SearchFinishPort(int nTicks)
{
    // A port has been begun since (a search started anew): its own steps move the search on. A late
    // answer to this port's probe waits for these pauses and is read after the last of them.
    if (m_iLastBaud != -2)
        return;
    if (nTicks <= 0)
    {
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP, NEXT_PORT_MS);
        return;
    }
    COM_StepStartUp();
    COM_PauseThen(PORT_DONE_TICK_MS, [this, nTicks] { COM_SearchFinishPort(nTicks - 1); });
}

void CComPort::COM_SearchActivatePort(int iStep)
{
    SPortRecord* pRecord = COM_RecordAt(m_iScanIndex);
    if (pRecord == nullptr)
        return;
    std::string strPort = pRecord->m_strName;
    if (strPort.empty())
        strPort = m_aPortPrev[static_cast<std::size_t>(m_iScanIndex)].m_strName;
    if (strPort.empty())
    {
        if (m_pMainFrame != nullptr)
            m_pMainFrame->SetConnectionReady(EConnectionReady::Ready);
        return;
    }
    const bool bEthernet = IsLantronixCprPortName(strPort);
    if (iStep == 1)
    {
        if (pRecord->m_iState == PORT_REC_PROBE_IF_CHECKED)
            pRecord->m_iCheckValue = 1;
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_OPEN_PORT,
                     bEthernet ? OPEN_DELAY_ETHERNET_MS : OPEN_DELAY_MS);
        return;
    }
    if (iStep != 2)
        return;

    const int iRecord = m_iScanIndex;
    const auto armNoAnswer = [this, bEthernet, iRecord]
    {
        if (bEthernet)
            m_aPortPrev[static_cast<std::size_t>(iRecord)].m_iState = PORT_REC_COMPATIBLE;
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER,
                     bEthernet ? NO_ANSWER_ETHERNET_MS : NO_ANSWER_MS);
    };
    if (pRecord->m_iState == PORT_REC_PROBE_IF_CHECKED && pRecord->m_iCheckValue != 1)
    {
        armNoAnswer();
        return;
    }
    COM_ActivatePort(iRecord,
                     [this, strPort, armNoAnswer](bool bOpen)
                     {
                         if (!bOpen)
                         {
                             armNoAnswer();
                             return;
                         }
                         // A probe that could not be written has already moved the search on.
                         if (!COM_SendSearchProbe(strPort))
                             return;
                         COM_PauseThen(PROBE_SETTLE_MS, armNoAnswer);
                     });
}

void CComPort::COM_SearchProbePort(const std::string& strPort, bool bNoProbe)
{
    if (!bNoProbe)
        COM_SendSearchProbe(strPort);
}

bool CComPort::COM_SendSearchProbe(const std::string& strPort)
{
    (void)strPort;
    m_iZMCOMConfgFlow = ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES;
    COM_EmptyReceive();
    TerSend_SetAddresses(PROBE_ADDRESS, OWN_ADDRESS);
    std::string strRequest;
    TerSend_BuildStatusLong(strRequest);
    if (COM_WriteToMainPort(strRequest))
        return true;
    if (SPortRecord* pRecord = COM_RecordAt(m_iScanIndex))
        pRecord->m_iState = PORT_REC_NO_ANSWER;
    COM_SearchStep();
    return false;
}

// The status answer to a probe (state 26): the sensor is noted in the record under test, and the
// frame's timer 24 looks at it a moment later (state 25).
void CComPort::COM_AnalyseStatusForSearch()
{
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES)
    {
        if (m_strReceiveCOM.size() < STATUS_ANSWER_LENGTH)
            return;
        COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP);
        COM_StoreStatusAnswer(m_nCurrentSensor);
        COM_RemoveFront(STATUS_ANSWER_LENGTH);
        m_pfnReplyHandler = nullptr;
        COM_StoreSensorText(std::string());
        if (m_iScanIndex >= 0 && m_iScanIndex < static_cast<int>(m_aiAnswerCount.size()))
            ++m_aiAnswerCount[static_cast<std::size_t>(m_iScanIndex)];
        COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER);
        if (m_iLastBaud == -2)
        {
            // The answer at the last rate came after the port was given up as silent, while the
            // search finishes it (a busy machine): the sensor is read all the same, and the port
            // stays open for its blocks instead of being left.
            COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP);
            m_iLastBaud = -1;
        }
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CHECK_INTERFACE, CHECK_INTERFACE_MS);
        return;
    }

    // State 25: the answer noted by the probe is the sensor of the record under test.
    SPortRecord* pRecord = COM_RecordAt(m_iScanIndex);
    if (pRecord == nullptr || m_nCurrentSensor < 0 || m_nCurrentSensor >= SENSORS)
        return;
    pRecord->m_iBaud = m_iCurrentBaud;
    const int iNumber = PortNumberOf(pRecord->m_strName);
    if (iNumber >= 0 && iNumber <= HIGHEST_REMEMBERED_COM)
        m_aiBaudByComNumber[static_cast<std::size_t>(iNumber)] = m_iCurrentBaud;
    const uint8_t byAddress = m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)].m_bySensorAddress;
    pRecord->m_byAddress = byAddress;
    TerSend_SetAddresses(byAddress, OWN_ADDRESS);
    COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER);
    COM_SearchEvaluateSensor(m_nCurrentSensor);
}

void CComPort::COM_SearchEvaluateSensor(int iSensor)
{
    SPortRecord* pRecord = COM_RecordAt(m_iScanIndex);
    if (pRecord == nullptr || iSensor < 0 || iSensor >= SENSORS)
        return;
    const SSensorRecord& rSensor = m_aSensor[static_cast<std::size_t>(iSensor)];
    bool bAllowed = true;
    if (COM_OnlyUsb())
        bAllowed = IsListedPortText(pRecord->m_strName) &&
                   IsTervikUsbPortName(LowerCasePortName(pRecord->m_strName));
    if (bAllowed && COM_IsCompatibleDevice(rSensor.m_byStatorId, rSensor.m_byStatorRev, rSensor.m_byOemFlag))
    {
        COM_StepStartUp();
        pRecord->m_iState = PORT_REC_COMPATIBLE;
        ++m_nCompatibleFound;
        m_iLastCompatibleRecord = m_iScanIndex;
        COM_EmptyReceive();
        std::string strRequest;
        TerSend_BuildReadBlock(&strRequest, TERSEND_BLOCKNR_STATOR_HEADER);
        COM_WriteToMainPort(strRequest);
        return;
    }
    pRecord->m_iState = PORT_REC_NOT_COMPATIBLE;
    pRecord->m_sSensor = rSensor;
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ApplySensorRecordToChannels(iSensor, EChannelRecordSetup::ResetAll, nullptr);
    if (m_iScanIndex > 0)
        COM_SearchStep();
    else
        COM_SearchEnd();
}

// The last block of a found sensor has been read (state 25).
void CComPort::COM_FinishSearchChain()
{
    COM_EndChainGuard();
    SSensorRecord& rSensor = m_aSensor[0];
    COM_ApplyQuadratureFlags(rSensor);
    if (SPortRecord* pRecord = COM_RecordAt(m_iScanIndex))
        pRecord->m_sSensor = rSensor;
    COM_StepStartUp();
    COM_SearchStep();
}

void CComPort::COM_SearchEnd()
{
    COM_PortDone(m_iScanIndex);
    COM_KillTimer(TIMER_WND_SENSOR_CONNECTION, TMR_SC_SEARCH_WATCHDOG);
    if (m_nCompatibleFound == 0 && m_bEthernetPortSeen == 0)
    {
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->ShowSensorNotFound();
        COM_EndBusyCursor();
    }
    else if (m_bFirstSearch != 0)
    {
        m_bFirstSearch = 0;
        if (ILinkStartUp* pDialog = COM_StartUpDialog())
            pDialog->Hide();
        if (m_pMainFrame != nullptr)
            m_pMainFrame->RestoreWindowAndBarState();
    }
    COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_DONE, SEARCH_DONE_MS);
}

bool CComPort::COM_RunFrameTimerStep(unsigned uId)
{
    switch (uId)
    {
    case TMR_MF_SEARCH_OPEN_PORT:
        COM_SearchActivatePort(2);
        return true;
    case TMR_MF_SEARCH_NO_ANSWER:
        if (SPortRecord* pRecord = COM_RecordAt(m_iScanIndex))
            pRecord->m_iState = PORT_REC_NO_ANSWER;
        COM_SearchStep();
        return true;
    case TMR_MF_CHECK_INTERFACE:
    {
        m_iZMCOMConfgFlow = ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED;
        const SPortRecord* pRecord = COM_RecordAt(m_iScanIndex);
        m_strReceiveCOM.clear();
        if (pRecord != nullptr && pRecord->m_byAddress < pRecord->m_aszSensorText.size())
            m_strReceiveCOM = pRecord->m_aszSensorText[pRecord->m_byAddress];
        ZMCOMConfg_AnalyseStatusLong();
        return true;
    }
    case TMR_MF_SEARCH_STEP:
        if (COM_IsMainPortOpen())
            COM_CloseMainPort();
        COM_SearchStep();
        return true;
    case TMR_MF_SEARCH_DONE:
        COM_CloseMainPort();
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CONNECT, CONNECT_MS);
        return true;
    case TMR_MF_CONNECT:
        COM_UpdateConnection(0, 3);
        return true;
    case TMR_MF_SEARCH_TEST_PORT:
        COM_SearchActivatePort(1);
        return true;
    case TMR_MF_START_SEARCH:
        COM_StartSearch(4);
        return true;
    case TMR_MF_BAUDRATE_SET_SEARCH:
        COM_EmptyReceive();
        COM_StartSearch(2);
        return true;
    default:
        return COM_RunWriteTimerStep(uId);
    }
}

bool CComPort::COM_RunMeasureDiagramTimerStep(unsigned uId)
{
    switch (uId)
    {
    case TMR_MD_LINK_STEP:
        COM_StartSearch(0);
        return true;
    case TMR_MD_DEFERRED_STEP:
        // The status answer of an initialisation has not come. An initialisation broken off
        // meanwhile (its port closed after a device change, a search started) is no unstable
        // connection: what closed the port decides what follows.
        if (m_iZMCOMConfgFlow == ZM_START_INIT && COM_IsMainPortOpen())
            COM_HandleUnstableConnection();
        return true;
    default:
        return false;
    }
}
