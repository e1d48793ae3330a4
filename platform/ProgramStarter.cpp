/*
 * Refuses an empty program name, then leaves the start to QProcess::startDetached, whose result it
 * passes on unchanged.
 */
#include "platform/ProgramStarter.h"

#include <QProcess>

bool CProgramStarter::Start(const QString& strProgram, const QStringList& arguments,
                            const QString& strWorkingDirectory, qint64* pProcessId)
{
    if (strProgram.isEmpty())
        return false;
    return QProcess::startDetached(strProgram, arguments, strWorkingDirectory, pProcessId);
}
