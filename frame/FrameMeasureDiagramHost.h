#pragma once

#include "measure/MeasureDiagramHost.h"

class CChannelValues;
class CChannelViewTable;
class CMainFrame;

// The measure-and-diagram page's view of the main window: the link it drives and the timer table
// the link arms its timers in, the channel processing and views, the trigger, the diagram's
// recording, the light and the limits, the documentation page's picture settings, and the window's
// steps around a measurement. What only reads or sets the parts it is given it does itself; the
// steps that change the window's own state of a run go to the window. The main window owns it and
// hands it to the page.
class CFrameMeasureDiagramHost final : public IMeasureDiagramHost
{
public:
    CFrameMeasureDiagramHost(CMainFrame& frame, CChannelValues& rValues, const CChannelViewTable& rViews);

    ILinkOperations& MeasureLink() override;
    ILinkTimerHost& MeasureTimers() override;
    void FinishMeasurement() override;
    void RepeatCloseAfterRun() override;
    void BeginBusyCursor() override;
    void EndBusyCursor() override;
    bool IsWaitingForSensorWrite() override;
    void ShowNoChannelValues() override;
    bool TakeValuesArrived() override;
    void ReconnectSensor(bool bStop) override;
    void ShowMessageLater(const std::string& strText, bool bError) override;
    void ShowStatusMessage(int iStringId) override;
    void NoteRunEnd(ERunEnd eEnd) override;
    void ApplyMeasureViewLayout() override;

    int GetMeasureRateIndex() override;
    void ResetChannelAverages(EChannelAverageReset eKind) override;
    void ResetAngleZeroOffsets() override;
    bool GetChannelScaling(int iChannel, SChannelScaling& rScaling) override;
    const SMeasureSettings* MeasureAdjustSettings() override;
    void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                        const std::string& strText2) override;

    void UpdateTriggerChannels() override;
    void PrepareTriggerWatch(double dStartDeadBand, double dStopDeadBand, int iPlannedSeconds,
                             bool bUserArmed) override;
    void SetTriggerArming(bool bArming) override;
    void StartTriggeredRecording() override;
    bool HasRecordingStarted() override;
    int SeriesNumber() override;
    void SetDiagramPointLimit(bool bEnabled, int nCount) override;
    void SetDiagramCurveUse(int iCurve, bool bInUse, int iMeasurand) override;
    int RecordedPointCount() override;
    // The storage is sized when a run starts and grows while it runs; the choice only bounds the run.
    void ResizeDiagramStorage(unsigned) override {}
    void SetLightState(ELightState eState) override;
    bool HasLimitCondition() override;
    std::array<uint8_t, 2> EvaluateLimits() override;
    QString MeasureProgram(bool bStop) override;
    int OperatingMode() override;
    bool IsDiagramAutoSaved() override;
    bool IsDiagramSavedUnderOneName() override;
    bool ArePowerUnitsUsable() override;
    void ToggleViewBar(int iBar) override;
    void ReleaseCalibrationButtons(bool bEnable) override;
    void EnableUncertaintyOption(bool bConnected, bool bHasUncertainty) override;
    void AfterSensorVerdict() override;

private:
    CMainFrame& m_frame;
    CChannelValues& m_rValues;
    const CChannelViewTable& m_rViews;
};
