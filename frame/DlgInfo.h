#pragma once

#include "base/WndImage.h"

#include <QDialog>
#include <QPointer>

class QLabel;

// The information box: the logo beside the program's name, version and the maker's rights
// notice, on the program's light-blue background.
class CDlgInfo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 101;

    explicit CDlgInfo(QWidget* pParent = nullptr);

    // Runs the box modally; the answer as the message-box service gives it.
    static int Show(QWidget* pParent);

    // Fills the texts in the current language and puts the logo in place; runs once, when the
    // box is first shown.
    void OnInitDialog();

    QLabel* ProductLabel() const { return m_pProduct; }
    QLabel* VersionLabel() const { return m_pVersion; }
    QLabel* RightsLabel() const { return m_pRights; }
    CWndImage* LogoWindow() const { return m_pLogo.data(); }

    // The maker's rights notice: a fixed text, a blank and the maker's company name.
    static QString RightsNotice();

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QLabel* m_pPlaceholder = nullptr;
    QLabel* m_pProduct = nullptr;
    QLabel* m_pVersion = nullptr;
    QLabel* m_pRights = nullptr;
    QPointer<CWndImage> m_pLogo;
    bool m_bInitDone = false;
};
