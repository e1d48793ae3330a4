/*
 * Checks the geometry and text cuts of the printed measurement page and the exact text of the
 * sensor log. The print tests go from pure calculations to a real PDF written into a temporary
 * folder. The log tests first check single lines and the clock texts, which need no file, and then
 * let one CSensorLog object write several entries in a row. That order matters, because the object
 * carries state from one write to the next and each later check builds on the files and entry
 * fields left by the earlier steps.
 */
#include "base/LangStrings.h"
#include "output/MeasurementPrint.h"
#include "output/SensorLog.h"
#include "testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <ctime>

TEST(MeasurementPrint, GeometryAtThePrintersResolution)
{
    // The expected points agree with an A4 sheet of 4960 x 7016 dots at 600 dpi whose unprintable
    // border is split evenly between opposite sides. For the first row, 2.5 cm is 590.55 dots,
    // less (4960 - 4800) / 2 = 80 gives 511 rounded; 1.7 cm is 401.57 dots, less (7016 - 6800) / 2
    // = 108 gives 294.
    struct Row
    {
        int iResolution, nX, nY;
        double x, y;
        QPoint expected;
    } rows[] = {
        {600, 4800, 6800, 2.5, 1.7, {511, 294}},
        {600, 4800, 6800, 19.2, 27.7, {4455, 6435}},
        {300, 2400, 3400, 2.5, 1.7, {255, 147}},
        {300, 2480, 3508, 0.0, 0.0, {0, 0}}, // the whole sheet printable
    };
    for (const Row& row : rows)
        EXPECT_EQ(SPrintGeometry::Of(row.iResolution, row.nX, row.nY).Point(row.x, row.y), row.expected)
            << row.iResolution << " dpi at " << row.x << ", " << row.y;
    const SPrintGeometry g = SPrintGeometry::Of(600, 4800, 6800);
    EXPECT_EQ(g.FontTenths(1), 1700);
    EXPECT_EQ(g.FontWeight(1), 700);
    EXPECT_EQ(SPrintGeometry::Of(300, 2400, 3400).FontWeight(2), 190);
    // The diagram: 3800/1200 inch either side of 10.85 cm, 5275/600 inch high from 4.45 cm.
    const QRect rcDiagram = g.DiagramRect();
    // At 600 dpi 3800/1200 inch is 1900 dots. QRect::right() is left + width - 1, so these two
    // checks ask for a width of 3801, and the vertical pair for a height of 5276.
    EXPECT_EQ(rcDiagram.left(), g.Point(10.85, 0).x() - 1900);
    EXPECT_EQ(rcDiagram.right(), g.Point(10.85, 0).x() + 1900);
    EXPECT_EQ(rcDiagram.top(), g.Point(0, 4.45).y());
    EXPECT_EQ(rcDiagram.bottom(), rcDiagram.top() + 5275);
}

TEST(MeasurementPrint, HeadlineAndCommentCuts)
{
    // The headline drops the line break without putting a space in its place and is then cut: 9
    // characters of the first line and 11 of the second make 20.
    EXPECT_EQ(PrintHeadline(QStringLiteral("Prüfstand\r\n3 Drehmoment-Messung lang")),
              QStringLiteral("Prüfstand3 Drehmomen"));
    EXPECT_EQ(JoinPrintLines(QString(), 57), QString());
    // Unlike the headline, a joined comment gets one space for each line break, whether it is
    // "\r\n" or "\n". The second argument is the greatest length in characters.
    EXPECT_EQ(JoinPrintLines(QStringLiteral("first\r\nsecond\nthird"), 57),
              QStringLiteral("first second third"));
    EXPECT_EQ(JoinPrintLines(QString(100, QLatin1Char('a')), 82).size(), 82);
}

TEST(MeasurementPrint, OnePagePdf)
{
    QTemporaryDir dir;
    QImage diagram(600, 400, QImage::Format_RGB32);
    diagram.fill(Qt::white);
    const QString strDiagram = dir.filePath(QStringLiteral("d.png"));
    ASSERT_TRUE(diagram.save(strDiagram));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString strPdf = dir.filePath(QStringLiteral("page.pdf"));
    printer.setOutputFileName(strPdf);
    SMeasurementPrintTexts texts{QStringLiteral("Headline"), QStringLiteral("Comment"),
                                 QStringLiteral("Address"), QStringLiteral("01.02.2024"),
                                 QStringLiteral("10:00:00")};
    ASSERT_TRUE(PrintMeasurementPage(printer, texts, QString(), strDiagram));
    // The printer object still exists here, so the PDF has to be complete when
    // PrintMeasurementPage returns.
    QFile file(strPdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // The character after "/Page" is part of each pattern so that the page tree's "/Type /Pages"
    // entry is not counted as a page.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
}

TEST(SensorLog, LinesOfTheDump)
{
    // The ruler's text fills 50 columns (10 + 40) before its 40 cells of three characters. A block
    // line reaches the same column: 30 for the name, 12 for "READ  CHECK " and 8 for the check
    // value, so each byte stands below its index.
    EXPECT_EQ(CSensorLog::RulerLine(), QStringLiteral("Byte-Index") + QString(40, QLatin1Char(' ')) +
                                           QStringLiteral(" 0| 1| 2| 3| 4| 5| 6| 7| 8| 9|").repeated(4) +
                                           QStringLiteral("\n"));
    // The length is given because the data holds a zero byte, which would otherwise end the
    // string. The byte ff must come out as two digits, without the sign extension a signed char
    // would bring.
    EXPECT_EQ(CSensorLog::HexDump(std::string("\x02\x00\xff\x1a", 4)), QStringLiteral(" 2| 0|ff|1a|"));
    // With only its name set, a block shows the word "leer" instead of bytes, and its check value
    // depends on the direction: -2 for reading, -3 for writing.
    SSensorLogBlock never{"Stator Header"};
    EXPECT_EQ(CSensorLog::BlockLine(never, true),
              QStringLiteral("Stator Header") + QString(17, QLatin1Char(' ')) +
                  QStringLiteral("READ  CHECK -2") + QString(6, QLatin1Char(' ')) + QStringLiteral("leer\n"));
    EXPECT_EQ(CSensorLog::BlockLine(never, false),
              QStringLiteral("Stator Header") + QString(17, QLatin1Char(' ')) +
                  QStringLiteral("WRITE CHECK -3") + QString(6, QLatin1Char(' ')) + QStringLiteral("leer\n"));
    // Name and check value are both wider than their columns (32 over 30, 9 over 8). Neither is
    // cut; the rest of the line moves to the right, and the blank before "1|" belongs to the
    // byte's own cell.
    SSensorLogBlock longName{std::string(32, 'N'), std::string("\x01", 1), 123456789};
    EXPECT_TRUE(CSensorLog::BlockLine(longName, true)
                    .startsWith(QString(32, QLatin1Char('N')) + QStringLiteral("READ  CHECK 123456789 1|")));
}

// The head's date and time in the language's form: English on the 12-hour clock with the whole
// "AM"/"PM" (a cut "P" would leave the reader guessing), the others on the 24-hour clock.
TEST(SensorLog, HeadClockInTheLanguagesForm)
{
    const struct
    {
        // Hour 0 is the edge case of the 12-hour clock: it has to read 12 AM, not 00.
        int iLanguage;
        int iHour, iMinute, iSecond;
        const char* pszDate;
        const char* pszTime;
    } cases[] = {
        {LANG_ENGLISH, 20, 20, 18, "03/05/2024", "08:20:18 PM"},
        {LANG_ENGLISH, 0, 0, 35, "03/05/2024", "12:00:35 AM"},
        {LANG_GERMAN, 20, 20, 18, "05.03.2024", "20:20:18  Uhr"},
        {LANG_FRENCH, 20, 20, 18, "05.03.2024", "20.20.18  h"},
    };
    for (const auto& c : cases)
    {
        SSensorLogEntry entry;
        SetSensorLogClock(entry, c.iLanguage, LocalTimeOnTestDay(c.iHour, c.iMinute, c.iSecond));
        EXPECT_EQ(entry.strDate, QLatin1String(c.pszDate)) << c.iLanguage;
        EXPECT_EQ(entry.strTime, QLatin1String(c.pszTime)) << c.iLanguage;
    }
}

TEST(SensorLog, FilesBannersAndTheSizeRule)
{
    QTemporaryDir dir;
    const QString strFolder = dir.filePath(QStringLiteral("Sensors"));
    CSensorLog log;
    SSensorLogEntry entry;
    entry.iSerialNumber = 0; // none used yet: the file of serial number 1
    entry.strDate = QStringLiteral("01.02.2024");
    entry.strTime = QStringLiteral("10:00:00");
    entry.aBlock = {SSensorLogBlock{"Stator Header"}};
    // The test never creates the folder, so Write has to do it.
    ASSERT_TRUE(log.Write(strFolder, entry, false, QStringLiteral("SYSINFO\n")));
    QFile first(strFolder + QStringLiteral("/1.txt"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray text = first.readAll();
    first.close();
    // A new file starts with the system information, then the start banner, then the head.
    EXPECT_TRUE(text.startsWith("SYSINFO\n#####"));
    EXPECT_TRUE(text.contains("\t* Anwendung wurde gestartet *\n"));
    EXPECT_TRUE(text.contains(
        "TQ7 Version: 3.03  01.02.2024 10:00:00   Stator Serien Nr.: 1   \"Sensor Verbunden\"\n"));
    EXPECT_TRUE(text.endsWith("Messanzeige:\n---------\n\t\tKanal A:  \n\t\tKanal B:  \n"));

    // An entry with an extra text: no dump; the same version: "\n\n" in front.
    entry.iSerialNumber = 4711;
    entry.strEvent = QStringLiteral("Sensor getrennt");
    entry.bHasExtra = true;
    entry.strExtra = "extra Prüfstand\n";
    ASSERT_TRUE(log.Write(strFolder, entry, true, QStringLiteral("SYSINFO\n")));
    log.SetEndBannerDue();
    ASSERT_TRUE(log.Write(strFolder, entry, true, QStringLiteral("SYSINFO\n")));
    QFile second(strFolder + QStringLiteral("/4711.txt"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QByteArray text2 = second.readAll();
    second.close();
    // The start banner went into 1.txt with the first write; this new file gets the system
    // information but no second banner.
    EXPECT_TRUE(text2.startsWith("SYSINFO\nTQ7 Version"));
    EXPECT_FALSE(text2.contains("Byte-Index"));
    // Single-byte text: the "ü" is one byte.
    EXPECT_TRUE(text2.contains("extra Pr\xFC"
                               "fstand\n\n\n\n\t*****************************\n"
                               "\t* Anwendung wurde beendet   *\n"));

    // Exactly 1 MiB is appended to; one byte more starts the file anew.
    for (const auto& [nSize, bRestarted] :
         {std::pair{CSensorLog::MAX_BYTES, false}, std::pair{CSensorLog::MAX_BYTES + 1, true}})
    {
        // Closing the file before the write puts all its bytes on disk, so the size rule sees the
        // full length.
        QFile big(strFolder + QStringLiteral("/4711.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        big.write(QByteArray(static_cast<int>(nSize), 'x'));
        big.close();
        ASSERT_TRUE(log.Write(strFolder, entry, true, QStringLiteral("SYSINFO\n")));
        // An appended entry makes the file longer than nSize, while a restarted file holds just
        // the new text, far below 1 MiB. Comparing the sizes is therefore enough to tell the two
        // apart.
        EXPECT_EQ(QFileInfo(big.fileName()).size() < nSize, bRestarted) << nSize;
    }
}
