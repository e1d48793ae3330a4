/*
 * Keeps the documentation options in two forms at once, as plain fields and as the 60-byte image
 * in abyRaw, and derives the output writers' separators, line end and storage state from them.
 * Load decides between a stored record with its texts and the defaults, so later calls work on
 * values from one source. Code that changes fields through Record() must call Pack before the
 * bytes are used, and UpdateAutoStorageState after changing a storage option or folder, because
 * both results are kept rather than worked out on reading.
 */
#include "output/DocumentationSettings.h"

#include <QDir>

#include <cstring>

namespace
{
// Shifting fixes the byte order whatever the machine's own is: 258 (0x0102) is stored as 02 01 00
// 00. The unsigned copy gives negative values a defined pattern, -1 becoming four FF bytes.
void PutInt(std::array<uint8_t, SDocumentationRecord::BYTES>& raw, int iOffset, int32_t iValue)
{
    const auto u = static_cast<uint32_t>(iValue);
    for (int i = 0; i < 4; ++i)
        raw[static_cast<std::size_t>(iOffset + i)] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetInt(std::span<const uint8_t, SDocumentationRecord::BYTES> raw, int iOffset)
{
    uint32_t u = 0;
    // The cast comes before the shift: a plain byte would be promoted to signed int, and the top
    // byte could then run into the sign bit.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(raw[static_cast<std::size_t>(iOffset + i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

bool IsFlag(uint8_t b)
{
    return b == 0 || b == 1;
}
} // namespace

// Bytes 17 to 19, 25 to 27 and everything from 47 on are not written here, so they keep what the
// last Unpack left in them.
std::span<uint8_t, SDocumentationRecord::BYTES> SDocumentationRecord::Pack()
{
    PutInt(abyRaw, 0, iLineEnd);
    PutInt(abyRaw, 4, iColumnSeparator);
    PutInt(abyRaw, 8, iDecimalSeparator);
    PutInt(abyRaw, 12, iAutoStorageMW);
    abyRaw[16] = bShowNoticeMW;
    PutInt(abyRaw, 20, iAutoStorageIONIO);
    abyRaw[24] = bShowNoticeIONIO;
    PutInt(abyRaw, 28, iAutoStorageDM);
    PutInt(abyRaw, 32, iPictureSize);
    // The order here is the stored layout, one byte each from offset 36 (bHeadline) to 46
    // (bShowComment). It must match the list in Unpack, or settings change places when loaded.
    const uint8_t abyFlags[] = {bHeadline,    bAddress,         bUncertainty,  bUncertaintySaved,
                                bComment,     bDateTime,        bPhysicalUnit, bShowHeadline,
                                bShowAddress, bShowUncertainty, bShowComment};
    std::memcpy(&abyRaw[36], abyFlags, sizeof(abyFlags));
    return abyRaw;
}

void SDocumentationRecord::Unpack(std::span<const uint8_t, BYTES> bytes)
{
    // The whole image is copied first, so bytes without a field survive the next Pack.
    std::memcpy(abyRaw.data(), bytes.data(), BYTES);
    iLineEnd = GetInt(bytes, 0);
    iColumnSeparator = GetInt(bytes, 4);
    iDecimalSeparator = GetInt(bytes, 8);
    iAutoStorageMW = GetInt(bytes, 12);
    bShowNoticeMW = bytes[16];
    iAutoStorageIONIO = GetInt(bytes, 20);
    bShowNoticeIONIO = bytes[24];
    iAutoStorageDM = GetInt(bytes, 28);
    iPictureSize = GetInt(bytes, 32);
    uint8_t* apFlags[] = {&bHeadline,    &bAddress,         &bUncertainty,  &bUncertaintySaved,
                          &bComment,     &bDateTime,        &bPhysicalUnit, &bShowHeadline,
                          &bShowAddress, &bShowUncertainty, &bShowComment};
    for (std::size_t i = 0; i < std::size(apFlags); ++i)
        *apFlags[i] = bytes[36 + i];
}

bool SDocumentationRecord::IsInRange() const
{
    const auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    if (!in(iLineEnd, 0, 3) || !in(iColumnSeparator, 0, 4) || !in(iDecimalSeparator, 0, 1) ||
        !in(iAutoStorageMW, 0, 2) || !in(iAutoStorageIONIO, 0, 2) || !in(iAutoStorageDM, 0, 2) ||
        !in(iPictureSize, 0, 3))
        return false;
    // The flags are tested in the raw bytes, not the fields, so the answer holds only right after
    // Unpack or Pack. A stored 2 fails here.
    for (int i = 36; i <= 46; ++i)
        if (!IsFlag(abyRaw[static_cast<std::size_t>(i)]))
            return false;
    return IsFlag(bShowNoticeMW) && IsFlag(bShowNoticeIONIO);
}

CDocumentationSettings::CDocumentationSettings()
{
    // Without this, abyRaw would stay all zero and disagree with defaults such as iPictureSize = 1
    // at offset 32.
    m_sRecord.Pack();
}

bool CDocumentationSettings::SetDefaultOptions(int iLanguageOffset, SLocaleOptions locale)
{
    // German, French, Spanish and the fourth language: ";" and ","; English and anything else: ","
    // and ".". The user's own locale has the last word where its characters have an option.
    const bool bSemicolonLanguage =
        iLanguageOffset == 0 || iLanguageOffset == 2000 || iLanguageOffset == 3000 || iLanguageOffset == 4000;
    SDocumentationRecord& r = m_sRecord;
    r.iColumnSeparator = bSemicolonLanguage ? 1 : 2;
    r.iDecimalSeparator = bSemicolonLanguage ? 0 : 1;
    r.iLineEnd = 0;
    // Each character is overridden on its own: language offset 0 with locale values 1 and -1 gives
    // "." for decimals but keeps ";" between columns.
    if (locale.iDecimalSeparator >= 0 && locale.iDecimalSeparator <= 1)
        r.iDecimalSeparator = locale.iDecimalSeparator;
    if (locale.iColumnSeparator >= 0 && locale.iColumnSeparator <= 4)
        r.iColumnSeparator = locale.iColumnSeparator;
    r.iAutoStorageMW = 0;
    r.bShowNoticeMW = 1;
    r.iAutoStorageIONIO = 0;
    r.bShowNoticeIONIO = 1;
    r.iAutoStorageDM = 0;
    r.iPictureSize = 1;
    r.bHeadline = r.bAddress = r.bUncertainty = r.bUncertaintySaved = r.bComment = 0;
    r.bDateTime = 1;
    r.bPhysicalUnit = 1;
    r.bShowHeadline = r.bShowAddress = r.bShowUncertainty = r.bShowComment = 0;
    r.Pack();
    UpdateAutoStorageState();
    return true;
}

namespace
{
QString DefaultDirectoryOf(const QString& strDocumentsDir)
{
    return strDocumentsDir + QStringLiteral("/TQ7");
}
} // namespace

// Cleaning both paths makes a trailing slash or doubled separator harmless. The comparison is of
// text only, and it is false until Load or SetDefaultPaths has set the default folder.
bool CDocumentationSettings::IsDefaultDirectory(const QString& strDirectory) const
{
    return !m_strDefaultDirectory.isEmpty() && !strDirectory.isEmpty() &&
           QDir::cleanPath(strDirectory) == QDir::cleanPath(m_strDefaultDirectory);
}

bool CDocumentationSettings::SetDefaultPaths(const QString& strDocumentsDir)
{
    const QString strDir = DefaultDirectoryOf(strDocumentsDir);
    m_strDefaultDirectory = strDir;
    // All nine texts are replaced, in the member order of SDocumentationPaths; headline, address
    // and comment become empty.
    m_sPaths = SDocumentationPaths{strDir, QStringLiteral("TAB"), strDir, QStringLiteral("ERG"),
                                   strDir, QStringLiteral("DGM"), {},     {},
                                   {}};
    UpdateAutoStorageState();
    return true;
}

bool CDocumentationSettings::Load(std::span<const uint8_t> stored, bool bSameAppVersion,
                                  const std::function<bool(const char*, QString&)>& readText,
                                  int iLanguageOffset, SLocaleOptions locale, const QString& strDocumentsDir)
{
    bool bTaken = false;
    // Set before the choice below, since a taken record skips SetDefaultPaths and
    // IsDefaultDirectory still needs the folder.
    m_strDefaultDirectory = DefaultDirectoryOf(strDocumentsDir);
    // The exact length must be known before the fixed-size span is built; a different size there
    // is undefined behaviour.
    if (stored.size() == SDocumentationRecord::BYTES && bSameAppVersion)
    {
        // Unpacked into a local, so a rejected record leaves nothing behind, not even its unused
        // bytes.
        SDocumentationRecord record;
        record.Unpack(std::span<const uint8_t, SDocumentationRecord::BYTES>(stored.data(), stored.size()));
        // A record changed outside the program could carry options the page does not offer; the
        // writers would then pick separators or names nobody chose.
        if (record.IsInRange())
        {
            m_sRecord = record;
            bTaken = true;
        }
    }
    if (bTaken)
    {
        const std::pair<const char*, QString*> aTexts[] = {
            {"MWTargetDirectory", &m_sPaths.strMwTargetDirectory},
            {"MWPrefix", &m_sPaths.strMwPrefix},
            {"IONIOTargetDirectory", &m_sPaths.strIoNioTargetDirectory},
            {"IONIOPrefix", &m_sPaths.strIoNioPrefix},
            {"DMTargetDirectory", &m_sPaths.strDmTargetDirectory},
            {"DMPrefix", &m_sPaths.strDmPrefix},
            {"Headline", &m_sPaths.strHeadline},
            {"Address", &m_sPaths.strAddress},
            {"Comment", &m_sPaths.strComment},
        };
        // An empty readText counts as every text missing; testing it first avoids the exception
        // that calling an empty std::function throws.
        for (const auto& [pszName, pText] : aTexts)
            if (!readText || !readText(pszName, *pText))
                *pText = QStringLiteral("n.a.");
    }
    else
    {
        SetDefaultOptions(iLanguageOffset, locale);
        SetDefaultPaths(strDocumentsDir);
    }
    // Needed for the taken record, whose options and folders were assigned directly.
    UpdateAutoStorageState();
    return bTaken;
}

QString CDocumentationSettings::GetColumnSeparator() const
{
    static const char* const aszSeparator[] = {"\t", ";", ",", ".", " "};
    const int i = m_sRecord.iColumnSeparator;
    // Record() lets callers store any number, so the index is checked: 7 would give ";".
    return QLatin1String(aszSeparator[i >= 0 && i <= 4 ? i : 1]);
}

QString CDocumentationSettings::GetLineEnd() const
{
    static const char* const aszLineEnd[] = {"\r\n", "\n\r", "\r", "\n"};
    const int i = m_sRecord.iLineEnd;
    return QLatin1String(aszLineEnd[i >= 0 && i <= 3 ? i : 0]);
}

QChar CDocumentationSettings::GetDecimalSeparatorChar() const
{
    return m_sRecord.iDecimalSeparator == 1 ? QLatin1Char('.') : QLatin1Char(',');
}

int CDocumentationSettings::GetDecimalLanguageOffset() const
{
    return m_sRecord.iDecimalSeparator != 0 ? 1000 : 0;
}

// Every occurrence is replaced, so digit grouping would be changed too. With the comma configured
// "1.5" becomes "1,5"; with the point, "1,5" becomes "1.5".
QString CDocumentationSettings::ApplyDecimalSeparator(const QString& strText) const
{
    const QChar ch = GetDecimalSeparatorChar();
    QString strResult = strText;
    if (!strText.isEmpty() && strText.contains(QLatin1Char('.')) && ch != QLatin1Char('.'))
        strResult.replace(QLatin1Char('.'), ch);
    else if (strText.contains(QLatin1Char(',')) && ch != QLatin1Char(','))
        strResult.replace(QLatin1Char(','), ch);
    return strResult;
}

bool CDocumentationSettings::SetShowSaveNotice(bool bShow)
{
    const uint8_t byValue = bShow ? 1 : 0;
    if (m_sRecord.bShowNoticeMW == byValue)
        return false;
    m_sRecord.bShowNoticeMW = byValue;
    m_sRecord.Pack();
    return true;
}

// Only empty texts count as missing; whether the folder exists is not looked at. A storage set to
// 0 passes whatever its texts are.
bool CDocumentationSettings::IsOutputComplete() const
{
    const auto missing = [](int32_t iSelected, const QString& strDir, const QString& strPrefix)
    { return iSelected != 0 && (strDir.isEmpty() || strPrefix.isEmpty()); };
    return !missing(m_sRecord.iAutoStorageMW, m_sPaths.strMwTargetDirectory, m_sPaths.strMwPrefix) &&
           !missing(m_sRecord.iAutoStorageIONIO, m_sPaths.strIoNioTargetDirectory, m_sPaths.strIoNioPrefix) &&
           !missing(m_sRecord.iAutoStorageDM, m_sPaths.strDmTargetDirectory, m_sPaths.strDmPrefix);
}

// The prefix plays no part, and diagram storage has no bit. With both value storages on and both
// folders set the state is 1 | 2 = 3; clearing the first folder leaves 2.
int CDocumentationSettings::UpdateAutoStorageState()
{
    int iState = 0;
    if (m_sRecord.iAutoStorageMW != 0 && !m_sPaths.strMwTargetDirectory.isEmpty())
        iState |= AUTO_STORAGE_STATE_MW;
    if (m_sRecord.iAutoStorageIONIO != 0 && !m_sPaths.strIoNioTargetDirectory.isEmpty())
        iState |= AUTO_STORAGE_STATE_IONIO;
    m_iAutoStorageState = iState;
    return iState;
}
