#pragma once

#include <cstdint>

// What the link needs of the sensor-information page (dialog 202).
class ILinkSensorInformation
{
public:
    virtual ~ILinkSensorInformation() = default;

    // Refreshes the page for the connected sensors (the link passes false).
    virtual bool RefreshPage(bool bForce) = 0;
    // The page's sensor-ready value, set to 1 when an initialisation has finished.
    virtual void SetSensorActive(uint8_t bActive) = 0;
};
