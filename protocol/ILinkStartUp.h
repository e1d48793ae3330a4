#pragma once

// What the link needs of the start-up search dialog (dialog 197).
class ILinkStartUp
{
public:
    virtual ~ILinkStartUp() = default;

    // Kind 0 advances the search bar by one small step, kind 1 by one port step.
    virtual void StepSearchProgress(int iKind) = 0;
    virtual void EndSearchProgress() = 0;
    // The texts that say no compatible sensor was found, with the button to search again.
    virtual void ShowSensorNotFound() = 0;
};
