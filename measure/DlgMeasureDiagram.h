#pragma once

#include "shell/PageDialog.h"

// The measure-and-diagram page: starts, stops, triggers and times a measurement.
class CDlgMeasureDiagram : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 138;

    CDlgMeasureDiagram();
};
