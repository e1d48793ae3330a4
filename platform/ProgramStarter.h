#pragma once

#include <QString>
#include <QStringList>

// Starts another program detached from this one, with its arguments passed as they are: no
// shell sees them, so blanks, quotes or ';' in a file name stay part of that name.
class CProgramStarter
{
public:
    // false when the program cannot be started (missing, not executable).
    static bool Start(const QString& strProgram, const QStringList& arguments = QStringList(),
                      const QString& strWorkingDirectory = QString(), qint64* pProcessId = nullptr);
};
