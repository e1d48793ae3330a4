#pragma once

#include <array>
#include <cstdint>

// The main window's stored view state: 18 little-endian 32-bit integers (72 bytes) kept as one
// byte block in the settings.
struct STreeCtrlStruct
{
    static constexpr int FOLDERS = 7;       // ints 0..6: navigation folders, 0 closed, 1 open
    static constexpr int FIRST_BAR = 7;     // ints 7..10 channel bars A..D, 11 the OK/not-OK bar
    static constexpr int DIAGRAM_BAR = 12;  // 0 hidden, 1 shown
    static constexpr int NAVI_BAR = 13;     // 0 hidden, 1 shown
    static constexpr int STATUS_BAR = 14;   // 0 hidden, 1 shown
    static constexpr int CHECK_LENGTH = 15; // check words: length, sum, weighted sum
    static constexpr int CHECK_SUM = 16;
    static constexpr int CHECK_WEIGHTED = 17;
    static constexpr int INTS = 18;
    static constexpr int BYTES = INTS * 4;

    // Bar states of ints 7..11.
    static constexpr int32_t BAR_HIDDEN = 0;
    static constexpr int32_t BAR_SHOWN = 1;
    static constexpr int32_t BAR_TOGGLE = 2;
    static constexpr int32_t BAR_NOT_IN_USE = 3;

    std::array<int32_t, INTS> ai{};
};
static_assert(sizeof(STreeCtrlStruct) == STreeCtrlStruct::BYTES);
