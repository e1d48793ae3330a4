#pragma once

#include "ports/IDeviceEventSource.h"

// Fills in the port name and identity of an event from the process-wide port list; on arrival the
// list is refreshed first. False when the list does not know the device (then nobody's port).
bool ResolveDeviceEvent(SDeviceEvent& event);
