/*
 * Carries out the chart's drawing calls on a QPainter. The public operations take chart
 * coordinates, scale them when the context is marked as printing, and pass device units to the
 * virtual Dev operations. Pen, brush, font, colours and modes are kept in the context itself, and
 * a Dev operation puts those it needs on the painter just before it draws. The print scale is
 * computed at its first use and then kept until ComputePrintScale is called again. Fonts and text
 * widths go through caches, because measuring and drawing ask for the same ones repeatedly.
 */
#include "chart/DCEx.h"

#include "chart/ThinLineWalk.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegion>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Cell height (ascent + descent) per pixel of font size, per face and weight; measured once.
double CellHeightRatio(const QFont& font)
{
    static std::map<std::pair<QString, int>, double> cache;
    const auto key = std::make_pair(font.family(), static_cast<int>(font.weight()));
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    QFont probe(font);
    // The ratio is read at 100 pixels, where rounding of the metrics weighs little, and is then
    // used for other sizes. An ascent of 91 and a descent of 21 give 1.12.
    probe.setPixelSize(100);
    const QFontMetricsF metrics(probe);
    double dRatio = (metrics.ascent() + metrics.descent()) / 100.0;
    // Written as a negated comparison so that a NaN is caught too. MakeQFont divides by the ratio,
    // so an unusable one becomes 1, which takes the cell height as the font size.
    if (!(dRatio > 0.1) || !std::isfinite(dRatio))
        dRatio = 1.0;
    cache.emplace(key, dRatio);
    return dRatio;
}

QRect ToQRect(const SRect& rc)
{
    // Built from the size because right and bottom lie just outside an SRect, whereas QRect's own
    // right and bottom lie inside.
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

// The outline of a rectangle covers left..right-1 and top..bottom-1.
QRect OutlineRect(const SRect& rc)
{
    // QPainter's one-pixel outline reaches one pixel past the QRect's width. For left 10 and right
    // 20 the width is 9 and the outline covers columns 10 to 19.
    return QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1);
}

QList<qreal> DashPattern(EPenStyle eStyle)
{
    // QPen counts dash lengths in pen widths. ApplyPen uses this only for pens one pixel wide, so
    // the pixel lengths carry over unchanged.
    const std::vector<int> anLengths = StyledPenPattern(eStyle);
    return QList<qreal>(anLengths.begin(), anLengths.end());
}

QPainter::CompositionMode CompositionOf(ERop2 eRop)
{
    // Both XOR modes undo themselves when the same thing is drawn twice: a channel of 0xF0 over
    // 0x3C gives 0xCC, and 0xF0 over that gives 0x3C again. Not ignores the pen's colour. Anything
    // else, including CopyPen, paints plainly.
    switch (eRop)
    {
    case ERop2::XorPen:
        return QPainter::RasterOp_SourceXorDestination;
    case ERop2::NotXorPen:
        return QPainter::RasterOp_NotSourceXorDestination;
    case ERop2::Not:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The lines of a text as DrawTextEx lays them out.
QStringList TextLines(const QString& strText, bool bSingleLine)
{
    // Carriage returns go first, so "a\r\nb" becomes two lines, or "a b" as a single line. An
    // empty text still yields one empty line and therefore has the height of a line.
    QString str = strText;
    str.remove(QLatin1Char('\r'));
    if (bSingleLine)
        return {str.replace(QLatin1Char('\n'), QLatin1Char(' '))};
    return str.split(QLatin1Char('\n'));
}

} // namespace

std::vector<int> StyledPenPattern(EPenStyle eStyle)
{
    // Lengths alternate between drawn and blank and come in even numbers, as a QPen dash pattern
    // requires. Dash, DashDot and DashDotDot repeat after 24 pixels, Dot after 6.
    switch (eStyle)
    {
    case EPenStyle::Dash:
        return {18, 6};
    case EPenStyle::Dot:
        return {3, 3};
    case EPenStyle::DashDot:
        return {9, 6, 3, 6};
    case EPenStyle::DashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

CDCEx::CDCEx(QPainter* pPainter)
{
    Attach(pPainter);
}

CDCEx::~CDCEx() = default;

void CDCEx::Attach(QPainter* pPainter)
{
    // Only the pointer changes: the drawing state and the scale factors stay. After a move to a
    // target of another resolution, ComputePrintScale has to be called, because EnsureScale leaves
    // valid factors alone.
    m_pPainter = pPainter;
}

QPainter* CDCEx::Detach()
{
    QPainter* pPainter = m_pPainter;
    m_pPainter = nullptr;
    return pPainter;
}

QPaintDevice* CDCEx::GetDevice() const
{
    return m_pPainter ? m_pPainter->device() : nullptr;
}

bool CDCEx::IsRasterTarget() const
{
    // A painter that is not active has no paint engine, so the engine is tested before its type is
    // asked for.
    return m_pPainter && m_pPainter->paintEngine() &&
           m_pPainter->paintEngine()->type() == QPaintEngine::Raster;
}

SDeviceCaps CDCEx::ScreenCaps()
{
    // Without a primary screen the defaults of SDeviceCaps stand: 96 dots per inch and more than 8
    // bits per pixel.
    SDeviceCaps caps;
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
    {
        caps.dLogPixelsX = pScreen->logicalDotsPerInchX();
        caps.dLogPixelsY = pScreen->logicalDotsPerInchY();
        caps.nNumColors = pScreen->depth() <= 8 ? 1 << pScreen->depth() : -1;
    }
    return caps;
}

SDeviceCaps CDCEx::DeviceCapsOf(const QPaintDevice* pDevice)
{
    SDeviceCaps caps;
    // With no device the screen stands in, so comparing it with the screen gives a factor of 1
    // both ways.
    if (!pDevice)
        return ScreenCaps();
    caps.dLogPixelsX = pDevice->logicalDpiX();
    caps.dLogPixelsY = pDevice->logicalDpiY();
    const int nDepth = pDevice->depth();
    // A depth of 1 gives 2 colours and a depth of 8 gives 256, which is just too many to count as
    // mono. An unknown depth of 0 counts as full colour.
    caps.nNumColors = nDepth > 0 && nDepth <= 8 ? 1 << nDepth : -1;
    if (const auto* pPrinter = dynamic_cast<const QPrinter*>(pDevice))
    {
        // Two colours are reported for a greyscale printer whatever its depth, which makes
        // ComputePrintScale set m_bMono.
        if (pPrinter->colorMode() == QPrinter::GrayScale)
            caps.nNumColors = 2;
    }
    return caps;
}

SDeviceCaps CDCEx::GetDeviceCaps() const
{
    return DeviceCapsOf(GetDevice());
}

void CDCEx::ComputePrintScale()
{
    ComputePrintScale(ScreenCaps(), GetDeviceCaps());
}

void CDCEx::ComputePrintScale(const SDeviceCaps& screen, const SDeviceCaps& target)
{
    // The factor is the larger resolution over the smaller, so it is never below 1. A resolution
    // that is missing or not a number leaves that direction unscaled.
    auto factor = [](double dScreen, double dTarget)
    {
        if (!(dScreen > 0.0) || !(dTarget > 0.0) || !std::isfinite(dScreen) || !std::isfinite(dTarget))
            return 1.0;
        // A screen of 96 and a printer of 600 dots per inch give 6.25.
        const double dFactor = std::max(dScreen, dTarget) / std::min(dScreen, dTarget);
        return dFactor < 1e-10 || !std::isfinite(dFactor) ? 1.0 : dFactor;
    };
    m_fScaleX = static_cast<float>(factor(screen.dLogPixelsX, target.dLogPixelsX));
    m_fScaleY = static_cast<float>(factor(screen.dLogPixelsY, target.dLogPixelsY));
    // Devices with more than 8 bits per pixel report -1, which as an unsigned count is large.
    m_bMono = static_cast<unsigned>(target.nNumColors) <= 255u;
    // Set for given capabilities as well, so a later EnsureScale does not replace them with
    // measured ones.
    m_bScaleValid = true;
}

void CDCEx::EnsureScale()
{
    // ScaleX and ScaleY read the factors without checking them, so ScalePoint and ScaleRect come
    // through here first.
    if (!m_bScaleValid)
        ComputePrintScale();
}

int CDCEx::ScaleX(int x) const
{
    // Truncation is towards zero: with a factor of 6.25, 101 becomes 631 and -101 becomes -631.
    return static_cast<int>(std::trunc(x * static_cast<double>(m_fScaleX)));
}
int CDCEx::ScaleY(int y) const
{
    return static_cast<int>(std::trunc(y * static_cast<double>(m_fScaleY)));
}

QPoint CDCEx::ScalePoint(const QPoint& pt)
{
    EnsureScale();
    return QPoint(ScaleX(pt.x()), ScaleY(pt.y()));
}

SRect CDCEx::ScaleRect(const SRect& rc)
{
    EnsureScale();
    // The edges are scaled, not the size, so rectangles that share an edge still share it. With a
    // factor of 1.5, 1..3 and 3..5 become 1..4 and 4..7.
    return SRect{ScaleX(rc.left), ScaleY(rc.top), ScaleX(rc.right), ScaleY(rc.bottom)};
}

QPoint CDCEx::MoveTo(int x, int y)
{
    // The position is kept and returned in device units. When printing, the returned point must
    // not be passed back to MoveTo, which would scale it a second time.
    const QPoint ptOld = m_ptCurrent;
    m_ptCurrent = m_bPrinting ? ScalePoint(QPoint(x, y)) : QPoint(x, y);
    return ptOld;
}

void CDCEx::LineTo(int x, int y)
{
    // Only the new end needs scaling, since the current position is already in device units. The
    // position moves on even when DevLine draws nothing, as with a null pen.
    const QPoint pt = m_bPrinting ? ScalePoint(QPoint(x, y)) : QPoint(x, y);
    DevLine(m_ptCurrent, pt);
    m_ptCurrent = pt;
}

void CDCEx::Polyline(const QPoint* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return;
    if (!m_bPrinting)
    {
        DevPolyline(pPoints, nCount);
        return;
    }
    // The caller's points are const, so scaling works on a copy; without printing they are passed
    // on uncopied.
    std::vector<QPoint> points(pPoints, pPoints + nCount);
    for (QPoint& pt : points)
        pt = ScalePoint(pt);
    DevPolyline(points.data(), nCount);
}

void CDCEx::Rectangle(int left, int top, int right, int bottom)
{
    const SRect rc{left, top, right, bottom};
    DevRectangle(m_bPrinting ? ScaleRect(rc) : rc);
}

void CDCEx::Ellipse(int left, int top, int right, int bottom)
{
    const SRect rc{left, top, right, bottom};
    DevEllipse(m_bPrinting ? ScaleRect(rc) : rc);
}

void CDCEx::Polygon(const QPoint* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return;
    std::vector<QPoint> points(pPoints, pPoints + nCount);
    if (m_bPrinting)
    {
        for (QPoint& pt : points)
            pt = ScalePoint(pt);
    }
    DevPolygon(points);
}

void CDCEx::FillRect(const SRect& rc, const SBrush& brush)
{
    if (brush.bNull)
        return;
    DevFillRect(m_bPrinting ? ScaleRect(rc) : rc, brush.crColor);
}

void CDCEx::FillSolidRect(int x, int y, int cx, int cy, COLORREF cr)
{
    FillSolidRect(SRect::FromSize(x, y, cx, cy), cr);
}

void CDCEx::FillSolidRect(const SRect& rc, COLORREF cr)
{
    DevFillRect(m_bPrinting ? ScaleRect(rc) : rc, cr);
}

void CDCEx::DrawFocusRect(const SRect& rc)
{
    DevFocusRect(m_bPrinting ? ScaleRect(rc) : rc);
}

int CDCEx::DrawTextEx(const QString& strText, SRect& rc, unsigned nFormat)
{
    if (!m_bPrinting)
        return DevDrawText(strText, rc, nFormat);
    if (nFormat & DT_CALCRECT)
    {
        // The measured rectangle goes back to the caller in device units.
        rc = ScaleRect(rc);
        return DevDrawText(strText, rc, nFormat);
    }
    // A copy is scaled, so the caller's rectangle stays in chart units and can be used for the
    // next call.
    SRect rcScaled = ScaleRect(rc);
    return DevDrawText(strText, rcScaled, nFormat);
}

void CDCEx::TextOut(int x, int y, const QString& strText)
{
    const QPoint pt = m_bPrinting ? ScalePoint(QPoint(x, y)) : QPoint(x, y);
    DevTextOut(pt, strText);
}

namespace
{
QFont MakeQFont(const SLogFont& font);

// The width of a text in a font on a target of a resolution, measured once: the chart measures
// and draws the same few texts (tick labels, titles) at every paint, and measuring lays each out
// anew. Per thread, as Qt's font engines are.
int TextWidth(const QFontMetrics& metrics, const SLogFont& font, const QPaintDevice* pDevice,
              const QString& strText)
{
    // The resolution belongs to the key because the same font and text have different widths on a
    // screen and on a printer.
    struct SKey
    {
        SLogFont font;
        int nDpiX = 0;
        int nDpiY = 0;
        QString strText;
        bool operator==(const SKey&) const = default;
    };
    struct SHash
    {
        std::size_t operator()(const SKey& key) const
        {
            // Fields left out here, such as italic, only cause collisions; the comparison of whole
            // keys tells the entries apart.
            return qHash(key.strText) ^ (qHash(key.font.strFaceName) * 31u) ^
                   static_cast<std::size_t>(key.font.nHeight * 131 + key.font.nWeight * 7 +
                                            key.font.nWidth * 17 + key.nDpiX * 1009 + key.nDpiY * 2003);
        }
    };
    thread_local std::unordered_map<SKey, int, SHash> widths;
    SKey key{font, pDevice ? pDevice->logicalDpiX() : 0, pDevice ? pDevice->logicalDpiY() : 0, strText};
    const auto it = widths.find(key);
    if (it != widths.end())
        return it->second;
    // Bounded: a chart shows a few dozen texts; changing ones (a cursor's value) come and go.
    if (widths.size() >= 4096)
        widths.clear();
    // Measured before the key is moved into the map, after which the key must not be read.
    const int nWidth = metrics.horizontalAdvance(strText);
    widths.emplace(std::move(key), nWidth);
    return nWidth;
}
} // namespace

QFont CDCEx::ToQFont(const SLogFont& font)
{
    // Made once per description: a fresh font looks its engine up again at every use.
    thread_local std::vector<std::pair<SLogFont, QFont>> fonts;
    // A linear search suffices for at most 32 entries. The escapement is part of the comparison,
    // so a font turned by another angle gets its own entry although the QFont itself is not
    // turned; DevTextOut turns the painter instead.
    for (const auto& [description, qfont] : fonts)
        if (description == font)
            return qfont;
    // The front entry is the one added first, so the oldest description makes room.
    if (fonts.size() >= 32)
        fonts.erase(fonts.begin());
    fonts.emplace_back(font, MakeQFont(font));
    return fonts.back().second;
}

namespace
{
QFont MakeQFont(const SLogFont& font)
{
    QFont qfont(font.strFaceName.isEmpty() ? QStringLiteral("Arial") : font.strFaceName);
    // A weight of 0 or less means normal, 400; others are held within 1 to 1000, the range QFont
    // accepts.
    const int nWeight = font.nWeight <= 0 ? 400 : std::clamp(font.nWeight, 1, 1000);
    qfont.setWeight(static_cast<QFont::Weight>(nWeight));
    qfont.setItalic(font.bItalic);
    qfont.setUnderline(font.bUnderline);
    qfont.setStrikeOut(font.bStrikeOut);
    // Stays at 12 for a height of 0. A positive cell height is divided by the face's ratio: 13
    // with a ratio of 1.12 gives 11.6, hence 12 pixels. The weight must be set before this, as the
    // ratio is looked up by it.
    int nPixels = 12;
    if (font.nHeight > 0)
        nPixels = std::max(1, static_cast<int>(std::lround(font.nHeight / CellHeightRatio(qfont))));
    else if (font.nHeight < 0)
        nPixels = -font.nHeight;
    qfont.setPixelSize(nPixels);
    if (font.nWidth > 0)
    {
        // Measured after the pixel size is set and before any stretch, so the average is the
        // natural width. A wanted width of 9 against an average of 6 gives a stretch of 150
        // percent.
        const QFontMetricsF metrics(qfont);
        const double dAverage = metrics.averageCharWidth();
        if (dAverage > 0.0)
            qfont.setStretch(
                std::clamp(static_cast<int>(std::lround(100.0 * font.nWidth / dAverage)), 1, 4000));
    }
    return qfont;
}
} // namespace

QSize CDCEx::GetTextExtent(const QString& strText) const
{
    const QFont qfont = ToQFont(m_font);
    const QFontMetrics metrics = GetDevice() ? QFontMetrics(qfont, GetDevice()) : QFontMetrics(qfont);
    // Line breaks are not interpreted here: the height is that of one line whatever the text
    // holds.
    return QSize(TextWidth(metrics, m_font, GetDevice(), strText), metrics.height());
}

int CDCEx::GetLineHeight() const
{
    const QFont qfont = ToQFont(m_font);
    return (GetDevice() ? QFontMetrics(qfont, GetDevice()) : QFontMetrics(qfont)).height();
}

int CDCEx::GetAscent() const
{
    const QFont qfont = ToQFont(m_font);
    return (GetDevice() ? QFontMetrics(qfont, GetDevice()) : QFontMetrics(qfont)).ascent();
}

COLORREF CDCEx::SetTextColor(COLORREF cr)
{
    // Like the setters and selectors below, this changes only the context and returns the old
    // value for putting back; the painter learns of it at the next drawing operation.
    return std::exchange(m_crText, cr);
}
COLORREF CDCEx::SetBkColor(COLORREF cr)
{
    return std::exchange(m_crBk, cr);
}
EBkMode CDCEx::SetBkMode(EBkMode eMode)
{
    return std::exchange(m_eBkMode, eMode);
}
ERop2 CDCEx::SetROP2(ERop2 eRop)
{
    return std::exchange(m_eRop, eRop);
}
SPen CDCEx::SelectPen(const SPen& pen)
{
    return std::exchange(m_pen, pen);
}
SBrush CDCEx::SelectBrush(const SBrush& brush)
{
    return std::exchange(m_brush, brush);
}
SLogFont CDCEx::SelectFont(const SLogFont& font)
{
    return std::exchange(m_font, font);
}

void CDCEx::SetClipRect(const SRect& rc)
{
    if (!m_pPainter)
        return;
    // Replaces the painter's previous clip instead of narrowing it. To return to an earlier clip,
    // enclose the change in SaveDC and RestoreDC.
    m_pPainter->setClipRect(ToQRect(m_bPrinting ? ScaleRect(rc) : rc));
}

void CDCEx::RemoveClip()
{
    if (m_pPainter)
        m_pPainter->setClipping(false);
}

CDCEx::SDrawingState CDCEx::GetDrawingState() const
{
    // Values are matched by position, so the order must follow the declaration of SDrawingState;
    // swapping the two colours would still compile.
    return SDrawingState{m_ptCurrent, m_crText, m_crBk, m_eBkMode, m_eRop, m_pen, m_brush, m_font};
}

void CDCEx::SetDrawingState(const SDrawingState& state)
{
    m_ptCurrent = state.ptCurrent;
    m_crText = state.crText;
    m_crBk = state.crBk;
    m_eBkMode = state.eBkMode;
    m_eRop = state.eRop;
    m_pen = state.pen;
    m_brush = state.brush;
    m_font = state.font;
}

void CDCEx::SaveDC()
{
    // The context's stack and the painter's grow together, so the same painter should stay
    // attached until the matching RestoreDC. The printing flag and the scale factors are not
    // saved.
    m_aSaved.push_back(GetDrawingState());
    if (m_pPainter)
        m_pPainter->save();
}

void CDCEx::RestoreDC()
{
    // A call without a matching SaveDC does nothing, which also keeps the painter's restore calls
    // balanced with its saves.
    if (m_aSaved.empty())
        return;
    SetDrawingState(m_aSaved.back());
    m_aSaved.pop_back();
    if (m_pPainter)
        m_pPainter->restore();
}

// Uses the painter unchecked, as ApplyPen and ApplyBrush do; the Dev operations test it first.
// They also set the plain mode again afterwards, so that a raster operation does not affect later
// painting.
void CDCEx::ApplyRop() const
{
    // Raster operations combine pixels; a printer has none to combine with and draws plainly.
    m_pPainter->setCompositionMode(IsRasterTarget() ? CompositionOf(m_eRop)
                                                    : QPainter::CompositionMode_SourceOver);
}

void CDCEx::ApplyPen(bool bForOutline) const
{
    if (m_pen.eStyle == EPenStyle::Null)
    {
        m_pPainter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(m_pen.crColor));
    if (m_pen.nWidth <= 1)
    {
        // One pixel wide: the flat cap leaves out a line's end pixel.
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (m_pen.eStyle != EPenStyle::Solid)
            pen.setDashPattern(DashPattern(m_pen.eStyle));
    }
    else
    {
        // Wide pens are drawn solid with round ends whatever their style.
        pen.setWidth(m_pen.nWidth);
        pen.setCapStyle(Qt::RoundCap);
        // Mitred joins keep the corners of rectangles and polygons sharp; the bends of open lines
        // are rounded.
        pen.setJoinStyle(bForOutline ? Qt::MiterJoin : Qt::RoundJoin);
    }
    m_pPainter->setPen(pen);
}

void CDCEx::ApplyBrush() const
{
    // The order follows SBrush::nHatch: 4, for example, picks the cross pattern. Values outside 0
    // to 5, including -1, fall through to a solid brush.
    static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (m_brush.bNull)
        m_pPainter->setBrush(Qt::NoBrush);
    else if (m_brush.nHatch >= 0 && m_brush.nHatch < 6)
        m_pPainter->setBrush(QBrush(ToQColor(m_brush.crColor), kHatches[m_brush.nHatch]));
    else
        m_pPainter->setBrush(ToQColor(m_brush.crColor));
}

bool CDCEx::SetThinLine(const QPoint& from, const QPoint& to)
{
    // A line one pixel wide drawn over a picture of 32-bit pixels is set pixel by pixel as the
    // painter would set it (the grid of every axis is such a line, and the painter's styled
    // lines are slow): with the painter's plain way of combining, no transformation and no clip
    // other than a rectangle.
    // (A line of no length, which the painter draws as one pixel, is left to it.)
    QPaintDevice* pDevice = m_pPainter->device();
    // A false return makes DevLine draw with the painter, so every test must come before the first
    // pixel is set.
    if (from == to || m_pen.nWidth > 1 || m_bPrinting || m_eRop != ERop2::CopyPen || !pDevice ||
        pDevice->devType() != QInternal::Image || !m_pPainter->transform().isIdentity() ||
        m_pPainter->opacity() < 1.0)
        return false;
    // The device type tested above makes this cast valid.
    auto& image = *static_cast<QImage*>(pDevice);
    const QImage::Format eFormat = image.format();
    // Both formats hold a pixel in 32 bits. A picture that shares its pixels with another is
    // refused, since a direct write would either change the other or force a copy.
    if ((eFormat != QImage::Format_RGB32 && eFormat != QImage::Format_ARGB32_Premultiplied) ||
        !image.isDetached())
        return false;
    QRect rcClip = image.rect();
    if (m_pPainter->hasClipping())
    {
        // With the identity transformation required above, the clip's coordinates are the
        // picture's pixels. An empty region passes the count and leaves rcClip empty.
        const QRegion clip = m_pPainter->clipRegion();
        if (clip.rectCount() > 1)
            return false;
        rcClip &= clip.boundingRect();
    }
    const QPoint aTo[1] = {to};
    if (m_eBkMode == EBkMode::Opaque && m_pen.eStyle != EPenStyle::Solid)
    {
        // The gaps show the background colour: a plain line in it first, the dashes over it.
        CThinLineWalk gaps;
        gaps.Reset({}, image.rect(), rcClip);
        gaps.Begin(from);
        gaps.LinesTo(aTo, 1, SThinLineTarget::OnImage(image, ToQColor(m_crBk).rgba()));
    }
    CThinLineWalk line;
    // The walk is local to this call, so the dash pattern begins anew with every line. A solid pen
    // gives an empty pattern.
    line.Reset(StyledPenPattern(m_pen.eStyle), image.rect(), rcClip);
    line.Begin(from);
    line.LinesTo(aTo, 1, SThinLineTarget::OnImage(image, ToQColor(m_pen.crColor).rgba()));
    return true;
}

void CDCEx::DevLine(const QPoint& from, const QPoint& to)
{
    if (!m_pPainter || m_pen.eStyle == EPenStyle::Null)
        return;
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    // Tried before ApplyRop, so that on success there is no composition mode to set back.
    if (SetThinLine(from, to))
        return;
    ApplyRop();
    if (m_pen.nWidth <= 1 && m_pen.eStyle != EPenStyle::Solid && m_eBkMode == EBkMode::Opaque)
    {
        // The gaps of a styled line show the background colour unless the mode is transparent.
        QPen gap(ToQColor(m_crBk));
        gap.setWidth(0);
        gap.setCapStyle(Qt::FlatCap);
        m_pPainter->setPen(gap);
        m_pPainter->drawLine(from, to);
    }
    // The styled pen comes second, so its dashes cover the background line and only the gaps keep
    // the background colour.
    ApplyPen(false);
    m_pPainter->drawLine(from, to);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDCEx::DevPolyline(const QPoint* pPoints, int nCount)
{
    if (!m_pPainter || m_pen.eStyle == EPenStyle::Null)
        return;
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    ApplyRop();
    if (m_pen.nWidth <= 1 && m_pen.eStyle != EPenStyle::Solid && m_eBkMode == EBkMode::Opaque)
    {
        // As in DevLine, the whole run is drawn in the background colour first and the dashes go
        // over it.
        QPen gap(ToQColor(m_crBk));
        gap.setWidth(0);
        gap.setCapStyle(Qt::FlatCap);
        m_pPainter->setPen(gap);
        m_pPainter->drawPolyline(pPoints, nCount);
    }
    ApplyPen(false);
    m_pPainter->drawPolyline(pPoints, nCount);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDCEx::DevRectangle(const SRect& rc)
{
    if (!m_pPainter)
        return;
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    ApplyRop();
    // For left 0 and right 10 the fill covers columns 0 to 8, while with an outline the rectangle
    // reaches column 9.
    if (m_pen.eStyle == EPenStyle::Null)
    {
        // Without an outline the filled area is one pixel smaller on the right and at the bottom.
        if (!m_brush.bNull && rc.Width() > 1 && rc.Height() > 1)
            m_pPainter->fillRect(QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1),
                                 ToQColor(m_brush.crColor));
    }
    else if (rc.Width() > 0 && rc.Height() > 0)
    {
        ApplyPen(true);
        ApplyBrush();
        m_pPainter->drawRect(OutlineRect(rc));
    }
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDCEx::DevEllipse(const SRect& rc)
{
    if (!m_pPainter || rc.Width() <= 0 || rc.Height() <= 0)
        return;
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    ApplyRop();
    // A null pen needs no case of its own here: ApplyPen turns the outline off and the ellipse is
    // only filled.
    ApplyPen(true);
    ApplyBrush();
    m_pPainter->drawEllipse(OutlineRect(rc));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDCEx::DevPolygon(const std::vector<QPoint>& points)
{
    if (!m_pPainter || points.size() < 2)
        return;
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    ApplyRop();
    ApplyPen(true);
    ApplyBrush();
    // The gaps of a hatched fill show the background colour unless the mode is transparent.
    m_pPainter->setBackground(ToQColor(m_crBk));
    m_pPainter->setBackgroundMode(m_eBkMode == EBkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    // The painter closes the shape from the last point to the first. With odd-even filling, an
    // area enclosed twice, such as the middle of a five-pointed star drawn in one stroke, stays
    // empty.
    m_pPainter->drawPolygon(points.data(), static_cast<int>(points.size()), Qt::OddEvenFill);
    // An opaque mode left on would give later text and patterned drawing on this painter a
    // background.
    m_pPainter->setBackgroundMode(Qt::TransparentMode);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDCEx::DevFillRect(const SRect& rc, COLORREF cr)
{
    if (!m_pPainter || rc.Width() <= 0 || rc.Height() <= 0)
        return;
    // Neither the selected brush nor the raster operation counts here: the area simply takes the
    // given colour.
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pPainter->fillRect(ToQRect(rc), ToQColor(cr));
}

void CDCEx::DevFocusRect(const SRect& rc)
{
    if (!m_pPainter || rc.Width() <= 0 || rc.Height() <= 0)
        return;
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    // White combined by XOR inverts what lies below: a channel of 0x30 becomes 0xCF and, drawn
    // again, 0x30. Where pixels cannot be combined, black dots are drawn instead.
    QPen pen(IsRasterTarget() ? QColor(Qt::white) : QColor(Qt::black));
    pen.setWidth(0);
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    m_pPainter->setPen(pen);
    m_pPainter->setBrush(Qt::NoBrush);
    // Drawn twice, the inverted dots vanish again: that is how a focus frame is taken away.
    m_pPainter->setCompositionMode(IsRasterTarget() ? QPainter::RasterOp_SourceXorDestination
                                                    : QPainter::CompositionMode_SourceOver);
    m_pPainter->drawRect(OutlineRect(rc));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

int CDCEx::DevDrawText(const QString& strText, SRect& rc, unsigned nFormat)
{
    const QFont qfont = ToQFont(m_font);
    const QFontMetrics metrics = GetDevice() ? QFontMetrics(qfont, GetDevice()) : QFontMetrics(qfont);
    const bool bSingleLine = (nFormat & DT_SINGLELINE) != 0;
    const QStringList lines = TextLines(strText, bSingleLine);
    const int nLineHeight = metrics.height();
    int nWidth = 0;
    for (const QString& line : lines)
        nWidth = std::max(nWidth, TextWidth(metrics, m_font, GetDevice(), line));
    const int nHeight = nLineHeight * static_cast<int>(lines.size());

    // Measuring comes before the painter test, so it also works with no painter attached. Left and
    // top stay; only right and bottom are set.
    if (nFormat & DT_CALCRECT)
    {
        rc.right = rc.left + nWidth;
        rc.bottom = rc.top + nHeight;
        return nHeight;
    }
    if (!m_pPainter)
        return nHeight;

    // Vertical placement applies to single lines only; several lines start at the top. With top
    // 10, height 30 and a line height of 14, centring gives 18. Centring wins if both flags are
    // set.
    int y = rc.top;
    if (bSingleLine && (nFormat & DT_VCENTER))
        y = rc.top + (rc.Height() - nLineHeight) / 2;
    else if (bSingleLine && (nFormat & DT_BOTTOM))
        y = rc.bottom - nLineHeight;

    // The font, pen, clip and mode set below all end with the restore after the loop.
    m_pPainter->save();
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!(nFormat & DT_NOCLIP))
        m_pPainter->setClipRect(ToQRect(rc), Qt::IntersectClip);
    // The clip above intersects with the one in force, so text stays inside the chart's own clip
    // as well.
    m_pPainter->setFont(qfont);
    for (const QString& line : lines)
    {
        // Lines are aligned one by one by their own widths. A line of 60 centred in a width of 40
        // starts 10 pixels left of the rectangle and overhangs equally on both sides.
        const int nLineWidth = TextWidth(metrics, m_font, GetDevice(), line);
        int x = rc.left;
        if (nFormat & DT_CENTER)
            x = rc.left + (rc.Width() - nLineWidth) / 2;
        else if (nFormat & DT_RIGHT)
            x = rc.right - nLineWidth;
        // Only the cell behind the line is filled, not the whole rectangle.
        if (m_eBkMode == EBkMode::Opaque)
            m_pPainter->fillRect(QRect(x, y, nLineWidth, nLineHeight), ToQColor(m_crBk));
        m_pPainter->setPen(ToQColor(m_crText));
        // The painter places text by its baseline, so the ascent is added to the top.
        m_pPainter->drawText(x, y + metrics.ascent(), line);
        y += nLineHeight;
    }
    m_pPainter->restore();
    return nHeight;
}

void CDCEx::DevTextOut(const QPoint& pt, const QString& strText)
{
    if (!m_pPainter)
        return;
    const QFont qfont = ToQFont(m_font);
    const QFontMetrics metrics(qfont, GetDevice());
    m_pPainter->save();
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The origin moves to the text's corner before the rotation, so the text turns about that
    // corner and the drawing below starts from 0, 0.
    m_pPainter->translate(pt);
    // Escapement counts tenths of a degree counter-clockwise while the painter turns clockwise,
    // hence the sign: 900 becomes -90 and the text reads upwards.
    if (m_font.nEscapement != 0)
        m_pPainter->rotate(-m_font.nEscapement / 10.0);
    m_pPainter->setFont(qfont);
    if (m_eBkMode == EBkMode::Opaque)
        m_pPainter->fillRect(QRect(0, 0, metrics.horizontalAdvance(strText), metrics.height()),
                             ToQColor(m_crBk));
    m_pPainter->setPen(ToQColor(m_crText));
    m_pPainter->drawText(0, metrics.ascent(), strText);
    m_pPainter->restore();
}

// The painter is declared after the image it draws on, so it is destroyed first.
struct CScreenDC::SImpl
{
    QImage image;
    QPainter painter;
};

CScreenDC::CScreenDC() : m_pImpl(std::make_unique<SImpl>())
{
    const SDeviceCaps screen = ScreenCaps();
    m_pImpl->image = QImage(1, 1, QImage::Format_RGB32);
    // An inch is 0.0254 metres, and adding 0.5 rounds to the nearest whole number: 96 dots per
    // inch give 3780 per metre. Text metrics taken from this picture then match the screen's
    // resolution.
    m_pImpl->image.setDotsPerMeterX(static_cast<int>(screen.dLogPixelsX / 0.0254 + 0.5));
    m_pImpl->image.setDotsPerMeterY(static_cast<int>(screen.dLogPixelsY / 0.0254 + 0.5));
    m_pImpl->painter.begin(&m_pImpl->image);
    Attach(&m_pImpl->painter);
}

CScreenDC::~CScreenDC()
{
    // Detached first, so the base class keeps no pointer to a painter that is about to go;
    // painting then ends while the image still exists.
    Detach();
    m_pImpl->painter.end();
}
