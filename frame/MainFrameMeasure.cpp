// The main window's part of a measurement: what the link asks of it at the start and the stop, the
// raw values it hands over, and the end of a measurement.

#include "protocol/link/ILinkMeasureDiagram.h"
#include "frame/MainFrame.h"
#include "display/AFormChannelX.h"
#include "base/PowerChannels.h"

int CMainFrame::GetMeasureRateIndex()
{
    return m_channelSettings.m_iMeasureRateIndex;
}

void CMainFrame::ClearMeasureStartFlags()
{
    m_channelValues.m_bTriggerArmedStart = 0;
    m_channelValues.m_bStoppedByTrigger = 0;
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

void CMainFrame::FinishMeasurement()
{
    if (ILinkMeasureDiagram* pPage = GetMeasureDiagramPage())
        pPage->OnSensorsActivated();
    m_channelValues.m_bStoppedByTrigger = 0;
    m_bStreamStarted = 0;
    FinishDiagramRecording();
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
