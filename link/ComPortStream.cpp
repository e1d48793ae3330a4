// The single-port measuring stream: after the sensor's acknowledgement of the start request it
// sends records without frame, length or check bytes, each led by a sequence byte: 5 bytes with
// channels A and B, or 3 bytes with the one channel asked for. The parsers cut whole records from
// a copy of the pending bytes, check each sequence byte, hand the values to the frame and shorten
// the pending bytes once at the end; a partial record waits for the next chunk.

#include "link/ComPort.h"
#include "base/ChannelValueSink.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"

namespace
{
constexpr std::size_t ACK_LENGTH = 7;
constexpr std::size_t NAK_LENGTH = 8;
constexpr std::size_t NAK_ERROR_BYTE = 5;
constexpr unsigned FIRST_RECORD_TIMEOUT_MS = 800;
// As many stop bytes as a stop sends.
constexpr int STOP_BYTE_COUNT = 10;
// The sensor's refusals of a start request.
constexpr uint8_t ERROR_BAD_PARM = 43;
constexpr uint8_t ERROR_ANGLE_OVERFLOW = 61;

enum class EAckAtBoundary
{
    No,
    Yes,
    Undecided, // the bytes there so far begin like the acknowledgement
};

uint8_t ByteAt(const std::string& str, std::size_t i)
{
    return static_cast<uint8_t>(str[i]);
}

int S16At(const std::string& str, std::size_t i)
{
    return static_cast<int16_t>(static_cast<uint16_t>((ByteAt(str, i) << 8) | ByteAt(str, i + 1)));
}
} // namespace

void CComPort::ZMCOMConfg_AnalyseStreamTwoChannels()
{
    COM_AnalyseStream<5>();
}

void CComPort::ZMCOMConfg_AnalyseStreamOneChannel()
{
    COM_AnalyseStream<3>();
}

// Before the first record: the acknowledgement of the start request starts the stream; a refusal
// of the two-channel start is analysed, and the watchdog reports the records that never come.
// True when the stream has just started.
bool CComPort::COM_StreamFirstPhase(bool bTwoChannels)
{
    const std::string& s = m_strReceiveCOM;
    if (s.size() < 2)
        return false;
    if (ByteAt(s, 1) == TERSEND_ACK)
    {
        if (s.size() < ACK_LENGTH)
            return false;
        COM_RemoveFront(ACK_LENGTH);
        m_bySequence = 0;
        m_bStreamStarted = 1;
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG, FIRST_RECORD_TIMEOUT_MS);
        // The run was stopped (a Stop, a close of the window) before the sensor acknowledged its
        // start: the stop bytes reached it while it still waited for a request, where they only
        // begin frames. Stopped again now, the stream ends and with it the run; otherwise the
        // sensor would stream on and the run never end.
        if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
            pPage != nullptr && pPage->RunState().bMeasuring == 0 && m_nCountActivePorts < 2)
            COM_WriteToMainPort(std::string(STOP_BYTE_COUNT, static_cast<char>(TERSEND_STX)));
        return true;
    }
    if (bTwoChannels && ByteAt(s, 1) == TERSEND_NAK && s.size() >= NAK_LENGTH)
    {
        const uint8_t byError = ByteAt(s, NAK_ERROR_BYTE);
        if (byError == ERROR_ANGLE_OVERFLOW || byError == ERROR_BAD_PARM)
        {
            COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG, FIRST_RECORD_TIMEOUT_MS);
            if (byError == ERROR_BAD_PARM)
                m_bStreamRefused = 1;
            ZMCOMConfg_AnalyseNak();
        }
    }
    return false;
}

// The acknowledgement of a request sent into the stream can only stand where a record would begin.
// It is looked for only while such a request waits for it, so a record that happens to begin with
// the same bytes is not taken for it otherwise.
int CComPort::COM_AckAtBoundary(const std::string& strCopy, std::size_t nPos) const
{
    if (m_iNextZMCOMConfgFlow == -1)
        return static_cast<int>(EAckAtBoundary::No);
    const char achAck[ACK_LENGTH] = {static_cast<char>(TERSEND_STX),       static_cast<char>(TERSEND_ACK),
                                     static_cast<char>(TerSend_GetSrcAddr()), static_cast<char>(TerSend_GetDestAddr()),
                                     0,
                                     static_cast<char>(TerSend_GetAckCheck1()),
                                     static_cast<char>(TerSend_GetAckCheck2())};
    const std::size_t nHave = std::min(ACK_LENGTH, strCopy.size() - nPos);
    if (strCopy.compare(nPos, nHave, achAck, nHave) != 0)
        return static_cast<int>(EAckAtBoundary::No);
    return static_cast<int>(nHave == ACK_LENGTH ? EAckAtBoundary::Yes : EAckAtBoundary::Undecided);
}

// The stream has ended with the acknowledgement of the request sent into it: the link goes on in
// the state that request chose, with the acknowledgement at the front of the pending bytes.
void CComPort::COM_EndStreamByAck(std::size_t nConsumed)
{
    COM_RemoveFront(nConsumed);
    m_iZMCOMConfgFlow = m_iNextZMCOMConfgFlow;
    m_iNextZMCOMConfgFlow = -1;
    m_bStreamStarted = 0;
    ZMCOMConfg_AnalyseAck();
}

void CComPort::COM_PassValues(EChannelValueUpdate eKind)
{
    if (m_pValueSink == nullptr)
        return;
    SLinkValues sValues;
    sValues.eKind = eKind;
    sValues.aiRawValue = m_aiRawValue;
    sValues.adChannelFactor = m_adChannelFactor;
    sValues.aiChannelSensor = m_aiChannelSensor;
    sValues.nDisplayCountdown = m_nDisplayCountdown;
    for (std::size_t k = 0; k < sValues.asSensor.size() && k < m_aSensor.size(); ++k)
        sValues.asSensor[k] = {m_aSensor[k].m_iSerialNumber, m_aSensor[k].m_iRotorSerialNumber};
    m_pValueSink->TakeLinkValues(sValues);
}

void CComPort::COM_PassStreamedValues()
{
    --m_nDisplayCountdown;
    COM_PassValues(EChannelValueUpdate::Streamed);
    if (m_nDisplayCountdown <= 0)
        m_nDisplayCountdown = m_nValuesPer50ms;
}

// One record's values go to the channel values. A record that lags by one sequence number stands
// for two samples: the mean of the previous and the new value goes first.
void CComPort::COM_DeliverValues(bool bReadA, bool bReadB)
{
    if (m_bInterpolatePending != 0)
    {
        const std::array<int, 4> aiNew = m_aiRawValue;
        if (bReadA)
            m_aiRawValue[0] = (m_aiLastRawValue[0] + aiNew[0]) / 2;
        if (bReadB)
            m_aiRawValue[1] = (m_aiLastRawValue[1] + aiNew[1]) / 2;
        COM_PassStreamedValues();
        m_aiRawValue = aiNew;
    }
    COM_PassStreamedValues();
    if (bReadA)
        m_aiLastRawValue[0] = m_aiRawValue[0];
    if (bReadB)
        m_aiLastRawValue[1] = m_aiRawValue[1];
    m_bInterpolatePending = 0;
}

template <std::size_t N> void CComPort::COM_AnalyseStream()
{
    constexpr bool bTwoChannels = N == 5;
    if (m_bStreamStarted == 0 && !COM_StreamFirstPhase(bTwoChannels))
        return;
    if (m_strReceiveCOM.size() < N)
        return;

    // What stays the same for every record of this chunk.
    const std::string strCopy = m_strReceiveCOM;
    ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage();
    SMsureDgrm* pRun = pPage != nullptr ? &pPage->RunState() : nullptr;
    bool bChannelA = true;
    if (!bTwoChannels)
    {
        ILinkMeasureAdjust* pAdjust = COM_MeasureAdjustPage();
        bChannelA = pAdjust == nullptr || pAdjust->GetChannelActive(0) == 1;
    }
    const bool bUnwrapA = !bTwoChannels && bChannelA && m_pMainFrame != nullptr &&
                          m_pMainFrame->IsAnyPowerChannelAvailable() && pRun != nullptr &&
                          pRun->abAngleSupported[0] != 0;
    const bool bStopAfterFirst = !bTwoChannels && m_pMainFrame != nullptr && m_pMainFrame->IsStoppedByTrigger();

    std::size_t nPos = 0;
    bool bTaken = false;
    while (strCopy.size() - nPos >= N)
    {
        const auto eAck = static_cast<EAckAtBoundary>(COM_AckAtBoundary(strCopy, nPos));
        if (eAck == EAckAtBoundary::Yes)
        {
            if (bTaken)
                COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG,
                             static_cast<unsigned>(m_iAnswerTimeout));
            COM_EndStreamByAck(nPos);
            return;
        }
        if (eAck == EAckAtBoundary::Undecided)
            break; // the next chunk tells a record from the acknowledgement

        if (pRun != nullptr && pRun->bCtrlSignalRequest != 0)
        {
            pRun->bCtrlSignalRequest = 0;
            if (!bTwoChannels)
                pRun->abAngleZeroRequest[0] = 0;
            pPage->SendControlSignal(EControlSignalPhase::Streaming);
        }

        // Equal is good; one less (no wrap: 255 does not lag 0) is good and stands for two samples.
        const int iSequence = ByteAt(strCopy, nPos);
        bool bGood = true;
        if (iSequence == m_bySequence)
            m_bInterpolatePending = 0;
        else if (iSequence + 1 == m_bySequence)
        {
            ++m_bySequence;
            m_bInterpolatePending = 1;
        }
        else
            bGood = false;

        // A stream broken off by an earlier record brings nothing more.
        const bool bBrokenOff = m_bMeasureActive == 0;
        if (bGood && !bBrokenOff)
        {
            if (bTwoChannels)
            {
                m_aiRawValue[0] = S16At(strCopy, nPos + 1);
                m_aiRawValue[1] = COM_ChannelBValue(S16At(strCopy, nPos + 3));
                COM_DeliverValues(true, true);
            }
            else if (bChannelA)
            {
                const int iValue = S16At(strCopy, nPos + 1);
                m_aiRawValue[0] = bUnwrapA ? static_cast<int>(COM_Unwrap16(0, iValue, 0)) : iValue;
                COM_DeliverValues(true, false);
            }
            else
            {
                m_aiRawValue[1] = COM_ChannelBValue(S16At(strCopy, nPos + 1));
                COM_DeliverValues(false, true);
            }
        }
        else if (!bBrokenOff)
        {
            m_bInterpolatePending = 0;
            COM_BreakStreamOff();
        }

        nPos += N;
        // A record of a stream broken off is taken off the line and no more: it is no answer, so a
        // line that goes on sending such records is silence to the page's watchdog.
        if (!bBrokenOff)
        {
            ++m_bySequence;
            ++m_nRecordCount;
            bTaken = true;
        }
        if (bStopAfterFirst)
        {
            nPos += (strCopy.size() - nPos) / N * N;
            break;
        }
    }

    COM_RemoveFront(nPos);
    // Every record of the stream re-arms the watchdog; arming it once after the last record of the
    // chunk has the same effect, as nothing else runs in between.
    if (bTaken)
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG, static_cast<unsigned>(m_iAnswerTimeout));
}

template void CComPort::COM_AnalyseStream<5>();
template void CComPort::COM_AnalyseStream<3>();
