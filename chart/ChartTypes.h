#pragma once

#include "platform/Rect.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

// Small value types shared by everything the chart draws.

// The texts of the chart's windows by string id. The chart's owner supplies them (the program's
// string table in the current language); the chart engine keeps no table of its own.
using ChartTextSource = std::function<QString(int nStringId)>;

// A colour as the chart stores it: 0x00BBGGRR (red in the low byte).
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF cr)
{
    return static_cast<int>(cr & 0xFF);
}
constexpr int GetGValue(COLORREF cr)
{
    return static_cast<int>((cr >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF cr)
{
    return static_cast<int>((cr >> 16) & 0xFF);
}

inline QColor ToQColor(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}
inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// One data point of a series.
struct TDataPoint
{
    double fX = 0.0;
    double fY = 0.0;
};

// Pen styles; the numbers are those the property pages offer (0..4) and that series and axes keep.
enum class EPenStyle : int
{
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Null = 5,
};

// Text background of text output: filled with the background colour (opaque) or not.
enum class EBkMode : int
{
    Transparent = 1,
    Opaque = 2,
};

// How a pen combines with what is already drawn. Only raster targets combine; a printer draws
// every operation as a plain copy.
enum class ERop2 : int
{
    Not = 6,
    XorPen = 7,
    NotXorPen = 10,
    CopyPen = 13,
};

// Layout flags of CDCEx::DrawTextEx.
enum EDrawTextFormat : unsigned
{
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,
};

inline SRect InflatedRect(const SRect& rc, int dx, int dy)
{
    return SRect{rc.left - dx, rc.top - dy, rc.right + dx, rc.bottom + dy};
}
