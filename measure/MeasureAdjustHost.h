#pragma once

#include <array>
#include <cstdint>

class CDlgMeasureDiagram;
struct SSensorRecord;

// The connected sensors as the measure-configuration page reads them: how many, each one's record
// and its channel row (0..3 A..D; with one sensor its row is A), and the number of the link's
// sensor-record generation, which changes whenever the records are cleared or read anew.
struct SConnectedSensors
{
    int nCount = 0;
    std::array<const SSensorRecord*, 4> apSensor{};
    std::array<int, 4> aiRow{0, 1, 2, 3};
    unsigned uGeneration = 0;
};

// The format of a power channel (0 P1, 1 P2) as a torque sensor of its pair keeps it.
struct SPowerChannelFormat
{
    int iDecimals = 0;
    int iSign = 0;
    int iAveraging = 0;
    int iUnitIndex = 0;
};

// What the measure-configuration page needs of the main window to take over the measurement
// settings the connected sensors keep.
class IMeasureAdjustHost
{
public:
    virtual ~IMeasureAdjustHost() = default;

    virtual SConnectedSensors ConnectedSensors() = 0;
    // The measure-and-diagram page, or null while it is not registered.
    virtual CDlgMeasureDiagram* MeasureDiagramSettingsPage() = 0;
    // The channel record of power channel iPower (0 P1, 1 P2).
    virtual void SetPowerChannelFormat(int iPower, const SPowerChannelFormat& format) = 0;
    // The OK/not-OK bar's stored state (the main window's view state entry 11).
    virtual void SetLimitBarState(int32_t iState) = 0;
};
