#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPrinter;

// Where the measurement page's items go on an A4 sheet: positions in centimetres converted to
// printer pixels from the printer's resolution, shifted by the unprintable margins so the frame
// stays in its place on the sheet.
struct SPrintGeometry
{
    int iResolution = 600; // dots per inch
    int nPixelsX = 0;      // printable area
    int nPixelsY = 0;
    int dx = 0; // unprintable margins
    int dy = 0;

    static SPrintGeometry Of(int iResolution, int nPixelsX, int nPixelsY);
    QPoint Point(double xCm, double yCm) const;
    QRect LogoRect() const;
    QRect DiagramRect() const;
    // Font heights (tenths of a point) and weights of headline (1), comment and address (2), date
    // and time (3).
    int FontTenths(int iFont) const;
    int FontWeight(int iFont) const;
};

// The headline without line breaks, at most 20 characters.
QString PrintHeadline(const QString& strHeadline);
// The lines of a multi-line text joined by blanks, at most nMax characters.
QString JoinPrintLines(const QString& strText, int nMax);

struct SMeasurementPrintTexts
{
    QString strHeadline;
    QString strComment;
    QString strAddress;
    QString strDate;
    QString strTime;
};

// One A4 page: frame and head cells, logo, headline, comment, date and time, the diagram picture
// turned upright and the address at the foot. A logo or diagram that cannot be loaded is left
// out. False when the page could not be started.
bool PrintMeasurementPage(QPrinter& printer, const SMeasurementPrintTexts& texts, const QString& strLogoPath,
                          const QString& strDiagramPath);
