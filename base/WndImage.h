#pragma once

#include <QBrush>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

// Posted to the image window's parent when the left button goes down on it: wParam = the
// window's control id, lParam = x * 65535 + y in client coordinates. An offer to the parent;
// no window of the program has to take it.
constexpr unsigned int WM_IMAGE_CLICKED = 10450;

// The program's bitmap window: shows a picture scaled, aligned or tiled on a background brush.
// It takes the place of a placeholder label on a dialog (AttachToStatic).
class CWndImage : public QWidget
{
    Q_OBJECT

public:
    // How the destination size follows from the source part and the client area.
    enum EBlitMode
    {
        BLIT_ZOOM = 1,       // source size x the zoom factors
        BLIT_NORMAL = 2,     // source size (1:1); also any value outside 1..8
        BLIT_STRETCH = 3,    // the whole client area, aspect not kept
        BLIT_FIT_WIDTH = 4,  // scale = client width / source width
        BLIT_FIT_HEIGHT = 5, // scale = client height / source height
        BLIT_FIT = 6,        // the smaller of the two: the whole picture fits
        BLIT_COVER = 7,      // the larger of the two: the picture covers the client area
        BLIT_TILE = 8,       // tiled over the client area at its own size
    };
    // Placement of the picture in one direction.
    enum EAlign
    {
        ALIGN_OFFSET = 1, // the stored offset
        ALIGN_START = 2,  // left or top
        ALIGN_CENTRE = 3,
        ALIGN_END = 4, // right or bottom
    };

    // A placeholder label may carry its control id in this dynamic property; AttachToStatic
    // takes it over.
    static constexpr const char* kControlIdProperty = "controlId";

    explicit CWndImage(QWidget* pParent = nullptr);

    // Takes the label's place: same parent, geometry, place in a layout, control id, tooltip
    // and picture (then blit mode 6); the label is destroyed. false (nothing changed) when the
    // label or its parent is missing.
    bool AttachToStatic(QLabel* pStatic);

    void SetImage(const QImage& image);
    // false (window left empty) when the program has no bitmap of that number.
    bool LoadBitmapResource(int nResourceId);
    void ResetSourceRect();
    // 1..8; any other value becomes 2.
    void SetBlitMode(int nMode);
    void SetZoom(double dFactor) { SetZoomXY(dFactor, dFactor); }
    void SetZoomXY(double dZoomX, double dZoomY);
    void SetOffset(int x, int y);
    void SetOffsetX(int x);
    void SetOffsetY(int y);
    void SetAlign(EAlign eAlignX, EAlign eAlignY);
    void SetBackgroundBrush(const QBrush& brush);
    void SetControlId(int nId) { m_nControlId = nId; }
    int ControlId() const { return m_nControlId; }

    // Recomputes the destination rectangle for the current client size.
    void Recalc(bool bRepaint);

    int BlitMode() const { return m_nBlitMode; }
    QRect DestRect() const { return m_rectDest; }
    QRect SourceRect() const { return m_rectSource; }
    QPoint Offset() const { return QPoint(m_nOffsetX, m_nOffsetY); }
    double ZoomX() const { return m_dZoomX; }
    double ZoomY() const { return m_dZoomY; }
    bool IsPressed() const { return m_bPressed; }
    const QImage& Image() const { return m_Bitmap; }
    // Top-left corners of the copies that tiling mode paints, in painting order.
    QList<QPoint> TileOrigins() const;

    // The click position as the click message carries it.
    static qintptr ClickParam(int x, int y) { return static_cast<qintptr>(x) * 65535 + y; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    QSize DestSize(const QSize& client);
    static int PlaceInDirection(int nAlign, int nClient, int nDest, int nStoredOffset);
    void PaintBackgroundAround(class QPainter& painter);

    QImage m_Bitmap;
    QBrush m_hBackgroundBrush;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBlitMode = BLIT_NORMAL;
    int m_nAlignX = ALIGN_START;
    int m_nAlignY = ALIGN_START;
    QRect m_rectSource;
    double m_dZoomX = 1.0;
    double m_dZoomY = 1.0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    QRect m_rectDest;
    bool m_bPressed = false;
    int m_nControlId = 0;
};
