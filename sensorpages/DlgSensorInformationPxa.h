#pragma once

#include "shell/PageDialog.h"

// The sensor-information page: what the connected sensors report about themselves.
class CDlgSensorInformationPxa : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 202;

    CDlgSensorInformationPxa();
};
