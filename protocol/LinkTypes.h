#pragma once

// The named kinds and modes that pass between the link and the frame, its pages and its timer
// host. The values are the ones the sensor log and the windows have always used, so a value can be
// written to a trace as a number (LinkTypeNumber) and still mean the same.

#include <type_traits>

// The window a one-shot timer of the link belongs to: the main frame or a page by its dialog id.
enum class ELinkTimerWindow : int
{
    MainFrame = 0,
    Link = 1, // the link's own pauses: the host hands their expiry to CComPort::COM_OnLinkTimer
    SensorConnection = 133,
    MeasureAdjust = 135,
    MeasureDiagram = 138,
    SensorInformation = 202,
};

// Which averaging rings the frame resets.
enum class EChannelAverageReset : int
{
    FromSettings = 0, // every channel's window from the settings
    PassThrough = 1,  // every ring passes values through
    PerChannel = 2,   // each channel by its own setting
    SpeedP1 = 3,      // only the speed channel of P1
    SpeedP2 = 4,      // only the speed channel of P2
};

// How the frame sets up its channel records from a sensor record.
enum class EChannelRecordSetup : int
{
    ResetAll = 0,   // all six channel records back to their start values
    FromSensor = 1, // set up from the sensor's record
};

// What brought new values (or only a refresh) to the frame's channel processing.
enum class EChannelValueUpdate : int
{
    Streamed = 0,      // values of a running stream
    Polled = 1,        // polled or single-shot values
    CalibReadings = 2, // readings of a calibration acquisition
    TextsOnly = 3,     // texts of the channel views only
    Recompute = 4,     // recompute without a new raw value (minimum or maximum reset)
    AfterTare = 5,     // after a tare change
};

// The search's connection-ready flag of the frame.
enum class EConnectionReady : int
{
    NotReady = 0,
    Ready = 1, // link idle; the busy state ends a little later
};

// How far the start-up dialog's search bar advances.
enum class ESearchProgressStep : int
{
    Small = 0, // one small step (a probe, a block read)
    Port = 1,  // one whole port
};

// Why the connection page connects the port of one of its rows.
enum class ERowConnectMode : int
{
    UserPick = 0,
    AfterBaudChange = 1,
    AfterAddressChange = 2,
};

// How the connection page rebuilds its rows from the current scan.
enum class EListRebuild : int
{
    NewColours = 1,  // every row gets the default colour (the search)
    KeepColours = 2, // every row keeps its colour (a language change)
};

// One tick of the calibration page's step dialog.
enum class ECalibProgressStep : int
{
    Reading = 0,    // one reading acquired
    BlockWrite = 1, // one calibration write acknowledged
};

// The readings one acquisition of a calibration collects (the numbers the calibration dialogs and
// the sensor log use).
enum class ECalibPhase : int
{
    Zero = 0,    // the sensor unloaded
    Scaling = 1, // the sensor loaded with the known value
    Control = 2, // the built-in control signal switched on
};

// Which readings a calibration adjustment is computed from.
enum class EAdjustmentInput : int
{
    Raw = 0,
    Scaled = 1,
};

// The calibration page's pending uncertainty change.
enum class EUncertaintyKind : int
{
    ChangeA = 0,
    ChangeB = 1,
    DeleteA = 2,
    DeleteB = 3,
};

// One step of the configuration write-back of a sensor.
enum class EWriteBackStep : int
{
    StatorOperation = 0,
    RotorUserCalib = 1,
    RotorOperation = 2,
};

// The link's verdict after a sensor's configuration was read or written.
// How a measurement run ended, as the status bar tells the user: normally (stopped, finished, or
// the sensor answered again since), or because the sensor stopped answering, its stream broke the
// protocol or its port went away.
enum class ERunEnd : int
{
    Normal = 0,
    NoAnswer = 1,
    ProtocolError = 2,
    PortLost = 3,
    NotStarted = 4, // the sensor never acknowledged the start request
};

enum class ELinkCheckResult : int
{
    Accepted = 0,
    MultiSensor = 1006, // the multi-sensor path's verdict
};

// How the measure page continues after a measurement of a series.
enum class ESeriesEnd : int
{
    RestartCount = 0, // the series count starts again
    Continue = 1,
};

// Which phase the measure page's control-signal toggle belongs to.
enum class EControlSignalPhase : int
{
    Idle = 0,
    Streaming = 1, // the sensor streams: the toggle stops and restarts the stream
};

// The number an enum value has in the sensor log and the windows' tables.
template <typename E> constexpr int LinkTypeNumber(E eValue)
{
    static_assert(std::is_enum_v<E>);
    return static_cast<int>(eValue);
}
