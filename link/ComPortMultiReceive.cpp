// The receive path of the multi-sensor interface: every port has its own bounded buffer, its own
// frame search and check, and, while measuring, its own share of the stream. The stream parser
// collects the 3-byte records of all ports into rounds of one value per port and hands each
// complete round to the frame. Nothing here ends the program or opens a box while bytes are being
// handled: what goes wrong with the outside input stops the measurement and is told once the
// handler has returned.

#include <algorithm>
#include <cstdio>

#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkMultiPortFrame.h"

namespace
{
constexpr int MAX_PORTS = 4;
constexpr int RECORD_LENGTH = 3;
constexpr int ACK_LENGTH = 7;
constexpr int NAK_LENGTH = 8;
constexpr int MIN_FRAME = 7;
constexpr int SHORT_ANSWER = 5;
constexpr int LONGEST_ANSWER = 41;
constexpr unsigned FIRST_RECORD_WAIT_MS = 800;
constexpr int TEXT_SYNC_ERROR = 5497;
constexpr int STATE_ROTOR_OPERATION_ALL_PORTS = 1006;

const char* const TEXT_NO_BYTES = "kein Byte empfangen!";
const char* const TEXT_SLAVE_STARTED = "Protocol error: can't find a source for the beginn of Measure";
const char* const STATUS_SLAVE_STARTED = "master signal from the slave";
const char* const STATUS_SYNC_ERROR = "...vvv--[-...]v";

bool IsPort(int iPort)
{
    return iPort >= 0 && iPort < MAX_PORTS;
}

bool IsStreamState(int iState)
{
    return iState == ZM_4xS_START_SSOSM || iState == ZM_TRIGGER_ACTIV;
}

// States whose answers are searched for a frame and handed to the reply handler.
bool IsFrameState(int iState)
{
    return iState == ZM_CNFG_SW_CONFIG_SET_SCALING_A || iState == ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS ||
           iState == ZM_CNFG_SET_NEW_LOW_PASS_FILTER || iState == ZM_CNFG_ST_OPERATION_CONNECT ||
           (iState >= ZM_SAVE_SW_CONFIG2_START && iState <= ZM_SAVE_SW_CONFIG2_NEXT_SENSOR) ||
           (iState >= ZM_4xS_SINGLE_SHOT && iState <= STATE_ROTOR_OPERATION_ALL_PORTS);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Receive path

void CComPort::COM_OnPortData(int nBytes, const uint8_t* pbyData, int iPort)
{
    if (!IsPort(iPort))
        return;
    if (m_nCountActivePorts < 2)
    {
        COM_OnReceive(nBytes, pbyData);
        return;
    }
    if (COM_DropForGapTest(nBytes, pbyData, iPort))
        return;
    if (nBytes <= 0)
        COM_ShowMultiPortMessage(TEXT_NO_BYTES, false);
    if (m_iZMCOMConfgFlow == ZM_TRIGGER_STOP ||
        (m_pMultiPortFrame != nullptr && m_pMultiPortFrame->IsMultiPortSyncError()))
        return;

    const auto uPort = static_cast<std::size_t>(iPort);
    CPortBuffer& rBuffer = m_aPortRx[uPort];
    const bool bStreaming = IsStreamState(m_iZMCOMConfgFlow);
    // Every call of a running stream consumes all whole records; more left over means the port has
    // lost step with the others.
    if (bStreaming && m_bStreamStarted != 0 && m_bMeasureActive != 0 && rBuffer.Length() > 2)
    {
        COM_MultiPortSyncError(iPort, "unverbrauchte Zeichen");
        return;
    }
    if (!rBuffer.Append(pbyData, nBytes))
    {
        COM_MultiPortSyncError(iPort, "Empfangspuffer voll");
        return;
    }
    COM_PutArtificialValues(iPort);
    const int iState = m_iZMCOMConfgFlow;
    if ((IsFrameState(iState) || iState == ZM_4xS_SET_234_TO_SLAVE) && rBuffer.Length() < SHORT_ANSWER)
        COM_TraceShortPortAnswer(iPort);
    if (rBuffer.Length() < RECORD_LENGTH)
        return;

    bool bHandlerDue = false;
    if (IsFrameState(iState) || iState == ZM_4xS_SET_234_TO_SLAVE)
    {
        // An answer between two streams: the next stream may have its gap again.
        m_bGapTestFired = 0;
        m_bGapTestSkip = 0;
        bHandlerDue = COM_ParsePortFrame(iPort) && !m_bPortHandlerCalled;
    }
    else if (bStreaming && m_bMeasureActive == 0)
    {
        // What a stopped stream still sends is not kept.
        rBuffer.Clear();
        return;
    }
    else if (iState == ZM_4xS_RESTART_ALL && IsPort(m_nConnectAckCount))
        m_aPortRx[static_cast<std::size_t>(m_nConnectAckCount)].Clear();

    switch (iState)
    {
    case ZM_4xS_START_SSOSM:
    case ZM_TRIGGER_ACTIV:
        ZMCOMConfg_AnalyseStreamMultiPort(iPort);
        return;
    case ZM_CNFG_NEW_LOW_PASS_IS_SETTED:
        // The sensor is back with its new filters: the link is ready again.
        m_bBlockTransferPending = 0;
        COM_EndBusyCursor();
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        m_aPortRx[static_cast<std::size_t>(iPort)].Clear();
        if (IsPort(m_nCurrentSensor))
            m_aPortRx[static_cast<std::size_t>(m_nCurrentSensor)].Clear();
        return;
    case ZM_4xS_RESTART_ALL:
        m_nConnectAckCount += 1;
        if (m_nConnectAckCount < m_nCountActivePorts)
            return;
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        COM_SetTimer(TIMER_WND_SENSOR_CONNECTION, 3, 500);
        return;
    case ZM_CNFG_ST_HARDWARE_NO_RESTART:
    case ZM_4xS_CNFG_ST_OPERATION_BLOCK:
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        m_bBlockTransferPending = 0;
        COM_RestartAllPorts();
        // The sensors have taken the block: the write the busy cursor stood for is over, whether
        // or not the sub-units announce their restart.
        COM_EndBusyCursor();
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            pPage->SetMultiSensorReady(0);
        return;
    case ZM_4xS_SET_234_TO_SLAVE:
        if (m_nSlaveAckCount >= m_nCountActivePorts - 1)
        {
            COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_MULTIPORT_PREPARE_ERROR);
            if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
                pPage->EndMultiSensorWait();
        }
        return;
    default:
        if (IsFrameState(iState) && bHandlerDue)
            COM_CallReplyHandler();
        return;
    }
}

// A short answer on a port that waits for one: noted in that port's sensor log with the name the
// measuring page gives the state the link waits in. The rest comes with the port's next bytes.
void CComPort::COM_TraceShortPortAnswer(int iPort)
{
    if (m_pMainFrame == nullptr || m_pMainFrame->IsSensorLogOff())
        return;
    const auto uPort = static_cast<std::size_t>(iPort);
    char szCount[64];
    std::snprintf(szCount, sizeof szCount, "%d Zeichen in Empfangskette von Port %d", m_aPortRx[uPort].Length(),
                  iPort);
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    const std::string strState =
        pPage != nullptr ? pPage->GetZmCommandName(m_iZMCOMConfgFlow) : ZMStateToText(m_iZMCOMConfgFlow);
    m_pMainFrame->WriteSensorLog(m_aSensor[uPort], szCount, "ZM steht auf: \t" + strState);
}

// The developers' one-gap test: true when these bytes are to be lost on their way, as if the port
// had dropped them. Only while the artificial values run, so the repaired value can be checked, and
// only in a stream: the answers between streams are never touched.
bool CComPort::COM_DropForGapTest(int nBytes, const uint8_t* pbyData, int iPort)
{
    if (m_bArtificialValues == 0)
        return false;
    if (m_bStreamStarted == 0)
        m_aiTestCounter = {0, 0, 0, 0};
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    if (pPage == nullptr || m_bGapTestFired != 0 || nBytes <= 0 || pbyData == nullptr)
        return false;
    const SGapTest sTest = pPage->GetGapTest();
    if (!sTest.bArmed || !IsStreamState(m_iZMCOMConfgFlow) || sTest.iPort != iPort || static_cast<int8_t>(pbyData[0]) != sTest.byTest ||
        static_cast<unsigned>(m_nRecordCount) <= sTest.uThreshold || pPage->RunState().bTrggrWasActiveLastTime != 0)
        return false;
    m_bGapTestFired = 1;
    m_bGapTestSkip = 1;
    m_iGapTestPort = iPort;
    return true;
}

// The artificial values: every whole record in the port's buffer carries the port's next counter
// value instead of the measured one; after the gap, the gap port's counter skips the lost value.
void CComPort::COM_PutArtificialValues(int iPort)
{
    if (m_bArtificialValues == 0 || m_bStreamStarted == 0 || !IsStreamState(m_iZMCOMConfgFlow))
        return;
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        if (pPage->RunState().bTrggrWasActiveLastTime != 0)
            return;
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(iPort)];
    int& riCounter = m_aiTestCounter[static_cast<std::size_t>(iPort)];
    uint8_t* pby = rBuffer.Data();
    for (int i = 0; i + RECORD_LENGTH <= rBuffer.Length(); i += RECORD_LENGTH)
    {
        if (m_bGapTestSkip != 0 && iPort == m_iGapTestPort)
        {
            m_bGapTestSkip = 0;
            ++riCounter;
        }
        TerSend_PutU16(riCounter & 0xFFFF, pby + i + 1, pby + i + 2);
        ++riCounter;
    }
}

// Finds the frame at the front of port iPort's buffer. True when a frame starts there; the handler
// has then been called already (m_bPortHandlerCalled) unless the frame is whole and checks out.
bool CComPort::COM_ParsePortFrame(int iPort)
{
    m_bPortHandlerCalled = false;
    if (!IsPort(iPort))
        return false;
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(iPort)];
    // Bytes that cannot begin an answer (the tail of a stream, noise) are passed over, so an answer
    // behind them is still found.
    auto IsAnswerStart = [&](int i)
    {
        if (rBuffer.At(i) != TERSEND_STX || i + 1 >= rBuffer.Length())
            return rBuffer.At(i) == TERSEND_STX;
        const uint8_t byCode = rBuffer.At(i + 1);
        return byCode == TERSEND_ACK || byCode == TERSEND_NAK || byCode == TERSEND_RESTART_NOTICE ||
               byCode == TerSend_GetExpectedCmd();
    };
    int iSkip = 0;
    while (iSkip < rBuffer.Length() && !IsAnswerStart(iSkip))
        ++iSkip;
    rBuffer.RemoveFront(iSkip);
    const int nLength = rBuffer.Length();
    bool bStart = false;
    if (nLength >= MIN_FRAME && rBuffer.At(0) == TERSEND_STX)
    {
        const uint8_t byCode = rBuffer.At(1);
        if (byCode == TERSEND_ACK)
        {
            if (m_iZMCOMConfgFlow == ZM_4xS_SET_234_TO_SLAVE)
            {
                // A slave's acknowledgement of the broadcast: counted once, then gone.
                m_nSlaveAckCount += 1;
                rBuffer.RemoveFront(ACK_LENGTH);
                m_bPortHandlerCalled = true;
                return true;
            }
            // The handler follows what came: an acknowledgement or a refusal goes to its own
            // handler, whatever answer was expected.
            TerSend_SetExpectedCmd(TERSEND_ACK);
            TerSend_SetExpectedLen(ACK_LENGTH);
            bStart = true;
        }
        else if (byCode == TERSEND_NAK)
        {
            TerSend_SetExpectedCmd(TERSEND_NAK);
            TerSend_SetExpectedLen(NAK_LENGTH);
            bStart = true;
        }
        else
            bStart = byCode == TerSend_GetExpectedCmd() || byCode == TERSEND_RESTART_NOTICE;
    }
    if (!bStart)
    {
        if (COM_IsNotRestarting())
            COM_CallPortHandlerEarly();
        return false;
    }
    m_nCurrentSensor = iPort;
    COM_SelectMultiPortHandler();
    if (nLength >= rBuffer.At(4) + MIN_FRAME)
    {
        if (COM_CheckPortFrame(rBuffer.Data(), nLength) == 0)
            return true;
        // A frame that fails its check goes to its handler, which decides on what is there.
        m_bPortHandlerCalled = true;
        COM_CallReplyHandler();
        return true;
    }
    COM_CallPortHandlerEarly();
    return true;
}

// The handler for a frame that is not whole yet, or for bytes without a frame start. The
// acknowledgement handler acts on the state alone, so it waits for the whole frame; the others
// test the length they need.
void CComPort::COM_CallPortHandlerEarly()
{
    m_bPortHandlerCalled = true;
    if (m_pfnReplyHandler == &CComPort::ZMCOMConfg_AnalyseAckMultiPort)
        return;
    COM_CallReplyHandler();
}

int CComPort::COM_CheckPortFrame(const uint8_t* pbyBuffer, int nBytes)
{
    if (nBytes > LONGEST_ANSWER)
        return TERSEND_FRAME_BAD_LENGTH;
    if (pbyBuffer == nullptr || nBytes < MIN_FRAME)
        return TERSEND_FRAME_CHECK1_WRONG + TERSEND_FRAME_CHECK2_WRONG;
    const int nData = pbyBuffer[4];
    uint8_t abyCheck[2] = {0, 0};
    // Over frame bytes 1 .. 4 + LEN, never past the buffer.
    TerSend_FrameChecksum(pbyBuffer + 1, abyCheck, std::min(nData + 3, nBytes - 2));
    int iVerdict = TERSEND_FRAME_OK;
    if (pbyBuffer[nBytes - 1] != abyCheck[1])
        iVerdict += TERSEND_FRAME_CHECK2_WRONG;
    if (pbyBuffer[nBytes - 2] != abyCheck[0])
        iVerdict += TERSEND_FRAME_CHECK1_WRONG;
    return iVerdict;
}

// ---------------------------------------------------------------------------------------------
// The multi-port stream

void CComPort::COM_FreshRound()
{
    const int n = std::clamp(m_nCountActivePorts, 2, MAX_PORTS);
    m_sRound.abyPresence = SRoundState::Fresh(n);
    m_sRound.iCountUniqValies = 0;
}

void CComPort::COM_MultiPortSyncError(int iPort, const char* pszCause)
{
    if (IsPort(iPort))
        m_aPortRx[static_cast<std::size_t>(iPort)].Clear();
    const bool bWasMeasuring = m_bMeasureActive != 0;
    m_bStreamingMode = 1;
    if (bWasMeasuring)
    {
        m_bStreamRefused = 0;
        COM_StopMultiPortStream();
    }
    m_bMeasureActive = 0;
    // The rest of the broken stream is dropped until the next broadcast.
    if (m_pMultiPortFrame != nullptr)
        m_pMultiPortFrame->SetMultiPortSyncError(true);
    char szDetail[64];
    std::snprintf(szDetail, sizeof szDetail, "Port %d: %s", iPort, pszCause);
    COM_TraceLink("Synchronisation gestoert", szDetail);
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->SetStatusFieldText(STATUS_SYNC_ERROR);
    // A run that broke off must not look like one that ended normally.
    if (bWasMeasuring && m_pMainFrame != nullptr)
        m_pMainFrame->NoteRunEnd(ERunEnd::ProtocolError);
    if (m_bSyncErrorShown == 0)
    {
        m_bSyncErrorShown = 1;
        COM_ShowMultiPortMessage(COM_Text(TEXT_SYNC_ERROR), true);
    }
}

void CComPort::COM_NoteReceiveStatistics(int iPort)
{
    SPortStream& rStream = m_aPortStream[static_cast<std::size_t>(iPort)];
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    rStream.nCalls += 1;
    const int nPending = m_aPortRx[static_cast<std::size_t>(iPort)].Length();
    if (nPending > rStream.nMaxReceive)
    {
        rStream.nMaxReceive = nPending;
        if (pPage != nullptr)
            pPage->SetMaxReceiveLength(iPort, nPending);
    }
    rStream.recentReceive.Put(nPending);
    if (pPage != nullptr)
        pPage->SetRecentMaxReceiveLength(iPort, rStream.recentReceive.iMax);
}

void CComPort::COM_NoteQueueStatistics(int iPort)
{
    SPortStream& rStream = m_aPortStream[static_cast<std::size_t>(iPort)];
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    if (pPage != nullptr)
        pPage->UpdateMaxQueueLength(iPort, rStream.nQueueLength);
    rStream.recentQueue.Put(rStream.nQueueLength);
    if (pPage != nullptr)
        pPage->SetRecentMaxQueueLength(iPort, rStream.recentQueue.iMax);
}

// Hands the complete rounds to the frame, one value per port each, until a queue runs empty.
void CComPort::COM_DeliverRounds()
{
    const int n = std::clamp(m_nCountActivePorts, 2, MAX_PORTS);
    for (;;)
    {
        for (int q = 0; q < n; ++q)
            if (m_aPortStream[static_cast<std::size_t>(q)].nQueueLength == 0)
                return;
        bool bEmptied = false;
        for (int q = 0; q < n; ++q)
        {
            SPortStream& rStream = m_aPortStream[static_cast<std::size_t>(q)];
            const int k = m_aiChannelPort[static_cast<std::size_t>(q)];
            const int iValue = rStream.Front();
            rStream.Pop();
            bEmptied = bEmptied || rStream.nQueueLength == 0;
            if (k < 0 || k >= static_cast<int>(m_aiRawValue.size()))
                continue;
            const auto uK = static_cast<std::size_t>(k);
            m_aiRawValue[uK] = iValue;
            const bool bPowerSlot =
                m_pMultiPortFrame != nullptr && ((k == 1 && m_pMultiPortFrame->IsP1Possible()) ||
                                                 (k == 3 && m_pMultiPortFrame->IsP2Possible()));
            if (bPowerSlot && m_aSensor[static_cast<std::size_t>(q)].m_byDigitalFunction == 7)
                m_aiRawValue[uK] = static_cast<int>(COM_Unwrap16(k == 3 ? 1 : 0, iValue, 0));
        }
        // The channels take every round; the displays follow every m_nValuesPer50ms-th.
        COM_PassStreamedValues();
        if (bEmptied)
            return;
    }
}

void CComPort::ZMCOMConfg_AnalyseStreamMultiPort(int iPort)
{
    if (!IsPort(iPort) || m_abParsing[static_cast<std::size_t>(iPort)])
        return;
    m_abParsing[static_cast<std::size_t>(iPort)] = true;
    COM_ParseStreamOfPort(iPort);
    m_abParsing[static_cast<std::size_t>(iPort)] = false;
}

// One port's bytes of a multi-sensor stream: the start handshake until the master's
// acknowledgement, then its records in rounds of one value per port, then the monitor's counters.
void CComPort::COM_ParseStreamOfPort(int p)
{
    const int n = m_nCountActivePorts;
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(p)];
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    if (n < 2 || n > MAX_PORTS)
    {
        // A lone sub-unit cannot stream in step with others: the measurement stops instead.
        COM_ShowMultiPortMessage("Error: lonely PXA in multiport device", false);
        if (m_bMeasureActive != 0 && m_pMainFrame != nullptr)
            m_pMainFrame->NoteRunEnd(ERunEnd::ProtocolError);
        m_bMeasureActive = 0;
        rBuffer.Clear();
        return;
    }
    if (m_sRound.iCountUniqValies < 0 || m_sRound.iCountUniqValies == n)
        COM_FreshRound();

    if (m_bStreamStarted == 0)
    {
        COM_StartStreamOfPort(p, n, pPage);
        return;
    }

    COM_NoteReceiveStatistics(p);
    const int iAt = COM_TakeStreamRecords(p, n, pPage);
    if (iAt < 0)
        return;
    rBuffer.RemoveFront(iAt);
    SPortStream& rStream = m_aPortStream[static_cast<std::size_t>(p)];
    const bool bGapSeen = rStream.bGapSeen != 0;
    if (bGapSeen)
    {
        rStream.bGapSeen = 0;
        COM_RecountRoundAfterGap(n);
    }
    COM_NoteStreamRemainder(p, bGapSeen, pPage);
}

// Before the stream has started: a slave's acknowledgement is an error, the master's starts the
// stream, and what came before the master's is passed over.
void CComPort::COM_StartStreamOfPort(int p, int n, ILinkMeasureDiagram* pPage)
{
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(p)];
    if (rBuffer.Length() < 2)
        return;
    const uint8_t byCode = rBuffer.At(1);
    if (byCode == TERSEND_ACK && p != 0)
    {
        COM_ShowMultiPortMessage(TEXT_SLAVE_STARTED, false);
        m_bMeasureActive = 0;
        if (pPage != nullptr)
            pPage->SetStatusFieldText(STATUS_SLAVE_STARTED);
        return;
    }
    if (byCode == TERSEND_ACK)
    {
        if (rBuffer.Length() < ACK_LENGTH)
            return;
        rBuffer.RemoveFront(ACK_LENGTH);
        COM_FreshRound();
        m_bySequence = 0;
        m_bStreamStarted = 1;
        m_nRecordCount = m_pMultiPortFrame != nullptr && m_pMultiPortFrame->IsStartTriggerArmed() ? 0 : -1;
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG, FIRST_RECORD_WAIT_MS);
        for (int q = 0; q < MAX_PORTS; ++q)
        {
            m_aPortStream[static_cast<std::size_t>(q)] = SPortStream{};
            if (pPage != nullptr)
            {
                pPage->SetMissingValueCount(q, 0);
                pPage->SetIncompleteLineCount(q, 0);
                pPage->SetRemainderLength(q, 0);
                pPage->SetMaxReceiveLength(q, 0);
                pPage->SetRecentMaxReceiveLength(q, 0);
                pPage->SetRecentMaxQueueLength(q, 0);
                pPage->UpdateMaxQueueLength(q, -1);
            }
        }
        // Records that came with the acknowledgement, or from slaves that started before it
        // was handled, belong to the stream: they are taken now, so no port is left with
        // bytes that the next arrival would count as lost step.
        for (int q = 0; q < n && m_bMeasureActive != 0; ++q)
            if (q != p && m_aPortRx[static_cast<std::size_t>(q)].Length() >= RECORD_LENGTH)
                ZMCOMConfg_AnalyseStreamMultiPort(q);
        if (m_bMeasureActive != 0 && rBuffer.Length() >= RECORD_LENGTH)
            COM_ParseStreamOfPort(p);
        return;
    }
    if (byCode == TERSEND_NAK)
        return;
    // Slaves may start streaming before the master's acknowledgement has been handled.
    if (p != 0)
        return;
    // On the master's port, what came before its acknowledgement is passed over.
    int iAck = 0;
    while (iAck + 1 < rBuffer.Length() &&
           !(rBuffer.At(iAck) == TERSEND_STX && rBuffer.At(iAck + 1) == TERSEND_ACK))
        ++iAck;
    if (iAck + 1 >= rBuffer.Length())
    {
        const bool bStxLast = rBuffer.At(rBuffer.Length() - 1) == TERSEND_STX;
        rBuffer.RemoveFront(bStxLast ? rBuffer.Length() - 1 : rBuffer.Length());
        return;
    }
    rBuffer.RemoveFront(iAck);
    COM_ParseStreamOfPort(p);
}

// The whole records waiting on port p; returns how many bytes they took, or -1 when the stream
// broke off (the error has been reported and the port's bytes stay).
int CComPort::COM_TakeStreamRecords(int p, int n, ILinkMeasureDiagram* pPage)
{
    CPortBuffer& rBuffer = m_aPortRx[static_cast<std::size_t>(p)];
    SPortStream& rStream = m_aPortStream[static_cast<std::size_t>(p)];
    int iAt = 0;
    while (rBuffer.Length() - iAt >= RECORD_LENGTH)
    {
        if (pPage != nullptr && pPage->RunState().bCtrlSignalRequest != 0)
        {
            pPage->SendControlSignal(EControlSignalPhase::Streaming);
            pPage->RunState().bCtrlSignalRequest = 0;
        }
        const uint8_t bySequence = rBuffer.At(iAt);
        const int iValue = TerSend_GetS16(rBuffer.At(iAt + 1), rBuffer.At(iAt + 2));
        if (bySequence == rStream.byExpected)
            rStream.bGap = 0;
        else if (bySequence == static_cast<uint8_t>(rStream.byExpected + 1))
        {
            rStream.bGap = 1;
            if (pPage != nullptr)
                pPage->SetMissingValueCount(p, -1);
        }
        else
        {
            // The rounds that all ports completed before the break still reach the channels.
            if (m_bMeasureActive != 0)
                COM_DeliverRounds();
            COM_MultiPortSyncError(p, "Folgenummer");
            return -1;
        }

        bool bTaken = false;
        if (m_bMeasureActive != 0)
        {
            if (!COM_QueueStreamRecord(p, bySequence, iValue, iAt))
                return -1;
            bTaken = true;
        }

        const bool bRoundComplete = m_sRound.IsComplete(n);
        const bool bLastWhole = rBuffer.Length() - iAt - RECORD_LENGTH < RECORD_LENGTH;
        if (bTaken && bRoundComplete && bLastWhole)
        {
            COM_NoteQueueStatistics(p);
            COM_DeliverRounds();
        }
        iAt += RECORD_LENGTH;

        if (bRoundComplete)
            COM_EndStreamRound(p, n, iAt, pPage);

        if (m_pMultiPortFrame != nullptr && m_pMultiPortFrame->IsStoppedByTrigger())
        {
            iAt = rBuffer.Length() - rBuffer.Length() % RECORD_LENGTH;
            m_pMultiPortFrame->SetMultiPortSyncError(true);
            break;
        }
    }
    return iAt;
}

// Queues one record's value for port p and marks the port present in this round; a lost record
// before it is stood in for by the mean of its neighbours. False when the queue is full (reported).
bool CComPort::COM_QueueStreamRecord(int p, uint8_t bySequence, int iValue, int iAt)
{
    const auto uPort = static_cast<std::size_t>(p);
    CPortBuffer& rBuffer = m_aPortRx[uPort];
    SPortStream& rStream = m_aPortStream[uPort];
    const int nRemaining = rBuffer.Length() - iAt;
    if (bySequence == 2 && nRemaining >= ACK_LENGTH)
    {
        const std::string strHead(reinterpret_cast<const char*>(rBuffer.Data() + iAt), ACK_LENGTH);
        if (COM_IsDefaultAck(strHead))
        {
            m_strReceiveCOM = strHead;
            ZMCOMConfg_AnalyseAck();
            m_iZMCOMConfgFlow = m_iNextZMCOMConfgFlow;
        }
    }
    if (m_sRound.abyPresence[uPort] != 0x01)
    {
        m_sRound.abyPresence[uPort] = 0x01;
        m_sRound.iCountUniqValies += 1;
    }
    bool bQueued = true;
    if (rStream.bGap != 0)
    {
        // One record of this port was lost: the mean of its neighbours stands in for it.
        bQueued = rStream.Push((rStream.iLastValue + iValue) / 2) && rStream.Push(iValue);
        rStream.byExpected = static_cast<uint8_t>(rStream.byExpected + 2);
        rStream.bGap = 0;
        rStream.bGapSeen = 1;
    }
    else
    {
        bQueued = rStream.Push(iValue);
        rStream.byExpected = static_cast<uint8_t>(rStream.byExpected + 1);
        rStream.iLastValue = iValue;
    }
    if (!bQueued)
    {
        COM_MultiPortSyncError(p, "Werteschlange voll");
        return false;
    }
    return true;
}

// Every port has a value in this round: the round and record counts move on, and the watchdog
// waits for the next records once port p's whole records up to iAt are used up.
void CComPort::COM_EndStreamRound(int p, int n, int iAt, ILinkMeasureDiagram* pPage)
{
    if (m_sRound.iCountUniqValies != n)
    {
        char szText[120];
        std::snprintf(szText, sizeof szText,
                      "Error in the algorithm: iCountUniqValies(=%d) != m_nCountActivePorts(=%d)",
                      m_sRound.iCountUniqValies, n);
        COM_ShowMultiPortMessage(szText, false);
    }
    m_bySequence = static_cast<uint8_t>(m_bySequence + 1);
    if (pPage == nullptr || pPage->RunState().bTrggrWasActiveLastTime == 0)
        m_nRecordCount += 1;
    if (m_aPortRx[static_cast<std::size_t>(p)].Length() - iAt < RECORD_LENGTH)
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG,
                     static_cast<unsigned>(std::max(m_iAnswerTimeout, 0)));
}

// After a stand-in value the ports' queues no longer line up with the round: the round counts
// the ports that still hold values.
void CComPort::COM_RecountRoundAfterGap(int n)
{
    m_sRound.abyPresence = {0, 0, 0, 0};
    m_sRound.iCountUniqValies = 0;
    for (int q = 0; q < n; ++q)
        if (m_aPortStream[static_cast<std::size_t>(q)].nQueueLength != 0)
        {
            m_sRound.abyPresence[static_cast<std::size_t>(q)] = 0x01;
            m_sRound.iCountUniqValies += 1;
        }
}

// The monitor's counters of what is left on port p after its whole records.
void CComPort::COM_NoteStreamRemainder(int p, bool bGapSeen, ILinkMeasureDiagram* pPage)
{
    const int nRemainder = m_aPortRx[static_cast<std::size_t>(p)].Length();
    if (pPage == nullptr)
        return;
    if (bGapSeen)
        pPage->SetRemainderLength(p, nRemainder * 10);
    else if (nRemainder > 0)
    {
        pPage->SetIncompleteLineCount(p, -1);
        pPage->SetRemainderLength(p, nRemainder);
    }
}
