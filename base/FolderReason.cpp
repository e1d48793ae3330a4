/*
 * Sorts errno values into a few reasons and turns a reason into text. FolderReasonText relies on
 * FolderReasonOf, so a new kind needs a case in both switches.
 */
#include "base/FolderReason.h"

#include "base/LangStrings.h"

#include <cerrno>
#include <cstring>

namespace
{
constexpr int IDS_REASON_READ_ONLY = 5974;
constexpr int IDS_REASON_NO_PERMISSION = 5975;
constexpr int IDS_REASON_NO_SPACE = 5976;
constexpr int IDS_REASON_FILE_IN_THE_WAY = 5977;
} // namespace

EFolderReason FolderReasonOf(int iErrno)
{
    switch (iErrno)
    {
    case EROFS:
        return EFolderReason::ReadOnly;
    case EACCES:
    case EPERM:
        return EFolderReason::NoPermission;
    case ENOSPC:
    case EDQUOT:
        return EFolderReason::NoSpace;
    // mkdir's EEXIST reaches the user only when what exists is no folder.
    case EEXIST:
    case ENOTDIR:
        return EFolderReason::FileInTheWay;
    default:
        return EFolderReason::Other;
    }
}

// EDQUOT, for example, becomes NoSpace and then id 5976, to which LoadLangString adds the language
// offset: 6976 in English.
QString FolderReasonText(int iErrno)
{
    switch (FolderReasonOf(iErrno))
    {
    case EFolderReason::ReadOnly:
        return LoadLangString(IDS_REASON_READ_ONLY);
    case EFolderReason::NoPermission:
        return LoadLangString(IDS_REASON_NO_PERMISSION);
    case EFolderReason::NoSpace:
        return LoadLangString(IDS_REASON_NO_SPACE);
    case EFolderReason::FileInTheWay:
        return LoadLangString(IDS_REASON_FILE_IN_THE_WAY);
    case EFolderReason::Other:
        break;
    }
    // Only Other gets here. strerror returns bytes in the locale's encoding, so they are not read
    // as UTF-8.
    return QString::fromLocal8Bit(std::strerror(iErrno));
}
