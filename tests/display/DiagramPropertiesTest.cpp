// The chart's property dialog as the diagram window shows it.
#include "display/AFormDiagram.h"
#include "display/GraphicDisplayWnd.h"

#include "chart/AxisDlg.h"
#include "chart/ChartDlg.h"
#include "chart/ChartPage.h"
#include "chart/CurveDlg.h"
#include "chart/XGraph.h"
#include "testsupport/ScopedBoxes.h"
#include "base/LangStrings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <memory>

namespace
{
// Switches the program's language for one scope. The destructor always goes back to LANG_GERMAN,
// not to the language set before, so a nested use would leave the outer scope in German.
struct ScopedLanguage
{
    explicit ScopedLanguage(int iOffset) { SetLanguageOffset(iOffset); }
    ~ScopedLanguage() { SetLanguageOffset(LANG_GERMAN); }
};

// Collects the captions in tab order, so comparing the list checks which pages have a tab and also
// their sequence.
QStringList TabTexts(const CChartPage& page)
{
    QStringList texts;
    for (int i = 0; i < page.TabControl()->count(); ++i)
        texts << page.TabControl()->tabText(i);
    return texts;
}

// A diagram window with two recorded curves, as a measurement leaves it.
struct DiagramFixture : ::testing::Test
{
    // Members are destroyed in reverse order: wnd goes before parent, and both go before boxes.
    // Keep wnd after parent, because a Qt parent deletes the children it still has, and wnd is a
    // member that must not be deleted that way.
    CScopedBoxes boxes;
    QWidget parent;
    CGraphicDisplayWnd wnd;
    void SetUp() override
    {
        CGraphicDisplayWnd::ResetStorageMessage();
        parent.resize(700, 420);
        ASSERT_TRUE(wnd.Create(&parent, 1209));
        wnd.setGeometry(0, 0, 700, 420);
        // Only curves 0 and 1 get storage; the points, names and labels below use just these two
        // indices.
        const bool abInUse[6] = {true, true, false, false, false, false};
        ASSERT_TRUE(wnd.ReallocateStorage(1000, abInUse));
        // Each curve gets 200 points from x = 0 to 199 * 0.05 = 9.95, inside the range 0..10 set
        // at the end. Curve 1 rises from 5 to 24.9.
        for (int i = 0; i < 200; ++i)
        {
            wnd.AddPoint(0, i * 0.05, 20.0 * std::sin(i * 0.05));
            wnd.AddPoint(1, i * 0.05, 5.0 + i * 0.1);
        }
        wnd.SetCurveName(0, QStringLiteral("Kanal A [Nm]"));
        wnd.SetCurveName(1, QStringLiteral("Kanal B [1/min]"));
        // The axis label breaks before the unit while the curve name has a space there, so a test
        // can tell which of the two a control shows.
        wnd.SetAxisLabel(0, QStringLiteral("Kanal A\n[Nm]"));
        wnd.SetAxisLabel(1, QStringLiteral("Kanal B\n[1/min]"));
        for (int i = 0; i < 2; ++i)
        {
            wnd.showCurve(i, true, true, true);
            wnd.SetAxisAutoScale(i, true);
        }
        wnd.SetXRange(0.0, 10.0);
    }
};

TEST_F(DiagramFixture, PropertiesItemNeedsAnAxisAndASeries)
{
    const std::vector<int> items = wnd.ContextMenuItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back(), ID_DIAGRAM_PROPERTIES);
    // An entry of 0 in the item list stands for a separator.
    EXPECT_EQ(items[items.size() - 2], 0) << "a separator before it";

    // An empty text takes the properties item out of the menu. Its separator goes too, since the
    // reset command is then the last entry.
    wnd.SetMenuTextProperties(QString());
    EXPECT_EQ(wnd.ContextMenuItems().back(), ID_DIAGRAM_RESET);
    // The text is put back first, so that only the lack of series can keep the item away in the
    // check below.
    wnd.SetMenuTextProperties(QStringLiteral("Eigenschaften"));
    while (wnd.Graph()->GetSerieCount() > 0)
        wnd.Graph()->DeleteSerie(0);
    for (int nId : wnd.ContextMenuItems())
        EXPECT_NE(nId, ID_DIAGRAM_PROPERTIES);
}

TEST_F(DiagramFixture, DialogIsModelessAndOnePerWindow)
{
    // The page exists before the command is first used. Its pointer is kept to show that later
    // commands bring up this same object.
    CChartPage* pPage = wnd.ChartPage();
    ASSERT_NE(pPage, nullptr);
    EXPECT_FALSE(pPage->isVisible()) << "made hidden with the window";
    wnd.OnCommand(ID_DIAGRAM_PROPERTIES);
    EXPECT_TRUE(pPage->isVisible());
    EXPECT_FALSE(pPage->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The diagram goes on taking points and commands while the dialog is open.
    EXPECT_GT(wnd.AddPoint(0, 10.5, 1.0), 0);
    // This switches the chart's legend on while the dialog is open; the dialog's own flag stays
    // false until it is shown again.
    wnd.OnCommand(ID_DIAGRAM_LEGEND);

    wnd.OnCommand(ID_DIAGRAM_PROPERTIES);
    EXPECT_EQ(wnd.ChartPage(), pPage);
    EXPECT_EQ(wnd.Graph()->findChildren<CChartPage*>().size(), 1);
    EXPECT_EQ(pPage->TabControl()->count(), 3);
    const auto* pChartDlg = static_cast<CChartDlg*>(pPage->Page(EChartPageTab::Chart));
    EXPECT_FALSE(pChartDlg->m_bShowLegend) << "an open dialog keeps what the user sees";

    // Cancelling one page hides the whole dialog without destroying it, so pPage and pChartDlg
    // remain usable afterwards.
    pPage->Page(EChartPageTab::Chart)->OnCancel();
    EXPECT_FALSE(pPage->isVisible());
    EXPECT_EQ(wnd.ChartPage(), pPage);
    // Shown again, the chart page shows the legend the menu switched on meanwhile.
    wnd.OnCommand(ID_DIAGRAM_PROPERTIES);
    EXPECT_TRUE(pChartDlg->m_bShowLegend);
}

// The window's own default tables, in the order given: a later text for a control wins.
TEST_F(DiagramFixture, DefaultTextsRebuildTheTabs)
{
    // In these tables -1 is the window title, -2 the page's tab caption, and a positive number the
    // control that gets the text. An entry whose number matches no control, such as 4711, does no
    // harm.
    wnd.SetChartDialogTexts({{-1, QStringLiteral("Titel")},
                             {-2, QStringLiteral("Erste")},
                             {1001, QStringLiteral("eins")},
                             {1001, QStringLiteral("zwei")},
                             {4711, QStringLiteral("kein Element")}});
    wnd.SetAxisDialogTexts({{1020, QStringLiteral("Min")}});
    // The title is shared by the three tables, so this -1 replaces the "Titel" given with the
    // chart texts.
    wnd.SetCurveDialogTexts({{-2, QStringLiteral("Kurve")},
                             {-2, QStringLiteral("Dritte")},
                             {-1, QStringLiteral("Letzter Titel")}});
    wnd.OnCommand(ID_DIAGRAM_PROPERTIES);
    CChartPage* pPage = wnd.ChartPage();
    EXPECT_EQ(TabTexts(*pPage), (QStringList{QStringLiteral("Erste"), QStringLiteral("Dritte")}))
        << "a table without a tab caption leaves its page out";
    EXPECT_EQ(pPage->windowTitle(), QStringLiteral("Letzter Titel"));
    EXPECT_EQ(pPage->Page(EChartPageTab::Chart)->GetDlgItemText(1001), QStringLiteral("zwei"));
    // The axis page has no tab here, yet it still exists and takes its texts. Pages are therefore
    // looked up by EChartPageTab, not by tab position: the curve page's tab is now at index 1.
    EXPECT_EQ(pPage->Page(EChartPageTab::Axis)->GetDlgItemText(1020), QStringLiteral("Min"));
}

// The form gives the dialog its texts in the program's language.
TEST(DiagramFormProperties, DialogTextsFollowTheLanguage)
{
    CScopedBoxes boxes;
    struct Case
    {
        int iOffset;
        QStringList tabs;
        // These narrow strings hold UTF-8 and are decoded with fromUtf8 when compared; reading
        // them as Latin-1 would spoil the umlauts and accents.
        const char* pszTitle;
        const char* pszApply;
        const char* pszLineStyle;
        const char* pszAutoScale;
    };
    const Case aCases[] = {
        {LANG_GERMAN,
         {QStringLiteral("Diagramm"), QStringLiteral("Achse"), QString::fromUtf8("Meßkurve")},
         "Einstellungen",
         "Übernehmen",
         "Linienstil",
         "Automatisch anpassen"},
        {LANG_ENGLISH,
         {QStringLiteral("Diagram"), QStringLiteral("Axis"), QStringLiteral("Measured curve")},
         "Settings",
         "Apply",
         "Line style",
         "Scale automatically"},
        {LANG_FRENCH,
         {QStringLiteral("Diagramme"), QStringLiteral("Axe"), QStringLiteral("Courbe de mesure")},
         "Paramètres",
         "Appliquer",
         "Style de ligne",
         "Échelle automatique"},
    };
    for (const Case& c : aCases)
    {
        // Declared before the form, so the language is set when the form is built and is changed
        // back only after the form is gone.
        const ScopedLanguage language(c.iOffset);
        CAFormDiagram form;
        form.resize(700, 420);
        form.OnInitialUpdate(nullptr);
        form.ApplyLanguageTexts();
        CGraphicDisplayWnd* pWnd = form.GraphWnd();
        pWnd->OnCommand(ID_DIAGRAM_PROPERTIES);
        const CChartPage* pPage = pWnd->ChartPage();
        EXPECT_EQ(TabTexts(*pPage), c.tabs) << c.iOffset;
        EXPECT_EQ(pPage->windowTitle(), QString::fromUtf8(c.pszTitle)) << c.iOffset;
        // Each page has its own apply button under the same control number, so all three are
        // checked.
        for (EChartPageTab eTab : {EChartPageTab::Chart, EChartPageTab::Axis, EChartPageTab::Curve})
            EXPECT_EQ(pPage->Page(eTab)->GetDlgItemText(IDC_PAGE_APPLY), QString::fromUtf8(c.pszApply))
                << c.iOffset;
        EXPECT_EQ(pPage->Page(EChartPageTab::Curve)->GetDlgItemText(1009), QString::fromUtf8(c.pszLineStyle))
            << c.iOffset;
        EXPECT_EQ(pPage->Page(EChartPageTab::Axis)->GetDlgItemText(6039), QString::fromUtf8(c.pszAutoScale))
            << c.iOffset;
        if (qEnvironmentVariableIsSet("TQ7_SAVE_PICTURES"))
        {
            // Using the enum value as a tab index works only while all three pages have a tab, as
            // the comparison of the captions above expects.
            pPage->TabControl()->setCurrentIndex(static_cast<int>(EChartPageTab::Curve));
            // The page is fetched again because grab() is not const and pPage points to a const
            // page.
            pWnd->ChartPage()->grab().save(QStringLiteral("chart_properties_curve_%1.png").arg(c.iOffset));
        }
    }
}

// A look at the dialog as a user sees it: each tab grabbed into a picture (saved with
// TQ7_SAVE_PICTURES set), with the chart's values in the controls.
TEST_F(DiagramFixture, EachTabRendersWithTheDiagramsValues)
{
    wnd.OnCommand(ID_DIAGRAM_PROPERTIES);
    CChartPage* pPage = wnd.ChartPage();
    // Both indices count from 0, so this picks the second curve and its axis, the "Kanal B" values
    // expected below.
    pPage->SelectSerie(1);
    pPage->SelectYAxis(1);
    const char* apszNames[] = {"chart", "axis", "curve"};
    for (int nTab = 0; nTab < 3; ++nTab)
    {
        pPage->TabControl()->setCurrentIndex(nTab);
        // The grab runs whether or not pictures are saved, so drawing each tab is part of every
        // run.
        const QImage image = pPage->grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (qEnvironmentVariableIsSet("TQ7_SAVE_PICTURES"))
            image.save(QStringLiteral("chart_properties_%1.png").arg(QString::fromLatin1(apszNames[nTab])));
    }
    auto* pCurves =
        static_cast<QComboBox*>(pPage->Page(EChartPageTab::Chart)->GetDlgItem(CChartDlg::IDC_CURVE));
    // The list has ten entries although only two curves are recorded. Its texts count from 1, so
    // item 1 reads "2 Kanal B [1/min]".
    EXPECT_EQ(pCurves->count(), 10);
    EXPECT_EQ(pCurves->itemText(1), QStringLiteral("2 Kanal B [1/min]"));
    // The axis title keeps its line break in the control, while the curve title below is the
    // one-line name.
    EXPECT_EQ(pPage->Page(EChartPageTab::Axis)->GetDlgItemText(CAxisDlg::IDC_TITLE),
              QStringLiteral("Kanal B\n[1/min]"));
    EXPECT_EQ(pPage->Page(EChartPageTab::Curve)->GetDlgItemText(CCurveDlg::IDC_TITLE),
              QStringLiteral("Kanal B [1/min]"));
}

} // namespace
