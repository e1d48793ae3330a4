/*
 * Converts Qt's screen rectangles to SRect afresh on each call, keeping nothing in between.
 */
#include "platform/QtScreenInfo.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace
{
SRect ToRect(const QRect& r)
{
    // Passes sizes rather than corners because QRect::right() is x + width - 1: 1919 for a width
    // of 1920 at 0.
    return SRect::FromSize(r.x(), r.y(), r.width(), r.height());
}
} // namespace

std::vector<SMonitorInfo> CQtScreenInfo::Monitors() const
{
    std::vector<SMonitorInfo> monitors;
    if (qGuiApp == nullptr)
        return monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back(SMonitorInfo{ToRect(screen->geometry()), screen == primary});
    return monitors;
}

bool CQtScreenInfo::PrimaryWorkArea(SRect& area) const
{
    const QScreen* primary = qGuiApp != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (primary == nullptr)
        return false;
    // Excludes space reserved by panels; on a false return area stays untouched.
    area = ToRect(primary->availableGeometry());
    return true;
}
