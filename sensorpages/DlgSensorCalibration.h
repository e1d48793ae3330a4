#pragma once

#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "base/FrameModePages.h"
#include "base/PageDialog.h"
#include "link/ILinkSensorCalibration.h"
#include "sensorpages/CalibRunShared.h"

class ILinkOperations;
class CCalibStepDialog;
class CDlgCalibMsgDoCalib;
class CDlgCalibMsgGetValueZero;
class CDlgCalibMsgGetValueEnd;
class CDlgCalibMsgWrongScaleValue;
class CDlgCalibMsgDeleteCalib;
class CDlgCalibInaccuracyDefine;
class CDlgCalibInaccuracyRangeFailure;
class ISensorCalibrationHost;
class QGroupBox;
class QPushButton;
struct SSensorRecord;

// The sensor-calibration page (operating mode 137): the user calibration of the connected sensor
// and its deletion, and the measurement uncertainty kept in the sensor.
//
// The page owns a calibration run: it shows the step dialogs one after the other, keeps every
// value they exchange (the entered full-scale and adjustment values, the digit counts, the
// rectangle the dialogs share, the progress) and computes the adjustment from the readings the
// link acquires. The run is a chain of finished() handlers, not a nested modal loop: the link's
// readings, the progress and the closing of a dialog from outside arrive while the page waits for
// the user, and each finds the run in its current step.
class CDlgSensorCalibration : public CPageDialog,
                              public ILinkSensorCalibration,
                              public IFrameRefreshablePage,
                              public CCalibRunShared
{
    Q_OBJECT

public:
    static constexpr int IDD = 137;
    static constexpr int IDC_GROUP = 1086;
    static constexpr int IDC_PERFORM = 1214;
    static constexpr int IDC_DELETE = 1215;
    static constexpr int IDC_UNCERTAINTY = 1249;

    // The steps of a run (m_iCalibStep).
    static constexpr int CALIB_STEP_CONFIRM = 0;
    static constexpr int CALIB_STEP_ZERO = 1;
    static constexpr int CALIB_STEP_END_VALUE = 2;
    static constexpr int CALIB_STEP_WRONG_SCALE = 3;

    CDlgSensorCalibration();
    ~CDlgSensorCalibration() override;

    // The main window's host of the page, given at creation; none while not given.
    void SetHost(ISensorCalibrationHost* pHost) { m_pHost = pHost; }
    ISensorCalibrationHost* Host() override;

    // --- what the link asks of the page --------------------------------------------------------
    void StepCalibProgress(ECalibProgressStep eStep) override;
    bool ComputeAdjustment(bool bAsk, EAdjustmentInput eInput, int* piErrors) override;
    void ShowControlElements_RELEASE(bool bEnable) override;
    uint8_t GetUserCalib() override { return m_bUserCalib; }
    uint8_t GetUserUncertainty() override { return m_bUserUncertainty; }
    EUncertaintyKind GetUncertaintyKind() override { return m_iUncertaintyKind; }
    uint32_t GetDigitsA() override { return m_uDigitsA; }
    uint32_t GetDigitsB() override { return m_uDigitsB; }
    uint8_t GetAcquireOnShow() override { return m_bAcquireOnShow; }

    bool SetLanguageTexts() override;
    void MarkTextsOutdated() override { m_bTextsOutdated = 1; }

    // --- the three commands ---------------------------------------------------------------------
    void OnPerformUserCalib();
    void OnDeleteUserCalib();
    void OnStoreUncertainty();

    // --- what the step dialogs share -------------------------------------------------------------
    int GetCalibStep() const { return m_iCalibStep; }
    void SetCalibStep(int iStep) { m_iCalibStep = iStep; }
    // Sensors whose channel B is no channel of its own: the dialogs hide their channel-B parts.
    bool HidesControlOptions();
    // Reads and checks the end-value dialog's four entries; true when both channels are accepted.
    bool TakeScaleValues(const QString& strFullScaleA, const QString& strScaleA, const QString& strFullScaleB,
                         const QString& strScaleB) override;
    bool GetScaleTextA(QString& strOut) override;
    bool GetScaleTextB(QString& strOut) override;
    void MarkScaleAAccepted() override { m_bNewScaleA = 1; }
    void MarkScaleBAccepted() override { m_bNewScaleB = 1; }
    void ResetCalibProgress();
    // Sensor 0 of the link, the one a calibration works on.
    const SSensorRecord* CalibSensor() override;
    ILinkOperations* Link() override;

    // The step dialog a user sees now (tests drive it).
    CCalibStepDialog* OpenStepDialog() const;
    bool IsRunActive() const { return m_bRunActive; }

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned uId) override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void InitPage();
    void LayoutControls();
    // Two or more sensors in use: the message, the split of the interface and the connection page.
    bool RefuseInMultiSensorMode(int iKind);

    // The run, one step per handler.
    void RunCalibration(bool bUser, int iResume);
    void ShowZeroStep();
    void OnConfirmFinished(int iResult);
    void OnZeroFinished(int iResult);
    void AskAboutControlSignals(int iChannel);
    void ShowEndValueStep();
    void OnEndValueFinished(int iResult);
    void OnAcquisitionFinished(int iResult);
    void EndRun();
    // The uncertainty procedure.
    void ShowUncertaintyDialog();
    void OnUncertaintyFinished(int iResult);
    void EndUncertainty();
    // Shows a step dialog without a nested loop; onFinished gets its result.
    void OpenStep(CCalibStepDialog* pDialog, std::function<void(int)> onFinished);

    ISensorCalibrationHost* m_pHost = nullptr;
    bool m_bGoing = false;
    int m_bFirstInit = 1;
    uint8_t m_bNewScaleA = 0;
    uint8_t m_bNewScaleB = 0;
    int m_iCalibStep = 0;
    int m_bTextsOutdated = 0;
    bool m_bRunActive = false;
    // Answers to the question about a channel whose control reading lies near its zero reading,
    // asked once the control readings are in: true lets the channel count as one without control.
    std::array<bool, 2> m_abWithoutControlAnswer{};

    QGroupBox* m_pGroup = nullptr;
    QPushButton* m_pPerform = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pUncertainty = nullptr;

    QPointer<CDlgCalibMsgDoCalib> m_pDoCalib;
    QPointer<CDlgCalibMsgGetValueZero> m_pGetValueZero;
    QPointer<CDlgCalibMsgGetValueEnd> m_pGetValueEnd;
    QPointer<CDlgCalibMsgWrongScaleValue> m_pWrongScale;
    QPointer<CDlgCalibMsgDeleteCalib> m_pDeleteCalib;
    QPointer<CDlgCalibInaccuracyDefine> m_pInaccuracyDefine;
    QPointer<CDlgCalibInaccuracyRangeFailure> m_pRangeFailure;
    QPointer<CCalibStepDialog> m_pOpenStep;
};
