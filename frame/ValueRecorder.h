#pragma once

#include "base/ChannelValues.h"
#include "frame/RecordingList.h"
#include "output/CsvExport.h"
#include "output/MeasurementOutput.h"

#include <QPointer>

class CAFormDiagram;

// What the value recorder asks of the measurement around it (the main window): the file format and
// axes when a recording starts, the facts of the rows besides the curves, and the user's message
// when no memory is left. The values themselves never go this way.
class IValueRecorderHost
{
public:
    virtual ~IValueRecorderHost() = default;
    // A recording took its first vector: the documentation page's number format, the diagram's
    // axes and the number of sensors go into the snapshot, and the measurement counts as recorded
    // from now on.
    virtual void OnRecordingStarted(SCsvExportSnapshot& rSnapshot) = 0;
    // The recording found no memory for a vector.
    virtual void OnRecordingFull() = 0;
    // The rows' facts the measurement holds: the unit choice and the number of measurements.
    virtual void FillRowFacts(SCsvRowInput& rInput) = 0;
};

// Curves in use among the channel values' channels, at least one.
int CountCurvesInUse(const CChannelValues& rValues);

// Where the channel values' vectors go: the diagram view, which draws and keeps them as curves,
// and the recording, which notes its first vector and the export snapshot taken with it. The CSV
// writer reads its rows here, from the diagram's curves. The main window makes it, gives it the
// diagram view once that has registered, and answers its host questions; no value passes through
// the window.
class CValueRecorder final : public IChannelValueOutput, public ICsvRowSource
{
public:
    CValueRecorder(const SChannelSettings& rSettings, const CChannelValues& rValues, IValueRecorderHost& rHost);

    // The diagram view the samples go to; null: none (samples are dropped, no rows).
    void AttachDiagram(CAFormDiagram* pDiagram);

    // IChannelValueOutput
    int DiagramMaxPointCount() const override;
    double AddSampleToDiagram(const ChannelVector& adValue, bool bSeveralPorts,
                              const std::array<uint8_t, kChannelCount>& abUsed, int iSelection) override;
    bool IsRecordingStarted() const override { return m_recording.IsStarted(); }
    void StoreValueVector(const ChannelVector& adValue) override;

    // ICsvRowSource: the recorded curves and the channel layout; false without a diagram.
    bool RowInput(SCsvRowInput& rInput) override;

    CRecordingList& Recording() { return m_recording; }
    const CRecordingList& Recording() const { return m_recording; }

private:
    const SChannelSettings& m_rSettings;
    const CChannelValues& m_rValues;
    IValueRecorderHost& m_rHost;
    QPointer<CAFormDiagram> m_pDiagram;
    CRecordingList m_recording;
    SCsvExportSnapshot m_sSnapshot;
};
