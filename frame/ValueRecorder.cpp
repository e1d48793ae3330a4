/*
 * Passes measured vectors on to the attached diagram and answers the CSV writer from the curves
 * kept there. The first stored vector freezes units, decimals and channel use in a snapshot, which
 * the host completes. Row requests later combine that snapshot with the curve points, the current
 * extremes and the host's facts, so a vector has to be stored before the rows carry a meaningful
 * layout.
 */
#include "frame/ValueRecorder.h"

#include "chart/XGraphDataSerie.h"
#include "display/AFormDiagram.h"
#include "display/GraphicDisplayWnd.h"

#include <algorithm>

namespace
{
// The channel record behind a channel: its sensor's record where the map names one.
int RecordIndex(const CChannelValues& rValues, int iChannel)
{
    const int iRecord = rValues.m_aiChannelSensor[static_cast<std::size_t>(iChannel)];
    // A map entry outside the channel range falls back to the channel's own record: for channel 2,
    // an entry of 0 gives record 0, while -1 gives record 2.
    return iRecord >= 0 && iRecord < kChannelCount ? iRecord : iChannel;
}
} // namespace

int CountCurvesInUse(const CChannelValues& rValues)
{
    int n = 0;
    for (uint8_t bUsed : rValues.m_abChannelUsed)
        n += bUsed != 0 ? 1 : 0;
    // With no channel in use the result is still 1, so callers never get a zero count.
    return std::max(n, 1);
}

CValueRecorder::CValueRecorder(const SChannelSettings& rSettings, const CChannelValues& rValues,
                               IValueRecorderHost& rHost)
    : m_rSettings(rSettings), m_rValues(rValues), m_rHost(rHost)
{
}

void CValueRecorder::AttachDiagram(CAFormDiagram* pDiagram)
{
    // The QPointer becomes null when the diagram is destroyed, which is why each use tests it
    // again.
    m_pDiagram = pDiagram;
}

int CValueRecorder::DiagramMaxPointCount() const
{
    return m_pDiagram != nullptr ? m_pDiagram->GetMaxPointCount() : 0;
}

double CValueRecorder::AddSampleToDiagram(const ChannelVector& adValue, bool bSeveralPorts,
                                          const std::array<uint8_t, kChannelCount>& abUsed, int iSelection)
{
    if (m_pDiagram != nullptr)
        return m_pDiagram->AddSample(adValue, bSeveralPorts, abUsed, iSelection, -1.0);
    return -1.0;
}

// The first vector of a recording: the channels in use with their units and decimals, and the
// host's format, axes and sensors make the export snapshot the rows are written with.
void CValueRecorder::StoreValueVector(const ChannelVector& adValue)
{
    m_sSnapshot.nChannelsInUse = CountCurvesInUse(m_rValues);
    m_sSnapshot.iChannelSelection = m_rValues.m_iChannelSelection;
    for (int c = 0; c < kChannelCount; ++c)
    {
        const auto uc = static_cast<std::size_t>(c);
        m_sSnapshot.abChannelUsed[uc] = m_rValues.m_abChannelUsed[uc] != 0;
        m_sSnapshot.anDecimals[uc] = m_rSettings[RecordIndex(m_rValues, c)].m_iDecimals;
        if (m_rValues.m_abChannelUsed[uc] == 0)
            continue;
        m_sSnapshot.astrUnit[uc] = QStringLiteral(" ") + m_rSettings[RecordIndex(m_rValues, c)].SelectedUnitText();
    }
    // The host writes into the snapshot by reference, and this runs before the recording is marked
    // as started.
    m_rHost.OnRecordingStarted(m_sSnapshot);
    m_recording.MarkStarted();
    if (!m_recording.Append({adValue[0], adValue[1], adValue[2], adValue[3]}))
        m_rHost.OnRecordingFull();
}

bool CValueRecorder::RowInput(SCsvRowInput& in)
{
    CGraphicDisplayWnd* pWnd = m_pDiagram != nullptr ? m_pDiagram->GraphWnd() : nullptr;
    if (pWnd == nullptr)
        return false;
    in.snapshot = m_sSnapshot;
    m_rHost.FillRowFacts(in);
    // The layout of the run's first value, not of the sensors connected now.
    in.nActivePorts = m_sSnapshot.nActivePorts;
    in.nChannelsInUse = m_sSnapshot.nChannelsInUse;
    in.iChannelSelection = m_sSnapshot.iChannelSelection;
    for (int c = 0; c < kChannelCount; ++c)
    {
        const auto uc = static_cast<std::size_t>(c);
        in.abChannelUsed[uc] = m_sSnapshot.abChannelUsed[uc];
        in.anDecimals[uc] = m_sSnapshot.anDecimals[uc];
        in.adChannelMin[uc] = m_rValues.m_adMinimum[uc];
        in.adChannelMax[uc] = m_rValues.m_adMaximum[uc];
        const CXGraphDataSerie* pSerie = pWnd->GetSerie(c);
        const int nCount = pWnd->GetCurvePointCount(c);
        const TDataPoint* pPoints = pSerie != nullptr ? pSerie->GetPoints() : nullptr;
        // The span refers to the serie's own points without copying them, so it is valid only
        // while that storage stays in place.
        if (pPoints != nullptr && nCount > 0)
            in.aCurve[uc] = std::span<const TDataPoint>(pPoints, static_cast<std::size_t>(nCount));
    }
    // The diagram cannot be null here, since a null one already returned false above.
    for (int j = 0; j < 5; ++j)
        in.aiCurveChannel[static_cast<std::size_t>(j)] = m_pDiagram->AxisChannel(j);
    in.iTrigStopSource = m_rValues.m_iTrigStopSource;
    return true;
}
