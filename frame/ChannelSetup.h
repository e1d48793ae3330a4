#pragma once

#include "protocol/LinkTypes.h"
#include "base/ChannelRecord.h"

#include <cstdint>
#include <string>

struct SSensorRecord;
struct SSensorChannelSettings;
class ILinkOperations;

// Link states the channel set-up tells apart.
constexpr int LINK_STATE_MEASURE_CONFIG = 49;          // a multi-sensor interface configures one sensor
constexpr int LINK_STATE_MULTI_OPERATION_BLOCK = 1007; // the multi-sensor chain is still reading

// The measure-configuration page's row flags of one channel that mirror its view state.
struct SMeasureRowMirror
{
    uint8_t bActive = 0;
    uint8_t byUsable = 0; // byte 2 of the row
    uint8_t byClassA = 0; // bytes 3 and 4
    uint8_t byClassB = 0;
};

// What the channel set-up needs of the frame, the link and the measure-configuration page.
class IChannelSetupHost
{
public:
    virtual ~IChannelSetupHost() = default;
    virtual int LinkState() const = 0;
    virtual int NextLinkState() const = 0;
    virtual int CountActivePorts() const = 0;
    // The link's record of sensor s, to read; null when there is none.
    virtual const SSensorRecord* SensorRecord(int iSensor) = 0;
    // The link's record of sensor s takes the channel settings (nothing is written to the sensor).
    virtual void TakeSensorChannelSettings(int iSensor, const SSensorChannelSettings& sSettings) = 0;
    // The link's record of sensor s takes the channel kind (view state) of its channel A or B.
    virtual void SetSensorChannelKind(int iSensor, bool bChannelB, uint8_t byKind) = 0;
    virtual void SetPxaNoDigitalInput(bool bSet) = 0;
    virtual void SetMeasureChannelRow(int iRow, const SMeasureRowMirror& sRow) = 0;
    // Entry 7 + row of the tree/view state record.
    virtual void SetTreeViewState(int iRow, uint8_t byViewState) = 0;
};

// Fills the channel records from the connected sensors' records and writes them back; the frame's
// channel operations of the same names delegate here.
class CChannelSetup
{
public:
    CChannelSetup(SChannelSettings& rSettings, IChannelSetupHost& rHost);

    void ApplySensorRecordToChannels(int iSensor, EChannelRecordSetup eMode, const SSensorRecord* pRecord);
    void SetChannelDigitCounts(int iSensor, const SSensorRecord* pRecord);
    void SetupChannelsFromSensorRecord(int iSensor, const SSensorRecord* pRecord);
    // Clears the display settings of a record whose software configuration holds none (the
    // caller's copy: the link's record stays as read).
    static void PresetSensorChannelSettings(SSensorRecord& rRecord);
    void ApplySoftwareScaling(int iSensor);
    void UpdateSensorRecordFromChannels(int iSensor);
    // What sensor iSensor keeps of the channel settings (decimals, averaging, sign, view state and
    // unit of its channels, the reduction factor and the measuring rate), its record rSensor as it
    // stands; false when the sensor has no channel of its own (several sensors).
    bool SensorChannelSettings(int iSensor, const SSensorRecord& rSensor, bool bSeveral,
                               SSensorChannelSettings& rOut) const;
    // The measure settings go to sensor iSensor: the link takes them into the sensor's record and
    // writes its software configuration. False when nothing was sent.
    bool SendToSensor(int iSensor, ILinkOperations& rLink) const;

    // The arguments of one channel's set-up.
    struct SUnitSetup
    {
        int iSensor = 0;
        int iChannel = 0;
        char chLetter = 0;
        double dRangeEnd = 0.0;
        uint8_t byAccuracyClass = 0;
        std::string strScalingText;
        double dScalingFactor = 0.0;
        int iDecimals = 0;
        int iUnitIndex = 0;
        int iAveraging = 0;
        int iSign = 0;
        int iReductionFactor = 1;
        int iRateIndex = 0;
        uint8_t byViewStateA = 0;
        uint8_t byViewStateB = 0;
        int32_t wNominalRange = 0; // the rotor header's full-scale word of the channel
    };
    void SetupChannelUnits(const SUnitSetup& s);

    static bool IsPxaWithoutDigitalInput(const SSensorRecord& r);
    static bool IsPxaWithDigitalInput(const SSensorRecord& r);

private:
    void FillUnitSlots(SChannelRecord& r, char chLetter, bool bAngleMode);
    void MirrorViewState(int iChannel, int iRow, int iSensorChannel, int iSensor);

    SChannelSettings& m_rSettings;
    IChannelSetupHost& m_rHost;
};
