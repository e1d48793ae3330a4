/*
 * Lets a test check drawing calls as data, as pixels, or both. CRecordingDC overrides the
 * device-level calls of CDCEx: each builds an SDrawn from the state in force, appends it to one
 * list in drawing order and passes the call on to the base class. CCanvas joins such a context to
 * a painter on an image. Reading a pixel ends the painting for good, so all drawing on a canvas
 * must come before the first read.
 */
#pragma once

// A drawing context that records what is drawn, in device units after scaling, with the pen,
// brush and colours in force, and draws it as well when a painter is attached.

#include "chart/DCEx.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

// The plain colours the chart tests check drawings against.
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);

// One recorded call. Only the fields that belong to its kind are set from the call's arguments;
// the rest keep their defaults, so a test can compare an unused one with an empty value.
struct SDrawn
{
    enum EKind
    {
        Line,
        Rectangle,
        Ellipse,
        Polygon,
        Fill,
        FocusRect,
        Text,
        TextOut,
    };
    EKind eKind;
    std::vector<QPoint> points; // line ends, polygon vertices, text position
    SRect rc;                   // rectangle, ellipse box, fill, text rectangle
    SPen pen;
    SBrush brush;
    COLORREF crFill = 0;
    COLORREF crText = 0;
    EBkMode eBkMode = EBkMode::Opaque;
    SLogFont font;
    QString strText;
    unsigned nFormat = 0;
};

class CRecordingDC : public CDCEx
{
public:
    std::vector<SDrawn> m_aDrawn;

    // Returns copies in drawing order, so the result stays as it is when more is drawn later.
    std::vector<SDrawn> Of(SDrawn::EKind eKind) const
    {
        std::vector<SDrawn> found;
        for (const SDrawn& drawn : m_aDrawn)
            if (drawn.eKind == eKind)
                found.push_back(drawn);
        return found;
    }
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const SDrawn& drawn : m_aDrawn)
            if (drawn.eKind == SDrawn::Text || drawn.eKind == SDrawn::TextOut)
                texts.push_back(drawn.strText);
        return texts;
    }

protected:
    // Copies the state at the moment of the call, so a pen or brush selected afterwards does not
    // alter items already recorded. Geometry, fill colour and text are left to the caller.
    SDrawn Make(SDrawn::EKind eKind) const
    {
        SDrawn drawn;
        drawn.eKind = eKind;
        drawn.pen = GetCurrentPen();
        drawn.brush = GetCurrentBrush();
        drawn.crText = GetTextColor();
        drawn.eBkMode = GetBkMode();
        drawn.font = GetCurrentFont();
        return drawn;
    }
    void DevLine(const QPoint& from, const QPoint& to) override
    {
        SDrawn drawn = Make(SDrawn::Line);
        drawn.points = {from, to};
        m_aDrawn.push_back(drawn);
        CDCEx::DevLine(from, to);
    }
    void DevRectangle(const SRect& rc) override
    {
        SDrawn drawn = Make(SDrawn::Rectangle);
        drawn.rc = rc;
        m_aDrawn.push_back(drawn);
        CDCEx::DevRectangle(rc);
    }
    void DevEllipse(const SRect& rc) override
    {
        SDrawn drawn = Make(SDrawn::Ellipse);
        drawn.rc = rc;
        m_aDrawn.push_back(drawn);
        CDCEx::DevEllipse(rc);
    }
    void DevPolygon(const std::vector<QPoint>& points) override
    {
        SDrawn drawn = Make(SDrawn::Polygon);
        drawn.points = points;
        m_aDrawn.push_back(drawn);
        CDCEx::DevPolygon(points);
    }
    void DevFillRect(const SRect& rc, COLORREF cr) override
    {
        SDrawn drawn = Make(SDrawn::Fill);
        drawn.rc = rc;
        // The fill colour comes as an argument and is kept apart from the brush, which Make
        // records as it happens to be selected.
        drawn.crFill = cr;
        m_aDrawn.push_back(drawn);
        CDCEx::DevFillRect(rc, cr);
    }
    void DevFocusRect(const SRect& rc) override
    {
        SDrawn drawn = Make(SDrawn::FocusRect);
        drawn.rc = rc;
        m_aDrawn.push_back(drawn);
        CDCEx::DevFocusRect(rc);
    }
    int DevDrawText(const QString& strText, SRect& rc, unsigned nFormat) override
    {
        // The base class runs first because it takes the rectangle by reference and may change it;
        // the item then holds the rectangle as the call left it.
        const int nHeight = CDCEx::DevDrawText(strText, rc, nFormat);
        // With DT_CALCRECT the text is only measured, so nothing is recorded.
        if (!(nFormat & DT_CALCRECT))
        {
            SDrawn drawn = Make(SDrawn::Text);
            drawn.rc = rc;
            drawn.strText = strText;
            drawn.nFormat = nFormat;
            m_aDrawn.push_back(drawn);
        }
        return nHeight;
    }
    void DevTextOut(const QPoint& pt, const QString& strText) override
    {
        SDrawn drawn = Make(SDrawn::TextOut);
        drawn.points = {pt};
        drawn.strText = strText;
        m_aDrawn.push_back(drawn);
        CDCEx::DevTextOut(pt, strText);
    }
};

// A picture to draw on, with its painter and a recording context over it.
class CCanvas
{
public:
    explicit CCanvas(int nWidth = 640, int nHeight = 400, double dDpi = 96.0,
                     COLORREF crFill = RGB(255, 255, 255))
        : m_image(nWidth, nHeight, QImage::Format_RGB32)
    {
        // Converts dots per inch to dots per metre, rounded to nearest by adding 0.5 before the
        // cast: 96 / 0.0254 = 3779.5 gives 3780.
        m_image.setDotsPerMeterX(static_cast<int>(dDpi / 0.0254 + 0.5));
        m_image.setDotsPerMeterY(static_cast<int>(dDpi / 0.0254 + 0.5));
        m_image.fill(ToQColor(crFill));
        m_painter.begin(&m_image);
        m_dc.Attach(&m_painter);
    }
    ~CCanvas() { End(); }
    // Finishes painting so that the picture can be read.
    const QImage& End()
    {
        // The check makes repeated calls harmless, as Pixel and the destructor both come here. The
        // context lets go of the painter before the painter ends; whatever is drawn after that is
        // still recorded but no longer reaches the image.
        if (m_painter.isActive())
        {
            m_dc.Detach();
            m_painter.end();
        }
        return m_image;
    }
    COLORREF Pixel(int x, int y) { return FromQColor(QColor(End().pixel(x, y))); }
    CRecordingDC& DC() { return m_dc; }

private:
    QImage m_image;
    // Declared after the image, so it is destroyed before the image it paints on.
    QPainter m_painter;
    CRecordingDC m_dc;
};
