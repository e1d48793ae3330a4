#pragma once

#include <QString>

// Why a folder cannot be made or written, in the words the user reads. The kinds the program
// names have texts of their own in the program's language; any other failure keeps the system's
// words.
enum class EFolderReason
{
    ReadOnly,     // a read-only file system
    NoPermission, // the user may not write there
    NoSpace,      // the disk or the user's quota is full
    FileInTheWay, // a file stands where the folder, or a folder on its way, should be
    Other,
};

// The kind of a failed mkdir, access or write by its errno.
EFolderReason FolderReasonOf(int iErrno);

// The reason in the current language; the system's text only for a kind the program does not name.
QString FolderReasonText(int iErrno);
