#include "sensorpages/CalibStepDialog.h"

#include <QLabel>
#include <QPushButton>

#include "sensorpages/DlgSensorCalibration.h"

CCalibStepDialog::CCalibStepDialog(CDlgSensorCalibration& rPage, int nTemplateId,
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
    if (m_rPage.m_rcStepDialog.isValid())
        setGeometry(m_rPage.m_rcStepDialog);
}

void CCalibStepDialog::StoreStepRect()
{
    m_rPage.m_rcStepDialog = geometry();
}

QPushButton* CCalibStepDialog::AddButton(int nId, QWidget* pParent)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QString::number(nId));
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
