/*
 * Gives the dialogs of a guided calibration their common life cycle, placement and building
 * blocks. The first show event registers a dialog that has a slot and runs its one-time set-up;
 * each show event then does the per-show work unless start-up is pending, and the destructor gives
 * the slot up. Host, shared rectangle and progress are reached through the page reference, so the
 * page must outlive its dialogs. The question dialog adds a column of texts and two buttons.
 */
#include "sensorpages/CalibStepDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "base/LangStrings.h"
#include "sensorpages/CalibRunShared.h"

namespace
{
constexpr int IDS_YES = 5263;
constexpr int IDS_NO = 5264;
} // namespace

CCalibStepDialog::CCalibStepDialog(CCalibRunShared& rPage, int nTemplateId,
                                   std::optional<ECalibDialogSlot> optSlot, QWidget* pParent)
    : QDialog(pParent), m_rPage(rPage), m_nTemplateId(nTemplateId), m_optSlot(optSlot)
{
    setObjectName(QString::number(nTemplateId));
    setWindowModality(Qt::WindowModal);
}

CCalibStepDialog::~CCalibStepDialog()
{
    if (m_optSlot && Host() != nullptr)
        Host()->ReleaseCalibDialog(this);
}

ISensorCalibrationHost* CCalibStepDialog::Host() const
{
    return m_rPage.Host();
}

// The flag is cleared before the set-up, so a show event raised from inside it does not run it
// twice. While start-up is pending only OnShow is left out; registration and OnFirstShow still
// happen.
void CCalibStepDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (m_bFirstInit)
    {
        m_bFirstInit = false;
        if (m_optSlot && Host() != nullptr)
            Host()->RegisterCalibDialog(*m_optSlot, this);
        OnFirstShow();
    }
    if (Host() == nullptr || !Host()->IsStartUpPending())
        OnShow();
}

void CCalibStepDialog::MoveToStepRect()
{
    // A default QRect is invalid, so the dialog keeps its own place while no rectangle has been
    // stored.
    if (m_rPage.m_rcStepDialog.isValid())
        setGeometry(m_rPage.m_rcStepDialog);
}

void CCalibStepDialog::FitToTexts()
{
    // The texts are set when the dialog shows, after its size was taken from the empty labels:
    // it grows until the wrapped texts fit; it never shrinks below a stored step rectangle.
    if (layout() != nullptr)
        layout()->activate();
    // The width is settled first, because wrapped labels need a height that depends on it.
    const int nWidth = std::max(width(), minimumSizeHint().width());
    int nHeight = std::max(height(), minimumSizeHint().height());
    if (layout() != nullptr && layout()->hasHeightForWidth())
        nHeight = std::max(nHeight, layout()->totalHeightForWidth(nWidth));
    if (nWidth != width() || nHeight != height())
        resize(nWidth, nHeight);
}

void CCalibStepDialog::StoreStepRect()
{
    m_rPage.m_rcStepDialog = geometry();
}

QPushButton* CCalibStepDialog::AddButton(int nId, QWidget* pParent)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QString::number(nId));
    // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one would
    // then take Enter from the button chosen as default.
    pButton->setAutoDefault(false);
    return pButton;
}

QLabel* CCalibStepDialog::AddText(int nId, QWidget* pParent)
{
    auto* pText = new QLabel(pParent);
    pText->setObjectName(QString::number(nId));
    pText->setWordWrap(true);
    return pText;
}

// Without Cancel the returned pCancel stays null, so a caller must not connect or label it.
CCalibStepDialog::SButtonRow CCalibStepDialog::AddButtonRow(QBoxLayout* pLayout, bool bWithCancel)
{
    SButtonRow row;
    auto* pButtons = new QHBoxLayout;
    row.pOk = AddButton(IDOK, this);
    // Enter goes on with the step (Next, Yes, Back), as the dialog's first button does.
    row.pOk->setDefault(true);
    pButtons->addStretch(1);
    pButtons->addWidget(row.pOk);
    if (bWithCancel)
    {
        row.pCancel = AddButton(IDCANCEL, this);
        pButtons->addWidget(row.pCancel);
    }
    pLayout->addLayout(pButtons);
    return row;
}

CCalibStepDialog::SProgressRow CCalibStepDialog::AddProgressRow(QBoxLayout* pLayout, int nProgressId)
{
    SProgressRow row;
    row.pProgress = new QProgressBar(this);
    row.pProgress->setObjectName(QString::number(nProgressId));
    row.pProgress->setTextVisible(false);
    pLayout->addWidget(row.pProgress);
    row.buttons = AddButtonRow(pLayout);
    return row;
}

void CCalibStepDialog::ShowProgress(QProgressBar* pProgress) const
{
    pProgress->setRange(0, m_rPage.m_iProgressRange);
    // QProgressBar ignores values outside its range, so extra ticks are cut to the end: 1000 ticks
    // in a range of 960 show as 960.
    pProgress->setValue(static_cast<int>(
        std::min<uint32_t>(m_rPage.m_iProgressTicks, static_cast<uint32_t>(m_rPage.m_iProgressRange))));
}

// The labels keep the order of textIds, which is the index Text() takes. Only No is connected
// here, so a derived dialog has to connect Yes itself.
CCalibQuestionDialog::CCalibQuestionDialog(CCalibRunShared& rPage, int nTemplateId,
                                           std::optional<ECalibDialogSlot> optSlot,
                                           std::initializer_list<int> textIds, QWidget* pParent)
    : CCalibStepDialog(rPage, nTemplateId, optSlot, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    for (const int nId : textIds)
    {
        m_texts.push_back(AddText(nId, this));
        pLayout->addWidget(m_texts.back());
    }
    m_buttons = AddButtonRow(pLayout);
    connect(m_buttons.pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CCalibQuestionDialog::SetQuestionTexts(int nTitleId)
{
    setWindowTitle(LoadLangString(nTitleId));
    SetLangWindowText(m_buttons.pOk, IDS_YES);
    SetLangWindowText(m_buttons.pCancel, IDS_NO);
}
