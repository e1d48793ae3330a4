/*
 * Asks for consent before a calibration run; agreeing stores the window's place and ends with
 * IDOK.
 */
#include "sensorpages/DlgCalibMsgDoCalib.h"

#include <QLabel>
#include <QPushButton>

#include "base/Environment.h"
#include "base/LangStrings.h"
#include "sensorpages/CalibRunShared.h"

namespace
{
constexpr int IDS_TITLE = 5925;
constexpr int IDS_WARRANTY = 5240;
constexpr int IDS_RESTORE_HINT = 5262;
} // namespace

CDlgCalibMsgDoCalib::CDlgCalibMsgDoCalib(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibQuestionDialog(rPage, IDD, ECalibDialogSlot::DoCalib, {IDC_NOTICE, IDC_RESTORE_HINT}, pParent)
{
    setMinimumSize(480, 300);
    connect(YesButton(), &QPushButton::clicked, this,
            [this]
            {
                StoreStepRect();
                done(IDOK);
            });
}

void CDlgCalibMsgDoCalib::OnShow()
{
    // Only the value 1 marks the first step, which keeps its own position and uses the flag up.
    if (m_rPage.m_bFirstStepShow == 1)
        m_rPage.m_bFirstStepShow = 0;
    else
        MoveToStepRect();
    SetQuestionTexts(IDS_TITLE);
    // Text(0) and Text(1) follow the order of the ids given to the base class. Fitting comes last,
    // as it needs the final texts.
    Text(0)->setText(CEnvironment::ReplaceMakerName(LoadLangString(IDS_WARRANTY)));
    SetLangWindowText(Text(1), IDS_RESTORE_HINT);
    FitToTexts();
}
