#include "sensorpages/DlgSensorCalibration.h"

CDlgSensorCalibration::CDlgSensorCalibration() : CPageDialog(IDD) {}
