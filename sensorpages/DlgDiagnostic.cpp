#include "sensorpages/DlgDiagnostic.h"

CDlgDiagnostic::CDlgDiagnostic() : CPageDialog(IDD) {}
