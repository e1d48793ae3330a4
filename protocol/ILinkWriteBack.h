#pragma once

// The configuration write-back at exit, as the link's acknowledgement analysis drives it.
class ILinkWriteBack
{
public:
    virtual ~ILinkWriteBack() = default;

    // Step 0 stator operation, 1 rotor user calibration, 2 rotor operation of the current sensor.
    virtual void RunStep(int iStep) = 0;
};
