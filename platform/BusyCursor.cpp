/*
 * Counts nested requests, so that only the steps from 0 to 1 and from 1 to 0 touch Qt's override
 * cursor, and only where a GUI application exists.
 */
#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace
{

int g_nBusyCount = 0;

bool HasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void CBusyCursor::Begin()
{
    if (g_nBusyCount++ == 0 && HasGuiApplication())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CBusyCursor::End()
{
    if (g_nBusyCount == 0)
        return;
    if (--g_nBusyCount == 0 && HasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

int CBusyCursor::Count()
{
    return g_nBusyCount;
}
