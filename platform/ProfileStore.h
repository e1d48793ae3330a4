#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include <cstddef>
#include <optional>

// The program's per-user settings: one INI file with sections and entries, read and written
// with integer, text and byte-block values. A section may be a path of sub-sections joined
// with a backslash ("AllViewState\Configs\TreeState"), as the settings code names them.
//
// Several stores may be open on the same file in one process: they share one cache, so what
// one writes the others read at once. Everything is written to disk by Flush() and at
// destruction; Flush() reports a folder or file that cannot be written.
// What is wrong with the settings file, found when it is opened: it cannot be read (not a regular
// file, a link to nothing, no permission), it is damaged (unreadable entries take their
// defaults), or it cannot be written (its folder cannot be made or written). Only a regular file is
// ever read or written; anything else is left alone and the settings live in a stand-in file of
// their own until the program ends.
enum class EProfileProblem
{
    None,
    CannotRead,
    Damaged,
    CannotWrite,
};

struct SProfileProblem
{
    EProfileProblem eKind = EProfileProblem::None;
    QString strPath;     // the settings file as the user knows it
    QString strReason;   // the system's words for what is wrong, if any
    QString strCopyPath; // a damaged file: where the file as it was is kept
};

// The lines of a settings file the program can take: blank lines, comments, [sections] and
// entries whose value is a plain text or byte block. Everything else is damage: lines that are not
// UTF-8 or hold a NUL, lines that are none of these kinds, a line continued on the next, and
// values in a typed form ("@Variant(...", "@DateTime(...", "@Rect(...", ...) that the program
// never writes and that would reach a decoder of their own.
struct SSettingsText
{
    QByteArray clean; // the lines that can be taken, each ending in a line end
    int nDamagedLines = 0;
};
SSettingsText CheckSettingsText(const QByteArray& text);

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
    // The first problem with the file since it was opened (None when all is well).
    const SProfileProblem& Problem() const { return m_problem; }

private:
    // The path QSettings may open: the file itself, or none when the file is not one that can be
    // read safely (a FIFO would block the start); the settings then live in a stand-in.
    QString UsablePath(const QString& filePath);
    static QString KeyOf(const QString& section, const QString& entry);
    static QString GroupOf(const QString& sectionPath);
    bool ReportWritable();
    bool SetDamagedFileAside(const QString& filePath);

    SProfileProblem m_problem;
    std::unique_ptr<QTemporaryDir> m_pStandIn;
    mutable QSettings m_settings;
    QString m_strLastError;
};
