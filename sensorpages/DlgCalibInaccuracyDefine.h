#pragma once

#include "protocol/LinkTypes.h"
#include "sensorpages/CalibStepDialog.h"

class QLineEdit;
class QRadioButton;

// Chooses a channel and changes or deletes the measurement uncertainty the sensor keeps for it.
// The dialog only sets the page's uncertainty and action; the page writes.
class CDlgCalibInaccuracyDefine : public CCalibStepDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 194;
    static constexpr int IDC_RADIO_A = 1475;
    static constexpr int IDC_RADIO_B = 1476;
    static constexpr int IDC_EDIT_A = 1207;
    static constexpr int IDC_EDIT_B = 1208;
    static constexpr int IDC_CHANGE_A = IDOK;
    static constexpr int IDC_DELETE_A = 1345;
    static constexpr int IDC_CHANGE_B = 3;
    static constexpr int IDC_DELETE_B = 1288;
    // What the deletion buttons put into the page's uncertainty: a valid value, so the request passes
    // the range test; the link writes 0.
    static constexpr double DELETE_MARKER = 0.666;

    CDlgCalibInaccuracyDefine(CCalibRunShared& rPage, QWidget* pParent);

protected:
    void OnFirstShow() override;
    void OnShow() override;

private:
    void EnableChosenChannel();
    void Choose(EUncertaintyKind eKind, double dValue);

    // The channel chosen last, kept for the program's run.
    static bool s_bChannelA;
    QRadioButton* m_pRadioA = nullptr;
    QRadioButton* m_pRadioB = nullptr;
    QLineEdit* m_pEditA = nullptr;
    QLineEdit* m_pEditB = nullptr;
    QLabel* m_pLabelA = nullptr;
    QLabel* m_pLabelB = nullptr;
    QLabel* m_pPercentA = nullptr;
    QLabel* m_pPercentB = nullptr;
    QPushButton* m_pChangeA = nullptr;
    QPushButton* m_pDeleteA = nullptr;
    QPushButton* m_pChangeB = nullptr;
    QPushButton* m_pDeleteB = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_bGuardA = 0;
    int m_bGuardB = 0;
    double m_dEnteredA = 0.0;
    double m_dEnteredB = 0.0;
};
