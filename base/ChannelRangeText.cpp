/*
 * Builds the texts that name what a sensor channel measures. ChannelQuantityName picks the sensor
 * record and quantity letter, FormatChannelRange makes the type text from them, and QuantityNameOf
 * cuts the quantity out of it again. The last two must agree on the round brackets.
 */
#include "base/ChannelRangeText.h"

#include "base/LangStrings.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <string>

namespace
{
constexpr int IDS_QUADRATURE_ENCODER = 5123;
} // namespace

SChannelRange FormatChannelRange(const SSensorRecord& rSensor, bool bWithQuantity, int32_t iType,
                                 uint8_t chLetter, int iLanguage)
{
    SChannelRange sRange;
    std::string strInterface;
    // Set before the switch, so a stator ID that gets no type text still has its interface name.
    CTervik_Send::TerSend_StatorTypeName(strInterface, rSensor.m_byStatorId, rSensor.m_byStatorRev,
                                         rSensor.m_byDeviceKind, rSensor.m_byDigitalInput == 0, iLanguage);
    sRange.strInterface = QString::fromStdString(strInterface);
    switch (rSensor.m_byStatorId)
    {
    case 9:
        sRange.strInterface = LoadLangString(IDS_QUADRATURE_ENCODER);
        [[fallthrough]];
    case 4:
    case 5:
    case 6:
    case 7:
    {
        sRange.strResult = QString::number(iType);
        const int iNameId =
            GetMeasTypeStringId(CTervik_Send::TerSend_QuantityIndex(static_cast<char>(chLetter)));
        // A negative string ID means that the letter has no quantity name.
        sRange.strQuantity = iNameId >= 0 ? LoadLangString(iNameId) : QStringLiteral("n.a.");
        if (bWithQuantity)
            sRange.strResult += QStringLiteral(" (") + sRange.strQuantity + QStringLiteral(")");
        break;
    }
    default:
        break;
    }
    return sRange;
}

QString QuantityNameOf(const QString& strRange)
{
    // Without a "(" followed by a ")" the whole text stays: "7" gives "7:", and an empty text
    // gives ":".
    const qsizetype nOpen = strRange.indexOf(QLatin1Char('('));
    const qsizetype nClose = strRange.indexOf(QLatin1Char(')'));
    if (nOpen >= 0 && nClose > nOpen)
        return strRange.mid(nOpen + 1, nClose - nOpen - 1) + QStringLiteral(":");
    return strRange + QStringLiteral(":");
}

QString ChannelQuantityName(std::span<const SSensorRecord> aSensor, bool bSeveral, int iChannel,
                            bool bWithQuantity, int iLanguage)
{
    if (iChannel < 0 || iChannel > 3)
        return QStringLiteral(":");
    // With one sensor, channel 1 reads record 0 but channel 2 reads record 2, so a span of fewer
    // than three records gives just ":" for it.
    const int iSensor = bSeveral || iChannel >= 2 ? iChannel : 0;
    if (iSensor >= static_cast<int>(aSensor.size()))
        return QStringLiteral(":");
    const SSensorRecord& r = aSensor[static_cast<std::size_t>(iSensor)];
    const bool bChannelB = !bSeveral && iChannel == 1;
    return QuantityNameOf(FormatChannelRange(r, bWithQuantity, r.m_iSensorType,
                                             bChannelB ? r.m_chQuantityB : r.m_chQuantityA, iLanguage)
                              .strResult);
}
