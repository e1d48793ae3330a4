#pragma once

#include "base/PageDialog.h"

// The sensor-calibration page: user calibration and factory adjustment.
class CDlgSensorCalibration : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 137;

    CDlgSensorCalibration();
};
