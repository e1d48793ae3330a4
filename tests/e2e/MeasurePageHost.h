#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureDiagramHost.h"
#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"

// What the page needs of the main window, on the test's link and timers.
class CTestHost : public IMeasureDiagramHost
{
public:
    void NoteRunEnd(ERunEnd eEnd) override { runEnds.push_back(eEnd); }
    std::vector<ERunEnd> runEnds;

public:
    // pFrame: the frame the link is attached to (null: none).
    CTestHost(CComPort& rLink, ILinkFrame* pFrame, ILinkTimerHost& rTimers, CDlgMeasureDiagram& rPage)
        : m_rLink(rLink), m_pFrame(pFrame), m_rTimers(rTimers), m_rPage(rPage)
    {
    }
    CComPort& MeasureLink() override { return m_rLink; }
    ILinkTimerHost& MeasureTimers() override { return m_rTimers; }
    void FinishMeasurement() override
    {
        ++nFinished;
        m_rPage.OnSensorsActivated();
    }
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
    void ShowNoChannelValues() override {}
    void ResetChannelRecords() override {}
    void RefreshMeasureSettingsFromSensor() override {}
    // Whether values came since the tick before (a test may say none did).
    bool TakeValuesArrived() override { return bValuesArrived; }
    bool bValuesArrived = true;
    // The notice is taken as answered at once.
    void ReconnectSensorAfterNotice(const std::string& strNotice) override
    {
        messages.push_back(strNotice);
        ++nReconnects;
    }
    void ShowMessageLater(const std::string& strText, bool) override { messages.push_back(strText); }
    void ShowStatusMessage(int iStringId) override { statusIds.push_back(iStringId); }
    void ApplyMeasureViewLayout() override {}
    // The test's window has no close to repeat, no writes of its own, no diagram, light or
    // documentation page: the trigger, the recording and the pages around the run do nothing here.
    void RepeatCloseAfterRun() override {}
    bool IsWaitingForSensorWrite() override { return false; }
    void UpdateTriggerChannels() override {}
    void PrepareTriggerWatch(double, double, int, bool) override {}
    void SetTriggerArming(bool) override {}
    void MarkTriggerArmedStart() override {}
    void StartTriggeredRecording() override {}
    bool HasRecordingStarted() override { return false; }
    int SeriesNumber() override { return 0; }
    void SetDiagramPointLimit(bool, int) override {}
    void SetDiagramCurveUse(int, bool, int) override {}
    void SetDiagramXAxisUse(int, bool) override {}
    int RecordedPointCount() override { return 0; }
    void ResizeDiagramStorage(unsigned) override {}
    void SetLightState(ELightState) override {}
    bool HasLimitCondition() override { return false; }
    std::array<uint8_t, 2> EvaluateLimits() override { return {1, 1}; }
    QString MeasureProgram(bool) override { return {}; }
    int OperatingMode() override { return 138; }
    bool IsDiagramAutoSaved() override { return false; }
    void ToggleViewBar(int) override {}
    void ReleaseCalibrationButtons(bool) override {}
    void EnableUncertaintyOption(bool, bool) override {}
    void AfterSensorVerdict() override {}
    bool ArePowerUnitsUsable() override { return bPowerUnitsUsable; }
    bool IsDiagramSavedUnderOneName() override { return bPicturesUnderOneName; }
    // The measure-configuration page's texts of a timed or counted stop, as a test sets them.
    QString DurationText() override { return strDurationText; }
    QString CountText() override { return strCountText; }
    QString DurationEditText() override { return strDurationEditText; }
    bool IsStartUpFinished() override { return bStartUpFinished; }
    // The channel processing, the settings and the sensor log: those of the test's frame stand-in
    // the link is attached to, as the main window is both.
    void ResetChannelAverages(EChannelAverageReset eKind) override
    {
        if (Frame() != nullptr)
            Frame()->ResetChannelAverages(eKind);
    }
    void ResetAngleZeroOffsets() override
    {
        if (Frame() != nullptr)
            Frame()->ResetAngleZeroOffsets();
    }
    // The zeroing asked for at a run's start, per power channel.
    void SetAngleZeroAtStart(int iPower, bool bZero) override
    {
        if (iPower == 0 || iPower == 1)
            abAngleZeroAtStart[static_cast<std::size_t>(iPower)] = bZero ? 1 : 0;
    }
    std::array<uint8_t, 2> abAngleZeroAtStart{};
    bool GetChannelScaling(int iChannel, SChannelScaling& rScaling) override
    {
        return Frame() != nullptr && Frame()->GetChannelScaling(iChannel, rScaling);
    }
    const SMeasureSettings* MeasureAdjustSettings() override
    {
        ILinkMeasureAdjust* pAdjust = Frame() != nullptr ? Frame()->GetMeasureAdjustPage() : nullptr;
        return pAdjust != nullptr ? &pAdjust->MeasureSettings() : nullptr;
    }
    void WriteSensorLog(const SSensorRecord& rSensor, const std::string& strText1,
                        const std::string& strText2) override
    {
        if (Frame() != nullptr)
            Frame()->WriteSensorLog(rSensor, strText1, strText2);
    }

    bool bPowerUnitsUsable = true;
    bool bPicturesUnderOneName = false;
    QString strDurationText;
    QString strCountText;
    QString strDurationEditText;
    bool bStartUpFinished = true;

    int nFinished = 0;
    int nReconnects = 0;
    std::vector<std::string> messages;
    std::vector<int> statusIds;

private:
    ILinkFrame* Frame() const { return m_pFrame; }

    CComPort& m_rLink;
    ILinkFrame* m_pFrame;
    ILinkTimerHost& m_rTimers;
    CDlgMeasureDiagram& m_rPage;
};
