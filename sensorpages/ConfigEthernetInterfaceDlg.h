#pragma once

#include "sensorpages/SetDefaults.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The Ethernet module's dialog (111), opened by the Config button beside a module's row of the
// connection list: it looks the module's address up, lets the user correct it and restores the
// module's delivered settings through its set-up menu, then waits for the module's restart.
// The network work runs on a worker thread; the dialog stays responsive and its controls are
// held while the work runs.
class CConfigEthernetInterfaceDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 111;
    static constexpr int IDC_IP_LABEL = 1011;
    static constexpr int IDC_IP_ADDRESS = 1000;
    static constexpr int IDC_SEARCH = 1005;
    static constexpr int IDC_SET_DEFAULTS = 1001;
    static constexpr int IDC_CLOSE = 1002;
    static constexpr int IDC_NOTICE = 1010;
    static constexpr int IDC_FOOTNOTE = 1016;

    CConfigEthernetInterfaceDlg(int iLanguageOffset, const QString& strComPort, QWidget* pParent = nullptr);
    ~CConfigEthernetInterfaceDlg() override;

    // The module's set-up port and pauses (tests point them at the loopback peer).
    void SetSetupPort(uint16_t uPort) { m_uSetupPort = uPort; }
    void SetTiming(const SXpicoTiming& timing) { m_timing = timing; }
    bool IsBusy() const { return m_worker.joinable(); }
    bool DefaultsAttempted() const { return m_bDefaultsAttempted != 0; }
    // The outcome of the last restore and of the wait for the module's restart after it.
    bool LastRestoreSucceeded() const { return m_bLastRestoreOk; }
    bool LastRestartSeen() const { return m_bLastRestartOk; }

    void OnSearch();
    void OnSetDefaults();
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;

private:
    void SetLanguageTexts();
    void OnChangeIpAddress(const QString& strText);
    void RestoreControls();
    void HoldControls();
    // Runs work on the worker thread, then done on this dialog's thread with the messages work
    // collected, which appear once done has run.
    void RunOnWorker(std::function<void(std::vector<std::string>&)> work, std::function<void()> done);
    void OnWorkerPoll();
    void ShowMessages(const std::vector<std::string>& astrMessages);
    void WaitForRestart();

    int m_iLanguageOffset = 0;
    QString m_strComPort;
    QString m_strLastIpText;
    uint8_t m_bIpFilterBusy = 0;
    uint8_t m_bDefaultsAttempted = 0;
    uint16_t m_uSetupPort = CSetDefaults::XPICO_SETUP_PORT;
    SXpicoTiming m_timing;
    std::string m_strRestoredAddress;
    bool m_bLastRestoreOk = false;
    bool m_bLastRestartOk = false;

    QLabel* m_pIpLabel = nullptr;
    QLineEdit* m_pIpAddress = nullptr;
    QPushButton* m_pSearch = nullptr;
    QPushButton* m_pSetDefaults = nullptr;
    QPushButton* m_pClose = nullptr;
    QLabel* m_pNotice = nullptr;
    QLabel* m_pFootnote = nullptr;

    std::thread m_worker;
    std::atomic<bool> m_bWorkEnded{false};
    std::vector<std::string> m_workerMessages; // written by the worker until it ends
    std::function<void()> m_workerDone;
    QTimer* m_pWorkerPoll = nullptr;
    std::atomic<bool> m_bStop{false};
    int m_nBusyCursors = 0;
};
