// The status answer of the initialisation, of the search and of the diagnostic status request.

#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureDiagram.h"

void CComPort::ZMCOMConfg_AnalyseStatusLong()
{
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED ||
        m_iZMCOMConfgFlow == ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES)
    {
        COM_AnalyseStatusForSearch();
        return;
    }
    if (m_strReceiveCOM.size() < STATUS_ANSWER_LENGTH)
        return; // the rest of the answer is still on its way

    COM_KillTimer(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP);
    COM_StoreStatusAnswer(m_nCurrentSensor);
    COM_RemoveFront(STATUS_ANSWER_LENGTH);
    m_pfnReplyHandler = nullptr;

    if (m_iZMCOMConfgFlow == ZM_START_INIT)
    {
        m_bBlockTransferPending = 1;
        COM_ArmBlockWriteBound();
        std::string strRequest;
        TerSend_BuildReadBlock(&strRequest, TERSEND_BLOCKNR_STATOR_HEADER);
        COM_WriteToMainPort(strRequest);
    }
    else if (m_iZMCOMConfgFlow == ZM_GET_STATUS_LONG)
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
}
