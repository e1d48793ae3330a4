#include "sensorpages/DlgDiagnostic.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "sensorpages/PortCombo.h"

CDlgDiagnostic::CDlgDiagnostic() : CPageDialog(IDD), m_pPortCombo(new QComboBox(this))
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pPortCombo);
    pLayout->addStretch();
}

void CDlgDiagnostic::FillPortCombo()
{
    // Refreshes the port list first, so that ports plugged in since the last search are walked.
    ::FillPortCombo(*m_pPortCombo, std::string(), true);
}

bool CDlgDiagnostic::GetPortComboText(int iIndex, std::string& strText)
{
    if (iIndex < 0 || iIndex >= m_pPortCombo->count())
        return false;
    strText = m_pPortCombo->itemText(iIndex).toStdString();
    return true;
}
