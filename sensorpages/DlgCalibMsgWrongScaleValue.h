#pragma once

#include "sensorpages/CalibStepDialog.h"

// The entered adjustment value lies outside the plausible window around the full-scale value.
class CDlgCalibMsgWrongScaleValue : public CCalibStepDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 190;
    static constexpr int IDC_TEXT = 1228;

    CDlgCalibMsgWrongScaleValue(CCalibRunShared& rPage, QWidget* pParent);

    // Text 5246 with the window's factors as the program checks them (8 and 4), in the language's
    // number form.
    static QString WindowText(const QString& strTemplate, int iLanguage);

protected:
    void OnShow() override;

private:
    QLabel* m_pText = nullptr;
    QPushButton* m_pBack = nullptr;
};
