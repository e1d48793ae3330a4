// What the link and the neighbouring parts ask of the main window: the pages by their slots, the
// sensor log, messages shown once the current handler has returned, and the received bytes of the
// main port.

#include "platform/MessageBoxService.h"
#include "platform/MessageIds.h"
#include "platform/QueuedPortOwner.h"
#include "link/ComPortOwner.h"
#include "link/ILinkCalibEndDialog.h"
#include "link/ILinkCalibZeroDialog.h"
#include "link/ILinkDiagnostic.h"
#include "link/ILinkDocumentation.h"
#include "base/DateTimeFormatter.h"

#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkSensorCalibration.h"
#include "link/ILinkSensorConnection.h"
#include "link/ILinkSensorInformation.h"
#include "sensorpages/DlgStartUp.h"
#include "frame/MainFrame.h"
#include "measure/DlgMeasureDiagram.h"
#include <QDateTime>

namespace
{

constexpr std::size_t kSensorLogTail = 200;

} // namespace

// What the main port receives goes straight to the link, in the user-interface thread; the port's
// events come to this window.
std::unique_ptr<CQueuedPortOwner> CMainFrame::MakeMainPortOwner()
{
    return std::make_unique<CComPortOwner>(*this, [this](uint32_t dwEvents) { OnMainPortEvent(dwEvents); });
}

ILinkMeasureDiagram* CMainFrame::GetMeasureDiagramPage()
{
    return ViewAs<ILinkMeasureDiagram>(VT_PAGE_MEASURE_DIAGRAM);
}

ILinkMeasureAdjust* CMainFrame::GetMeasureAdjustPage()
{
    return ViewAs<ILinkMeasureAdjust>(VT_PAGE_MEASURE_ADJUST);
}

ILinkStartUp* CMainFrame::GetStartUpDialog()
{
    return ViewAs<ILinkStartUp>(VT_START_UP_DIALOG);
}

ILinkSensorConnection* CMainFrame::GetSensorConnectionPage()
{
    return ViewAs<ILinkSensorConnection>(VT_PAGE_SENSOR_CONNECTION);
}

ILinkSensorCalibration* CMainFrame::GetSensorCalibrationPage()
{
    return ViewAs<ILinkSensorCalibration>(VT_PAGE_SENSOR_CALIBRATION);
}

ILinkCalibZeroDialog* CMainFrame::GetCalibZeroDialog()
{
    return ViewAs<ILinkCalibZeroDialog>(VT_CALIB_GET_VALUE_ZERO);
}

ILinkCalibEndDialog* CMainFrame::GetCalibEndDialog()
{
    return ViewAs<ILinkCalibEndDialog>(VT_CALIB_GET_VALUE_END);
}

ILinkSensorInformation* CMainFrame::GetSensorInformationPage()
{
    return ViewAs<ILinkSensorInformation>(VT_PAGE_SENSOR_INFORMATION);
}

ILinkDiagnostic* CMainFrame::GetDiagnosticPage()
{
    return ViewAs<ILinkDiagnostic>(VT_PAGE_DIAGNOSTIC);
}

ILinkDocumentation* CMainFrame::GetDocumentationPage()
{
    return ViewAs<ILinkDocumentation>(VT_PAGE_DOCUMENTATION);
}

bool CMainFrame::IsMeasurementRunning()
{
    ILinkMeasureDiagram* pPage = GetMeasureDiagramPage();
    return pPage != nullptr && pPage->RunState().bMeasuring != 0;
}

// Between the stop of one run of a series and the arming of the next nothing measures, nor while
// an armed trigger waits for its start, but the sensor streams and the series goes on: what waits
// for the end of a run waits for the end of the series (the run's end serves it, as a disarming
// does).
bool CMainFrame::IsRunOrSeriesUnderWay()
{
    if (IsMeasurementRunning())
        return true;
    CDlgMeasureDiagram* pPage = MeasurePage();
    return pPage != nullptr && (pPage->RunState().bTriggerArmed != 0 || pPage->WillRearmAfterRun());
}

void CMainFrame::WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                                const std::string& strText2)
{
    if (m_sensorLogTail.size() >= kSensorLogTail)
        m_sensorLogTail.erase(m_sensorLogTail.begin());
    m_sensorLogTail.push_back(strText2.empty() ? strText1 : strText1 + ' ' + strText2);
    if (m_bWriteLogFile == 1)
        return;
    QString strDataDir;
    if (!GetLocalAppDataDir(strDataDir) || strDataDir.isEmpty())
        return;
    SSensorLogEntry entry;
    entry.iSerialNumber = rSensor.m_iSerialNumber;
    entry.strEvent = QString::fromStdString(strText1);
    entry.bHasExtra = !strText2.empty();
    entry.strExtra = strText2;
    for (int i = 0; i < TERSEND_BLOCK_COUNT; ++i)
    {
        const BlockSlot& slot = TerSend_GetBlockSlot(i);
        entry.aBlock.push_back({slot.strName, slot.strRead, slot.nReadVerdict, slot.strWrite, slot.iSpareA});
    }
    entry.bChannelRowA = m_channelValues.m_abChannelUsed[0] != 0;
    entry.bChannelRowB = m_channelValues.m_abChannelUsed[1] != 0;
    entry.bViewA = IsChannelViewShown(0);
    entry.bViewB = IsChannelViewShown(1);
    SetSensorLogClock(entry, m_iLanguageOffset, QDateTime::currentSecsSinceEpoch());
    m_sensorLog.Write(strDataDir + QStringLiteral("/Tervik/Sensors"), entry, m_bSameAppVersion != 0,
                      SystemInfo());
}

void CMainFrame::SetConnectionReady(EConnectionReady eReady)
{
    m_bConnectionReady = eReady == EConnectionReady::Ready;
    if (!m_bConnectionReady)
        return;
    COM_SetState(ZM_STOP_MEASURE);
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_END_BUSY, 2500);
}

void CMainFrame::ShowMessageLater(const std::string& strText, bool bError)
{
    SBoxRequest request;
    request.strText = QString::fromStdString(strText);
    request.eIcon = bError ? EBoxIcon::Error : EBoxIcon::Information;
    CMessageBoxService::ShowLater(this, request);
}

std::string CMainFrame::PortNameOfRow(const std::string& strRow)
{
    // A row shows "description   [COM<n>]"; a port record "COM<n>   description".
    const std::size_t nOpen = strRow.rfind('[');
    const std::size_t nClose = strRow.rfind(']');
    if (nOpen != std::string::npos && nClose != std::string::npos && nClose > nOpen)
        return strRow.substr(nOpen + 1, nClose - nOpen - 1);
    return strRow.substr(0, strRow.find(' '));
}

bool CMainFrame::RememberedPortInScan() const
{
    return !COM_IsRememberedPortMissing();
}
