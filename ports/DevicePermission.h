#pragma once
// A device node the user may not open: on Linux the usual cause is that the user is not yet a
// member of the group that owns the node (dialout for serial lines, plugdev or a vendor rule for
// USB devices). Telling the group lets the user fix it instead of looking for another program
// that holds the port.

#include <string>

// The system refused the open for lack of rights (EACCES, EPERM).
bool IsPermissionRefusal(int nErrno);

// The name of the group that owns the node; its number when the group has no name; empty when
// the node cannot be examined.
std::string DeviceGroupName(const std::string& strNode);

// One line for the port log: the node, its group and what the user must do.
std::string DescribePermissionRefusal(const std::string& strNode);
// Writes that line to the port log once per node (a search or a re-open tries the node many times).
void LogPermissionRefusal(const std::string& strNode);
