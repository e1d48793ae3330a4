#pragma once

#include "base/FramePages.h"
#include "base/PageDialog.h"
#include "display/AFormDiagram.h"
#include "measure/MeasureAdjustHost.h"
#include "protocol/MeasureSettings.h"
#include "link/ILinkMeasureAdjust.h"

#include "base/FrameModePages.h"

#include <QString>

#include <array>
#include <memory>

class CBrowseCtrl;
class CKombiBox;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CDlgSoftwareConfig;
struct SSensorRecord;

// The measure-configuration page: rate, channels, averaging, units, triggers and limits. It owns
// the measurement settings record that the link, the frame and the diagram read.
//
// The rules live in MeasureSettingsRules; the page shows the record and applies a control's
// change through them. After a sensor configuration was read, its refresh takes over the settings
// the connected sensors keep and fills every control from them.
class CDlgMeasureAdjust : public CPageDialog,
                          public ILinkMeasureAdjust,
                          public IFrameMeasureAdjustPage,
                          public IDiagramSettingsSource,
                          public IFrameRefreshablePage,
                          public IFrameLimitConditionPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 135;
    static constexpr int IDC_ACCEPT = 1460;
    static constexpr int SENSORS = 4;
    // The pause timer between the sensors' writes of a new measuring rate.
    static constexpr unsigned TMR_MA_RATE_NEXT = 58;

    CDlgMeasureAdjust();
    ~CDlgMeasureAdjust() override;

    SMeasureSettings& Settings() { return *m_psMeasureSettings; }
    // The main window's host of the page, given at creation; none while not given.
    void SetHost(IMeasureAdjustHost* pHost) { m_pHost = pHost; }
    // The page's inputs that have no controls yet.
    void SetChannelBInUse(bool bInUse) { m_bChannelBInUse = bInUse; }
    // iHz 0: no frequency chosen for that channel of the sensor.
    void SetLowPassHz(int iSensor, int iChannel, int iHz);
    // Condition 1 (0) or 2 (1): the measurand (item data 0..5, -1 none) and the limit texts as
    // entered; the values are read from the texts.
    void SetLimit(int iCondition, int iChannel, const QString& strLower, const QString& strUpper);
    QPushButton* AcceptButton() const { return m_pAcceptButton; }
    // The programs run after a start and after a stop ("" or "n.a.": none).
    void SetProgramPaths(const QString& strStart, const QString& strStop)
    {
        m_strStartProgram = strStart;
        m_strStopProgram = strStop;
    }

    // ILinkMeasureAdjust
    int GetChannelActive(int iChannel) override;
    double GetSampleInterval() override;
    // dSampleInterval from the main window's measure-rate index.
    void UpdateSampleInterval();
    // Seconds per sample of a measure-rate index; 1 s for an index outside the table.
    static double SampleIntervalOfRate(int iRateIndex);
    bool IsChannelBInUse() override { return m_bChannelBInUse; }
    int GetLowPassHz(int iSensor, int iChannel) override;
    int FindAxisOfChannel(int iChannel) override;
    const SMeasureSettings& MeasureSettings() override { return *m_psMeasureSettings; }
    SLimitSetting GetLimitSetting(int iCondition) override;
    ILinkSoftwareConfig* GetSoftwareConfigDialog() override;
    void OnChannelUnitChanged(int iChannel) override;
    void UpdateScalingButton(int iRow) override;
    // The page anew from the sensor records: the rates, the rows in use, the filters, the channel
    // rows' units and scaling, the conditions' channels and the diagram's axes (after a scaling was
    // deleted, and with none when the sensor has gone).
    void RefreshFromSensor() override;
    bool IsChannelRescaled(int iChannel) override;
    void ToggleCloseButton() override;
    // True once the refresh has taken over what sensor iSensor keeps, as long as the same sensors
    // stay connected; until then the close leaves the sensor's stored settings as they are.
    bool HoldsSettingsOfSensor(int iSensor) override;

    // --- the settings the sensors keep ---------------------------------------------------------
    // A digital-input change is pending: the loaders take defaults instead of the stored values.
    void SetSkipSensorSettings(bool bSkip) { m_bSkipSensorSettings = bSkip; }
    bool IsSkippingSensorSettings() const { return m_bSkipSensorSettings != 0; }
    // Start and stop triggers, the angle-zero options and the auto-repeat box.
    bool LoadTriggerFromSensors();
    // Diagram axes, curve boxes, power display and power channel format; false when the defaults
    // were taken.
    bool LoadAxesFromSensors();
    // The two OK/not-OK conditions.
    void LoadLimitsFromSensors();
    // The refresh's part after a sensor configuration was read: the three loaders in their order,
    // then what the page now holds of each connected sensor.
    void TakeOverSensorSettings();
    // The connected sensors are those, one for one, whose settings the page took over last.
    bool HoldsSettingsOfSameSensors(const SConnectedSensors& sensors) const;
    // The texts of a timed or counted stop as the page shows them, brought up to date with the
    // rate and the reduction first: the duration's unit with its points, the count's points with
    // their duration, and the duration as typed.
    QString StopDurationText();
    QString StopCountText();
    QString StopDurationEditText() const;
    // The limit texts as the page shows them and the conditions' measurands.
    int LimitMeasurand(int iCondition) const
    {
        return iCondition == 0 ? m_iLimitMeasurand1 : m_iLimitMeasurand2;
    }
    QString LowerLimitText(int iCondition) const
    {
        return iCondition == 0 ? m_strLowerLimit1 : m_strLowerLimit2;
    }
    // The unit shown beside the condition's upper limit (the result file's unit column).
    QString LimitUnitText(int iCondition) const;
    QString UpperLimitText(int iCondition) const
    {
        return iCondition == 0 ? m_strUpperLimit1 : m_strUpperLimit2;
    }

    // IDiagramSettingsSource: the axes once they were taken over, with each curve's box.
    bool HasDiagramSettings() override { return m_bAxesLoaded; }
    SDiagramSettings DiagramSettings() override;

    // IFrameMeasureAdjustPage
    void ShowCloseButton() override;
    // The next filling of the axes keeps the axes the user chose (a new search from the list).
    void KeepAxesOnce() { m_bKeepAxesOnce = 1; }
    bool KeepsAxesOnce() const { return m_bKeepAxesOnce != 0; }
    void MarkOldSettings() override;
    void SetDisplayOptions(bool bFirst, bool bSecond) override;
    bool FirstDisplayOption() override { return m_bUseShowWindow != 0; }
    bool SecondDisplayOption() override { return m_bHideAbsentSensors != 0; }
    SMeasureAdjustTexts ProfileTexts() override;
    void CancelScalingDialog() override;
    bool IsWritingRateToSensors() const override { return m_iRateSendNext >= 0 && m_bRateAckAwaited != 0; }
    QString LowPassText(int iCombo) const override;
    void LoadProfileTexts(const QString& strStart, const QString& strStop, int iLastUsedSerialNo) override;

    // IFrameRefreshablePage
    void MarkTextsOutdated() override { m_iTextsPending = 1; }
    bool SetLanguageTexts() override;

    // --- the page's sections ---------------------------------------------------------------------
    bool RefreshFromSensorChecked();
    bool FillMeasureRateCombo();
    void TakeSampleIntervalOfRate(int iIndex);
    void SetSampleIntervalOfRate(int iIndex);
    void ApplyMeasureRate(int iIndex);
    bool UpdateChannelAvailability();
    void ApplyChannelsToFrame();
    void CountActiveChannels();
    int ChannelsInUse() const { return m_iChannelsInUse; }
    void RefreshChannelRows();
    void ApplyChannelSetting(int iKind, int iNew, int iRow, int iOld);
    void OnChannelEnableChanged(int iRow, bool bSend);
    bool FillAxisSection();
    void ApplyAxisSelection(int iAxis, bool bForce);
    void ApplyPowerDisplay(int iPos);
    void ToggleRowsExpanded();
    bool UpdateTriggerSection();
    void ApplyTriggerSetting(int iKind, int iValue);
    void OnStartSourceChosen();
    void OnStopSourceChosen();
    bool FillLimitMeasurandCombos();
    void OnLimitMeasurandChosen(int iCondition);
    void ToggleLimitCondition(int iCondition);
    void ClearLimitCondition(int iCondition, bool bDisable);
    void UpdateLimitUnitLabels(int iWhich);
    void UpdateSecondConditionVisibility();
    void UpdateLimitConditions();
    bool IsLimitConditionOff(int k) const;
    // At least one OK/not-OK condition has a limit.
    bool HasLimitCondition() override { return !IsLimitConditionOff(0); }
    // The verdict of the two conditions over a run's maxima and peaks.
    std::array<uint8_t, 2> EvaluateLimits(const std::array<double, 6>& adMaximum,
                                          const std::array<double, 6>& adPeak, int iStopSource);
    // Starts the start (0) or stop (1) program; false with a message when it cannot run.
    bool LaunchProgram(int iWhich);
    bool FillLowPassCombos(int p);
    void ApplyLowPassFilter(int p);
    void SetDigitalInputMode(int iPair, bool bAngle, bool bForce);
    // True from a digital-input change until the page is refreshed from the sensors that took it
    // (or its 15 s are over): the page is disabled and the wait cursor shows.
    bool IsWaitingForDigitalInput() const { return m_bDigitalInputWait != 0; }
    bool UpdateDigitalInputControls();
    void OpenScalingDialog(int iRow);
    // True while the scaling confirmed last waits for another write to the sensors to end.
    bool IsScalingHeld() const { return m_iHeldScalingSensor >= 0; }
    // The scaling dialog's reading of the sensor's present value; nWaits counts the looks at an
    // earlier reading still unanswered.
    void ReadValueForScaling(int iChannel, int nWaits);
    static constexpr int READING_WAITS = 10;
    static constexpr int READING_WAIT_MS = 50;
    // Accept (button 1460 while no close is running): each sensor's software configuration, one
    // sensor every 100 ms.
    void OnAccept();
    int LimitConditionBits() const { return m_iLimitConditions; }
    // False while a power channel is on and a unit of its torque or speed row is the user's own.
    bool CheckPowerUnits() const;
    bool RowsExpanded() const { return m_bRowsExpanded != 0; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    // Timer 18: the refresh after a sensor configuration was read. It takes the measure rate's
    // interval, takes over the settings the connected sensors keep and ends the main window's wait
    // cursor that the connection started.
    void OnTimer(unsigned uId) override;

private:
    // The looks for the end of another write before a held scaling goes out: every 100 ms, for at
    // most 30 s.
    static constexpr unsigned TMR_MA_SCALING_HELD = 60;
    static constexpr int HELD_SCALING_RETRY_MS = 100;
    static constexpr int HELD_SCALING_MAX_TICKS = 300;
    bool IsSensorWriteUnderWay();
    void SendScalingWhenSensorFree();
    // Lets the measuring page check every sensor box whose axis shows a sensor.
    void ReleaseSensorChecks();
    IMeasureAdjustHost* Host();
    void BuildControls();
    void ConnectControls();
    void ResetMeasureDefaults();
    MeasureRules::SAxisContext AxisContext() const;
    void StoreAxisContext(const MeasureRules::SAxisContext& ctx)
    {
        m_bKeepAxesOnce = ctx.bKeepAxesOnce ? 1 : 0;
    }
    void ReportAxisResult(MeasureRules::EAxisResult eResult);
    int SensorCount();
    int LinkBaudRate();
    int SensorOfRow(int iRow);
    void FillRowCombos(int iRow);
    bool FillAxisCombo(int iAxis);
    void SetAxisLabelText(int iAxis, bool bShown);
    void FillSourceCombo(bool bStop);
    void FillDirectionCombo(bool bStop);
    void SetTriggerLabels();
    void ShowTrigValue(bool bStop);
    void ShowDuration();
    void ShowMeasurementCount();
    void ShowNumberOfSeries();
    void UpdateExpectedPointsText();
    void UpdateCountDurationText();
    void OnDurationEdited();
    void OnCountEdited();
    void OnSeriesEdited();
    void OnThresholdEdited(bool bStop);
    void OnReductionEdited();
    void OnLimitEdited(int iEdit);
    void LimitsToControls();
    QString RowUnitText(int iRow);
    void SetEditGuarded(QLineEdit* pEdit, const QString& strText);
    void SendNextAcceptedSensor();
    void SendRateToSensors();
    void RefreshLowPassCombos();
    // The step after a sensor configuration was read (timer 18).
    void RefreshAfterSensorRead();
    // The end of the wait of a digital-input change: the page is enabled again, its wait cursor
    // ends.
    void EndDigitalInputWait();
    // Trigger source of a threshold stored in a sensor: a channel row, or the power channel of its
    // pair.
    int ThresholdSource(const SConnectedSensors& sensors, int iSensor, bool bOnPower, bool bOnB) const;
    // The three loaders of LoadTriggerFromSensors; with bSkip each takes its defaults.
    void LoadStartTriggerFromSensors(const SConnectedSensors& sensors, bool bSkip);
    void LoadStopTriggerFromSensors(const SConnectedSensors& sensors, bool bSkip);
    void LoadEncoderOptionsFromSensors(const SConnectedSensors& sensors, bool bSkip, CDlgMeasureDiagram* pDiagram);
    void SetLimitCondition(int iCondition, float fLower, int iLowerDecimals, float fUpper, int iUpperDecimals);
    // What was taken over, per sensor: the record generation and the sensor's identity then.
    struct SHeldSettings
    {
        bool bHeld = false;
        unsigned uGeneration = 0;
        int32_t iSerialNumber = 0;
        int32_t iRotorSerialNumber = 0;
    };

    IMeasureAdjustHost* m_pHost = nullptr;
    uint8_t m_bSkipSensorSettings = 0;
    uint8_t m_bDigitalInputWait = 0;
    uint8_t m_bFirstShow = 1;
    int m_iTextsPending = 0;
    int m_iLimitConditions = 0;
    int m_iSerialCompare = 0;
    int m_iLastUsedSerialNo = 0;
    bool m_bSerialCompared = false;
    uint8_t m_bChannelChanging = 1;
    uint8_t m_bTimeXAxis = 1;
    uint8_t m_bKeepAxesOnce = 1;
    int m_bRowsExpanded = 0;
    int m_iChannelsInUse = 1;
    bool m_bSavedActive = false;
    bool m_bFilling = false; // the page itself fills its controls: their handlers do nothing
    // The first change of the count (the program has one page) counts even when the page wrote it.
    bool m_bFirstCountChange = true;
    int m_iAcceptNext = -1;
    // The scaling write held back while another write is under way (sensor -1: none), and how
    // often the page has looked again.
    int m_iHeldScalingSensor = -1;
    int m_iHeldScalingState = 0;
    int m_nHeldScalingTicks = 0;
    int m_iRateSendNext = -1;
    // A chosen rate is on its way into the sensors: the busy cursor waits for the acknowledgement.
    uint8_t m_bRateAckAwaited = 0;
    std::array<uint8_t, 4> m_abLowPassShown{1, 1, 1, 1};
    std::array<uint8_t, 6> m_abSelectUserUnit{};
    std::array<bool, 7> m_abAxisShownBeforeExpand{};
    CDlgSoftwareConfig* m_pScalingDialog = nullptr;

    // Controls, named by their ids (objectName) for the journey and page tests.
    QGroupBox* m_pPageFrame = nullptr;
    QGroupBox* m_pRowsGroup = nullptr;
    QGroupBox* m_pRateGroup = nullptr;
    QGroupBox* m_pDiagramGroup = nullptr;
    QGroupBox* m_pTriggerGroup = nullptr;
    QGroupBox* m_pStartGroup = nullptr;
    QGroupBox* m_pStopGroup = nullptr;
    QGroupBox* m_pLimitGroup = nullptr;
    std::array<QGroupBox*, 2> m_apConditionGroup{};
    QGroupBox* m_pLowPassGroup = nullptr;
    std::array<QLabel*, 5> m_apColumnHeader{};
    std::array<QCheckBox*, 4> m_apRowCheck{};
    std::array<QLabel*, 6> m_apRowLabel{};
    std::array<CKombiBox*, 6> m_apDecimals{};
    std::array<CKombiBox*, 6> m_apUnit{};
    std::array<CKombiBox*, 6> m_apAveraging{};
    std::array<CKombiBox*, 6> m_apSign{};
    std::array<QPushButton*, 4> m_apScaling{};
    CKombiBox* m_pRate = nullptr;
    QLabel* m_pLowPassLabel = nullptr;
    std::array<CKombiBox*, 4> m_apLowPass{};
    QLabel* m_pReductionText = nullptr;
    QLineEdit* m_pReduction = nullptr;
    QLabel* m_pReductionUnit = nullptr;
    std::array<QLabel*, 7> m_apAxisLabel{};
    std::array<CKombiBox*, 7> m_apAxis{};
    std::array<QCheckBox*, 2> m_apPowerBox{};
    std::array<QRadioButton*, 2> m_apSpeedRadio{};
    std::array<QRadioButton*, 2> m_apAngleRadio{};
    std::array<QLabel*, 2> m_apSpeedLabel{};
    std::array<QLabel*, 2> m_apAngleLabel{};
    std::array<QCheckBox*, 2> m_apAngleOption{};
    QLabel* m_pDigitalInputNote = nullptr;
    QPushButton* m_pExpand = nullptr;
    std::array<QLabel*, 2> m_apSourceLabel{};
    std::array<CKombiBox*, 2> m_apSource{};
    std::array<QLabel*, 2> m_apDirectionLabel{};
    std::array<CKombiBox*, 2> m_apDirection{};
    std::array<QLabel*, 2> m_apValueLabel{};
    std::array<QLineEdit*, 2> m_apTrigValue{};
    std::array<QLabel*, 2> m_apTrigUnit{};
    QDateTimeEdit* m_pStartTime = nullptr;
    QLabel* m_pStartTimeHint = nullptr;
    QLabel* m_pSeriesLabel = nullptr;
    QLineEdit* m_pSeries = nullptr;
    QLineEdit* m_pDuration = nullptr;
    QLabel* m_pDurationText = nullptr;
    QLineEdit* m_pCount = nullptr;
    QLabel* m_pCountText = nullptr;
    std::array<CKombiBox*, 2> m_apLimitMeasurand{};
    std::array<QCheckBox*, 2> m_apLimitCheck{};
    std::array<QLabel*, 4> m_apLimitLabel{};
    std::array<QLineEdit*, 4> m_apLimitEdit{};
    std::array<QLabel*, 4> m_apLimitUnit{};
    std::array<QLabel*, 2> m_apProgramLabel{};
    std::array<CBrowseCtrl*, 2> m_apProgram{};
    bool m_bAxesLoaded = false;
    std::array<SHeldSettings, SENSORS> m_asHeld{};
    std::unique_ptr<SMeasureSettings> m_psMeasureSettings;
    std::array<std::array<int, 2>, SENSORS> m_auLowPassHz{};
    bool m_bChannelBInUse = false;
    int m_iLimitMeasurand1 = -1;
    int m_iLimitMeasurand2 = -1;
    QString m_strLowerLimit1;
    QString m_strUpperLimit1;
    QString m_strLowerLimit2;
    QString m_strUpperLimit2;
    QString m_strStartProgram;
    QString m_strStopProgram;
    uint8_t m_bOldSettings = 0;
    uint8_t m_bUseShowWindow = 0;
    uint8_t m_bHideAbsentSensors = 0;
    QPushButton* m_pAcceptButton = nullptr;
};
