#include "sensorpages/DlgSensorConnection.h"

CDlgSensorConnection::CDlgSensorConnection() : CPageDialog(IDD) {}

void CDlgSensorConnection::RecalcLayout()
{
    updateGeometry();
}
