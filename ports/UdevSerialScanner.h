#pragma once

#include "ports/SerialDeviceScanner.h"

// Lists serial devices through libudev: the tty devices with hardware behind them, their USB
// attributes and, from the udev hardware database, the model text. Used while a udev daemon runs.
class CUdevSerialScanner : public ISerialDeviceScanner
{
public:
    bool Scan(std::vector<SSerialDeviceInfo>& devices) override;
};

// True when a udev daemon serves this machine (its control socket exists), so its database and
// its processed device events are available.
bool IsUdevDaemonRunning();
