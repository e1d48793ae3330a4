#pragma once

#include <QString>

#include <string>

// The text of a port library failure (CPort::GetErrorStringId) in the current language. A
// permission refusal names the device node and the group the user must join; the other failures
// keep the library's own texts.
QString FormatPortErrorText(int iStringId, const std::string& strDeviceNode);
