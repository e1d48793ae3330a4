#pragma once

#include "base/ChannelValues.h"

#include <array>
#include <cstdint>

// The measurement around the channel values with nothing else going on: no trigger, no output, no
// diagram. Whether a run is on, how many sensors deliver and whether the recording has started are
// the test's to set; a test or benchmark derives from it for anything else.
class CIdleChannelHost : public IChannelValueHost, public IChannelValueOutput
{
public:
    bool IsMeasuring() const override { return bMeasuring; }
    bool IsTriggerArmed() const override { return false; }
    int CountActivePorts() const override { return nActivePorts; }
    STriggerSettings TriggerSettings() const override { return {}; }
    int64_t CalendarTimeNow() const override { return 0; }
    void UpdateAroundTriggerDialog(const SAroundTriggerValues&) override {}
    void StartMeasurementByTrigger(bool) override {}
    void PressStop() override {}
    void PressTrigger() override {}
    void PressStart() override {}
    bool IsTriggerThresholdReached(double) override { return false; }
    void OnTimeLimitReached(bool) override {}
    bool IsOutputFinished() const override { return false; }
    bool IsTriggerArming() const override { return false; }
    int DiagramMaxPointCount() const override { return 0; }
    double AddSampleToDiagram(const ChannelVector&, bool, const std::array<uint8_t, kChannelCount>&,
                              int) override
    {
        return -1.0;
    }
    bool IsRecordingStarted() const override { return bRecordingStarted; }
    void StoreValueVector(const ChannelVector&) override {}

    bool bMeasuring = true;
    int nActivePorts = 1;
    bool bRecordingStarted = true;
};
