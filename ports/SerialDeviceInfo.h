#pragma once

#include <cstdint>
#include <string>

// What an enumeration back-end (udev or plain sysfs) learns about one serial device. Both back-ends
// read the same kernel attributes, so a device gets the same identity, and therefore the same
// "COM<n>", whether or not a udev daemon runs.
struct SSerialDeviceInfo
{
    std::string strSysName;    // kernel name, e.g. "ttyUSB0"
    std::string strDeviceNode; // e.g. "/dev/ttyUSB0"
    std::string strDriver;     // driver of the port's device, e.g. "ftdi_sio", "serial8250"
    // The tty device below /sys/devices, e.g. "pnp0/00:00/00:00:0/00:00:0.0/tty/ttyS0"; it tells
    // apart the ports of one card, whose hardware device is shared.
    std::string strPhysicalPath;
    // The USB interface below /sys/devices, e.g. "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0": the
    // socket the adapter is plugged into, whatever tty name the kernel gives it this time.
    std::string strInterfacePath;
    // A USB serial port's number within its interface ("0" for the usual single port).
    std::string strPortNumber;
    std::string strVendorId;        // USB idVendor, four hex digits, empty for other buses
    std::string strProductId;       // USB idProduct
    std::string strManufacturer;    // USB manufacturer string
    std::string strProduct;         // USB product string
    std::string strSerial;          // USB serial number string
    std::string strInterfaceNumber; // USB bInterfaceNumber, e.g. "00"
    std::string strModel;           // model text of the udev hardware database, when a daemon runs
};

// The stable identity the COM alias table is keyed on:
// - USB with a serial number: vendor, product, serial number and interface number
//   ("usb:0403:6001:A1B2C3:00");
// - USB without one: the interface's place in the device tree ("usbpath:pci0000:00/.../1-2:1.0"),
//   so the adapter keeps its name as long as it is plugged into the same socket;
// - in both cases ":port<n>" for the further ports of a multi-port interface;
// - other devices: the tty device's place in the device tree ("path:..."), else the device node.
std::string MakeSerialIdentity(const SSerialDeviceInfo& info);

// The identity of a port given by path in TQ7_EXTRA_PORTS.
std::string MakeExtraPortIdentity(const std::string& path);

// The kind word of a serial port, chosen by its driver the way the service-name table does it.
uint32_t SerialKindWord(const std::string& driver);
