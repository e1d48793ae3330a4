// The channel processing the link triggers. The channel records, their units and the value
// processing live with the channels; these are the main window's entry points to them.

#include "shell/MainFrame.h"

void CMainFrame::ResetChannelAverages(int) {}

void CMainFrame::ResetAverageFilters() {}

void CMainFrame::ApplySoftwareScaling(int) {}

void CMainFrame::ApplySensorRecordToChannels(int, int, const SSensorRecord*) {}

void CMainFrame::UpdateChannelValues(int) {}


void CMainFrame::SetChannelViewLabels() {}

void CMainFrame::UpdateSensorRecordFromChannels(int) {}
