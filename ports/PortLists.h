#pragma once

#include "ports/KeyValueStore.h"
#include "ports/PortDetailArray.h"
#include "ports/PortEnumerator.h"
#include "ports/StringHistory.h"

#include <string>

// The process-wide port lists: built on first use, destroyed at exit. Every function may be called
// from the user-interface thread and from device-event threads.

// The list of the ports found on this machine.
CPortDetailArray& GetPortDetailArray();
// A second list of the same kind, which nothing fills in this program.
CPortDetailArray& GetListedPortArray();
// How the port list is filled (scan source, roots, alias table store, factories, other sources).
CPortEnumerator& GetPortEnumerator();

// Serial ports, HID devices and bulk devices, in this order. The list is not emptied first: found
// entries are marked present, entries of devices that have gone stay in the list.
void RefreshPortList();
// RefreshPortList when the list does not know the name.
void EnsurePortListed(const std::string& name);
// On arrival the name is listed first; then the entry's present flag follows.
void MarkPortPresent(const std::string& name, bool present);
// The visible name of entry index of the second list (always empty: nothing fills it).
std::string GetPortNameByIndex(int index);
// The display names offered to the user: present entries of a non-zero kind that are not hidden.
std::vector<std::string> GetOfferedPortNames();

// Hidden ports: the index of the first fragment of the hidden-port list that occurs in the name
// (case-sensitive), or -1. The list is empty unless something fills it.
int IsHiddenPort(const std::string& name);
// Adds a fragment of port names to hide (nothing in the program calls it).
void AddHiddenPort(const std::string& fragment);
// Writes the hidden-port list to section "HidePorts", or deletes the section when it is empty.
void SaveHiddenPortsOrClear(IKeyValueStore& store);
void SaveHiddenPorts(IKeyValueStore& store);
