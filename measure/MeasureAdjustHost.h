#pragma once

#include "measure/MeasureSettingsRules.h"

#include <array>
#include <cstdint>
#include <string>

class ILinkOperations;
class ILinkTimerHost;
class CDlgMeasureDiagram;
struct SChannelSettings;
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

    // --- what the page's controls change ------------------------------------------------------
    // The link the page sends the sensors' configuration through.
    virtual ILinkOperations& MeasureLink() = 0;
    // The table of the pages' one-shot timers the link arms as well: a step of this page that the
    // measure-and-diagram page continues arms that page's timer there.
    virtual ILinkTimerHost& MeasureTimers() = 0;
    // The six channel records (A..D, P1, P2) with the measure-rate index and the reduction factor.
    virtual SChannelSettings& PageChannelSettings() = 0;
    // The channel views show changed decimals, units or signs.
    virtual void RefreshChannelTexts() = 0;
    // Tare goes on in the channel view of channel record iChannel, as its tare button puts it on:
    // the button then offers to take it off again. Nothing when it is on already.
    virtual void SwitchTareOn(int iChannel) = 0;
    // Channel record iChannel has a new unit and the link has computed its scale factors for it:
    // the channel's value and tare are converted into the new unit, and its average, minimum and
    // maximum start again.
    virtual void ConvertChannelToNewUnit(int iChannel) = 0;
    // Channel record iChannel has the other sign: the channel's value and tare change their sign
    // and keep their size, and its minimum and maximum start again.
    virtual void InvertChannelSign(int iChannel) = 0;
    // Which channels the views, the value processing and the diagram use.
    virtual void ApplyFrameChannels(const MeasureRules::SFrameChannels& channels) = 0;
    // Sensor iSensor's record takes the channel settings (before a software-configuration write).
    virtual void CopyChannelsToSensorRecord(int iSensor) = 0;
    // The channel settings (with the measuring rate and the reduction factor) go to sensor iSensor:
    // its record takes them and the link writes its software configuration. False when nothing
    // was sent.
    virtual bool SendChannelSettingsToSensor(int iSensor) = 0;
    // The thresholds the value processing compares with; -1000000 means none.
    virtual void SetTriggerThresholds(double dStart, double dStop) = 0;
    virtual void SetTriggerSources(int iStart, int iStop) = 0;
    // A message box once the current handler has returned.
    virtual void ShowMessageLater(const std::string& strText, bool bError) = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
};
