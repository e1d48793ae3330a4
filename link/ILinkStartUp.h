#pragma once
#include "protocol/LinkTypes.h"

// What the link needs of the start-up search dialog (dialog 197).
class ILinkStartUp
{
public:
    virtual ~ILinkStartUp() = default;

    // m_bOnlyUsb: the search considers only ports whose description contains "tervik usb".
    virtual bool GetOnlyUsb() = 0;
    virtual void SetSearchActive(bool bActive) = 0;
    // Shows the search bar for nPorts ports.
    virtual void StartSearchProgress(int nPorts) = 0;
    // Advances the search bar.
    virtual void StepSearchProgress(ESearchProgressStep eStep) = 0;
    // Port iPort is finished.
    virtual void PortSearchDone(int iPort) = 0;
    virtual void EndSearchProgress() = 0;
    // The dialog goes out of sight (the first search found something).
    virtual void Hide() = 0;
    // The texts that say no compatible sensor was found, with the button to search again.
    virtual void ShowSensorNotFound() = 0;
};
