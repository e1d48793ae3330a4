#pragma once

#include <QString>

#include <cstdint>
#include <span>

struct SSensorRecord;

// The type text of a sensor with its interface and quantity names: empty for a stator ID other
// than 4, 5, 6, 7 and 9; else the type number, with bWithQuantity followed by " (" quantity ")".
struct SChannelRange
{
    QString strResult;
    QString strQuantity = QStringLiteral("n.a.");
    QString strInterface;
};
SChannelRange FormatChannelRange(const SSensorRecord& rSensor, bool bWithQuantity, int32_t iType,
                                 uint8_t chLetter, int iLanguage);
// FormatChannelRange's text reduced to what stands between its brackets, then ":".
QString QuantityNameOf(const QString& strRange);

// The name of the quantity a channel measures, followed by ":" ("Drehmoment:"; ":" when the sensor
// has no type text). With several sensors channel c is sensor c and its channel A; with one sensor
// channels 0 and 1 are channels A and B of sensor 0, channels 2 and 3 sensors 2 and 3.
QString ChannelQuantityName(std::span<const SSensorRecord> aSensor, bool bSeveral, int iChannel,
                            bool bWithQuantity, int iLanguage);
