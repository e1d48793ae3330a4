#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The six display channels: four measured (A to D) and two computed power channels, P1 (torque A
// times speed B) and P2 (torque C times speed D). Index 0..5 means A, B, C, D, P1, P2 everywhere.
constexpr int CHANNEL_A = 0;
constexpr int CHANNEL_B = 1;
constexpr int CHANNEL_C = 2;
constexpr int CHANNEL_D = 3;
constexpr int CHANNEL_P1 = 4;
constexpr int CHANNEL_P2 = 5;
constexpr int kChannelCount = 6;
constexpr int kMeasuredChannelCount = 4;
constexpr int kUnitSlotCount = 32;

// m_byViewState: whether the channel's bar is shown and whether the channel is in use at all.
constexpr uint8_t VIEWSTATE_HIDDEN = 0;
constexpr uint8_t VIEWSTATE_SHOWN = 1;
constexpr uint8_t VIEWSTATE_NOT_IN_USE = 2;
constexpr uint8_t VIEWSTATE_NOT_AVAILABLE = 3;

// Unit id of a slot that holds no unit, and of the slot with the sensor's own scaling unit.
constexpr int UNIT_ID_UNUSED = -6;
constexpr int UNIT_ID_SCALING = 1;

// The settings of one display channel: its quantity, the units it can show with their texts and
// factors, the chosen unit, decimals, averaging, sign and tare, and the sensor channel behind it.
struct SChannelRecord
{
    std::array<int, kUnitSlotCount> m_aiUnitId{};
    std::array<QString, kUnitSlotCount> m_astrUnit; // in the language current at set-up
    std::array<double, kUnitSlotCount> m_adUnitFactor{};
    int m_iScalingSlot = 0; // slot of the sensor's own scaling unit = number of table units
    double m_dRangeEndValue = 0.0;
    uint8_t m_byAccuracyClass = 0;
    char m_chMeasurand = 0; // TypeClass letter
    int m_iUnitIndex = 0;
    double m_dDigitValue = 0.0; // one raw digit in the base unit
    int m_iDecimals = 0;
    int m_iAveraging = 0; // exponent: 2^n values for n = 1..9, one value otherwise
    int m_iSign = 0;      // 1 = inverted
    uint8_t m_bScalingAllowed = 0;
    int m_iFullScaleDigits = 0;
    uint8_t m_byViewState = 0;
    uint8_t m_bNoTare = 1; // 1 = no tare offset

    // The selected unit's text; "n.a." for a slot out of range.
    QString SelectedUnitText() const;
    // The selected unit's factor; 0 for a slot out of range.
    double SelectedUnitFactor() const;
};

// The six records with the two values that travel with them to and from the sensor.
struct SChannelSettings
{
    SChannelSettings();

    std::array<SChannelRecord, kChannelCount> m_asChannel;
    int m_iReductionFactor = 1;   // values averaged into one recorded value; at least 1
    int m_iMeasureRateIndex = 11; // measure-rate index 0..19

    SChannelRecord& operator[](int iChannel) { return m_asChannel[static_cast<std::size_t>(iChannel)]; }
    const SChannelRecord& operator[](int iChannel) const
    {
        return m_asChannel[static_cast<std::size_t>(iChannel)];
    }
};

// Resets one record to "no sensor"; leaves the tare flag, the digit value and the digit count.
// Every reset also writes the reduction factor 1 and the rate index 11.
void InitChannelRecord(SChannelSettings& rSettings, int iChannel);
void InitAllChannelRecords(SChannelSettings& rSettings);

// Values in the moving average of an averaging exponent: 2^n for n = 1..9, else 1.
int AveragingWindow(int iAveraging);

bool IsValidChannel(int iChannel);
