#pragma once

#include <functional>
#include <string>

// A device came or went: a serial line, a HID device or a whole USB device.
struct SDeviceEvent
{
    bool bArrival = false;
    std::string strDeviceNode; // "/dev/ttyUSB0"
    std::string strIdentity;   // the device's stable identity, when the port list knows it
    std::string strPortName;   // its "COM<n>", when the port list knows it

    // The name a port manager resolves through the port list: the port name when known, else the
    // device node.
    const std::string& GetName() const { return strPortName.empty() ? strDeviceNode : strPortName; }
};

// Tells about serial devices coming and going. A port manager starts one and follows its device
// through the events (closes on removal, re-opens on arrival).
//
// Contract:
// - Start(listener) begins delivery; the listener is called on the source's own thread, one event
//   at a time and in the order the events happened, so the events of one source never overlap.
//   Start returns false when the source cannot watch devices (the reason goes to the port log);
//   the program then works on without arrival and removal.
// - Before an arrival is delivered the process-wide port list has been refreshed, so the event
//   names the device's port and the list has its current device node.
// - Stop() ends delivery and joins the thread: once it returns no listener call is running and
//   none will come. It must not be called from inside the listener. The destructor stops.
class IDeviceEventSource
{
public:
    using Listener = std::function<void(const SDeviceEvent& event)>;

    virtual ~IDeviceEventSource() = default;

    virtual bool Start(Listener listener) = 0;
    virtual void Stop() = 0;
};
