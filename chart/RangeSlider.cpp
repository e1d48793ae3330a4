/*
 * Implements two horizontal sliders that report to a handler set by their owner. The first keeps
 * an interval as two doubles inside limits; its pixel layout is derived from them and computed
 * again before painting and hit testing, and a press stores the grabbed part and offset that later
 * moves use. The second extends Qt's slider so that the thumb goes straight to the mouse. It sets
 * mouse positions with signals blocked and reports them itself, while keys and the wheel report
 * through the value signal.
 */
#include "chart/RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

// ---- CRangeSlider ----

CRangeSlider::CRangeSlider(QWidget* pParent) : QWidget(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("RangeSlider"));
}

void CRangeSlider::Notify(ERangeChange eChange)
{
    if (m_handler)
        m_handler(eChange);
}

// Pulls both ends into the limits and reports each end it moves; an interval that already fits
// causes no report. With limits 10..20 and the interval 2..5, left becomes 10, right then follows
// to 10, and both are reported.
void CRangeSlider::NormalizeRange()
{
    if (m_fMin > m_fLeft)
    {
        m_fLeft = m_fMin;
        Notify(ERangeChange::Left);
        if (m_fLeft > m_fRight)
        {
            m_fRight = m_fLeft;
            Notify(ERangeChange::Right);
        }
    }
    if (m_fRight > m_fMax)
    {
        m_fRight = m_fMax;
        Notify(ERangeChange::Right);
        if (m_fLeft > m_fRight)
        {
            m_fLeft = m_fRight;
            Notify(ERangeChange::Left);
        }
    }
}

void CRangeSlider::SetMinMax(double a, double b)
{
    m_fMin = std::min(a, b);
    m_fMax = std::max(a, b);
    NormalizeRange();
    update();
}

void CRangeSlider::SetRange(double fLeft, double fRight)
{
    m_fLeft = fLeft;
    m_fRight = fRight;
    NormalizeRange();
    update();
}

void CRangeSlider::SetVisualMinMax(double a, double b)
{
    m_fVisualMin = std::clamp(std::min(a, b), m_fMin, std::max(m_fMin, m_fMax));
    m_fVisualMax = std::clamp(std::max(a, b), m_fMin, std::max(m_fMin, m_fMax));
    update();
}

void CRangeSlider::LayOut()
{
    // Both sizes are kept at 1 or more because the channel length is a divisor in ValueOf and
    // keyPressEvent. A slider of 200 x 20 pixels gets arrows 15 wide and a channel of 200 - 30 =
    // 170.
    m_nArrowWidth = std::max(1, (3 * height()) / 4);
    m_nChannelLength = std::max(1, width() - 2 * m_nArrowWidth);
    const int xL = PixelOf(m_fLeft);
    const int xR = PixelOf(m_fRight);
    const int h = height();
    const int aw = m_nArrowWidth;
    m_rcLeftArrow = QRect(QPoint(xL + 1, 1), QPoint(xL + aw - 3, h - 3));
    // Both ends are measured in channel pixels, so the right arrow sits one arrow width further
    // on, which leaves room for the left arrow even when the two ends are equal. In the 200 x 20
    // example, a full range puts the hit columns at 1..12 and 186..197.
    m_rcRightArrow = QRect(QPoint(xR + aw + 1, 1), QPoint(xR + 2 * aw - 3, h - 3));
}

QRect CRangeSlider::BarPressRect()
{
    // The range may have changed since the last paint, so the arrows are placed anew.
    // mousePressEvent relies on this for its own arrow tests.
    LayOut();
    // One pixel stays free beside each arrow's hit rectangle; the bar reaches from the top to the
    // bottom row of the slider.
    return QRect(QPoint(m_rcLeftArrow.right() + 2, 0), QPoint(m_rcRightArrow.left() - 2, height() - 1));
}

int CRangeSlider::PixelOf(double v) const
{
    const double fSpan = m_fMax - m_fMin;
    // Equal limits put both arrows at the start instead of dividing by nothing.
    if (!(std::abs(fSpan) > 0.0))
        return 0;
    // Adding 0.5 rounds to the nearest pixel: with limits 0..10 and a channel of 170, the value
    // 2.6 gives 44.2 + 0.5, so 44.
    return static_cast<int>((v - m_fMin) / fSpan * m_nChannelLength + 0.5);
}

double CRangeSlider::ValueOf(int nPixel) const
{
    // The result is not limited here: pixels outside the channel give values outside the limits,
    // which the callers pull back.
    return static_cast<double>(nPixel) / m_nChannelLength * (m_fMax - m_fMin) + m_fMin;
}

void CRangeSlider::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayOut();
}

void CRangeSlider::paintEvent(QPaintEvent* /*pEvent*/)
{
    // The setters only ask for a repaint, so the layout is brought up to date here.
    LayOut();
    QPainter painter(this);
    const int h = height();
    const int aw = m_nArrowWidth;
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // reduction by one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int xL = PixelOf(m_fLeft);
    const int xR = PixelOf(m_fRight);
    const QColor face = palette().color(QPalette::Button);
    auto drawArrow = [&](int x, bool bPointsRight, bool bPressed)
    {
        const QRect rc(x, 0, aw, h);
        painter.setPen(Qt::black);
        painter.setBrush(face);
        painter.drawRect(rc.adjusted(0, 0, -1, -1));
        if (!bPressed)
        {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(rc.left() + 1, rc.top() + 1, rc.right() - 1, rc.top() + 1);
            painter.drawLine(rc.left() + 1, rc.top() + 1, rc.left() + 1, rc.bottom() - 1);
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(rc.right() - 1, rc.top() + 1, rc.right() - 1, rc.bottom() - 1);
            painter.drawLine(rc.left() + 1, rc.bottom() - 1, rc.right() - 1, rc.bottom() - 1);
        }
        QPolygon triangle;
        if (bPointsRight)
            triangle << QPoint(x + aw / 3, h / 3) << QPoint(x + aw / 3, 2 * h / 3)
                     << QPoint(x + 2 * aw / 3, h / 2);
        else
            triangle << QPoint(x + 2 * aw / 3, h / 3) << QPoint(x + 2 * aw / 3, 2 * h / 3)
                     << QPoint(x + aw / 3, h / 2);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawPolygon(triangle);
    };
    // The bar first, so the arrows' edges stay on top of it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QRect rcBar(QPoint(xL + aw + 1, 1), QPoint(xR + aw - 1, h - 2));
    painter.drawRect(rcBar);
    drawArrow(xL, true, m_bTracking && m_nTrackedPart == 0);
    drawArrow(xR + aw, false, m_bTracking && m_nTrackedPart == 1);
    // The focus frame is inset by 3 on each side, so a bar of 6 pixels or less has no room for it.
    if (hasFocus() && rcBar.width() > 6)
    {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rcBar.adjusted(3, 3, -3, -3));
    }
}

void CRangeSlider::mousePressEvent(QMouseEvent* pEvent)
{
    setFocus();
    update();
    if (m_bTracking || pEvent->button() != Qt::LeftButton)
        return;
    // Must come before the arrow tests, as it also refreshes their rectangles.
    const QRect rcBar = BarPressRect();
    const QPoint pt = pEvent->position().toPoint();
    QRect rcGrabbed;
    if (m_rcLeftArrow.contains(pt))
    {
        m_nTrackedPart = 0;
        rcGrabbed = m_rcLeftArrow;
    }
    else if (m_rcRightArrow.contains(pt))
    {
        m_nTrackedPart = 1;
        rcGrabbed = m_rcRightArrow;
    }
    else if (rcBar.contains(pt))
    {
        m_nTrackedPart = 2;
        rcGrabbed = rcBar;
    }
    else
    {
        return;
    }
    // Keeps the distance from the grabbed part's centre, so the part does not jump to centre
    // itself under the mouse.
    m_ptDragOffset =
        pt - QPoint((rcGrabbed.left() + rcGrabbed.right()) / 2, (rcGrabbed.top() + rcGrabbed.bottom()) / 2);
    m_bTracking = true;
}

void CRangeSlider::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bTracking)
        return;
    const int p = pEvent->position().toPoint().x() - m_ptDragOffset.x();
    const int aw = m_nArrowWidth;
    switch (m_nTrackedPart)
    {
    case 0:
        // The pixel p stands for the grabbed part's centre. The left arrow's centre lies about
        // half an arrow width past its channel position, the right arrow's one and a half, and the
        // bar's one, which is what each case subtracts.
        m_fLeft = ValueOf(p - aw / 2);
        if (m_fLeft >= m_fRight)
            m_fLeft = m_fRight;
        if (m_fMin >= m_fLeft)
            m_fLeft = m_fMin;
        Notify(ERangeChange::Left);
        break;
    case 1:
    {
        const double fOld = m_fRight;
        m_fRight = ValueOf(p - (3 * aw) / 2);
        if (m_fLeft >= m_fRight)
            m_fRight = m_fLeft;
        if (m_fRight >= m_fMax)
            m_fRight = m_fMax;
        Notify(m_fRight != fOld ? ERangeChange::Right : ERangeChange::Left);
        break;
    }
    default:
    {
        const double fWidth = m_fRight - m_fLeft;
        const double fCentre = ValueOf(p - aw);
        m_fLeft = fCentre - fWidth / 2;
        m_fRight = fCentre + fWidth / 2;
        // The bar is shifted back at a limit rather than cut, so the interval keeps its width:
        // with limits 0..10, the interval 2..5 dragged to centre 1 becomes 0..3.
        if (m_fMin >= m_fLeft)
        {
            m_fLeft = m_fMin;
            m_fRight = m_fMin + fWidth;
        }
        if (m_fRight >= m_fMax)
        {
            m_fRight = m_fMax;
            m_fLeft = m_fMax - fWidth;
        }
        Notify(ERangeChange::Whole);
        break;
    }
    }
    update();
}

void CRangeSlider::mouseReleaseEvent(QMouseEvent* /*pEvent*/)
{
    if (!m_bTracking)
        return;
    // No report is needed here, as each move has already sent its own.
    m_bTracking = false;
    update();
}

void CRangeSlider::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    // Other keys, and arrows with Ctrl, go to the base class so that they can still reach the
    // parent widget.
    if ((nKey != Qt::Key_Left && nKey != Qt::Key_Right) || (pEvent->modifiers() & Qt::ControlModifier))
    {
        QWidget::keyPressEvent(pEvent);
        return;
    }
    // The value of one channel pixel, which is the size of a key step. It is zero when the limits
    // are equal, and the return below then avoids dividing by it.
    const double fUnit = (m_fMax - m_fMin) / m_nChannelLength;
    if (fUnit == 0.0)
        return;
    const bool bShift = (pEvent->modifiers() & Qt::ShiftModifier) != 0;
    // Both ends are rounded to whole pixel steps first, so a key press also snaps them to that
    // grid: with a unit of 0.1, a left end of 2.04 is step 20, and the right arrow key takes it to
    // 2.1.
    int i = static_cast<int>((m_fLeft - m_fMin) / fUnit + 0.5);
    int j = static_cast<int>((m_fRight - m_fMin) / fUnit + 0.5);
    const int nStep = nKey == Qt::Key_Left ? -1 : 1;
    j += nStep;
    if (!bShift)
        i += nStep;
    // A step that would pass a limit is refused for both ends, so the interval is not squeezed
    // against it.
    if (i >= 0 && j <= m_nChannelLength)
    {
        m_fLeft = i * fUnit + m_fMin;
        m_fRight = j * fUnit + m_fMin;
    }
    Notify(bShift ? ERangeChange::Left : ERangeChange::Whole);
    update();
}

// ---- CNiceSliderCtrl ----

CNiceSliderCtrl::CNiceSliderCtrl(QWidget* pParent) : QSlider(Qt::Horizontal, pParent)
{
    setObjectName(QStringLiteral("PositionSlider"));
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::StrongFocus);
    // Keys and the wheel move the thumb through the track bar's own handling; they are reported
    // like a drag. Moves made by the program are not (SetPos blocks the signal).
    connect(this, &QSlider::valueChanged, this, [this](int) { NotifyScroll(ESliderScroll::ThumbTrack); });
}

void CNiceSliderCtrl::SetPos(int nPos)
{
    // This silences valueChanged for every listener, so the mouse handlers below have to call
    // NotifyScroll themselves.
    const QSignalBlocker blocker(this);
    setValue(nPos);
}

bool CNiceSliderCtrl::SetPosFromPoint(const QPoint& pt)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect rcChannel =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const double lo = minimum();
    const double hi = maximum() + 1.0;
    const int nSpan = std::max(1, rcChannel.width());
    const double x = static_cast<double>(pt.x() - rcChannel.left()) / nSpan;
    // The terms add up to minimum + 0.5 + (maximum - minimum) * x, which rounds to the nearest
    // position: for 0..100 and a groove 200 wide, pixel 30 gives x = 0.15 and 15.5, so 15. The
    // clamp catches points beside the groove.
    const int nPos =
        std::clamp(static_cast<int>((1 - x) * 0.5 - x * 0.5 + ((hi - lo) * x + lo)), minimum(), maximum());
    // False means the thumb stayed where it was, and the callers then report nothing.
    if (nPos == value())
        return false;
    SetPos(nPos);
    return true;
}

void CNiceSliderCtrl::NotifyScroll(ESliderScroll eCode)
{
    if (m_handler)
        m_handler(eCode, value());
}

void CNiceSliderCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    // Cleared for each drag, so that the release can tell whether this one moved the thumb.
    m_bChanged = false;
    setFocus();
    if (SetPosFromPoint(pEvent->position().toPoint()))
    {
        m_bChanged = true;
        NotifyScroll(ESliderScroll::ThumbTrack);
    }
}

void CNiceSliderCtrl::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bDragging)
    {
        QSlider::mouseMoveEvent(pEvent);
        return;
    }
    if (SetPosFromPoint(pEvent->position().toPoint()))
    {
        m_bChanged = true;
        NotifyScroll(ESliderScroll::ThumbTrack);
    }
}

void CNiceSliderCtrl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!m_bDragging)
    {
        QSlider::mouseReleaseEvent(pEvent);
        return;
    }
    m_bDragging = false;
    // The release point is applied first, so a last ThumbTrack comes before EndTrack and both
    // carry the final position.
    if (SetPosFromPoint(pEvent->position().toPoint()))
    {
        m_bChanged = true;
        NotifyScroll(ESliderScroll::ThumbTrack);
    }
    // A click that leaves the thumb in place ends without any report.
    if (m_bChanged)
    {
        NotifyScroll(ESliderScroll::EndTrack);
        m_bChanged = false;
    }
}
