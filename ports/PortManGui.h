#pragma once
// CPortManGui: the port manager the program creates for its ports. It adds nothing to CPortMan;
// the functions that fill the program's port combo boxes go with it (sensorpages/PortCombo.h).

#include "ports/PortMan.h"

class CPortManGui : public CPortMan
{
public:
    using CPortMan::CPortMan;
};
