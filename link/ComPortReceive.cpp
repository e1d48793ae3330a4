// The receive path of the single-port link: join the received bytes, find the start of a frame, pick
// the reply handler by the expected reply code, undouble the frame and dispatch by the link state.

#include <algorithm>
#include <cstdio>

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"

namespace
{
constexpr int LEN_ACK = 7;
constexpr int LEN_NAK = 8;
constexpr int LEN_RESTART_NOTICE = 8;
constexpr int FRAME_OVERHEAD = 7; // STX, code, two addresses, LEN and two check bytes
constexpr std::size_t MIN_SYNC_BYTES = 7;
constexpr std::size_t STREAMING_PROBE_LIMIT = 42;
constexpr std::size_t SHORT_ANSWER = 5;

// Shown when a sensor floods an address probe with values: it was left in continuous measuring.
const char* const TEXT_SENSOR_STREAMS =
    "Es ist ein Fehler aufgetreten, der deutet an, dass ein der mit der TQ7 "
    "kompatiblen Sensoren sich sehr wahrscheinlich in dem kontinuierlichen "
    "Messmodus befinden.";

uint8_t ByteAt(const std::string& str, std::size_t i)
{
    return static_cast<uint8_t>(str[i]);
}

bool InRange(int iValue, int iLow, int iHigh)
{
    return iValue >= iLow && iValue <= iHigh;
}

// The frame at the front of strText with its doubled 0x02 pairs reduced, at most nLimit bytes (the
// start byte is always taken); *pnConsumed receives the number of input bytes it took. A 0x02 that
// ends the text stays single.
std::string UndoubleFront(const std::string& strText, std::size_t nLimit, std::size_t* pnConsumed)
{
    std::string strOut;
    std::size_t i = 0;
    if (!strText.empty())
    {
        strOut.push_back(strText[0]);
        for (i = 1; i < strText.size() && strOut.size() < nLimit;)
        {
            strOut.push_back(strText[i]);
            const bool bDoubled = ByteAt(strText, i) == TERSEND_STX && i + 1 < strText.size() &&
                                  ByteAt(strText, i + 1) == TERSEND_STX;
            i += bDoubled ? 2 : 1;
        }
    }
    if (pnConsumed != nullptr)
        *pnConsumed = i;
    return strOut;
}

// The wire length of the whole frame with good check bytes at nOffset, whatever its code; 0 when
// there is none.
std::size_t WholeFrameAt(const std::string& strText, std::size_t nOffset)
{
    if (nOffset >= strText.size() || ByteAt(strText, nOffset) != TERSEND_STX)
        return 0;
    const std::string strRest = strText.substr(nOffset);
    const std::string strHead = UndoubleFront(strRest, 5, nullptr);
    if (strHead.size() < 5 || ByteAt(strHead, 4) > TERSEND_MAX_DATA)
        return 0;
    const std::size_t nFrame = static_cast<std::size_t>(ByteAt(strHead, 4)) + FRAME_OVERHEAD;
    std::size_t nWire = 0;
    const std::string strFrame = UndoubleFront(strRest, nFrame, &nWire);
    if (strFrame.size() < nFrame || CTervik_Send::TerSend_CheckFrame(strFrame, 0) != 0)
        return 0;
    return nWire;
}
} // namespace

int CComPort::COM_OnMainPortData(int nCount, const uint8_t* pbyData)
{
    m_bMainPortData = 1;
    return COM_OnReceive(nCount, pbyData);
}

bool CComPort::COM_TakeMainPortData()
{
    const bool bArrived = m_bMainPortData != 0;
    m_bMainPortData = 0;
    return bArrived;
}

bool CComPort::COM_IsReceiveWaiting()
{
    if (m_pPortMan != nullptr && m_pPortMan->HasUndeliveredBytes())
        return true;
    return std::any_of(m_apPortMan.begin(), m_apPortMan.end(),
                       [](const std::shared_ptr<CPortMan>& pPortMan)
                       { return pPortMan != nullptr && pPortMan->HasUndeliveredBytes(); });
}

int CComPort::COM_TakeWaitingValues()
{
    if (m_bStreamingMode != 0 || m_nCountActivePorts >= 2)
        return 0;
    const int nRecordsBefore = m_nRecordCount;
    while (WholeFrameAt(m_strReceiveCOM, 0) > 0 && ByteAt(m_strReceiveCOM, 1) == TERSEND_READ_VALUES &&
           TerSend_GetExpectedCmd() == TERSEND_READ_VALUES)
    {
        const std::size_t nPending = m_strReceiveCOM.size();
        m_iZMCOMConfgFlow = ZM_SINGLE_SHOT;
        COM_ProcessReceived();
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        if (m_strReceiveCOM.size() >= nPending)
            break;
    }
    return m_nRecordCount - nRecordsBefore;
}

int CComPort::COM_OnReceive(int nCount, const uint8_t* pbyData)
{
    COM_AppendReceived(nCount, pbyData);
    if (m_bPaused)
        return 0; // looked at when the pause ends

    if (COM_WaitsForShortAnswer() && m_strReceiveCOM.size() < SHORT_ANSWER)
        COM_WaitForShortAnswer();

    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES)
    {
        COM_DropLateAnswers();
        if (m_strReceiveCOM.size() > STREAMING_PROBE_LIMIT)
            COM_HandleStreamingProbeAnswer();
    }

    // One frame per round; a chunk that carried more than one frame (an answer and a restart
    // notice, say) gets further rounds as long as each round consumes something.
    std::size_t nBefore = 0;
    do
    {
        nBefore = m_strReceiveCOM.size();
        const bool bSynchronised = COM_ProcessReceived();
        if (!bSynchronised)
            break;
    } while (m_strReceiveCOM.size() < nBefore && m_strReceiveCOM.size() >= MIN_SYNC_BYTES);
    return 0;
}

// Finds and checks a frame in the buffer where the state asks for it, then hands it on by the state;
// true when the state made the buffer go through the synchroniser.
bool CComPort::COM_ProcessReceived()
{
    bool bSynchronised = false;
    m_bFrameRejected = false;
    m_bFrameHeldBack = false;
    if (m_strReceiveCOM.size() > 2)
    {
        switch (m_iZMCOMConfgFlow)
        {
        case ZM_START_MEASURE_SOSM:
        case ZM_TRIGGER_ACTIV:
        case ZM_SET_CTRL_ON_SOSM:
        case ZM_SET_CTRL_OFF_SOSM:
        case ZM_CNFG_ST_HARDWARE_RESTART:
            break; // the stream parsers and the restart consume the bytes
        case ZM_CNFG_NEW_BAUDRATE_IS_SETTED:
            COM_EmptyReceive();
            break;
        case ZM_CNFG_NEW_LOW_PASS_IS_SETTED:
            COM_EndBusyCursor();
            m_bBlockTransferPending = 0;
            COM_EmptyReceive();
            break;
        default:
            // A frame that failed its check is dropped; what follows it gets its own chance.
            bSynchronised = true;
            do
            {
                COM_SyncAnswer();
            } while (m_bFrameRejected && m_strReceiveCOM.size() > 2);
            break;
        }
    }

    if (!m_bFrameRejected && !m_bFrameHeldBack)
        COM_DispatchByState();
    return bSynchronised;
}

// The pending bytes are bounded: a device that floods the link loses its oldest bytes, never memory.
void CComPort::COM_AppendReceived(int nCount, const uint8_t* pbyData)
{
    if (nCount <= 0 || pbyData == nullptr)
        return;
    m_strReceiveCOM.append(reinterpret_cast<const char*>(pbyData), static_cast<std::size_t>(nCount));
    if (m_strReceiveCOM.size() <= RECEIVE_LIMIT)
        return;
    const std::size_t nDropped = m_strReceiveCOM.size() - RECEIVE_LIMIT;
    m_strReceiveCOM.erase(0, nDropped);
    char szDetail[96];
    std::snprintf(szDetail, sizeof szDetail, "%zu Zeichen verworfen, die neuesten %zu behalten", nDropped,
                  RECEIVE_LIMIT);
    COM_TraceLink("Empfangspuffer voll", szDetail);
}

bool CComPort::COM_WaitsForShortAnswer() const
{
    const int s = m_iZMCOMConfgFlow;
    return s == ZM_RESTART_SENSOR || InRange(s, ZM_USERCALIB_DEACTIVATE, ZM_SET_NEW_FACCALIB) ||
           s == ZM_SET_INACCURACY_USERCALIB || s == ZM_SET_INACCURACY_FACTORYCALIB ||
           s == ZM_CNFG_ST_OPERATION_BLOCK || s == ZM_CNFG_RT_FACTORY_CALIB_NEW ||
           InRange(s, ZM_FACTORYCALIB_ACTIVATE, ZM_RESTART_SENSOR_AFTER_INIT) ||
           InRange(s, ZM_SAVE_SW_CONFIG2_START, ZM_SAVE_SW_CONFIG2_NEXT_SENSOR);
}

// A short answer in a state that waits for an acknowledgement or a restart notice: note it in the
// sensor log. The rest of the answer comes as the next chunk, which continues the frame.
void CComPort::COM_WaitForShortAnswer()
{
    if (m_pMainFrame != nullptr && !m_pMainFrame->IsSensorLogOff())
    {
        char szCount[48];
        std::snprintf(szCount, sizeof szCount, "%d Zeichen in Empfangskette",
                      static_cast<int>(m_strReceiveCOM.size()));
        std::string strButtons;
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
            strButtons = pPage->GetVisibleButtonsText();
        m_pMainFrame->WriteSensorLog(m_aSensor[0], szCount,
                                     "ZM steht auf: \t" + ZMStateToText(m_iZMCOMConfgFlow) +
                                         "\n\n\tButton String:\n\t--------------\n" + strButtons);
    }
}

// Answers that came too late reach the link together with the answer to the probe: a probe's
// answer that came after the port had been asked again, or the answers a sensor still owed to the
// requests of a run it was held up in. They are whole frames with good check bytes, answers and not
// a stream. Every whole frame that is not a status answer is dropped, and so is every status answer
// that another whole frame follows: the last status answer is the answer to the probe.
void CComPort::COM_DropLateAnswers()
{
    int nDropped = 0;
    for (std::size_t nFront = WholeFrameAt(m_strReceiveCOM, 0); nFront > 0;
         nFront = WholeFrameAt(m_strReceiveCOM, 0))
    {
        if (ByteAt(m_strReceiveCOM, 1) == TERSEND_STATUS_LONG && WholeFrameAt(m_strReceiveCOM, nFront) == 0)
            break;
        m_strReceiveCOM.erase(0, nFront);
        ++nDropped;
    }
    if (nDropped == 0)
        return;
    char szDetail[64];
    std::snprintf(szDetail, sizeof szDetail, "%d Antwort(en) verworfen", nDropped);
    COM_TraceLink("Verspaetete Antworten vor der Adressabfrage", szDetail);
}

// A probed port answers with far more than a status answer: its sensor streams values. The port is
// marked not compatible and closed, the user is told, and the search goes on with the next port.
void CComPort::COM_HandleStreamingProbeAnswer()
{
    COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER);
    if (m_iScanIndex >= 0 && m_iScanIndex < SCAN_RECORDS)
        m_aPortAkt[static_cast<std::size_t>(m_iScanIndex)].m_iState = PORT_REC_NOT_COMPATIBLE;
    char szDetail[64];
    std::snprintf(szDetail, sizeof szDetail, "%d Zeichen auf die Adressabfrage",
                  static_cast<int>(m_strReceiveCOM.size()));
    COM_TraceLink("Sensor im kontinuierlichen Messmodus", szDetail);
    COM_EmptyReceive();
    m_pfnReplyHandler = nullptr;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    if (m_pPortMan)
        m_pPortMan->ClosePort(false);
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowMessageLater(TEXT_SENSOR_STREAMS, true);
    m_bRetryPort = 1;
    COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP, 200);
}

bool CComPort::COM_IsDispatchState() const
{
    const int s = m_iZMCOMConfgFlow;
    return s == ZM_START_INIT || s == ZM_RESTART_SENSOR || s == ZM_SINGLE_SHOT || s == ZM_SET_CTRL_ON ||
           s == ZM_SET_CTRL_OFF || s == ZM_GET_STATUS_LONG ||
           InRange(s, ZM_SET_CTRL_ON_SOSM, ZM_CNFG_SET_NEW_BAUDRATE) ||
           InRange(s, ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION, ZM_CNFG_SET_NEW_LOW_PASS_FILTER) ||
           InRange(s, ZM_SET_ANGLE_TO_ZERO, ZM_SAVE_SW_CONFIG2_CONTINUE_2);
}

void CComPort::COM_DispatchByState()
{
    switch (m_iZMCOMConfgFlow)
    {
    case ZM_START_MEASURE_SOSM:
    case ZM_TRIGGER_ACTIV:
    {
        // Exactly one of channels A and B measured: one-channel records, otherwise two-channel ones.
        int iActiveA = 0;
        int iActiveB = 0;
        if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
        {
            iActiveA = pPage->GetChannelActive(0);
            iActiveB = pPage->GetChannelActive(1);
        }
        const bool bOneChannel = (iActiveA == 1) != (iActiveB == 1);
        m_pfnReplyHandler = bOneChannel ? &CComPort::ZMCOMConfg_AnalyseStreamOneChannel
                                        : &CComPort::ZMCOMConfg_AnalyseStreamTwoChannels;
        m_pfnSavedReplyHandler = m_pfnReplyHandler;
        COM_CallReplyHandler();
        break;
    }
    case ZM_STOP_MEASURE:
        // A polled run asks every period whether or not the answer before has come. An answer that
        // came after the next request had gone out leaves two answers for the one the link waits
        // for: the second finds the link back at rest. It is a value of the run all the same, and
        // taken now: left waiting, every later value would be taken a period late, and the last
        // one the sensor sent never.
        if (m_pfnReplyHandler == &CComPort::ZMCOMConfg_AnalyseValues && COM_IsPolledRunMeasuring())
            COM_CallReplyHandler();
        break;
    case ZM_CNFG_ST_HARDWARE_RESTART:
        // The answer to the block write is the sign to restart. It is taken off here: left in the
        // buffer, it would be read as the restart's acknowledgement and swallow the restart notice
        // with it, and the link would never come back to rest.
        COM_EmptyReceive();
        m_pfnReplyHandler = nullptr;
        COM_EndBusyCursor();
        COM_RestartSensor();
        break;
    default:
        if (COM_IsDispatchState())
            COM_CallReplyHandler();
        break;
    }
}

void CComPort::COM_CallReplyHandler()
{
    if (m_pfnReplyHandler != nullptr)
        (this->*m_pfnReplyHandler)();
}

void CComPort::COM_CallSavedHandler()
{
    m_pfnReplyHandler = m_pfnSavedReplyHandler;
    COM_CallReplyHandler();
}

bool CComPort::COM_SyncAnswer()
{
    m_bFrameRejected = false;
    m_bFrameHeldBack = false;
    m_sBeforeSync = {TerSend_GetExpectedCmd(), TerSend_GetExpectedLen(), m_pfnReplyHandler,
                     m_pfnSavedReplyHandler};

    // Drop bytes one at a time until a start byte is followed by the expected code or by one of the
    // replies a sensor sends on its own.
    bool bFound = false;
    while (m_strReceiveCOM.size() >= MIN_SYNC_BYTES && !bFound)
    {
        if (ByteAt(m_strReceiveCOM, 0) != TERSEND_STX)
        {
            m_strReceiveCOM.erase(0, 1);
            continue;
        }
        const uint8_t byCode = ByteAt(m_strReceiveCOM, 1);
        if (byCode == TerSend_GetExpectedCmd())
            bFound = true;
        else if (byCode == TERSEND_RESTART_NOTICE || byCode == TERSEND_ACK || byCode == TERSEND_NAK)
        {
            TerSend_SetExpectedCmd(byCode);
            TerSend_SetExpectedLen(byCode == TERSEND_ACK   ? LEN_ACK
                                   : byCode == TERSEND_NAK ? LEN_NAK
                                                           : LEN_RESTART_NOTICE);
            bFound = true;
        }
        else
            m_strReceiveCOM.erase(0, 1);
    }

    if (!bFound)
    {
        if (COM_IsNotRestarting())
        {
            m_pfnSavedReplyHandler = m_pfnReplyHandler;
            COM_CallReplyHandler();
        }
        return false;
    }

    COM_SelectReplyHandler();
    return COM_CheckFoundFrame();
}

// The frame found at the front of the buffer is checked once it is complete. A complete frame with
// good check bytes waits for the dispatch by state; a frame that is not complete yet goes to its
// handler at once (the handlers wait for the length they need; a restart notice, whose handler
// does not, waits here); a frame that fails its check is
// dropped and counts as not received, so the time-outs and retries of the waiting step act.
// Completeness is judged on the undoubled frame: doubled start bytes make the wire form longer, so
// a frame whose last bytes are still on their way can already be as long as the frame it announces.
// Such a frame waits, untouched, for the rest; its handler would read the doubled bytes as data.
bool CComPort::COM_CheckFoundFrame()
{
    // A block answer is undoubled in place as soon as its handler is chosen. Undoubled once more,
    // two neighbouring 0x02 content bytes would become one and the frame would look short forever;
    // a front that is already a whole frame with good check bytes is taken as it stands.
    if (m_strReceiveCOM.size() > 4)
    {
        const std::size_t nPlain = static_cast<std::size_t>(ByteAt(m_strReceiveCOM, 4)) + FRAME_OVERHEAD;
        if (ByteAt(m_strReceiveCOM, 4) <= TERSEND_MAX_DATA && m_strReceiveCOM.size() >= nPlain &&
            TerSend_CheckFrame(m_strReceiveCOM.substr(0, nPlain), 0) == 0)
            return true;
    }
    // The length byte of the undoubled frame: a doubled sensor address 2 shifts it on the wire.
    const std::string strHead = UndoubleFront(m_strReceiveCOM, 5, nullptr);
    const int iDataLen = strHead.size() > 4 ? ByteAt(strHead, 4) : 0;
    if (iDataLen > TERSEND_MAX_DATA)
    {
        COM_RejectFrame(1, -1);
        return false;
    }
    const std::size_t nFrame = static_cast<std::size_t>(iDataLen + FRAME_OVERHEAD);
    std::size_t nWire = 0;
    const std::string strFrame = UndoubleFront(m_strReceiveCOM, nFrame, &nWire);
    if (strFrame.size() >= nFrame)
    {
        const int iVerdict = TerSend_CheckFrame(strFrame, 0);
        if (iVerdict == 0)
            return true;
        COM_RejectFrame(nWire, iVerdict);
        return false;
    }
    // A restart notice is acted on at once by its handler, which takes the notice's length off the
    // buffer whatever has arrived; handed over in part, it would take the answer that follows with it
    // and stay in the handler slot. It waits for its last bytes like a frame held back.
    if (m_strReceiveCOM.size() >= nFrame || TerSend_GetExpectedCmd() == TERSEND_RESTART_NOTICE)
    {
        // Found again, whole, when the rest arrives: the slots must not have moved twice by then.
        COM_RestoreExpectation();
        m_bFrameHeldBack = true;
        return true;
    }
    m_pfnSavedReplyHandler = m_pfnReplyHandler;
    COM_CallReplyHandler();
    return true;
}

void CComPort::COM_RestoreExpectation()
{
    TerSend_SetExpectedCmd(m_sBeforeSync.byCmd);
    TerSend_SetExpectedLen(m_sBeforeSync.iLen);
    m_pfnReplyHandler = m_sBeforeSync.pfnHandler;
    m_pfnSavedReplyHandler = m_sBeforeSync.pfnSaved;
}

void CComPort::COM_RejectFrame(std::size_t nFrameLength, int iVerdict)
{
    char szDetail[96];
    std::snprintf(szDetail, sizeof szDetail, "Code 0x%02X, Pruefergebnis %d, %zu Zeichen verworfen",
                  m_strReceiveCOM.size() > 1 ? ByteAt(m_strReceiveCOM, 1) : 0, iVerdict, nFrameLength);
    COM_RemoveFront(nFrameLength);
    COM_RestoreExpectation();
    m_bFrameRejected = true;
    COM_TraceLink("Antwort mit falschen Pruefbytes verworfen", szDetail);
    COM_OnChainAnswerRejected();
}

void CComPort::COM_SelectReplyHandler()
{
    const int iState = m_iZMCOMConfgFlow;
    switch (TerSend_GetExpectedCmd())
    {
    case TERSEND_ACK:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseAck;
        break;
    case TERSEND_NAK:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseNak;
        break;
    case TERSEND_RESTART_NOTICE:
        m_pfnSavedReplyHandler = m_pfnReplyHandler;
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseRestartNotice;
        break;
    case TERSEND_READ_VALUES:
        m_pfnReplyHandler = (iState == ZM_START_INIT || iState == ZM_READ_RAW_CALIB_INIT ||
                             iState == ZM_LIST_CTRL_CHANGE_READ_RAW)
                                ? &CComPort::ZMCOMConfg_AnalyseValuesCalib
                                : &CComPort::ZMCOMConfg_AnalyseValues;
        m_pfnSavedReplyHandler = m_pfnReplyHandler;
        break;
    case TERSEND_STATUS_LONG:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseStatusLong;
        break;
    case TERSEND_READ_BLOCK:
        break; // chosen below, from the undoubled frame
    default:
        m_pfnSavedReplyHandler = m_pfnReplyHandler;
        COM_CallReplyHandler();
        return;
    }

    // Undouble the frame at the front; the bytes after it stay for the next round. A frame that is
    // not complete yet stays as it came.
    std::size_t nConsumed = 0;
    const std::string strFrame = COM_UnstuffAnswer(m_strReceiveCOM, &nConsumed);
    if (static_cast<int>(strFrame.size()) == TerSend_GetExpectedLen())
        m_strReceiveCOM = strFrame + m_strReceiveCOM.substr(nConsumed);

    if (TerSend_GetExpectedCmd() != TERSEND_READ_BLOCK)
        return;
    const uint8_t byBlock = TerSend_GetRequestedBlock();
    switch (byBlock)
    {
    case TERSEND_BLOCKNR_STATOR_HEADER:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockStatorHeader;
        break;
    case TERSEND_BLOCKNR_STATOR_HARDWARE:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockStatorHardware;
        break;
    case TERSEND_BLOCKNR_STATOR_OPERATION:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockStatorOperation;
        break;
    case TERSEND_BLOCKNR_STATOR_SW_CONFIG:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockStatorSoftwareConfig;
        break;
    case TERSEND_BLOCKNR_ROTOR_HEADER:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockRotorHeader;
        break;
    case TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockRotorCalibFactory;
        break;
    case TERSEND_BLOCKNR_ROTOR_CALIB_USER:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockRotorCalibUser;
        break;
    case TERSEND_BLOCKNR_ROTOR_OPERATION:
        m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseBlockRotorOperation;
        break;
    default:
        break; // a block the link never reads: the handler stays as it was
    }
    // An answer for another block than the one requested goes to no block handler.
    if (m_strReceiveCOM.size() > 5 && ByteAt(m_strReceiveCOM, 5) != byBlock)
        m_pfnReplyHandler = nullptr;
}

std::string CComPort::COM_UnstuffAnswer(const std::string& strText, std::size_t* pnConsumed) const
{
    const std::size_t nExpected =
        TerSend_GetExpectedLen() > 0 ? static_cast<std::size_t>(TerSend_GetExpectedLen()) : 0;
    return UndoubleFront(strText, nExpected, pnConsumed);
}

void CComPort::COM_ContinueAsAcked(int iState)
{
    m_iZMCOMConfgFlow = iState;
    if (m_nCountActivePorts < 2)
        ZMCOMConfg_AnalyseAck();
    else
        ZMCOMConfg_AnalyseAckMultiPort();
}

bool CComPort::COM_IsDefaultAck(const std::string& strBytes) const
{
    return strBytes.size() >= static_cast<std::size_t>(LEN_ACK) && ByteAt(strBytes, 0) == TERSEND_STX &&
           ByteAt(strBytes, 1) == TERSEND_ACK && ByteAt(strBytes, 2) == 0xFF && ByteAt(strBytes, 3) == 0x01 &&
           ByteAt(strBytes, 4) == 0x00 && ByteAt(strBytes, 5) == TerSend_GetAckCheck1() &&
           ByteAt(strBytes, 6) == TerSend_GetAckCheck2();
}

bool CComPort::COM_IsExpectedAck(const std::string& strText) const
{
    return strText.size() > 6 && ByteAt(strText, 0) == TERSEND_STX && ByteAt(strText, 1) == TERSEND_ACK &&
           ByteAt(strText, 2) == TerSend_GetSrcAddr() && ByteAt(strText, 3) == TerSend_GetDestAddr() &&
           ByteAt(strText, 4) == 0x00 && ByteAt(strText, 5) == TerSend_GetAckCheck1() &&
           ByteAt(strText, 6) == TerSend_GetAckCheck2();
}
