#pragma once

#include "chart/ChartPropertyPage.h"

// The chart page of the property window: the three colours, the legend, buffering and cursor
// snapping, and the lists that choose the curve and the axis the other two pages edit.
class CChartDlg : public CChartPropertyPage
{
public:
    static constexpr int IDD = 5011;
    static constexpr int IDC_SNAP_SPIN = 6074;
    static constexpr int IDC_CURVE = 6057;
    static constexpr int IDC_Y_AXIS = 6070;
    static constexpr int IDC_X_AXIS = 6055;
    static constexpr int IDC_LEGEND_POS = 6051;
    static constexpr int IDC_PLOT_COLOUR = 6049;
    static constexpr int IDC_OUTER_COLOUR = 6048;
    static constexpr int IDC_BACK_COLOUR = 6047;
    static constexpr int IDC_SHOW_LEGEND = 6050;
    static constexpr int IDC_DOUBLE_BUFFER = 6052;
    static constexpr int IDC_CURSOR_SNAP = 6076;
    static constexpr int IDC_SNAP_RADIUS = 6075;

    explicit CChartDlg(QWidget* pParent);

    // The page's captions: control and German-range string id (-2 the tab). The template is
    // captioned from them, and the live display hands the property window the same texts.
    static std::span<const SPageText> Texts();

    // Takes the chart's values into the controls and fills the lists; the entries of the property
    // window's current series and axis are chosen.
    void OnInitDialog();
    void UpdateData(bool bSaveAndValidate) override;
    void OnApply() override;

    // The choices of the lists.
    void OnSelCurve();
    void OnSelXAxis();
    void OnSelYAxis();

    bool m_bShowLegend = false;
    bool m_bDoubleBuffer = false;
    int m_nXAxis = -1;
    int m_nYAxis = -1;
    int m_nCurve = -1;
    int m_nLegendPos = -1;
    bool m_bCursorSnap = false;
    int m_nSnapRadius = 0;

protected:
    void OnChange() override;
};
