#pragma once

// What the link needs of the sensor-calibration page (dialog 137).
class ILinkSensorCalibration
{
public:
    virtual ~ILinkSensorCalibration() = default;

    // One progress tick of the open step dialog: kind 0 one reading, kind 1 one acknowledged
    // calibration write.
    virtual void StepCalibProgress(int iKind) = 0;
};
