#pragma once

#include "chart/IXGraph.h"

// The axis the axis page edits: its list and its index there.
struct SAxisChoice
{
    EAxisKind eKind = EAxisKind::Y;
    int nIndex = -1;
};

// What a property page asks of the property window it sits in: which series and axis the other
// pages edit, and closing the window. The pages know the window only through this, so the window
// can make its pages without the pages knowing the window's class.
class IChartPropertyWindow
{
public:
    virtual int CurrentSerie() const = 0;
    virtual SAxisChoice CurrentAxis() const = 0;

    // The curve page edits series i from now on.
    virtual void SelectSerie(int i) = 0;
    // The axis page edits X axis i or Y axis i from now on.
    virtual void SelectXAxis(int i) = 0;
    virtual void SelectYAxis(int i) = 0;

    // Both hide the window and repaint the chart; the pages apply before an OK.
    virtual void OnOK() = 0;
    virtual void OnCancel() = 0;

protected:
    ~IChartPropertyWindow() = default;
};
