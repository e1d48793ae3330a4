#pragma once
// The system side of the USB port kinds: a HID device (hidraw) and a USB device with a bulk-in and
// a bulk-out pipe (libusb), each behind a small interface of its own (IHidDevice.h, IBulkDevice.h).
// The port kinds drive their device only through these, so tests can put fakes in their place; the
// process-wide factories here make the real back-ends unless a test has set its own.
//
// Reads wait for data or for one of the wake descriptors (the reader pass's stop and refresh
// requests) to become readable, so a pass can always be ended. Errors are negative errno values.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ports/IBulkDevice.h"
#include "ports/IHidDevice.h"

using HidDeviceFactory = std::function<std::unique_ptr<IHidDevice>()>;
using BulkDeviceFactory = std::function<std::unique_ptr<IBulkDevice>()>;

std::unique_ptr<IHidDevice> CreateHidDevice();
std::unique_ptr<IBulkDevice> CreateBulkDevice();
// An empty factory restores the real back-end.
void SetHidDeviceFactory(HidDeviceFactory factory);
void SetBulkDeviceFactory(BulkDeviceFactory factory);

// True when the error means the device is no longer there.
bool IsDeviceGoneError(int nErrno);
