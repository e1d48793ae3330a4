#pragma once

// What the link needs of the calibration's zero-point dialog.
class ILinkCalibZeroDialog
{
public:
    virtual ~ILinkCalibZeroDialog() = default;

    // The zero (and control) readings are complete: the dialog closes itself with its own 500 ms
    // timer.
    virtual void ScheduleClose() = 0;
};
