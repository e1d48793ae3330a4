/*
 * Docking bars that hold a view, draw their own caption and keep separate content sizes for
 * horizontal docking, vertical docking and floating. Events arrive in event(), which prepares the
 * font state once a host is known and, after start-up, calls RecalcLayout; this computes cells
 * from the content size and hands the result to a channel or diagram view. DockingKind picks the
 * stored size behind both size hints. The caption reports its close click to the bar, which hides
 * itself and tells the host. BarState saves sizes and window layout under the bars' object names,
 * so the bars must exist before Load.
 */
#include "display/ControlBars.h"

#include "platform/ProfileStore.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace BarLayout
{

namespace
{

// The divisors turn a cell's pixel size into a character size, so a larger divisor gives a smaller
// font. Buttons divide the height by 1.45 instead of 1.05, which leaves more room around their
// bold captions.
struct SElementRule
{
    double dWidthDivisor;
    double dHeightDivisor;
    int iWeight;
};

// Elements 0..6: value, tare, minimum, maximum, the three buttons (cells 3..9).
constexpr std::array<SElementRule, kElementCount> kElementRules{{
    {18.7, 1.05, 400},
    {19.0, 1.05, 400},
    {19.0, 1.05, 400},
    {19.0, 1.05, 400},
    {17.5, 1.45, 700},
    {17.5, 1.45, 700},
    {17.5, 1.45, 700},
}};

} // namespace

// Fills cells 2 to 9 only: 2 is the whole block, 3 the value field in its upper half, 4 to 6 the
// row of small fields and 7 to 9 the row of buttons. Cells 0, 1 and 10 are left to the caller,
// which keeps earlier rectangles there for comparison.
void ComputeCells(const QRect& client, double dWideFactor, double dTallFactor, std::array<QRect, kCellCount>& cells)
{
    // Left, top, right and bottom of the client area, as the window reports them.
    const int L = client.left();
    const int T = client.top();
    const int W = client.left() + client.width();
    const int H = client.top() + client.height();
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Compares the shape with 3 to 1 in whole numbers. 274 x 95 gives 9 against 9 and counts as
    // wide, with a block of 273 x 83 at (0, 4); 274 x 111 gives 11 against 9 and counts as tall,
    // with a block of 262 x 79 at (4, 4).
    if (H / 10 > W / 30)
    {
        // A tall bar: the full width, a third of it as height.
        x = L + 4;
        y = T + 4;
        w = W - L - 12;
        h = static_cast<int>(std::trunc(W * dTallFactor)) - 12;
    }
    else
    {
        // A wide bar: the full height, three times it as width, centred.
        h = H - T - 12;
        w = static_cast<int>(std::trunc(H * dWideFactor)) - 12;
        x = L + (W - w) / 2;
        y = T + 4;
    }
    cells[2] = QRect(x, y, w, h);
    // Two gaps of 4 pixels separate the three columns, and 4 pixels lie above each small row. For
    // a 273 x 83 block at y 4, c is 265 / 3 = 88 and r is (41 - 8) / 2 = 16, so the rows start at
    // y 49 and 69.
    const int c = (w - 8) / 3;
    const int r = (h / 2 - 8) / 2;
    cells[3] = QRect(x, y, w, h / 2);
    const int iRow1 = y + h / 2 + 4;
    const int iRow2 = iRow1 + r + 4;
    for (int i = 0; i < 3; ++i)
    {
        const int iColumn = x + i * (c + 4);
        cells[static_cast<std::size_t>(4 + i)] = QRect(iColumn, iRow1, c, r);
        cells[static_cast<std::size_t>(7 + i)] = QRect(iColumn, iRow2, c, r);
    }
}

// A value cell of 273 x 41 gives width 14, height 39 and weight 400. An element number outside the
// table is clamped to the nearest rule instead of reading past the array.
SFontSpec FontForCell(int iElement, const QRect& cell)
{
    const SElementRule& rule = kElementRules[static_cast<std::size_t>(std::clamp(iElement, 0, kElementCount - 1))];
    SFontSpec spec;
    spec.iWidth = static_cast<int>(std::trunc(cell.width() / rule.dWidthDivisor));
    spec.iHeight = static_cast<int>(std::trunc(cell.height() / rule.dHeightDivisor));
    spec.iWeight = rule.iWeight;
    return spec;
}

// Weighted mean in 64ths: slice 0 is exactly the first colour, while slice 63 stays just short of
// the second. A component going from 128 to 192 is 160 at slice 32 and 191 at slice 63.
QColor CaptionSliceColor(const QColor& first, const QColor& second, int iSlice)
{
    auto blend = [iSlice](int a, int b) { return (a * (64 - iSlice) + b * iSlice) >> 6; };
    return QColor(blend(first.red(), second.red()), blend(first.green(), second.green()),
                  blend(first.blue(), second.blue()));
}

// A cell height of 39 asks for 31 pixels. The lower bound of 1 matters because tiny cells can
// yield a height of 0 or less, which Qt does not accept as a pixel size.
QFont MakeElementFont(const SFontSpec& spec)
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // The wanted height is the whole character cell; the font's em is about four fifths of it,
    // so the text fills the field without being cut at the top or bottom.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.iHeight * 0.8))));
    font.setWeight(spec.iWeight >= 700 ? QFont::Bold : QFont::Normal);
    // The stretch is measured against the natural width of this family, size and weight, so those
    // must be set first. A wanted width of 14 against a natural 16 gives 87.5, rounded to 88
    // percent. A width of 0 or less leaves the font unstretched.
    if (spec.iWidth > 0)
    {
        const double dNatural = QFontMetricsF(font).averageCharWidth();
        if (dNatural > 0.0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * spec.iWidth / dNatural)), 1, 4000));
    }
    return font;
}

} // namespace BarLayout

// The caption of a bar: the gradient band with the title and the close button. Clicks outside
// the close button pass on to the bar, which drags or floats it.
class CBarCaption : public QWidget
{
public:
    explicit CBarCaption(CSizingControlBarCF* pBar) : QWidget(pBar), m_pBar(pBar)
    {
        setAttribute(Qt::WA_Hover, true);
        setMouseTracking(true); // the close button lights up under the mouse
    }

    bool IsVertical() const { return m_pBar->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar); }

    QFont CaptionFont() const
    {
        QFont font(m_pBar->CaptionFontFamily());
        font.setPointSizeF(8.5);
        return font;
    }

    int BandThickness() const
    {
        // At least the 11 pixels of the close button, and room for the text.
        return std::max(13, static_cast<int>(std::ceil(QFontMetricsF(CaptionFont()).height())) + 3);
    }

    QSize sizeHint() const override
    {
        const int t = BandThickness();
        return IsVertical() ? QSize(t, 40) : QSize(40, t);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A band 17 pixels thick puts the button 3 pixels from its long edge. Painting, hovering and
    // clicking share this rectangle, so a change here moves them together.
    QRect CloseButtonRect() const
    {
        const int t = BandThickness();
        const int s = 11;
        if (IsVertical())
            return QRect((t - s) / 2, 2, s, s);
        return QRect(width() - s - 2, (t - s) / 2, s, s);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& pal = palette();
        const bool bActive = m_pBar->IsActive();
        const QColor first = bActive ? pal.color(QPalette::Active, QPalette::Highlight) : QColor(128, 128, 128);
        const QColor second = bActive ? first.lighter(170) : QColor(192, 192, 192);
        const bool bVertical = IsVertical();
        const QRect closeRect = CloseButtonRect();
        QRect band = rect();
        if (bVertical)
            band.setTop(closeRect.bottom() + 3);
        else
            band.setRight(closeRect.left() - 3);

        // 64 slices from the caption colour to its gradient partner: left to right, or bottom to
        // top for the vertical band.
        const int iLength = bVertical ? band.height() : band.width();
        for (int e = 0; e < 64; ++e)
        {
            // Each slice starts where the one before ended, so rounding leaves no gaps. A band of
            // 100 pixels gives slice 0 one pixel and slice 1 two; a band shorter than 64 leaves
            // some slices empty, and these are skipped.
            const int a = iLength * e / 64;
            const int b = iLength * (e + 1) / 64;
            if (b <= a)
                continue;
            const QColor c = BarLayout::CaptionSliceColor(first, second, e);
            if (bVertical)
                painter.fillRect(QRect(band.left(), band.bottom() - b + 1, band.width(), b - a), c);
            else
                painter.fillRect(QRect(band.left() + a, band.top(), b - a, band.height()), c);
        }

        painter.setFont(CaptionFont());
        painter.setPen(bActive ? pal.color(QPalette::Active, QPalette::HighlightedText) : QColor(Qt::white));
        const QString strTitle = m_pBar->windowTitle();
        if (bVertical)
        {
            painter.save();
            // With the origin at the lower left and a turn of -90 degrees, x runs up the band and
            // y across it. The text rectangle therefore takes its width from the band's height.
            painter.translate(band.left(), band.bottom());
            painter.rotate(-90);
            const QRect textRect(3, 0, band.height() - 6, band.width());
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(strTitle, Qt::ElideRight, textRect.width()));
            painter.restore();
        }
        else
        {
            const QRect textRect = band.adjusted(3, 0, -3, 0);
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(strTitle, Qt::ElideRight, textRect.width()));
        }

        // The close button last.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(pal.color(QPalette::Mid), 1));
        painter.setBrush(m_bCloseHover ? pal.color(QPalette::Light) : pal.color(QPalette::Button));
        // Half a pixel inwards puts the one-pixel outline on pixel centres, so antialiasing does
        // not smear it over two rows.
        painter.drawRect(QRectF(closeRect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QPen(pal.color(QPalette::ButtonText), 1.3));
        const QRectF cross = QRectF(closeRect).adjusted(3, 3, -3, -3);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.bottomLeft(), cross.topRight());
    }

    // Only a left press on the button is kept. An accepted event would not reach the parent, so
    // other presses are ignored to let the dock widget start its drag.
    void mousePressEvent(QMouseEvent* pEvent) override
    {
        if (pEvent->button() == Qt::LeftButton && CloseButtonRect().contains(pEvent->position().toPoint()))
        {
            m_bClosePressed = true;
            pEvent->accept();
            return;
        }
        pEvent->ignore(); // the bar drags or floats
    }

    void mouseReleaseEvent(QMouseEvent* pEvent) override
    {
        // The press decides who gets the release: letting go outside the button cancels the close,
        // but the event is still consumed because the bar did not see the press.
        if (m_bClosePressed)
        {
            m_bClosePressed = false;
            pEvent->accept();
            if (CloseButtonRect().contains(pEvent->position().toPoint()))
                m_pBar->OnCloseButton();
            return;
        }
        pEvent->ignore();
    }

    void mouseMoveEvent(QMouseEvent* pEvent) override
    {
        const bool bHover = CloseButtonRect().contains(pEvent->position().toPoint());
        if (bHover != m_bCloseHover)
        {
            m_bCloseHover = bHover;
            update();
        }
        pEvent->ignore();
    }

    void leaveEvent(QEvent*) override
    {
        m_bCloseHover = false;
        update();
    }

private:
    CSizingControlBarCF* m_pBar;
    bool m_bClosePressed = false;
    bool m_bCloseHover = false;
};

namespace
{

// The number goes into the object name, the key for saved sizes and layout; changing one cuts a
// bar off from its saved state. Channel 2 gives 112 and the name Bar112, and channels 0 to 5 stay
// below the light's 119.
int ControlIdOf(CSizingControlBarCF::EBarKind eKind, int iChannel)
{
    switch (eKind)
    {
    case CSizingControlBarCF::BAR_CHANNEL:
        return 110 + iChannel;
    case CSizingControlBarCF::BAR_LIGHT:
        return 119;
    case CSizingControlBarCF::BAR_DIAGRAM:
        return 185;
    case CSizingControlBarCF::BAR_NAVIGATION:
        return 121;
    }
    return 0;
}

QString CaptionFamily()
{
    return QFontDatabase::families().contains(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                          : QStringLiteral("Arial");
}

} // namespace

CSizingControlBarCF::CSizingControlBarCF(EBarKind eKind, int iChannel, const QString& strTitle, QWidget* pParent)
    : QDockWidget(strTitle, pParent), m_eKind(eKind), m_iChannel(iChannel), m_strCaptionFont(CaptionFamily())
{
    setObjectName(QStringLiteral("Bar%1").arg(ControlIdOf(eKind, iChannel)));
    m_pCaption = new CBarCaption(this); // owned by this bar
    setTitleBarWidget(m_pCaption);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // Docked at the top or bottom the caption runs down the left side.
        QDockWidget::DockWidgetFeatures f = features();
        f.setFlag(QDockWidget::DockWidgetVerticalTitleBar, area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea);
        setFeatures(f);
        ApplyMinimum();
    });
    // A floating bar has its caption on top, so the vertical flag is cleared. The docked case is
    // left to the dockLocationChanged handler, which knows the area.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool) {
        if (isFloating())
        {
            QDockWidget::DockWidgetFeatures f = features();
            f.setFlag(QDockWidget::DockWidgetVerticalTitleBar, false);
            setFeatures(f);
        }
        ApplyMinimum();
    });
    if (qApp != nullptr)
        connect(qApp, &QApplication::focusChanged, this, [this] { OnFocusChanged(); });
}

CSizingControlBarCF::~CSizingControlBarCF() = default;

QMainWindow* CSizingControlBarCF::DockingWindow() const
{
    return qobject_cast<QMainWindow*>(parentWidget());
}

int CSizingControlBarCF::DockingKind() const
{
    if (isFloating())
        return KIND_FLOATING;
    const QMainWindow* pWindow = DockingWindow();
    if (pWindow == nullptr)
        return KIND_FLOATING;
    const Qt::DockWidgetArea area = pWindow->dockWidgetArea(const_cast<CSizingControlBarCF*>(this));
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
        return KIND_HORIZONTAL;
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
        return KIND_VERTICAL;
    return KIND_FLOATING;
}

Qt::DockWidgetArea CSizingControlBarCF::GetDockBarID() const
{
    if (isFloating() || DockingWindow() == nullptr)
        return Qt::NoDockWidgetArea;
    return DockingWindow()->dockWidgetArea(const_cast<CSizingControlBarCF*>(this));
}

QSize CSizingControlBarCF::SizeOf(int iSlot) const
{
    if (iSlot < 0 || iSlot >= static_cast<int>(m_aSize.size()))
        return QSize();
    return m_aSize[static_cast<std::size_t>(iSlot)];
}

// Slots 0, 1 and 2 hold the content size for horizontal docking, vertical docking and floating; 3,
// 4 and 5 hold the minimums in the same order. Slot 6 sets the three sizes, 7 the three minimums
// and 8 the whole array.
void CSizingControlBarCF::StoreSize(int iWidth, int iHeight, int iSlot)
{
    const QSize size(iWidth, iHeight);
    switch (iSlot)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        m_aSize[static_cast<std::size_t>(iSlot)] = size;
        break;
    case 6:
        m_aSize[0] = m_aSize[1] = m_aSize[2] = size;
        break;
    case 7:
        m_aSize[3] = m_aSize[4] = m_aSize[5] = size;
        break;
    case 8:
        m_aSize.fill(size);
        break;
    case 9:
        // Floating size, and the floating window moves without being resized or raised.
        m_aSize[2] = size;
        if (isFloating())
            move(iWidth, iHeight);
        break;
    default:
        break;
    }
    ApplyMinimum();
    updateGeometry();
}

// The size is kept for its kind even while the bar is in another one, and sizeHint uses it later.
// The window changes only if the kinds match: a vertical size given while floating is just stored.
void CSizingControlBarCF::SetBarSize(int iKind, int iWidth, int iHeight)
{
    int iSlot = -1;
    if (iKind == KIND_FLOATING)
        iSlot = 2;
    else if (iKind == KIND_HORIZONTAL)
        iSlot = 0;
    else if (iKind == KIND_VERTICAL)
        iSlot = 1;
    if (iSlot < 0)
        return;
    StoreSize(iWidth, iHeight, iSlot);
    if (DockingKind() != iKind)
        return;
    if (iKind == KIND_FLOATING)
    {
        resize(iWidth, iHeight);
    }
    else if (QMainWindow* pWindow = DockingWindow())
    {
        // The main window controls the sizes of docked bars, so the change is requested from it;
        // resizeDocks takes one direction per call.
        pWindow->resizeDocks({this}, {iWidth}, Qt::Horizontal);
        pWindow->resizeDocks({this}, {iHeight}, Qt::Vertical);
    }
}

void CSizingControlBarCF::SetBarRect(const QRect& rect)
{
    m_aSize[2] = rect.size();
    if (isFloating())
        setGeometry(rect);
}

// setFeatures replaces the whole set, so the vertical caption flag is carried over; without that a
// bar docked at the top or bottom would lose its side caption.
void CSizingControlBarCF::SetDragFlag(bool bDrag)
{
    m_bDragFlag = bDrag;
    setFeatures((features() & QDockWidget::DockWidgetVerticalTitleBar) |
                (bDrag ? QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                       : QDockWidget::NoDockWidgetFeatures));
}

// Stored sizes describe the content, so the caption's thickness is added on the side where it
// lies. With a 17 pixel caption, 274 x 95 becomes 291 x 95 if the caption is vertical and 274 x
// 112 if it is on top. A slot without a valid size falls back to Qt's hint.
QSize CSizingControlBarCF::sizeHint() const
{
    const int iKind = DockingKind();
    const QSize size = iKind == KIND_HORIZONTAL ? m_aSize[0] : iKind == KIND_VERTICAL ? m_aSize[1] : m_aSize[2];
    if (!size.isValid())
        return QDockWidget::sizeHint();
    const QSize caption = m_pCaption->sizeHint();
    return features().testFlag(DockWidgetVerticalTitleBar) ? size + QSize(caption.width(), 0)
                                                           : size + QSize(0, caption.height());
}

QSize CSizingControlBarCF::minimumSizeHint() const
{
    const int iKind = DockingKind();
    const QSize size = iKind == KIND_HORIZONTAL ? m_aSize[3] : iKind == KIND_VERTICAL ? m_aSize[4] : m_aSize[5];
    return size.isValid() ? size.boundedTo(QSize(400, 400)) : QDockWidget::minimumSizeHint();
}

// The minimum goes on the content widget. Sizes stored before there is one have no effect here,
// which is why Create calls this again after setWidget.
void CSizingControlBarCF::ApplyMinimum()
{
    const QSize minimum = minimumSizeHint();
    if (widget() != nullptr && minimum.isValid())
        widget()->setMinimumSize(minimum);
}

// QDockWidget handles the event first, so the content can take its new size before the cells are
// computed. Paint is among the triggers because the host may become ready only after the last
// resize.
bool CSizingControlBarCF::event(QEvent* pEvent)
{
    const bool bResult = QDockWidget::event(pEvent);
    switch (pEvent->type())
    {
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        if (m_bFontsPending != 0)
            InitFonts();
        if (m_bFontsPending == 0 && m_pHost != nullptr && m_pHost->IsStartUpComplete() && isVisible())
            RecalcLayout();
        break;
    case QEvent::WindowTitleChange:
        if (m_pCaption != nullptr)
            m_pCaption->update();
        break;
    default:
        break;
    }
    return bResult;
}

void CSizingControlBarCF::InitFonts()
{
    if (m_pHost == nullptr)
        return; // no main window yet: try again at the next paint
    // Emptying the cells makes the remembered rectangles differ from any real content size, so the
    // next RecalcLayout places the elements and sets their fonts.
    m_abFontReset.fill(1);
    m_alfElement.fill(BarLayout::SFontSpec{});
    m_alfApplied.fill(BarLayout::SFontSpec{});
    m_arcCell.fill(QRect());
    m_dWideFactor = 3.0;
    m_dTallFactor = 1.0 / 3.0;
    m_bFontsPending = 0;
}

void CSizingControlBarCF::RecalcLayout()
{
    QWidget* pContent = widget();
    if (pContent == nullptr)
        return;
    const QRect client(0, 0, pContent->width(), pContent->height());
    // Cells 0 and 1 hold the last client rectangle. This exit keeps repeated paints cheap and
    // stops a layout done during a paint from causing another one. A content of 0 x 0 equals the
    // emptied cells and is skipped as well.
    if (client == m_arcCell[1] && m_arcCell[0] == client)
        return;
    m_arcCell[0] = client;
    m_arcCell[1] = client;
    BarLayout::ComputeCells(client, m_dWideFactor, m_dTallFactor, m_arcCell);
    if (m_eKind == BAR_CHANNEL)
        LayoutChannelView();
    else if (m_eKind == BAR_DIAGRAM)
    {
        if (auto* pView = dynamic_cast<IDiagramBarView*>(pContent))
            pView->FitToBar(this, client);
    }
}

void CSizingControlBarCF::LayoutChannelView()
{
    const auto* pView = dynamic_cast<const IChannelBarView*>(widget());
    if (pView == nullptr)
        return;
    for (int i = 0; i < BarLayout::kElementCount; ++i)
    {
        if (QWidget* pElement = pView->BarElement(i))
            pElement->setGeometry(m_arcCell[static_cast<std::size_t>(3 + i)]);
    }
    // Cell 10 remembers the size of cell 3 at the last font change. The sizes of cells 4 to 9
    // follow from that of cell 3, so this one comparison is enough, and a mere move of the block
    // leaves the fonts alone.
    if (m_arcCell[3].size() == m_arcCell[10].size())
        return;
    m_arcCell[10] = m_arcCell[3];
    for (int i = 0; i < BarLayout::kElementCount; ++i)
    {
        if (QWidget* pElement = pView->BarElement(i))
            ApplyFont(pElement, i);
    }
}

// Returns true when the character size differs from the applied one and a new font is due. The
// weight is not compared because it is fixed for each element.
bool CSizingControlBarCF::UpdateFontMetrics(int iElement)
{
    const auto i = static_cast<std::size_t>(iElement);
    const BarLayout::SFontSpec wanted = BarLayout::FontForCell(iElement, m_arcCell[3 + i]);
    if (wanted.iWidth == m_alfApplied[i].iWidth && wanted.iHeight == m_alfApplied[i].iHeight)
        return false;
    if (m_abFontReset[i] != 0)
    {
        m_alfElement[i] = BarLayout::SFontSpec{};
        m_abFontReset[i] = 0;
    }
    m_alfElement[i] = wanted;
    m_alfApplied[i] = wanted;
    return true;
}

void CSizingControlBarCF::ApplyFont(QWidget* pElement, int iElement)
{
    if (!UpdateFontMetrics(iElement))
        return;
    BarLayout::SFontSpec spec = m_alfElement[static_cast<std::size_t>(iElement)];
    // The small fields' narrowest font is one pixel narrower still.
    if (iElement >= 1 && iElement <= 3 && spec.iHeight == 13 && spec.iWidth == 4)
        spec.iWidth = 3;
    m_alfApplied[static_cast<std::size_t>(iElement)] = spec;
    pElement->setFont(BarLayout::MakeElementFont(spec));
    pElement->update();
}

void CSizingControlBarCF::mousePressEvent(QMouseEvent* pEvent)
{
    // A click in the bar activates it: the focus goes to its view.
    if (widget() != nullptr && !ContentWidgetHasFocus())
    {
        QWidget* pTarget = widget()->focusWidget() != nullptr ? widget()->focusWidget() : widget();
        pTarget->setFocus(Qt::MouseFocusReason);
    }
    // Set directly, so the caption turns active even if the view accepts no focus; the next focus
    // change works it out again.
    m_bActive = 1;
    m_pCaption->update();
    QDockWidget::mousePressEvent(pEvent);
}

bool CSizingControlBarCF::ContentWidgetHasFocus() const
{
    const QWidget* pFocus = QApplication::focusWidget();
    return pFocus != nullptr && isAncestorOf(pFocus);
}

void CSizingControlBarCF::OnFocusChanged()
{
    const int bActive = ContentWidgetHasFocus() ? 1 : 0;
    if (bActive != m_bActive)
    {
        m_bActive = bActive;
        m_pCaption->update();
    }
}

// The bar is hidden before the host hears of it, so the host finds it already closed. Until the
// font state is ready and start-up is complete, the bar closes without telling the host.
void CSizingControlBarCF::OnCloseButton()
{
    hide();
    if (m_bFontsPending == 0 && m_pHost != nullptr && m_pHost->IsStartUpComplete())
        m_pHost->OnBarClosedByUser(this);
}

CViewBar::CViewBar(EBarKind eKind, int iChannel, const QString& strTitle, QWidget* pParent)
    : CSizingControlBarCF(eKind, iChannel, strTitle, pParent)
{
    // The minimums in slots 3 to 5 equal the normal sizes in 0 to 2, so the view can grow from its
    // starting size but not shrink below it.
    StoreSize(274, 95, 0);
    StoreSize(274, 111, 1);
    StoreSize(259, 93, 2);
    StoreSize(274, 95, 3);
    StoreSize(274, 111, 4);
    StoreSize(259, 93, 5);
}

bool CViewBar::Create(QWidget* pView)
{
    if (pView == nullptr)
        return false;
    setWidget(pView); // the bar owns the view
    ApplyMinimum();
    return true;
}

CViewBarDiagram::CViewBarDiagram(const QString& strTitle, QWidget* pParent)
    : CSizingControlBarCF(BAR_DIAGRAM, -1, strTitle, pParent)
{
    StoreSize(200, 160, 8);
    // Drags and double clicks wait for the main window's start-up.
    SetDragFlag(false);
}

bool CViewBarDiagram::Create(QWidget* pView)
{
    if (pView == nullptr)
        return false;
    setWidget(pView);
    ApplyMinimum();
    return true;
}

CViewBarNavi::CViewBarNavi(const QString& strTitle, QWidget* pParent)
    : CSizingControlBarCF(BAR_NAVIGATION, -1, strTitle, pParent)
{
    // Starts at 200 x 400 for the three kinds, with a minimum of 50 x 50.
    StoreSize(200, 400, 6);
    StoreSize(50, 50, 7);
}

namespace BarState
{

namespace
{

constexpr const char* kEntryLayout = "DockLayout";
constexpr const char* kEntryBars = "Bars";

QString SizesEntry(const QString& strBar)
{
    return QStringLiteral("Sizes_") + strBar;
}

// Floating bars remain children of the main window and are found too; bars nested deeper are not.
QList<CSizingControlBarCF*> BarsOf(const QMainWindow& window)
{
    return window.findChildren<CSizingControlBarCF*>(Qt::FindDirectChildrenOnly);
}

} // namespace

QString Section()
{
    return QStringLiteral("AllViewState\\BarState\\ViewBar");
}

void SaveSizes(const QMainWindow& window, CProfileStore& profile)
{
    for (CSizingControlBarCF* pBar : BarsOf(window))
    {
        QStringList sizes;
        for (int iSlot = 0; iSlot < 6; ++iSlot)
        {
            const QSize size = pBar->SizeOf(iSlot);
            // A slot without a size is written as -1x-1, which LoadSizes rejects, so the bar keeps
            // its default for it.
            sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        }
        profile.WriteProfileString(Section(), SizesEntry(pBar->objectName()), sizes.join(u','));
    }
}

void Save(QMainWindow& window, CProfileStore& profile)
{
    QStringList names;
    for (CSizingControlBarCF* pBar : BarsOf(window))
        names << pBar->objectName();
    SaveSizes(window, profile);
    profile.WriteProfileString(Section(), QString::fromLatin1(kEntryBars), names.join(u','));
    profile.WriteProfileBinary(Section(), QString::fromLatin1(kEntryLayout), window.saveState());
}

// Checks one direction only. If Bar110 and Bar185 were saved and the window has no Bar185, the
// result is false, while an additional bar in the window is accepted. An empty or absent list
// passes.
bool Verify(const QMainWindow& window, const CProfileStore& profile)
{
    const QString strBars = profile.GetProfileString(Section(), QString::fromLatin1(kEntryBars));
    if (strBars.isEmpty())
        return true;
    QStringList existing;
    for (CSizingControlBarCF* pBar : BarsOf(window))
        existing << pBar->objectName();
    for (const QString& strName : strBars.split(u',', Qt::SkipEmptyParts))
    {
        if (!existing.contains(strName))
            return false;
    }
    return true;
}

bool Load(QMainWindow& window, const CProfileStore& profile)
{
    const std::optional<QByteArray> layout = profile.GetProfileBinary(Section(), QString::fromLatin1(kEntryLayout));
    if (!layout || !Verify(window, profile))
        return false;
    // Sizes come first, so that the size hints are up to date when restoreState arranges the bars.
    LoadSizes(window, profile);
    return window.restoreState(*layout);
}

void LoadSizes(QMainWindow& window, const CProfileStore& profile)
{
    for (CSizingControlBarCF* pBar : BarsOf(window))
    {
        const QStringList sizes =
            profile.GetProfileString(Section(), SizesEntry(pBar->objectName())).split(u',', Qt::SkipEmptyParts);
        // Slots are told apart by position alone, so a list of any other length is dropped as a
        // whole.
        if (sizes.size() != 6)
            continue;
        for (int iSlot = 0; iSlot < 6; ++iSlot)
        {
            const QStringList parts = sizes[iSlot].split(u'x');
            bool bW = false;
            bool bH = false;
            const int w = parts.value(0).toInt(&bW);
            const int h = parts.value(1).toInt(&bH);
            // Each slot is judged by itself: 274x95 is stored, while 0x95, 274 or 274x95x1 leave
            // the earlier value in place.
            if (parts.size() == 2 && bW && bH && w > 0 && h > 0 && w < 100000 && h < 100000)
                pBar->StoreSize(w, h, iSlot);
        }
    }
}

} // namespace BarState
