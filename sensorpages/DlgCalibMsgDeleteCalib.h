#pragma once

#include "sensorpages/CalibStepDialog.h"

// Asks before the user calibration is switched off for good (the sensor falls back to its factory
// calibration).
class CDlgCalibMsgDeleteCalib : public CCalibQuestionDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 186;
    static constexpr int IDC_TEXT = 1217;

    CDlgCalibMsgDeleteCalib(CCalibRunShared& rPage, QWidget* pParent);
    void SetUserFlag(bool bUser) { m_bUser = bUser; }

protected:
    void OnShow() override;

private:
    void OnYes();

    bool m_bUser = false;
};
