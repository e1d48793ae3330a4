#pragma once

#include "ports/KeyValueStore.h"
#include "ports/PortAliasTable.h"
#include "ports/PortDetailsEx.h"
#include "ports/SerialDeviceScanner.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class CPortDetailArray;

// Where the serial devices are listed from: udev while a udev daemon runs, else sysfs (Auto).
enum class EPortScan
{
    Auto,
    Udev,
    Sysfs
};

struct SPortEnumConfig
{
    EPortScan eScan = EPortScan::Auto;
    std::string strSysRoot = "/sys"; // the sysfs tree (Sysfs, and Auto without a udev daemon)
    std::string strDevRoot = "/dev"; // where the device nodes of that tree live
    // The extra ports; none: the TQ7_EXTRA_PORTS variable as it is at each enumeration.
    std::optional<std::string> optExtraPorts;
};

// A source of ports of another family (HID, USB bulk) that fills the list itself.
using PortListSource = std::function<bool(CPortDetailArray& list)>;

// Fills a port list with what this machine has: the serial devices under their stable "COM<n>"
// names and descriptions, the extra ports, and the HID and bulk devices of the sources set for
// them. Enumerations are serialised; any thread may run one.
class CPortEnumerator
{
public:
    CPortEnumerator();

    void Configure(SPortEnumConfig config);
    // The paths of the extra ports: from the configuration, else from TQ7_EXTRA_PORTS.
    std::vector<std::string> ExtraPortPaths() const;
    // The store the COM alias table is kept in (the application's profile); the table is read
    // from it at once. Until one is set the table lives in memory only.
    void SetAliasStore(std::shared_ptr<IKeyValueStore> store);
    void SetHidSource(PortListSource source);
    void SetBulkSource(PortListSource source);

    // Serial devices first, then the extra ports; false when the serial devices cannot be listed.
    // With TQ7_ONLY_EXTRA_PORTS set, the extra ports alone.
    bool EnumSerialPorts(CPortDetailArray& list);
    // The HID and bulk sources; false when none is set, it fails or TQ7_ONLY_EXTRA_PORTS is set.
    bool EnumHidDevices(CPortDetailArray& list);
    bool EnumBulkDevices(CPortDetailArray& list);

    std::shared_ptr<CPortAliasTable> GetAliasTable() const;

private:
    struct SCandidate
    {
        std::string strIdentity;
        std::string strDescription;
        std::string strNode;
        std::string strDevicePath;
        uint32_t uKind = PORT_KIND_SERIAL_OTHER;
    };

    std::unique_ptr<ISerialDeviceScanner> MakeScanner() const;
    void AddScannedDevices(const std::vector<SSerialDeviceInfo>& devices,
                           std::vector<SCandidate>& candidates);
    void AddExtraPorts(std::vector<SCandidate>& candidates);
    void LogOnce(const std::string& line);

    mutable std::mutex m_mutex;
    SPortEnumConfig m_config;
    std::shared_ptr<CPortAliasTable> m_pAliasTable;
    PortListSource m_hidSource;
    PortListSource m_bulkSource;
    std::set<std::string> m_logged;
};
