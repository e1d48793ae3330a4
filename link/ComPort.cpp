/*
 * Puts the sensor link into its start state and supplies the small services its other steps build
 * on. A raw request is built by the inherited send functions, the receive buffer is emptied, and
 * the frame then goes to the main port. Log entries and timers are passed to an attached frame and
 * timer host; while either is absent, those calls do nothing. The calibration methods share one
 * record with two channels, where a reset discards the marks and readings but keeps the factors,
 * so marks must be set after it.
 */
#include "link/ComPort.h"

#include <utility>

#include <algorithm>
#include <cstdio>

#include "ports/PortDetailArray.h"
#include "ports/PortMan.h"
#include "ports/TextTrim.h"
#include "link/ILinkFrame.h"
#include "link/ILinkTimerHost.h"

namespace
{
const char* const INTERFACE_DESCRIPTION = "Tervik USB sensor interface port";

// A software-configuration parser may read this before any answer came; it must find at least 40
// characters there.
const char* const EMPTY_SW_CONFIG =
    "EmptyBlockAndMakeSureThatThisAreMoreThanFourtyCharactersSoNeverCrashesBecauseThe"
    "StringIsTooShort";

} // namespace

CComPort::CComPort()
{
    m_strRawSwConfig = EMPTY_SW_CONFIG;
    m_strInterfaceName = LowerCasePortName(TrimSpaces(INTERFACE_DESCRIPTION));
    m_strInterfaceDescription = INTERFACE_DESCRIPTION;
    // Copied once here, so COM_SetStatusAnswerWaitOfNewLinks changes the wait of links built later
    // and not of this one.
    m_uStatusAnswerWaitMs = s_uStatusAnswerWaitOfNewLinksMs;
    m_aiBaudByComNumber.fill(-3);
    COM_ResetSensorRecords();
    COM_ResetCalib();
    COM_InitScanRecords();
}

// The per-port managers go first; the main manager may be one of them and then lives until its last
// holder lets it go.
CComPort::~CComPort()
{
    COM_DropPortManagers();
}

// Current and previous records start with different names and check values, so an untouched pair
// does not look like the same port found twice.
void CComPort::COM_InitScanRecords()
{
    for (auto& rRecord : m_aPortAkt)
    {
        rRecord.m_iCheckValue = -2;
        rRecord.m_strName = "Konstruktor ComPort  AKT";
        rRecord.m_iBaud = -1;
    }
    for (auto& rRecord : m_aPortPrev)
    {
        rRecord.m_iCheckValue = -6;
        rRecord.m_strName = "Construktor ComPort PREV";
    }
}

// The first non-null frame stays for the life of the link. A null argument leaves the slot free
// for a later call; a second frame is ignored without notice.
void CComPort::COM_AttachMainFrame(ILinkFrame* pFrame)
{
    if (m_pMainFrame != nullptr || pFrame == nullptr)
        return;
    m_pMainFrame = pFrame;
}

// True for every state other than the three named here, including numbers that ZMStateToText has
// no name for.
bool CComPort::COM_IsNotRestarting() const
{
    return m_iZMCOMConfgFlow != ZM_START_INIT && m_iZMCOMConfgFlow != ZM_RESTART_SENSOR &&
           m_iZMCOMConfgFlow != ZM_RESTART_SENSOR_AFTER_INIT;
}

void CComPort::COM_PrepareRawRequest(ERawRequest eRequest, std::string& strFrame)
{
    strFrame.clear();
    switch (eRequest)
    {
    case ERawRequest::Ack:
        TerSend_BuildAck(strFrame);
        break;
    case ERawRequest::Nack:
        TerSend_BuildNak(strFrame);
        break;
    case ERawRequest::ReadStatusLong:
        TerSend_BuildStatusLong(strFrame);
        break;
    case ERawRequest::Restart:
        TerSend_BuildRestart(strFrame);
        break;
    }
    // Bytes left from an earlier answer would otherwise be read as the start of the new one.
    m_strReceiveCOM.clear();
    // The other requests leave the link state as it was, so the step in progress carries on after
    // them.
    if (eRequest == ERawRequest::ReadStatusLong)
        COM_SetState(ZM_GET_STATUS_LONG);
}

// The preparation takes effect even when the write fails: after false the receive buffer is empty,
// and for the long status the state has already changed.
bool CComPort::COM_SendRawRequest(ERawRequest eRequest)
{
    std::string strFrame;
    COM_PrepareRawRequest(eRequest, strFrame);
    if (eRequest == ERawRequest::ReadStatusLong)
        return COM_WriteToMainPort(strFrame);
    return m_pPortMan != nullptr && m_pPortMan->WriteString(strFrame);
}

// Covers only part of the states; any other, ZM_GET_STATUS_LONG among them, comes back as the
// fallback text with its number.
std::string CComPort::ZMStateToText(int iState)
{
    switch (iState)
    {
    case ZM_START_INIT:
        return "ZM_START_INIT";
    case ZM_RESTART_SENSOR:
        return "ZM_RESTART_SENSOR";
    case ZM_START_MEASURE_SOSM:
        return "ZM_START_MEASURE_SOSM";
    case ZM_START_MEASURE_NO_SOSM:
        return "ZM_START_MEASURE_NO_SOSM";
    case ZM_STOP_MEASURE:
        return "ZM_STOP_MEASURE";
    case ZM_SINGLE_SHOT:
        return "ZM_SINGLE_SHOT";
    case ZM_SET_CTRL_ON:
        return "ZM_SET_CTRL_ON";
    case ZM_SET_CTRL_OFF:
        return "ZM_SET_CTRL_OFF";
    case ZM_TRIGGER_ACTIV:
        return "ZM_TRIGGER_ACTIV";
    case ZM_USERCALIB_DEACTIVATE:
        return "ZM_USERCALIB_DEACTIVATE";
    case ZM_USERCALIB_ACTIVATE:
        return "ZM_USERCALIB_ACTIVATE";
    case ZM_SET_NEW_USERCALIB:
        return "ZM_SET_NEW_USERCALIB";
    case ZM_SET_NEW_FACCALIB:
        return "ZM_SET_NEW_FACCALIB";
    case ZM_READ_RAW_CALIB_INIT:
        return "ZM_READ_RAW_CALIB_INIT";
    case ZM_SET_INACCURACY_USERCALIB:
        return "ZM_SET_INACCURACY_USERCALIB";
    case ZM_SET_INACCURACY_FACTORYCALIB:
        return "ZM_SET_INACCURACY_FACTORYCALIB";
    case ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED:
        return "ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED";
    case ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES:
        return "ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES";
    case ZM_CNFG_ST_OPERATION_BLOCK:
        return "ZM_CNFG_ST_OPERATION_BLOCK";
    case ZM_RESTART_SENSOR_AFTER_INIT:
        return "ZM_RESTART_SENSOR_AFTER_INIT";
    case ZM_SET_ANGLE_TO_ZERO:
        return "ZM_SET_ANGLE_TO_ZERO";
    case ZM_SET_ANGLE_TO_ZERO_MSR_STOP:
        return "ZM_SET_ANGLE_TO_ZERO_MSR_STOP";
    case ZM_SAVE_SW_CONFIG2_START:
        return "ZM_SAVE_SW_CONFIG2_START";
    case ZM_SAVE_SW_CONFIG2_CONTINUE_1:
        return "ZM_SAVE_SW_CONFIG2_CONTINUE_1";
    case ZM_SAVE_SW_CONFIG2_CONTINUE_2:
        return "ZM_SAVE_SW_CONFIG2_CONTINUE_2";
    default:
    {
        // The fixed text takes 37 characters and a 32-bit number at most 11, so 49 bytes with the
        // terminator fit.
        char szText[64];
        std::snprintf(szText, sizeof szText, "default-Zweig here unkown ZM_.... == %d", iState);
        return szText;
    }
    }
}

// Entries are logged under sensor 0's record, whichever sensor the event concerns.
void CComPort::COM_TraceLink(const std::string& strEvent, const std::string& strDetail)
{
    if (m_pMainFrame != nullptr)
        m_pMainFrame->WriteSensorLog(m_aSensor[0], strEvent, strDetail);
}

// Without a timer host the request is dropped silently, so a step that waits for this timer does
// not run.
void CComPort::COM_SetTimer(ELinkTimerWindow eWindow, unsigned uId, unsigned uDelayMs)
{
    if (m_pTimerHost != nullptr)
        m_pTimerHost->SetTimer(eWindow, uId, uDelayMs);
}

void CComPort::COM_KillTimer(ELinkTimerWindow eWindow, unsigned uId)
{
    if (m_pTimerHost != nullptr)
        m_pTimerHost->KillTimer(eWindow, uId);
}

// A count beyond the buffer empties it: asking for 40 with 21 bytes pending removes 21.
void CComPort::COM_RemoveFront(std::size_t nCount)
{
    m_strReceiveCOM.erase(0, std::min(nCount, m_strReceiveCOM.size()));
}

// --- calibration flags ---------------------------------------------------------------------------

void CComPort::COM_ResetCalib()
{
    // 66666.6666666 is a mean no reading produces, so a phase that never ran is recognisable.
    for (SCalibChannel* pPart : {&m_sCalib.a, &m_sCalib.b})
    {
        // The two factors are saved across the reset because assigning a fresh SCalibChannel
        // overwrites the whole channel.
        const int iGain = pPart->uScaleFactor;
        const int iControl = pPart->uControlFactor;
        *pPart = SCalibChannel{};
        pPart->uScaleFactor = iGain;
        pPart->uControlFactor = iControl;
        pPart->dRawZero = pPart->dRawScale = pPart->dRawControl = 66666.6666666;
        pPart->dScalZero = pPart->dScalScale = pPart->dScalControl = 66666.6666666;
        // A reset leaves the channel marked as running, so COM_IsCalibRunning gives true until
        // COM_ClearCalibRunning is called.
        pPart->bCalibRunning = 1;
    }
}

void CComPort::COM_SetCalibRunning()
{
    m_sCalib.a.bCalibRunning = m_sCalib.b.bCalibRunning = 1;
}

void CComPort::COM_ClearCalibRunning()
{
    m_sCalib.a.bCalibRunning = m_sCalib.b.bCalibRunning = 0;
}

bool CComPort::COM_IsCalibRunning() const
{
    return m_sCalib.a.bCalibRunning != 0 || m_sCalib.b.bCalibRunning != 0;
}

// Any non-zero argument is stored as 1, for example 5 becomes 1.
void CComPort::COM_SetCalibWithoutControl(uint8_t bWithoutControlA, uint8_t bWithoutControlB)
{
    m_sCalib.a.bWithoutControl = bWithoutControlA != 0 ? 1 : 0;
    m_sCalib.b.bWithoutControl = bWithoutControlB != 0 ? 1 : 0;
}

// Zero and scale readings, the running flag and the without-control mark stay untouched. The scale
// and control factors taken here survive a later COM_ResetCalib; the zero offset does not.
void CComPort::COM_TakeAdjustment(const AdjustPhaseValues& sAdjusted)
{
    // The pairs hold pointers, so copying them into the loop variables still writes to m_sCalib
    // itself.
    for (auto [pPart, pAdjusted] : {std::pair{&m_sCalib.a, &sAdjusted.a}, std::pair{&m_sCalib.b, &sAdjusted.b}})
    {
        pPart->iZeroOffset = pAdjusted->iZeroOffset;
        pPart->uScaleFactor = pAdjusted->uScaleFactor;
        pPart->uControlFactor = pAdjusted->uControlFactor;
        pPart->iRawControl = pAdjusted->iRawControl;
        pPart->dRawControl = pAdjusted->dRawControl;
        pPart->iScalControl = pAdjusted->iScalControl;
        pPart->dScalControl = pAdjusted->dScalControl;
    }
}

// Sets the procedure flag alone; the running flags in m_sCalib are separate and are not changed.
void CComPort::COM_BeginCalibProcedure()
{
    m_bCalibProcedureActive = 1;
}

// Only the mode changes here; ports that are already open are not closed by this call.
void CComPort::COM_SplitMultiPort()
{
    m_iMultiPortMode = 2;
}
