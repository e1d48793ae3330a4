#include "measure/DlgMeasureAdjust.h"

CDlgMeasureAdjust::CDlgMeasureAdjust() : CPageDialog(IDD) {}
