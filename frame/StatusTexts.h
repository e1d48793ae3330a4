#pragma once

#include <QString>

// Status ids the main window shows in the first pane of its status bar.
constexpr int STATUS_SENSOR_READY = 5270;
constexpr int STATUS_SENSOR_DISCONNECTED = 5271;
constexpr int STATUS_MEASURING = 5272;
constexpr int STATUS_WAIT_TRIGGER_START = 5273;
constexpr int STATUS_WAIT_TRIGGER_STOP = 5274;
// A run ended because the sensor stopped answering, its stream broke the protocol, or its port
// went away.
constexpr int STATUS_RUN_ENDED_NO_ANSWER = 5984;
constexpr int STATUS_RUN_ENDED_PROTOCOL_ERROR = 5985;
constexpr int STATUS_RUN_ENDED_PORT_LOST = 5986;
// A Start the sensor never acknowledged (no answer, or its port has gone).
constexpr int STATUS_RUN_NOT_STARTED = 5900;
constexpr int STATUS_CSV_PROGRESS = 5291;

// How far the CSV writer has come, as it reports it.
struct SCsvProgress
{
    double dPercent = 100.0;
    double dRateKBytesPerSecond = 0.0;
    bool bRateValid = false; // the writer's stopwatch holds a measured interval
};

// The text of a status id in the current language. The progress text is built piece by piece
// from its numbers; nothing of it is ever used as a format.
QString StatusMessageText(int iId, const SCsvProgress& progress);
