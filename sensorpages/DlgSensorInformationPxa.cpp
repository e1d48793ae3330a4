#include "sensorpages/DlgSensorInformationPxa.h"

#include <QPushButton>

#include "protocol/link/ILinkFrame.h"
#include "protocol/link/ILinkWriteBack.h"

CDlgSensorInformationPxa::CDlgSensorInformationPxa() : CPageDialog(IDD) {}

bool CDlgSensorInformationPxa::OnInitDialog()
{
    // A developer's button: it has no caption of its own and is never shown.
    m_pTest = new QPushButton(this);
    m_pTest->setObjectName(QString::number(IDC_TEST));
    m_pTest->hide();
    connect(m_pTest, &QPushButton::clicked, this, [this] { OnTest(); });
    return true;
}

void CDlgSensorInformationPxa::OnTest()
{
    ILinkWriteBack* pWriteBack = m_pWriteBack;
    if (pWriteBack == nullptr)
        if (auto* pFrame = dynamic_cast<ILinkFrame*>(window()))
            pWriteBack = pFrame->GetWriteBack();
    if (pWriteBack != nullptr)
        pWriteBack->Start();
}
