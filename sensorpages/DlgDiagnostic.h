#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/FrameModePages.h"
#include "base/PageDialog.h"
#include "link/ILinkDiagnostic.h"
#include "link/ILinkOperations.h"
#include "link/MasterSlaveDetector.h"

class IDiagnosticHost;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The diagnostic page: raw requests to the connected sensor. Its hidden port list is the list of
// candidate ports the sensor search walks, and it groups the ports of a multi-sensor interface
// after every search.
class CDlgDiagnostic : public CPageDialog, public ILinkDiagnostic, public IFrameRefreshablePage
{
    Q_OBJECT

public:
    static constexpr int IDD = 139;
    static constexpr int IDC_GROUP = 1087;
    static constexpr int IDC_ACK = 1090;
    static constexpr int IDC_NACK = 1091;
    static constexpr int IDC_READ_STATUS_LONG = 1089;
    static constexpr int IDC_RESTART = 1093;
    static constexpr int IDC_EDIT = 1349;
    static constexpr int IDC_PORT_COMBO = 1042;
    static constexpr int IDC_PORT_LABEL = 1043;
    // More ports with a compatible sensor than this are not grouped.
    static constexpr int MAX_DETECTED_PORTS = CMasterSlaveDetector::ENTRIES;

    using ERawRequest = ::ERawRequest;

    CDlgDiagnostic();
    ~CDlgDiagnostic() override;

    // The main window's host of the page, given at creation; none while not given.
    void SetHost(IDiagnosticHost* pHost) { m_pHost = pHost; }

    // ILinkDiagnostic
    void FillPortCombo() override;
    bool GetPortComboText(int iIndex, std::string& strText) override;
    void DetectMultiPortDevices() override;
    int GetMultiPortGroupCount() override;
    bool HasMultiPortGroups() override;
    bool IsPortInMultiPortGroup(const std::string& strPort) override;

    // The group texts of the last detection: per group the port numbers of its ports as
    // characters, the first sensor's port first.
    void GetMultiPortGroups(std::vector<std::string>& rGroups) const;
    // The number of "COM<n>" after the last '[' of a port name (or in the whole name); 0 without.
    static uint8_t PortNumberOfName(const std::string& strName);

    // IFrameRefreshablePage
    void MarkTextsOutdated() override { m_bTextsOutdated = 1; }

    bool SetLanguageTexts() override;
    // Has the link send one raw request to the sensor (its receive buffer emptied first).
    void SendRawRequest(ERawRequest eRequest);

    QComboBox& PortCombo() { return *m_pPortCombo; }
    CMasterSlaveDetector& Detector() { return *m_pMasterSlaveDetector; }
    QPushButton* Button(int iId) const;
    QGroupBox* GroupBox() const { return m_pGroup; }

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    IDiagnosticHost* Host();
    void InitPage();
    void LayoutControls();

    IDiagnosticHost* m_pHost = nullptr;
    bool m_bFirstInit = true;
    int m_bTextsOutdated = 0;
    QGroupBox* m_pGroup = nullptr;
    QComboBox* m_pPortCombo = nullptr;
    QLabel* m_pPortLabel = nullptr;
    QLineEdit* m_pEdit = nullptr;
    std::vector<QPushButton*> m_apButtons;
    std::unique_ptr<CMasterSlaveDetector> m_pMasterSlaveDetector;
};
