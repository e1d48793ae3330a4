#pragma once

#include <QDockWidget>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <array>

class QMainWindow;
class CProfileStore;
class CBarCaption;

// The seven elements of a channel view that its bar lays out and scales: the value, tare,
// minimum and maximum fields (0..3) and the three buttons (4..6).
class IChannelBarView
{
public:
    virtual ~IChannelBarView() = default;
    virtual QWidget* BarElement(int iElement) const = 0;
};

// A view that fits itself into the diagram bar whenever the bar's client area changes.
class IDiagramBarView
{
public:
    virtual ~IDiagramBarView() = default;
    virtual void FitToBar(QWidget* pBar, const QRect& client) = 0;
};

class CSizingControlBarCF;

// What the bars need of the main window.
class IControlBarHost
{
public:
    virtual ~IControlBarHost() = default;
    // True once every view has registered and start-up has completed.
    virtual bool IsStartUpComplete() const = 0;
    // The user closed a bar with its close button: the window brings its view commands and the
    // stored bar states in line with what is visible now.
    virtual void OnBarClosedByUser(CSizingControlBarCF* pBar) = 0;
};

// The size and font arithmetic of a channel bar; no widgets involved.
namespace BarLayout
{
constexpr int kElementCount = 7;
constexpr int kCellCount = 11;

// The wanted font of one element: width and height in pixels (0 = not set yet) and weight.
struct SFontSpec
{
    int iWidth = 0;
    int iHeight = 0;
    int iWeight = 400;
    bool operator==(const SFontSpec&) const = default;
};

// Content area (cell 2) and element cells (3..9) of a client rectangle, as x, y, width, height.
// The content area keeps about three times as wide as high: a tall bar uses its full width, a
// wide bar its full height.
void ComputeCells(const QRect& client, double dWideFactor, double dTallFactor, std::array<QRect, kCellCount>& cells);
// The font an element cell asks for (element 0..6, its cell).
SFontSpec FontForCell(int iElement, const QRect& cell);
// One of the 64 slices of the caption band: each colour part blended from first to second.
QColor CaptionSliceColor(const QColor& first, const QColor& second, int iSlice);
// A font of the wanted pixel width and height (the system's sans-serif face).
QFont MakeElementFont(const SFontSpec& spec);
} // namespace BarLayout

// A docking bar of the main window with the program's own caption: a gradient band with the
// bar's title (a vertical band with rotated text while docked at the top or bottom) and a close
// button. Channel bars lay out and scale the controls of their view; the diagram bar fits its
// view. Sizes are kept per docking kind, with a minimum for each.
class CSizingControlBarCF : public QDockWidget
{
    Q_OBJECT

public:
    enum EBarKind
    {
        BAR_CHANNEL, // a channel view A..D, P1, P2
        BAR_LIGHT,   // the OK/not-OK light
        BAR_DIAGRAM,
        BAR_NAVIGATION
    };
    // Docking kinds of SetBarSize and the size slots.
    enum EDockKind
    {
        KIND_FLOATING = 0,
        KIND_HORIZONTAL = 1, // docked at the top or bottom
        KIND_VERTICAL = 2    // docked at the left or right
    };

    CSizingControlBarCF(EBarKind eKind, int iChannel, const QString& strTitle, QWidget* pParent);
    ~CSizingControlBarCF() override;

    EBarKind BarKind() const { return m_eKind; }
    int Channel() const { return m_iChannel; }
    void SetHost(IControlBarHost* pHost) { m_pHost = pHost; }

    // Size slots: 0 horizontal, 1 vertical, 2 floating, 3..5 their minimums, 6 the three sizes,
    // 7 the three minimums, 8 all six; 9 floating size plus a move of the floating window to the
    // given point. Every slot ends by laying the docking window out again.
    void StoreSize(int iWidth, int iHeight, int iSlot);
    // Sets the size of one docking kind and lays the bar out; other kinds change nothing.
    void SetBarSize(int iKind, int iWidth, int iHeight);
    QSize SizeOf(int iSlot) const;
    // 0 not docked, 1 docked at the top or bottom, 2 docked at the left or right.
    int DockingKind() const;
    // Floating size and the floating window's top-left corner.
    void SetBarRect(const QRect& rect);
    QSize GetFloatSize() const { return m_aSize[2]; }
    // The dock area the bar is in; Qt::NoDockWidgetArea while floating.
    Qt::DockWidgetArea GetDockBarID() const;

    // Drags and double clicks move or float the bar only while this is set.
    void SetDragFlag(bool bDrag);
    bool DragFlag() const { return m_bDragFlag; }

    // Lays the hosted view out for the current client area (done by every paint once start-up
    // has completed and the area has changed).
    void RecalcLayout();
    const std::array<QRect, BarLayout::kCellCount>& Cells() const { return m_arcCell; }
    const BarLayout::SFontSpec& AppliedFont(int iElement) const { return m_alfApplied[static_cast<std::size_t>(iElement)]; }
    bool IsActive() const { return m_bActive != 0; }
    QString CaptionFontFamily() const { return m_strCaptionFont; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Gives the hosted view the minimum size of the current docking kind.
    void ApplyMinimum();
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    friend class CBarCaption;

    void InitFonts();
    void LayoutChannelView();
    bool UpdateFontMetrics(int iElement);
    void ApplyFont(QWidget* pElement, int iElement);
    void OnCloseButton();
    void OnFocusChanged();
    QMainWindow* DockingWindow() const;
    bool ContentWidgetHasFocus() const;

    const EBarKind m_eKind;
    const int m_iChannel;
    IControlBarHost* m_pHost = nullptr;
    CBarCaption* m_pCaption = nullptr; // the title bar widget, owned by this bar
    bool m_bDragFlag = true;

    // Horizontal, vertical and floating size, then their minimums.
    std::array<QSize, 6> m_aSize;

    int m_bActive = 0;
    QString m_strCaptionFont;
    int m_bFontsPending = 1;
    std::array<QRect, BarLayout::kCellCount> m_arcCell{};
    double m_dWideFactor = 3.0;
    double m_dTallFactor = 1.0 / 3.0;
    std::array<BarLayout::SFontSpec, BarLayout::kElementCount> m_alfElement{};
    std::array<BarLayout::SFontSpec, BarLayout::kElementCount> m_alfApplied{};
    std::array<int, BarLayout::kElementCount> m_abFontReset{};
};

// A bar of a channel view (A, B, C, D, P1, P2) or of the OK/not-OK light.
class CViewBar : public CSizingControlBarCF
{
    Q_OBJECT

public:
    CViewBar(EBarKind eKind, int iChannel, const QString& strTitle, QWidget* pParent);
    // Puts the view into the bar (the bar owns it).
    bool Create(QWidget* pView);
};

// The bar of the diagram view; it ignores drags until the main window's start-up completes.
class CViewBarDiagram : public CSizingControlBarCF
{
    Q_OBJECT

public:
    CViewBarDiagram(const QString& strTitle, QWidget* pParent);
    bool Create(QWidget* pView);
};

// The bar of the navigation tree.
class CViewBarNavi : public CSizingControlBarCF
{
    Q_OBJECT

public:
    CViewBarNavi(const QString& strTitle, QWidget* pParent);
};

// The docking layout and the bar sizes in the settings, below "AllViewState\BarState\ViewBar".
namespace BarState
{
QString Section();
// Writes every bar's six sizes.
void SaveSizes(const QMainWindow& window, CProfileStore& profile);
// Reads the bar sizes stored for the window's bars.
void LoadSizes(QMainWindow& window, const CProfileStore& profile);
// Writes the window's docking layout, the names of its bars and every bar's sizes.
void Save(QMainWindow& window, CProfileStore& profile);
// True when the stored layout names only bars the window has (an empty profile verifies).
bool Verify(const QMainWindow& window, const CProfileStore& profile);
// Reads the bar sizes and then the docking layout; false when nothing was stored.
bool Load(QMainWindow& window, const CProfileStore& profile);
} // namespace BarState
