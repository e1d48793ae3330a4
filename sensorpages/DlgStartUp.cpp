#include "sensorpages/DlgStartUp.h"

#include "protocol/link/ComPortTimers.h"
#include "protocol/link/ILinkTimerHost.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

CDlgStartUp::CDlgStartUp(QWidget* pParent, ILinkTimerHost* pTimerHost) : QDialog(pParent), m_pTimerHost(pTimerHost)
{
    setObjectName(QStringLiteral("Dialog%1").arg(IDD));
    setModal(false);
    setWindowTitle(QStringLiteral("TQ7"));
    auto* pLayout = new QVBoxLayout(this); // owned by this dialog
    m_pText = new QLabel(this);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 1);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pProgress);
    resize(360, 90);
}

void CDlgStartUp::StartSearchProgress(int nPorts)
{
    m_pProgress->setRange(0, std::max(1, nPorts) * kStepsPerPort);
    m_pProgress->setValue(0);
}

void CDlgStartUp::StepSearchProgress(ESearchProgressStep eStep)
{
    const int nStep = eStep == ESearchProgressStep::Small ? 1 : kStepsPerPort;
    m_pProgress->setValue(std::min(m_pProgress->maximum(), m_pProgress->value() + nStep));
}

void CDlgStartUp::PortSearchDone(int iPort)
{
    m_pProgress->setValue(std::min(m_pProgress->maximum(), (iPort + 1) * kStepsPerPort));
}

void CDlgStartUp::EndSearchProgress()
{
    m_pProgress->setValue(m_pProgress->maximum());
}

void CDlgStartUp::ShowSensorNotFound()
{
    m_pProgress->setValue(m_pProgress->maximum());
}

void CDlgStartUp::StartSearchSoon()
{
    if (m_pTimerHost != nullptr)
        m_pTimerHost->SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_START_SEARCH, 200);
}
