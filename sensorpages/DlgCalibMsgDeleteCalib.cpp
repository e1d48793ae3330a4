#include "sensorpages/DlgCalibMsgDeleteCalib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "protocol/link/ComPort.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "base/LangStrings.h"

namespace
{
constexpr int IDS_TITLE = 5025;
constexpr int IDS_SURE_TO_DELETE = 5239;
constexpr int IDS_YES = 5263;
constexpr int IDS_NO = 5264;
} // namespace

CDlgCalibMsgDeleteCalib::CDlgCalibMsgDeleteCalib(CDlgSensorCalibration& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, ECalibDialogSlot::DeleteCalib, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pText = AddText(IDC_TEXT, this);
    pLayout->addWidget(m_pText);
    auto* pButtons = new QHBoxLayout;
    m_pYes = AddButton(IDOK, this);
    m_pNo = AddButton(IDCANCEL, this);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pYes);
    pButtons->addWidget(m_pNo);
    pLayout->addLayout(pButtons);
    setMinimumWidth(380);
    connect(m_pYes, &QPushButton::clicked, this, [this] { OnYes(); });
    connect(m_pNo, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CDlgCalibMsgDeleteCalib::OnShow()
{
    setWindowTitle(LoadLangString(IDS_TITLE));
    SetLangWindowText(m_pText, IDS_SURE_TO_DELETE);
    SetLangWindowText(m_pYes, IDS_YES);
    SetLangWindowText(m_pNo, IDS_NO);
}

void CDlgCalibMsgDeleteCalib::OnYes()
{
    ISensorCalibrationHost* pHost = Host();
    CComPort* pLink = m_rPage.Link();
    if (pHost != nullptr)
        pHost->BeginBusyCursor();
    // A request that never went out gets no answer that would end the busy cursor.
    const bool bSent = m_bUser && pLink != nullptr && pLink->COM_DeactivateUserCalib(0);
    if (!bSent && pHost != nullptr)
        pHost->EndBusyCursor();
    done(IDOK);
}
