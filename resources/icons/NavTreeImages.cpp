/*
 * Draws the pictures of the navigation tree and menu with QPainter calls, in a 16 x 16 coordinate
 * system that is scaled only at paint time. PainterOf turns an index into a drawing function, Icon
 * puts that function into a CVectorIconEngine and hands the engine to a QIcon, and All repeats
 * this for the whole index range. When Qt needs the icon, the engine moves and scales the painter
 * to the target rectangle and runs the stored function. The small helpers at the top leave their
 * pen and brush set, so each shape drawn after them must choose its own, and later shapes cover
 * earlier ones.
 */
#include "resources/icons/NavTreeImages.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace
{

using Painter = std::function<void(QPainter&)>;

const QColor kOutline(60, 60, 70);

// The back with its tab is drawn first and the front is laid over it. Open, the front is a slanted
// sheet starting at y 7.5 that reaches x 15.5, past the back's edge at 14.5; closed, it is a plain
// rectangle from y 6.5.
void Folder(QPainter& p, bool bOpen)
{
    p.setPen(QPen(QColor(150, 110, 20), 0.8));
    p.setBrush(QColor(240, 196, 70));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(252, 222, 120));
    if (bOpen)
    {
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13, 13.5);
        front.closeSubpath();
        p.drawPath(front);
    }
    else
    {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

// Gives the flags a common frame: the callback paints the field and may run over its edges,
// because the clip cuts it to r.
void Flag(QPainter& p, const std::function<void(QPainter&, const QRectF&)>& fill)
{
    const QRectF r(1, 3.5, 14, 9);
    p.save();
    p.setClipRect(r);
    fill(p, r);
    // Ends the clip before the border is drawn. The 0.6 wide line is centred on the edge of r, so
    // with the clip still on its outer 0.3 would be lost.
    p.restore();
    p.setPen(QPen(kOutline, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// Splits r into equal stripes, left to right if bVertical, else top to bottom. With three colours
// on the 14 x 9 flag, horizontal stripes start at y 3.5, 6.5 and 9.5.
void Stripes(QPainter& p, const QRectF& r, std::initializer_list<QColor> colours, bool bVertical)
{
    const int n = static_cast<int>(colours.size());
    int i = 0;
    p.setPen(Qt::NoPen);
    for (const QColor& c : colours)
    {
        // The extra 0.05 in the stripe size below makes neighbours overlap, so antialiasing shows
        // no seam between them. The last stripe therefore passes the edge of r by 0.05 and relies
        // on the clip set by Flag.
        p.setBrush(c);
        if (bVertical)
            p.drawRect(QRectF(r.left() + r.width() * i / n, r.top(), r.width() / n + 0.05, r.height()));
        else
            p.drawRect(QRectF(r.left(), r.top() + r.height() * i / n, r.width(), r.height() / n + 0.05));
        ++i;
    }
}

// Works in layers, so the order matters: field, diagonals, then the upright cross over them. Each
// red line repeats a wider white one, which leaves a white rim: (3.4 - 2.0) / 2 = 0.7 on both
// sides of the upright cross. The thick diagonals stick out at the corners and need Flag's clip.
void EnglishFlag(QPainter& p, const QRectF& r)
{
    p.fillRect(r, QColor(1, 33, 105));
    p.setPen(QPen(Qt::white, 2.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(QColor(200, 16, 46), 0.9));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(Qt::white, 3.4));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.setPen(QPen(QColor(200, 16, 46), 2.0));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

// A small window: a bar of the main window, coloured by its state.
void BarWindow(QPainter& p, const QColor& title, const QColor& body)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(body);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // The title covers the top 3 units of the body, so the free area for a mark runs from y 5.5 to
    // 13.5. CheckMark and the rectangles passed to Cross stay inside it.
    p.setBrush(title);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
}

void CheckMark(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // BarWindow leaves the title brush set; without this reset drawPath would fill the open tick
    // as a closed triangle.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(4.5, 9.5);
    path.lineTo(7, 12);
    path.lineTo(12, 7);
    p.drawPath(path);
}

void Cross(QPainter& p, const QColor& c, const QRectF& r)
{
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
}

// The white label, x 3.5 to 12.5 and y 8.5 to 14.5, stays empty here; the two save pictures draw
// their own content on it afterwards.
void Floppy(QPainter& p)
{
    p.setPen(QPen(QColor(30, 50, 110), 0.8));
    p.setBrush(QColor(70, 110, 200));
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(230, 235, 245));
    p.drawRect(QRectF(4, 1.5, 7, 4.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 8.5, 9, 6));
}

// The upper right corner is cut off down to y 4.5, so callers start their text lines below it, at
// y 5.5.
void Page(QPainter& p)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10.5, 1.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
}

void Lines(QPainter& p, double x0, double x1, std::initializer_list<double> ys, const QColor& c)
{
    p.setPen(QPen(c, 0.9));
    for (double y : ys)
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// Two Bezier pieces meet at (9.5, 7). The control points on either side, (7, 14) and (11, 3.5),
// lie almost on one line through that point; moving just one of them puts a kink in the curve.
void Curve(QPainter& p, const QColor& c, double dWidth)
{
    p.setPen(QPen(c, dWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(2.5, 11);
    path.cubicTo(5, 2, 7, 14, 9.5, 7);
    path.cubicTo(11, 3.5, 12.5, 5, 14, 4);
    p.drawPath(path);
}

void Circle(QPainter& p, const QColor& fill, const QString& strGlyph)
{
    p.setPen(QPen(fill.darker(140), 0.8));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont font;
    // A pixel size counts in the painter's scaled units, so the glyph grows with the circle. A
    // point size would also depend on the resolution of the paint device.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, strGlyph);
}

// A generic picture for list places that no item shows.
void Plain(QPainter& p)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(QColor(220, 228, 240));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
}

// Only selects the drawing; nothing is painted until the engine calls the result. The lambdas
// capture nothing, so they can be stored and copied beyond this call.
Painter PainterOf(int iIndex)
{
    using namespace NavTreeImages;
    switch (iIndex)
    {
    case IMG_FOLDER_CLOSED:
        return [](QPainter& p) { Folder(p, false); };
    case IMG_FOLDER_OPEN:
        return [](QPainter& p) { Folder(p, true); };
    case IMG_FLAG_GERMAN:
        return [](QPainter& p) {
            Flag(p, [](QPainter& q, const QRectF& r) {
                Stripes(q, r, {QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0)}, false);
            });
        };
    case IMG_FLAG_ENGLISH:
        return [](QPainter& p) { Flag(p, EnglishFlag); };
    case IMG_FLAG_FRENCH:
        return [](QPainter& p) {
            Flag(p, [](QPainter& q, const QRectF& r) {
                Stripes(q, r, {QColor(0, 85, 164), QColor(255, 255, 255), QColor(239, 65, 53)}, true);
            });
        };
    case IMG_BAR_SHOWN:
        return [](QPainter& p) {
            BarWindow(p, QColor(60, 110, 200), Qt::white);
            CheckMark(p, QColor(20, 140, 40));
        };
    case IMG_BAR_HIDDEN:
        return [](QPainter& p) { BarWindow(p, QColor(150, 170, 200), QColor(245, 245, 245)); };
    // This state and the next two share the same grey window and differ only in the mark: none, a
    // grey cross or a red cross.
    case IMG_BAR_TOGGLE:
        return [](QPainter& p) { BarWindow(p, QColor(170, 170, 170), QColor(225, 225, 225)); };
    case IMG_BAR_NOT_IN_USE:
        return [](QPainter& p) {
            BarWindow(p, QColor(170, 170, 170), QColor(225, 225, 225));
            Cross(p, QColor(150, 150, 150), QRectF(5, 7.5, 6, 4.5));
        };
    case IMG_BAR_UNKNOWN:
        return [](QPainter& p) {
            BarWindow(p, QColor(170, 170, 170), QColor(225, 225, 225));
            Cross(p, QColor(200, 40, 40), QRectF(5, 7.5, 6, 4.5));
        };
    case IMG_SAVE_VALUES:
        return [](QPainter& p) {
            Floppy(p);
            Lines(p, 5, 11, {10.5, 12.5}, QColor(60, 60, 60));
        };
    case IMG_SAVE_DIAGRAM:
        return [](QPainter& p) {
            Floppy(p);
            p.setPen(QPen(QColor(200, 30, 30), 1.0));
            p.drawPolyline(QPolygonF({QPointF(4.5, 13.5), QPointF(6.5, 10), QPointF(8.5, 12), QPointF(11.5, 9.5)}));
        };
    case IMG_PRINT:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 0.8));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(160, 165, 175));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.2, 1.2);
            p.setBrush(Qt::white);
            // The lower sheet comes after the printer body so that it covers the body from y 10.5
            // to 12.5 and seems to come out of it.
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 180, 60));
            p.drawEllipse(QRectF(11.5, 8, 1.6, 1.6));
        };
    case IMG_EXIT:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 0.8));
            p.setBrush(QColor(170, 120, 70));
            p.drawRect(QRectF(2.5, 1.5, 7, 13));
            p.setPen(QPen(QColor(200, 30, 30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(7, 8), QPointF(14, 8));
            p.drawPolyline(QPolygonF({QPointF(11.5, 5.5), QPointF(14, 8), QPointF(11.5, 10.5)}));
        };
    case IMG_MODE_CONNECTION:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 0.8));
            p.setBrush(QColor(90, 90, 100));
            p.drawRoundedRect(QRectF(1.5, 5.5, 6, 5), 1, 1);
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(7.5, 6.5, 2, 1));
            p.drawRect(QRectF(7.5, 8.5, 2, 1));
            p.setPen(QPen(QColor(40, 120, 220), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10.5, 8), QPointF(14.5, 8));
            p.setPen(QPen(QColor(90, 90, 100), 1.4));
            p.drawLine(QPointF(1.5, 8), QPointF(0.5, 8));
        };
    case IMG_MODE_INFORMATION:
        return [](QPainter& p) {
            Page(p);
            Lines(p, 5.5, 11.5, {5.5, 7.5, 9.5, 11.5}, QColor(40, 100, 200));
        };
    case IMG_MODE_MEASURE_CONFIG:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 1.0));
            for (double y : {4.0, 8.0, 12.0})
                p.drawLine(QPointF(2, y), QPointF(14, y));
            p.setBrush(QColor(240, 150, 40));
            p.drawRect(QRectF(4, 2.5, 2.5, 3));
            p.drawRect(QRectF(9.5, 6.5, 2.5, 3));
            p.drawRect(QRectF(6, 10.5, 2.5, 3));
        };
    case IMG_MODE_DOCUMENTATION:
        return [](QPainter& p) {
            Page(p);
            Lines(p, 5.5, 11.5, {5.5, 7.5, 9.5, 11.5}, QColor(110, 110, 110));
        };
    case IMG_MODE_CALIBRATION:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 0.8));
            p.setBrush(QColor(230, 230, 235));
            // Qt counts these angles in sixteenths of a degree, from 3 o'clock counter-clockwise,
            // so this is the upper half of a circle of radius 6.5 around (8, 10). The rectangle
            // reaches down to y 16.5, but nothing is drawn below the flat edge at y 10.
            p.drawChord(QRectF(1.5, 3.5, 13, 13), 0, 180 * 16);
            p.setPen(QPen(kOutline, 0.7));
            // Gives five ticks, at 20, 55, 90, 125 and 160 degrees.
            for (int a = 20; a <= 160; a += 35)
            {
                // fromPolar takes whole degrees and starts at the origin, hence the shift to the
                // dial's centre. At 90 degrees the tick runs from (8, 5) to (8, 3.5).
                QLineF tick = QLineF::fromPolar(6.5, a).translated(8, 10);
                QLineF inner = QLineF::fromPolar(5.0, a).translated(8, 10);
                p.drawLine(inner.p2(), tick.p2());
            }
            p.setPen(QPen(QColor(200, 30, 30), 1.3, Qt::SolidLine, Qt::RoundCap));
            // The needle ends where the second tick begins: same angle of 55 degrees, same inner
            // radius of 5.
            p.drawLine(QPointF(8, 10), QLineF::fromPolar(5.0, 55).translated(8, 10).p2());
        };
    case IMG_MODE_MEASURE_DIAGRAM:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 0.8));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            Curve(p, QColor(210, 40, 40), 1.3);
        };
    case IMG_MODE_DIAGNOSTIC:
        return [](QPainter& p) {
            p.setPen(QPen(kOutline, 1.0));
            p.setBrush(QColor(200, 225, 255));
            p.drawEllipse(QRectF(1.5, 1.5, 8.5, 8.5));
            p.setPen(QPen(QColor(90, 70, 50), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 9), QPointF(14, 14));
        };
    case IMG_RESET_VIEWS:
        return [](QPainter& p) {
            p.setPen(QPen(QColor(30, 130, 60), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Starts at 60 degrees and turns 280 counter-clockwise to 340, leaving a gap of 80
            // degrees at the right. The arrow head below sits on the start of the arc, near (10.8,
            // 3.2), and points into the gap.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 130, 60));
            p.drawPolygon(QPolygonF({QPointF(9.5, 0.5), QPointF(13.5, 3.5), QPointF(9, 5.5)}));
        };
    case IMG_INFO:
        return [](QPainter& p) { Circle(p, QColor(40, 110, 210), QStringLiteral("i")); };
    case IMG_NOTE:
        return [](QPainter& p) { Circle(p, QColor(230, 160, 20), QStringLiteral("!")); };
    // Catches the indices inside the range that have no name in EImage, such as 2, 5 and 6. A new
    // enum value without a case here gets this picture too.
    default:
        return Plain;
    }
}

// Paints one picture at any size: the 16 x 16 design scaled into the target rectangle.
class CVectorIconEngine : public QIconEngine
{
public:
    explicit CVectorIconEngine(Painter painter) : m_painter(std::move(painter)) {}

    // The painter may belong to a caller, so save and restore keep the scale, opacity, pen and
    // brush changes from leaking out.
    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        pPainter->save();
        pPainter->setRenderHint(QPainter::Antialiasing, true);
        pPainter->setRenderHint(QPainter::TextAntialiasing, true);
        const double dSide = std::min(rect.width(), rect.height());
        // Centres the square picture in the rectangle. For 32 x 20 at the origin the side is 20,
        // the shift (6, 0) and the scale 1.25. The shift must come before the scale, or it would
        // be scaled as well.
        pPainter->translate(rect.x() + (rect.width() - dSide) / 2.0, rect.y() + (rect.height() - dSide) / 2.0);
        pPainter->scale(dSide / 16.0, dSide / 16.0);
        // Disabled is the only mode that changes the look; the other modes and the on/off state
        // paint the same picture.
        if (mode == QIcon::Disabled)
            pPainter->setOpacity(0.4);
        m_painter(*pPainter);
        pPainter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The icon asks for the pixels the screen needs (its size already holds the pixel ratio).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal dScale) override
    {
        const QSize device = size;
        QPixmap pixmap(device);
        // A new pixmap has undefined content, and the drawings leave parts of the square
        // unpainted.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and returned.
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), device), mode, state);
        }
        // Set only after painting, because a painter on a pixmap with ratio 2 would work in
        // logical units and draw a 32 pixel picture twice too large. The result keeps its 32
        // pixels and reports a logical size of 16.
        pixmap.setDevicePixelRatio(dScale);
        return pixmap;
    }

    // Returns a new engine with its own copy of the drawing function; the caller takes ownership.
    QIconEngine* clone() const override { return new CVectorIconEngine(m_painter); }

private:
    // Must hold a callable, since calling an empty std::function throws. PainterOf ensures this by
    // returning a drawing for every index.
    Painter m_painter;
};

} // namespace

namespace NavTreeImages
{

QIcon Icon(int iIndex)
{
    // Rejects -1 or 36 here, because PainterOf would answer them with the plain picture instead of
    // a null icon.
    if (iIndex < 0 || iIndex >= kImageCount)
        return QIcon();
    return QIcon(new CVectorIconEngine(PainterOf(iIndex))); // the icon owns its engine
}

// The position in the vector equals the image index. Unnamed indices get the plain picture and are
// not skipped, as that would shift all later ones.
std::vector<QIcon> All()
{
    std::vector<QIcon> icons;
    icons.reserve(kImageCount);
    for (int i = 0; i < kImageCount; ++i)
        icons.push_back(Icon(i));
    return icons;
}

} // namespace NavTreeImages
