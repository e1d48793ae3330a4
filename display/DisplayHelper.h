#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct SChannelSettings;

// How FormatValue treats the number text.
enum class EFormatMode
{
    Plain = 0,                  // the number as it stands with the channel's selected unit
    AutoRange = 1,              // unit and format by magnitude
    AutoRangeNoTemperature = 2, // as AutoRange, but a temperature shows its measuring range
};

// What an auto-ranged formatting chose, for callers that set up units and decimals from it.
struct SFormatDetails
{
    QString strNumber;
    QString strUnit;
    int iUnitStringId = -1;
    int iUnitIndex = -1; // index in the quantity's unit table; -1 when the table lacks the unit
    int iDecimals = 0;
    double dFactor = 0.0; // factor of that unit from the base unit
};

// Texts of measured numbers with their units, by the channel's quantity letter. The plain mode
// appends the channel's selected unit; the auto-ranging mode picks unit and format from the size
// of the value, with the unit texts of the current language.
class CDisplayHelper
{
public:
    CDisplayHelper() = default;
    virtual ~CDisplayHelper() = default;

    // The records the plain mode takes the units from (borrowed; the frame owns them).
    void SetChannelSettings(const SChannelSettings* pSettings) { m_pSettings = pSettings; }
    const SChannelSettings* ChannelSettings() const { return m_pSettings; }

    // Without a letter the channel record's letter is used. pDetails is filled only by the
    // auto-ranging formatters, and only when they produced a value (not for "n.a.").
    QString FormatValue(int iChannel, const QString& strNumber, std::optional<char> chLetter,
                        EFormatMode eMode, SFormatDetails* pDetails = nullptr) const;

    static QString FormatTorque(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatForce(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatMass(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatPower(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatSpeed(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatVoltage(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatCurrent(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatBridgeRatio(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatTemperature(const QString& strNumber, SFormatDetails* pDetails = nullptr);
    static QString FormatUnknown(const QString& strNumber, SFormatDetails* pDetails = nullptr);

    // The measuring range shown for a temperature channel outside mode 1.
    static QString TemperatureRangeText();

    // A sensor channel's coded full-scale word (its measuring range in the quantity's base unit,
    // cN·m for a torque) as the channel views show a measuring range: auto-ranged by the quantity
    // letter, whatever unit the channel shows its values in ("5.00 N·m" for the torque word
    // 0x2500); a temperature channel names its range unless eMode is AutoRange.
    static QString FullScaleText(int32_t wFullScale, char chLetter, SFormatDetails* pDetails = nullptr,
                                 EFormatMode eMode = EFormatMode::AutoRangeNoTemperature);

private:
    const SChannelSettings* m_pSettings = nullptr;
};
