// The status answer of the initialisation and of the diagnostic status request, and the handlers
// of the block-reading chain and the measuring answers. The block, value and stream handlers are not
// built yet: they only note in the sensor log that an answer reached them.

#include "protocol/ComPort.h"
#include "protocol/ILinkFrame.h"

namespace
{
constexpr std::size_t STATUS_ANSWER_LENGTH = 21;
} // namespace

void CComPort::ZMCOMConfg_AnalyseStatusLong()
{
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED ||
        m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES)
    {
        COM_TracePending("ZMCOMConfg_AnalyseStatusLong (Suche)");
        return;
    }
    if (m_strReceiveCOM.size() < STATUS_ANSWER_LENGTH)
        return; // the rest of the answer is still on its way

    COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP);
    COM_StoreStatusAnswer(m_nCurrentSensor);
    COM_EmptyReceive();
    m_pfnReplyHandler = nullptr;

    if (m_iZMCOMConfgFlow == ZM_START_INIT)
    {
        m_bBlockTransferPending = 1;
        std::string strRequest;
        TerSend_BuildReadBlock(&strRequest, TERSEND_BLOCKNR_STATOR_HEADER);
        COM_WriteToMainPort(strRequest);
    }
    else if (m_iZMCOMConfgFlow == ZM_GET_STATUS_LONG)
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorHeader()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockStatorHeader");
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorHardware()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockStatorHardware");
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorOperation()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockStatorOperation");
}

void CComPort::ZMCOMConfg_AnalyseBlockStatorSoftwareConfig()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockStatorSoftwareConfig");
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorHeader()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockRotorHeader");
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorCalibFactory()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockRotorCalibFactory");
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorCalibUser()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockRotorCalibUser");
}

void CComPort::ZMCOMConfg_AnalyseBlockRotorOperation()
{
    COM_TracePending("ZMCOMConfg_AnalyseBlockRotorOperation");
}

void CComPort::ZMCOMConfg_TakeSoftwareConfigBlock()
{
    COM_TracePending("ZMCOMConfg_TakeSoftwareConfigBlock");
}

void CComPort::ZMCOMConfg_AnalyseValues()
{
    COM_TracePending("ZMCOMConfg_AnalyseValues");
}

void CComPort::ZMCOMConfg_AnalyseValuesCalib()
{
    COM_TracePending("ZMCOMConfg_AnalyseValuesCalib");
}

void CComPort::ZMCOMConfg_AnalyseStreamTwoChannels()
{
    COM_TracePending("ZMCOMConfg_AnalyseStreamTwoChannels");
}

void CComPort::ZMCOMConfg_AnalyseStreamOneChannel()
{
    COM_TracePending("ZMCOMConfg_AnalyseStreamOneChannel");
}

void CComPort::ZMCOMConfg_AnalyseAckMultiPort()
{
    COM_TracePending("ZMCOMConfg_AnalyseAckMultiPort");
}

int CComPort::COM_StartRawCalibAcquisition(int iPhase)
{
    (void)iPhase;
    COM_TracePending("COM_StartRawCalibAcquisition");
    return 1;
}
