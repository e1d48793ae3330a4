// The main window's part of a measurement: what the link asks of it at the start and the stop, the
// raw values it hands over, and the end of a measurement.

#include "base/PowerChannels.h"
#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "frame/MainFrame.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "protocol/link/ILinkMeasureDiagram.h"

#include <QTimer>

int CMainFrame::GetMeasureRateIndex()
{
    return m_channelSettings.m_iMeasureRateIndex;
}

void CMainFrame::ClearMeasureStartFlags()
{
    m_channelValues.m_bTriggerArmedStart = 0;
    m_channelValues.m_bStoppedByTrigger = 0;
    // The verdict at the end judges the extremes of this run only.
    m_channelValues.ResetExtremes();
    m_bProtocolError = 0;
}

void CMainFrame::ClearTriggerStarted()
{
    m_channelValues.m_bTriggerStarted = 0;
}

bool CMainFrame::IsStoppedByTrigger()
{
    return m_channelValues.m_bStoppedByTrigger != 0;
}

bool CMainFrame::IsAnyPowerChannelAvailable()
{
    return CountAvailablePowerChannels() > 0;
}

// A close that stopped the measurement comes back once the run has ended. With pictures saved
// automatically the diagram repeats it after its picture.
void CMainFrame::RepeatCloseAfterRun()
{
    if (m_bCloseAfterStreamStop == 0 && m_bCloseAfterPollStop == 0)
        return;
    if (auto* pPictures = ViewAs<IDiagramPictureSettings>(VT_PAGE_DOCUMENTATION))
        if (pPictures->DiagramAutoSave().bEnabled)
            return;
    QTimer::singleShot(0, this, [this] { close(); });
}

void CMainFrame::FinishMeasurement()
{
    auto* pPage = MeasurePage();
    const bool bTriggerArmed = pPage != nullptr && pPage->RunState().bTriggerArmed != 0;
    m_channelValues.m_bStoppedByTrigger = 0;
    m_bStreamStarted = 0;
    m_bRecordingStarted = 0;
    if (pPage != nullptr)
    {
        // The verdict first, so the light shows it when the buttons come back.
        pPage->EvaluateAndRunStopProgram();
        pPage->OnSensorsActivated();
        if (m_bSensorLostDuringMeasurement != 0)
            pPage->OnSensorDisconnected();
    }
    // An automatic picture continues the series once it is written; otherwise it goes on now.
    const bool bPictureSaved = pPage != nullptr && IsDiagramAutoSaved();
    FinishDiagramRecording();
    FinishRecordingOutput();
    if (pPage != nullptr && !bPictureSaved && !bTriggerArmed && pPage->IsAutoRepeatChecked())
        pPage->RestartSeries(0);
}

void CMainFrame::ShowNoChannelValues()
{
    const QString strNone = QStringLiteral("---");
    for (int i = 0; i < kChannelCount; ++i)
    {
        CAFormChannelX* pView = m_channelViews.View(i);
        if (pView == nullptr)
            continue;
        pView->ShowActualValue(strNone);
        pView->ShowTareValue(strNone);
        pView->ShowMinimum(strNone);
        pView->ShowMaximum(strNone);
    }
}

bool CMainFrame::TakeValuesArrived()
{
    const bool bArrived = m_bDataReceived != 0;
    m_bDataReceived = 0;
    return bArrived;
}

bool CMainFrame::IsDiagramSavedUnderOneName()
{
    if (auto* pPage = ViewAs<IDiagramPictureSettings>(VT_PAGE_DOCUMENTATION))
        return pPage->DiagramAutoSave().bConstantName;
    return false;
}

bool CMainFrame::ArePowerUnitsUsable()
{
    if (auto* pAdjust = ViewAs<CDlgMeasureAdjust>(VT_PAGE_MEASURE_ADJUST))
        return pAdjust->CheckPowerUnits();
    return true;
}

bool CMainFrame::IsDiagramAutoSaved()
{
    if (auto* pPage = ViewAs<IDiagramPictureSettings>(VT_PAGE_DOCUMENTATION))
        return pPage->DiagramAutoSave().bEnabled;
    return false;
}
