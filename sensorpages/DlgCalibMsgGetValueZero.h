#pragma once

#include "link/ILinkCalibZeroDialog.h"
#include "sensorpages/CalibStepDialog.h"

class QCheckBox;
class QProgressBar;
class QTimer;

// The zero point of a calibration: the user unloads the sensor and presses "Weiter"; the link then
// acquires the zero (and control) readings and, when it has them, closes the dialog after a short
// pause (ScheduleClose).
class CDlgCalibMsgGetValueZero : public CCalibStepDialog, public ILinkCalibZeroDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 188;
    static constexpr int IDC_INSTRUCTION = 1226;
    static constexpr int IDC_WAIT = 1438;
    static constexpr int IDC_PROGRESS = 1235;
    static constexpr int IDC_WITHOUT_CONTROL_A = 1239;
    static constexpr int IDC_WITHOUT_CONTROL_B = 1240;

    CDlgCalibMsgGetValueZero(CCalibRunShared& rPage, QWidget* pParent);
    ~CDlgCalibMsgGetValueZero() override;

    void ScheduleClose() override;
    void UpdateProgress();
    // A zero-point dialog is shown and has not been closed by its Cancel or its timer.
    static bool IsMarkedOpen() { return s_bOpen; }
    QProgressBar* ProgressBar() const { return m_pProgress; }

protected:
    void OnFirstShow() override;
    void OnShow() override;
    void reject() override;

private:
    void OnNext();

    static bool s_bOpen;
    bool m_bAcquiring = false;
    QLabel* m_pInstruction = nullptr;
    QLabel* m_pWait = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QCheckBox* m_pWithoutControlA = nullptr;
    QCheckBox* m_pWithoutControlB = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pCancel = nullptr;
    QTimer* m_pCloseTimer = nullptr;
};
