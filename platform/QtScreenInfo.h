#pragma once

#include "platform/ScreenInfo.h"

// The desktop's monitors as Qt's screens report them. Needs a QGuiApplication; without one
// there are no monitors and no work area.
class CQtScreenInfo : public IScreenInfo
{
public:
    std::vector<SMonitorInfo> Monitors() const override;
    bool PrimaryWorkArea(SRect& area) const override;
};
