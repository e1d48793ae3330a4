/*
 * Picks port numbers, port kinds and display texts out of strings that describe a serial port,
 * keeping no state between calls.
 */
#include "base/PortNames.h"

#include "base/LangStrings.h"

namespace
{

// Both markers are lower case and matched case-sensitively, so a description must be lower-cased
// before it is classified.
const QString kTervikUsb = QStringLiteral("tervik usb");
const QString kLantronixPort = QStringLiteral("lantronix cpr port");

} // namespace

QString ExtractComPortNumber(const QString& strFriendlyName)
{
    const qsizetype iBracket = strFriendlyName.lastIndexOf(u'[');
    const QString strTail = iBracket < 0 ? strFriendlyName : strFriendlyName.mid(iBracket + 1);
    if (!strTail.startsWith(QStringLiteral("COM"), Qt::CaseSensitive))
        return QString();
    // For "[COM12]" the tail is "COM12]": iEnd runs from 3 to 5 and two characters are returned.
    // "COM" without digits gives an empty string.
    qsizetype iEnd = 3;
    while (iEnd < strTail.size() && strTail[iEnd] >= u'0' && strTail[iEnd] <= u'9')
        ++iEnd;
    return strTail.mid(3, iEnd - 3);
}

QString ClassifyPortDescription(const QString& strDescription)
{
    if (strDescription.contains(kTervikUsb, Qt::CaseSensitive))
        return kTervikUsb;
    if (strDescription.contains(kLantronixPort, Qt::CaseSensitive))
        return kLantronixPort;
    return QStringLiteral("(!)ERROR UNKNOWN PORT! THIS IS IMPOSSIBLE");
}

void AdjustInterfaceName(const QString& strPortDescription, int iLanguage, QString& strInterfaceName)
{
    switch (iLanguage)
    {
    case 0:
    case 1000:
    case 2000:
    case 3000:
    case 4000:
        break;
    default:
        return;
    }
    // This replacement comes first so that the test below also catches names that arrive as
    // HB-USB: on a kLantronixPort they become HB-RS485 and then HB-ETH.
    strInterfaceName.replace(QStringLiteral("HB-USB"), QStringLiteral("HB-RS485"));
    if (strInterfaceName.contains(QStringLiteral("HB-RS485")) &&
        ClassifyPortDescription(strPortDescription.toLower()) == kLantronixPort)
        strInterfaceName.replace(QStringLiteral("HB-RS485"), QStringLiteral("HB-ETH"));
}

QString LocalisePortDescription(const QString& strText)
{
    // The port library names a plain serial device "Serial Port (ttyS0)"; only that word is the
    // program's own, the device's name in brackets and every maker's product name stay as read.
    static const QString kSerialPort = QStringLiteral("Serial Port (");
    QString strShown = strText;
    const qsizetype iAt = strShown.indexOf(kSerialPort);
    // The search text has 13 characters and 11 of them are replaced, which keeps the blank and the
    // bracket before the device name.
    if (iAt >= 0)
        strShown.replace(iAt, kSerialPort.size() - 2, LoadLangString(TEXT_SERIAL_PORT));
    return strShown;
}
