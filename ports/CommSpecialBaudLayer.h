#pragma once
// A serial port whose requested baud rate passes through the special-rate table of its port name
// before it is applied.

#include "ports/Comm2.h"

class CCommSpecialBaudLayer : public CComm2
{
public:
    using CComm2::CComm2;
    // Takes the settings, replaces the baud rate by the port's special rate, applies them.
    virtual bool ApplyDcb(const SDcb& dcb);
};
