#pragma once

#include <functional>
#include <string>

// Where the port library's diagnostic lines go (an ignored extra port, a monitor that could not
// start, a table that could not be saved). Standard error until the application installs its own
// sink; an empty sink restores that default. Safe to call from any thread.
using PortLogSink = std::function<void(const std::string& line)>;

void SetPortLogSink(PortLogSink sink);
void PortLog(const std::string& line);
