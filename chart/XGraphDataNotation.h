#pragma once

#include "chart/DCEx.h"
#include "chart/XGraphTextBox.h"

#include <QString>

#include <memory>

// A box above one data point that shows its number and values; the box is sized to its text at
// its first drawing and keeps that size, and it stays whole inside the plot (below its point where
// there is no room above). Its look (colours, border, font) is a text box's.
class CXGraphDataNotation : public CXGraphTextBox
{
public:
    CXGraphDataNotation();

    void Draw(CDCEx* pDC) override;

    // "[n] : xs,ym": the point's number counted from 1, the X text and axis title, the Y text and
    // axis title.
    static QString ComposeText(int nPoint, const QString& strX, const QString& strXTitle, const QString& strY,
                               const QString& strYTitle);
    // A notation for point nPoint of series nSerie, its values written as the series' axes write
    // them; null when the chart has no such series, axes or point.
    static std::unique_ptr<CXGraphDataNotation> Create(IXGraph* pGraph, int nSerie, int nPoint);
    // The box of a size for the point at pixel (x, y): its top-left corner 20 pixels above the
    // point, moved back inside the plot (frame included) where it would reach out of it, as long
    // as the point itself lies in the plot.
    static SRect PlacedRect(int x, int y, int nWidth, int nHeight, const SRect& rcPlot);

    bool m_bMeasured = false;
    double m_fX = 0.0;
    double m_fY = 0.0;
    int m_nSerie = -1;
    int m_nPoint = -1;
    QString m_strText;
};
