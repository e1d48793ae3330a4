#pragma once

#include "chart/IXGraph.h"

#include <QImage>
#include <QSize>

class CXGraphDataSerie;

// What a series reads of its chart beyond what every chart element reads: the other series (a
// filled area reaches to another one, markers are numbered by the series' place), whether points
// are being edited, and the time budget of a paint that draws long series in steps. The chart
// control implements it.
class ISerieGraph : public IXGraph
{
public:
    // Element i; the index must be valid.
    virtual CXGraphDataSerie& GetSerie(int i) = 0;
    // Index of the series in the chart's list, -1 when it is not one of this chart's.
    virtual int GetSerieIndex(const CXGraphDataSerie* pSerie) const = 0;
    // The points of the series are being edited: every point gets its marker.
    virtual bool IsEditingPoints() const = 0;
    // For a series drawing in steps: the time of this paint is spent.
    virtual bool IsPaintBudgetSpent() const = 0;
    // A series left part of its points for the next paint.
    virtual void MarkDrawingIncomplete() = 0;
    // A new picture for pOwner (a series) to draw into: a paint that draws in steps may give a
    // null one while its memory is made ready elsewhere; the series then goes on in a later paint.
    virtual QImage PreparedImage(const void* /*pOwner*/, QSize size, QImage::Format eFormat)
    {
        return QImage(size, eFormat);
    }
    // The same made ready ahead of need: a picture made ready for pOwner, or a null one (one is
    // asked for then, where the chart draws in steps).
    virtual QImage PrefetchedImage(const void* /*pOwner*/, QSize /*size*/, QImage::Format /*eFormat*/)
    {
        return {};
    }
};
