// The device commands: control signal on and off (idle and into a running stream), angle to zero,
// and the link's part of the frame timers that carry the write sequences on.

#include <algorithm>
#include <string>

#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"

namespace
{
constexpr unsigned PORT_SPACING_MS = 50;
constexpr unsigned RESTART_STEP_MS = 100;
} // namespace

// On a multi-sensor interface every sensor gets the request, one port after the other with a short
// gap so the interface can pass each on; the gaps are pauses of the link, so the later writes go out
// after this call has returned and a failure among them is noted in the sensor log.
bool CComPort::COM_WriteControlSignal(bool bOn)
{
    std::string strRequest;
    if (bOn)
        TerSend_BuildControlOn(strRequest);
    else
        TerSend_BuildControlOff(strRequest);
    if (m_nCountActivePorts < 2)
    {
        m_iZMCOMConfgFlow = bOn ? ZM_SET_CTRL_ON : ZM_SET_CTRL_OFF;
        return COM_WriteToMainPort(strRequest);
    }
    m_iZMCOMConfgFlow = bOn ? ZM_4xS_SET_CTRL_ON : ZM_4xS_SET_CTRL_OFF;
    m_abPortAnswered.fill(0);
    const int nPorts = std::min(m_nCountActivePorts, static_cast<int>(SENSORS));
    const bool bFirst = COM_WriteToPortOfSensor(0, strRequest);
    // Each further port follows the pause after the one before it; a pause also follows the last.
    for (int iPort = 1; iPort <= nPorts; ++iPort)
        COM_PauseThen(PORT_SPACING_MS,
                      [this, iPort, nPorts, strRequest]
                      {
                          if (iPort < nPorts && !COM_WriteToPortOfSensor(iPort, strRequest))
                              COM_TraceLink("Steuersignal nicht gesendet", "Port " + std::to_string(iPort));
                      });
    return bFirst;
}

bool CComPort::COM_ControlSignalOn()
{
    return COM_WriteControlSignal(true);
}

bool CComPort::COM_ControlSignalOff()
{
    return COM_WriteControlSignal(false);
}

// Into a running stream: the state stays; the stream parser recognises the acknowledgement and the
// state named here takes over then.
bool CComPort::COM_ControlSignalOnStreaming()
{
    m_iNextZMCOMConfgFlow = ZM_SET_CTRL_ON_SOSM;
    std::string strRequest;
    TerSend_BuildControlOn(strRequest);
    return COM_WriteToMainPort(strRequest);
}

bool CComPort::COM_ControlSignalOffStreaming()
{
    m_iNextZMCOMConfgFlow = ZM_SET_CTRL_OFF_SOSM;
    std::string strRequest;
    TerSend_BuildControlOff(strRequest);
    return COM_WriteToMainPort(strRequest);
}

// The request goes to the sensor that measures the speed input of each possible power channel:
// channel B's for P1, channel D's for P2 (only on a multi-sensor interface).
bool CComPort::COM_SetAngleToZero(bool bSetState)
{
    if (bSetState)
    {
        if (m_pMainFrame != nullptr)
            m_pMainFrame->ResetAngleZeroOffsets();
        m_iZMCOMConfgFlow = ZM_SET_ANGLE_TO_ZERO;
    }
    std::string strRequest;
    TerSend_BuildAngleToZero(strRequest);
    const bool bMultiPort = m_nCountActivePorts >= 2;
    bool bAllWritten = true;
    for (int iPower = 0; iPower < (bMultiPort ? 2 : 1); ++iPower)
    {
        if (m_pMainFrame == nullptr || !m_pMainFrame->IsPowerChannelPossible(iPower))
            continue;
        const int iSpeedChannel = iPower == 0 ? 1 : 3;
        const bool bWritten =
            bMultiPort ? COM_WriteToPortOfSensor(m_aiChannelPort[static_cast<std::size_t>(iSpeedChannel)],
                                                 strRequest)
                       : COM_WriteToMainPort(strRequest);
        if (!bWritten)
        {
            bAllWritten = false;
            m_pMainFrame->ShowMessageLater(
                std::string("Write port error ( 23") + (iPower == 0 ? '5' : '6') + ")", true);
        }
    }
    return bAllWritten;
}

bool CComPort::COM_RunWriteTimerStep(unsigned uId)
{
    switch (uId)
    {
    case TMR_MF_BAUDRATE_SET_CLOSE:
        COM_EmptyReceive();
        COM_CloseMainPort();
        COM_SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_SEARCH, RESTART_STEP_MS);
        return true;
    case TMR_MF_BAUDRATE_RESTART:
        COM_EmptyReceive();
        COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice();
        return true;
    case TMR_MF_RESTART_SENSOR:
        COM_RestartSensorDelayed();
        return true;
    case TMR_MF_LOWPASS_RESTART:
        COM_EmptyReceive();
        COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice();
        return true;
    case TMR_MF_BLOCK_WRITE_OVERDUE:
        COM_OnBlockWriteOverdue();
        return true;
    default:
        return false;
    }
}
