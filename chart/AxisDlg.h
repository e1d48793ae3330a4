#pragma once

#include "chart/ChartPropertyPage.h"
#include "chart/IXGraph.h"

#include <QDateTime>

class CXGraphAxis;

// Units of the time axis's step as the page offers them.
enum class ETimeStepUnit : int
{
    Seconds = 0,
    Minutes = 1,
    Hours = 2,
    Days = 3,
};

// The step of a time axis as a count of a unit: the largest of days, hours and minutes that
// divides the step (in whole seconds) and leaves more than one of the next smaller unit.
struct STimeStep
{
    ETimeStepUnit eUnit = ETimeStepUnit::Seconds;
    long long nCount = 0;
};
STimeStep TimeStepOf(double fStepDays);
// Seconds of one unit.
int TimeStepUnitSeconds(ETimeStepUnit eUnit);
// The number format of a numeric axis over [fMin, fMax] with that many decimals: exponent form for
// very large or very small ends, else fixed ("%5.3f").
QString NumericAxisFormat(double fMin, double fMax, int nDecimals);

// The axis page of the property window: one axis's title, range, step, grid, colours, sizes,
// placement, number or date format and fonts.
class CAxisDlg : public CChartPropertyPage
{
public:
    static constexpr int IDD = 5007;
    static constexpr int IDC_MARKER_SIZE_SPIN = 6023;
    static constexpr int IDC_ARROW_SIZE_SPIN = 6019;
    static constexpr int IDC_TICK_SIZE_SPIN = 6021;
    static constexpr int IDC_GRID_COLOUR = 6033;
    static constexpr int IDC_AXIS_COLOUR = 6007;
    static constexpr int IDC_DECIMALS_SPIN = 6017;
    static constexpr int IDC_TITLE = 6010;
    static constexpr int IDC_AUTOSCALE = 6039;
    static constexpr int IDC_MIN = 6040;
    static constexpr int IDC_MAX = 6013;
    static constexpr int IDC_GRID = 6014;
    static constexpr int IDC_TIME_AXIS = 6015;
    static constexpr int IDC_VISIBLE = 6009;
    static constexpr int IDC_DECIMALS = 6016;
    static constexpr int IDC_ARROW_SIZE = 6018;
    static constexpr int IDC_TICK_SIZE = 6020;
    static constexpr int IDC_MARKER_SIZE = 6022;
    static constexpr int IDC_STEP = 6024;
    static constexpr int IDC_END_DATE = 6029;
    static constexpr int IDC_END_TIME = 6030;
    static constexpr int IDC_START_DATE = 6025;
    static constexpr int IDC_START_TIME = 6026;
    static constexpr int IDC_DATE_FORMAT = 6046;
    static constexpr int IDC_SHOW_MARKERS = 6058;
    static constexpr int IDC_PLACEMENT = 6077;
    static constexpr int IDC_GRID_STYLE = 6072;
    static constexpr int IDC_TIME_UNIT = 6083;
    static constexpr int IDC_STEP_COUNT = 6081;
    static constexpr int IDC_TITLE_FONT = 6002;
    static constexpr int IDC_SCALE_FONT = 6001;

    explicit CAxisDlg(QWidget* pParent);

    // The page's captions: control and German-range string id (-2 the tab). The template is
    // captioned from them, and the live display hands the property window the same texts.
    static std::span<const SPageText> Texts();

    // The axis the page edits (kind and index in the chart's lists).
    void SetAxis(EAxisKind eKind, int nIndex);
    CXGraphAxis* Axis() const;
    // Takes the axis's values into the controls.
    void FillFromAxis();
    void UpdateData(bool bSaveAndValidate) override;
    void OnApply() override;
    void OnTitleFont();
    void OnScaleFont();

    QString m_strTitle;
    bool m_bAutoScale = false;
    double m_fMin = 0.0;
    double m_fMax = 0.0;
    bool m_bGrid = false;
    bool m_bTimeAxis = false;
    bool m_bVisible = true;
    int m_nDecimals = 0;
    int m_nArrowSize = 1;
    int m_nTickSize = 1;
    int m_nMarkerSize = 1;
    double m_fStep = 0.0;
    QDateTime m_End;
    QDateTime m_Start;
    QString m_strDateFormat;
    bool m_bShowMarkers = true;
    int m_nPlacement = -1;
    int m_nGridStyle = -1;
    int m_nTimeUnit = -1;
    int m_nStepCount = 1;

protected:
    void OnChange() override;

private:
    void ApplyEnablingRules();

    EAxisKind m_eAxisKind = EAxisKind::Y;
    int m_nAxis = -1;
};
