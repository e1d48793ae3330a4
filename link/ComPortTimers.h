#pragma once

#include "protocol/LinkTypes.h"

// Timer ids of the windows the link arms one-shot timers on. The window that owns a timer performs
// the step that belongs to its id; the ids are therefore part of the contract between the link and
// the windows and must keep their values.

// Windows a timer can belong to: the main frame and the pages by their dialog id.
constexpr ELinkTimerWindow TIMER_WND_MAIN_FRAME = ELinkTimerWindow::MainFrame;
constexpr ELinkTimerWindow TIMER_WND_SENSOR_CONNECTION = ELinkTimerWindow::SensorConnection;
constexpr ELinkTimerWindow TIMER_WND_MEASURE_ADJUST = ELinkTimerWindow::MeasureAdjust;
constexpr ELinkTimerWindow TIMER_WND_MEASURE_DIAGRAM = ELinkTimerWindow::MeasureDiagram;
constexpr ELinkTimerWindow TIMER_WND_SENSOR_INFORMATION = ELinkTimerWindow::SensorInformation;

// Main frame.
constexpr unsigned TMR_MF_STOP_PORT_FOR_DIAGNOSTIC = 8;
constexpr unsigned TMR_MF_SEARCH_OPEN_PORT = 13;
constexpr unsigned TMR_MF_ACTIVATE_MULTIPORT = 14;
constexpr unsigned TMR_MF_SENSOR_READY = 15;
constexpr unsigned TMR_MF_DEVNODES_CHANGED = 16;
constexpr unsigned TMR_MF_DEVICE_REMOVED = 17;
constexpr unsigned TMR_MF_STATUS_RESET_ALLOWED = 21;
constexpr unsigned TMR_MF_MODE_SWITCH_ALLOWED = 22;
constexpr unsigned TMR_MF_SEARCH_NO_ANSWER = 23;
constexpr unsigned TMR_MF_CHECK_INTERFACE = 24;
constexpr unsigned TMR_MF_OLD_CONFIG_NOTICE = 25;
constexpr unsigned TMR_MF_SEARCH_STEP = 26;
constexpr unsigned TMR_MF_SEARCH_DONE = 27;
constexpr unsigned TMR_MF_CONNECT = 28;
// Id 29 has no step: the end of the first search hides the start-up dialog and restores the window
// itself, and connects through id 28.
constexpr unsigned TMR_MF_CONNECT_AND_SHOW = 29;
constexpr unsigned TMR_MF_SEARCH_TEST_PORT = 30;
constexpr unsigned TMR_MF_START_SEARCH = 31;
constexpr unsigned TMR_MF_BAUDRATE_SET_CLOSE = 32;
constexpr unsigned TMR_MF_BAUDRATE_SET_SEARCH = 33;
constexpr unsigned TMR_MF_CONNECT_ROW = 34;
constexpr unsigned TMR_MF_BAUDRATE_RESTART = 35;
constexpr unsigned TMR_MF_APPLY_ROW_BAUDRATE = 36;
// Id 37 has no step: a new reduction factor goes to every connected sensor with the measure-
// configuration page's own rate writes, a second after the last key.
constexpr unsigned TMR_MF_SEND_CHANNEL_CONFIG = 37;
constexpr unsigned TMR_MF_WRITE_SERIAL_NUMBER = 38;
constexpr unsigned TMR_MF_WAIT_MEASURE_STOP = 39;
constexpr unsigned TMR_MF_SINGLE_SHOT = 40;
constexpr unsigned TMR_MF_RESTART_SENSOR = 41;
constexpr unsigned TMR_MF_LOWPASS_RESTART = 42;
constexpr unsigned TMR_MF_MULTIPORT_ACTIVATION = 44;
constexpr unsigned TMR_MF_END_BUSY = 46;
// Id 47 has no step: an address probe answered at length refuses its port with a message and the
// search goes on; the program is not ended for one device.
constexpr unsigned TMR_MF_CONTINUOUS_MODE_ERROR = 47;
constexpr unsigned TMR_MF_CLOSE = 49;
// A write-back block write got no acknowledgement in time: the write-back goes on without it.
constexpr unsigned TMR_MF_WRITE_BACK_NO_ACK = 50;
constexpr unsigned TMR_MF_MULTIPORT_PREPARE_ERROR = 61;
// A block write, or the sensor's restart after it, is awaited too long: the link stops waiting, so
// that the pages can be switched again.
constexpr unsigned TMR_MF_BLOCK_WRITE_OVERDUE = 63;
// A channel bar shown or hidden by the user: its sensor keeps the state once the line is free.
constexpr unsigned TMR_MF_BAR_STATE_WRITE = 71;
// The wait cursor of a sensor searched again looks whether the search is over.
constexpr unsigned TMR_MF_RECONNECT_BUSY = 72;
constexpr unsigned TMR_MF_CLOCK = 32782;
constexpr unsigned TMR_MF_PANE3 = 32783;
constexpr unsigned TMR_MF_DATE = 32784;

// Measure-and-diagram page (138).
constexpr unsigned TMR_MD_TRIGGER_LED = 0;
constexpr unsigned TMR_MD_LINK_STEP = 1;
constexpr unsigned TMR_MD_RECEIVE_WATCHDOG = 5;
constexpr unsigned TMR_MD_DEFERRED_STEP = 9;
constexpr unsigned TMR_MD_RESHOW_PAGE = 19;
constexpr unsigned TMR_MD_PROTOCOL_ERROR_CHECK = 45;
constexpr unsigned TMR_MD_END_WAIT_CURSOR = 7;
constexpr unsigned TMR_MD_SINGLE_SHOT_AFTER_SCALING = 43;
constexpr unsigned TMR_MD_TRIGGER_RESTART = 62;
constexpr unsigned TMR_MD_DURATION_PROGRESS = 63;
constexpr unsigned TMR_MD_TIME_ELAPSED = 64;
constexpr unsigned TMR_MD_SINGLE_SHOT_AFTER_ANGLE_ZERO = 65;
constexpr unsigned TMR_MD_QUAD_ENCODER_WARNING = 66;
// A Start that waits for an unanswered reading of the sensor looks again.
constexpr unsigned TMR_MD_START_AFTER_READING = 67;

// Measure-configuration page (135).
constexpr unsigned TMR_MA_REFRESH = 18;
constexpr unsigned TMR_MA_REENABLE = 56;

// Sensor-connection page (133): the search watchdog, re-armed for every port the search starts.
constexpr unsigned TMR_SC_SEARCH_WATCHDOG = 8;

// Sensor-information page (202): the page refreshes itself after an initialisation.
constexpr unsigned TMR_SI_REFRESH_PAGE = 53;

// The link's own window: one pause at a time, whose expiry continues the step that asked for it.
constexpr unsigned TMR_LINK_PAUSE = 1;
// A request of the connection chain has had no sound answer in time: it is written again, or the
// step gives up (ComPortChainGuard.cpp).
constexpr unsigned TMR_LINK_CHAIN_ANSWER = 2;
constexpr unsigned CHAIN_ANSWER_TIMEOUT_MS = 500;
// How often a chain request is written again before its step gives up.
constexpr int CHAIN_RETRIES = 2;
