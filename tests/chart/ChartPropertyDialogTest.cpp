/*
 * Drives the chart's property window and the label dialog through their real widgets, and checks
 * both directions: chart fields showing up in controls, and edits reaching the chart on Apply or
 * OK. A fixture builds a chart with three curves and its window, and small helpers look a control
 * up by number and act on it with the signals a user's action would send. A presenter installed in
 * the message box service answers dialogs at once, so nothing waits for input. Edits stay in a
 * page until Apply or OK, so the tests compare the chart before and after that click. A few plain
 * tests cover the step and format functions and the caption tables without a chart.
 */
#include "chart/AxisDlg.h"
#include "chart/ChartDlg.h"
#include "chart/ChartPage.h"
#include "chart/ColorButton.h"
#include "chart/CurveDlg.h"
#include "chart/LabelDlg.h"
#include "chart/XGraph.h"
#include "chart/XGraphDataNotation.h"
#include "platform/MessageBoxService.h"
#include "platform/OleDate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <span>

namespace
{
// Answers the colour and font choosers with a chosen colour and font, as a user would.
class CChoosingPresenter : public CBoxPresenter
{
public:
    // The colour cases in ApplyWritesEachFieldBack expect this value as RGB(255, 0, 0), so the two
    // must change together.
    QColor colour = Qt::red;
    // Counts RunDialog calls and leaves message boxes out; a test compares the count before and
    // after an action to see that a dialog was asked for.
    int nDialogs = 0;
    int ShowBox(QWidget*, const SBoxRequest&) override { return IDOK; }
    // Returns IDOK without running the dialog's event loop, so a modal chooser cannot block the
    // test. A dialog that is no QColorDialog is counted and accepted as it stands.
    int RunDialog(QDialog& dialog) override
    {
        ++nDialogs;
        if (auto* pColour = dynamic_cast<QColorDialog*>(&dialog))
            pColour->setCurrentColor(colour);
        return IDOK;
    }
};

// Swaps the presenter in for the lifetime of this object. InstallPresenter hands back the one it
// replaces, which is kept here and put back by the destructor, so later tests find the service as
// it was.
struct ScopedPresenter
{
    // Not owned: the service holds the presenter, so this pointer is good while that presenter
    // stays installed.
    CChoosingPresenter* p = nullptr;
    std::unique_ptr<CBoxPresenter> pPrevious;
    ScopedPresenter()
    {
        auto pPresenter = std::make_unique<CChoosingPresenter>();
        // Taken before the move, because pPresenter is null afterwards.
        p = pPresenter.get();
        pPrevious = CMessageBoxService::InstallPresenter(std::move(pPresenter));
    }
    ~ScopedPresenter() { CMessageBoxService::InstallPresenter(std::move(pPrevious)); }
};

// Looks a control up by its number on the page and casts it. T may be a base class, as in Click,
// where QAbstractButton covers check boxes and radio buttons alike. A missing control or one of
// another type records a failure with its number; the check does not end the test, and null is
// returned.
template <class T> T* Ctl(CChartPropertyPage* pPage, int nId)
{
    auto* p = dynamic_cast<T*>(pPage->GetDlgItem(nId));
    EXPECT_NE(p, nullptr) << "control " << nId;
    return p;
}

// What a user does to a control.
void Click(CChartPropertyPage* pPage, int nId)
{
    // click() toggles a check box, so the result depends on its state before, and it does nothing
    // on a disabled button. A control that enables others therefore has to be clicked first.
    Ctl<QAbstractButton>(pPage, nId)->click();
}
void Choose(CChartPropertyPage* pPage, int nId, int nIndex)
{
    QComboBox* pCombo = Ctl<QComboBox>(pPage, nId);
    pCombo->setCurrentIndex(nIndex);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is sent by hand. It goes out even if nIndex was already current.
    emit pCombo->activated(nIndex);
}
void Type(CChartPropertyPage* pPage, int nId, const QString& strText)
{
    QLineEdit* pEdit = Ctl<QLineEdit>(pPage, nId);
    pEdit->setText(strText);
    // setText emits textChanged but not textEdited, which stands for typing, so a page listening
    // for edits would miss the change without this line.
    emit pEdit->textEdited(strText);
}
void Spin(CChartPropertyPage* pPage, int nId, int nValue)
{
    // setValue signals a change only if the value differs from the present one, and it clamps to
    // the box's range. A test has to pick a new value inside that range for the page to notice an
    // edit.
    Ctl<QSpinBox>(pPage, nId)->setValue(nValue);
}

// A chart with three series A, B, C (B and C on Y axes of their own) and its property window.
struct PropertyFixture : ::testing::Test
{
    // Declared first, so it is installed before the chart exists and removed after the other
    // members are gone.
    ScopedPresenter presenter;
    std::unique_ptr<CXGraph> pChart = std::make_unique<CXGraph>();
    CChartPage* pWindow = nullptr;
    // A member rather than a local of SetUp, so the points outlive the chart that TearDown
    // destroys.
    std::array<TDataPoint, 3> aPoints{{{0, 1}, {1, 4}, {2, 2}}};

    void SetUp() override
    {
        pChart->resize(500, 300);
        const char* apszTitles[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i)
        {
            // Curve i uses X axis 0 and Y axis i. A failed assertion in SetUp keeps the test body
            // from running on a half-built chart.
            ASSERT_NE(pChart->SetData(aPoints.data(), 3, i, 0, i, true, true), nullptr);
            pChart->GetSerie(i).m_strLabel = QString::fromLatin1(apszTitles[i]);
        }
        pWindow = new CChartPage(pChart.get()); // owned by the chart
        pWindow->SetGraph(pChart.get());
    }
    // Destroys the chart, and with it the property window, while the presenter and the points
    // still exist. pWindow dangles from here on.
    void TearDown() override { pChart.reset(); }

    // Shows the window and brings one tab to the front. The window has to be shown as well, since
    // a page inside a hidden window does not count as visible. The enum's values double as tab
    // positions.
    CChartPropertyPage* Open(EChartPageTab eTab)
    {
        pWindow->show();
        pWindow->TabControl()->setCurrentIndex(static_cast<int>(eTab));
        return pWindow->Page(eTab);
    }
};

// Writes the fields straight into the chart after SetUp has built the window, then reads the
// controls. This passes only if the pages take their values from the chart again by the time the
// window is shown. No tab is switched, so pages that are not in front must be filled too.
TEST_F(PropertyFixture, ControlsShowTheChartsCurrentValues)
{
    CXGraph& g = *pChart;
    g.m_crBackground = 0x112233;
    g.m_crInnerArea = 0x445566;
    g.m_crPlotArea = 0x778899;
    g.m_bShowLegend = true;
    g.m_nLegendPos = 0;
    g.m_bCursorSnap = false;
    g.m_nCursorSnapDist = 42;
    CXGraphAxis& y = g.GetYAxis(0);
    y.SetLabel(QStringLiteral("Torque"));
    y.m_bAutoStep = false;
    ASSERT_TRUE(y.SetCurrentRange(-5.0, 15.0, 2.5));
    y.m_strDisplayFormat = QStringLiteral("%5.2f");
    y.m_crColor = 0x0000FF;
    y.m_crGridColor = 0x00FF00;
    y.m_nArrowSize = 7;
    y.m_nTickSize = 3;
    y.m_nSerieMarkerSize = 12;
    y.m_ePlacement = EAxisPlacement::Right;
    y.m_eGridStyle = EPenStyle::Dash;
    y.m_bVisible = false;
    y.m_bShowSerieMarkers = false;
    CXGraphDataSerie& s = g.GetSerie(0);
    s.m_nLineWidth = 3;
    s.m_ePenStyle = EPenStyle::Dot;
    s.m_crColor = 0x00AA00;
    s.m_eDrawMode = ESerieDrawMode::Dots;
    s.m_bShowMarkers = true;
    s.m_eMarkerKind = ESerieMarkerKind::Symbol;
    s.m_nMarkerSymbol = 4;
    s.m_nMarkerSize = 9;
    s.m_bFill = true;
    s.m_eFillStyle = ESerieFillStyle::Cross;
    s.m_bFillXor = false;
    // Curves are counted from zero here, so 2 is C; the fill list further down shows it as "3 C".
    s.m_nFillTo = 2;

    pWindow->show();
    CChartPropertyPage* pChartPage = pWindow->Page(EChartPageTab::Chart);
    CChartPropertyPage* pAxis = pWindow->Page(EChartPageTab::Axis);
    CChartPropertyPage* pCurve = pWindow->Page(EChartPageTab::Curve);
    ASSERT_TRUE(pChartPage && pAxis && pCurve);

    EXPECT_EQ(Ctl<CColorButton>(pChartPage, 6047)->GetColor(), 0x112233u);
    EXPECT_EQ(Ctl<CColorButton>(pChartPage, 6048)->GetColor(), 0x445566u);
    EXPECT_EQ(Ctl<CColorButton>(pChartPage, 6049)->GetColor(), 0x778899u);
    EXPECT_TRUE(Ctl<QCheckBox>(pChartPage, 6050)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(pChartPage, 6051)->currentIndex(), 0);
    EXPECT_FALSE(Ctl<QCheckBox>(pChartPage, 6076)->isChecked());
    EXPECT_EQ(Ctl<QSpinBox>(pChartPage, 6075)->value(), 42);
    QComboBox* pCurves = Ctl<QComboBox>(pChartPage, 6057);
    ASSERT_EQ(pCurves->count(), 3);
    // List texts carry a number counted from one and then the label: the curve at index 1 reads "2
    // B".
    EXPECT_EQ(pCurves->itemText(1), QStringLiteral("2 B"));
    EXPECT_EQ(pCurves->currentIndex(), 0);
    EXPECT_EQ(Ctl<QComboBox>(pChartPage, 6070)->itemText(0), QStringLiteral("1 Torque"));
    EXPECT_EQ(Ctl<QComboBox>(pChartPage, 6070)->currentIndex(), 0);
    EXPECT_EQ(Ctl<QComboBox>(pChartPage, 6055)->currentIndex(), -1);

    EXPECT_EQ(Ctl<QLineEdit>(pAxis, 6010)->text(), QStringLiteral("Torque"));
    EXPECT_EQ(Ctl<QLineEdit>(pAxis, 6040)->text(), QStringLiteral("-5"));
    EXPECT_EQ(Ctl<QLineEdit>(pAxis, 6013)->text(), QStringLiteral("15"));
    EXPECT_EQ(Ctl<QLineEdit>(pAxis, 6024)->text(), QStringLiteral("2.5"));
    EXPECT_FALSE(Ctl<QCheckBox>(pAxis, 6039)->isChecked());
    // The number of decimals is taken from the display format: "%5.2f" gives 2.
    EXPECT_EQ(Ctl<QSpinBox>(pAxis, 6016)->value(), 2);
    EXPECT_EQ(Ctl<CColorButton>(pAxis, 6007)->GetColor(), 0x0000FFu);
    EXPECT_EQ(Ctl<CColorButton>(pAxis, 6033)->GetColor(), 0x00FF00u);
    EXPECT_EQ(Ctl<QSpinBox>(pAxis, 6018)->value(), 7);
    EXPECT_EQ(Ctl<QSpinBox>(pAxis, 6020)->value(), 3);
    EXPECT_EQ(Ctl<QSpinBox>(pAxis, 6022)->value(), 12);
    EXPECT_EQ(Ctl<QComboBox>(pAxis, 6077)->currentIndex(), 1);
    // List positions stand for pen styles. In these tests Dash is entry 1, Dot entry 2, DashDot
    // entry 3 and DashDotDot entry 4.
    EXPECT_EQ(Ctl<QComboBox>(pAxis, 6072)->currentIndex(), 1);
    EXPECT_FALSE(Ctl<QCheckBox>(pAxis, 6009)->isChecked());
    EXPECT_FALSE(Ctl<QCheckBox>(pAxis, 6058)->isChecked());
    // A numeric axis with a fixed range: its range is editable, the time controls are not.
    EXPECT_TRUE(pAxis->GetDlgItem(6040)->isEnabledTo(pAxis));
    // isEnabledTo looks at the control and its parents below the page, so the state of the page or
    // the window around it does not influence the answer.
    EXPECT_FALSE(pAxis->GetDlgItem(6025)->isEnabledTo(pAxis));
    EXPECT_FALSE(pAxis->GetDlgItem(6046)->isEnabledTo(pAxis));

    EXPECT_EQ(Ctl<QLineEdit>(pCurve, 6010)->text(), QStringLiteral("A"));
    EXPECT_EQ(Ctl<QSpinBox>(pCurve, 6035)->value(), 3);
    EXPECT_EQ(Ctl<QComboBox>(pCurve, 6008)->currentIndex(), 2);
    EXPECT_EQ(Ctl<QComboBox>(pCurve, 6034)->currentIndex(), 1);
    EXPECT_EQ(Ctl<CColorButton>(pCurve, 6007)->GetColor(), 0x00AA00u);
    EXPECT_TRUE(Ctl<QCheckBox>(pCurve, 6038)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(pCurve, 6059)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(pCurve, 6060)->currentIndex(), 4);
    EXPECT_EQ(Ctl<QSpinBox>(pCurve, 6022)->value(), 9);
    EXPECT_TRUE(Ctl<QCheckBox>(pCurve, 6011)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(pCurve, 6043)->isChecked()); // the cross hatch
    EXPECT_FALSE(Ctl<QCheckBox>(pCurve, 6012)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(pCurve, 1000)->currentText(), QStringLiteral("3 C"));
    EXPECT_TRUE(pCurve->GetDlgItem(6060)->isEnabledTo(pCurve));
    // Apply waits for the first change.
    EXPECT_FALSE(pChartPage->IsApplyEnabled());
    EXPECT_FALSE(pAxis->IsApplyEnabled());
    EXPECT_FALSE(pCurve->IsApplyEnabled());
}

// Each change enables Apply; Apply writes it into the chart and disables itself again.
TEST_F(PropertyFixture, ApplyWritesEachFieldBack)
{
    // One edit and its expected effect. The cases run in order on the same chart and keep their
    // results, so a new case must aim at a value that neither the fixture nor an earlier case has
    // already set.
    struct Case
    {
        const char* pszField;
        EChartPageTab eTab;
        std::function<void(CChartPropertyPage*)> change;
        // Tells whether the chart holds the new value; it has to be false before Apply and true
        // after it.
        std::function<bool(CXGraph&)> written;
    };
    const Case aCases[] = {
        {"legend shown", EChartPageTab::Chart, [](auto* p) { Click(p, 6050); },
         [](CXGraph& g) { return !g.m_bShowLegend; }},
        {"legend at the left", EChartPageTab::Chart, [](auto* p) { Choose(p, 6051, 0); },
         [](CXGraph& g) { return g.m_nLegendPos == 0; }},
        {"snap radius", EChartPageTab::Chart, [](auto* p) { Spin(p, 6075, 33); },
         [](CXGraph& g) { return g.m_nCursorSnapDist == 33; }},
        {"cursor snap", EChartPageTab::Chart, [](auto* p) { Click(p, 6076); },
         [](CXGraph& g) { return !g.m_bCursorSnap; }},
        {"background colour", EChartPageTab::Chart, [](auto* p) { Ctl<CColorButton>(p, 6047)->click(); },
         [](CXGraph& g) { return g.m_crBackground == RGB(255, 0, 0); }},
        {"axis title", EChartPageTab::Axis, [](auto* p) { Type(p, 6010, QStringLiteral("Speed")); },
         [](CXGraph& g) { return g.GetYAxis(0).GetLabel() == QStringLiteral("Speed"); }},
        {"axis grid", EChartPageTab::Axis, [](auto* p) { Click(p, 6014); },
         [](CXGraph& g) { return !g.GetYAxis(0).m_bShowGrid; }},
        {"axis visible", EChartPageTab::Axis, [](auto* p) { Click(p, 6009); },
         [](CXGraph& g) { return !g.GetYAxis(0).m_bVisible; }},
        {"axis arrow size", EChartPageTab::Axis, [](auto* p) { Spin(p, 6018, 9); },
         [](CXGraph& g) { return g.GetYAxis(0).m_nArrowSize == 9; }},
        {"axis tick size", EChartPageTab::Axis, [](auto* p) { Spin(p, 6020, 2); },
         [](CXGraph& g) { return g.GetYAxis(0).m_nTickSize == 2; }},
        {"axis marker size", EChartPageTab::Axis, [](auto* p) { Spin(p, 6022, 17); },
         [](CXGraph& g) { return g.GetYAxis(0).m_nSerieMarkerSize == 17; }},
        {"axis placement", EChartPageTab::Axis, [](auto* p) { Choose(p, 6077, 1); },
         [](CXGraph& g) { return g.GetYAxis(0).m_ePlacement == EAxisPlacement::Right; }},
        {"grid style", EChartPageTab::Axis, [](auto* p) { Choose(p, 6072, 3); },
         [](CXGraph& g) { return g.GetYAxis(0).m_eGridStyle == EPenStyle::DashDot; }},
        {"grid colour", EChartPageTab::Axis, [](auto* p) { Ctl<CColorButton>(p, 6033)->click(); },
         [](CXGraph& g) { return g.GetYAxis(0).m_crGridColor == RGB(255, 0, 0); }},
        {"fixed range", EChartPageTab::Axis,
         [](auto* p)
         {
             // Autoscale goes off first, which gives the axis the fixed range entered below: -2 to
             // 8 in steps of 2, shown with one decimal.
             Click(p, 6039);
             Type(p, 6040, QStringLiteral("-2"));
             Type(p, 6013, QStringLiteral("8"));
             Type(p, 6024, QStringLiteral("2"));
             Spin(p, 6016, 1);
         },
         [](CXGraph& g)
         {
             double fMin = 0, fMax = 0, fStep = 0;
             g.GetYAxis(0).GetCurrentRange(fMin, fMax, fStep);
             // Exact comparison works here because -2, 8 and 2 have exact binary values. The
             // single decimal chosen in the spin box turns into the format "%5.1f".
             return !g.GetYAxis(0).m_bAutoStep && fMin == -2.0 && fMax == 8.0 && fStep == 2.0 &&
                    g.GetYAxis(0).m_strDisplayFormat == QStringLiteral("%5.1f");
         }},
        {"curve title", EChartPageTab::Curve, [](auto* p) { Type(p, 6010, QStringLiteral("Torque")); },
         [](CXGraph& g) { return g.GetSerie(0).m_strLabel == QStringLiteral("Torque"); }},
        {"line width", EChartPageTab::Curve, [](auto* p) { Spin(p, 6035, 4); },
         [](CXGraph& g) { return g.GetSerie(0).m_nLineWidth == 4; }},
        {"line style", EChartPageTab::Curve, [](auto* p) { Choose(p, 6008, 4); },
         [](CXGraph& g) { return g.GetSerie(0).m_ePenStyle == EPenStyle::DashDotDot; }},
        {"line type", EChartPageTab::Curve, [](auto* p) { Choose(p, 6034, 1); },
         [](CXGraph& g) { return g.GetSerie(0).m_eDrawMode == ESerieDrawMode::Dots; }},
        {"line colour", EChartPageTab::Curve, [](auto* p) { Ctl<CColorButton>(p, 6007)->click(); },
         [](CXGraph& g) { return g.GetSerie(0).m_crColor == RGB(255, 0, 0); }},
        {"curve hidden", EChartPageTab::Curve, [](auto* p) { Click(p, 6009); },
         [](CXGraph& g) { return !g.GetSerie(0).m_bVisible; }},
        {"symbol markers", EChartPageTab::Curve,
         [](auto* p)
         {
             // Markers are switched on before their kind, symbol and size are chosen, because
             // click() is ignored on a button that is disabled.
             Click(p, 6038);
             Click(p, 6059);
             Choose(p, 6060, 6);
             Spin(p, 6022, 14);
         },
         [](CXGraph& g)
         {
             const CXGraphDataSerie& s = g.GetSerie(0);
             return s.m_bShowMarkers && s.m_eMarkerKind == ESerieMarkerKind::Symbol &&
                    s.m_nMarkerSymbol == 6 && s.m_nMarkerSize == 14;
         }},
        {"hatched fill to C", EChartPageTab::Curve,
         [](auto* p)
         {
             // The fill check box comes first: the fill controls follow it, and a click on a
             // disabled one would be lost.
             Click(p, 6011);
             Click(p, 6027);
             Click(p, 6012);
             // The list leaves out the page's own curve. For A it holds "2 B" and "3 C", so entry
             // 1 means curve index 2, not 1.
             Choose(p, 1000, 1);
         },
         [](CXGraph& g)
         {
             const CXGraphDataSerie& s = g.GetSerie(0);
             return s.m_bFill && s.m_eFillStyle == ESerieFillStyle::Vertical && s.m_bFillXor != true &&
                    s.m_nFillTo == 2;
         }},
    };
    for (const Case& c : aCases)
    {
        CChartPropertyPage* pPage = Open(c.eTab);
        ASSERT_TRUE(pPage->isVisible()) << c.pszField;
        // Taken before the edit, so the comparison at the end covers whatever the edit and Apply
        // set off.
        const int nRebuilds = pChart->GetBaseRebuildCount();
        c.change(pPage);
        EXPECT_TRUE(pPage->IsApplyEnabled()) << c.pszField;
        // Catches a page that writes too early, and also a case whose target value the chart
        // already had, which would prove nothing.
        EXPECT_FALSE(c.written(*pChart)) << c.pszField << ": written before Apply";
        Click(pPage, IDC_PAGE_APPLY);
        EXPECT_TRUE(c.written(*pChart)) << c.pszField;
        EXPECT_FALSE(pPage->IsApplyEnabled()) << c.pszField;
        // Paints at once instead of waiting for the event loop, so the rebuild count can be
        // compared straight away.
        pChart->PaintToSnapshot();
        EXPECT_GT(pChart->GetBaseRebuildCount(), nRebuilds) << c.pszField << ": the chart repaints";
        // Apply leaves the window open, unlike OK.
        EXPECT_TRUE(pWindow->isVisible()) << c.pszField;
    }
}

// Uses the line width, which is 1 on a new curve, to tell an abandoned edit from an applied one.
TEST_F(PropertyFixture, OkAppliesAndHidesCancelOnlyHides)
{
    CChartPropertyPage* pCurve = Open(EChartPageTab::Curve);
    Spin(pCurve, 6035, 5);
    Click(pCurve, IDC_PAGE_CANCEL);
    EXPECT_FALSE(pWindow->isVisible());
    EXPECT_EQ(pChart->GetSerie(0).m_nLineWidth, 1);

    // Shown again, the page starts from the chart, not from the abandoned edit.
    pCurve = Open(EChartPageTab::Curve);
    EXPECT_EQ(Ctl<QSpinBox>(pCurve, 6035)->value(), 1);
    // The same 5 as before counts as an edit only because the page went back to 1; setting a spin
    // box to the value it already has sends no signal.
    Spin(pCurve, 6035, 5);
    Click(pCurve, IDC_PAGE_OK);
    EXPECT_FALSE(pWindow->isVisible());
    EXPECT_EQ(pChart->GetSerie(0).m_nLineWidth, 5);

    // The window's close box cancels and keeps the window.
    Open(EChartPageTab::Chart);
    pWindow->close();
    EXPECT_FALSE(pWindow->isVisible());
    // The page is still there after closing, so the window was hidden and not deleted.
    EXPECT_NE(pWindow->Page(EChartPageTab::Chart), nullptr);
}

TEST_F(PropertyFixture, EscapeAndEnterInsideAPageLeaveTheWindowOpen)
{
    CChartPropertyPage* pCurve = Open(EChartPageTab::Curve);
    QLineEdit* pTitle = Ctl<QLineEdit>(pCurve, 6010);
    // An edit must be pending before the keys are sent. With Apply disabled from the start, the
    // check that Enter applies nothing would mean little.
    Type(pCurve, 6010, QStringLiteral("X"));
    for (int nKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
    {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        // A key the line edit does not accept travels on to its parent widgets, and a plain
        // QDialog would close on Escape and press its default button on Enter. Sending to the
        // field covers that whole path.
        QApplication::sendEvent(pTitle, &press);
        EXPECT_TRUE(pWindow->isVisible()) << nKey;
    }
    EXPECT_TRUE(pCurve->IsApplyEnabled()) << "Enter applies nothing";
    EXPECT_EQ(pChart->GetSerie(0).m_strLabel, QStringLiteral("A"));
}

// The axis page describes one axis at a time, either an X or a Y axis, so a choice in one list has
// to clear the other.
TEST_F(PropertyFixture, ChoosingAnAxisClearsTheOtherListAndRefillsTheAxisPage)
{
    pChart->GetXAxis(0).SetLabel(QStringLiteral("Time"));
    CChartPropertyPage* pPage = Open(EChartPageTab::Chart);
    auto* pChartDlg = static_cast<CChartDlg*>(pPage);
    Choose(pPage, CChartDlg::IDC_X_AXIS, 0);
    EXPECT_EQ(Ctl<QComboBox>(pPage, CChartDlg::IDC_Y_AXIS)->currentIndex(), -1);
    EXPECT_EQ(pChartDlg->m_nYAxis, -1);
    // The axis page is read without being opened: the choice on the chart page alone must refill
    // it.
    EXPECT_EQ(Ctl<QLineEdit>(pWindow->Page(EChartPageTab::Axis), 6010)->text(), QStringLiteral("Time"));
    EXPECT_TRUE(pChart->GetXAxis(0).m_bSelected);

    Choose(pPage, CChartDlg::IDC_Y_AXIS, 2);
    EXPECT_EQ(Ctl<QComboBox>(pPage, CChartDlg::IDC_X_AXIS)->currentIndex(), -1);
    EXPECT_EQ(pWindow->CurrentAxis().eKind, EAxisKind::Y);
    // Y axis 2 is the one the fixture gave to curve C.
    EXPECT_EQ(pWindow->CurrentAxis().nIndex, 2);
    EXPECT_TRUE(pChart->GetYAxis(2).m_bSelected);

    // Choosing a curve moves the curve page to it and selects it in the chart.
    Choose(pPage, CChartDlg::IDC_CURVE, 1);
    EXPECT_EQ(Ctl<QLineEdit>(pWindow->Page(EChartPageTab::Curve), 6010)->text(), QStringLiteral("B"));
    EXPECT_TRUE(pChart->GetSerie(1).m_bSelected);
}

TEST_F(PropertyFixture, FillToListLeavesOutTheOwnCurveAndMarkersStayEight)
{
    Open(EChartPageTab::Chart);
    pWindow->SelectSerie(1);
    CChartPropertyPage* pCurve = Open(EChartPageTab::Curve);
    QComboBox* pFillTo = Ctl<QComboBox>(pCurve, 1000);
    // Three curves less the page's own one, B. The remaining entries keep their chart numbers, so
    // the texts run "1 A", "3 C" with a gap.
    ASSERT_EQ(pFillTo->count(), 2);
    EXPECT_EQ(pFillTo->itemText(0), QStringLiteral("1 A"));
    EXPECT_EQ(pFillTo->itemText(1), QStringLiteral("3 C"));
    Click(pCurve, 6011);
    Choose(pCurve, 1000, 1);
    Click(pCurve, IDC_PAGE_APPLY);
    // Entry 1 of the shortened list is C, curve index 2; storing the bare list position would have
    // given 1, which is B itself.
    EXPECT_EQ(pChart->GetSerie(1).m_nFillTo, 2);

    // Selects curves 0, 1, 2, 0, 1, moving the page on each time. A symbol list that was appended
    // to instead of kept would have more than eight entries afterwards.
    for (int i = 0; i < 5; ++i)
        pWindow->SelectSerie(i % 3);
    EXPECT_EQ(Ctl<QComboBox>(pCurve, 6060)->count(), 8);
    // The fill controls follow the fill check box.
    pWindow->SelectSerie(2);
    // Fill was switched on for B but not for C, so C's fill controls start out disabled.
    EXPECT_FALSE(pCurve->GetDlgItem(1000)->isEnabledTo(pCurve));
    Click(pCurve, 6011);
    EXPECT_TRUE(pCurve->GetDlgItem(1000)->isEnabledTo(pCurve));
    EXPECT_TRUE(pCurve->GetDlgItem(6045)->isEnabledTo(pCurve));
}

TEST(AxisStep, TimeStepShowsTheLargestFittingUnit)
{
    struct Case
    {
        double fSeconds;
        ETimeStepUnit eUnit;
        long long nCount;
    };
    // In these cases a unit is used from two of it upwards: 7200 s gives 2 hours but 3600 s gives
    // 60 minutes, and 172800 s gives 2 days but 86400 s gives 24 hours. The count is rounded to
    // the nearest whole number, so 29.5 s becomes 30 and 0.4 s becomes 0.
    const Case aCases[] = {
        {7200, ETimeStepUnit::Hours, 2},  {86400, ETimeStepUnit::Hours, 24},
        {172800, ETimeStepUnit::Days, 2}, {3600, ETimeStepUnit::Minutes, 60},
        {120, ETimeStepUnit::Minutes, 2}, {60, ETimeStepUnit::Seconds, 60},
        {90, ETimeStepUnit::Seconds, 90}, {29.5, ETimeStepUnit::Seconds, 30},
        {0.4, ETimeStepUnit::Seconds, 0},
    };
    for (const Case& c : aCases)
    {
        // Steps on a time axis are fractions of a day, so the seconds are divided by 86400.
        const STimeStep step = TimeStepOf(c.fSeconds / 86400.0);
        EXPECT_EQ(step.eUnit, c.eUnit) << c.fSeconds;
        EXPECT_EQ(step.nCount, c.nCount) << c.fSeconds;
    }
}

TEST(AxisStep, NumericFormatTurnsToExponentsAtTheEnds)
{
    struct Case
    {
        double fMin, fMax;
        int nDecimals;
        const char* pszFormat;
    };
    // Either end can bring in exponents, and its sign does not matter: -2000000 and -0.0000001
    // both do. The limits 1000000 and 0.000001 themselves still give fixed point, and an end at
    // zero does not count as tiny, as 0 to 5 shows. The decimals pass into the format unchanged.
    const Case aCases[] = {
        {0, 0.0000005, 2, "%5.2e"}, {0, 5, 3, "%5.3f"},        {-2000000, 0, 1, "%5.1e"},
        {0, 1000000, 0, "%5.0f"},   {0.000001, 1, 2, "%5.2f"}, {-0.0000001, 0, 4, "%5.4e"},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(NumericAxisFormat(c.fMin, c.fMax, c.nDecimals), QString::fromLatin1(c.pszFormat))
            << c.fMin << " " << c.fMax;
}

TEST_F(PropertyFixture, TimeAxisShowsItsStepAsUnitAndCountAndAppliesDays)
{
    CXGraphAxis& x = pChart->GetXAxis(0);
    x.m_bDateTime = true;
    x.m_bAutoStep = false;
    x.m_strDisplayFormat = QStringLiteral("%d.%m.%Y\n%H:%M");
    // OLE dates count days, so adding 10.0 below moves the end to 11 March at the same time of
    // day.
    const double fStart = COleDate::FromDateTime(QDateTime(QDate(2026, 3, 1), QTime(6, 0)));
    // A step of 7200 / 86400 is a twelfth of a day, which the page has to show as 2 hours.
    ASSERT_TRUE(x.SetCurrentRange(fStart, fStart + 10.0, 7200.0 / 86400.0));
    // Makes the X axis current before the page is opened; otherwise it would show Y axis 0, as in
    // the tests above.
    pWindow->SelectXAxis(0);
    CChartPropertyPage* pAxis = Open(EChartPageTab::Axis);
    EXPECT_EQ(Ctl<QComboBox>(pAxis, 6083)->currentIndex(), static_cast<int>(ETimeStepUnit::Hours));
    EXPECT_EQ(Ctl<QSpinBox>(pAxis, 6081)->value(), 2);
    // The line break in the format appears as a backslash and an n, since a line edit holds a
    // single line. On Apply the two characters turn back into a line break.
    EXPECT_EQ(Ctl<QLineEdit>(pAxis, 6046)->text(), QStringLiteral("%d.%m.%Y\\n%H:%M"));
    EXPECT_EQ(Ctl<QDateEdit>(pAxis, 6025)->date(), QDate(2026, 3, 1));
    EXPECT_EQ(Ctl<QTimeEdit>(pAxis, 6026)->time(), QTime(6, 0));
    EXPECT_EQ(Ctl<QDateEdit>(pAxis, 6029)->date(), QDate(2026, 3, 11));
    EXPECT_TRUE(pAxis->GetDlgItem(6081)->isEnabledTo(pAxis));
    // The reverse of a numeric axis: the plain range field and the decimals are off while the time
    // controls are on.
    EXPECT_FALSE(pAxis->GetDlgItem(6040)->isEnabledTo(pAxis));
    EXPECT_FALSE(pAxis->GetDlgItem(6016)->isEnabledTo(pAxis));

    Spin(pAxis, 6081, 3);
    // The count stays 3 while the unit changes, so the step becomes three days and is stored as
    // 3.0.
    Choose(pAxis, 6083, static_cast<int>(ETimeStepUnit::Days));
    Type(pAxis, 6046, QStringLiteral("%d.%m.\\n%H h"));
    Click(pAxis, IDC_PAGE_APPLY);
    double fMin = 0, fMax = 0, fStep = 0;
    x.GetCurrentRange(fMin, fMax, fStep);
    EXPECT_DOUBLE_EQ(fStep, 3.0);
    // The ends pass through date and time fields, so a small rounding difference is allowed; 1e-6
    // of a day is just under a tenth of a second.
    EXPECT_NEAR(fMin, fStart, 1e-6);
    EXPECT_NEAR(fMax, fStart + 10.0, 1e-6);
    EXPECT_EQ(x.m_strDisplayFormat, QStringLiteral("%d.%m.\n%H h"));
    EXPECT_TRUE(x.m_bDateTime);
}

TEST_F(PropertyFixture, NumericApplyChoosesTheFormatFromTheRange)
{
    CChartPropertyPage* pAxis = Open(EChartPageTab::Axis);
    Click(pAxis, 6039); // autoscale off
    Type(pAxis, 6040, QStringLiteral("0"));
    // Below 0.000001, so with two decimals the format becomes "%5.2e" although the other end is
    // zero.
    Type(pAxis, 6013, QStringLiteral("0.0000005"));
    Type(pAxis, 6024, QStringLiteral("0.0000001"));
    Spin(pAxis, 6016, 2);
    Click(pAxis, IDC_PAGE_APPLY);
    EXPECT_EQ(pChart->GetYAxis(0).m_strDisplayFormat, QStringLiteral("%5.2e"));

    // A text that is no number keeps the value the field had.
    Type(pAxis, 6013, QStringLiteral("five"));
    Spin(pAxis, 6016, 3);
    // Replaces the text that was no number. The range 0 to 5 with three decimals brings the format
    // back to fixed point, "%5.3f".
    Type(pAxis, 6013, QStringLiteral("5"));
    Type(pAxis, 6024, QStringLiteral("1"));
    Click(pAxis, IDC_PAGE_APPLY);
    EXPECT_EQ(pChart->GetYAxis(0).m_strDisplayFormat, QStringLiteral("%5.3f"));
    Type(pAxis, 6040, QStringLiteral("abc"));
    Click(pAxis, IDC_PAGE_APPLY);
    // The start values differ from the expected 0 and 5, so a call that left them untouched would
    // fail the checks.
    double fMin = 1, fMax = 0, fStep = 0;
    pChart->GetYAxis(0).GetCurrentRange(fMin, fMax, fStep);
    EXPECT_EQ(fMin, 0.0);
    EXPECT_EQ(fMax, 5.0);
}

TEST_F(PropertyFixture, LabelDialogReadsAndWritesTheLabel)
{
    CXGraphLabel* pLabel = pChart->InsertLabel(QStringLiteral("note"));
    ASSERT_NE(pLabel, nullptr);
    pLabel->m_bBorder = true;
    pLabel->m_nAlign = 2;
    pLabel->m_nSerie = 1;
    pLabel->m_crBack = 0x00FFFF;
    // A local of the test, so it is destroyed before TearDown frees the chart it refers to.
    CLabelDlg dialog(pChart.get());
    dialog.SetLabel(pLabel, pChart.get());
    CLabelPage* pPage = dialog.Page();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties"));
    EXPECT_TRUE(Ctl<QCheckBox>(pPage, CLabelPage::IDC_BORDER)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(pPage, CLabelPage::IDC_ALIGNMENT)->currentIndex(), 2);
    QComboBox* pCurve = Ctl<QComboBox>(pPage, CLabelPage::IDC_CURVE);
    ASSERT_EQ(pCurve->count(), 3);
    // This list pads the number to two digits, "01 A", unlike the "1 A" of the property window.
    EXPECT_EQ(pCurve->itemText(0), QStringLiteral("01 A"));
    EXPECT_EQ(pCurve->currentIndex(), 1);
    EXPECT_EQ(Ctl<CColorButton>(pPage, CLabelPage::IDC_BACK_COLOUR)->GetColor(), 0x00FFFFu);

    // The border was set above, so one click clears it; the click on the transparent box below
    // works the other way and sets it.
    Click(pPage, CLabelPage::IDC_BORDER);
    Choose(pPage, CLabelPage::IDC_ALIGNMENT, 1);
    Choose(pPage, CLabelPage::IDC_CURVE, 2);
    Click(pPage, CLabelPage::IDC_TRANSPARENT);
    EXPECT_TRUE(pPage->IsApplyEnabled());
    Click(pPage, IDC_PAGE_OK);
    EXPECT_FALSE(pLabel->m_bBorder);
    EXPECT_EQ(pLabel->m_nAlign, 1);
    EXPECT_EQ(pLabel->m_nSerie, 2);
    EXPECT_TRUE(pLabel->m_bTransparent);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The chart opens it for a label's "Properties" item.
    const int nBefore = presenter.p->nDialogs;
    pChart->OpenLabelDialog(*pLabel);
    EXPECT_EQ(presenter.p->nDialogs, nBefore + 1);
}

// A data notation's "Properties" open the same dialog, with what fits a box that stands at its
// point: colour, border, transparency and font, no alignment and no curve to tie it to. The note
// is drawn as set.
TEST_F(PropertyFixture, LabelDialogOfANotationSetsItsLook)
{
    CXGraphDataNotation* pNote = pChart->InsertDataNotation(0, 1);
    ASSERT_NE(pNote, nullptr);
    // Most of the box shows its background; the text covers the rest.
    const auto mostlyIn = [&](const QColor& colour)
    {
        // Paints first, so that the snapshot and the rectangle read next belong to the note as it
        // is set now.
        pChart->PaintToSnapshot();
        const SRect rc = pNote->m_rect;
        int nIn = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                nIn += pChart->GetSnapshot().pixelColor(x, y) == colour ? 1 : 0;
        // Doubling the count avoids a division: a box of 20 by 10 needs at least 101 matching
        // pixels. An empty rectangle gives 0 > 0 and counts as false, so a note without an area
        // fails the check.
        return nIn * 2 > rc.Width() * rc.Height();
    };
    EXPECT_TRUE(mostlyIn(Qt::white));
    CLabelDlg dialog(pChart.get());
    dialog.SetLabel(pNote, pChart.get());
    // Children of a hidden dialog report themselves invisible, so without this the two checks for
    // hidden lists would pass for no reason.
    dialog.show();
    CLabelPage* pPage = dialog.Page();
    EXPECT_TRUE(Ctl<QCheckBox>(pPage, CLabelPage::IDC_BORDER)->isChecked());
    EXPECT_FALSE(Ctl<QComboBox>(pPage, CLabelPage::IDC_ALIGNMENT)->isVisible());
    EXPECT_FALSE(Ctl<QComboBox>(pPage, CLabelPage::IDC_CURVE)->isVisible());
    EXPECT_TRUE(Ctl<CColorButton>(pPage, CLabelPage::IDC_BACK_COLOUR)->isVisible());
    // Sets the colour on the button directly, without the chooser; OK must still carry it to the
    // note.
    Ctl<CColorButton>(pPage, CLabelPage::IDC_BACK_COLOUR)->SetColor(RGB(0, 255, 255));
    Click(pPage, CLabelPage::IDC_BORDER);
    Click(pPage, IDC_PAGE_OK);
    EXPECT_FALSE(pNote->m_bBorder);
    EXPECT_EQ(pNote->m_crBack, RGB(0, 255, 255));
    EXPECT_TRUE(mostlyIn(QColor(0, 255, 255)));
}

// Each page's caption table names a control once, and only controls the page has: a second entry
// for a control would put the wrong caption on it whenever the tables are read in another order.
TEST(PropertyPageTexts, EachControlIsCaptionedOnceAndExistsOnItsPage)
{
    CChartDlg chartDlg(nullptr);
    CAxisDlg axisDlg(nullptr);
    CCurveDlg curveDlg(nullptr);
    // Pairs a page object with the caption table of its class. Texts() is static, so the table can
    // be read without a page, while GetDlgItem needs the object.
    const std::array<std::pair<CChartPropertyPage*, std::span<const SPageText>>, 3> pages{{
        {&chartDlg, CChartDlg::Texts()},
        {&axisDlg, CAxisDlg::Texts()},
        {&curveDlg, CCurveDlg::Texts()},
    }};
    for (const auto& [pPage, texts] : pages)
    {
        std::set<int> controls;
        for (const SPageText& text : texts)
        {
            // insert reports false in second if the number was already in the set, which is how a
            // duplicate shows up.
            EXPECT_TRUE(controls.insert(text.nControl).second)
                << "page " << pPage->DialogId() << " control " << text.nControl;
            // Negative numbers name captions that belong to no control, such as -2 for the tab, so
            // there is nothing to look up on the page.
            if (text.nControl >= 0)
            {
                EXPECT_NE(pPage->GetDlgItem(text.nControl), nullptr)
                    << "page " << pPage->DialogId() << " control " << text.nControl;
            }
        }
        EXPECT_TRUE(controls.count(-2)) << "page " << pPage->DialogId() << " has a tab caption";
    }
    const auto curve = CCurveDlg::Texts();
    const auto it =
        std::find_if(curve.begin(), curve.end(), [](const SPageText& t) { return t.nControl == 1009; });
    // Ends the test if the entry is missing, because the iterator is dereferenced next.
    ASSERT_NE(it, curve.end());
    EXPECT_EQ(it->nStringId, 5652) << "the line style's label";
}

} // namespace
