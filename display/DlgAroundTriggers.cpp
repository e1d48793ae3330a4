#include "display/DlgAroundTriggers.h"

CDlgAroundTriggers::CDlgAroundTriggers(QWidget* pParent) : CPageDialog(IDD, pParent)
{
    setWindowTitle(QStringLiteral("Around Triggers"));
}
