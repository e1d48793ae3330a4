/*
 * Draws one A4 measurement page on a printer. PrintMeasurementPage takes the resolution and
 * printable pixels from the printer and has SPrintGeometry::Of work out the margins; positions
 * given in centimetres then go through Point, which needs those margins set. The frame is drawn
 * first, then the texts, whose font must be on the painter before DrawCentred measures them, and
 * last the logo and the diagram.
 */
#include "output/MeasurementPrint.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace
{
// The fonts are point fonts whose size is converted with a screen of this resolution, as the page
// was laid out on one.
constexpr double kLayoutScreenDpi = 96.0;

// Halves go up for negative values too: -2.5 gives -2, so the rounding direction does not change
// at zero.
int Round(float f)
{
    return static_cast<int>(std::floor(f + 0.5f));
}
} // namespace

SPrintGeometry SPrintGeometry::Of(int iResolution, int nPixelsX, int nPixelsY)
{
    SPrintGeometry g;
    g.iResolution = std::max(1, iResolution);
    g.nPixelsX = nPixelsX;
    g.nPixelsY = nPixelsY;
    const float R = static_cast<float>(g.iResolution);
    const float W = static_cast<float>(nPixelsX) * 2.54f / R;
    const float H = static_cast<float>(nPixelsY) * 2.54f / R;
    // Half the difference between sheet and printable width, in pixels; 5.08 is twice the 2.54 cm
    // of an inch. With 600 dpi and 4760 pixels W is about 20.15 cm and dx becomes 100. This takes
    // the margins on opposite sides as equal.
    g.dx = Round((21.0f - W) / 5.08f * R);
    g.dy = Round((29.7f - H) / 5.08f * R);
    return g;
}

QPoint SPrintGeometry::Point(double xCm, double yCm) const
{
    const float R = static_cast<float>(iResolution);
    return {Round(static_cast<float>(xCm) / 2.54f * R) - dx, Round(static_cast<float>(yCm) / 2.54f * R) - dy};
}

QRect SPrintGeometry::LogoRect() const
{
    return QRect(Point(2.65, 1.85), Point(4.85, 4.05));
}

QRect SPrintGeometry::DiagramRect() const
{
    const int X = Point(10.85, 0).x();
    // Half the diagram's width: 1900 pixels at 600 dpi, with a height of 5275. Multiplying before
    // dividing keeps the integer division from losing precision.
    const int h = iResolution * 3800 / 1200;
    const int top = Point(0, 4.45).y();
    return QRect(QPoint(X - h, top), QPoint(X + h, top + iResolution * 5275 / 600));
}

int SPrintGeometry::FontTenths(int iFont) const
{
    switch (iFont)
    {
    case 1:
        return iResolution * 1700 / 600;
    case 2:
        return iResolution;
    default:
        return iResolution * 500 / 600;
    }
}

int SPrintGeometry::FontWeight(int iFont) const
{
    switch (iFont)
    {
    case 1:
        return iResolution * 700 / 600;
    case 2:
        return iResolution * 380 / 600;
    default:
        return iResolution * 315 / 600;
    }
}

QString PrintHeadline(const QString& strHeadline)
{
    QString strText = strHeadline;
    strText.remove(QLatin1Char('\r'));
    strText.remove(QLatin1Char('\n'));
    return strText.left(20);
}

QString JoinPrintLines(const QString& strText, int nMax)
{
    QString strLines = strText;
    // Removed before the split, so a CR LF line end leaves one blank and no stray control
    // character.
    strLines.remove(QLatin1Char('\r'));
    const QString strJoined = strLines.split(QLatin1Char('\n')).join(QLatin1Char(' '));
    return strJoined.isEmpty() ? strJoined : strJoined.left(nMax);
}

namespace
{
QFont PrintFont(const SPrintGeometry& g, int iFont)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    const double dPoints = g.FontTenths(iFont) / 10.0;
    // Set in pixels because FontTenths already contains the printer's resolution, which a point
    // size would bring in a second time. At 600 dpi font 2 has 600 tenths, that is 60 points or 80
    // pixels.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(dPoints * kLayoutScreenDpi / 72.0))));
    // QFont weights run from 1 to 1000; at 1200 dpi the headline's 1400 is held at 1000.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(g.FontWeight(iFont), 1, 1000)));
    return font;
}

// Text centred on x, its top at y.
void DrawCentred(QPainter& painter, const QPoint& pt, const QString& strText)
{
    const QFontMetrics metrics(painter.font());
    const int nWidth = metrics.horizontalAdvance(strText);
    painter.drawText(QRect(pt.x() - nWidth / 2 - 1, pt.y(), nWidth + 2, metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, strText);
}
} // namespace

bool PrintMeasurementPage(QPrinter& printer, const SMeasurementPrintTexts& texts, const QString& strLogoPath,
                          const QString& strDiagramPath)
{
    printer.setDocName(QStringLiteral("Messen"));
    // Puts the painter's origin at the corner of the printable area, which is why Point subtracts
    // dx and dy.
    printer.setFullPage(false);
    const int iResolution = printer.resolution();
    const QRect rcPage = printer.pageLayout().paintRectPixels(iResolution);
    const SPrintGeometry g = SPrintGeometry::Of(iResolution, rcPage.width(), rcPage.height());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QPen pen(Qt::black);
    pen.setWidth(std::max(1, iResolution / 150));
    painter.setPen(pen);
    // Four frame sides, two dividers of the head cells and the line below the head. The text
    // centres used further down follow from these: 10.85 is the middle of 2.5 and 19.2, 17.95 that
    // of 16.7 and 19.2.
    const std::pair<std::pair<double, double>, std::pair<double, double>> aLines[] = {
        {{2.5, 1.7}, {19.2, 1.7}}, {{19.2, 1.7}, {19.2, 27.7}}, {{19.2, 27.7}, {2.5, 27.7}},
        {{2.5, 27.7}, {2.5, 1.7}}, {{5.0, 1.7}, {5.0, 4.2}},    {{16.7, 1.7}, {16.7, 4.2}},
        {{2.5, 4.2}, {19.2, 4.2}}};
    for (const auto& [from, to] : aLines)
        painter.drawLine(g.Point(from.first, from.second), g.Point(to.first, to.second));

    painter.setFont(PrintFont(g, 1));
    DrawCentred(painter, g.Point(10.85, 2.1), PrintHeadline(texts.strHeadline));
    painter.setFont(PrintFont(g, 2));
    DrawCentred(painter, g.Point(10.85, 3.4), JoinPrintLines(texts.strComment, 57));
    DrawCentred(painter, g.Point(10.85, 27.0), JoinPrintLines(texts.strAddress, 82));
    painter.setFont(PrintFont(g, 3));
    DrawCentred(painter, g.Point(17.95, 2.5), texts.strDate.trimmed());
    DrawCentred(painter, g.Point(17.95, 3.2), texts.strTime.trimmed());

    const QImage logo(strLogoPath);
    if (!logo.isNull())
        painter.drawImage(g.LogoRect(), logo);
    const QImage diagram(strDiagramPath);
    // Turned a quarter to the left, then stretched to fill the rectangle whatever the picture's
    // proportions.
    if (!diagram.isNull())
        painter.drawImage(g.DiagramRect(), diagram.transformed(QTransform().rotate(270)));
    return painter.end();
}
