/*
 * Makes a page in two steps: the constructor only names it, and Create attaches and initialises
 * it, succeeding at most once.
 */
#include "shell/PageDialog.h"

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
