#pragma once

#include "shell/PageDialog.h"

// The sensor-connection page: the ports found by the sensor search and the connection of a sensor.
class CDlgSensorConnection : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 133;

    CDlgSensorConnection();

    // Re-lays out the page's controls to its current size.
    void RecalcLayout();
};
