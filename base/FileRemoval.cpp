/*
 * Deletes a file with the POSIX call unlink and reports failure in a warning box.
 */
#include "base/FileRemoval.h"

#include "platform/MessageBoxService.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

void RemoveFileOrWarn(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    // errno counts only after a failed unlink, hence the order of the tests.
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return;
    CMessageBoxService::Show(nullptr, QStringLiteral("File %1 cannot be removed\n").arg(strPath, 20),
                             EBoxButtons::Ok, EBoxIcon::Warning);
}
