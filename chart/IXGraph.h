#pragma once

#include "chart/ChartTypes.h"

#include <QString>

class CXGraphAxis;
class CXGraphTextBox;
class QWidget;

// What the chart elements (axes, labels, data notations) read of their chart. The chart control
// implements it; tests give the elements a small chart of their own.

// One series as its axes, labels and notations see it.
struct SSerieInfo
{
    bool bVisible = true;
    int nXAxis = 0;
    int nYAxis = 0;
    COLORREF crColor = 0;
    // Kind 0 draws a numbered box beside the axis, kind 1 the series' symbol.
    int nMarkerKind = 0;
    int nMarkerSymbol = 0;
    const TDataPoint* pPoints = nullptr;
    int nCount = 0;
    QString strLabel;
};

enum class EAxisKind
{
    X,
    Y,
};

class IXGraph
{
public:
    virtual ~IXGraph() = default;

    // The plot rectangle of the last layout.
    virtual SRect GetPlotRect() const = 0;
    // Colour of the area inside the chart's margins (the axes' label background).
    virtual COLORREF GetInnerAreaColor() const = 0;
    // The chart's window is shown (an axis chooses its step from its labels only then).
    virtual bool IsChartVisible() const = 0;

    // The decimal separator of the numbers the chart writes.
    virtual QChar GetDecimalSeparator() const { return QLatin1Char('.'); }

    virtual int GetSerieCount() const = 0;
    // False, and nothing filled, when there is no series of that index.
    virtual bool GetSerieInfo(int nSerie, SSerieInfo& info) const = 0;

    virtual int GetAxisCount(EAxisKind eKind) const = 0;
    // Null when there is no axis of that index.
    virtual CXGraphAxis* GetAxis(EAxisKind eKind, int nIndex) = 0;
    // Index of the axis in its own list, -1 when it is not one of this chart's.
    virtual int GetAxisIndex(const CXGraphAxis* pAxis) const = 0;

    // Repaints the whole chart (erasing first).
    virtual void InvalidateChart() = 0;
    // The chart's window: parent of in-place editors and owner of popup menus.
    virtual QWidget* GetChartWidget() = 0;
    // Opens the label dialog for a label or notation whose "Properties" item was chosen; a chart
    // without the dialog does nothing.
    virtual void OpenLabelDialog(CXGraphTextBox& box) { (void)box; }
};
