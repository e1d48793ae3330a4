#pragma once

#include <QString>

// The number of a "COM<n>" port from its display name: the part after the last '[' (the whole
// name without one) must begin with "COM"; the digits after it are the result, else empty.
// "USB Serial Port [COM12]" gives "12".
QString ExtractComPortNumber(const QString& strFriendlyName);

// "tervik usb", "lantronix cpr port" or the impossible-port marker, by what the (already
// lower-cased) port description contains.
QString ClassifyPortDescription(const QString& strDescription);

// The interface name shown for a port: "HB-USB" reads "HB-RS485", and an RS485 interface behind
// the Ethernet module's port redirector reads "HB-ETH".
void AdjustInterfaceName(const QString& strPortDescription, int iLanguage, QString& strInterfaceName);

// The language's name for a plain serial port in a port's display text ("COM1   Serial Port
// (ttyS0)" reads "COM1   Serielle Schnittstelle (ttyS0)" in German); other texts stay as they are.
constexpr int TEXT_SERIAL_PORT = 5906;
QString LocalisePortDescription(const QString& strText);
