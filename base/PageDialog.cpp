/*
 * Gives dialog pages a two-step setup, timers and shortcut forwarding. The constructor only names
 * the widget; Create attaches it to a parent and runs OnInitDialog, whose failure leaves Create
 * free to be called again. Timers are built on first use and report through OnTimer.
 */
#include "base/PageDialog.h"

#include "platform/MessageBoxService.h"
#include "platform/WindowTimers.h"

CPageDialog::CPageDialog(int nDialogId, QWidget* pParent) : QWidget(pParent), m_nDialogId(nDialogId)
{
    setObjectName(QStringLiteral("Dialog%1").arg(nDialogId));
}

bool CPageDialog::Create(QWidget* pParent)
{
    if (m_bCreated || pParent == nullptr)
        return false;
    setParent(pParent);
    hide();
    m_bCreated = OnInitDialog();
    return m_bCreated;
}

CPageDialog::~CPageDialog() = default;

CWindowTimers& CPageDialog::Timers()
{
    if (!m_pTimers)
        m_pTimers = std::make_unique<CWindowTimers>(
            [this](unsigned int nId)
            {
                // Stopping the timer first makes it fire once per SetTimer and lets OnTimer arm
                // the same id again without losing it.
                m_pTimers->Kill(nId);
                // A box the step asks for opens once the step has returned.
                const CMessageBoxService::CReceiveScope scope;
                OnTimer(nId);
            });
    return *m_pTimers;
}

void CPageDialog::SetTimer(unsigned uId, unsigned uDelayMs)
{
    Timers().Arm(uId, static_cast<int>(uDelayMs));
}

void CPageDialog::KillTimer(unsigned uId)
{
    if (m_pTimers)
        m_pTimers->Kill(uId);
}

bool CPageDialog::PreTranslateMessage(QObject* pReceiver, QEvent* pEvent)
{
    return m_pFrameHost != nullptr && m_pFrameHost->OfferShortcut(pReceiver, pEvent);
}
