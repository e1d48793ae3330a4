#pragma once

#include "chart/ChartTypes.h"
#include "chart/IChartPropertyWindow.h"
#include "chart/IXGraph.h"

#include <QDialog>

class CAxisDlg;
class CChartDlg;
class CChartPropertyPage;
class CCurveDlg;
class CXGraph;
class QTabWidget;

// The tabs of the property window in their order.
enum class EChartPageTab : int
{
    Chart = 0,
    Axis = 1,
    Curve = 2,
};

// The chart's property window: a tab control over the chart page, the axis page and the curve
// page. Its owner makes it once, hidden, and shows it when the user asks for the properties; OK
// and Cancel hide it again, so the pages keep their controls from one showing to the next. It is
// modeless: the chart stays usable while it is open.
class CChartPage : public QDialog, public IChartPropertyWindow
{
public:
    static constexpr int IDD = 5000;
    static constexpr int IDC_TAB = 6073;

    explicit CChartPage(QWidget* pParent);
    ~CChartPage() override;

    void SetGraph(CXGraph* pGraph) { m_pGraph = pGraph; }
    CXGraph* Graph() const { return m_pGraph; }
    // The owner's texts: the window's title and the pages' captions come from them.
    void SetTextSource(ChartTextSource texts);

    QTabWidget* TabControl() const { return m_pTab; }
    // The pages, null until the first showing.
    CChartDlg* ChartDlg() const { return m_pChartDlg; }
    CAxisDlg* AxisDlg() const { return m_pAxisDlg; }
    CCurveDlg* CurveDlg() const { return m_pCurveDlg; }
    CChartPropertyPage* Page(EChartPageTab eTab) const;

    int CurrentSerie() const override { return m_nSerie; }
    SAxisChoice CurrentAxis() const override { return m_axis; }

    // The curve page edits series i from now on.
    void SelectSerie(int i) override;
    // The axis page edits X axis i or Y axis i from now on.
    void SelectXAxis(int i) override;
    void SelectYAxis(int i) override;

    // Tabs as the owner rebuilds them from its text tables.
    void DeleteAllTabs();
    void InsertTab(EChartPageTab eTab, const QString& strText);
    // The page of the chosen tab becomes the usable one.
    void OnTabSelChange(int nTab);
    // Grows the window to what its pages and their texts need.
    void FitToPages();

    // Both hide the window and repaint the chart; the pages apply before an OK.
    void OnOK() override;
    void OnCancel() override;

    void reject() override { OnCancel(); }
    void accept() override { OnOK(); }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnShowWindow();
    void CreatePages();
    void SelectAxis(EAxisKind eKind, int i);

    // The chart is the window's parent, so it outlives the window.
    CXGraph* m_pGraph = nullptr;
    ChartTextSource m_texts;
    QTabWidget* m_pTab = nullptr;
    CChartDlg* m_pChartDlg = nullptr;
    CCurveDlg* m_pCurveDlg = nullptr;
    CAxisDlg* m_pAxisDlg = nullptr;
    int m_nSerie = -1;
    SAxisChoice m_axis;
};
