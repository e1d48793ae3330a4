/*
 * Appends entries about a sensor to a text file named after its serial number. Write settles the
 * serial number and opens the file, then joins three parts: Prefix with banners and system
 * information, Head with the title line, and either the entry's extra text or the Dump of its
 * blocks. The object remembers the last serial number and which banners are still due, so the
 * result depends on earlier calls.
 */
#include "output/SensorLog.h"

#include "base/DateTimeFormatter.h"
#include "base/LangStrings.h"
#include "protocol/Cp1252.h"

#include <QDir>
#include <QFile>

namespace
{
QString Padded(const QString& strText, int nWidth)
{
    return strText.size() >= nWidth ? strText : strText.leftJustified(nWidth, QLatin1Char(' '));
}

QString Stars()
{
    return QStringLiteral("\t") + QString(29, QLatin1Char('*')) + QStringLiteral("\n");
}
} // namespace

void SetSensorLogClock(SSensorLogEntry& entry, int iLanguage, int64_t tTime)
{
    // Spanish shares the English code here, as in the status bar.
    CDateTimeFormatter clock(LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH, LANG_ENGLISH, iLanguage, 0, true);
    entry.strDate = clock.FormatDate(tTime, 0).trimmed();
    entry.strTime = clock.FormatTime(tTime, true).trimmed();
}

QString CSensorLog::RulerLine()
{
    QString strRuler;
    // Forty cells of three characters, counting 0 to 9 again and again. They start at column 50,
    // just where BlockLine's bytes begin after its name (30) and label (20), so ruler and dump
    // stay aligned.
    for (int i = 0; i < 40; ++i)
        strRuler += QString::asprintf("%2d|", i % 10);
    return Padded(QStringLiteral("Byte-Index"), 50) + strRuler + QStringLiteral("\n");
}

QString CSensorLog::HexDump(const std::string& strBytes)
{
    QString strDump;
    strDump.reserve(static_cast<int>(strBytes.size()) * 3);
    // The cast to uint8_t keeps bytes from 0x80 up from being sign-extended to eight hex digits;
    // each byte must fill one ruler cell, such as " a|" for 0x0A.
    for (const char ch : strBytes)
        strDump += QString::asprintf("%2x|", static_cast<unsigned>(static_cast<uint8_t>(ch)));
    return strDump;
}

QString CSensorLog::BlockLine(const SSensorLogBlock& block, bool bRead)
{
    const QString strName = Padded(QString::fromStdString(block.strName), 30);
    // The text "leer READ" in place of the bytes is a marker for an empty block and is printed as
    // a word, not dumped; "leer WRITE" does the same below.
    if (bRead)
        return strName + Padded(QStringLiteral("READ  CHECK ") + QString::number(block.nRead), 20) +
               (block.strRead == "leer READ" ? QStringLiteral("leer") : HexDump(block.strRead)) +
               QStringLiteral("\n");
    return strName + Padded(QStringLiteral("WRITE CHECK ") + QString::number(block.nWrite), 20) +
           (block.strWrite == "leer WRITE" ? QStringLiteral("leer") : HexDump(block.strWrite)) +
           QStringLiteral("\n");
}

QString CSensorLog::StartBanner()
{
    return QString(77, QLatin1Char('#')) + QStringLiteral("\n\n") + Stars() +
           QStringLiteral("\t* Anwendung wurde gestartet *\n") + Stars() + QStringLiteral("\n");
}

QString CSensorLog::EndBanner()
{
    return QStringLiteral("\n") + Stars() + QStringLiteral("\t* Anwendung wurde beendet   *\n") + Stars() +
           QStringLiteral("\n");
}

QString CSensorLog::Head(const SSensorLogEntry& entry) const
{
    const QString strEvent = entry.strEvent.isEmpty() ? QStringLiteral("Sensor Verbunden") : entry.strEvent;
    // An entry without a serial number goes under the last one seen.
    const int32_t iSerial = entry.iSerialNumber != 0 ? entry.iSerialNumber : m_iLastSerial;
    return QStringLiteral("TQ7 Version: 3.03  ") + entry.strDate + QLatin1Char(' ') + entry.strTime +
           QStringLiteral("   Stator Serien Nr.: ") + QString::number(iSerial) + QStringLiteral("   \"") +
           strEvent + QStringLiteral("\"\n") + QString(69, QLatin1Char('-')) + QStringLiteral("\n");
}

QString CSensorLog::Prefix(long long nLength, bool bSameAppVersion, const QString& strSystemInfo)
{
    QString strText;
    // The text grows from back to front: each later step puts its part before what is there. If
    // both banners are due, the start banner therefore stands above the end banner, and the system
    // information above both. Each banner is written once, as its flag is cleared here.
    if (m_bEndBannerDue)
    {
        m_bEndBannerDue = false;
        strText = EndBanner() + strText;
    }
    if (m_bStartBannerDue)
    {
        m_bStartBannerDue = false;
        strText = StartBanner() + strText;
    }
    // A file with content gets two blank lines before the entry if the version is the same.
    // Otherwise the system information is added for the first entry, and an empty file gets it
    // without blank lines.
    if (nLength > 0 && bSameAppVersion)
        strText = QStringLiteral("\n\n") + strText;
    else if (nLength > 0 && m_bFirstEntry)
    {
        m_bFirstEntry = false;
        strText = QStringLiteral("\n\n") + strSystemInfo + strText;
    }
    else if (nLength == 0)
        strText = strSystemInfo + strText;
    return strText;
}

QString CSensorLog::Dump(const SSensorLogEntry& entry) const
{
    QString strDump = RulerLine();
    for (const SSensorLogBlock& block : entry.aBlock)
        strDump += BlockLine(block, true) + BlockLine(block, false);
    const auto mark = [](bool b) { return b ? QStringLiteral("X") : QStringLiteral(" "); };
    strDump += QStringLiteral("   Checkbox:\n---------\n\t\tKanal A: ") + mark(entry.bChannelRowA) +
               QStringLiteral("\n\t\tKanal B: ") + mark(entry.bChannelRowB) + QStringLiteral("\n");
    strDump += QStringLiteral("Messanzeige:\n---------\n\t\tKanal A: ") + mark(entry.bViewA) +
               QStringLiteral("\n\t\tKanal B: ") + mark(entry.bViewB) + QStringLiteral("\n");
    return strDump;
}

bool CSensorLog::Write(const QString& strFolder, const SSensorLogEntry& entry, bool bSameAppVersion,
                       const QString& strSystemInfo)
{
    if (strFolder.isEmpty())
        return false;
    // Must come before the path is built and Head is called, as both use m_iLastSerial.
    if (entry.iSerialNumber != 0)
        m_iLastSerial = entry.iSerialNumber;
    // The result is ignored because mkdir also returns false for an existing folder; a folder that
    // could not be made shows when the file is opened.
    QDir().mkdir(strFolder);
    const QString strPath =
        strFolder + QLatin1Char('/') + QString::number(m_iLastSerial) + QStringLiteral(".txt");
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A file above the limit is deleted and begun anew, so its earlier entries are lost.
    if (file.size() > MAX_BYTES)
    {
        file.close();
        QFile::remove(strPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
    }
    // Taken after the possible restart, so a new file counts as empty and gets the system
    // information. Prefix runs only once the file is open, so a failed open leaves the banners due
    // for the next entry.
    const long long nLength = file.size();
    QString strText = Head(entry);
    strText = Prefix(nLength, bSameAppVersion, strSystemInfo) + strText;
    strText += entry.bHasExtra ? QString::fromStdString(entry.strExtra) : Dump(entry);
    // Single-byte text (code page 1252) as every entry; a failed write is dropped.
    const std::string strBytes = Cp1252::FromUtf8(strText.toStdString());
    const QByteArray bytes(strBytes.data(), static_cast<qsizetype>(strBytes.size()));
    const bool bOk = file.write(bytes) == bytes.size();
    file.close();
    return bOk;
}
