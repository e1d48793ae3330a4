/*
 * Matches a device event to its port list entry by device node; without a match the event stays
 * unchanged.
 */
#include "ports/ResolveDeviceEvent.h"

#include "ports/PortLists.h"

bool ResolveDeviceEvent(SDeviceEvent& event)
{
    CPortDetailArray& list = GetPortDetailArray();
    if (event.bArrival)
        RefreshPortList();
    auto entry = list.FindEntry(event.strDeviceNode);
    if (!entry)
        return false;
    event.strPortName = entry->m_strPortName;
    event.strIdentity = entry->m_strIdentity;
    return true;
}
