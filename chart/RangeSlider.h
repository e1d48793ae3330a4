#pragma once

#include <QRect>
#include <QSlider>
#include <QWidget>

#include <functional>

// Which end of the interval moved.
enum class ERangeChange : int
{
    Left = 0,
    Right = 1,
    Whole = 2,
};

// A horizontal bar with two arrow buttons that select an interval [left, right] inside the limits
// [min, max]. Every change the user makes, and every end that a setter pulls into the limits, is
// reported at once to the owner's handler; the handler reads both ends from the slider.
class CRangeSlider : public QWidget
{
public:
    using RangeHandler = std::function<void(ERangeChange eChange)>;

    explicit CRangeSlider(QWidget* pParent = nullptr);

    void SetNotify(RangeHandler handler) { m_handler = std::move(handler); }
    void SetMinMax(double a, double b);
    void SetRange(double fLeft, double fRight);
    void SetVisualMinMax(double a, double b);
    void GetMinMax(double& fMin, double& fMax) const
    {
        fMin = m_fMin;
        fMax = m_fMax;
    }
    void GetRange(double& fLeft, double& fRight) const
    {
        fLeft = m_fLeft;
        fRight = m_fRight;
    }
    // Pixels between the two arrows (as of the last layout).
    int ChannelLength() const { return m_nChannelLength; }
    // Where a press grabs the bar between the arrows, for the current size and range.
    QRect BarPressRect();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void NormalizeRange();
    void Notify(ERangeChange eChange);
    void LayOut();
    // The slider position of value v, and the value of a channel pixel.
    int PixelOf(double v) const;
    double ValueOf(int nPixel) const;

    double m_fMin = 0.0;
    double m_fMax = 1.0;
    double m_fLeft = 0.0;
    double m_fRight = 1.0;
    double m_fVisualMin = 0.0;
    double m_fVisualMax = 1.0;
    int m_nArrowWidth = 10;
    bool m_bTracking = false;
    // 0 left arrow, 1 right arrow, 2 the bar between them.
    int m_nTrackedPart = 0;
    QRect m_rcLeftArrow;
    QRect m_rcRightArrow;
    int m_nChannelLength = 1;
    QPoint m_ptDragOffset;
    RangeHandler m_handler;
};

// Scroll codes of the jump slider's notification.
enum class ESliderScroll : int
{
    EndTrack = 4,
    ThumbTrack = 5,
};

// A track bar whose thumb jumps to the pressed point and follows the mouse while the button is
// held. Each move of the thumb and the end of a drag that moved it are reported to the owner.
class CNiceSliderCtrl : public QSlider
{
public:
    using ScrollHandler = std::function<void(ESliderScroll eCode, int nPos)>;

    explicit CNiceSliderCtrl(QWidget* pParent = nullptr);

    void SetNotify(ScrollHandler handler) { m_handler = std::move(handler); }
    // Moves the thumb without reporting it.
    void SetPos(int nPos);
    int GetPos() const { return value(); }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    bool SetPosFromPoint(const QPoint& pt);
    void NotifyScroll(ESliderScroll eCode);

    bool m_bDragging = false;
    bool m_bChanged = false;
    ScrollHandler m_handler;
};
