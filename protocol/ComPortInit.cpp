// The status answer of the initialisation, of the search and of the diagnostic status request,
// and the handlers of the measuring answers. The measuring handlers are not built yet: they only
// note in the sensor log that an answer reached them; the calibration value handler ends the
// initialisation.

#include "protocol/ComPort.h"
#include "protocol/ILinkFrame.h"
#include "protocol/ILinkMeasureDiagram.h"

namespace
{
constexpr std::size_t VALUE_ANSWER_LENGTH = 16;
} // namespace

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
        std::string strRequest;
        TerSend_BuildReadBlock(&strRequest, TERSEND_BLOCKNR_STATOR_HEADER);
        COM_WriteToMainPort(strRequest);
    }
    else if (m_iZMCOMConfgFlow == ZM_GET_STATUS_LONG)
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
}

void CComPort::ZMCOMConfg_AnalyseValues()
{
    COM_TracePending("ZMCOMConfg_AnalyseValues");
}

// The first values of an initialisation end it; the calibration's acquisition of raw values is
// not built yet.
void CComPort::ZMCOMConfg_AnalyseValuesCalib()
{
    if (m_iZMCOMConfgFlow != ZM_START_INIT)
    {
        COM_TracePending("ZMCOMConfg_AnalyseValuesCalib");
        return;
    }
    if (m_strReceiveCOM.size() < VALUE_ANSWER_LENGTH)
        return;
    const std::string strAnswer = m_strReceiveCOM.substr(0, VALUE_ANSWER_LENGTH);
    COM_RemoveFront(VALUE_ANSWER_LENGTH);
    m_pfnReplyHandler = nullptr;
    m_aiRawValue[0] = TerSend_GetS16(static_cast<uint8_t>(strAnswer[9]), static_cast<uint8_t>(strAnswer[10]));
    m_aiRawValue[1] =
        TerSend_GetS16(static_cast<uint8_t>(strAnswer[11]), static_cast<uint8_t>(strAnswer[12]));
    if (ILinkMeasureDiagram* pPage = COM_MeasureDiagramPage())
        pPage->SetControlSignalState(static_cast<uint8_t>(strAnswer[13] != 0 ? 1 : 0));
    if (m_pMainFrame != nullptr && m_nCountActivePorts >= 1)
    {
        m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
        m_pMainFrame->UpdateChannelValues(EChannelValueUpdate::CalibReadings);
        m_iZMCOMConfgFlow = ZM_START_INIT;
    }
    COM_FinishInit();
    COM_CompleteConnection();
}

void CComPort::ZMCOMConfg_AnalyseStreamTwoChannels()
{
    COM_TracePending("ZMCOMConfg_AnalyseStreamTwoChannels");
}

void CComPort::ZMCOMConfg_AnalyseStreamOneChannel()
{
    COM_TracePending("ZMCOMConfg_AnalyseStreamOneChannel");
}

int CComPort::COM_StartRawCalibAcquisition(int iPhase)
{
    (void)iPhase;
    COM_TracePending("COM_StartRawCalibAcquisition");
    return 1;
}
