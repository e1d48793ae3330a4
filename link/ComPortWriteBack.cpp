// The link's side of the configuration write-back at exit: writing a block to the right port and
// not waiting for ever on a sensor that does not answer.

#include "ports/PortMan.h"
#include "link/ComPort.h"

namespace
{
bool IsWriteBackState(int iState)
{
    return iState >= ZM_SAVE_SW_CONFIG2_START && iState <= ZM_SAVE_SW_CONFIG2_NEXT_SENSOR;
}
} // namespace

bool CComPort::COM_WriteBackBlock(int iSensor, const std::string& strRequest)
{
    bool bWritten = false;
    if (m_nCountActivePorts < 2)
        bWritten = COM_WriteToMainPort(strRequest);
    else if (iSensor >= 0 && iSensor < static_cast<int>(m_apPortMan.size()))
    {
        const std::shared_ptr<CPortMan>& rpPortMan = m_apPortMan[static_cast<std::size_t>(iSensor)];
        bWritten = rpPortMan != nullptr && rpPortMan->WriteString(strRequest);
    }
    if (bWritten)
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK, WRITE_BACK_ACK_MS);
    return bWritten;
}

void CComPort::COM_StopWriteBackWait()
{
    COM_KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK);
}

// The sensor may be gone or may have refused the block; the settings it keeps are then simply not
// updated, but the window must still close.
void CComPort::COM_WriteBackWithoutAnswer()
{
    if (m_bWriteBackDone != 0 || !IsWriteBackState(m_iZMCOMConfgFlow))
        return;
    COM_TraceLink("Rückschreiben", "keine Quittung, weiter mit dem nächsten Schritt");
    COM_EmptyReceive();
    COM_ContinueAsAcked(m_iZMCOMConfgFlow);
}
