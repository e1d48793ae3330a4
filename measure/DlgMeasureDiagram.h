#pragma once

#include "protocol/ILinkMeasureDiagram.h"
#include "shell/PageDialog.h"

class CMainFrame;

// The measure-and-diagram page: starts, stops, triggers and times a measurement.
class CDlgMeasureDiagram : public CPageDialog, public ILinkMeasureDiagram
{
    Q_OBJECT

public:
    static constexpr int IDD = 138;

    CDlgMeasureDiagram();

    // What the link tells the page of the connected sensor; the status bar follows it.
    SMsureDgrm& RunState() override { return m_run; }
    void OnLinkCheckResult(ELinkCheckResult eResult) override;
    void OnSensorDisconnected() override;
    void ResetMeasurementState() override;
    void SetSensorActive(uint8_t bActive) override { m_bSensorActive = bActive; }
    uint8_t IsSensorActive() const { return m_bSensorActive; }

    // Measuring itself is not on this page yet: these keep their state or do nothing.
    void ShowControlSignalLed() override {}
    void SetControlSignalState(uint8_t bOn) override { m_run.iCtrlSignal = bOn != 0 ? 1 : 0; }
    void SendControlSignal(EControlSignalPhase) override {}
    void OnSeriesFinished(ESeriesEnd) override {}
    void OnSensorsActivated() override {}
    void EndMultiSensorWait() override {}
    void SetMultiSensorReady(uint8_t) override {}
    void SetWatchdogWarned(uint8_t) override {}
    void SetProtocolErrorNoted(uint8_t) override {}
    void SetStatusFieldText(const std::string&) override {}
    void StartMultimediaTimer(unsigned) override {}
    void StopMultimediaTimer() override {}
    std::string GetVisibleButtonsText() override { return {}; }
    std::string GetZmCommandName(int) override { return {}; }
    void SetMissingValueCount(int, int) override {}
    void SetIncompleteLineCount(int, int) override {}
    void SetRemainderLength(int, int) override {}
    void SetMaxReceiveLength(int, int) override {}
    void SetRecentMaxReceiveLength(int, int) override {}
    void UpdateMaxQueueLength(int, int) override {}
    void SetRecentMaxQueueLength(int, int) override {}

private:
    // The main window this page lives in; null before the page is created.
    CMainFrame* Frame() const;
    // The sensor was accepted: "Betriebsbereit. Sensor aktiviert".
    void OnSensorReady();

    SMsureDgrm m_run;
    uint8_t m_bSensorActive = 0;
};
