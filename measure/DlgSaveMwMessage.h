#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// The notice the documentation page shows when the automatic saving of measured values is switched
// on: the values are written at the end of a measurement, and what a protocol error leaves in the
// file. Its check box turns further notices off.
class CDlgSaveMwMessage : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 200;
    static constexpr int IDC_DONT_SHOW_AGAIN = 1261;

    // onShowNotice gets 1 (show the notice again) or 0 (no more) when the user presses "Weiter";
    // onStoreRect gets the notice's rectangle then, where the next calibration step dialog opens.
    CDlgSaveMwMessage(QWidget* pParent, std::function<void(int)> onShowNotice,
                      std::function<void(const QRect&)> onStoreRect);

    bool SetLanguageTexts();
    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnOK();

    std::function<void(int)> m_onShowNotice;
    std::function<void(const QRect&)> m_onStoreRect;
    QLabel* m_pHeading = nullptr;
    QLabel* m_pWhen = nullptr;
    QLabel* m_pProtocolError = nullptr;
    QCheckBox* m_pDontShowAgain = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
