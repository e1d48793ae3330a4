#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

// Automatic storage of measured values and OK/not-OK results.
enum class EAutoStorage : int32_t
{
    None = 0,       // DOCU_AUTO_STORAGE_NONE
    OneFile = 1,    // DOCU_AUTO_STORAGE_ONE_FILE: every measurement appended to one file
    AutoIndexed = 2 // DOCU_AUTO_STORAGE_AUTO_INDEXED: each measurement in a file of its own index
};

// Automatic storage of diagram pictures.
enum class EAutoStorageDiagram : int32_t
{
    None = 0,         // DOCU_AUTO_STORAGE_DM_NONE
    AutoIndexed = 1,  // DOCU_AUTO_STORAGE_DM_AUTO_INDEXED
    ConstFileName = 2 // DOCU_AUTO_STORAGE_DM_CONST_FILE_NAME
};

// The documentation settings record (DocumentationStruct) as the program uses it. It is kept in the
// profile as 60 little-endian bytes; Pack/Unpack convert, offsets as stored.
struct SDocumentationRecord
{
    static constexpr int BYTES = 60;
    static constexpr int CHECK_LENGTH_OFFSET = 48;
    static constexpr int CHECK_SUM_OFFSET = 52;
    static constexpr int CHECK_WEIGHTED_OFFSET = 56;

    int32_t iLineEnd = 0;          // 0 CRLF, 1 LFCR, 2 CR, 3 LF
    int32_t iColumnSeparator = 1;  // 0 tab, 1 ";", 2 ",", 3 ".", 4 blank
    int32_t iDecimalSeparator = 0; // 0 ",", 1 "."
    int32_t iAutoStorageMW = 0;
    uint8_t bShowNoticeMW = 1;
    int32_t iAutoStorageIONIO = 0;
    uint8_t bShowNoticeIONIO = 1;
    int32_t iAutoStorageDM = 0;
    int32_t iPictureSize = 1; // 0 max, 1 normal, 2 min, 3 window
    uint8_t bHeadline = 0;
    uint8_t bAddress = 0;
    uint8_t bUncertainty = 0;
    uint8_t bUncertaintySaved = 0;
    uint8_t bComment = 0;
    uint8_t bDateTime = 1;
    uint8_t bPhysicalUnit = 1;
    uint8_t bShowHeadline = 0;
    uint8_t bShowAddress = 0;
    uint8_t bShowUncertainty = 0;
    uint8_t bShowComment = 0;
    // The bytes as last loaded or packed: the unused bytes and the check fields live here.
    std::array<uint8_t, BYTES> abyRaw{};

    // Writes the fields into abyRaw (unused bytes kept) and returns it.
    std::span<uint8_t, BYTES> Pack();
    // Takes the fields from 60 bytes.
    void Unpack(std::span<const uint8_t, BYTES> bytes);
    // Every option within the values the page offers.
    bool IsInRange() const;
};

// The nine texts kept beside the record.
struct SDocumentationPaths
{
    QString strMwTargetDirectory;
    QString strMwPrefix;
    QString strIoNioTargetDirectory;
    QString strIoNioPrefix;
    QString strDmTargetDirectory;
    QString strDmPrefix;
    QString strHeadline;
    QString strAddress;
    QString strComment;
};

// Bits of the auto-storage state word.
constexpr int AUTO_STORAGE_STATE_MW = 1;
constexpr int AUTO_STORAGE_STATE_IONIO = 2;

// The documentation settings: the record with its texts, the defaults by language and user locale,
// the separators and line end of the output files, and the check that an enabled storage has its
// folder and prefix. Owned by the documentation page; the writers read it.
class CDocumentationSettings
{
public:
    // Option numbers taken from the user's locale (-1: the locale's character has no option).
    struct SLocaleOptions
    {
        int iDecimalSeparator = -1;
        int iColumnSeparator = -1;
    };

    CDocumentationSettings();

    SDocumentationRecord& Record() { return m_sRecord; }
    const SDocumentationRecord& Record() const { return m_sRecord; }
    SDocumentationPaths& Paths() { return m_sPaths; }
    const SDocumentationPaths& Paths() const { return m_sPaths; }

    // Options by language offset and locale; the unused bytes and the check fields stay.
    bool SetDefaultOptions(int iLanguageOffset, SLocaleOptions locale);
    // Folders: the documents folder + "/TQ7"; prefixes "TAB", "ERG", "DGM"; texts empty.
    bool SetDefaultPaths(const QString& strDocumentsDir);
    // Takes a stored record when it has exactly 60 bytes and the stored program version is this
    // one, and its texts (a missing text becomes "n.a."); otherwise the defaults. A record whose
    // options lie outside the offered values also gives the defaults. True when the stored record
    // was taken.
    bool Load(std::span<const uint8_t> stored, bool bSameAppVersion,
              const std::function<bool(const char* pszName, QString& strValue)>& readText,
              int iLanguageOffset, SLocaleOptions locale, const QString& strDocumentsDir);

    // "\t", ";", ",", "." or " ".
    QString GetColumnSeparator() const;
    // "\r\n", "\n\r", "\r" or "\n".
    QString GetLineEnd() const;
    QChar GetDecimalSeparatorChar() const;
    // 1000 with the decimal point, else 0.
    int GetDecimalLanguageOffset() const;
    // The text with its decimal point or comma replaced by the configured character.
    QString ApplyDecimalSeparator(const QString& strText) const;
    // True when the flag changed.
    bool SetShowSaveNotice(bool bShow);
    // False when an enabled storage lacks its folder or prefix.
    bool IsOutputComplete() const;
    int UpdateAutoStorageState();
    int AutoStorageState() const { return m_iAutoStorageState; }

    // The folder is the one the program offers by itself (the documents folder + "/TQ7"), not
    // one the user chose.
    bool IsDefaultDirectory(const QString& strDirectory) const;

    EAutoStorage MeasuredValueStorage() const { return static_cast<EAutoStorage>(m_sRecord.iAutoStorageMW); }
    EAutoStorage IoNioStorage() const { return static_cast<EAutoStorage>(m_sRecord.iAutoStorageIONIO); }
    EAutoStorageDiagram DiagramStorage() const
    {
        return static_cast<EAutoStorageDiagram>(m_sRecord.iAutoStorageDM);
    }

private:
    SDocumentationRecord m_sRecord;
    SDocumentationPaths m_sPaths;
    int m_iAutoStorageState = 0;
    QString m_strDefaultDirectory;
};
