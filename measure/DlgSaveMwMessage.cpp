/*
 * Builds a small modal-style notice with explanatory labels, a "don't show again" box and one
 * visible button, and hands the user's choice back through two callbacks. The constructor creates
 * the widgets without any text; each show event then fills them from the language table.
 * Confirming reports the window rectangle first, then the notice flag, and closes with result 1.
 */
#include "measure/DlgSaveMwMessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangStrings.h"

namespace
{
constexpr int IDS_NOTE = 5044;
constexpr int IDS_SAVED_AT_THE_END = 5310;
constexpr int IDS_AFTER_PROTOCOL_ERROR = 5311;
constexpr int IDS_DONT_SHOW_AGAIN = 5309;
constexpr int IDS_NEXT = 5238;
constexpr int RESULT_OK = 1;
} // namespace

// Either callback may be empty, since OnOK tests each one before calling it.
CDlgSaveMwMessage::CDlgSaveMwMessage(QWidget* pParent, std::function<void(int)> onShowNotice,
                                     std::function<void(const QRect&)> onStoreRect)
    : QDialog(pParent), m_onShowNotice(std::move(onShowNotice)), m_onStoreRect(std::move(onStoreRect))
{
    setObjectName(QString::number(IDD));
    auto* pLayout = new QVBoxLayout(this);
    // Labels stack in the order of the calls to this helper; the dialog, as their parent, deletes
    // them.
    const auto text = [this, pLayout](int nId)
    {
        auto* pLabel = new QLabel(this);
        pLabel->setObjectName(QString::number(nId));
        pLabel->setWordWrap(true);
        pLayout->addWidget(pLabel);
        return pLabel;
    };
    m_pHeading = text(1262);
    m_pWhen = text(1263);
    m_pProtocolError = text(1264);
    m_pDontShowAgain = new QCheckBox(this);
    m_pDontShowAgain->setObjectName(QString::number(IDC_DONT_SHOW_AGAIN));
    pLayout->addWidget(m_pDontShowAgain);
    auto* pButtons = new QHBoxLayout;
    m_pOk = new QPushButton(this);
    m_pOk->setObjectName(QStringLiteral("1"));
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("2"));
    // Only the keyboard or the close box cancel the notice.
    m_pCancel->hide();
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOk);
    pLayout->addLayout(pButtons);
    setMinimumSize(520, 240);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CDlgSaveMwMessage::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    SetLanguageTexts();
}

bool CDlgSaveMwMessage::SetLanguageTexts()
{
    // Each lookup clears the flag if its text is missing: 1 & 1 & 0 gives 0, so the result is
    // false, yet the remaining texts are still loaded.
    int iFound = 1;
    QString strTitle;
    int iOne = 0;
    LoadLangStringTo(strTitle, IDS_NOTE, &iOne);
    iFound &= iOne;
    setWindowTitle(strTitle);
    // The heading stays empty; hidden, it leaves no gap above the notice.
    m_pHeading->clear();
    m_pHeading->hide();
    iFound &= SetLangWindowText(m_pWhen, IDS_SAVED_AT_THE_END);
    iFound &= SetLangWindowText(m_pProtocolError, IDS_AFTER_PROTOCOL_ERROR);
    iFound &= SetLangWindowText(m_pDontShowAgain, IDS_DONT_SHOW_AGAIN);
    iFound &= SetLangWindowText(m_pOk, IDS_NEXT);
    return iFound == 1;
}

void CDlgSaveMwMessage::OnOK()
{
    if (m_onStoreRect)
        m_onStoreRect(geometry());
    if (m_onShowNotice)
    {
        // The flag is the inverse of the box: ticked passes 0, unticked passes 1, and a partially
        // checked state reports nothing.
        const Qt::CheckState eState = m_pDontShowAgain->checkState();
        if (eState == Qt::Unchecked)
            m_onShowNotice(1);
        else if (eState == Qt::Checked)
            m_onShowNotice(0);
    }
    done(RESULT_OK);
}
