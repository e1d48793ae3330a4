#pragma once

#include "output/DocumentationSettings.h"

#include <QString>

#include <cstdint>
#include <functional>

// The names of a measurement's output files: folder, prefix, the local time of the measurement's
// start and a four-digit index raised until no file of that name exists, so an automatic save never
// overwrites an earlier one unless a constant name was chosen.
class COutputFileNames
{
public:
    using FileExistsFn = std::function<bool(const QString&)>;

    explicit COutputFileNames(FileExistsFn fnExists = {});

    // "YYYYMMDDhhmmss" and the index in four digits (more for 10000 and above), local time.
    static QString Stamp(int64_t tStamp, int iIndex);

    // Mode 0: takes tNow as the stamp and builds all names; mode 1: only the diagram name with the
    // stamp held. Other modes do nothing.
    void Prepare(int iMode, const CDocumentationSettings& settings, int64_t tNow);

    int64_t TimeStamp() const { return m_tStamp; }
    // Without extension.
    const QString& MeasuredValuesBaseName() const { return m_strMwBase; }
    const QString& MeasuredValuesFileName() const { return m_strMwFile; }
    const QString& IoNioBaseName() const { return m_strIoNioBase; }
    const QString& IoNioFileName() const { return m_strIoNioFile; }
    // With ".bmp".
    const QString& DiagramFileName() const { return m_strDiagramFile; }

private:
    QString FirstFreeName(const QString& strBase, const QString& strExtension) const;

    FileExistsFn m_fnExists;
    int64_t m_tStamp = 0;
    QString m_strMwBase;
    QString m_strMwFile;
    QString m_strIoNioBase;
    QString m_strIoNioFile;
    QString m_strDiagramFile;
};
