/*
 * Builds the file names for a measurement's outputs from the folders and prefixes in the settings.
 * Prepare with mode 0 must come first, since it sets the time stamp that a later mode 1 call uses
 * again for the diagram. FirstFreeName then tries Stamp with rising indexes against the existence
 * check.
 */
#include "output/OutputFileNames.h"

#include <QFileInfo>

#include <cstdio>
#include <ctime>

COutputFileNames::COutputFileNames(FileExistsFn fnExists) : m_fnExists(std::move(fnExists))
{
    if (!m_fnExists)
        m_fnExists = [](const QString& strPath) { return QFileInfo::exists(strPath); };
}

QString COutputFileNames::Stamp(int64_t tStamp, int iIndex)
{
    const std::time_t t = static_cast<std::time_t>(tStamp);
    std::tm tmLocal{};
    if (localtime_r(&t, &tmLocal) == nullptr)
        tmLocal = std::tm{};
    char szStamp[64];
    // The fields are padded with blanks, which the loop below turns into zeros: 5 March 2024,
    // 07:08:09 with index 3 ends as 202403050708090003.
    std::snprintf(szStamp, sizeof(szStamp), "%4d%2d%2d%2d%2d%2d%4d", tmLocal.tm_year + 1900,
                  tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min, tmLocal.tm_sec,
                  iIndex);
    for (char* p = szStamp; *p != '\0'; ++p)
        if (*p == ' ')
            *p = '0';
    return QLatin1String(szStamp);
}

QString COutputFileNames::FirstFreeName(const QString& strBase, const QString& strExtension) const
{
    int iIndex = 0;
    QString strName = strBase + Stamp(m_tStamp, iIndex);
    // The extension takes part in the check but not in the result. The name is only found free,
    // not reserved; the file is not created here.
    while (m_fnExists(strName + strExtension))
        strName = strBase + Stamp(m_tStamp, ++iIndex);
    return strName;
}

void COutputFileNames::Prepare(int iMode, const CDocumentationSettings& settings, int64_t tNow)
{
    if (iMode != 0 && iMode != 1)
        return;
    const SDocumentationPaths& paths = settings.Paths();
    if (iMode == 0)
    {
        m_tStamp = tNow;
        m_strMwBase = paths.strMwTargetDirectory + QLatin1Char('/') + paths.strMwPrefix;
        m_strMwFile = FirstFreeName(m_strMwBase, QStringLiteral(".csv"));
        m_strIoNioBase = paths.strIoNioTargetDirectory + QLatin1Char('/') + paths.strIoNioPrefix;
        m_strIoNioFile = FirstFreeName(m_strIoNioBase, QStringLiteral(".csv"));
    }
    const QString strDiagramBase = paths.strDmTargetDirectory + QLatin1Char('/') + paths.strDmPrefix;
    if (settings.DiagramStorage() == EAutoStorageDiagram::AutoIndexed)
        m_strDiagramFile = FirstFreeName(strDiagramBase, QStringLiteral(".bmp")) + QStringLiteral(".bmp");
    else
        m_strDiagramFile = strDiagramBase + QStringLiteral(".bmp");
}
