// The channel processing the link triggers. The channel records, their units and the value
// processing live with the channels; these are the main window's entry points to them.

#include "shell/MainFrame.h"

void CMainFrame::ResetChannelAverages(EChannelAverageReset) {}

void CMainFrame::ResetAverageFilters() {}

void CMainFrame::ApplySoftwareScaling(int) {}

void CMainFrame::ApplySensorRecordToChannels(int, EChannelRecordSetup, const SSensorRecord*) {}

void CMainFrame::UpdateChannelValues(EChannelValueUpdate) {}


void CMainFrame::SetChannelViewLabels() {}

void CMainFrame::UpdateSensorRecordFromChannels(int) {}

void CMainFrame::ResetPowerChannels() {}

void CMainFrame::MarkP1Available() {}

bool CMainFrame::IsPowerChannelOn(int)
{
    return false;
}

bool CMainFrame::GetChannelScaling(int, SChannelScaling&)
{
    return false;
}

void CMainFrame::SetChannelDigitValue(int, double) {}

void CMainFrame::SetChannelScalingUnit(int, double, const std::string&) {}
