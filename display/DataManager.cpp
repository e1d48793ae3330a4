#include "display/DataManager.h"

#include "chart/XGraph.h"
#include "chart/XGraphDataSerie.h"
#include "platform/MessageBoxService.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{
constexpr std::int64_t kPointBytes = static_cast<std::int64_t>(sizeof(DATAPOINT));
// Below this many bytes a request that fails is not halved any further.
constexpr std::int64_t kSmallestHalvedRequest = 10000;
// A curve always has room for two points, so an append never writes past its end.
constexpr int kSmallestCapacity = 2;
// From this size on an array lies in address space set aside for its growth: the program's
// curves start at 100 000 points (1.6 MB) and so never move; a copy of a few megabytes into
// fresh memory already held a loaded machine's window for tens of milliseconds per curve.
constexpr std::size_t kLargeArrayBytes = std::size_t{1} << 20;

#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
// A long curve's memory ahead of its last point is made ready this far (and asked for again when
// less than the margin is left): at 5000 values per second almost a minute of one curve.
constexpr std::size_t kPreparedAheadBytes = std::size_t{4} << 20;
constexpr std::size_t kPreparedMarginBytes = std::size_t{1} << 20;
// The pages are made ready a few at a time: the address space is locked while it is done, and the
// window's thread may be changing it meanwhile (an array grows).
constexpr std::size_t kPreparedPieceBytes = std::size_t{64} << 10;

// The worker that makes the memory of long curves ready and gives it back. The first writing of
// a page costs a fault that on a loaded virtual machine takes tens of microseconds: appending a
// recording's points paid one for every 256 points in the window's thread. The worker has the
// pages ahead of the last point put in place (their content, zeros, unchanged), so the window's
// thread only writes; and it unmaps an array that is let go of, which for a long recording means
// freeing hundreds of megabytes. Its jobs run in the order given, so an array is never unmapped
// while its pages are being made ready. It lives as long as the process.
class CStorePager
{
public:
    static CStorePager& Instance()
    {
        static auto* pPager = new CStorePager;
        return *pPager;
    }
    void Prepare(void* pFrom, std::size_t nBytes) { Push(SJob{pFrom, nBytes, false}); }
    void Unmap(void* pBase, std::size_t nBytes) { Push(SJob{pBase, nBytes, true}); }

private:
    struct SJob
    {
        void* p = nullptr;
        std::size_t nBytes = 0;
        bool bUnmap = false;
    };
    CStorePager() = default;
    void Push(const SJob& job)
    {
        {
            const std::lock_guard lock(m_Mutex);
            m_aJobs.push_back(job);
            if (!m_bStarted)
            {
                m_bStarted = true;
                std::thread([this] { Run(); }).detach();
            }
        }
        m_Wake.notify_one();
    }
    [[noreturn]] void Run()
    {
        for (;;)
        {
            SJob job;
            {
                std::unique_lock lock(m_Mutex);
                m_Wake.wait(lock, [this] { return !m_aJobs.empty(); });
                job = m_aJobs.front();
                m_aJobs.pop_front();
            }
            // Pages that cannot be had now are left to the writer, as without the worker.
            if (job.bUnmap)
                munmap(job.p, job.nBytes);
            else
            {
                for (std::size_t nDone = 0; nDone < job.nBytes; nDone += kPreparedPieceBytes)
                {
                    if (madvise(static_cast<char*>(job.p) + nDone,
                                std::min(kPreparedPieceBytes, job.nBytes - nDone), MADV_POPULATE_WRITE) != 0)
                        break;
                }
            }
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<SJob> m_aJobs;
    bool m_bStarted = false;
};
#endif

QString AcuteQuoted(const char* pszName)
{
    return QChar(0x00B4) + QString::fromLatin1(pszName) + QChar(0x00B4);
}

void ShowError(const QString& strText)
{
    CMessageBoxService::Show(nullptr, strText, EBoxButtons::Ok, EBoxIcon::Error);
}
} // namespace

CDataManager::~CDataManager()
{
    for (DATAPOINT*& pPoints : m_apCurveData)
    {
        ReleasePoints(pPoints);
        pPoints = nullptr;
    }
}

DATAPOINT* CDataManager::NewPoints(std::size_t nPoints)
{
    // A fresh array reads as (0, 0) everywhere. It comes cleared from the system instead of being
    // written point by point: sizing a long recording then takes no time, and its memory is taken
    // up only as the points arrive. Large pages are not asked for: the system may compact memory
    // for each of them when it is first written, which on a busy machine held the window tens of
    // milliseconds per page.
    static_assert(std::is_trivially_copyable_v<DATAPOINT> && std::is_trivially_destructible_v<DATAPOINT>);
    if (nPoints > std::numeric_limits<std::size_t>::max() / sizeof(DATAPOINT))
        return nullptr;
    if (nPoints * sizeof(DATAPOINT) >= kLargeArrayBytes)
    {
        if (DATAPOINT* pReserved = ReservePoints(nPoints))
            return pReserved;
    }
    return static_cast<DATAPOINT*>(std::calloc(nPoints, sizeof(DATAPOINT)));
}

DATAPOINT* CDataManager::ReservePoints(std::size_t nPoints)
{
#ifdef __linux__
    // Set aside room for the largest array a curve reaches (its count is an int); only what is
    // in use is memory. A process whose address space is limited gets no such room: it would
    // count against the limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
        return nullptr;
    const auto nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto roundUp = [nPage](std::size_t n) { return (n + nPage - 1) / nPage * nPage; };
    const std::size_t nReserved = roundUp(static_cast<std::size_t>(INT_MAX) * sizeof(DATAPOINT));
    const std::size_t nCommitted = roundUp(nPoints * sizeof(DATAPOINT));
    if (nCommitted > nReserved)
        return nullptr;
    void* pBase = mmap(nullptr, nReserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pBase == MAP_FAILED)
        return nullptr;
    if (mprotect(pBase, nCommitted, PROT_READ | PROT_WRITE) != 0)
    {
        munmap(pBase, nReserved);
        return nullptr;
    }
    auto* pPoints = static_cast<DATAPOINT*>(pBase);
    m_reservations[pPoints] = SReservation{nReserved, nCommitted};
    return pPoints;
#else
    (void)nPoints;
    return nullptr;
#endif
}

bool CDataManager::GrowInPlace(DATAPOINT* pPoints, std::size_t nPoints)
{
#ifdef __linux__
    const auto it = m_reservations.find(pPoints);
    if (it == m_reservations.end() || nPoints > it->second.nReservedBytes / sizeof(DATAPOINT))
        return false;
    const auto nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t nWanted = (nPoints * sizeof(DATAPOINT) + nPage - 1) / nPage * nPage;
    SReservation& reservation = it->second;
    if (nWanted > reservation.nCommittedBytes)
    {
        // The new part reads as zeros, like a fresh array, and becomes memory as it is written.
        if (mprotect(reinterpret_cast<char*>(pPoints) + reservation.nCommittedBytes,
                     nWanted - reservation.nCommittedBytes, PROT_READ | PROT_WRITE) != 0)
            return false;
        reservation.nCommittedBytes = nWanted;
    }
    return true;
#else
    (void)pPoints;
    (void)nPoints;
    return false;
#endif
}

void CDataManager::ReleasePoints(DATAPOINT* pPoints)
{
    if (!pPoints)
        return;
#ifdef __linux__
    const auto it = m_reservations.find(pPoints);
    if (it != m_reservations.end())
    {
        // An array whose pages the worker made ready goes back through the worker, after them.
        if (it->second.nPreparedBytes > 0)
            CStorePager::Instance().Unmap(pPoints, it->second.nReservedBytes);
        else
            munmap(pPoints, it->second.nReservedBytes);
        m_reservations.erase(it);
        return;
    }
#endif
    std::free(pPoints);
}

void CDataManager::HandOver(unsigned int nCurve, const DATAPOINT* pPoints, SCurveChartLink& link) const
{
    if (!link.m_apRegisteredData[nCurve])
        return;
    // The chart ignores a hand-over without points and would keep drawing the old array; the new
    // array always holds at least one readable point, so it is given with at least one.
    const int nCount = std::max(getCount(nCurve), 1);
    if (link.m_pGraph)
    {
        // The chart fits its axes to the curve: it learns the points from the store rather than
        // reading the whole array again.
        if (m_aExtent[nCurve].nPoints == nCount && static_cast<int>(nCurve) < link.m_pGraph->GetSerieCount())
            link.m_pGraph->GetSerie(static_cast<int>(nCurve)).AdoptExtent(pPoints, m_aExtent[nCurve]);
        link.m_pGraph->SetData(pPoints, nCount, static_cast<int>(nCurve), 0, static_cast<int>(nCurve), true, false,
                               false);
    }
    link.m_apRegisteredData[nCurve] = pPoints;
}

void CDataManager::ReportFailedRequest(int nCurve, std::int64_t nPoints, int nCurves) const
{
    ShowError(QStringLiteral("The Curve No. %1. Allocation for %2 Bytes faled.\n(%3 Curves, %4 Points on each.)")
                  .arg(nCurve + 1)
                  .arg(formatGrouped(static_cast<std::uint64_t>(nPoints * kPointBytes), '.'))
                  .arg(nCurves)
                  .arg(formatGrouped(static_cast<std::uint64_t>(nPoints), '.')));
}

bool CDataManager::ReallocateMemory(int nMaxPoints, std::span<const bool> abCurveInUse, SCurveChartLink& link)
{
    const int nCurves = static_cast<int>(std::count(abCurveInUse.begin(), abCurveInUse.end(), true));
    if (nCurves == 0)
    {
        ShowError(QStringLiteral("CDataManager::ReallocateMemory( ... - wrong parameter %1.\nAction ailed.")
                      .arg(AcuteQuoted("nCountOfCurves")));
        return false;
    }
    if (nMaxPoints == m_nMaxPoints && nCurves == m_nCountOfCurves)
        return true;
    // Every curve got its array when the window was created; one without is refused before
    // anything changes, so a later sizing with the same figures is not taken as already done.
    if (std::any_of(m_apCurveData.begin(), m_apCurveData.end(), [](const DATAPOINT* p) { return !p; }))
    {
        ShowError(QStringLiteral("CDataManager::ReallocateMemory( ... - Error wrong parameter %1.\nAction ailed.")
                      .arg(AcuteQuoted("nCountOfCurves")));
        return false;
    }

    auto sizeOf = [&](std::size_t i, int nMax)
    {
        const bool bInUse = i < abCurveInUse.size() && abCurveInUse[i];
        return bInUse ? std::max(nMax, kSmallestCapacity) : kSmallestCapacity;
    };

    // All new arrays are had before any old one is given up: a sizing that cannot be met leaves
    // the previous recording and the chart's arrays as they were.
    int nMax = std::max(nMaxPoints, kSmallestCapacity);
    bool bReduced = false;
    std::array<DATAPOINT*, DM_CURVE_COUNT> apNew{};
    for (;;)
    {
        std::size_t nFailed = DM_CURVE_COUNT;
        for (std::size_t i = 0; i < DM_CURVE_COUNT; ++i)
        {
            apNew[i] = NewPoints(static_cast<std::size_t>(sizeOf(i, nMax)));
            if (!apNew[i])
            {
                nFailed = i;
                break;
            }
        }
        if (nFailed == DM_CURVE_COUNT)
            break;

        for (DATAPOINT*& p : apNew)
        {
            ReleasePoints(p);
            p = nullptr;
        }
        bReduced = true;
        const int nSize = sizeOf(nFailed, nMax);
        ReportFailedRequest(static_cast<int>(nFailed), nSize, nCurves);
        if (nSize * kPointBytes < kSmallestHalvedRequest)
        {
            ShowError(QStringLiteral("Out of memory"));
            return false;
        }
        nMax = std::max(nMax / 2, kSmallestCapacity);
    }

    m_nMaxPoints = nMax;
    m_nCountOfCurves = nCurves;
    for (std::size_t i = 0; i < DM_CURVE_COUNT; ++i)
    {
        DATAPOINT* pOld = m_apCurveData[i];
        m_apCurveData[i] = apNew[i];
        m_anCount[i] = 1;
        m_aExtent[i] = SPointExtent{};
        m_aExtent[i].Add(apNew[i][0]);
        m_anCapacity[i] = sizeOf(i, nMax);
        m_abGrowthFailed[i] = false;
        HandOver(static_cast<unsigned int>(i), apNew[i], link);
        ReleasePoints(pOld);
    }

    if (bReduced)
        CMessageBoxService::Show(nullptr,
                                 QStringLiteral("Due to the lack of memory, the maximum number of measurements is "
                                                "reduced to %1.")
                                     .arg(formatGrouped(static_cast<std::uint64_t>(m_nMaxPoints), '.')),
                                 EBoxButtons::Ok, EBoxIcon::None);
    return true;
}

int CDataManager::addPoint(unsigned int nCurve, double x, double y, SCurveChartLink& link)
{
    if (nCurve >= DM_CURVE_COUNT || m_abGrowthFailed[nCurve])
        return -1;

    auto fail = [&](std::int64_t nPoints)
    {
        // The curve keeps what it recorded; it takes no more until it is emptied or sized again.
        m_abGrowthFailed[nCurve] = true;
        ReportFailedRequest(static_cast<int>(nCurve), nPoints, std::max(m_nCountOfCurves, 0));
        return -1;
    };

    if (!m_apCurveData[nCurve])
    {
        const int nSize = std::max(m_nMaxPoints, kSmallestCapacity);
        DATAPOINT* pNew = NewPoints(static_cast<std::size_t>(nSize));
        if (!pNew)
            return fail(nSize);
        m_apCurveData[nCurve] = pNew;
        m_anCount[nCurve] = 0;
        m_aExtent[nCurve] = SPointExtent{};
        m_anCapacity[nCurve] = nSize;
    }

    if (m_anCount[nCurve] >= m_anCapacity[nCurve])
    {
        const int nOldCapacity = m_anCapacity[nCurve];
        const std::int64_t nWanted = 2 * static_cast<std::int64_t>(std::max(nOldCapacity, 1));
        if (nWanted > INT_MAX)
            return fail(nWanted);
        DATAPOINT* pOld = m_apCurveData[nCurve];
        if (GrowInPlace(pOld, static_cast<std::size_t>(nWanted)))
        {
            // Same array, same address: the chart draws it on as it is.
            m_anCapacity[nCurve] = static_cast<int>(nWanted);
        }
        else
        {
            DATAPOINT* pNew = NewPoints(static_cast<std::size_t>(nWanted));
            if (!pNew)
                return fail(nWanted);
            std::copy(pOld, pOld + m_anCount[nCurve], pNew);
            m_apCurveData[nCurve] = pNew;
            m_anCapacity[nCurve] = static_cast<int>(nWanted);
            // The chart reads the new array before the old one goes.
            HandOver(nCurve, pNew, link);
            ReleasePoints(pOld);
        }
    }

    DATAPOINT& point = m_apCurveData[nCurve][m_anCount[nCurve]];
    point.fX = x;
    point.fY = y;
    m_aExtent[nCurve].Add(x, y);
    ++m_anCount[nCurve];
    PrepareAhead(nCurve);
    return m_anCount[nCurve];
}

void CDataManager::PrepareAhead(unsigned int nCurve)
{
#ifdef __linux__
    DATAPOINT* pPoints = m_apCurveData[nCurve];
    const std::size_t nUsed = static_cast<std::size_t>(m_anCount[nCurve]) * sizeof(DATAPOINT);
    if (m_reservations.empty())
        return;
    const auto it = m_reservations.find(pPoints);
    if (it == m_reservations.end() || nUsed + kPreparedMarginBytes <= it->second.nPreparedBytes)
        return;
    SReservation& reservation = it->second;
    const auto nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t nTarget =
        std::min(reservation.nReservedBytes, (nUsed + kPreparedAheadBytes + nPage - 1) / nPage * nPage);
    // The room beyond the capacity is made usable now; the doubling then finds it so.
    if (nTarget > reservation.nCommittedBytes)
    {
        if (mprotect(reinterpret_cast<char*>(pPoints) + reservation.nCommittedBytes,
                     nTarget - reservation.nCommittedBytes, PROT_READ | PROT_WRITE) == 0)
            reservation.nCommittedBytes = nTarget;
        else
            nTarget = reservation.nCommittedBytes;
    }
    const std::size_t nFrom = std::max(reservation.nPreparedBytes, nUsed / nPage * nPage);
    if (nTarget > nFrom)
        CStorePager::Instance().Prepare(reinterpret_cast<char*>(pPoints) + nFrom, nTarget - nFrom);
    reservation.nPreparedBytes = std::max(reservation.nPreparedBytes, nTarget);
#else
    (void)nCurve;
#endif
}

int CDataManager::getCount(unsigned int nCurve) const
{
    if (nCurve >= DM_CURVE_COUNT || m_anCount[nCurve] == 0)
        return 0;
    return m_bBusy ? m_anCount[nCurve] - 1 : m_anCount[nCurve];
}

bool CDataManager::resetCurve(unsigned int nCurve)
{
    if (nCurve >= DM_CURVE_COUNT)
        return false;
    m_anCount[nCurve] = 0;
    m_aExtent[nCurve] = SPointExtent{};
    m_abGrowthFailed[nCurve] = false;
    return true;
}

double CDataManager::getAbsoluteXMax() const
{
    double fMax = std::numeric_limits<double>::lowest();
    for (int i = 0; i < m_nCountOfCurves && i < DM_CURVE_COUNT; ++i)
    {
        const auto nCurve = static_cast<unsigned int>(i);
        if (!m_apCurveData[nCurve] || m_anCapacity[nCurve] <= 0)
            continue;
        // Meant to be read while m_bBusy is set (the last point); outside that the count would
        // name the point after the last, so the index stays inside the array.
        const int nIndex = std::min(getCount(nCurve), m_anCapacity[nCurve] - 1);
        fMax = std::max(fMax, m_apCurveData[nCurve][nIndex].fX);
    }
    return fMax;
}

double CDataManager::getAbsoluteXMin() const
{
    double fMin = std::numeric_limits<double>::max();
    for (int i = 0; i < m_nCountOfCurves && i < DM_CURVE_COUNT; ++i)
    {
        const auto nCurve = static_cast<unsigned int>(i);
        if (m_apCurveData[nCurve] && m_anCount[nCurve] > 0)
            fMin = std::min(fMin, m_apCurveData[nCurve][0].fX);
    }
    return fMin;
}

QString CDataManager::formatGrouped(std::uint64_t nValue, char cSeparator)
{
    QString strText = QString::number(nValue);
    for (qsizetype nPos = strText.size() - 3; nPos > 0; nPos -= 3)
        strText.insert(nPos, QLatin1Char(cSeparator));
    return strText;
}
