/*
 * Paints one picture inside a widget, scaled, aligned or tiled, with a brush filling what the
 * picture leaves free. Setters store the image, source part, mode, zoom, alignment or offset and
 * then call Recalc, which turns them and the client size into the destination rectangle.
 * paintEvent reads that stored result, so a change that affects geometry must pass through Recalc
 * first. A left press is posted to the parent together with the control id.
 */
#include "base/WndImage.h"

#include "platform/WindowMessages.h"
#include "base/ImageResources.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

// The brush takes the palette's button colour once, here; a later palette change does not reach
// it, only SetBackgroundBrush does.
CWndImage::CWndImage(QWidget* pParent)
    : QWidget(pParent), m_hBackgroundBrush(palette().color(QPalette::Button))
{
}

// Everything needed from the label is copied before it is deleted, so the caller's pointer is
// dangling after a true result.
bool CWndImage::AttachToStatic(QLabel* pStatic)
{
    if (pStatic == nullptr || pStatic->parentWidget() == nullptr)
        return false;
    QWidget* pParent = pStatic->parentWidget();
    setParent(pParent);
    setGeometry(pStatic->geometry());
    setSizePolicy(pStatic->sizePolicy());
    setMinimumSize(pStatic->minimumSize());
    setMaximumSize(pStatic->maximumSize());
    setToolTip(pStatic->toolTip());
    setObjectName(pStatic->objectName());
    const QVariant id = pStatic->property(kControlIdProperty);
    if (id.isValid())
        m_nControlId = id.toInt();
    const QPixmap picture = pStatic->pixmap();
    // replaceWidget hands back the layout item that held the label, and the caller owns it. The
    // result is null when the label is in no layout, which delete accepts.
    if (QLayout* pLayout = pParent->layout())
        delete pLayout->replaceWidget(pStatic, this, Qt::FindChildrenRecursively);
    // setParent hides a widget, so visibility has to be set again. isHidden reports an explicit
    // hide only; a label on a dialog not yet shown still counts as visible.
    setVisible(!pStatic->isHidden());
    delete pStatic;
    if (!picture.isNull())
    {
        SetImage(picture.toImage());
        SetBlitMode(BLIT_FIT);
    }
    return true;
}

// A null image gives a 0 x 0 source part, which Recalc turns into an empty destination, so only
// the background is painted.
void CWndImage::SetImage(const QImage& image)
{
    m_Bitmap = image;
    m_nWidth = image.isNull() ? 0 : image.width();
    m_nHeight = image.isNull() ? 0 : image.height();
    ResetSourceRect();
    Recalc(true);
}

// Loading goes into a local image first, so on failure the picture shown before stays.
bool CWndImage::LoadBitmapResource(int nResourceId)
{
    const QString strPath = BitmapResourcePath(nResourceId);
    QImage image;
    if (strPath.isEmpty() || !image.load(strPath))
        return false;
    SetImage(image);
    return true;
}

void CWndImage::ResetSourceRect()
{
    m_rectSource = QRect(0, 0, m_nWidth, m_nHeight);
    Recalc(true);
}

void CWndImage::SetBlitMode(int nMode)
{
    if (nMode < BLIT_ZOOM || nMode > BLIT_TILE)
        nMode = BLIT_NORMAL;
    if (nMode != m_nBlitMode)
    {
        m_nBlitMode = nMode;
        Recalc(true);
    }
}

void CWndImage::SetZoomXY(double dZoomX, double dZoomY)
{
    m_dZoomX = dZoomX;
    m_dZoomY = dZoomY;
    m_nBlitMode = BLIT_ZOOM;
    Recalc(true);
}

void CWndImage::SetOffset(int x, int y)
{
    SetOffsetX(x);
    SetOffsetY(y);
}

void CWndImage::SetOffsetX(int x)
{
    m_nOffsetX = x;
    m_nAlignX = ALIGN_OFFSET;
    Recalc(true);
}

void CWndImage::SetOffsetY(int y)
{
    m_nOffsetY = y;
    m_nAlignY = ALIGN_OFFSET;
    Recalc(true);
}

// With ALIGN_OFFSET the picture stays where the last Recalc put it, because that call stored its
// computed offsets.
void CWndImage::SetAlign(EAlign eAlignX, EAlign eAlignY)
{
    m_nAlignX = eAlignX;
    m_nAlignY = eAlignY;
    Recalc(true);
}

void CWndImage::SetBackgroundBrush(const QBrush& brush)
{
    m_hBackgroundBrush = brush;
    update();
}

// The source part must not be empty, since its sides are divisors; Recalc checks this. For a 400 x
// 100 source in a 200 x 100 client the ratios are 0.5 and 1.0: BLIT_FIT gives 200 x 50, BLIT_COVER
// 400 x 100.
QSize CWndImage::DestSize(const QSize& client)
{
    const int sw = m_rectSource.width();
    const int sh = m_rectSource.height();
    double dScale = 1.0;
    switch (m_nBlitMode)
    {
    case BLIT_ZOOM:
        return QSize(static_cast<int>(sw * m_dZoomX), static_cast<int>(sh * m_dZoomY));
    case BLIT_STRETCH:
        return client;
    case BLIT_FIT_WIDTH:
        dScale = static_cast<double>(client.width()) / sw;
        break;
    case BLIT_FIT_HEIGHT:
        dScale = static_cast<double>(client.height()) / sh;
        break;
    case BLIT_FIT:
        dScale =
            std::min(static_cast<double>(client.width()) / sw, static_cast<double>(client.height()) / sh);
        break;
    case BLIT_COVER:
        dScale =
            std::max(static_cast<double>(client.width()) / sw, static_cast<double>(client.height()) / sh);
        break;
    default: // normal and tiled: the source's own size
        return QSize(sw, sh);
    }
    // The computed scale replaces the stored zoom factors, so ZoomX and ZoomY report it and a
    // later switch to BLIT_ZOOM starts from it.
    m_dZoomX = dScale;
    m_dZoomY = dScale;
    return QSize(static_cast<int>(sw * dScale), static_cast<int>(sh * dScale));
}

int CWndImage::PlaceInDirection(int nAlign, int nClient, int nDest, int nStoredOffset)
{
    switch (nAlign)
    {
    case ALIGN_OFFSET:
        return nStoredOffset;
    case ALIGN_CENTRE:
        // Negative when the picture is larger than the client: (200 - 400) / 2 = -100 cuts off the
        // same amount on both sides.
        return (nClient - nDest) / 2;
    case ALIGN_END:
        return nClient - nDest;
    default:
        return 0;
    }
}

void CWndImage::Recalc(bool bRepaint)
{
    const QSize client = size();
    if (client.width() <= 0 || client.height() <= 0 || m_rectSource.isEmpty())
        m_rectDest = QRect();
    else
    {
        const QSize dest = DestSize(client);
        // The result overwrites the stored offset, so Offset() gives the actual position for every
        // alignment.
        m_nOffsetX = PlaceInDirection(m_nAlignX, client.width(), dest.width(), m_nOffsetX);
        m_nOffsetY = PlaceInDirection(m_nAlignY, client.height(), dest.height(), m_nOffsetY);
        m_rectDest = QRect(QPoint(m_nOffsetX, m_nOffsetY), dest);
        // Tiling covers the client area; the offsets are the origin of the tiles.
        if (m_nBlitMode == BLIT_TILE)
            m_rectDest = QRect(QPoint(0, 0), client);
    }
    if (bRepaint)
        update();
}

QList<QPoint> CWndImage::TileOrigins() const
{
    QList<QPoint> origins;
    const int sw = m_rectSource.width();
    const int sh = m_rectSource.height();
    if (m_rectSource.isEmpty() || sw <= 0 || sh <= 0)
        return origins;
    const int cw = width();
    const int ch = height();
    // Columns run left to right, each filled downwards. With offset -10, width 40 and a client 100
    // wide, x takes -10, 30 and 70.
    for (int x = m_nOffsetX; x < cw; x += sw)
    {
        if (x <= -cw)
            continue;
        for (int y = m_nOffsetY; y < ch; y += sh)
        {
            if (y <= -ch)
                continue;
            origins.append(QPoint(x, y));
        }
    }
    return origins;
}

void CWndImage::PaintBackgroundAround(QPainter& painter)
{
    const int cw = width();
    const int ch = height();
    const QRect d = m_rectDest;
    // A null destination sets all four edges to 0, so the last strip alone covers the whole client
    // area. The far edges are left + width and top + height because QRect::right() and bottom()
    // lie one pixel less.
    const int left = d.isNull() ? 0 : d.left();
    const int right = d.isNull() ? 0 : d.left() + d.width();
    const int top = d.isNull() ? 0 : d.top();
    const int bottom = d.isNull() ? 0 : d.top() + d.height();
    const QRect strips[] = {
        QRect(0, 0, left, ch),                          // left of the picture, full height
        QRect(left, 0, right - left, top),              // above it
        QRect(left, bottom, right - left, ch - bottom), // below it
        QRect(right, 0, cw - right, ch),                // right of it, full height
    };
    for (const QRect& strip : strips)
    {
        if (strip.width() > 0 && strip.height() > 0)
            painter.fillRect(strip, m_hBackgroundBrush);
    }
}

void CWndImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_nBlitMode == BLIT_TILE)
    {
        for (const QPoint& origin : TileOrigins())
            painter.drawImage(origin, m_Bitmap, m_rectSource);
        return;
    }
    if (!m_rectDest.isEmpty() && !m_Bitmap.isNull())
        painter.drawImage(m_rectDest, m_Bitmap, m_rectSource);
    PaintBackgroundAround(painter);
}

void CWndImage::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Recalc(true);
}

void CWndImage::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
    {
        // The base class ignores the event, which lets Qt pass it on to the parent widget.
        QWidget::mousePressEvent(pEvent);
        return;
    }
    // The press grabs the mouse until the release; the click stays with this window.
    setFocus(Qt::MouseFocusReason);
    m_bPressed = true;
    pEvent->accept();
    update();
    const QPoint pos = pEvent->position().toPoint();
    CWindowMessages::Post(parentWidget(), WM_IMAGE_CLICKED, static_cast<quintptr>(m_nControlId),
                          ClickParam(pos.x(), pos.y()));
}

void CWndImage::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
    {
        m_bPressed = false;
        update();
        pEvent->accept();
        return;
    }
    QWidget::mouseReleaseEvent(pEvent);
}
