#pragma once

#include "ports/IDeviceEventSource.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Watches the ports named in TQ7_EXTRA_PORTS (pseudo-terminals of the sensor simulator, a network
// bridge) coming and going, as udev does for USB serial adapters: an inotify watch on each port's
// folder reports its path being created or removed. A path that appears but is no character device
// yet is reported once it is one (a link made before its target, a node whose mode changes). A
// port's folder that is not there yet is watched for through the nearest folder above it.
class CExtraPortWatcher : public IDeviceEventSource
{
public:
    // The paths to watch; empty: those the port list takes from its configuration or the variable.
    explicit CExtraPortWatcher(std::vector<std::string> paths = {});
    ~CExtraPortWatcher() override;

    bool Start(Listener listener) override;
    void Stop() override;

private:
    void Run(Listener listener);
    void ReadEvents(const Listener& listener);
    void Recheck(const Listener& listener, const std::set<std::string>& created);
    // Adds a watch for each port's folder, or the nearest folder above it while it is missing.
    void WatchFolders();

    std::vector<std::string> m_paths;
    std::map<std::string, bool> m_present; // path -> last reported presence
    // path -> the entry under that name when last reported (device, inode and change time of the
    // name itself): an entry made anew differs, while the creation event of an entry that was
    // already reported present (made just after its folder) reports nothing twice.
    std::map<std::string, std::array<long long, 4>> m_entry;
    std::set<std::string> m_watched;       // folders with a watch
    int m_fdNotify = -1;
    int m_fdStop = -1;
    std::thread m_thread;
};

// Two sources as one: udev's for serial adapters and the extra ports' watcher. The listener hears
// one event at a time, whichever source it comes from.
class CCombinedDeviceSource : public IDeviceEventSource
{
public:
    CCombinedDeviceSource(std::unique_ptr<IDeviceEventSource> pFirst,
                          std::unique_ptr<IDeviceEventSource> pSecond);
    ~CCombinedDeviceSource() override;

    bool Start(Listener listener) override;
    void Stop() override;

private:
    std::unique_ptr<IDeviceEventSource> m_pFirst;
    std::unique_ptr<IDeviceEventSource> m_pSecond;
    std::shared_ptr<std::mutex> m_pSerialise = std::make_shared<std::mutex>();
};
