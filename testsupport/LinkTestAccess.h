#pragma once

#include "link/ComPort.h"

// The link's data, writable, for a test that sets up a state no operation of the link leads to
// directly. Reading goes through the link's const view (LinkView) as in the program.
struct SLinkTestAccess
{
    static SLinkState& State(CComPort& rLink) { return rLink; }
};

inline SLinkState& LinkStateForTest(CComPort& rLink)
{
    return SLinkTestAccess::State(rLink);
}
