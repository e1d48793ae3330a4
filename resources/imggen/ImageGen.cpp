// Draws the program's own pictures (the logo and the state icons) into PNG files. The PNGs are
// kept in resources/images/ and compiled into the program; run this only to change them:
//   cmake --build --preset debug --target tq7imggen
//   QT_QPA_PLATFORM=offscreen build/debug/resources/tq7imggen resources/images
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace
{

bool Save(const QImage& image, const QDir& dir, const char* pszName)
{
    const QString strPath = dir.filePath(QString::fromLatin1(pszName));
    if (!image.save(strPath, "PNG"))
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strPath));
        return false;
    }
    return true;
}

// The logo: a square badge with a torque shaft seen end-on (a disc with a turning arrow) above
// the product name. 161 pixels is the logo width the start page scales from.
QImage DrawLogo()
{
    const int n = 161;
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor navy(20, 48, 110);
    const QColor steel(70, 110, 180);
    p.setPen(QPen(navy, 4));
    p.setBrush(QColor(250, 252, 255));
    p.drawRoundedRect(QRectF(3, 3, n - 6, n - 6), 22, 22);

    // The shaft: hub and rim.
    const QPointF centre(n / 2.0, 64);
    p.setPen(Qt::NoPen);
    QRadialGradient rim(centre, 40, centre - QPointF(12, 12));
    rim.setColorAt(0, QColor(200, 215, 240));
    rim.setColorAt(1, steel);
    p.setBrush(rim);
    p.drawEllipse(centre, 38, 38);
    p.setBrush(navy);
    p.drawEllipse(centre, 12, 12);
    p.setBrush(QColor(250, 252, 255));
    p.drawEllipse(centre, 4, 4);

    // The turning arrow around the shaft: the torque.
    p.setPen(QPen(QColor(215, 60, 40), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(centre.x() - 50, centre.y() - 50, 100, 100);
    p.drawArc(arc, 20 * 16, 250 * 16);
    // Arrow head at the end of the arc (angle 270 degrees, counter-clockwise from 3 o'clock).
    const double a = (20.0 + 250.0) * M_PI / 180.0;
    const QPointF tip(centre.x() + 50 * std::cos(a), centre.y() - 50 * std::sin(a));
    QPainterPath head;
    head.moveTo(tip + QPointF(12, 0));
    head.lineTo(tip + QPointF(-4, -10));
    head.lineTo(tip + QPointF(-4, 10));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(215, 60, 40));
    p.drawPath(head);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(34);
    p.setFont(font);
    p.setPen(navy);
    p.drawText(QRectF(0, 112, n, 40), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("TQ7"));
    p.end();
    return image;
}

// A round lamp of the state buttons, lit in the given colour.
QImage DrawLed(const QColor& colour, int n)
{
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(n / 2.0, n / 2.0);
    const double r = n / 2.0 - 1.0;
    QRadialGradient glow(centre, r, centre - QPointF(r / 3, r / 3));
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(0.6, colour);
    glow.setColorAt(1, colour.darker(160));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(glow);
    p.drawEllipse(centre, r, r);
    p.end();
    return image;
}

// The busy lamp: an orange lamp with an hourglass.
QImage DrawBusyLed(int n)
{
    QImage image = DrawLed(QColor(240, 150, 20), n);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 30, 10), 1.2));
    const double m = n / 2.0;
    const double d = n * 0.22;
    QPainterPath glass;
    glass.moveTo(m - d, m - d * 1.3);
    glass.lineTo(m + d, m - d * 1.3);
    glass.lineTo(m - d, m + d * 1.3);
    glass.lineTo(m + d, m + d * 1.3);
    glass.closeSubpath();
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool bOk = Save(DrawLogo(), dir, "logo.png");
    bOk = Save(DrawLed(QColor(150, 150, 150), 16), dir, "led_off.png") && bOk;
    bOk = Save(DrawLed(QColor(240, 200, 20), 16), dir, "led_yellow.png") && bOk;
    bOk = Save(DrawLed(QColor(30, 180, 40), 16), dir, "led_green.png") && bOk;
    bOk = Save(DrawLed(QColor(220, 30, 30), 16), dir, "led_red.png") && bOk;
    bOk = Save(DrawLed(QColor(40, 110, 230), 16), dir, "led_blue.png") && bOk;
    bOk = Save(DrawBusyLed(16), dir, "led_busy.png") && bOk;
    return bOk ? 0 : 1;
}
