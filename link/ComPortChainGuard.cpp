// The connection chain's answers are guarded: during the initialisation (state 1) and while the
// search reads a found sensor (states 25 and 26), every request waits for its answer. An answer
// that fails its check is dropped, and one that never comes leaves nothing to go on; either way the
// request is written once more, a bounded number of times. When a request stays unanswered the step
// gives up the way a missing answer ends it: the initialisation as an unstable connection, the
// search by moving on to the next port. A connection or search therefore always ends.

#include <cstdio>

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkTimerHost.h"

bool CComPort::COM_IsGuardedChainState(int iState)
{
    return iState == ZM_START_INIT || iState == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED ||
           iState == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES;
}

void CComPort::COM_NoteChainRequest(const std::string& strRequest)
{
    if (!COM_IsGuardedChainState(m_iZMCOMConfgFlow))
    {
        COM_EndChainGuard();
        return;
    }
    if (!m_bChainRetrying)
        m_nChainRetries = 0;
    m_strChainRequest = strRequest;
    m_iChainRequestState = m_iZMCOMConfgFlow;
    m_byChainExpectedCmd = TerSend_GetExpectedCmd();
    m_iChainExpectedLen = TerSend_GetExpectedLen();
    // The probe of the search has its own no-answer step (frame timer 23), which moves the search on.
    if (m_iZMCOMConfgFlow != ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES && m_pTimerHost != nullptr)
        m_pTimerHost->SetTimer(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER, CHAIN_ANSWER_TIMEOUT_MS);
}

void CComPort::COM_EndChainGuard()
{
    if (m_strChainRequest.empty())
        return;
    m_strChainRequest.clear();
    m_iChainRequestState = -1;
    m_nChainRetries = 0;
    if (m_pTimerHost != nullptr)
        m_pTimerHost->KillTimer(ELinkTimerWindow::Link, TMR_LINK_CHAIN_ANSWER);
}

bool CComPort::COM_IsChainRequestPending() const
{
    return !m_strChainRequest.empty() && m_iChainRequestState == m_iZMCOMConfgFlow;
}

bool CComPort::COM_RepeatChainRequest(const char* pszWhy)
{
    if (!COM_IsChainRequestPending() || m_nChainRetries >= CHAIN_RETRIES)
        return false;
    ++m_nChainRetries;
    char szDetail[64];
    std::snprintf(szDetail, sizeof szDetail, "Code 0x%02X, Versuch %d", m_byChainExpectedCmd,
                  m_nChainRetries + 1);
    COM_TraceLink(pszWhy, szDetail);
    // The answer is expected afresh: nothing of a torn or spoilt one may be taken as its start.
    COM_EmptyReceive();
    TerSend_SetExpectedCmd(m_byChainExpectedCmd);
    TerSend_SetExpectedLen(m_iChainExpectedLen);
    if (m_iZMCOMConfgFlow == ZM_START_INIT && m_byChainExpectedCmd == TERSEND_STATUS_LONG)
        COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP, m_uStatusAnswerWaitMs);
    const std::string strRequest = m_strChainRequest;
    m_bChainRetrying = true;
    const bool bWritten = COM_WriteToMainPort(strRequest);
    m_bChainRetrying = false;
    return bWritten;
}

void CComPort::COM_OnChainAnswerRejected()
{
    // Asked again at once; the time-out still guards the repeated request.
    COM_RepeatChainRequest("Kette: Antwort verworfen, Anfrage wiederholt");
}

void CComPort::COM_OnChainAnswerTimeout()
{
    if (!COM_IsChainRequestPending())
        return;
    if (!COM_IsMainPortOpen())
    {
        // The port has gone (unplugged, lent): its own handling decides what follows.
        COM_EndChainGuard();
        return;
    }
    if (COM_RepeatChainRequest("Kette: keine Antwort, Anfrage wiederholt"))
        return;
    const int iState = m_iZMCOMConfgFlow;
    COM_TraceLink("Kette: keine gueltige Antwort, abgebrochen", ZMStateToText(iState));
    COM_EndChainGuard();
    if (iState == ZM_START_INIT)
    {
        COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP);
        m_pfnReplyHandler = nullptr;
        COM_EmptyReceive();
        COM_HandleUnstableConnection();
        return;
    }
    // The search: the sensor under test is given up like one that does not answer.
    SPortRecord* pRecord = COM_RecordAt(m_iScanIndex);
    if (pRecord != nullptr)
    {
        if (pRecord->m_iState == PORT_REC_COMPATIBLE && m_nCompatibleFound > 0)
            --m_nCompatibleFound;
        pRecord->m_iState = PORT_REC_NO_ANSWER;
    }
    COM_EmptyReceive();
    m_pfnReplyHandler = nullptr;
    COM_CloseMainPort();
    m_iLastBaud = -2;
    m_aiBaudList.clear();
    if (m_iScanIndex > 0)
        COM_SearchStep();
    else
        COM_SearchEnd();
}
