#pragma once

#include "chart/ChartTypes.h"

#include <QFont>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

// A font as the chart describes it. A positive height is the height of the character cell
// (ascent plus descent), a negative one the height of the characters alone; a width of 0 keeps
// the face's own proportions. Escapement and orientation are in tenths of a degree,
// counter-clockwise.
struct SLogFont
{
    int nHeight = 13;
    int nWidth = 0;
    int nEscapement = 0;
    int nOrientation = 0;
    int nWeight = 400;
    bool bItalic = false;
    bool bUnderline = false;
    bool bStrikeOut = false;
    QString strFaceName = QStringLiteral("Arial");

    friend bool operator==(const SLogFont&, const SLogFont&) = default;
};

struct SPen
{
    EPenStyle eStyle = EPenStyle::Solid;
    int nWidth = 1;
    COLORREF crColor = 0;

    friend bool operator==(const SPen&, const SPen&) = default;
};

struct SBrush
{
    bool bNull = false;
    COLORREF crColor = RGB(255, 255, 255);
    // -1 solid; 0..5 hatched: horizontal, vertical, forward diagonal, backward diagonal, cross,
    // diagonal cross (the gaps stay as they are).
    int nHatch = -1;

    static SBrush Solid(COLORREF cr) { return SBrush{false, cr}; }
    static SBrush NullBrush() { return SBrush{true, 0}; }

    friend bool operator==(const SBrush&, const SBrush&) = default;
};

// Lengths in pixels of dash, gap, dash, gap... of a one-pixel pen of the style, from the start of
// the line; empty for a solid or a null pen.
std::vector<int> StyledPenPattern(EPenStyle eStyle);

// Resolution and colour depth of a drawing target. A colour count of -1 stands for more than
// 8 bits per pixel.
struct SDeviceCaps
{
    double dLogPixelsX = 96.0;
    double dLogPixelsY = 96.0;
    int nNumColors = -1;
};

// The chart's drawing context: a thin layer over a QPainter that keeps the drawing state the chart
// code relies on (current position, text and background colour, background mode, raster operation,
// selected pen, brush and font) and its pixel conventions: a line leaves out its end pixel, a
// rectangle covers left..right-1 and top..bottom-1, text is placed by its top, opaque text fills
// its cell with the background colour, polygons are filled odd-even and dash styles of pens wider
// than one pixel are drawn solid.
//
// The chart lays itself out in screen pixels. On a context marked as printing, the drawing
// operations multiply their coordinates by the ratio of the target's resolution to the screen's,
// by their own arithmetic (truncating), so printed output is the screen picture at the printer's
// scale. Text metrics come from the target device.
//
// The device-level operations are virtual so that tests can record what the chart draws.
class CDCEx
{
public:
    CDCEx() = default;
    explicit CDCEx(QPainter* pPainter);
    virtual ~CDCEx();

    CDCEx(const CDCEx&) = delete;
    CDCEx& operator=(const CDCEx&) = delete;

    // Draws through the painter from now on; the painter stays its owner's.
    void Attach(QPainter* pPainter);
    QPainter* Detach();
    QPainter* GetPainter() const { return m_pPainter; }
    QPaintDevice* GetDevice() const;
    // Pixel images combine raster operations; printers and other targets do not.
    bool IsRasterTarget() const;

    // The scale factors and the mono flag have been computed.
    bool m_bScaleValid = false;
    // The target has fewer than 256 colours: backgrounds white, series and markers black.
    bool m_bMono = false;
    // Coordinates, solid pen widths and fonts are scaled.
    bool m_bPrinting = false;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;

    // Compares the screen's resolution with the attached target's.
    void ComputePrintScale();
    // The same with the two devices' capabilities given.
    void ComputePrintScale(const SDeviceCaps& screen, const SDeviceCaps& target);
    static SDeviceCaps ScreenCaps();
    static SDeviceCaps DeviceCapsOf(const QPaintDevice* pDevice);
    SDeviceCaps GetDeviceCaps() const;

    // Scaled by the factors whether printing or not (the factors are computed first when needed).
    QPoint ScalePoint(const QPoint& pt);
    SRect ScaleRect(const SRect& rc);

    // Drawing in the chart's units: scaled when printing, unchanged otherwise.
    QPoint MoveTo(int x, int y);
    QPoint MoveTo(const QPoint& pt) { return MoveTo(pt.x(), pt.y()); }
    void LineTo(int x, int y);
    void LineTo(const QPoint& pt) { LineTo(pt.x(), pt.y()); }
    // Lines through the points in one call, as a run of LineTo from the first point would draw
    // them; the current position is left alone.
    void Polyline(const QPoint* pPoints, int nCount);
    void Rectangle(int left, int top, int right, int bottom);
    void RectangleRect(const SRect& rc) { Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(const QPoint* pPoints, int nCount);
    void FillRect(const SRect& rc, const SBrush& brush);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF cr);
    void FillSolidRect(const SRect& rc, COLORREF cr);
    void DrawFocusRect(const SRect& rc);
    // Lays out and draws a text; with DT_CALCRECT it only measures and widens the caller's
    // rectangle (in device units when printing). Returns the height of the text.
    int DrawTextEx(const QString& strText, SRect& rc, unsigned nFormat);
    // Text with its top-left corner at (x, y), turned by the font's escapement.
    void TextOut(int x, int y, const QString& strText);

    QPoint GetCurrentPosition() const { return m_ptCurrent; }

    // Size of a text in the selected font as one line, in device units.
    QSize GetTextExtent(const QString& strText) const;
    // Height of one text line and ascent of the selected font, in device units.
    int GetLineHeight() const;
    int GetAscent() const;

    COLORREF SetTextColor(COLORREF cr);
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const { return m_crBk; }
    EBkMode SetBkMode(EBkMode eMode);
    EBkMode GetBkMode() const { return m_eBkMode; }
    ERop2 SetROP2(ERop2 eRop);
    ERop2 GetROP2() const { return m_eRop; }

    // Selecting returns the previous object so that it can be selected back.
    SPen SelectPen(const SPen& pen);
    SBrush SelectBrush(const SBrush& brush);
    SLogFont SelectFont(const SLogFont& font);
    const SPen& GetCurrentPen() const { return m_pen; }
    const SBrush& GetCurrentBrush() const { return m_brush; }
    const SLogFont& GetCurrentFont() const { return m_font; }

    // Drawing is limited to the rectangle (scaled when printing) until the clip is removed.
    void SetClipRect(const SRect& rc);
    void RemoveClip();

    // Keeps the whole drawing state (and the painter's) on a stack; RestoreDC takes back the last.
    void SaveDC();
    void RestoreDC();

    // The drawing state the operations draw with (current position, colours, modes, selected
    // objects): taken from one context and given to another on the same target, the other draws
    // as the first would have from there on (the clip is the painter's and not part of it).
    struct SDrawingState
    {
        QPoint ptCurrent;
        COLORREF crText = 0;
        COLORREF crBk = RGB(255, 255, 255);
        EBkMode eBkMode = EBkMode::Opaque;
        ERop2 eRop = ERop2::CopyPen;
        SPen pen;
        SBrush brush;
        SLogFont font;
    };
    SDrawingState GetDrawingState() const;
    void SetDrawingState(const SDrawingState& state);

    // The Qt font a description stands for on this target (positive heights give the cell height).
    static QFont ToQFont(const SLogFont& font);

protected:
    // Device-level operations in device units, after scaling.
    virtual void DevLine(const QPoint& from, const QPoint& to);
    virtual void DevPolyline(const QPoint* pPoints, int nCount);
    virtual void DevRectangle(const SRect& rc);
    virtual void DevEllipse(const SRect& rc);
    virtual void DevPolygon(const std::vector<QPoint>& points);
    virtual void DevFillRect(const SRect& rc, COLORREF cr);
    virtual void DevFocusRect(const SRect& rc);
    virtual int DevDrawText(const QString& strText, SRect& rc, unsigned nFormat);
    virtual void DevTextOut(const QPoint& pt, const QString& strText);

    void EnsureScale();
    int ScaleX(int x) const;
    int ScaleY(int y) const;

private:
    // A line one pixel wide set straight into a picture of 32-bit pixels, as the painter would
    // draw it; false, with nothing drawn, where the target or the way of drawing is another.
    bool SetThinLine(const QPoint& from, const QPoint& to);
    void ApplyPen(bool bForOutline) const;
    void ApplyBrush() const;
    void ApplyRop() const;

    QPainter* m_pPainter = nullptr;
    QPoint m_ptCurrent;
    COLORREF m_crText = 0;
    COLORREF m_crBk = RGB(255, 255, 255);
    EBkMode m_eBkMode = EBkMode::Opaque;
    ERop2 m_eRop = ERop2::CopyPen;
    SPen m_pen;
    SBrush m_brush;
    SLogFont m_font;
    std::vector<SDrawingState> m_aSaved;
};

// A drawing context for measuring at the screen's resolution, as the chart's window would give,
// without a window: it draws into a small picture that nobody sees.
class CScreenDC : public CDCEx
{
public:
    CScreenDC();
    ~CScreenDC() override;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};
