#pragma once

#include "shell/PageDialog.h"

// The measure-configuration page: rate, channels, averaging, units, triggers and limits.
class CDlgMeasureAdjust : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 135;

    CDlgMeasureAdjust();
};
