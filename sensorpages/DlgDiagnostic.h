#pragma once

#include "protocol/ILinkDiagnostic.h"
#include "shell/PageDialog.h"

class QComboBox;

// The diagnostic page: raw commands to a sensor. Its port list is also the list of candidate
// ports the sensor search walks.
class CDlgDiagnostic : public CPageDialog, public ILinkDiagnostic
{
    Q_OBJECT

public:
    static constexpr int IDD = 139;

    CDlgDiagnostic();

    // ILinkDiagnostic
    void FillPortCombo() override;
    bool GetPortComboText(int iIndex, std::string& strText) override;
    // Multi-sensor interfaces are not detected yet: there are never any groups.
    void DetectMultiPortDevices() override {}
    int GetMultiPortGroupCount() override { return 0; }
    bool HasMultiPortGroups() override { return false; }
    bool IsPortInMultiPortGroup(const std::string&) override { return false; }

    QComboBox& PortCombo() { return *m_pPortCombo; }

private:
    QComboBox* m_pPortCombo;
};
