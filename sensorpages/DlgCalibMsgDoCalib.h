#pragma once

#include "sensorpages/CalibStepDialog.h"

// Before a calibration run: the warranty notice and how to restore the factory adjustment.
class CDlgCalibMsgDoCalib : public CCalibQuestionDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 187;
    static constexpr int IDC_NOTICE = 1218;
    static constexpr int IDC_RESTORE_HINT = 1227;

    CDlgCalibMsgDoCalib(CCalibRunShared& rPage, QWidget* pParent);

protected:
    void OnShow() override;
};
