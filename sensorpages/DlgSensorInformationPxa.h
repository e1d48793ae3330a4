#pragma once

#include "base/PageDialog.h"

class ILinkWriteBack;
class QPushButton;

// The sensor-information page: what the connected sensors report about themselves.
class CDlgSensorInformationPxa : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 202;
    static constexpr int IDC_TEST = 1458;

    CDlgSensorInformationPxa();

    // The write-back the test button starts; found through the main window when none was given.
    void SetWriteBack(ILinkWriteBack* pWriteBack) { m_pWriteBack = pWriteBack; }
    // The hidden test button: writes the measurement settings back to the sensors now, as the
    // close of the main window would.
    void OnTest();
    QPushButton* TestButton() const { return m_pTest; }

protected:
    bool OnInitDialog() override;

private:
    ILinkWriteBack* m_pWriteBack = nullptr;
    QPushButton* m_pTest = nullptr;
};
