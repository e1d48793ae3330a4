#pragma once

// The main window as the whole-program tests look at it: at one size, shown, and past its
// start-up (the profile read, the pages made).

#include "frame/MainFrame.h"
#include "tests/platform/ProcessEventsUntil.h"

inline bool ShowMainWindow(CMainFrame& frame, int iLimitMs)
{
    frame.resize(1280, 900);
    frame.show();
    return ProcessEventsUntil([&] { return frame.m_bInitPending == 0 && frame.isVisible(); }, iLimitMs);
}
