#pragma once

#include <climits>

// A screen rectangle with exclusive right and bottom edges: left <= x < right, top <= y < bottom.
// Window placement and monitor geometry use this form throughout, so widths and heights are
// plain differences and two rectangles side by side share an edge value.
struct SRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return ToInt(static_cast<long long>(right) - left); }
    int Height() const { return ToInt(static_cast<long long>(bottom) - top); }
    // No width or no height.
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    // All four values zero: the "not set" state of a monitor slot.
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    // The far edges saturate at the int range: a size read from a file must not overflow them.
    static SRect FromSize(int x, int y, int cx, int cy)
    {
        return SRect{x, y, Saturated(x, cx), Saturated(y, cy)};
    }
    static int Saturated(int a, int b) { return ToInt(static_cast<long long>(a) + b); }
    static int ToInt(long long value)
    {
        return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    }

    friend bool operator==(const SRect&, const SRect&) = default;
};
