#pragma once

#include <QCheckBox>

// A check box with plain boolean operations. A partly checked box counts as not checked and is
// left alone by SetCheck.
class CCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CCheckBox(QWidget* pParent = nullptr);
    explicit CCheckBox(const QString& strText, QWidget* pParent = nullptr);

    bool IsChecked() const { return checkState() == Qt::Checked; }
    void SetCheck(bool bChecked);
    void Enable(bool bEnable) { setEnabled(bEnable); }
    void Show(bool bShow) { setVisible(bShow); }
};
