#pragma once

#include <QString>

// The user's folders on this desktop, from the XDG base and user directories:
//   local application data  $XDG_DATA_HOME (~/.local/share)
//   documents               the XDG documents folder (~/Documents)
//   temporary files         $TMPDIR, else /tmp
// and the maker folder "Tervik" below the local application data, which holds the sensor logs
// and the print logo.
class CFolders
{
public:
    static constexpr const char* kMakerFolderName = "Tervik";

    // The folder an XDG base-directory variable names, or the fallback when the variable is unset,
    // empty or not an absolute path (the XDG rules say such a value is to be ignored).
    static QString XdgBaseDir(const char* pszVariable, const QString& strFallback);

    // Empty when the desktop cannot name the folder. Nothing is created.
    static QString LocalAppDataDir();
    static QString DocumentsDir();
    static QString TempDir();
    static QString MakerDir();
    // Folder of the running program file; empty when it cannot be found.
    static QString AppDir();

    enum class EMakeDir
    {
        Created,       // the folder did not exist and was made
        Exists,        // a folder of that name was already there
        MissingParent, // a folder on the way does not exist
        NotWritable,   // the folder above may not be written: no permission, read-only file system
        Failed         // anything else: full disk, a file of that name, ...
    };
    // Makes one folder level (mode 0700 as the XDG rules ask for user data).
    static EMakeDir MakeDir(const QString& path);
    // Makes the folder and every missing folder on the way; true when it exists afterwards.
    static bool MakePath(const QString& path);
};
