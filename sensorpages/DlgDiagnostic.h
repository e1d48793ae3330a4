#pragma once

#include "shell/PageDialog.h"

// The diagnostic page: raw commands to a sensor.
class CDlgDiagnostic : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 139;

    CDlgDiagnostic();
};
