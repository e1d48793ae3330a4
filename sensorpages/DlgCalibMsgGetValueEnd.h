#pragma once

#include "link/ILinkCalibEndDialog.h"
#include "sensorpages/CalibStepDialog.h"

class QLineEdit;
class QProgressBar;

// The load of a calibration: the user enters the adjustment values and digit counts and loads the
// sensor. Shown twice in a run: first for the entries ("Weiter" checks them), then, with the page's
// m_bAcquireOnShow set, while the link acquires the scale readings; the link, or the measure page
// once the sensor has been read again, closes that second showing (CloseAfterAcquisition).
class CDlgCalibMsgGetValueEnd : public CCalibStepDialog, public ILinkCalibEndDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 189;
    static constexpr int IDC_FULL_SCALE_A = 1221;
    static constexpr int IDC_FULL_SCALE_B = 1329;
    static constexpr int IDC_SCALE_A = 1222;
    static constexpr int IDC_SCALE_B = 1330;
    static constexpr int IDC_DIGITS_A = 1335;
    static constexpr int IDC_DIGITS_B = 1336;
    static constexpr int IDC_COPY_A_TO_B = 1346;
    static constexpr int IDC_PROGRESS = 1235;
    static constexpr int IDC_NOT_LOADED = 1468;

    CDlgCalibMsgGetValueEnd(CCalibRunShared& rPage, QWidget* pParent);

    void CloseAfterAcquisition() override;
    void ShowNotLoadedHint() override;
    void UpdateProgress();

protected:
    void OnShow() override;
    void reject() override;

private:
    void SetTexts();
    void ShowValues(bool bAcquiring);
    void OnNext();
    void OnCopyAToB();

    QLineEdit* m_pFullScaleA = nullptr;
    QLineEdit* m_pFullScaleB = nullptr;
    QLineEdit* m_pScaleA = nullptr;
    QLineEdit* m_pScaleB = nullptr;
    QLineEdit* m_pDigitsA = nullptr;
    QLineEdit* m_pDigitsB = nullptr;
    QLabel* m_pUnitA = nullptr;
    QLabel* m_pUnitA2 = nullptr;
    QLabel* m_pUnitB = nullptr;
    QLabel* m_pUnitB2 = nullptr;
    QLabel* m_pLoadText = nullptr;
    QLabel* m_pHint = nullptr;
    QLabel* m_pFullScaleLabel = nullptr;
    QLabel* m_pScaleLabel = nullptr;
    QLabel* m_pChannelA = nullptr;
    QLabel* m_pChannelB = nullptr;
    QLabel* m_pDigitsLabelA = nullptr;
    QLabel* m_pDigitsLabelB = nullptr;
    QLabel* m_pNotLoaded = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pCancel = nullptr;
    QProgressBar* m_pProgress = nullptr;
    int m_bGuardA = 0;
    int m_bGuardB = 0;
    bool m_bAcquiring = false;
};
