/*
 * Holds the process-wide port lists, the enumerator that fills the first of them and the fragments
 * of hidden port names. Each is a function-local static, so its first use may come from any thread
 * or from another static's constructor.
 */
#include "ports/PortLists.h"

#include <mutex>

namespace
{
// The list is used only with its mutex held, including while a port list reads it to filter names.
struct SHiddenPorts
{
    std::mutex mutex;
    CStringHistory list;
};

SHiddenPorts& HiddenPorts()
{
    static SHiddenPorts hidden;
    return hidden;
}

constexpr const char* kHiddenPortsSection = "HidePorts";
} // namespace

CPortDetailArray& GetPortDetailArray()
{
    static CPortDetailArray list;
    return list;
}

CPortDetailArray& GetListedPortArray()
{
    static CPortDetailArray list;
    return list;
}

CPortEnumerator& GetPortEnumerator()
{
    static CPortEnumerator enumerator;
    return enumerator;
}

void RefreshPortList()
{
    // The results are ignored, so a source that fails does not keep the later ones from running.
    CPortDetailArray& list = GetPortDetailArray();
    CPortEnumerator& enumerator = GetPortEnumerator();
    enumerator.EnumSerialPorts(list);
    enumerator.EnumHidDevices(list);
    enumerator.EnumBulkDevices(list);
}

void EnsurePortListed(const std::string& name)
{
    // The name may still be unknown after the refresh; the caller is not told.
    if (!GetPortDetailArray().Contains(name))
        RefreshPortList();
}

void MarkPortPresent(const std::string& name, bool present)
{
    // A removal starts no enumeration.
    if (present)
        EnsurePortListed(name);
    GetPortDetailArray().SetPresent(name, present);
}

std::string GetPortNameByIndex(int index)
{
    SHiddenPorts& hidden = HiddenPorts();
    std::lock_guard lock(hidden.mutex);
    return GetListedPortArray().GetVisiblePortName(index, hidden.list);
}

std::vector<std::string> GetOfferedPortNames()
{
    SHiddenPorts& hidden = HiddenPorts();
    std::lock_guard lock(hidden.mutex);
    return GetPortDetailArray().GetOfferedPortNames(hidden.list);
}

int IsHiddenPort(const std::string& name)
{
    SHiddenPorts& hidden = HiddenPorts();
    std::lock_guard lock(hidden.mutex);
    return hidden.list.FindIn(name);
}

void AddHiddenPort(const std::string& fragment)
{
    SHiddenPorts& hidden = HiddenPorts();
    std::lock_guard lock(hidden.mutex);
    hidden.list.AddUnique(fragment);
}

void SaveHiddenPortsOrClear(IKeyValueStore& store)
{
    bool empty = false;
    {
        // This scope must end before SaveHiddenPorts is called: that locks the same mutex, which
        // is not recursive, and would deadlock.
        SHiddenPorts& hidden = HiddenPorts();
        std::lock_guard lock(hidden.mutex);
        empty = hidden.list.IsEmpty();
    }
    if (empty)
        store.RemoveSection(kHiddenPortsSection);
    else
        SaveHiddenPorts(store);
}

void SaveHiddenPorts(IKeyValueStore& store)
{
    SHiddenPorts& hidden = HiddenPorts();
    std::lock_guard lock(hidden.mutex);
    hidden.list.Save(store, kHiddenPortsSection);
}
