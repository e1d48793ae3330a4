/*
 * Registers the one application object in a global pointer and trims the version text for the
 * settings.
 */
#include "frame/FrameApplication.h"

namespace
{

IFrameApplication* g_pApplication = nullptr;

} // namespace

QString ProgramVersion::ForProfile()
{
    const QString strVersion = QString::fromLatin1(kNumber);
    qsizetype nRun = 0;
    // "3.03" stays whole; "3.03b" would give "3.03".
    while (nRun < strVersion.size() && QStringLiteral(".0123456789").contains(strVersion.at(nRun)))
        ++nRun;
    return strVersion.left(nRun);
}

IFrameApplication* IFrameApplication::Instance()
{
    return g_pApplication;
}

IFrameApplication::IFrameApplication()
{
    g_pApplication = this;
}

IFrameApplication::~IFrameApplication()
{
    // Only the registered object clears the pointer, so a later one stays registered.
    if (g_pApplication == this)
        g_pApplication = nullptr;
}
