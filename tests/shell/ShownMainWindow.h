#pragma once

// The main window as the whole-program tests look at it: at one size, shown, and past its
// start-up (the profile read, the pages made).

#include "frame/MainFrame.h"
#include "platform/ProfileStore.h"
#include "tests/platform/ProcessEventsUntil.h"

inline bool ShowMainWindow(CMainFrame& frame, int iLimitMs)
{
    frame.resize(1280, 900);
    frame.show();
    return ProcessEventsUntil([&] { return !frame.IsFrameInitPending() && frame.isVisible(); }, iLimitMs);
}

// The main window takes up the operating mode the settings hold, as it does at start; the mode's
// page is shown by the next switch to mode 0.
inline void LoadStoredOperatingMode(CMainFrame& frame, int iMode)
{
    frame.Profile().WriteProfileInt(QStringLiteral("AllViewState\\Configs"), QStringLiteral("ActivDisplayMenu"),
                                    iMode);
    frame.LoadSettings();
}
