/*
 * Reports serial, HID and USB devices that appear or vanish to a listener, from a thread of its
 * own. Start opens the udev monitor and the stop descriptor and then launches Run, which polls
 * both and passes each readable event to ReceiveOne. The listener is therefore called on the
 * monitor's thread, and it must not call Stop, which would make that thread join itself. Stop
 * signals the descriptor, joins the thread and only then releases what the thread was using.
 */
#include "ports/UdevDeviceMonitor.h"

#include "ports/PortLog.h"
#include "ports/ResolveDeviceEvent.h"
#include "ports/UdevSerialScanner.h"

#include <cerrno>
#include <cstring>
#include <libudev.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

CUdevDeviceMonitor::CUdevDeviceMonitor() = default;

CUdevDeviceMonitor::~CUdevDeviceMonitor()
{
    Stop();
}

bool CUdevDeviceMonitor::OpenMonitor()
{
    // A failure at any step below returns with the earlier handles still open; Start then calls
    // CloseMonitor to release them.
    m_pUdev = udev_new();
    if (!m_pUdev)
    {
        PortLog("Device monitor: udev is not available");
        return false;
    }
    // Without the daemon nobody sends on the "udev" source, so the kernel's own events are taken
    // instead. The choice is made once per opening and is not revised while the monitor runs.
    const char* source = IsUdevDaemonRunning() ? "udev" : "kernel";
    m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, source);
    if (!m_pMonitor)
    {
        PortLog(std::string("Device monitor: no ") + source +
                " device events (netlink unavailable); devices that come and go are not followed");
        return false;
    }
    // Serial lines, HID devices and whole USB devices (the bulk ports are opened by their node).
    if (udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "tty", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "hidraw", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m_pMonitor) < 0)
    {
        PortLog(std::string("Device monitor: cannot receive ") + source +
                " device events: " + std::strerror(errno));
        return false;
    }
    m_fdStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fdStop < 0)
    {
        PortLog(std::string("Device monitor: no stop descriptor: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void CUdevDeviceMonitor::CloseMonitor()
{
    // Each handle is tested and then set back to its empty value, so closing twice or after a
    // partial opening does no harm.
    if (m_fdStop >= 0)
        close(m_fdStop);
    m_fdStop = -1;
    if (m_pMonitor)
        udev_monitor_unref(m_pMonitor);
    m_pMonitor = nullptr;
    if (m_pUdev)
        udev_unref(m_pUdev);
    m_pUdev = nullptr;
}

bool CUdevDeviceMonitor::Start(Listener listener)
{
    // While a thread is held, a further Start changes nothing: the new listener is dropped and the
    // first one stays in use.
    if (m_thread.joinable())
        return true;
    if (!OpenMonitor())
    {
        CloseMonitor();
        return false;
    }
    // The thread starts last because Run reads m_fdStop and m_pMonitor without a lock.
    m_thread = std::thread(&CUdevDeviceMonitor::Run, this, std::move(listener));
    return true;
}

void CUdevDeviceMonitor::Stop()
{
    if (m_thread.joinable())
    {
        const uint64_t one = 1;
        // The write cannot fail short of a full counter; the thread reads nothing from it.
        [[maybe_unused]] ssize_t written = write(m_fdStop, &one, sizeof one);
        // The join has to come before CloseMonitor, or the thread could poll closed descriptors or
        // use a released monitor.
        m_thread.join();
    }
    CloseMonitor();
}

void CUdevDeviceMonitor::Run(Listener listener)
{
    pollfd fds[2] = {{m_fdStop, POLLIN, 0}, {udev_monitor_get_fd(m_pMonitor), POLLIN, 0}};
    for (;;)
    {
        const int ready = poll(fds, 2, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            PortLog(std::string("Device monitor stopped: ") + std::strerror(errno));
            return;
        }
        // The stop descriptor is looked at first, so a stop wins over device events that arrived
        // in the same round.
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))
        {
            PortLog("Device monitor stopped: the event socket failed");
            return;
        }
        if (fds[1].revents & POLLIN)
            ReceiveOne(listener);
    }
}

void CUdevDeviceMonitor::ReceiveOne(const Listener& listener)
{
    // No device may come back although the socket was readable, for instance when the message was
    // filtered out; the poll loop just goes on.
    udev_device* device = udev_monitor_receive_device(m_pMonitor);
    if (!device)
        return;
    const char* action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    SDeviceEvent event;
    // Other actions, such as "change" or "bind", and devices without a node are dropped here.
    const bool known =
        action && node && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
    if (known)
    {
        // The action and node texts belong to the device, so they are read before it is released
        // below.
        event.bArrival = std::strcmp(action, "add") == 0;
        event.strDeviceNode = node;
    }
    udev_device_unref(device);
    // Events of devices that are no serial port of the list (virtual terminals) concern nobody.
    if (known && ResolveDeviceEvent(event))
        listener(event);
}
