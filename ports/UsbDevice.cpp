/*
 * Makes the HID and bulk devices for the USB ports, from a factory set by the caller or else from
 * the hidraw and libusb classes; one mutex guards both factories.
 */
#include "ports/UsbDevice.h"

#include <cerrno>
#include <mutex>

#include "ports/HidrawDevice.h"
#include "ports/LibusbBulkDevice.h"

namespace
{
struct SFactories
{
    std::mutex cs;
    HidDeviceFactory hid;
    BulkDeviceFactory bulk;
};

SFactories& Factories()
{
    static SFactories factories;
    return factories;
}
} // namespace

std::unique_ptr<IHidDevice> CreateHidDevice()
{
    HidDeviceFactory factory;
    {
        // The factory is copied under the lock and called after it is released, so a factory may
        // itself set factories without deadlocking on this non-recursive mutex.
        std::lock_guard lock(Factories().cs);
        factory = Factories().hid;
    }
    return factory ? factory() : std::make_unique<CHidrawDevice>();
}

std::unique_ptr<IBulkDevice> CreateBulkDevice()
{
    BulkDeviceFactory factory;
    {
        std::lock_guard lock(Factories().cs);
        factory = Factories().bulk;
    }
    return factory ? factory() : std::make_unique<CLibusbBulkDevice>();
}

void SetHidDeviceFactory(HidDeviceFactory factory)
{
    std::lock_guard lock(Factories().cs);
    Factories().hid = std::move(factory);
}

void SetBulkDeviceFactory(BulkDeviceFactory factory)
{
    std::lock_guard lock(Factories().cs);
    Factories().bulk = std::move(factory);
}

bool IsDeviceGoneError(int nErrno)
{
    // Compares with positive errno constants, so a negative error value never matches.
    return nErrno == ENODEV || nErrno == ENOENT || nErrno == EIO || nErrno == ESHUTDOWN || nErrno == EPIPE;
}
