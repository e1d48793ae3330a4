/*
 * Checks how CDocumentationSettings builds its defaults, takes or refuses a stored 60-byte record,
 * and turns its options into separators and storage states, and how COutputFileNames forms names
 * from those settings. Defaults() supplies filled settings and Checked() turns them into bytes
 * with matching check fields, which Load() then reads together with a callback for the texts. A
 * refused record leaves the defaults for the language and folder handed to Load(). The expected
 * time stamps are Berlin local time.
 */
#include "output/DocumentationSettings.h"
#include "base/Environment.h"
#include "output/OutputFileNames.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <string>

namespace
{
// Options and paths are filled by separate calls, and both are needed for complete settings. The
// empty locale argument leaves the choice of separators to the language.
CDocumentationSettings Defaults(int iLanguage, CDocumentationSettings::SLocaleOptions locale = {})
{
    CDocumentationSettings settings;
    settings.SetDefaultOptions(iLanguage, locale);
    settings.SetDefaultPaths(QStringLiteral("/home/u/Documents"));
    return settings;
}

// Packs the record and writes the check fields at offsets 48, 52 and 56, behind the 48 counted
// bytes. Only the returned copy gets them, not the settings passed in. The packed record must not
// be longer than 60 bytes, or the copy would run past the array.
std::array<uint8_t, 60> Checked(CDocumentationSettings& settings)
{
    std::array<uint8_t, 60> bytes{};
    const auto packed = settings.Record().Pack();
    std::copy(packed.begin(), packed.end(), bytes.begin());
    CEnvironment::RecordChecksum(bytes, 60, 48, 52, 56, CEnvironment::CHECKSUM_STORE);
    return bytes;
}
} // namespace

TEST(DocumentationSettings, DefaultsFollowTheLanguageUnlessTheLocaleHasAnOption)
{
    // In the locale pair the first value replaces the decimal sign and the second the column
    // separator; -1 leaves that option to the language. English alone gives 2 and 1, with {0, 1}
    // it gives 1 and 0, and with {0, -1} it gives 2 and 0. An unknown language gets the English
    // values.
    struct Row
    {
        const char* pszName;
        int iLanguage;
        CDocumentationSettings::SLocaleOptions locale;
        int iColumn;
        int iDecimal;
    } rows[] = {
        {"German", 0, {}, 1, 0},
        {"English", 1000, {}, 2, 1},
        {"French", 2000, {}, 1, 0},
        {"unknown language", 7000, {}, 2, 1},
        {"English, German locale", 1000, {0, 1}, 1, 0},
        {"English, locale with a bar as list separator", 1000, {0, -1}, 2, 0},
    };
    for (const Row& row : rows)
    {
        const CDocumentationSettings settings = Defaults(row.iLanguage, row.locale);
        EXPECT_EQ(settings.Record().iColumnSeparator, row.iColumn) << row.pszName;
        EXPECT_EQ(settings.Record().iDecimalSeparator, row.iDecimal) << row.pszName;
        EXPECT_EQ(settings.Record().iLineEnd, 0) << row.pszName;
        EXPECT_EQ(settings.Record().bDateTime, 1) << row.pszName;
        EXPECT_EQ(settings.Record().bPhysicalUnit, 1) << row.pszName;
        EXPECT_EQ(settings.Record().iPictureSize, 1) << row.pszName;
    }
    const CDocumentationSettings settings = Defaults(0);
    EXPECT_EQ(settings.Paths().strMwTargetDirectory, QStringLiteral("/home/u/Documents/TQ7"));
    EXPECT_EQ(settings.Paths().strIoNioPrefix, QStringLiteral("ERG"));
    EXPECT_EQ(settings.Paths().strDmPrefix, QStringLiteral("DGM"));
}

TEST(DocumentationSettings, AStoredRecordIsTakenOnlyWhole_InRange_AndOfThisVersion)
{
    // Stored with English defaults but loaded below with language 0, so the column separator tells
    // the two outcomes apart: 2 comes from the record, 1 from the fallback.
    CDocumentationSettings stored = Defaults(1000);
    stored.Record().iLineEnd = 3;
    stored.Record().iAutoStorageMW = 2;
    stored.Record().bHeadline = 1;
    const auto bytes = Checked(stored);
    // Puts the requested name into the text, so the test can see which name was asked for: the
    // measured-value prefix is read as "MWPrefix".
    const auto readText = [](const char* pszName, QString& strValue)
    {
        if (QByteArray(pszName) == "Comment")
            return false; // missing next to an accepted record
        strValue = QStringLiteral("T_") + QLatin1String(pszName);
        return true;
    };

    CDocumentationSettings loaded;
    EXPECT_TRUE(loaded.Load(bytes, true, readText, 0, {}, QStringLiteral("/d")));
    EXPECT_EQ(loaded.Record().iLineEnd, 3);
    EXPECT_EQ(loaded.Record().iAutoStorageMW, 2);
    EXPECT_EQ(loaded.Paths().strMwPrefix, QStringLiteral("T_MWPrefix"));
    // A text that cannot be read does not refuse the record; it gets "n.a." while the options stay
    // as stored.
    EXPECT_EQ(loaded.Paths().strComment, QStringLiteral("n.a."));
    // Saved and read back: the same 60 bytes, check fields included.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), loaded.Record().Pack().begin()));

    // Both copies start from the accepted bytes, so one byte less or more is what sets them apart.
    std::vector<uint8_t> shortRecord(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> longRecord(bytes.begin(), bytes.end());
    longRecord.push_back(0);
    auto outOfRange = bytes;
    // The check fields still belong to the old value here; the next test stores values out of
    // range with matching ones.
    outOfRange[0] = 9; // a line end the page does not offer
    // The loop runs over a braced list, which needs the same type in each element, hence the
    // explicit vector in each tuple.
    for (const auto& [pszName, record, bSame] :
         {std::tuple{"59 bytes", std::vector<uint8_t>(shortRecord), true},
          std::tuple{"61 bytes", std::vector<uint8_t>(longRecord), true},
          std::tuple{"other version", std::vector<uint8_t>(bytes.begin(), bytes.end()), false},
          std::tuple{"option out of range", std::vector<uint8_t>(outOfRange.begin(), outOfRange.end()),
                     true}})
    {
        CDocumentationSettings other;
        EXPECT_FALSE(other.Load(record, bSame, readText, 0, {}, QStringLiteral("/d"))) << pszName;
        // The stored line end was 3 and the callback would have given "T_MWPrefix", so 0 and "TAB"
        // show that options and texts both went back to the defaults.
        EXPECT_EQ(other.Record().iLineEnd, 0) << pszName;
        EXPECT_EQ(other.Record().iColumnSeparator, 1) << pszName;
        EXPECT_EQ(other.Paths().strMwPrefix, QStringLiteral("TAB")) << pszName;
    }
}

// Each option one past what the page offers, in a record whose check fields are right: the whole
// record falls back to the defaults. The last value in range is taken.
TEST(DocumentationSettings, AnyOptionOnePastItsRangeMakesTheWholeRecordFallBack)
{
    // Answers each name, so a missing text plays no part and the record alone decides.
    const auto readText = [](const char*, QString& strValue)
    {
        strValue = QStringLiteral("T");
        return true;
    };
    struct SCase
    {
        const char* pszName;
        std::function<void(SDocumentationRecord&, int)> set; // sets the field to the value given
        // Highest value that is still accepted; the loop below also tries this value plus one.
        int iLast;
    };
    const SCase cases[] = {
        {"line end", [](SDocumentationRecord& r, int v) { r.iLineEnd = v; }, 3},
        {"column separator", [](SDocumentationRecord& r, int v) { r.iColumnSeparator = v; }, 4},
        {"decimal sign", [](SDocumentationRecord& r, int v) { r.iDecimalSeparator = v; }, 1},
        {"measured-value storage", [](SDocumentationRecord& r, int v) { r.iAutoStorageMW = v; }, 2},
        {"OK/not-OK storage", [](SDocumentationRecord& r, int v) { r.iAutoStorageIONIO = v; }, 2},
        {"diagram storage", [](SDocumentationRecord& r, int v) { r.iAutoStorageDM = v; }, 2},
        {"picture size", [](SDocumentationRecord& r, int v) { r.iPictureSize = v; }, 3},
        {"measured-value notice",
         [](SDocumentationRecord& r, int v) { r.bShowNoticeMW = static_cast<uint8_t>(v); }, 1},
        {"OK/not-OK notice",
         [](SDocumentationRecord& r, int v) { r.bShowNoticeIONIO = static_cast<uint8_t>(v); }, 1},
        {"headline", [](SDocumentationRecord& r, int v) { r.bHeadline = static_cast<uint8_t>(v); }, 1},
        {"physical unit", [](SDocumentationRecord& r, int v) { r.bPhysicalUnit = static_cast<uint8_t>(v); },
         1},
        {"comment shown", [](SDocumentationRecord& r, int v) { r.bShowComment = static_cast<uint8_t>(v); },
         1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        for (const int iValue : {c.iLast, c.iLast + 1})
        {
            CDocumentationSettings stored = Defaults(0);
            stored.Record().iLineEnd = 2; // not a default: shows whether the record was taken
            // Must come after the line end is set to 2, because the "line end" case overwrites
            // that field, and before Checked(), so that the check fields match the value under
            // test.
            c.set(stored.Record(), iValue);
            const auto bytes = Checked(stored);
            CDocumentationSettings loaded;
            EXPECT_EQ(loaded.Load(bytes, true, readText, 0, {}, QStringLiteral("/d")), iValue == c.iLast)
                << iValue;
            // For "picture size" the value 3 is accepted and the line end stays 2, while 4 is
            // refused and gives 0. For "line end" itself the accepted value 3 is what must come
            // back.
            const int iTakenLineEnd = std::string(c.pszName) == "line end" ? iValue : 2;
            EXPECT_EQ(loaded.Record().iLineEnd, iValue == c.iLast ? iTakenLineEnd : 0) << iValue;
        }
    }

    // The OK/not-OK notice flag comes from its own byte, not from the measured-value one.
    CDocumentationSettings stored = Defaults(0);
    // The two flags are stored with opposite values, then swapped. Reading both from one byte
    // would fail in either round.
    stored.Record().bShowNoticeMW = 1;
    stored.Record().bShowNoticeIONIO = 0;
    const auto bytes = Checked(stored);
    CDocumentationSettings loaded;
    ASSERT_TRUE(loaded.Load(bytes, true, readText, 0, {}, QStringLiteral("/d")));
    EXPECT_EQ(loaded.Record().bShowNoticeMW, 1);
    EXPECT_EQ(loaded.Record().bShowNoticeIONIO, 0);
    stored.Record().bShowNoticeMW = 0;
    stored.Record().bShowNoticeIONIO = 1;
    const auto swapped = Checked(stored);
    // Loads into the object already filled above, so both flags also have to be overwritten by the
    // second record.
    ASSERT_TRUE(loaded.Load(swapped, true, readText, 0, {}, QStringLiteral("/d")));
    EXPECT_EQ(loaded.Record().bShowNoticeMW, 0);
    EXPECT_EQ(loaded.Record().bShowNoticeIONIO, 1);
}

TEST(DocumentationSettings, ChangingAnyCountedByteFailsTheCheck)
{
    CDocumentationSettings stored = Defaults(0);
    const auto bytes = Checked(stored);
    for (int i = 0; i < 48; ++i)
    {
        // A fresh copy for each index keeps the change to a single bit of one byte; otherwise the
        // changes would add up over the loop.
        auto changed = bytes;
        changed[static_cast<std::size_t>(i)] ^= 0x01;
        EXPECT_FALSE(CEnvironment::RecordChecksum(changed, 60, 48, 52, 56, CEnvironment::CHECKSUM_VERIFY))
            << i;
    }
}

TEST(DocumentationSettings, SeparatorsLineEndsAndDecimalCharacter)
{
    CDocumentationSettings s = Defaults(0);
    // The position in the array is the stored option value, so the order matters: 0 is the tab and
    // 4 the blank. The line ends below work the same way.
    const char* aszSeparator[] = {"\t", ";", ",", ".", " "};
    for (int i = 0; i < 5; ++i)
    {
        s.Record().iColumnSeparator = i;
        EXPECT_EQ(s.GetColumnSeparator(), QLatin1String(aszSeparator[i]));
    }
    const char* aszLineEnd[] = {"\r\n", "\n\r", "\r", "\n"};
    for (int i = 0; i < 4; ++i)
    {
        s.Record().iLineEnd = i;
        EXPECT_EQ(s.GetLineEnd(), QLatin1String(aszLineEnd[i]));
    }
    s.Record().iDecimalSeparator = 0;
    // The decimal option is also expressed as a language offset: the comma gives 0 and the point
    // 1000, whatever language the defaults came from.
    EXPECT_EQ(s.GetDecimalLanguageOffset(), 0);
    EXPECT_EQ(s.ApplyDecimalSeparator(QStringLiteral("1.5")), QStringLiteral("1,5"));
    EXPECT_EQ(s.ApplyDecimalSeparator(QString()), QString());
    s.Record().iDecimalSeparator = 1;
    EXPECT_EQ(s.GetDecimalLanguageOffset(), 1000);
    EXPECT_EQ(s.ApplyDecimalSeparator(QStringLiteral("1,5")), QStringLiteral("1.5"));
}

TEST(DocumentationSettings, NoticeFlagAndIncompleteStorage)
{
    CDocumentationSettings s = Defaults(0);
    // The result is not the new flag value: asking for true gives false here, and asking for false
    // gives true and leaves the flag at 0.
    EXPECT_FALSE(s.SetShowSaveNotice(true));
    EXPECT_TRUE(s.SetShowSaveNotice(false));
    EXPECT_EQ(s.Record().bShowNoticeMW, 0);

    EXPECT_TRUE(s.IsOutputComplete());
    s.Record().iAutoStorageDM = 1;
    s.Paths().strDmPrefix.clear();
    EXPECT_FALSE(s.IsOutputComplete());
    // Diagram storage goes off first, so that no storage still switched on has an empty prefix and
    // the next check is about the cleared folder.
    s.Record().iAutoStorageDM = 0;
    s.Record().iAutoStorageMW = 1;
    s.Paths().strMwTargetDirectory.clear();
    EXPECT_FALSE(s.IsOutputComplete());
    // Measured-value storage is on, but without a folder it adds no bit to the state.
    EXPECT_EQ(s.UpdateAutoStorageState(), 0);
    s.Paths().strMwTargetDirectory = QStringLiteral("/x");
    // Storage values 1 and 2 both count as on: measured values with 1 and OK/not-OK with 2 each
    // set their bit, while diagrams with 0 set none.
    s.Record().iAutoStorageIONIO = 2;
    EXPECT_EQ(s.UpdateAutoStorageState(), AUTO_STORAGE_STATE_MW | AUTO_STORAGE_STATE_IONIO);
}

TEST(OutputFileNames, StampIndexAndModes)
{
    // 2024-03-05 07:08:09 in Berlin (UTC+1).
    const int64_t tStart = 1709618889;
    // The first 14 digits are date and time, the last four the index padded with zeros, so 12
    // becomes "0012".
    EXPECT_EQ(COutputFileNames::Stamp(tStart, 0), QStringLiteral("202403050708090000"));
    EXPECT_EQ(COutputFileNames::Stamp(tStart, 12), QStringLiteral("202403050708090012"));
    EXPECT_EQ(COutputFileNames::Stamp(0, 0), QStringLiteral("197001010100000000"));

    QSet<QString> existing{QStringLiteral("/Data/TAB202403050708090000.csv"),
                           QStringLiteral("/Data/TAB202403050708090001.csv")};
    // Stands in for the disk. The set is captured by reference, so it must live as long as the
    // names object.
    COutputFileNames names([&existing](const QString& strPath) { return existing.contains(strPath); });
    CDocumentationSettings s = Defaults(0);
    s.Paths().strMwTargetDirectory = s.Paths().strIoNioTargetDirectory = s.Paths().strDmTargetDirectory =
        QStringLiteral("/Data");
    s.Record().iAutoStorageDM = 2;

    names.Prepare(1, s, tStart); // no mode 0 before: the stamp stays 0
    EXPECT_EQ(names.DiagramFileName(), QStringLiteral("/Data/DGM.bmp"));
    names.Prepare(0, s, tStart);
    EXPECT_EQ(names.MeasuredValuesBaseName(), QStringLiteral("/Data/TAB"));
    // Indexes 0000 and 0001 are taken in the set, so 0002 is the first free one. The check is made
    // with ".csv" added, although the name returned has no extension. The OK/not-OK name has its
    // own prefix and therefore still gets 0000.
    EXPECT_EQ(names.MeasuredValuesFileName(), QStringLiteral("/Data/TAB202403050708090002"));
    EXPECT_EQ(names.IoNioFileName(), QStringLiteral("/Data/ERG202403050708090000"));
    s.Record().iAutoStorageDM = 1;
    // Mode 1 does not take over the time 99; the diagram keeps the stamp of the mode 0 call before
    // it, which ties it to the same measurement files.
    names.Prepare(1, s, 99);
    EXPECT_EQ(names.DiagramFileName(), QStringLiteral("/Data/DGM202403050708090000.bmp"));
    s.Paths().strMwPrefix.clear();
    names.Prepare(0, s, tStart);
    // Without a prefix the name is the bare stamp. The index is back at 0000 because the taken
    // names begin with "TAB" and no longer match.
    EXPECT_EQ(names.MeasuredValuesFileName(), QStringLiteral("/Data/202403050708090000"));
    // Mode 5 leaves the stamp alone as well, so the 0 passed here must not replace tStart.
    names.Prepare(5, s, 0);
    EXPECT_EQ(names.TimeStamp(), tStart);
}
