/*
 * Feeds the port list. For serial ports, scanned devices and extra ports become candidates, the
 * alias table turns each candidate's identity into a port name, and the named ones go to
 * AddOrRefreshPort. HID and bulk devices come from callbacks that must be set first. m_mutex
 * guards the configuration, the callbacks, the alias table pointer and the set of logged lines.
 * Enumeration adds ports or marks them present; it does not mark missing ones absent.
 */
#include "ports/PortEnumerator.h"

#include "ports/ExtraPorts.h"
#include "ports/KnownInterfaceTable.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortCom.h"
#include "ports/PortDetailArray.h"
#include "ports/PortLog.h"
#include "ports/SysfsSerialScanner.h"
#include "ports/UdevSerialScanner.h"

#include <cstdlib>
#include <filesystem>

namespace
{
// Resolves symbolic links so that two paths to one node compare equal. A path that cannot be
// resolved, for example because it does not exist, is returned as given.
std::string CanonicalOrSelf(const std::string& path)
{
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}
} // namespace

// Starting with a table over a memory store lets EnumSerialPorts use m_pAliasTable even if
// SetAliasStore is never called.
CPortEnumerator::CPortEnumerator()
    : m_pAliasTable(std::make_shared<CPortAliasTable>(std::make_shared<CMemoryKeyValueStore>()))
{
}

void CPortEnumerator::Configure(SPortEnumConfig config)
{
    std::lock_guard lock(m_mutex);
    m_config = std::move(config);
    m_logged.clear(); // a new configuration tells its problems afresh
}

void CPortEnumerator::SetAliasStore(std::shared_ptr<IKeyValueStore> store)
{
    auto table = std::make_shared<CPortAliasTable>(std::move(store));
    std::lock_guard lock(m_mutex);
    // Whoever got the earlier table from GetAliasTable keeps it alive and goes on using it; later
    // enumerations use the new one.
    m_pAliasTable = std::move(table);
}

void CPortEnumerator::SetHidSource(PortListSource source)
{
    std::lock_guard lock(m_mutex);
    m_hidSource = std::move(source);
}

void CPortEnumerator::SetBulkSource(PortListSource source)
{
    std::lock_guard lock(m_mutex);
    m_bulkSource = std::move(source);
}

std::shared_ptr<CPortAliasTable> CPortEnumerator::GetAliasTable() const
{
    std::lock_guard lock(m_mutex);
    return m_pAliasTable;
}

// Reads m_config without locking, so the caller holds m_mutex. The daemon is asked about only for
// Auto; an explicit Udev setting is followed without that check.
std::unique_ptr<ISerialDeviceScanner> CPortEnumerator::MakeScanner() const
{
    const bool useUdev =
        m_config.eScan == EPortScan::Udev || (m_config.eScan == EPortScan::Auto && IsUdevDaemonRunning());
    if (useUdev)
        return std::make_unique<CUdevSerialScanner>();
    return std::make_unique<CSysfsSerialScanner>(m_config.strSysRoot, m_config.strDevRoot);
}

void CPortEnumerator::LogOnce(const std::string& line)
{
    // Enumeration runs at every search and device event; a standing problem is told once.
    if (m_logged.insert(line).second)
        PortLog(line);
}

void CPortEnumerator::AddScannedDevices(const std::vector<SSerialDeviceInfo>& devices,
                                        std::vector<SCandidate>& candidates)
{
    for (const auto& device : devices)
    {
        SCandidate candidate;
        candidate.strIdentity = MakeSerialIdentity(device);
        candidate.strDescription = DescribeSerialDevice(device);
        candidate.strNode = device.strDeviceNode;
        // An empty physical path stays empty, so the list maps no name for it. With the bare
        // prefix, all such devices would share the name "/sys/devices/".
        candidate.strDevicePath =
            device.strPhysicalPath.empty() ? std::string() : "/sys/devices/" + device.strPhysicalPath;
        candidate.uKind = SerialKindWord(device.strDriver);
        candidates.push_back(std::move(candidate));
    }
}

std::vector<std::string> CPortEnumerator::ExtraPortPaths() const
{
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        // A configured text wins even when it is empty, which switches the environment variable
        // off.
        if (m_config.optExtraPorts)
            text = *m_config.optExtraPorts;
        else if (const char* value = std::getenv(kExtraPortsVariable))
            text = value;
    }
    std::vector<std::string> paths;
    // Paths are returned without CheckExtraPortPath, so those that do not exist yet are included.
    for (const auto& port : ParseExtraPorts(text))
        paths.push_back(port.strPath);
    return paths;
}

// Runs under the lock taken by EnumSerialPorts and therefore reads m_config directly.
void CPortEnumerator::AddExtraPorts(std::vector<SCandidate>& candidates)
{
    std::string text;
    if (m_config.optExtraPorts)
        text = *m_config.optExtraPorts;
    else if (const char* value = std::getenv(kExtraPortsVariable))
        text = value;

    // Nodes are compared in resolved form: an extra port given as a link to /dev/ttyUSB0 is
    // recognised when the scan has already found /dev/ttyUSB0.
    std::set<std::string> listedNodes;
    for (const auto& candidate : candidates)
        listedNodes.insert(CanonicalOrSelf(candidate.strNode));

    for (const auto& port : ParseExtraPorts(text))
    {
        const std::string reason = CheckExtraPortPath(port.strPath);
        if (!reason.empty())
        {
            // A port that is not there yet (a simulator or bridge started later) is watched for.
            LogOnce(std::string(kExtraPortsVariable) + ": " + port.strPath + " not listed for now (" +
                    reason + "); it is listed once it is a character device");
            continue;
        }
        if (listedNodes.count(CanonicalOrSelf(port.strPath)))
            continue; // already listed as a serial device under its own identity
        SCandidate candidate;
        candidate.strIdentity = MakeExtraPortIdentity(port.strPath);
        candidate.strDescription = port.strDescription;
        candidate.strNode = port.strPath;
        candidates.push_back(std::move(candidate));
        // Remembering the node here keeps a port named twice in the text from becoming two
        // candidates.
        listedNodes.insert(CanonicalOrSelf(port.strPath));
    }
}

bool CPortEnumerator::EnumSerialPorts(CPortDetailArray& list)
{
    std::lock_guard lock(m_mutex);
    std::vector<SSerialDeviceInfo> devices;
    // When only extra ports are wanted, the scan is skipped and counts as successful with no
    // devices. After a failed scan the extra ports are still listed, although the result is false.
    const bool scanned = OnlyExtraPortsWanted() || MakeScanner()->Scan(devices);
    if (!scanned)
        LogOnce("Serial devices could not be listed (no readable tty class in " + m_config.strSysRoot + ")");

    std::vector<SCandidate> candidates;
    AddScannedDevices(devices, candidates);
    AddExtraPorts(candidates);

    // All identities are collected before the first name is given, so AliasFor sees the full set
    // of present devices for the first candidate too.
    std::set<std::string> present;
    for (const auto& candidate : candidates)
        present.insert(candidate.strIdentity);

    for (const auto& candidate : candidates)
    {
        const std::string portName = m_pAliasTable->AliasFor(candidate.strIdentity, present);
        // A candidate that gets no port name is left out of this enumeration.
        if (portName.empty())
            continue;
        CPortDetailsEx entry;
        entry.m_strPortName = portName;
        entry.m_strDescription = candidate.strDescription;
        entry.m_strFriendlyName = candidate.strDescription + " (" + portName + ")";
        entry.m_strSymbolicLink = candidate.strNode;
        entry.m_strDevicePath = candidate.strDevicePath;
        entry.m_strIdentity = candidate.strIdentity;
        entry.m_uKind = candidate.uKind;
        entry.m_pfnFactory = &CreatePortCom;
        list.AddOrRefreshPort(std::move(entry));
    }
    return scanned;
}

bool CPortEnumerator::EnumHidDevices(CPortDetailArray& list)
{
    if (OnlyExtraPortsWanted())
        return false;
    PortListSource source;
    {
        // The callback is copied under the lock and called after its release, so it may use this
        // object's locking methods and does not hold up other threads.
        std::lock_guard lock(m_mutex);
        source = m_hidSource;
    }
    return source ? source(list) : false;
}

bool CPortEnumerator::EnumBulkDevices(CPortDetailArray& list)
{
    if (OnlyExtraPortsWanted())
        return false;
    PortListSource source;
    {
        std::lock_guard lock(m_mutex);
        source = m_bulkSource;
    }
    // Without a callback, nothing is added and the result is false, as for HID devices.
    return source ? source(list) : false;
}
