#include "base/Environment.h"

#include <algorithm>

namespace
{
// The cap on the width of a window fitted into an area, measured from the left edge of the
// monitor that holds the window.
constexpr int kMaxFittedWidth = 1600;

long long IntersectionArea(const SRect& a, const SRect& b)
{
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Places a span of the given length at the area edge nearest to where it started.
void MoveSpanInside(int start, int length, int areaStart, int areaEnd, int& newStart, int& newEnd)
{
    length = std::max(length, 1);
    newStart = start >= areaEnd ? areaEnd - length : areaStart;
    newEnd = newStart + length;
}

SRect Intersection(const SRect& a, const SRect& b)
{
    const SRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? SRect{} : r;
}
} // namespace

int CEnvironment::GetMonitorCount() const
{
    return m_pScreens ? static_cast<int>(m_pScreens->Monitors().size()) : 0;
}

void CEnvironment::EnumerateMonitors()
{
    // Slot 0 is the primary monitor, slot 1 another one. The walk visits at most three
    // monitors; a later non-primary monitor replaces an earlier one in slot 1.
    SRect primary{};
    SRect other{};
    int budget = 2;
    const std::vector<SMonitorInfo> monitors =
        m_pScreens ? m_pScreens->Monitors() : std::vector<SMonitorInfo>{};
    for (const SMonitorInfo& monitor : monitors)
    {
        (monitor.bPrimary ? primary : other) = monitor.rect;
        if (budget <= 0)
            break;
        --budget;
    }
    m_rectMonitor[0] = primary;
    m_rectMonitor[1] = other;
}

SRect CEnvironment::GetMonitorRect(int index)
{
    EnumerateMonitors();
    return m_rectMonitor[index == 1 ? 1 : 0];
}

SRect CEnvironment::GetStoredMonitorRect(int index) const
{
    if (index == 0 || index == 1)
        return m_rectMonitor[index];
    return SRect{};
}

SRect CEnvironment::JoinMonitorRects(const SRect& a, const SRect& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? a : b;
    if (b.IsEmpty())
        return a;
    if (a.top == b.top)
    {
        // Side by side.
        const int left = std::min(a.left, b.left);
        return SRect{left, a.top, left + a.Width() + b.Width(), a.top + std::min(a.Height(), b.Height())};
    }
    if (a.left == b.left)
    {
        // Stacked.
        const int top = std::min(a.top, b.top);
        return SRect{a.left, top, a.left + std::min(a.Width(), b.Width()), top + a.Height() + b.Height()};
    }
    return SRect{};
}

SRect CEnvironment::GetMonitorRects(SRect& rect0, SRect& rect1)
{
    EnumerateMonitors();
    rect0 = m_rectMonitor[0];
    rect1 = m_rectMonitor[1];
    return JoinMonitorRects(rect0, rect1);
}

SRect CEnvironment::GetDesktopRect()
{
    EnumerateMonitors();
    const SRect workArea = GetWorkArea();
    const int slot = MonitorOfRect(workArea);
    SRect monitors[2] = {m_rectMonitor[0], m_rectMonitor[1]};
    monitors[slot] = Intersection(monitors[slot], workArea);
    return JoinMonitorRects(monitors[0], monitors[1]);
}

SRect CEnvironment::GetWorkArea() const
{
    SRect area{};
    if (!m_pScreens || !m_pScreens->PrimaryWorkArea(area))
        return SRect{};
    return area;
}

int CEnvironment::MonitorOfRect(const SRect& rect, double* bestPercent, double* percent0, double* percent1)
{
    if (rect.IsEmpty())
        return 0;
    const double area = double(rect.Width()) * double(rect.Height());
    int best = 0;
    double bestSoFar = 0.0;
    for (int slot = 0; slot < 2; ++slot)
    {
        const SRect monitor = GetStoredMonitorRect(slot);
        m_bMonitorPresent[slot] = monitor.IsNull() ? 0 : 1;
        if (m_bMonitorPresent[slot] == 0)
            continue;
        const double percent = double(IntersectionArea(rect, monitor)) * 100.0 / area;
        if (slot == 0 && percent0 != nullptr)
            *percent0 = percent;
        if (slot == 1 && percent1 != nullptr)
            *percent1 = percent;
        if (percent > bestSoFar)
        {
            bestSoFar = percent;
            best = slot;
            if (bestPercent != nullptr)
                *bestPercent = percent;
        }
    }
    return best;
}

int CEnvironment::DefaultWindowRect(const SRect& area, int& x, int& y, int& cx, int& cy)
{
    x = area.left;
    y = area.top;
    cx = area.Width();
    cy = area.Height();
    if (cy == 0)
        return 0;
    const bool landscape = double(cx) / double(cy) >= 1.0;
    const bool small = landscape ? (cy < 800 || cx < 1280) : (cy < 1280 || cx < 800);
    if (small)
        return 1;
    x += 25;
    y += 25;
    cx = static_cast<int>(cx * 0.85);
    cy = cx * 10 / 16;
    return 1;
}

bool CEnvironment::ClampRectToArea(SRect& rect, const SRect& area) const
{
    // Monitors that are neither side by side nor stacked join to no area: there is nothing to fit
    // the window into, and cutting it to an empty area would leave no window at all.
    if (area.IsEmpty())
        return true;
    int left = std::max(rect.left, area.left);
    int top = std::max(rect.top, area.top);
    int right = rect.right;
    int bottom = rect.bottom;

    // A wide window is cut at 1600 pixels from the left edge of its own monitor; a window that
    // starts beyond that line keeps up to 1600 pixels from its own left edge.
    if (right - left > kMaxFittedWidth)
    {
        int monitorLeft = area.left;
        for (const SRect& monitor : m_rectMonitor)
            if (!monitor.IsNull() && left >= monitor.left && left < monitor.right)
                monitorLeft = monitor.left;
        int limit = monitorLeft + kMaxFittedWidth;
        if (limit <= left)
            limit = left + kMaxFittedWidth;
        right = std::min(right, limit);
    }
    // Never beyond the area.
    right = std::min(right, area.right);
    bottom = std::min(bottom, area.bottom);
    // A window wholly outside the area on one axis comes back to the nearest edge with the size
    // it may keep there.
    if (right <= left)
        MoveSpanInside(rect.left, std::min({rect.Width(), area.Width(), kMaxFittedWidth}), area.left,
                       area.right, left, right);
    if (bottom <= top)
        MoveSpanInside(rect.top, std::min(rect.Height(), area.Height()), area.top, area.bottom, top, bottom);
    rect = SRect{left, top, right, bottom};
    return true;
}
