/*
 * Chooses the device-event source for a manager: a factory that was set comes first, then the
 * extra-ports-only switch, then the combined default.
 */
#include "ports/DeviceEventSource.h"

#include "ports/ExtraPortWatcher.h"
#include "ports/ExtraPorts.h"
#include "ports/UdevDeviceMonitor.h"

#include <mutex>

namespace
{
std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

DeviceEventSourceFactory& Factory()
{
    static DeviceEventSourceFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<IDeviceEventSource> CreateDeviceEventSource()
{
    DeviceEventSourceFactory factory;
    {
        std::lock_guard lock(FactoryMutex());
        // The copy is called after the lock is released, so a factory may itself set another one
        // without deadlock, and a replacement meanwhile cannot destroy the one running.
        factory = Factory();
    }
    if (factory)
        return factory();
    if (OnlyExtraPortsWanted())
        return std::make_unique<CExtraPortWatcher>();
    return std::make_unique<CCombinedDeviceSource>(std::make_unique<CUdevDeviceMonitor>(),
                                                   std::make_unique<CExtraPortWatcher>());
}

void SetDeviceEventSourceFactory(DeviceEventSourceFactory factory)
{
    std::lock_guard lock(FactoryMutex());
    Factory() = std::move(factory);
}
