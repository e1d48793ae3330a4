#pragma once

#include <QString>

// Deletes a file; a file that is already gone is fine, any other failure is shown to the user
// ("File ... cannot be removed") and the caller carries on.
void RemoveFileOrWarn(const QString& strPath);
