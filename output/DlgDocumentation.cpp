#include "output/DlgDocumentation.h"

CDlgDocumentation::CDlgDocumentation() : CPageDialog(IDD) {}
