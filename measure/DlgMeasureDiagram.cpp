#include "measure/DlgMeasureDiagram.h"

CDlgMeasureDiagram::CDlgMeasureDiagram() : CPageDialog(IDD) {}
