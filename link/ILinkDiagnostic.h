#pragma once

#include <string>

// What the link needs of the diagnostic page (dialog 139): its port list and its multi-sensor
// interface detection.
class ILinkDiagnostic
{
public:
    virtual ~ILinkDiagnostic() = default;

    // Refills the page's port list with all visible ports of the port library.
    virtual void FillPortCombo() = 0;
    // Text of entry iIndex of that list; false when there is no such entry.
    virtual bool GetPortComboText(int iIndex, std::string& strText) = 0;

    virtual void DetectMultiPortDevices() = 0;
    virtual int GetMultiPortGroupCount() = 0;
    virtual bool HasMultiPortGroups() = 0;
    virtual bool IsPortInMultiPortGroup(const std::string& strPort) = 0;
};
