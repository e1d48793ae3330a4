/*
 * Stands in for the chart behind the IXGraph interface, with public members that a test sets
 * directly. The query methods answer from those members, and the axes made by AddAxis point back
 * to this object. Requests to repaint or to open the label dialog are only counted.
 */
#pragma once

// A small chart for the element tests: a plot rectangle, series over borrowed points and axes kept
// by value, as the chart control keeps them.

#include "chart/IXGraph.h"
#include "chart/XGraphAxis.h"

#include <deque>
#include <vector>

class CFakeGraph : public IXGraph
{
public:
    SRect m_rcPlot{100, 50, 500, 350};
    COLORREF m_crInner = RGB(192, 192, 192);
    bool m_bVisible = false;
    std::vector<SSerieInfo> m_aSeries;
    // A deque keeps its elements in place when more are added at the end, so references from
    // AddAxis stay good and GetAxisIndex can compare addresses.
    std::deque<CXGraphAxis> m_aXAxes;
    std::deque<CXGraphAxis> m_aYAxes;
    int m_nInvalidations = 0;
    int m_nLabelDialogs = 0;
    QWidget* m_pWidget = nullptr;
    QChar m_chDecimalSeparator = QLatin1Char('.');

    CXGraphAxis& AddAxis(EAxisKind eKind)
    {
        auto& axes = eKind == EAxisKind::X ? m_aXAxes : m_aYAxes;
        axes.emplace_back();
        CXGraphAxis& axis = axes.back();
        // The axis keeps this address, so the graph must not be copied or moved once it has axes.
        axis.m_pGraph = this;
        axis.m_eOrientation =
            eKind == EAxisKind::X ? EAxisOrientation::Horizontal : EAxisOrientation::Vertical;
        return axis;
    }

    SRect GetPlotRect() const override { return m_rcPlot; }
    COLORREF GetInnerAreaColor() const override { return m_crInner; }
    bool IsChartVisible() const override { return m_bVisible; }
    QChar GetDecimalSeparator() const override { return m_chDecimalSeparator; }
    int GetSerieCount() const override { return static_cast<int>(m_aSeries.size()); }
    bool GetSerieInfo(int nSerie, SSerieInfo& info) const override
    {
        // Checked before the cast, which would turn a negative index into a huge one. On failure
        // info is left untouched.
        if (nSerie < 0 || nSerie >= GetSerieCount())
            return false;
        info = m_aSeries[static_cast<size_t>(nSerie)];
        return true;
    }
    int GetAxisCount(EAxisKind eKind) const override
    {
        return static_cast<int>((eKind == EAxisKind::X ? m_aXAxes : m_aYAxes).size());
    }
    CXGraphAxis* GetAxis(EAxisKind eKind, int nIndex) override
    {
        auto& axes = eKind == EAxisKind::X ? m_aXAxes : m_aYAxes;
        if (nIndex < 0 || nIndex >= static_cast<int>(axes.size()))
            return nullptr;
        return &axes[static_cast<size_t>(nIndex)];
    }
    // Finds the axis by address, not by content. X and Y axes are both numbered from 0, so the
    // result does not tell the kind; an unknown or null pointer gives -1.
    int GetAxisIndex(const CXGraphAxis* pAxis) const override
    {
        for (size_t i = 0; i < m_aXAxes.size(); ++i)
            if (&m_aXAxes[i] == pAxis)
                return static_cast<int>(i);
        for (size_t i = 0; i < m_aYAxes.size(); ++i)
            if (&m_aYAxes[i] == pAxis)
                return static_cast<int>(i);
        return -1;
    }
    void InvalidateChart() override { ++m_nInvalidations; }
    QWidget* GetChartWidget() override { return m_pWidget; }
    void OpenLabelDialog(CXGraphTextBox&) override { ++m_nLabelDialogs; }
};
