// The settings file: any bytes are split into lines the program takes and damage; what is taken is
// taken again unchanged, holds no value that would reach Qt's own value decoder, and reads back
// through the program's settings store. The whole file goes through the store as well, which keeps a
// damaged one beside.

#include "platform/ProfileStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace
{
QTemporaryDir* g_pDir = nullptr;
unsigned g_nFile = 0;

void Fail(const char* pszWhat)
{
    std::fprintf(stderr, "%s\n", pszWhat);
    std::abort();
}

// Reads every entry of every section the text names, as the program would.
void ReadAll(const CProfileStore& store, const QByteArray& clean)
{
    QStringList sections{QString()};
    for (const QByteArray& line : clean.split('\n'))
        if (line.startsWith('[') && line.endsWith(']'))
            sections << QString::fromUtf8(line.mid(1, line.size() - 2));
    for (const QString& section : sections)
        for (const QString& entry : store.EntryNames(section))
        {
            store.GetProfileString(section, entry);
            store.GetProfileInt(section, entry, 0);
            store.GetProfileBinary(section, entry);
        }
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pppArgv)
{
    static QCoreApplication application(*pArgc, *pppArgv);
    // Files in memory where the system has such a folder: the store writes its files safely (with a
    // sync to the disk), which would otherwise take most of the time.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tq7-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tq7-fuzz-XXXXXX"));
    g_pDir = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray text(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
    const SSettingsText checked = CheckSettingsText(text);
    const SSettingsText again = CheckSettingsText(checked.clean);
    if (again.nDamagedLines != 0 || again.clean != checked.clean)
        Fail("the lines taken are not taken again as they are");
    if (checked.clean.size() > text.size() + 1)
        Fail("the lines taken are more than the file");

    const QString folder = g_pDir->filePath(QString::number(++g_nFile));
    QDir().mkpath(folder);
    const QString clean = folder + QStringLiteral("/clean.conf");
    if (Write(clean, checked.clean))
    {
        const CProfileStore store(clean);
        if (store.Problem().eKind == EProfileProblem::Damaged)
            Fail("the lines taken make a damaged file");
        ReadAll(store, checked.clean);
    }
    const QString raw = folder + QStringLiteral("/raw.conf");
    if (Write(raw, text))
    {
        const CProfileStore store(raw);
        if ((store.Problem().eKind == EProfileProblem::Damaged) != (checked.nDamagedLines > 0))
            Fail("a damaged file is not reported as damaged, or a sound one is");
        ReadAll(store, checked.clean);
    }
    QDir(folder).removeRecursively();
    return 0;
}
