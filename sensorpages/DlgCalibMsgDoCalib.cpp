#include "sensorpages/DlgCalibMsgDoCalib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sensorpages/DlgSensorCalibration.h"
#include "base/Environment.h"
#include "base/LangStrings.h"

namespace
{
constexpr int IDS_TITLE = 5925;
constexpr int IDS_WARRANTY = 5240;
constexpr int IDS_RESTORE_HINT = 5262;
constexpr int IDS_YES = 5263;
constexpr int IDS_NO = 5264;
} // namespace

CDlgCalibMsgDoCalib::CDlgCalibMsgDoCalib(CDlgSensorCalibration& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, ECalibDialogSlot::DoCalib, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pNotice = AddText(IDC_NOTICE, this);
    m_pRestoreHint = AddText(IDC_RESTORE_HINT, this);
    pLayout->addWidget(m_pNotice);
    pLayout->addWidget(m_pRestoreHint);
    auto* pButtons = new QHBoxLayout;
    m_pYes = AddButton(IDOK, this);
    m_pNo = AddButton(IDCANCEL, this);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pYes);
    pButtons->addWidget(m_pNo);
    pLayout->addLayout(pButtons);
    setMinimumSize(480, 300);
    connect(m_pYes, &QPushButton::clicked, this,
            [this]
            {
                StoreStepRect();
                done(IDOK);
            });
    connect(m_pNo, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CDlgCalibMsgDoCalib::OnShow()
{
    if (m_rPage.m_bFirstStepShow == 1)
        m_rPage.m_bFirstStepShow = 0;
    else
        MoveToStepRect();
    setWindowTitle(LoadLangString(IDS_TITLE));
    m_pNotice->setText(CEnvironment::ReplaceMakerName(LoadLangString(IDS_WARRANTY)));
    SetLangWindowText(m_pRestoreHint, IDS_RESTORE_HINT);
    SetLangWindowText(m_pYes, IDS_YES);
    SetLangWindowText(m_pNo, IDS_NO);
}
