/*
 * Turns values of a sensor record into display strings without touching a widget. The functions
 * keep no state; the language and the translated words come in as arguments. Numbers are formatted
 * with a decimal point first and get the language's separator afterwards. The text "n.a." stands
 * for a value that cannot be shown, and CompareListTexts relies on that exact spelling.
 */
#include "sensorpages/SensorInformationTexts.h"

#include <cstdio>
#include <string>

#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "base/Environment.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"

namespace
{
constexpr int32_t PULSES_MIN = 6;
constexpr int32_t PULSES_MAX = 1000000;
} // namespace

QString PercentNumberText(double dValue, int iLanguage)
{
    // %f rounds to six decimals, so a positive value below 0.0000005 ends up as zero.
    char szText[64];
    std::snprintf(szText, sizeof szText, "%f", dValue);
    return LocalizeDecimalSeparator(CEnvironment::StripTrailingZeros(QString::fromLatin1(szText)), iLanguage);
}

QString AccuracyText(uint8_t byClass, int iLanguage)
{
    std::string strText;
    CTervik_Send::TerSend_AccuracyClassText(strText, byClass, nullptr, nullptr);
    const QString strClass = QString::fromStdString(strText);
    if (strClass.contains(QStringLiteral("n.a.")))
        return strClass;
    return LocalizeDecimalSeparator(strClass, iLanguage) + QStringLiteral(" %");
}

QString UncertaintyText(double dValue, bool bValid, int iLanguage)
{
    // The range is not tested here: the caller decides it and passes the outcome in bValid.
    if (!bValid)
        return QStringLiteral("n.a.");
    return QStringLiteral(" ") + PercentNumberText(dValue, iLanguage) + QStringLiteral(" %");
}

QString PulsesText(int32_t iPulses)
{
    // Both limits are themselves valid: 6 gives "6", 5 gives "n.a.".
    if (iPulses < PULSES_MIN || iPulses > PULSES_MAX)
        return QStringLiteral("n.a.");
    return QString::number(iPulses);
}

QString SerialNumberText(int32_t iSerial)
{
    return iSerial == 0 ? QStringLiteral("n.a.") : QString::number(iSerial);
}

QString SensorHeading(const SSensorRecord& rSensor, const QString& strSensor, const SChannelRange& sRangeA,
                      const SChannelRange& sRangeB, const QString& strPortDevice)
{
    const auto withBoth = [&](const QString& strInterface)
    {
        return strSensor + QStringLiteral(" (") + strInterface + QStringLiteral(": ") + sRangeA.strQuantity +
               QStringLiteral(" / ") + sRangeB.strQuantity + QStringLiteral(")");
    };
    const QString strOnlyA = strSensor + QStringLiteral(" (") + sRangeA.strInterface + QStringLiteral(": ") +
                             sRangeA.strQuantity + ")";
    switch (rSensor.m_byStatorId)
    {
    // Stator 5 depends on the device kind: 1 names quantity A only, 0 names both, and another kind
    // gets the bare sensor word.
    case 5:
        if (rSensor.m_byDeviceKind == 1)
            return strOnlyA;
        if (rSensor.m_byDeviceKind == 0)
        {
            // A Lantronix port text gives HB-ETH, a Tervik USB one keeps channel A's interface,
            // and another gives HB-RS485.
            const bool bUsb = strPortDevice.contains(QStringLiteral("Tervik USB"));
            const bool bEthernet = strPortDevice.contains(QStringLiteral("Lantronix CPR Port"));
            QString strInterface = sRangeA.strInterface;
            if (bEthernet)
                strInterface = QStringLiteral("HB-ETH");
            else if (!bUsb)
                strInterface = QStringLiteral("HB-RS485");
            return withBoth(strInterface);
        }
        return strSensor;
    case 7:
        return strOnlyA;
    default:
        return withBoth(sRangeA.strInterface);
    }
}

QString SerialConfirmText(const QString& strTemplate, const QString& strChannelWord,
                          const QString& strSensorWord, bool bSeveral, int k)
{
    QString strText = strTemplate;
    if (bSeveral)
    {
        // The number goes in before the word is exchanged, so a sensor word containing " A" stays
        // whole. With k = 2, " A" becomes " 3"; only one digit is made, so k must stay within 0 to
        // 8.
        strText.replace(QStringLiteral(" A"), QStringLiteral(" ") + QString(QChar('1' + k)));
        strText.replace(strChannelWord, strSensorWord);
    }
    else if (k == 1)
        strText.replace(QStringLiteral(" A"), QStringLiteral(" B"));
    return strText;
}

int CompareListTexts(const QString& strLeft, const QString& strRight)
{
    if (strLeft == QStringLiteral("n.a.") || strRight == QStringLiteral("n.a."))
        return 0;
    // Bytes are compared, not numbers: "1000" sorts before "200".
    const QByteArray left = strLeft.toUtf8();
    const QByteArray right = strRight.toUtf8();
    return left < right ? -1 : left > right ? 1 : 0;
}
