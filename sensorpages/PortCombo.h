#pragma once
// Port combo boxes filled from the process-wide port list.

#include <string>
#include <vector>

class QComboBox;

// Refreshes the port list, adds its offered ports (FillPortComboItems) and selects the first
// entry that begins with the display name the list gives for strPortName.
void FillPortCombo(QComboBox& combo, const std::string& strPortName, bool bClear);
// Adds, in list order, the display names of the present, not hidden ports of a known kind; with
// bClear the box is emptied first.
void FillPortComboItems(QComboBox& combo, bool bClear);
void FillPortComboItems(QComboBox& combo, const std::vector<std::string>& names, bool bClear);
// Selects the first entry that begins with strDisplayName, ignoring letter case; none (-1) when
// no entry does. Returns the index.
int SelectPortComboEntry(QComboBox& combo, const std::string& strDisplayName);
