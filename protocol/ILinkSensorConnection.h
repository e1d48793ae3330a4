#pragma once

// What the link needs of the sensor-connection page (dialog 133).
class ILinkSensorConnection
{
public:
    virtual ~ILinkSensorConnection() = default;

    // The page's baud-change-running flag; the link clears it when a baud-rate write fails.
    virtual void SetBaudChangeRunning(bool bRunning) = 0;
};
