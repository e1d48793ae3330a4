#include "display/ControlBars.h"

#include "platform/ProfileStore.h"
#include "tests/shell/TempXdgHome.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

using BarLayout::SFontSpec;

// The events go straight to the widget and are handled before the call returns, so the effect can
// be checked at once. The release carries NoButton because that argument is the state after the
// event.
void Click(QWidget* pWidget, const QPoint& point)
{
    const QPoint global = pWidget->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
    QCoreApplication::sendEvent(pWidget, &release);
}

TEST(BarLayout, CellsOfWideAndTallBars)
{
    std::array<QRect, BarLayout::kCellCount> cells{};
    // 100 / 10 > 300 / 30 is false: a wide bar.
    BarLayout::ComputeCells(QRect(0, 0, 300, 100), 3.0, 1.0 / 3.0, cells);
    // cells[2] is the content area and cells[3] its upper half. Below lie two rows of three cells,
    // 93 wide and 18 high with gaps of 4: the third column starts at 6 + 2 * 97 = 200, the second
    // row at 52 + 18 + 4 = 74.
    EXPECT_EQ(cells[2], QRect(6, 4, 288, 88));
    EXPECT_EQ(cells[3], QRect(6, 4, 288, 44));
    EXPECT_EQ(cells[4], QRect(6, 52, 93, 18));
    EXPECT_EQ(cells[6], QRect(6 + 2 * 97, 52, 93, 18));
    EXPECT_EQ(cells[9], QRect(6 + 2 * 97, 74, 93, 18));

    BarLayout::ComputeCells(QRect(0, 0, 200, 300), 3.0, 1.0 / 3.0, cells);
    // 300 / 10 > 200 / 30 makes this a tall bar: the width sets the size, and the content is 54
    // high instead of filling the 300.
    EXPECT_EQ(cells[2], QRect(4, 4, 188, 54));
}

TEST(BarLayout, ElementFontsFollowTheirCells)
{
    EXPECT_EQ(BarLayout::FontForCell(0, QRect(0, 0, 288, 44)), (SFontSpec{15, 41, 400}));
    EXPECT_EQ(BarLayout::FontForCell(1, QRect(0, 0, 93, 18)), (SFontSpec{4, 17, 400}));
    EXPECT_EQ(BarLayout::FontForCell(5, QRect(0, 0, 93, 18)), (SFontSpec{5, 12, 700}));

    EXPECT_EQ(BarLayout::CaptionSliceColor(QColor(0, 0, 0), QColor(64, 128, 255), 0), QColor(0, 0, 0));
    // Slice 32 is half way between the two colours; 255 / 2 is cut to 127, not rounded up.
    EXPECT_EQ(BarLayout::CaptionSliceColor(QColor(0, 0, 0), QColor(64, 128, 255), 32), QColor(32, 64, 127));
}

class CFakeHost : public IControlBarHost
{
public:
    bool IsStartUpComplete() const override { return bStarted; }
    void OnBarClosedByUser(CSizingControlBarCF* pBar) override { closed.push_back(pBar); }
    bool bStarted = true;
    std::vector<CSizingControlBarCF*> closed;
};

// A channel view: three fields and three buttons in a row, as the bar expects them.
class CFakeChannelView : public QWidget, public IChannelBarView
{
public:
    CFakeChannelView()
    {
        // Elements 0 to 3 are edit fields and 4 to 6 are buttons; all are children of the view,
        // which deletes them.
        for (int i = 0; i < 4; ++i)
            m_apElement[static_cast<std::size_t>(i)] = new QLineEdit(this);
        for (int i = 4; i < 7; ++i)
            m_apElement[static_cast<std::size_t>(i)] = new QPushButton(QStringLiteral("Tara"), this);
    }
    QWidget* BarElement(int iElement) const override { return m_apElement[static_cast<std::size_t>(iElement)]; }

private:
    std::array<QWidget*, 7> m_apElement{};
};

TEST(ControlBars, ChannelBarPlacesAndScalesItsViewOnlyWhenTheAreaChanges)
{
    CFakeHost host;
    CViewBar bar(CSizingControlBarCF::BAR_CHANNEL, 0, QStringLiteral("Kanal 1"), nullptr);
    bar.SetHost(&host);
    auto* pView = new CFakeChannelView;
    ASSERT_TRUE(bar.Create(pView));
    bar.show();
    // resize() does not go below a widget's minimum size, so a minimum could keep the sizes below
    // from being reached.
    pView->setMinimumSize(0, 0);

    pView->resize(300, 100);
    bar.RecalcLayout();
    EXPECT_EQ(pView->BarElement(0)->geometry(), QRect(6, 4, 288, 44));
    EXPECT_EQ(pView->BarElement(6)->geometry(), QRect(200, 74, 93, 18));
    EXPECT_EQ(bar.AppliedFont(0), (SFontSpec{15, 41, 400}));
    EXPECT_EQ(bar.AppliedFont(1), (SFontSpec{4, 17, 400}));

    // A tare cell of 77 x 14 asks for width 4 at height 13: the font is made 3 wide.
    pView->resize(300, 84);
    bar.RecalcLayout();
    EXPECT_EQ(bar.Cells()[4].size(), QSize(77, 14));
    EXPECT_EQ(bar.AppliedFont(1), (SFontSpec{3, 13, 400}));
    EXPECT_EQ(bar.AppliedFont(4).iWeight, 700);
    EXPECT_TRUE(pView->BarElement(4)->font().bold());

    // Only the height changes in the wide case: content area and fonts follow.
    pView->resize(300, 96);
    bar.RecalcLayout();
    // Losing 4 pixels of height costs 12 of width at the ratio of 3: 288 becomes 276, and the left
    // margin grows from 6 to 12 so that the content stays centred.
    EXPECT_EQ(bar.Cells()[2], QRect(12, 4, 276, 84));
    EXPECT_EQ(bar.AppliedFont(0), (SFontSpec{14, 40, 400}));
}

TEST(ControlBars, CloseButtonHidesTheBarAndTellsTheWindowOnceStarted)
{
    CFakeHost host;
    host.bStarted = false;
    CViewBar bar(CSizingControlBarCF::BAR_CHANNEL, 1, QStringLiteral("Kanal 2"), nullptr);
    bar.SetHost(&host);
    bar.Create(new CFakeChannelView);
    bar.resize(300, 140);
    bar.show();
    QWidget* pCaption = bar.titleBarWidget();
    ASSERT_NE(pCaption, nullptr);
    const QPoint closePoint(pCaption->width() - 8, pCaption->height() / 2);

    Click(pCaption, closePoint);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(host.closed.empty()); // before start-up the window's commands are left alone

    host.bStarted = true;
    bar.show();
    Click(pCaption, closePoint);
    EXPECT_FALSE(bar.isVisible());
    // One entry after two closings: the one before start-up was complete is not reported later.
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], &bar);

    // A click on the band away from the button closes nothing.
    bar.show();
    Click(pCaption, QPoint(20, pCaption->height() / 2));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(host.closed.size(), 1u);
}

TEST(ControlBars, DiagramBarIgnoresDragsUntilStartUpAndBottomBarsGetAVerticalCaption)
{
    QMainWindow window;
    CViewBarDiagram diagram(QStringLiteral("Diagramm"), &window);
    diagram.Create(new QWidget);
    EXPECT_FALSE(diagram.features().testFlag(QDockWidget::DockWidgetMovable));
    EXPECT_FALSE(diagram.features().testFlag(QDockWidget::DockWidgetFloatable));
    diagram.SetDragFlag(true);
    EXPECT_TRUE(diagram.features().testFlag(QDockWidget::DockWidgetMovable));

    window.addDockWidget(Qt::BottomDockWidgetArea, &diagram);
    EXPECT_EQ(diagram.DockingKind(), CSizingControlBarCF::KIND_HORIZONTAL);
    EXPECT_TRUE(diagram.features().testFlag(QDockWidget::DockWidgetVerticalTitleBar));
    window.removeDockWidget(&diagram);
    window.addDockWidget(Qt::RightDockWidgetArea, &diagram);
    // removeDockWidget hides the bar and addDockWidget does not show it again, so it has to be
    // shown here.
    diagram.show();
    EXPECT_EQ(diagram.DockingKind(), CSizingControlBarCF::KIND_VERTICAL);
    EXPECT_FALSE(diagram.features().testFlag(QDockWidget::DockWidgetVerticalTitleBar));

    EXPECT_EQ(diagram.SizeOf(0), QSize(200, 160));
    diagram.StoreSize(640, 480, 2);
    // The floating size is the one kept in slot 2; slot 0 still holds 200 x 160 below.
    EXPECT_EQ(diagram.GetFloatSize(), QSize(640, 480));
    diagram.StoreSize(1, 1, 12); // unknown slot: nothing stored
    EXPECT_EQ(diagram.SizeOf(0), QSize(200, 160));
}

// The main window's bars as the program docks them.
struct SBarWindow
{
    // The window is the parent of the bars and deletes them; the vector merely points to them.
    // Entries 0 and 1 are the channel bars on the right, 2 is the navigation bar on the left.
    SBarWindow()
    {
        window.resize(1000, 760);
        window.setCentralWidget(new QWidget);
        for (int i = 0; i < 2; ++i)
        {
            auto* pBar = new CViewBar(CSizingControlBarCF::BAR_CHANNEL, i, QStringLiteral("Kanal %1").arg(i + 1), &window);
            pBar->Create(new QWidget);
            window.addDockWidget(Qt::RightDockWidgetArea, pBar);
            bars.push_back(pBar);
        }
        auto* pNavi = new CViewBarNavi(QStringLiteral("Navigation"), &window);
        pNavi->setWidget(new QWidget);
        window.addDockWidget(Qt::LeftDockWidgetArea, pNavi);
        bars.push_back(pNavi);
        window.show();
    }
    QMainWindow window;
    std::vector<CSizingControlBarCF*> bars;
};

TEST(BarState, LayoutAndSizesSurviveARestart)
{
    CTempXdgHome home;
    {
        SBarWindow first;
        CProfileStore profile;
        // An empty profile passes Verify yet gives Load nothing to apply, so the two answers
        // differ.
        EXPECT_TRUE(BarState::Verify(first.window, profile)); // nothing stored yet
        EXPECT_FALSE(BarState::Load(first.window, profile));

        first.window.removeDockWidget(first.bars[1]);
        first.window.addDockWidget(Qt::LeftDockWidgetArea, first.bars[1]);
        first.bars[1]->show();
        first.bars[0]->hide();
        first.bars[2]->StoreSize(230, 420, 1);
        BarState::Save(first.window, profile);
        ASSERT_TRUE(profile.Flush());
    }
    SBarWindow second;
    CProfileStore profile;
    ASSERT_TRUE(BarState::Load(second.window, profile));
    // A new window docks this bar on the right and shows bar 0, so finding them on the left and
    // hidden proves that the stored layout was applied.
    EXPECT_EQ(second.window.dockWidgetArea(second.bars[1]), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(second.bars[0]->isHidden());
    EXPECT_EQ(second.bars[2]->SizeOf(1), QSize(230, 420));
}

TEST(BarState, ALayoutNamingAnUnknownBarIsNeverLoaded)
{
    CTempXdgHome home;
    SBarWindow window;
    CProfileStore profile;
    BarState::Save(window.window, profile);
    // A valid layout is saved first and then just its list of bars is replaced, so the refusal
    // comes from the list naming Bar999. One unknown name rejects the whole layout.
    profile.WriteProfileString(BarState::Section(), QStringLiteral("Bars"), QStringLiteral("Bar110,Bar999"));
    EXPECT_FALSE(BarState::Verify(window.window, profile));
    EXPECT_FALSE(BarState::Load(window.window, profile));
}

} // namespace
