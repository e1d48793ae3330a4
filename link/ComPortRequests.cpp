// The requests the generic reply handlers continue with: initialisation start, value requests, the
// start-measure request and the restarts. Each sets the expectation of its answer before it is
// written, so the synchroniser knows what to look for.

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"

#include <algorithm>

namespace
{
constexpr unsigned RESTART_PAUSE_MS = 1111;
// At least as long as the wait for the first record after the acknowledgement.
constexpr int START_ACK_TIMEOUT_MS = 800;
} // namespace

bool CComPort::COM_WriteToMainPort(const std::string& strRequest)
{
    if (m_pPortMan == nullptr || !m_pPortMan->WriteString(strRequest))
        return false;
    COM_NoteChainRequest(strRequest);
    return true;
}

// Status request first; the status handler then starts the block-reading chain. Without an answer
// within m_uStatusAnswerWaitMs (100 ms) page 138's timer declares the connection unstable.
bool CComPort::COM_StartInit()
{
    ++m_uSensorRecordGeneration;
    m_iZMCOMConfgFlow = ZM_START_INIT;
    m_pfnReplyHandler = &CComPort::ZMCOMConfg_AnalyseStatusLong;
    COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP, m_uStatusAnswerWaitMs);
    std::string strRequest;
    TerSend_BuildStatusLong(strRequest);
    COM_EmptyReceive();
    const bool bWritten = COM_WriteToMainPort(strRequest);
    if (bWritten && m_pMainFrame != nullptr)
        m_pMainFrame->BeginBusyCursor();
    return bWritten;
}

bool CComPort::COM_RequestValues()
{
    std::string strRequest;
    TerSend_BuildReadValues(strRequest);
    return COM_WriteToMainPort(strRequest);
}

bool CComPort::COM_RequestSingleShot()
{
    std::string strRequest;
    TerSend_BuildReadValues(strRequest);
    m_iZMCOMConfgFlow = ZM_SINGLE_SHOT;
    return COM_WriteToMainPort(strRequest);
}

// Channel A alone, channel B alone, or both when both or neither are active.
bool CComPort::COM_SendStartMeasure()
{
    int iActiveA = 0;
    int iActiveB = 0;
    if (ILinkMeasureAdjust* pPage = COM_MeasureAdjustPage())
    {
        iActiveA = pPage->GetChannelActive(0);
        iActiveB = pPage->GetChannelActive(1);
    }
    std::string strRequest;
    if (iActiveA == 1 && iActiveB != 1)
        TerSend_BuildStartMeasureA(strRequest);
    else if (iActiveB == 1 && iActiveA != 1)
        TerSend_BuildStartMeasureB(strRequest);
    else
        TerSend_BuildStartMeasureBoth(strRequest);
    COM_EmptyReceive();
    m_bStreamStarted = 0;
    // A start that is never acknowledged (no answer, or a port that has gone) must not leave the
    // run "measuring" with nothing coming: the page's watchdog, which the acknowledgement and every
    // record re-arm, ends it otherwise.
    COM_SetTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_RECEIVE_WATCHDOG,
                 static_cast<unsigned>(std::max(m_iAnswerTimeout, START_ACK_TIMEOUT_MS)));
    return COM_WriteToMainPort(strRequest);
}

void CComPort::COM_StartSingleShot(bool bForSoftwareConfig, int iSensor)
{
    m_bValueToSoftwareConfig = bForSoftwareConfig ? 1 : 0;
    if (m_nCountActivePorts < 2)
        COM_RequestSingleShot();
    else
        COM_RequestValuesAllPorts(bForSoftwareConfig ? iSensor : -1);
}

void CComPort::COM_RestartSensor(const int* piState)
{
    m_iZMCOMConfgFlow = piState != nullptr ? *piState : ZM_RESTART_SENSOR;
    std::string strRequest;
    TerSend_BuildRestart(strRequest);
    COM_WriteToMainPort(strRequest);
    m_bStreamStarted = 0;
}

// The sensor needs time to store a written block before it restarts, and time to restart before
// it is asked anything; the state stays as it is, and the restart notice that follows (looked at
// after the second pause) reads the sensor again.
void CComPort::COM_RestartSensorDelayed()
{
    COM_PauseThen(RESTART_PAUSE_MS,
                  [this]
                  {
                      std::string strRequest;
                      TerSend_BuildRestart(strRequest);
                      COM_WriteToMainPort(strRequest);
                      m_bStreamStarted = 0;
                      COM_PauseThen(RESTART_PAUSE_MS, {});
                  });
}
