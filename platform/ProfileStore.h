#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

// The program's per-user settings: one INI file with sections and entries, read and written
// with integer, text and byte-block values. A section may be a path of sub-sections joined
// with a backslash ("AllViewState\Configs\TreeState"), as the settings code names them.
//
// Several stores may be open on the same file in one process: they share one cache, so what
// one writes the others read at once. Everything is written to disk by Flush() and at
// destruction; Flush() reports a folder or file that cannot be written.
class CProfileStore
{
public:
    // The company and program keys under which every setting lives.
    static constexpr const char* kCompanyKey = "Tervik Omnidat GmbH";
    static constexpr const char* kApplicationKey = "TQ7";

    // $XDG_CONFIG_HOME/Tervik Omnidat GmbH/TQ7.conf ($HOME/.config when the variable is unset
    // or not absolute). Evaluated on each call, so a changed environment takes effect.
    static QString DefaultFilePath();

    CProfileStore();
    explicit CProfileStore(const QString& filePath);
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    QString FilePath() const;

    // Missing entries, and entries that do not hold a number, give the default.
    int GetProfileInt(const QString& section, const QString& entry, int nDefault) const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& strDefault = QString()) const;
    // The stored byte block, or nothing when the entry is missing or holds no byte block.
    std::optional<QByteArray> GetProfileBinary(const QString& section, const QString& entry) const;
    // Fills exactly nLength bytes at pData; false, leaving pData untouched, when the entry is
    // missing or its stored length differs (a record of another size is never taken).
    bool GetProfileBinary(const QString& section, const QString& entry, void* pData,
                          std::size_t nLength) const;

    bool WriteProfileInt(const QString& section, const QString& entry, int nValue);
    bool WriteProfileString(const QString& section, const QString& entry, const QString& strValue);
    bool WriteProfileBinary(const QString& section, const QString& entry, const void* pData,
                            std::size_t nLength);
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data);

    bool HasEntry(const QString& section, const QString& entry) const;
    // Names of the entries of one section (not of its sub-sections).
    QStringList EntryNames(const QString& section) const;
    // Deletes one entry.
    bool DeleteEntry(const QString& section, const QString& entry);
    // Deletes a section with every sub-section and entry below it; an empty path deletes the
    // whole profile. A missing section counts as deleted. The change is written to disk at once;
    // false as Flush() when that fails.
    bool DeleteKeyTree(const QString& sectionPath = QString());

    // Writes pending changes to disk; false (with LastErrorText) when the file cannot be written.
    // A damaged file is noted in LastErrorText when opened; its unreadable lines are dropped at
    // the next write.
    bool Flush();
    QString LastErrorText() const;

private:
    static QString KeyOf(const QString& section, const QString& entry);
    static QString GroupOf(const QString& sectionPath);
    bool ReportWritable();

    mutable QSettings m_settings;
    QString m_strLastError;
};
