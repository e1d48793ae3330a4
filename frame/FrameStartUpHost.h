#pragma once

#include "sensorpages/StartUpHost.h"

class CMainFrame;

// The start-up dialog's view of the main window: the language, the window's caption, the search it
// starts and restarts on the window's timers, the program's end and the connection list's progress
// cells. The main window owns it and hands it to the dialog.
class CFrameStartUpHost final : public IStartUpHost
{
public:
    explicit CFrameStartUpHost(CMainFrame& frame) : m_frame(frame) {}

    int StartUpLanguageOffset() override;
    void SetMainCaption(const QString& strCaption) override;
    void CloseMainPortForSearch() override;
    void ScheduleSearch(unsigned uDelayMs) override;
    void RestartRunningSearch() override;
    void SearchAgainOverAllPorts() override;
    void CloseProgram() override;
    ISearchProgressCells* SearchProgressCells() override;

private:
    CMainFrame& m_frame;
};
