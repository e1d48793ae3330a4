#pragma once

#include "base/ChannelRangeText.h"

#include <QString>

#include <cstdint>

struct SSensorRecord;

// The texts the sensor-information page (and the calibration dialogs) make from a sensor's
// record, apart from the page's widgets so each rule can be checked on its own.

// A value printed with six decimals, trailing zeros and point removed, in the language's number
// form: 0.025 -> "0,025" (German), 5 -> "5".
QString PercentNumberText(double dValue, int iLanguage);
// The accuracy class of a class byte: the table's text, " %" appended unless it is "n.a.".
QString AccuracyText(uint8_t byClass, int iLanguage);
// The measurement uncertainty: " 0,025 %" for a value between 0 and 5 (both excluded), else "n.a.".
QString UncertaintyText(double dValue, bool bValid, int iLanguage);
// The pulses per revolution of a speed sensor: the number for 6..1000000, else "n.a.".
QString PulsesText(int32_t iPulses);
// The serial number of a sensor: the number, "n.a." for 0.
QString SerialNumberText(int32_t iSerial);

// The heading of the one-sensor view: "Sensor (interface: quantity A / quantity B)" and its
// variants by stator ID, device kind and the port's device text.
QString SensorHeading(const SSensorRecord& rSensor, const QString& strSensor, const SChannelRange& sRangeA,
                      const SChannelRange& sRangeB, const QString& strPortDevice);

// The question before a serial-number text is changed: edit k of several sensors names the sensor,
// the second edit of one sensor names channel B.
QString SerialConfirmText(const QString& strTemplate, const QString& strChannelWord,
                          const QString& strSensorWord, bool bSeveral, int k);

// The order of two list rows by the texts of their first column; "n.a." is equal to everything.
int CompareListTexts(const QString& strLeft, const QString& strRight);

// The choices of the pulses per revolution: text and pulses code.
struct SPulsesChoice
{
    const char* pszText;
    uint8_t byCode;
};
inline constexpr SPulsesChoice kPulsesChoices[] = {
    {"6", 1}, {"30", 2}, {"60", 3}, {"90", 4}, {"120", 5}, {"180", 6}, {"360", 7}, {"720", 8}, {"1000", 20}};
