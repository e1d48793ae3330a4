#include "sensorpages/DlgCalibMsgDeleteCalib.h"

#include <QLabel>
#include <QPushButton>

#include "base/LangStrings.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "sensorpages/CalibRunShared.h"

namespace
{
constexpr int IDS_TITLE = 5025;
constexpr int IDS_SURE_TO_DELETE = 5239;
} // namespace

CDlgCalibMsgDeleteCalib::CDlgCalibMsgDeleteCalib(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibQuestionDialog(rPage, IDD, ECalibDialogSlot::DeleteCalib, {IDC_TEXT}, pParent)
{
    setMinimumWidth(380);
    // Deleting cannot be undone: Enter answers No, Yes needs a click.
    YesButton()->setDefault(false);
    NoButton()->setDefault(true);
    connect(YesButton(), &QPushButton::clicked, this, [this] { OnYes(); });
}

void CDlgCalibMsgDeleteCalib::OnShow()
{
    SetQuestionTexts(IDS_TITLE);
    SetLangWindowText(Text(0), IDS_SURE_TO_DELETE);
    FitToTexts();
}

void CDlgCalibMsgDeleteCalib::OnYes()
{
    ISensorCalibrationHost* pHost = Host();
    ILinkOperations* pLink = m_rPage.Link();
    if (pHost != nullptr)
        pHost->BeginBusyCursor();
    // A request that never went out gets no answer that would end the busy cursor.
    const bool bSent = m_bUser && pLink != nullptr && pLink->COM_DeactivateUserCalib(0);
    if (!bSent && pHost != nullptr)
        pHost->EndBusyCursor();
    done(IDOK);
}
