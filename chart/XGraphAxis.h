#pragma once

#include "chart/AxisPixelMap.h"
#include "chart/DCEx.h"
#include "chart/XGraphObject.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// A current range kept before a zoom, so that zooming back can return to it.
struct SZoomRange
{
    double fMin = 0.0;
    double fMax = 0.0;
};

// A line across the plot at a chosen value of an axis.
struct AxisMarker
{
    double fValue = 0.0;
    COLORREF crColor = 0;
    bool bFlag = true;
    bool bShowValue = true;
    EPenStyle eStyle = EPenStyle::Solid;
    std::int16_t nWidth = 1;
    // The axis's scale font; turned by 90 degrees on an X axis.
    SLogFont font;
    QString strText;
};

enum class EAxisOrientation : int
{
    Horizontal = 0,
    Vertical = 1,
};

// Where a Y axis stands; the chart's layout replaces Auto by Left and Right alternately.
enum class EAxisPlacement : int
{
    Left = 0,
    Right = 1,
    Auto = 2,
};

// The steps, in seconds, a time axis takes its tick step from: a leading 0 bounding the first
// interval and a final -1 ending the table.
extern const std::int64_t TimeStepTable[36];

// Date-time values of a time axis are day counts since 1899-12-30 00:00 with the time of day as
// fraction (before that day the whole days count backwards while the fraction runs forwards).
namespace ChartTime
{
// The day count as a continuous number of days (-1.25, 06:00 on the day before the epoch, is -0.75).
double ToContinuousDays(double fDate);
double FromContinuousDays(double fDays);
// Whole seconds from fFrom to fTo, rounded half away from zero.
std::int64_t SecondsBetween(double fFrom, double fTo);
// 1970-01-01 00:00 as a date-time.
constexpr double kUnixEpoch = 25569.0;
// The label text of a date-time in a strftime format; "Invalid DateTime" for a value that is no date.
QString FormatDateTime(const QString& strFormat, double fDate);
} // namespace ChartTime

// A number formatted with a printf format of one floating-point conversion (flags, width and
// precision allowed, "%%" as literal). A format with an integer conversion shows the value cut to
// a whole number; a format with no usable conversion, or with more than one, falls back to "%5.3f".
QString FormatAxisNumber(const QString& strFormat, double fValue);

// Decimals that tell the ticks of a step apart: 2 gives 0, 0.2 gives 1, 0.25 gives 2; at most 6,
// 0 for a step that is not a positive number.
int StepDecimals(double fStep);

// The smallest step of 1, 2 or 5 times a power of ten at or above fStep: 0.013 gives 0.02, 3 gives
// 5, 7 gives 10. A step that is not a positive number is given back as it is.
double RoundStepUp(double fStep);
// Whether a step is 1, 2 or 5 times a power of ten (up to the last places of the number).
bool IsRoundStep(double fStep);

// A number as an axis writes it for a tick step: a fixed-point display format ("%0.0f") gets as
// many decimals as the step needs, so that neighbouring ticks never read the same; a value that
// rounds to zero never reads "-0". Other formats are applied as they stand.
QString FormatAxisNumberForStep(const QString& strFormat, double fStep, double fValue);

// A tick label: a fixed-point display format gets exactly the decimals its tick step needs (a
// channel's own decimals would write "0.400" where "0.4" says it), without padding; other
// formats as FormatAxisNumberForStep.
QString FormatTickNumber(const QString& strFormat, double fStep, double fValue);

// Distance of p from the straight line through a and b; not a number when a and b coincide.
double PointToLineDistance(const QPoint& a, const QPoint& b, const QPoint& p);

// One axis of the chart: a full and a current (zoomed) range, a tick step, linear or base-10
// logarithmic scale, date-time or numeric values, value <-> pixel conversion, labels, zoom history
// and marker lines.
class CXGraphAxis : public CXGraphObject
{
public:
    CXGraphAxis();
    CXGraphAxis(const CXGraphAxis& other);
    CXGraphAxis& operator=(const CXGraphAxis& other);
    ~CXGraphAxis() override;

    // Copies everything but the inner rectangle, the bounding rectangle and the selected flag.
    void CopyFrom(const CXGraphAxis& other);

    void Draw(CDCEx* pDC) override;
    void DrawLogAxis(CDCEx* pDC);
    void DrawAxisMarkers(CDCEx* pDC);
    void DrawSerieMarker(CDCEx* pDC, int x, int y, int nId, int nSize, COLORREF crColor, bool bSymbol);

    // Sets the full and the current range; false (and nothing changed) when min > max.
    bool SetRange(double fMin, double fMax);
    // Sets the current range only; a step of 0 lets the axis choose one.
    bool SetCurrentRange(double fMin, double fMax, double fStep = 0.0);
    void GetCurrentRange(double& fMin, double& fMax, double& fStep) const;
    void GetRange(double& fMin, double& fMax) const;
    void ResetRange();

    void AutoStep();
    void ComputeNiceStep(CDCEx* pDC);
    static void GetTimeTickStart(double& fMin, double& fMax, double fStepDays);

    // An X axis maps the x value and returns (pixel, 0); a Y axis maps y and returns (0, pixel).
    QPoint ValueToPixel(const TDataPoint& point);
    // Pixel coordinate of one value along this axis (refreshes m_fSpan from the current range).
    int ValueToPixelCoord(double fValue) const;
    // The same conversion taken once, for mapping many values (refreshes m_fSpan as well).
    SAxisPixelMap GetPixelMap() const;
    double PixelToValue(int nPixel);

    // Index of the point of series nSerie that x falls on.
    void GetIndexByXVal(int& nIndex, double fX, int nSerie) const;
    static int IndexByXVal(const TDataPoint* pPoints, int nCount, double fX);

    QString GetLabel() const { return m_strTitle; }
    void SetLabel(const QString& strTitle) { m_strTitle = strTitle; }
    void SetScaleFont(const SLogFont& font) { m_ScaleFont = font; }
    void SetTitleFont(const SLogFont& font) { m_TitleFont = font; }

    void AddMarker(int nIndex, double fValue, COLORREF crColor, EPenStyle eStyle);
    void DeleteMarker(int nIndex);

    int GetLabelExtentVert(CDCEx* pDC);
    int GetLabelExtentHorz(CDCEx* pDC);
    QSize GetTitleExtent(CDCEx* pDC);
    int GetSerieLabelSpace(CDCEx* pDC, bool bDraw);

    // Label text of a value: the date-time text on a time axis, else the number.
    QString FormatLabel(double fValue) const;
    QString FormatNumber(double fValue) const;
    // A reading of the cursor: the number in the display format as it stands (a channel's own
    // decimals), whatever the step of a zoomed range would need.
    QString FormatReading(double fValue) const;
    // The text of a tick: a date, or the number with the digits the step needs.
    QString FormatTickText(double fValue, bool bAsDate) const;
    // The number with the chart's decimal separator.
    QString WithDecimalSeparator(QString strNumber) const;

    bool IsXAxis() const { return m_eOrientation == EAxisOrientation::Horizontal; }

    std::vector<SZoomRange> m_ZoomHistory;
    std::vector<AxisMarker> m_aMarkers;
    double m_fMin = 1.7976931348623157e308;
    double m_fMax = -1.7976931348623157e308;
    double m_fCurMin = 1.7976931348623157e308;
    double m_fCurMax = -1.7976931348623157e308;
    double m_fStep = 0.1;
    // Pixels kept free at the far end for the arrow and the title.
    double m_fEndMargin = 0.0;
    // Pixels taken by the markers of the series drawn beside the axis.
    double m_fSerieMarkerSpace = 0.0;
    mutable double m_fSpan = 1.0;
    // Set by the chart's layout: the baseline of an X axis / bottom of a Y axis, and the line of a
    // Y axis / left end of an X axis.
    int m_nOriginY = 0;
    int m_nOriginX = 0;
    int m_nPixelLength = 1;
    SRect m_rcInner;
    SLogFont m_ScaleFont;
    SLogFont m_TitleFont;
    EAxisOrientation m_eOrientation = EAxisOrientation::Horizontal;
    bool m_bLinear = true;
    EAxisPlacement m_ePlacement = EAxisPlacement::Auto;
    bool m_bShowSerieMarkers = true;
    bool m_bDateTime = false;
    bool m_bShowGrid = true;
    bool m_bAutoStep = true;
    QString m_strTitle = QStringLiteral(" ");
    QString m_strDisplayFormat = QStringLiteral("%5.3f");
    int m_nArrowSize = 5;
    int m_nSerieMarkerSize = 10;
    int m_nTickSize = 5;
    COLORREF m_crGridColor = 0x969696;
    EPenStyle m_eGridStyle = EPenStyle::Dot;

    // At most this many ticks are drawn on one axis.
    static constexpr int kMaxTicks = 10000;

private:
    bool ApplyRange(double fMin, double fMax, double fStep, bool bFull);
    // The room one label takes along the axis (GetLabelExtentHorz or GetLabelExtentVert).
    int LabelExtent(CDCEx* pDC);
    // Whether ticks fStep apart over fMin..fMax, labelled with the decimals fStep needs, leave
    // their labels apart where the drawing puts them.
    bool LabelsKeepApart(CDCEx* pDC, double fMin, double fMax, double fStep);
    // Widens a range to whole steps: the minimum down and the maximum up to the step's multiples.
    static void WidenToWholeSteps(double& fMin, double& fMax, double fStep);
    void ComputeNiceTimeStep(int n);
    SRect PlotRect() const;
    void DrawLinearY(CDCEx* pDC);
    void DrawLinearX(CDCEx* pDC);
    void DrawTick(CDCEx* pDC, int nPos, const QString* pLabel);
    void DrawTitle(CDCEx* pDC, int nTop, int nRight);
    void DrawAxisLine(CDCEx* pDC, int nTop, int nRight);
    void BeginLayout(CDCEx* pDC);
};
