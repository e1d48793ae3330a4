#pragma once

#include "sensorpages/CalibStepDialog.h"

// The entered measurement uncertainty lies outside 0..5 %.
class CDlgCalibInaccuracyRangeFailure : public CCalibStepDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 195;
    static constexpr int IDC_TEXT = 1252;

    CDlgCalibInaccuracyRangeFailure(CCalibRunShared& rPage, QWidget* pParent);

    // Text 5297 with its two '#' replaced by the bounds 5 and 0 in the language's number form.
    static QString RangeText(const QString& strTemplate, int iLanguage);

protected:
    void OnShow() override;

private:
    QLabel* m_pText = nullptr;
    QPushButton* m_pBack = nullptr;
};
