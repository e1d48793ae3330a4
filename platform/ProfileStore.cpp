/*
 * Settings live in an INI file behind QSettings, but the file is vetted before QSettings opens it.
 * The constructor asks UsablePath whether the file can be read, then SetDamagedFileAside keeps a
 * copy of a damaged file and leaves only the accepted lines in place; where that fails, a private
 * temporary file is used instead. Later calls turn section and entry into one QSettings key. What
 * went wrong is gathered in m_problem and m_strLastError.
 */
#include "platform/ProfileStore.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

QString CProfileStore::DefaultFilePath()
{
    const QString base =
        CFolders::XdgBaseDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return base + QLatin1Char('/') + QLatin1String(kCompanyKey) + QLatin1Char('/') +
           QLatin1String(kApplicationKey) + QStringLiteral(".conf");
}

CProfileStore::CProfileStore() : CProfileStore(DefaultFilePath()) {}

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool StartsWith(const QByteArray& text, qsizetype at, const char* pszWord)
{
    // mid() stops at the end of the text, so a word that would run past it compares unequal.
    return text.mid(at, static_cast<qsizetype>(std::strlen(pszWord))) == pszWord;
}

// One escape sequence of a value from at (the backslash): whether it stands for '@', and where the
// text goes on after it.
bool EscapeIsAt(const QByteArray& value, qsizetype& at)
{
    ++at; // the backslash
    if (at >= value.size())
        return false;
    const char c = value[at];
    if (c == 'x' || c == 'X')
    {
        // Hex digits are taken as long as they last: \x40 gives 0x40 and is '@', \x401 gives 0x401
        // and is not. The cap at 0x10000 keeps a long run of digits from overflowing and wrapping
        // round to 0x40.
        unsigned long long u = 0;
        ++at;
        while (at < value.size() && std::isxdigit(static_cast<unsigned char>(value[at])))
        {
            u = std::min<unsigned long long>(
                u * 16 + static_cast<unsigned>(QByteArray(1, value[at]).toUInt(nullptr, 16)), 0x10000);
            ++at;
        }
        return u == 0x40;
    }
    if (c >= '0' && c <= '7')
    {
        // The octal form works alike: \100 runs through 1, 8 and 64, which is '@'.
        unsigned u = 0;
        while (at < value.size() && value[at] >= '0' && value[at] <= '7')
        {
            u = std::min(u * 8 + static_cast<unsigned>(value[at] - '0'), 0x10000u);
            ++at;
        }
        return u == 0100;
    }
    // Other escapes are one character long. An escaped quote is stepped over here, so it does not
    // end a quoted part in IsPlainValue.
    ++at;
    return c == '@';
}

// Whether a value can be taken: every element of it (elements are separated by commas outside
// quotes) that begins with '@' is a byte block, a text in its raw form or a doubled '@'.
bool IsPlainValue(const QByteArray& value)
{
    // QSettings turns other '@' forms, such as @Rect(...) or @Variant(...), into typed values
    // instead of text. In "a, @Rect(1 2 3 4)" the comma sets bElementEmpty, the blank leaves it
    // set and the '@' gets the value refused. In "a@b" the 'a' has cleared it, so the '@' is plain
    // text.
    bool bQuoted = false;
    bool bElementEmpty = true;
    for (qsizetype at = 0; at < value.size();)
    {
        const char c = value[at];
        if (c == '"')
        {
            // A quote leaves bElementEmpty as it is, so an '@' right behind an opening quote is
            // checked too.
            bQuoted = !bQuoted;
            ++at;
        }
        else if (!bQuoted && c == ',')
        {
            bElementEmpty = true;
            ++at;
        }
        else if (bElementEmpty && !bQuoted && IsBlank(c))
            ++at;
        else if (c == '\\')
        {
            // EscapeIsAt has to stand first in the test: it also moves at past the escape, and if
            // it were skipped the loop would not advance.
            if (EscapeIsAt(value, at) && bElementEmpty)
                return false;
            bElementEmpty = false;
        }
        else if (c == '@' && bElementEmpty)
        {
            if (!StartsWith(value, at, "@@") && !StartsWith(value, at, "@ByteArray(") &&
                !StartsWith(value, at, "@String("))
                return false;
            at += 2;
            bElementEmpty = false;
        }
        else
        {
            bElementEmpty = false;
            ++at;
        }
    }
    return true;
}

bool IsUtf8(const QByteArray& line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy, and the conversion to QString does the decoding; without this
    // otherwise unused text hasError() would have nothing to report.
    [[maybe_unused]] const QString text = decoder.decode(line);
    return !decoder.hasError();
}

bool IsAcceptedLine(const QByteArray& line)
{
    if (line.contains('\0') || !IsUtf8(line))
        return false;
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return true;
    // A ';' starts a comment anywhere in a line: a section or a key cut by one is no longer whole.
    if (trimmed.startsWith('['))
        return trimmed.endsWith(']') && !trimmed.contains(';');
    const qsizetype uEqual = line.indexOf('=');
    // "=5" has its '=' at 0 and a line without one gives -1; both lack a key or a value and are
    // refused. The first '=' divides the line, so "key=a=b" has the value "a=b".
    if (uEqual <= 0 || line.left(uEqual).trimmed().isEmpty() || line.left(uEqual).contains(';') ||
        line.left(uEqual).contains('"'))
        return false;
    const QByteArray value = line.mid(uEqual + 1);
    // A line ending in an odd number of backslashes goes on in the next.
    qsizetype nBackslashes = 0;
    for (qsizetype i = value.size() - 1; i >= 0 && value[i] == '\\'; --i)
        ++nBackslashes;
    // A value ending in one backslash is refused, as it would swallow the next line; one ending in
    // two holds an escaped backslash and passes.
    return nBackslashes % 2 == 0 && IsPlainValue(value);
}

// A name beside the file that is not taken yet: TQ7.conf.damaged, TQ7.conf.damaged-2, ...
QString DamagedCopyPath(const QString& filePath)
{
    const QString base = filePath + QStringLiteral(".damaged");
    if (!QFileInfo::exists(base))
        return base;
    // Tries -2 to -999; if all are taken, the empty result tells the caller that no copy can be
    // made.
    for (int i = 2; i < 1000; ++i)
        if (const QString path = base + QStringLiteral("-%1").arg(i); !QFileInfo::exists(path))
            return path;
    return {};
}

// The files the settings are read from are small; anything far beyond is not a settings file.
constexpr qint64 kMostSettingsBytes = 64ll << 20;
} // namespace

SSettingsText CheckSettingsText(const QByteArray& text)
{
    SSettingsText out;
    qsizetype from = 0;
    while (from < text.size())
    {
        // Either line-end character ends a line. In "a=1\r\n" the '\r' at 3 ends the first line
        // and the '\n' at 4 makes an empty one, which is accepted but not added: clean is "a=1\n"
        // and no damage is counted.
        qsizetype to = from;
        while (to < text.size() && text[to] != '\n' && text[to] != '\r')
            ++to;
        const QByteArray line = text.mid(from, to - from);
        if (IsAcceptedLine(line))
        {
            if (!line.trimmed().isEmpty())
                out.clean += line + '\n';
        }
        else
            ++out.nDamagedLines;
        from = to + 1;
    }
    return out;
}

// A damaged settings file is kept beside as it was, and the file the settings are read from holds
// only the lines that can be taken. False when that cannot be done; the settings then come from
// the stand-in, filled with those lines.
bool CProfileStore::SetDamagedFileAside(const QString& filePath)
{
    QFile file(filePath);
    // A file that is missing or cannot be opened is not damaged; true keeps its path in use.
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return true;
    const bool bTooLarge = file.size() > kMostSettingsBytes;
    const QByteArray raw = bTooLarge ? QByteArray() : file.readAll();
    file.close();
    // A file over the limit is not read: it counts as one damaged line with no text to keep, which
    // sends it through the same steps as other damage.
    const SSettingsText checked = bTooLarge ? SSettingsText{QByteArray(), 1} : CheckSettingsText(raw);
    if (checked.nDamagedLines == 0)
        return true;
    // Replaces a CannotWrite that UsablePath may have noted, so the constructor reports the
    // damage.
    m_problem.eKind = EProfileProblem::Damaged;
    m_problem.strPath = filePath;
    const QString copy = DamagedCopyPath(filePath);
    bool bKept = false;
    if (!copy.isEmpty())
    {
        // The rename keeps the large file without reading it and frees its path for the new, empty
        // one.
        if (bTooLarge)
            bKept = QFile::rename(filePath, copy);
        else
        {
            // With NewOnly the open fails if the name was taken since DamagedCopyPath looked, so
            // an existing file is not overwritten.
            QFile out(copy);
            bKept = out.open(QIODevice::WriteOnly | QIODevice::NewOnly) && out.write(raw) == raw.size() &&
                    out.flush();
        }
    }
    if (bKept)
    {
        m_problem.strCopyPath = copy;
        // QSaveFile writes beside the target and replaces it in commit(), so a failure halfway
        // leaves the path as it was.
        QSaveFile clean(filePath);
        if (clean.open(QIODevice::WriteOnly) && clean.write(checked.clean) == checked.clean.size() &&
            clean.commit())
            return true;
    }
    // Nothing of the user's is overwritten when no copy could be made.
    m_pStandIn = std::make_unique<QTemporaryDir>();
    QFile standIn(m_pStandIn->filePath(QStringLiteral("TQ7.conf")));
    if (standIn.open(QIODevice::WriteOnly))
        standIn.write(checked.clean);
    m_problem.strReason = QStringLiteral("a copy of it could not be kept; it is left as it is");
    return false;
}

namespace
{
QString SystemText(int iError)
{
    return QString::fromLocal8Bit(std::strerror(iError));
}

// Why the file's folder cannot take the file: the nearest existing folder above it must be a
// folder this user may write in. Empty when it can.
QString FolderProblem(const QString& filePath)
{
    QString folder = QFileInfo(filePath).absolutePath();
    // For /a/b/c/x.conf with just /a present, stat fails for /a/b/c and /a/b, and /a decides.
    // Making an entry there takes both write and search permission, hence W_OK and X_OK.
    while (!folder.isEmpty())
    {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        {
            if (!S_ISDIR(st.st_mode))
                return QStringLiteral("%1 is not a folder").arg(folder);
            if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
                return QStringLiteral("%1: %2").arg(folder, SystemText(errno));
            return {};
        }
        // ENOTDIR means that a file stands higher up in the path; climbing on reaches it, and the
        // S_ISDIR test then names it.
        if (errno != ENOENT && errno != ENOTDIR)
            return QStringLiteral("%1: %2").arg(folder, SystemText(errno));
        const QString parent = QFileInfo(folder).path();
        // The parent of the root is the root itself, so the climb has to end here.
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}
} // namespace

// Empty means that the settings cannot be read from this file. A file that is readable but not
// writable keeps its path, with CannotWrite noted. The folder matters even for a writable file,
// because QSettings puts a lock file beside it when saving.
QString CProfileStore::UsablePath(const QString& filePath)
{
    m_problem.strPath = filePath;
    const QByteArray name = QFile::encodeName(filePath);
    struct stat st
    {
    };
    // lstat looks at a link itself, so a link to nothing is not mistaken for a missing file.
    if (::lstat(name.constData(), &st) != 0)
    {
        // No file yet is no problem in itself; what counts then is whether one could be made.
        if (errno != ENOENT && errno != ENOTDIR)
            m_problem = {EProfileProblem::CannotRead, filePath, SystemText(errno), QString()};
        else if (const QString why = FolderProblem(filePath); !why.isEmpty())
            m_problem = {EProfileProblem::CannotWrite, filePath, why, QString()};
        return m_problem.eKind == EProfileProblem::CannotRead ? QString() : filePath;
    }
    // For a link, the stat in this condition overwrites st with the target's data. The type tests
    // that follow rely on that, so this one has to stay first.
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0)
        m_problem = {EProfileProblem::CannotRead, filePath, QStringLiteral("a link to nothing"), QString()};
    else if (S_ISDIR(st.st_mode))
        m_problem = {EProfileProblem::CannotRead, filePath, QStringLiteral("a folder, not a file"),
                     QString()};
    else if (!S_ISREG(st.st_mode))
        m_problem = {EProfileProblem::CannotRead, filePath, QStringLiteral("not a regular file"), QString()};
    else if (::access(name.constData(), R_OK) != 0)
        m_problem = {EProfileProblem::CannotRead, filePath, SystemText(errno), QString()};
    else if (::access(name.constData(), W_OK) != 0)
        m_problem = {EProfileProblem::CannotWrite, filePath, SystemText(errno), QString()};
    else if (const QString why = FolderProblem(filePath); !why.isEmpty())
        m_problem = {EProfileProblem::CannotWrite, filePath, why, QString()};
    return m_problem.eKind == EProfileProblem::CannotRead ? QString() : filePath;
}

CProfileStore::CProfileStore(const QString& filePath)
    : m_settings(
          [&]
          {
              // Runs while m_settings is being built and fills m_problem and m_pStandIn. Both must
              // be declared ahead of m_settings in the class, or their own initialisation would
              // come later and wipe the results.
              const QString usable = UsablePath(filePath);
              if (!usable.isEmpty() && !SetDamagedFileAside(usable))
                  return m_pStandIn->filePath(QStringLiteral("TQ7.conf"));
              if (!usable.isEmpty())
                  return usable;
              // The settings of this run live in a private stand-in that nobody else reads.
              m_pStandIn = std::make_unique<QTemporaryDir>();
              return m_pStandIn->filePath(QStringLiteral("TQ7.conf"));
          }(),
          QSettings::IniFormat)
{
    // Problems found before opening go first, and QSettings' own verdict is asked after them.
    // CannotWrite comes last, since the stored values could still be read.
    if (m_problem.eKind == EProfileProblem::CannotRead)
        m_strLastError = QStringLiteral("The settings file %1 cannot be read (%2); the defaults are used.")
                             .arg(filePath, m_problem.strReason);
    else if (m_problem.eKind == EProfileProblem::Damaged)
        m_strLastError =
            QStringLiteral("The settings file %1 is damaged; unreadable entries take their defaults.")
                .arg(filePath);
    else if (m_settings.status() == QSettings::FormatError)
    {
        m_problem = {EProfileProblem::Damaged, filePath, QString(), QString()};
        m_strLastError =
            QStringLiteral("The settings file %1 is damaged; unreadable entries take their defaults.")
                .arg(filePath);
    }
    else if (m_problem.eKind == EProfileProblem::CannotWrite)
        m_strLastError =
            QStringLiteral("The settings file %1 cannot be written (%2).").arg(filePath, m_problem.strReason);
}

CProfileStore::~CProfileStore()
{
    m_settings.sync();
}

QString CProfileStore::FilePath() const
{
    return m_settings.fileName();
}

// The settings code joins sub-sections with a backslash; inside the file they are groups.
QString CProfileStore::GroupOf(const QString& sectionPath)
{
    QString group = sectionPath;
    // "\A\B\" becomes "/A/B/" and then "A/B". A path of separators alone ends up empty, which
    // stands for the top level.
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    return group;
}

QString CProfileStore::KeyOf(const QString& section, const QString& entry)
{
    // Without a section the entry is the whole key; joined, it would begin with a slash.
    const QString group = GroupOf(section);
    return group.isEmpty() ? entry : group + QLatin1Char('/') + entry;
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int nDefault) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    if (!value.isValid())
        return nDefault;
    bool ok = false;
    // Values read from the file are text: " 12 " gives 12, while "12a" and "3000000000", too large
    // for an int, give the default.
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : nDefault;
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry,
                                        const QString& strDefault) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    if (!value.isValid())
        return strDefault;
    // A stored list (a text with commas written by hand) reads back as one text.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::optional<QByteArray> CProfileStore::GetProfileBinary(const QString& section, const QString& entry) const
{
    const QVariant value = m_settings.value(KeyOf(section, entry));
    // The type decides, not the content: a plain text is not taken as bytes, and a missing entry
    // gives an invalid variant that ends here as well.
    if (value.userType() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool CProfileStore::GetProfileBinary(const QString& section, const QString& entry, void* pData,
                                     std::size_t nLength) const
{
    const std::optional<QByteArray> data = GetProfileBinary(section, entry);
    // The length has to match exactly: 12 stored bytes asked for as 16 give false, and pData stays
    // untouched.
    if (!data || pData == nullptr || static_cast<std::size_t>(data->size()) != nLength)
        return false;
    std::memcpy(pData, data->constData(), nLength);
    return true;
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int nValue)
{
    m_settings.setValue(KeyOf(section, entry), nValue);
    // setValue changes the settings in memory; true says that the file can be written, not that it
    // has been. Flush forces the write.
    return ReportWritable();
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& strValue)
{
    m_settings.setValue(KeyOf(section, entry), strValue);
    return ReportWritable();
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const void* pData,
                                       std::size_t nLength)
{
    // Null is accepted with length 0, which stores an empty block.
    if (pData == nullptr && nLength != 0)
        return false;
    return WriteProfileBinary(section, entry,
                              QByteArray(static_cast<const char*>(pData), static_cast<qsizetype>(nLength)));
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data)
{
    m_settings.setValue(KeyOf(section, entry), data);
    return ReportWritable();
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) const
{
    return m_settings.contains(KeyOf(section, entry));
}

QStringList CProfileStore::EntryNames(const QString& section) const
{
    // beginGroup changes the state of m_settings even in this const method; without the matching
    // endGroup, later keys would be looked up below this section. childKeys leaves out the entries
    // of sub-sections.
    m_settings.beginGroup(GroupOf(section));
    const QStringList names = m_settings.childKeys();
    m_settings.endGroup();
    return names;
}

bool CProfileStore::DeleteEntry(const QString& section, const QString& entry)
{
    m_settings.remove(KeyOf(section, entry));
    return ReportWritable();
}

bool CProfileStore::DeleteKeyTree(const QString& sectionPath)
{
    const QString group = GroupOf(sectionPath);
    // An empty group means the whole file, so every setting goes.
    if (group.isEmpty())
        m_settings.clear();
    else
        m_settings.remove(group);
    // Unlike DeleteEntry, this writes to disk at once, and the result tells whether that worked.
    return Flush();
}

bool CProfileStore::Flush()
{
    m_settings.sync();
    // A damaged file was already reported when it was opened; its readable entries and all new
    // ones are written back, so only a failed write counts here.
    if (m_settings.status() != QSettings::AccessError)
        return true;
    m_strLastError = QStringLiteral("The settings file %1 cannot be written.").arg(FilePath());
    // An earlier problem is kept, so a file noted as damaged stays so after a failed write; just
    // the error text changes.
    if (m_problem.eKind == EProfileProblem::None)
        m_problem = {EProfileProblem::CannotWrite, FilePath(), QString(), QString()};
    return false;
}

QString CProfileStore::LastErrorText() const
{
    return m_strLastError;
}

bool CProfileStore::ReportWritable()
{
    // False does not take the change back: it stays in memory, and later reads of this object see
    // it.
    if (m_settings.isWritable())
        return true;
    m_strLastError = QStringLiteral("The settings file %1 cannot be written.").arg(FilePath());
    return false;
}
