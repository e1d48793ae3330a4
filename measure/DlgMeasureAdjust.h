#pragma once

#include "display/AFormDiagram.h"
#include "measure/MeasureAdjustHost.h"
#include "protocol/link/ILinkMeasureAdjust.h"
#include "protocol/MeasureSettings.h"
#include "base/FramePages.h"
#include "base/PageDialog.h"

#include <QString>

#include <array>
#include <memory>

class QPushButton;
struct SSensorRecord;

// The measure-configuration page: rate, channels, averaging, units, triggers and limits. It owns
// the measurement settings record that the link, the frame and the diagram read.
//
// So far the page holds what the sensors keep of it (the low-pass filters, the two OK/not-OK
// conditions, the trigger settings, the diagram axes, channel B in use) and button 1460, which
// shows "Close" while the program writes the changed settings back to the sensors. After a sensor
// configuration was read, its refresh takes over the settings the connected sensors keep.
class CDlgMeasureAdjust : public CPageDialog,
                          public ILinkMeasureAdjust,
                          public IFrameMeasureAdjustPage,
                          public IDiagramSettingsSource
{
    Q_OBJECT

public:
    static constexpr int IDD = 135;
    static constexpr int IDC_ACCEPT = 1460;
    static constexpr int SENSORS = 4;

    CDlgMeasureAdjust();
    ~CDlgMeasureAdjust() override;

    SMeasureSettings& Settings() { return *m_psMeasureSettings; }
    // The main window; found through the page's window when none was given.
    void SetHost(IMeasureAdjustHost* pHost) { m_pHost = pHost; }
    // The page's inputs that have no controls yet.
    void SetChannelBInUse(bool bInUse) { m_bChannelBInUse = bInUse; }
    // iHz 0: no frequency chosen for that channel of the sensor.
    void SetLowPassHz(int iSensor, int iChannel, int iHz);
    // Condition 1 (0) or 2 (1): the measurand (item data 0..5, -1 none) and the limit texts as
    // entered; the values are read from the texts.
    void SetLimit(int iCondition, int iChannel, const QString& strLower, const QString& strUpper);
    QPushButton* AcceptButton() const { return m_pAcceptButton; }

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
    ILinkSoftwareConfig* GetSoftwareConfigDialog() override { return nullptr; }
    void OnChannelUnitChanged(int) override {}
    void UpdateScalingButton(int) override {}
    void RefreshFromSensor() override {}
    void ToggleCloseButton() override;
    // True once the refresh has taken over what sensor iSensor keeps, as long as the same sensors
    // stay connected; until then the close leaves the sensor's stored settings as they are.
    bool HoldsSettingsOfSensor(int iSensor) override;

    // --- the settings the sensors keep ---------------------------------------------------------
    // A digital-input change is pending: the loaders take defaults instead of the stored values.
    void SetSkipSensorSettings(bool bSkip) { m_bSkipSensorSettings = bSkip; }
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
    // The limit texts as the page shows them and the conditions' measurands.
    int LimitMeasurand(int iCondition) const { return iCondition == 0 ? m_iLimitMeasurand1 : m_iLimitMeasurand2; }
    QString LowerLimitText(int iCondition) const { return iCondition == 0 ? m_strLowerLimit1 : m_strLowerLimit2; }
    QString UpperLimitText(int iCondition) const { return iCondition == 0 ? m_strUpperLimit1 : m_strUpperLimit2; }

    // IDiagramSettingsSource: the axes once they were taken over, with each curve's box.
    bool HasDiagramSettings() override { return m_bAxesLoaded; }
    SDiagramSettings DiagramSettings() override;

    // IFrameMeasureAdjustPage
    void ShowCloseButton() override;
    void MarkOldSettings() override;
    void SetDisplayOptions(bool bFirst, bool bSecond) override;
    bool FirstDisplayOption() override { return m_bUseShowWindow != 0; }
    bool SecondDisplayOption() override { return m_bHideAbsentSensors != 0; }
    SMeasureAdjustTexts ProfileTexts() override;
    void CancelScalingDialog() override {}

protected:
    // Timer 18: the refresh after a sensor configuration was read. It takes the measure rate's
    // interval, takes over the settings the connected sensors keep and ends the main window's wait
    // cursor that the connection started.
    void OnTimer(unsigned uId) override;

private:
    IMeasureAdjustHost* Host();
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
