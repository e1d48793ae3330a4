#pragma once

// What the link needs of an open software scaling dialog.
class ILinkSoftwareConfig
{
public:
    virtual ~ILinkSoftwareConfig() = default;

    // The raw values of channels A and B, shown scaled as the dialog's current value.
    virtual void ShowCurrentValue(int iRawA, int iRawB) = 0;
};
