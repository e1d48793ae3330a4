#pragma once

#include <string>
#include <vector>

// Ports named in the environment variable TQ7_EXTRA_PORTS: entries separated by ';', each "PATH"
// or "PATH=DESCRIPTION" (a pseudo-terminal of the sensor simulator, a network bridge to the
// Ethernet module, which is then described as "Lantronix CPR Port").
struct SExtraPort
{
    std::string strPath;
    std::string strDescription; // the path itself when the entry gives none
};

inline constexpr const char* kExtraPortsVariable = "TQ7_EXTRA_PORTS";

// Set to anything but "" or "0", only the extra ports are listed: the machine's serial, HID and
// USB devices are neither enumerated nor watched, so tests and tools that bring their own
// pseudo-terminals never open the machine's real devices. Unset (the program's normal way), the
// machine's ports are listed as well.
inline constexpr const char* kOnlyExtraPortsVariable = "TQ7_ONLY_EXTRA_PORTS";

bool OnlyExtraPortsWanted();

// Splits the variable's text into entries; blanks around paths and descriptions are dropped and
// empty entries skipped.
std::vector<SExtraPort> ParseExtraPorts(const std::string& text);

// Empty when the path is a character device (following symbolic links); else why it is not usable.
std::string CheckExtraPortPath(const std::string& path);
