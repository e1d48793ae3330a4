#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ports/IDeviceEventSource.h"
#include "ports/ResolveDeviceEvent.h"

using DeviceEventSourceFactory = std::function<std::unique_ptr<IDeviceEventSource>()>;

// Makes the device-event source for a new port manager: the udev monitor together with the watch
// on the extra ports unless a factory was set (tests set a fake's); an empty factory restores the
// default. With TQ7_ONLY_EXTRA_PORTS set, the watch on the extra ports alone.
std::unique_ptr<IDeviceEventSource> CreateDeviceEventSource();
void SetDeviceEventSourceFactory(DeviceEventSourceFactory factory);
