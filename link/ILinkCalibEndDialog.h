#pragma once

// What the link needs of the calibration's end-value dialog.
class ILinkCalibEndDialog
{
public:
    virtual ~ILinkCalibEndDialog() = default;

    // Ends the busy cursor and closes the dialog with OK when it is visible.
    virtual void CloseAfterAcquisition() = 0;
    // Shows check box 1468 "Der Sensor scheint nicht belastet zu sein.".
    virtual void ShowNotLoadedHint() = 0;
};
