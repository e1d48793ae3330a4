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

// Splits the variable's text into entries; blanks around paths and descriptions are dropped and
// empty entries skipped.
std::vector<SExtraPort> ParseExtraPorts(const std::string& text);

// Empty when the path is a character device (following symbolic links); else why it is not usable.
std::string CheckExtraPortPath(const std::string& path);
