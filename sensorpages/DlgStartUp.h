#pragma once

#include "link/ILinkStartUp.h"

#include <QDialog>

#include <cstdint>

class IStartUpHost;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The start-up dialog (197): shown once per run while the first sensor search looks for sensors,
// with the search's progress; when nothing was found it says so and offers to search again or
// to end the program. It holds the "USB only" choice of the search.
class CDlgStartUp : public QDialog, public ILinkStartUp
{
    Q_OBJECT

public:
    static constexpr int IDD = 197;
    static constexpr int IDC_LOGO = 1244;
    static constexpr int IDC_TEXT = 1254;
    static constexpr int IDC_SEARCH_AGAIN = 1257;
    static constexpr int IDC_END = 1258;
    static constexpr int IDC_INFO = 1161;
    static constexpr int IDC_ONLY_USB = 1483;
    static constexpr int IDC_PROGRESS = 1259;
    // Small steps the search makes for one port.
    static constexpr int kSmallStepsPerPort = 29;

    CDlgStartUp(QWidget* pParent, IStartUpHost* pHost);

    // The first search of the run begins shortly after the dialog is shown.
    void StartSearchSoon();

    bool GetOnlyUsb() override { return m_bOnlyUsb != 0; }
    void SetOnlyUsb(bool bOnlyUsb);
    void SetSearchActive(bool bActive) override { m_bSearchActive = bActive ? 1 : 0; }
    bool IsSearchActive() const { return m_bSearchActive != 0; }
    void StartSearchProgress(int nPorts) override;
    void StepSearchProgress(ESearchProgressStep eStep) override;
    void PortSearchDone(int iRow) override;
    void EndSearchProgress() override;
    void Hide() override { hide(); }
    void ShowSensorNotFound() override;
    // Renews every text in the current language (also called by the main window's language
    // switch).
    void SetLanguageTexts();

    // The main bar's position: linear up to 50, then a quarter circle up to 100 (positions above
    // 100 show as 100).
    static int EasedPosition(int iPosition, int iRange = 100);
    // The cell bar of the port in list row iRow after nSmallSteps small steps of its test.
    static int CellProgress(int nSmallSteps, int iRow, int iRange = 100);
    int MainPosition() const { return static_cast<int>(m_uProgressPos); }
    // The text of the information box.
    static QString InfoText(int iLanguageOffset);

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnSearchAgain();
    void OnEnd();
    void OnInfo();
    void OnOnlyUsb(bool bChecked);
    // The message of the dialog (searching, nothing found), kept by its text id.
    void SetMessage(int iTextId);
    void UpdateBar();
    bool IsListRowValid(int iRow);

    IStartUpHost* m_pHost = nullptr;
    QLabel* m_pLogo = nullptr;
    QLabel* m_pText = nullptr;
    QPushButton* m_pDefault = nullptr;
    QPushButton* m_pSearchAgain = nullptr;
    QPushButton* m_pEnd = nullptr;
    QPushButton* m_pInfo = nullptr;
    QCheckBox* m_pOnlyUsb = nullptr;
    QLabel* m_pOnlyUsbLabel = nullptr;
    QProgressBar* m_pProgress = nullptr;

    int m_iLanguageOffset = 0;
    int m_iTextId = 0; // the message's text id; none before the dialog is first shown
    uint8_t m_bOnlyUsb = 0;
    uint8_t m_bSearchActive = 0;
    int m_iProgressRange = 100;
    double m_dSmallStep = 0.0;
    double m_dPortStep = 0.0;
    uint32_t m_uProgressPos = 0;
    int m_iCurrentRow = -1;
    int m_iPortsDone = 0;
    int m_iSmallSteps = 0;
    int m_iPortCount = 0;
};
