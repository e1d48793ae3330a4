// The frame's side of the multi-sensor interface: power channels of quadrature-encoder sub-units,
// the trigger's stop, the hand-over of one round of streamed values and the reaction to a set of
// sensors without serial number.

#include <QWidget>

#include "base/PowerChannels.h"
#include "frame/MainFrame.h"
#include "sensorpages/DlgSensorConnection.h"

bool CMainFrame::IsP1Possible()
{
    return ::IsP1Possible();
}

bool CMainFrame::IsP2Possible()
{
    return ::IsP2Possible();
}

int CMainFrame::CountAvailablePowerChannels()
{
    return ::CountAvailablePowerChannels();
}

void CMainFrame::MarkP2Available()
{
    ::MarkP2Available();
}

bool CMainFrame::IsStartTriggerArmed()
{
    return IsTriggerArmed();
}

// The background of the row's first cell in the connection list: the rows of a detected
// multi-sensor interface carry the interface's colour, all others white. Without a list no row
// is marked.
uint32_t CMainFrame::GetConnectionRowColour(int iRow)
{
    if (auto* pPage = ViewAs<CDlgSensorConnection>(VT_PAGE_SENSOR_CONNECTION))
        return pPage->RowColour(iRow);
    return 0;
}
