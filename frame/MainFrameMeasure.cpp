// The main window's part of a measurement: what the link asks of it at the start and the stop, the
// raw values it hands over, and the end of a measurement.

#include "base/PowerChannels.h"
#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "frame/MainFrame.h"
#include "measure/DlgMeasureDiagram.h"
#include "link/ComPortStates.h"
#include "link/ILinkMeasureDiagram.h"

#include "base/NumberText.h"

#include <QTimer>

#include <cmath>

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
    // A sensor lost in an earlier run has been found again since: this run ends on its own terms.
    m_bSensorLostDuringMeasurement = 0;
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
    AddLastVectorOnceMore();
    m_channelValues.m_bStoppedByTrigger = 0;
    // A trigger stop that cut a multi-sensor stream short drops what the ports still send until
    // the run is over; the interface's next answers (a single shot, a write) are taken again.
    m_bMultiPortSyncError = 0;
    COM_ClearStreamStarted();
    m_bRecordingStarted = 0;
    ShowLastRecordedValues();
    if (pPage != nullptr)
    {
        // The verdict first, so the light shows it when the buttons come back.
        pPage->EvaluateAndRunStopProgram();
        pPage->OnSensorsActivated();
    }
    // An automatic picture continues the series once it is written; otherwise it goes on now.
    const bool bPictureSaved = pPage != nullptr && IsDiagramAutoSaved();
    FinishDiagramRecording();
    FinishRecordingOutput();
    // A trigger disarmed before its start has left nothing to record; the next arming sets it again.
    m_channelValueHost.SetTriggerArming(false);
    // The files of the run are written from the diagram's curves and need no sensor: the search
    // for the lost one need not wait for them. Ports that came or went during a series are
    // searched once it has ended: at the end of the run that re-arms nothing (a plain run, a run
    // disarmed, the last of a series).
    const bool bSeriesGoesOn = pPage != nullptr && (bTriggerArmed || pPage->WillRearmAfterRun()) &&
                               m_bSensorLostDuringMeasurement == 0;
    if (m_bReconnectPending != 0)
        ReconnectAfterLostSensor();
    else if (!bSeriesGoesOn)
        RefreshPortListIfPending();
    if (pPage != nullptr && !bPictureSaved && !bTriggerArmed && pPage->IsAutoRepeatChecked() &&
        m_bSensorLostDuringMeasurement == 0)
        pPage->RestartSeries(0);
}

// A run that a value event could have ended (a channel, a power channel or the count) and that
// Stop ended instead keeps the values present at its end as its last point. A run its stop event
// ended, one without a stop event and one that ran its duration end on the last point they took.
// A run that recorded nothing (a trigger disarmed before its start) gets none, and neither does a
// run whose sensor stopped answering: the values at hand are the last it sent, already recorded, and
// its curves and files end on them.
void CMainFrame::AddLastVectorOnceMore()
{
    const int iStopSource = m_channelValues.m_iTrigStopSource;
    if (m_channelValues.m_bStoppedByTrigger != 0 || m_bProtocolError != 0 || iStopSource == TRIG_SRC_OFF ||
        iStopSource == TRIG_SRC_TIME)
        return;
    const auto* pDiagram = ViewAs<CAFormDiagram>(VT_DIAGRAM_VIEW);
    if (pDiagram == nullptr || !pDiagram->IsRecordingRunning() || pDiagram->GetMaxPointCount() <= 0)
        return;
    m_valueRecorder.AddSampleToDiagram(m_channelValues.m_adValue, CountActivePorts() > 1,
                                       m_channelValues.m_abChannelUsed, m_channelValues.m_iChannelSelection);
}

bool CMainFrame::IsSensorReadyOnMainPort()
{
    const auto* pPage = MeasurePage();
    return pPage != nullptr && pPage->IsSensorActive() != 0 && COM_IsMainPortOpen() &&
           COM_GetState() == ZM_STOP_MEASURE;
}

// Ports came or went during the run: the connection list searches now that it has ended, as it
// does when a port comes between runs.
bool CMainFrame::RefreshPortListIfPending()
{
    auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION);
    return pList != nullptr && pList->RefreshListIfPending();
}

// The run's views end on the values the diagram recorded last, not on whichever value the views'
// rate of refresh let through last. A channel the diagram did not record keeps its text, and so
// do all of them after a single measurement, which records nothing. A trigger disarmed before its
// start recorded nothing either: its views end on the last values the sensor sent, not on the
// diagram's from the run before.
void CMainFrame::ShowLastRecordedValues()
{
    const auto* pDiagram = ViewAs<CAFormDiagram>(VT_DIAGRAM_VIEW);
    if (pDiagram == nullptr || !pDiagram->IsRecordingRunning())
        return;
    const bool bRecordedNothing = IsTriggerArming();
    for (int i = 0; i < kChannelCount; ++i)
    {
        CAFormChannelX* pView = m_channelViews.View(i);
        const auto u = static_cast<std::size_t>(i);
        const double dValue = !bRecordedNothing                  ? pDiagram->LastSample(i)
                              : m_channelValues.HasShownValue(i) ? m_channelValues.m_adValue[u]
                                                                 : DIAGRAM_ABSENT_VALUE;
        if (pView == nullptr || dValue == DIAGRAM_ABSENT_VALUE || !std::isfinite(dValue))
            continue;
        const int nDecimals = m_channelValues.RecordOf(i).m_iDecimals;
        pView->ShowActualValue(FormatNumber(dValue, nDecimals));
        // The next value that differs from the one shown now is shown again.
        m_channelValues.m_adShownValue[u] = dValue;
        // The extremes of the run as they stand at its end, not as the rate of refresh last let
        // them through: the view never shows a value beyond its own maximum.
        const double dMinimum = m_channelValues.m_adMinimum[u];
        const double dMaximum = m_channelValues.m_adMaximum[u];
        if (std::isfinite(dMinimum) && std::abs(dMinimum) < 1e98)
        {
            pView->ShowMinimum(FormatNumber(dMinimum, nDecimals));
            m_channelValues.m_adShownMinimum[u] = dMinimum;
        }
        if (std::isfinite(dMaximum) && std::abs(dMaximum) < 1e98)
        {
            pView->ShowMaximum(FormatNumber(dMaximum, nDecimals));
            m_channelValues.m_adShownMaximum[u] = dMaximum;
        }
    }
}


// The sensor's port went during the run. Now that the run has ended the sensor counts as
// disconnected and the link looks for it again, as when the port goes between runs; a port that
// came meanwhile is searched by the list's refresh instead, once.
void CMainFrame::ReconnectAfterLostSensor()
{
    m_bReconnectPending = 0;
    if (ILinkMeasureDiagram* pPage = GetMeasureDiagramPage())
        pPage->OnSensorDisconnected();
    ShowStatusMessage(IDS_SENSOR_DISCONNECTED);
    ForgetLostSensorInit();
    COM_ExpectNoAnswer();
    if (!RefreshPortListIfPending())
        LinkUpdateConnection(0);
}

// A single sensor whose port went during a run is no longer initialised: until one is connected
// again, the connection list's follow-up after a refresh takes nothing as connected and searches once
// more (a sensor plugged back in may not answer the first search in time on a busy machine).
void CMainFrame::ForgetLostSensorInit()
{
    if (m_iMultiSensorPortIndex < 0)
        m_bSensorInitDone = 0;
}

bool CMainFrame::IsDiagramAutoSaved()
{
    if (auto* pPage = ViewAs<IDiagramPictureSettings>(VT_PAGE_DOCUMENTATION))
        return pPage->DiagramAutoSave().bEnabled;
    return false;
}
