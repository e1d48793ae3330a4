#pragma once

#include "protocol/ILinkMeasureAdjust.h"
#include "protocol/MeasureSettings.h"
#include "shell/FramePages.h"
#include "shell/PageDialog.h"

#include <QString>

#include <array>
#include <memory>

class QPushButton;

// The measure-configuration page: rate, channels, averaging, units, triggers and limits. It owns
// the measurement settings record that the link, the frame and the diagram read.
//
// So far the page holds what the sensors keep of it (the low-pass filters, the two OK/not-OK
// conditions, the trigger settings, channel B in use) and button 1460, which shows "Close" while
// the program writes the changed settings back to the sensors.
class CDlgMeasureAdjust : public CPageDialog, public ILinkMeasureAdjust, public IFrameMeasureAdjustPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 135;
    static constexpr int IDC_ACCEPT = 1460;
    static constexpr int SENSORS = 4;

    CDlgMeasureAdjust();
    ~CDlgMeasureAdjust() override;

    SMeasureSettings& Settings() { return *m_psMeasureSettings; }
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
    // The page does not yet take over the settings a sensor keeps, so it holds none: the close
    // leaves the sensors' stored limits, triggers and axes as they are.
    bool HoldsSettingsOfSensor(int) override { return false; }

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
    // interval and ends the main window's wait cursor that the connection started.
    void OnTimer(unsigned uId) override;

private:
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
