#pragma once

#include "platform/Rect.h"

#include <vector>

// One display monitor as the desktop reports it.
struct SMonitorInfo
{
    SRect rect;
    bool bPrimary = false;
};

// What the program asks of the desktop's monitors. The program reads the real screens through
// CQtScreenInfo; tests feed placements with their own monitor layouts.
class IScreenInfo
{
public:
    virtual ~IScreenInfo() = default;

    // Every monitor of the desktop, in the desktop's own order.
    virtual std::vector<SMonitorInfo> Monitors() const = 0;

    // The part of the primary monitor that windows may use (without panels and docks);
    // false when the desktop has no primary monitor.
    virtual bool PrimaryWorkArea(SRect& area) const = 0;
};
