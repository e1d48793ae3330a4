// The diagram form's part in a measurement, as the main window joins it to the measure page.

#include "frame/MainFrame.h"

#include "display/AFormDiagram.h"
#include "measure/DlgMeasureDiagram.h"
#include "output/MeasurementOutput.h"

void CMainFrame::ConnectDiagramToMeasurePage()
{
    auto* pPage = ViewAs<CDlgMeasureDiagram>(VT_PAGE_MEASURE_DIAGRAM);
    if (pPage == nullptr)
        return;
    pPage->SetRecordingStartHook(
        [this]
        {
            // An armed trigger only waits for its start: the files and their start time belong to
            // the triggered start (StartTriggeredRecording); until then the last recording goes.
            if (IsTriggerArmed())
            {
                if (m_pOutput != nullptr && m_pOutput->IsWriting())
                    m_pOutput->CompleteWriting();
                FreeRecording();
            }
            else
                StartAutoSave(EOutputStart::Automatic);
            if (auto* pDiagram = ViewAs<IDiagramRecording>(VT_DIAGRAM_VIEW))
                PrepareDiagramRecording(*pDiagram, m_channelValues.m_abChannelUsed, DIAGRAM_POINTS_AT_START);
        });
}

void CMainFrame::StartDiagramRecording(bool bClearGraph)
{
    // A start that did not pass the measure page's start (a trigger's or a series' own) still
    // gets its files.
    if (m_channelValueHost.IsOutputFinished() && !IsTriggerArmed())
        StartAutoSave(EOutputStart::Automatic);
    // A start the diagram refuses (no mapping since the last start) shows its message; the
    // measurement itself goes on.
    if (auto* pDiagram = ViewAs<IDiagramRecording>(VT_DIAGRAM_VIEW))
        pDiagram->StartGraph(bClearGraph);
}

void CMainFrame::FinishDiagramRecording()
{
    auto* pDiagram = ViewAs<CAFormDiagram>(VT_DIAGRAM_VIEW);
    if (pDiagram == nullptr || !pDiagram->IsRecordingRunning())
        return;
    pDiagram->UpdateView(EViewRefresh::Final);
    pDiagram->AutoSaveDiagram();
}
