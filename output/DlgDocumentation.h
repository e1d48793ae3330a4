#pragma once

#include "base/PageDialog.h"

// The documentation page: folders, file names and texts of the saved results.
class CDlgDocumentation : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 136;

    CDlgDocumentation();
};
