/*
 * Adds a boolean setter that reads the tri-state value once and makes no call when the box already
 * has the wanted state.
 */
#include "base/CheckBox.h"

CCheckBox::CCheckBox(QWidget* pParent) : QCheckBox(pParent) {}

CCheckBox::CCheckBox(const QString& strText, QWidget* pParent) : QCheckBox(strText, pParent) {}

void CCheckBox::SetCheck(bool bChecked)
{
    const Qt::CheckState state = checkState();
    if (bChecked && state == Qt::Unchecked)
        setCheckState(Qt::Checked);
    else if (!bChecked && state == Qt::Checked)
        setCheckState(Qt::Unchecked);
}
