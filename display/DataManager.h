#pragma once

#include "chart/ChartTypes.h"
#include "chart/PointExtent.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

class CXGraph;

// One recorded point: x is the time since the start (or the X channel's value), y the curve's
// channel value. The chart draws these very arrays, so the type is the chart's own point.
using DATAPOINT = TDataPoint;

constexpr int DM_CURVE_COUNT = 10;

// What the diagram window lends the curve store while it resizes arrays: its chart and, per
// curve, the array the chart currently draws (none for a curve the chart does not show).
struct SCurveChartLink
{
    CXGraph* m_pGraph = nullptr;
    std::array<const DATAPOINT*, DM_CURVE_COUNT> m_apRegisteredData{};
};

// The measured points of the diagram: ten curves of (x, y) pairs in arrays that grow by doubling.
//
// A long curve's array (from 1 MiB) lies at the front of address space set aside for the largest
// array a curve can reach: it doubles where it is, without a copy and without a new address, so a
// growing recording never keeps the user-interface thread busy copying it, and the chart goes on
// drawing the same array. Where no address space can be set aside the array is copied as below.
// A worker thread makes the memory of such an array ready a few megabytes ahead of its last point
// (the first writing of each page would otherwise fault in the user-interface thread) and unmaps
// the array when it is let go of.
//
// The chart does not copy the points; it draws straight from these arrays. So whenever a curve
// gets a new array the new one is handed to the chart first and the old one released after: a
// repaint in between always reads memory that is still ours. Running out of memory never ends the
// program: a sizing that cannot be met keeps the previous arrays and is refused, and a curve that
// cannot grow keeps the points it has and takes no more until it is emptied or sized again.
//
// Single-threaded: the diagram window calls it on the user-interface thread only.
class CDataManager
{
public:
    CDataManager() = default;
    virtual ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    // Sizes every curve for a new recording: nMaxPoints for each curve whose flag is set, 2 for
    // the others, each curve starting with the one point (0, 0). Nothing changes (the curves keep
    // their points) when the maximum and the number of curves in use are those of the last sizing.
    // A request that cannot be met is halved while it is at least 10000 bytes per curve. False,
    // with the message shown and the previous arrays kept, when the sizing is refused.
    bool ReallocateMemory(int nMaxPoints, std::span<const bool> abCurveInUse, SCurveChartLink& link);
    // Appends (x, y) to the curve; the new point count, or -1 when the curve number is above 9 or
    // the curve could not grow.
    int addPoint(unsigned int nCurve, double x, double y, SCurveChartLink& link);
    // The point count; one less while m_bBusy is set (then the index of the last point).
    int getCount(unsigned int nCurve) const;
    // Empties the curve and keeps its array for the next recording.
    bool resetCurve(unsigned int nCurve);
    double getAbsoluteXMax() const;
    double getAbsoluteXMin() const;

    const DATAPOINT* GetCurveData(unsigned int nCurve) const
    {
        return nCurve < DM_CURVE_COUNT ? m_apCurveData[nCurve] : nullptr;
    }
    // What the store knows of the curve's points, kept up to date as they are appended: the chart
    // takes it instead of reading a long recording again.
    const SPointExtent& GetExtent(unsigned int nCurve) const
    {
        static const SPointExtent none;
        return nCurve < DM_CURVE_COUNT ? m_aExtent[nCurve] : none;
    }
    int GetCapacity(unsigned int nCurve) const { return nCurve < DM_CURVE_COUNT ? m_anCapacity[nCurve] : 0; }
    // The curve's array lies in address space set aside for its growth (it doubles in place).
    bool GrowsInPlace(unsigned int nCurve) const
    {
        return nCurve < DM_CURVE_COUNT && m_reservations.contains(m_apCurveData[nCurve]);
    }
    int GetMaxPoints() const { return m_nMaxPoints; }
    int GetCountOfCurves() const { return m_nCountOfCurves; }

    // The decimal text of the value with cSeparator between every group of three digits.
    static QString formatGrouped(std::uint64_t nValue, char cSeparator);

    // Set and cleared by the diagram window around its range reading.
    bool m_bBusy = false;

protected:
    // A new array of n points, or null when memory cannot be had.
    virtual DATAPOINT* NewPoints(std::size_t nPoints);

private:
    // Address space set aside for an array: its whole size, and the part of it in use.
    struct SReservation
    {
        std::size_t nReservedBytes = 0;
        std::size_t nCommittedBytes = 0;
        // Up to here the worker was asked to make the pages ready.
        std::size_t nPreparedBytes = 0;
    };
    // A long array at the front of address space set aside for its growth; null when none can
    // be had (the caller then takes ordinary memory).
    DATAPOINT* ReservePoints(std::size_t nPoints);
    // The array pPoints grows in place to nPoints; false when it is no such array, its space is
    // used up, or the memory cannot be had.
    bool GrowInPlace(DATAPOINT* pPoints, std::size_t nPoints);
    void ReleasePoints(DATAPOINT* pPoints);
    // The pages ahead of a long curve's last point are made ready on a worker.
    void PrepareAhead(unsigned int nCurve);
    // The chart draws the curve: it gets the new array at once.
    void HandOver(unsigned int nCurve, const DATAPOINT* pPoints, SCurveChartLink& link) const;
    void ReportFailedRequest(int nCurve, std::int64_t nPoints, int nCurves) const;

    std::array<DATAPOINT*, DM_CURVE_COUNT> m_apCurveData{};
    std::array<int, DM_CURVE_COUNT> m_anCount{};
    std::array<int, DM_CURVE_COUNT> m_anCapacity{};
    int m_nMaxPoints = 10000;
    int m_nCountOfCurves = -1;
    // A curve that could not grow takes no further point (and shows its message once).
    std::array<bool, DM_CURVE_COUNT> m_abGrowthFailed{};
    std::array<SPointExtent, DM_CURVE_COUNT> m_aExtent{};
    std::map<const DATAPOINT*, SReservation> m_reservations;
};
