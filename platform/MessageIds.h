#pragma once

// Numbers of the messages that views, pages, port managers and the pacing thread send or post
// to the main window. The registration numbers double as the registration kind, so they must
// keep these exact values.

// Registration of the six channel views: base + channel 0..5 (A, B, C, D, P1, P2).
constexpr unsigned int WM_REGISTER_CHANNEL_VIEW = 0x3F3;
constexpr unsigned int WM_REGISTER_MAIN_VIEW = 0x400;
// Registration of the eight mode pages: base + page position 0..7 (0x401..0x408).
constexpr unsigned int WM_REGISTER_MODE_PAGE = 0x401;
constexpr unsigned int WM_REGISTER_DIAGRAM_VIEW = 0x4BA;
constexpr unsigned int WM_REGISTER_CALIB_DO_CALIB = 0x4CD;
constexpr unsigned int WM_REGISTER_CALIB_GET_VALUE_ZERO = 0x4CE;
constexpr unsigned int WM_REGISTER_CALIB_GET_VALUE_END = 0x4CF;
constexpr unsigned int WM_REGISTER_CALIB_WRONG_SCALE_VALUE = 0x4D0;
constexpr unsigned int WM_REGISTER_CALIB_DELETE_CALIB = 0x4D1;
constexpr unsigned int WM_REGISTER_TRIGGER_DIALOG = 0x4D9;
constexpr unsigned int WM_REGISTER_START_UP_DIALOG = 0x4EC;
constexpr unsigned int WM_REGISTER_LIGHT_VIEW = 0x5F5;

// Received bytes of the main port, and of port 0..3 of a multi-sensor interface (base + port).
constexpr unsigned int WM_PORT_DATA = 0x7D0;
constexpr unsigned int WM_MULTIPORT_DATA = 0x835;
constexpr unsigned int WM_PORT_EVENT = 0x898;
// Events of port 0..3 of a multi-sensor interface (base + port); no window acts on them.
constexpr unsigned int WM_MULTIPORT_EVENT = 0x8FD;
// Tick of the CSV pacing thread.
constexpr unsigned int WM_CONVERT_FILE_EVENT = 0xB6;
