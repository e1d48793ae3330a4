// The diagram form's part in a measurement, as the main window joins it to the measure page.

#include "frame/MainFrame.h"

#include "display/AFormDiagram.h"
#include "measure/DlgMeasureDiagram.h"

void CMainFrame::ConnectDiagramToMeasurePage()
{
    auto* pPage = ViewAs<CDlgMeasureDiagram>(VT_PAGE_MEASURE_DIAGRAM);
    if (pPage == nullptr)
        return;
    pPage->SetRecordingStartHook(
        [this]
        {
            if (auto* pDiagram = ViewAs<IDiagramRecording>(VT_DIAGRAM_VIEW))
                PrepareDiagramRecording(*pDiagram, m_channelValues.m_abChannelUsed, DIAGRAM_POINTS_AT_START);
        });
}

void CMainFrame::StartDiagramRecording(bool bClearGraph)
{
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
