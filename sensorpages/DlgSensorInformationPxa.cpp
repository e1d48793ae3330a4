#include "sensorpages/DlgSensorInformationPxa.h"

CDlgSensorInformationPxa::CDlgSensorInformationPxa() : CPageDialog(IDD) {}
