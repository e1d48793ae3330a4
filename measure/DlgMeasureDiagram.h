#pragma once

#include <array>
#include <functional>
#include <memory>

#include "base/FrameModePages.h"
#include "base/FramePages.h"
#include "base/MultimediaTimer.h"
#include "base/PageDialog.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "measure/MeasureDiagramRules.h"
#include "protocol/MeasureSettings.h"
#include "link/ILinkMeasureDiagram.h"

struct SLinkState;
class CLedButton;
class IMeasureDiagramHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QBoxLayout;
class QPushButton;
class QTimer;
class CProcessMonitor;
class QGridLayout;

// The measure-and-diagram page: starts, stops and single-shots a measurement through the link,
// keeps the run state the link reads, paces polled measuring with its periodic timer and watches
// that values keep arriving while a measurement runs.
class CDlgMeasureDiagram : public CPageDialog,
                           public ILinkMeasureDiagram,
                           public IFrameMeasureDiagramPage,
                           public IFrameMeasureTimingPage,
                           public IDiagramSeriesPage,
                           public IFrameRefreshablePage
{
    Q_OBJECT

public:
    static constexpr int IDD = 138;
    static constexpr int IDC_START = 1150;
    static constexpr int IDC_STOP = 1151;
    static constexpr int IDC_SINGLE_SHOT = 1162;
    static constexpr int IDC_BUSY_LED = 1159;
    static constexpr int IDC_STATUS = 1390;
    static constexpr int IDC_RATE = 1245;
    static constexpr int IDC_TRIGGER = 1152;
    static constexpr int IDC_CONTROL = 1154;
    static constexpr int IDC_ANGLE_ZERO = 1467;
    static constexpr int IDC_CONTROL_LED = 1157;
    static constexpr int IDC_TRIGGER_LED = 1158;
    static constexpr int IDC_DURATION_GROUP = 1436;
    static constexpr int IDC_DURATION_COMBO = 1433;
    static constexpr int IDC_DURATION_EDIT = 1431;
    static constexpr int IDC_DURATION_PROGRESS = 1432;
    static constexpr int IDC_POINT_COUNT = 1430;
    static constexpr int IDC_SERIES = 1494;
    static constexpr int IDC_SERIES_CAPTION = 1493;
    static constexpr int IDC_SERIAL_VALUES = 1317;
    static constexpr int IDC_FULL_SCALE_VALUES = 1318;
    static constexpr int IDC_UNCERTAINTY_VALUES = 1319;
    // Process-monitor counters per port.
    enum EMonitor
    {
        MON_MISSING = 0,
        MON_INCOMPLETE,
        MON_REMAINDER,
        MON_MAX_RECEIVE,
        MON_RECENT_MAX_RECEIVE,
        MON_MAX_QUEUE,
        MON_RECENT_MAX_QUEUE,
        MON_COUNT
    };

    CDlgMeasureDiagram();
    ~CDlgMeasureDiagram() override;

    // The main window's host of the page, given at creation; none while not given.
    void SetHost(IMeasureDiagramHost* pHost) { m_pHost = pHost; }

    // --- buttons -----------------------------------------------------------------------------
    void OnBnClickedStart();
    void OnBnClickedStop();
    void OnBnClickedSingleShot();
    // Arms the start trigger, or disarms it (which ends the run through Stop).
    void OnBnClickedTrigger();
    void OnBnClickedControl();
    void OnBnClickedAngleZero();
    // The busy LED: a command to the sensors of an interface is outstanding. A click asks the
    // sub-units to be slaves again and lets the user start.
    void OnBnClickedLedControl();
    bool IsBusyLedShown() const;
    // The start of a run: a free one, or with bStartedByTrigger the recording of the armed
    // trigger (its start event, or Start while armed). The diagram form's part (curve mapping,
    // point limit, graph start) joins through the recording-start hook.
    void StartMeasurement(bool bStartedByTrigger);
    void SetRecordingStartHook(std::function<void()> hook) { m_recordingStartHook = std::move(hook); }

    // --- run control ---------------------------------------------------------------------------
    // Dead bands of the start and stop thresholds and the planned time, handed to the main window.
    void PrepareTriggerValues();
    // The verdict of the limits on the OK/not-OK light and the stop program, once per run.
    void EvaluateAndRunStopProgram();
    // A run of a series has ended: re-arms the trigger when auto-repeat asks for it.
    void RestartSeries(int iMode) override;
    // The run that has just ended re-arms the trigger once it is finished: it ran while the
    // trigger was armed, auto-repeat is checked and the user has not disarmed. The run that ends
    // a series (disarmed by the user or by its last count) re-arms nothing.
    bool WillRearmAfterRun();
    void UpdateSeriesDisplay();
    void ShowSeriesCounter(int nCount);
    uint8_t IsUserArmed() const { return m_bUserArmed; }
    int SeriesShown() const { return m_nSeries; }
    uint8_t CriterionOk(int i) const { return i == 0 ? m_bCriterionOk1 : m_bCriterionOk2; }

    // --- measuring duration and capacity ----------------------------------------------------------
    void FillMeasurementCountCombo();
    void OnCbnSelchangeMeasurementCount();
    // Re-words the duration choices in the current language; false (with a message) when an entry
    // cannot be read.
    bool RelocaliseDurationCombo();
    void ShowStopConditionProgress();
    void ShowMaximumDurationChoice();
    // "Measuring rate: ..." with the rate the first sensor keeps.
    void ShowMeasureRate() override;
    // Every Y axis of the diagram as the measurement settings and the sensor boxes give it.
    void ApplyAxesToDiagram();
    // The planned time shown for an armed run, worded in the current language.
    void RewordTimerUnit();
    QString PlannedTimeText();
    void OnDurationProgressTick();
    void OnTimeElapsed();
    unsigned MaxPoints() const { return m_uMaxPoints; }
    QComboBox* DurationCombo() const { return m_pDurationCombo; }
    QProgressBar* DurationProgress() const { return m_pDurationProgress; }
    QGroupBox* DurationGroup() const { return m_pDurationGroup; }
    QLineEdit* DurationEdit() const { return m_pDurationEdit; }
    // IFrameMeasureTimingPage
    double MaxDurationSeconds() override { return m_dMaxDuration; }
    void SetPowerDisplayChecked(int iPos, bool bChecked) override { SetPhysicalPowerCheck(iPos, bChecked); }

    // --- sensor summary -----------------------------------------------------------------------------
    // Serial numbers, full-scale values and uncertainties of the connected sensors; "n.a." for a
    // negative language. False when no sensor is counted.
    bool ShowSensorSummary(int iLanguage);
    QString SummaryText(int iId) const;
    // The OK/not-OK light's state the page last set.
    int LightState() const { return m_iLightState; }

    // One period of the polled measuring (and of the calibration's raw-value requests).
    void OnMultimediaTimerTick();

    // --- ILinkMeasureDiagram ------------------------------------------------------------------
    SMsureDgrm& RunState() override { return m_sMsureDgrm; }
    void ShowControlSignalLed() override;
    void SetControlSignalState(uint8_t bOn) override;
    void SendControlSignal(EControlSignalPhase ePhase) override;
    void OnLinkCheckResult(ELinkCheckResult eResult) override;
    void OnSeriesFinished(ESeriesEnd eEnd) override;
    void OnSensorDisconnected() override;
    void OnSensorsActivated() override;
    void ResetMeasurementState() override;
    void EndMultiSensorWait() override;
    void SetMultiSensorReady(uint8_t bReady) override;
    void SetInterfaceActivation(bool bActivating) override;
    void SetSensorActive(uint8_t bActive) override
    {
        m_bSensorActive = bActive;
        ShowMeasureRate();
    }
    void SetWatchdogWarned(uint8_t bWarned) override
    {
        m_bWatchdogWarned = bWarned;
        // A watchdog started afresh (a new run) may wait for bytes on their way again.
        if (bWarned == 0)
            m_nReceiveDeferrals = 0;
    }
    void SetProtocolErrorNoted(uint8_t bNoted) override
    {
        m_bProtocolErrorNoted = bNoted;
        if (bNoted == 0)
            m_bNoValuesNoticeDue = false;
    }
    void SetStatusFieldText(const std::string& strText) override;
    void StartMultimediaTimer(unsigned uPeriodMs) override;
    void StopMultimediaTimer() override;
    std::string GetVisibleButtonsText() override;
    std::string GetZmCommandName(int iState) override;
    void SetMissingValueCount(int iPort, int iValue) override;
    void SetIncompleteLineCount(int iPort, int iValue) override;
    void SetRemainderLength(int iPort, int iValue) override;
    void SetMaxReceiveLength(int iPort, int iValue) override;
    void SetRecentMaxReceiveLength(int iPort, int iValue) override;
    void UpdateMaxQueueLength(int iPort, int iValue) override;
    void SetRecentMaxQueueLength(int iPort, int iValue) override;
    SGapTest GetGapTest() override;

    // --- process monitor (developers only) ----------------------------------------------------
    // Shows or hides the monitor with the status LED and the controls that belong to it.
    void ShowProcessMonitor(bool bShow);
    void OnBnClickedMonitorOff();
    void OnBnClickedSimulateOneGap();
    void OnBnClickedSimulateTwoGaps();
    void OnBnClickedArtificialValues();
    // One more attempt of the run control to restart the trigger after a series end.
    void NoteTriggerRestart();
    bool IsMonitorUnlocked() const { return m_bMonitorUnlocked; }
    CProcessMonitor* ProcessMonitor() const { return m_pProcessMonitor; }

    // --- IFrameMeasureDiagramPage -------------------------------------------------------------
    void PressStop() override { OnBnClickedStop(); }
    // The reading the page takes when it is shown (the main window's timer of the page's showing).
    void PressSingleShot() override;
    void FocusStart() override;
    void OnBusyCursorChanged() override { ShowStartWait(); }

    bool SetLanguageTexts() override;

    // --- read by tests and the frame ----------------------------------------------------------
    uint8_t IsSensorActive() const { return m_bSensorActive; }
    uint8_t IsWatchdogWarned() const { return m_bWatchdogWarned; }
    uint8_t IsProtocolErrorNoted() const { return m_bProtocolErrorNoted; }
    uint8_t IsMultiSensorReady() const { return m_bMultiSensorReady; }
    // The further sensors of an interface do not follow the first yet: Start and the arming of
    // the trigger wait behind the busy LED until they have answered the slave request.
    bool IsMultiSensorWaitOn();
    int MonitorValue(EMonitor eWhat, int iPort) const;
    QString StatusFieldText() const;
    QPushButton* Button(int iId) const;
    CLedButton* Led(int iId) const;
    bool IsMultimediaTimerRunning() const;
    // Applies the enabled state of the run buttons from the run record.
    void UpdateTriggerButtonText();

    // --- the display boxes the measure configuration takes over from the sensors --------------
    // Curve boxes 0..3 (sensors or channels A..D in the diagram, 1371..1374) and 4, 5 (power P1 and
    // P2, 1375, 1376).
    void SetSensorInDiagramCheck(int iCurve, bool bChecked);
    bool IsSensorInDiagramChecked(int iCurve) const;
    QCheckBox* SensorInDiagramBox(int iCurve) const
    {
        return m_apSensorInDiagram[static_cast<std::size_t>(iCurve)];
    }
    // The curve takes its Y measurand from the axis entry iCurve + 1 while its box is checked.
    void ApplySensorInDiagram(int iCurve);
    // Applies the four sensor boxes to the diagram (several sensors only).
    void ApplySensorBoxes();
    // While set, a sensor box keeps its check mark as long as its axis shows a sensor; cleared when
    // a channel is switched or an axis changes, after which every box that can be used is checked.
    void SetKeepSensorChecks(bool bKeep) { m_bKeepSensorChecks = bKeep ? 1 : 0; }
    bool KeepsSensorChecks() const { return m_bKeepSensorChecks != 0; }
    // The power curve boxes (curves 4 and 5) of power channel iPower.
    void ShowPowerBox(int iPower, bool bShown);
    bool IsPowerBoxShown(int iPower) const;
    // Boxes 1487, 1488: the physical power bar of the first or second encoder is shown.
    void SetPhysicalPowerCheck(int iEncoder, bool bChecked);
    // Boxes 1485, 1486: the rotation angle of the first or second encoder is zeroed at the start.
    void SetAngleZeroCheck(int iEncoder, bool bChecked);
    bool IsAngleZeroChecked(int iEncoder) const;
    // --- the option groups of the power channels -------------------------------------------------
    // Shows the angle-zero and physical-power groups as the power channels ask (with one sensor, or
    // once the sensors of an interface follow the first).
    void LayoutOptionGroups();
    // Box 1487 (iBox 0) or 1488 (1): shows or hides the power bar of its channel.
    void TogglePowerView(int iBox);
    // The measure configuration switched power channel iPower (0 P1, 1 P2) on or off.
    void OnPowerDisplayChanged(int iPower);
    // Boxes 1485, 1486: the angle of the first or second encoder is zeroed at the start.
    void OnAngleZeroOptionClicked(int iBox);
    bool IsAngleZeroGroupShown() const;
    // An encoder of the sensors can be told to zero its angle.
    bool HasAngleToZero() const;
    bool IsAngleZeroBoxShown(int iEncoder) const;
    bool IsPhysicalPowerBoxShown(int iEncoder) const;
    QString AngleZeroBoxText(int iEncoder) const;
    // An encoder that cannot zero its angle blocks the run buttons and says so (control 1479).
    void CheckQuadEncoderWarning();
    bool IsEncoderBlocked() const { return m_bEncoderBlock != 0; }
    bool IsEncoderWarningShown() const;
    QString EncoderWarningText() const;

    // Box 1341 "Trigger Auto-Repeat"; it stays unchecked while repeating is not allowed.
    void SetAutoRepeatCheck(bool bChecked);
    // A start at a time of day happens once: box 1341 is unchecked and disabled for it.
    void AllowAutoRepeat(bool bAllowed);
    // The user checked or unchecked box 1341.
    void OnBnClickedAutoRepeat(bool bChecked);
    bool IsAutoRepeatChecked() override;
    bool IsCurveChecked(int iChannel) override;

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned uId) override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

public:
    // A language switch while the page is hidden: its captions follow at its next showing.
    void MarkTextsOutdated() override { m_iRefreshTexts = 1; }

private:
    int32_t m_iRefreshTexts = 0;
    QBoxLayout* m_pRunButtons = nullptr; // owned by the page's layout
    void FitRunButtons();
    void WatchViewSize();
    QObject* m_pViewWatch = nullptr; // owned by the page
    IMeasureDiagramHost* Host();
    void OnReceiveWatchdog();
    // Whether the watchdog puts off its look once more for bytes on their way: at most
    // MAX_RECEIVE_DEFERRALS looks in a row while the link takes no value.
    bool DefersForBytesOnTheirWay(const SLinkState& rState);
    static constexpr int MAX_RECEIVE_DEFERRALS = 4;
    // The sub-units of a multi-sensor interface follow the first only once they are its slaves.
    void ArmMultiSensorCheck(unsigned uDelayMs);
    void OnMultiSensorCheck();
    bool HasSeveralSensors();
    void ClearMeasuringState();
    void SetReadyButtons();
    void SetTriggerArmedButtons();
    void PrepareStartButtons();
    void SetStoppedButtons();
    void ShowTriggerLed();
    void OnTriggerLedTick();
    void ArmPageTimer(unsigned uId, unsigned uMs);
    void KillPageTimer(unsigned uId);
    void SetStatusLed(int iState, const QString& strText);
    void ShowLight(ELightState eState);
    void RunMeasureProgram(bool bStop);
    void OnSensorReady();
    // bLogRejected: a sensor the link read but refused is logged as gone although it never was
    // logged as connected.
    void ResetSensorState(bool bLogRejected);
    // A connected sensor's calibration gives a measurement uncertainty.
    bool AnySensorHasUncertainty();
    void ReadAngleFlags();
    void HandOverAngleZeroRequests();

public:
    // The sensor boxes of the diagram: offered with several sensors, checked and hidden with one.
    void UpdateSensorsInDiagramGroup();

private:
    const SMeasureSettings* Settings();
    bool IsSeriesStart();
    void CreateRunControls();
    void SetRunControlTexts();
    // A command went to every sensor of an interface: Start waits until they have all answered.
    void BeginMultiSensorWait();
    // Start, Trigger, the single measurement and the control signal as the run state has them,
    // held back while their click would be refused or would ask sensors of an interface that do
    // not follow the first yet; the busy LED says so.
    void ShowStartWait();
    // The reading of the page's showing is taken now, or once the sensors of an interface follow
    // the first again.
    void TakeReadingOnShow();
    // The duration choices and power options of the connected sensors, as the page's showing
    // offers them.
    void OfferSensorDurations();
    void SetMonitor(EMonitor eWhat, int iPort, int iValue, bool bShow = true);
    void InitProcessMonitor(QGridLayout* pLayout, int iRow);
    bool IsSilentRs485Candidate();
    void EndRunOfSilentSensor();

    SMsureDgrm m_sMsureDgrm;
    IMeasureDiagramHost* m_pHost = nullptr;
    std::function<void()> m_recordingStartHook;
    CMultimediaTimer m_oMmTimer{0};
    // Periods beyond the multimedia timer's range (the hourly rate) run on a plain timer.
    std::unique_ptr<QTimer> m_pLongPeriodTimer;
    uint8_t m_bWatchdogWarned = 0;
    // Where the stream stood when the watchdog warned: records taken since then show that the
    // values came again, and the next silence is a first one.
    int m_nRecordsAtWarning = 0;
    uint8_t m_bySequenceAtWarning = 0;
    // The watchdog's looks put off for bytes on their way since the link last took a value, and
    // where the stream stood at the last of them.
    int m_nReceiveDeferrals = 0;
    int m_nRecordsAtDeferral = 0;
    uint8_t m_bySequenceAtDeferral = 0;
    uint8_t m_bProtocolErrorNoted = 0;
    // The sensor of a polled run stopped answering: the run's end tells the user so, and the sensor
    // is searched again once the notice is answered.
    bool m_bNoValuesNoticeDue = false;
    uint8_t m_bMultiSensorReady = 0;
    // The sensors of an interface are on their way to being active channels: the first is ready,
    // alone, before the others are counted.
    bool m_bInterfaceActivating = false;
    int m_nMultiSensorChecks = 0;
    // The page was shown during the wait for the sensors of an interface: its reading follows
    // the end of the wait.
    bool m_bReadingAfterWait = false;
    // The looks of a Start that waits for an unanswered reading of the sensor.
    int m_nStartWaitsForReading = 0;
    static constexpr int START_READING_WAITS = 20;
    static constexpr unsigned START_READING_WAIT_MS = 50;
    uint8_t m_bSensorActive = 0;
    // The sensor's log holds its connection (with this serial number) and no loss since: the link
    // reports a sensor ready, and its loss, more than once.
    bool m_bConnectionLogged = false;
    int m_iLoggedSerial = 0;
    uint8_t m_bAngleZeroPending = 0;
    std::array<std::array<int, 4>, MON_COUNT> m_aaiMonitor{};
    int m_nTriggerRestarts = 0;
    uint8_t m_bUserArmed = 1;
    uint8_t m_bRunStopProgram = 0;
    uint8_t m_bCriterionOk1 = 1;
    uint8_t m_bCriterionOk2 = 1;
    uint8_t m_bCtrlWait = 0;
    // How often the reading after a new scaling has looked again for the end of a write.
    int m_nScalingReadRetries = 0;
    // Every free start takes the trigger sources of the measurement settings. Nothing clears it: the
    // main window keeps no stop-evaluation flag of its own to hand back (its channel processing
    // knows whether a started run awaits its stop event).
    uint8_t m_bTimedStartStopTrigger = 1;
    int m_nSeries = 1;
    int m_iLightState = -1;
    unsigned m_uMaxPoints = 0;
    double m_dMaxDuration = 0.0;
    int m_nCountChoices = 0;
    bool m_bMonitorUnlocked = false;
    CProcessMonitor* m_pProcessMonitor = nullptr;

    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pSingleShot = nullptr;
    CLedButton* m_pStatus = nullptr;
    CLedButton* m_pBusyLed = nullptr;
    QLabel* m_pRate = nullptr;
    QPushButton* m_pTrigger = nullptr;
    QPushButton* m_pControl = nullptr;
    QPushButton* m_pAngleZeroButton = nullptr;
    bool m_bAutoRepeatAllowed = true;
    CLedButton* m_pTriggerLed = nullptr;
    CLedButton* m_pControlLed = nullptr;
    std::array<QLabel*, 3> m_apSummaryLabel{};
    std::array<QLabel*, 3> m_apSummaryValues{};
    QGroupBox* m_pDurationGroup = nullptr;
    QComboBox* m_pDurationCombo = nullptr;
    QLineEdit* m_pDurationEdit = nullptr;
    QProgressBar* m_pDurationProgress = nullptr;
    QLabel* m_pPointCount = nullptr;
    QLabel* m_pPointCountLabel = nullptr;
    QLabel* m_pSeriesCaption = nullptr;
    QLabel* m_pSeries = nullptr;

    // The display boxes taken over from the sensors, made with the page so they hold their state
    // before it is shown.
    void CreateSettingsBoxes();
    void SetSettingsBoxTexts();
    QWidget* m_pSettingsBoxes = nullptr;
    std::array<QCheckBox*, 6> m_apSensorInDiagram{};
    std::array<QCheckBox*, 2> m_apPhysicalPower{};
    std::array<QCheckBox*, 2> m_apAngleZero{};
    QCheckBox* m_pAutoRepeat = nullptr;
    void CreateOptionGroups(QGridLayout* pLayout, int iRow);
    void SetOptionGroupTexts();
    QGroupBox* m_pAngleZeroGroup = nullptr;
    QLabel* m_pAngleZeroNote = nullptr;
    QGroupBox* m_pPowerGroup = nullptr;
    QLabel* m_pEncoderWarning = nullptr;
    uint8_t m_bEncoderBlock = 0;
    uint8_t m_bKeepSensorChecks = 1;
};
