#pragma once

#include "ports/IDeviceEventSource.h"

#include <thread>

struct udev;
struct udev_monitor;

// Watches tty devices coming and going through a udev netlink monitor on a thread of its own: the
// events the udev daemon has processed while one runs, else the kernel's own. A stop descriptor
// (eventfd) wakes the thread, so Stop joins it promptly.
class CUdevDeviceMonitor : public IDeviceEventSource
{
public:
    CUdevDeviceMonitor();
    ~CUdevDeviceMonitor() override;

    bool Start(Listener listener) override;
    void Stop() override;

private:
    bool OpenMonitor();
    void CloseMonitor();
    void Run(Listener listener);
    void ReceiveOne(const Listener& listener);

    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    int m_fdStop = -1;
    std::thread m_thread;
};
