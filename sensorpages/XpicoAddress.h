#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How the program finds the Ethernet module's IP address for a COM port, and checks that the
// module is there. The port redirector of the module's maker does not exist on Linux, so the
// address comes from the program's settings: section "EthernetModule", either the entry
// "COM<n>" holding the address of port COM<n>, or the entry "PortInfoCommand" holding a command
// (program and arguments, "%COM%" standing for the port number) whose output carries the address
// on a line beginning "Service 1". The command runs without a shell.
namespace XpicoAddress
{
inline constexpr const char* kSection = "EthernetModule";
inline constexpr const char* kCommandEntry = "PortInfoCommand";
// The fixed address the module has as delivered; a restore to it is refused.
inline constexpr const char* kFactoryAddress = "192.168.1.100";
// The SNMP community name a restore gives the module: entry "SnmpCommunityName" of the same
// section, the maker's delivered value when the entry is missing or empty. It is a setting rather
// than a constant of the program, so that a site that keeps its own can do so.
inline constexpr const char* kCommunityEntry = "SnmpCommunityName";
QString CommunityName();

// The address on the first line that begins "Service 1" (after an optional ':'), or "".
QString ParseServiceOneAddress(const QString& strOutput);
// The argument vector of the configured command for port strCom ("%COM%" replaced); empty when
// none is configured.
QStringList PortInfoCommand(const QString& strConfigured, const QString& strCom);
// Looks the address of COM<strCom> up; messages go to message(). Blocks (up to a few seconds
// while the command runs): call it on a worker thread.
QString Lookup(const QString& strCom, const std::function<void(const QString&)>& message);

// One ICMP echo to the address, answered within iTimeoutMs: through an unprivileged ICMP
// datagram socket, or, where the system allows none, through "ping -c 1". Unavailable when
// neither way can be tried; *pstrWhy then says why, in the system's words.
enum class EEchoResult
{
    Reply,
    NoReply,
    Unavailable,
};
EEchoResult Echo(const QString& strAddress, int iTimeoutMs, QString* pstrWhy = nullptr);
// The same with the ways chosen: the datagram socket or not, and the ping program to run.
EEchoResult EchoBy(const QString& strAddress, int iTimeoutMs, bool bSocket, const QString& strPingProgram,
                   QString* pstrWhy = nullptr);

// The address field's typing filter: the text to show instead of strText (equal when it stays),
// given the text after the last accepted change.
QString FilterIpAddressText(const QString& strText, const QString& strLast, int iMaxLength = 15);
// At least four parts of numbers below 256 (empty parts between dots are skipped).
bool IsValidIpAddress(const QString& strText);
} // namespace XpicoAddress
