/*
 * Runs the zero-point step of a calibration: it asks the user to unload the sensor and, on the
 * Next button, hands the acquisition to the link. OnNext locks the controls, passes on the two
 * without-control flags and starts the readings; from then on m_bAcquiring blocks a second start
 * and a cancel. ScheduleClose then ends the dialog with IDOK through a single-shot timer. The
 * static s_bOpen is shared by the instances, and the page reads it through IsMarkedOpen to decide
 * whether a run has to wait.
 */
#include "sensorpages/DlgCalibMsgGetValueZero.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "sensorpages/CalibAdjustment.h"
#include "sensorpages/CalibRunShared.h"

namespace
{
constexpr int IDS_TITLE = 5025;
constexpr int IDS_UNLOAD = 5241;
constexpr int IDS_NEXT = 5238;
constexpr int IDS_CANCEL = 5237;
constexpr int IDS_WITHOUT_CONTROL = 5395;
constexpr int IDS_PLEASE_WAIT = 5291;
constexpr int CLOSE_DELAY_MS = 500;
} // namespace

// Starts as true, so IsMarkedOpen reports an open dialog before one was ever shown; the page skips
// that question in its first run.
bool CDlgCalibMsgGetValueZero::s_bOpen = true;

CDlgCalibMsgGetValueZero::CDlgCalibMsgGetValueZero(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, ECalibDialogSlot::GetValueZero, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pInstruction = AddText(IDC_INSTRUCTION, this);
    pLayout->addWidget(m_pInstruction);
    m_pWithoutControlA = new QCheckBox(this);
    m_pWithoutControlA->setObjectName(QString::number(IDC_WITHOUT_CONTROL_A));
    m_pWithoutControlB = new QCheckBox(this);
    m_pWithoutControlB->setObjectName(QString::number(IDC_WITHOUT_CONTROL_B));
    pLayout->addWidget(m_pWithoutControlA);
    pLayout->addWidget(m_pWithoutControlB);
    // Both channels are acquired without the built-in control option offered to the user.
    m_pWithoutControlA->hide();
    m_pWait = AddText(IDC_WAIT, this);
    m_pWait->hide();
    pLayout->addWidget(m_pWait);
    const SProgressRow bottom = AddProgressRow(pLayout, IDC_PROGRESS);
    m_pProgress = bottom.pProgress;
    m_pNext = bottom.buttons.pOk;
    m_pCancel = bottom.buttons.pCancel;
    setMinimumWidth(420);
    m_pCloseTimer = new QTimer(this);
    m_pCloseTimer->setSingleShot(true);
    // The mark is cleared before done(), because done() emits finished and the page's handler for
    // the next step runs inside that call.
    connect(m_pCloseTimer, &QTimer::timeout, this,
            [this]
            {
                s_bOpen = false;
                done(IDOK);
            });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// A dialog that is gone is no longer open, whatever ended it.
CDlgCalibMsgGetValueZero::~CDlgCalibMsgGetValueZero()
{
    // A hidden dialog leaves the mark alone, because it is shared and may by then stand for
    // another dialog.
    if (isVisible())
        s_bOpen = false;
}

void CDlgCalibMsgGetValueZero::OnFirstShow()
{
    UpdateProgress();
    if (m_rPage.m_bHideChannelB != 1)
        m_pWithoutControlB->show();
    // The checks count even while the boxes are hidden: OnNext reads isChecked() and so sends 1
    // for both channels.
    m_pWithoutControlA->setChecked(true);
    m_pWithoutControlB->setChecked(true);
    m_pWithoutControlB->hide();
}

void CDlgCalibMsgGetValueZero::OnShow()
{
    MoveToStepRect();
    UpdateProgress();
    setWindowTitle(LoadLangString(IDS_TITLE));
    SetLangWindowText(m_pInstruction, IDS_UNLOAD);
    SetLangWindowText(m_pNext, IDS_NEXT);
    SetLangWindowText(m_pCancel, IDS_CANCEL);
    const QString strOption = LoadLangString(IDS_WITHOUT_CONTROL);
    // replace() changes its string in place, so each channel works on its own copy of the
    // template.
    m_pWithoutControlA->setText(QString(strOption).replace(QStringLiteral("%s"), QStringLiteral("A")));
    m_pWithoutControlB->setText(QString(strOption).replace(QStringLiteral("%s"), QStringLiteral("B")));
    // The saving text up to its first point: "Bitte warten".
    const QString strWait = LoadLangString(IDS_PLEASE_WAIT);
    // Without a point indexOf gives -1 and the whole text is shown.
    const qsizetype nPoint = strWait.indexOf(QLatin1Char('.'));
    m_pWait->setText(nPoint < 0 ? strWait : strWait.left(nPoint));
    s_bOpen = true;
}

void CDlgCalibMsgGetValueZero::UpdateProgress()
{
    ShowProgress(m_pProgress);
}

void CDlgCalibMsgGetValueZero::OnNext()
{
    ILinkOperations* pLink = m_rPage.Link();
    ISensorCalibrationHost* pHost = Host();
    if (pLink == nullptr || pHost == nullptr || m_bAcquiring)
        return;
    StoreStepRect();
    m_pWait->show();
    m_pInstruction->setEnabled(false);
    // This dialog does not end the busy cursor; the page does so in OnZeroFinished.
    pHost->BeginBusyCursor();
    pLink->COM_ResetCalib();
    pLink->COM_ClearCalibRunning();
    m_pNext->setEnabled(false);
    m_pCancel->setEnabled(false);
    m_pWithoutControlA->setEnabled(false);
    m_pWithoutControlB->setEnabled(false);
    const uint8_t bWithoutA = m_pWithoutControlA->isChecked() ? 1 : 0;
    // With m_bPxaNoDigitalInput set, channel B takes over the choice made for A.
    const uint8_t bWithoutB =
        pLink->LinkView().m_bPxaNoDigitalInput != 0 ? bWithoutA : (m_pWithoutControlB->isChecked() ? 1 : 0);
    pLink->COM_SetCalibWithoutControl(bWithoutA, bWithoutB);
    // Set before the start call, so that reject() is already blocked when the link begins.
    m_bAcquiring = true;
    pLink->COM_StartRawCalibAcquisition(pHost->IsControlSignalOn() ? ECalibPhase::Control
                                                                   : ECalibPhase::Zero);
}

// A further call while the timer runs restarts the pause, and the dialog still closes once.
void CDlgCalibMsgGetValueZero::ScheduleClose()
{
    m_pCloseTimer->start(CLOSE_DELAY_MS);
}

// While the readings are acquired only the link ends the dialog.
void CDlgCalibMsgGetValueZero::reject()
{
    if (m_bAcquiring)
        return;
    s_bOpen = false;
    done(IDCANCEL);
}
