/*
 * Feeds fixed inputs to CEnvironment and compares the results with exact expected values. The
 * checksum tests build a byte record, let RecordChecksum store its three words in it, then verify
 * it, alter it or read the words back. The text and language tests pass inputs through static
 * calls, several of them from tables of input and expected output. Only the separator test makes
 * an object, because the ids have to be set on it before a lookup can return them.
 */
#include "QtPrint.h"
#include "base/Environment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{

uint32_t Le32(const std::vector<uint8_t>& bytes, int at)
{
    // Copying the bytes works at an offset that is not a multiple of four. They are taken in the
    // host's byte order, and the caller keeps at + 4 within the vector.
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The documentation record: 60 bytes, check words at 48 (length), 52 (sum), 56 (weighted sum).
std::vector<uint8_t> DocumentationRecord()
{
    std::vector<uint8_t> record(60);
    // The cast keeps the low byte: i = 36 gives 255, i = 37 gives 262 and is kept as 6.
    // Neighbouring bytes always differ, so swapping two of them really changes the record.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i * 7 + 3);
    return record;
}

TEST(RecordChecksum, StoredWordsVerifyAndAnyOtherByteOrLengthFails)
{
    std::vector<uint8_t> record = DocumentationRecord();
    // Storing returns false even when the words were written, as the next line shows; only a
    // verify can return true.
    EXPECT_FALSE(CEnvironment::RecordChecksum(record, 60, 48, 52, 56, CEnvironment::CHECKSUM_STORE));
    EXPECT_EQ(Le32(record, 48), 60u);
    EXPECT_TRUE(CEnvironment::RecordChecksum(record, 60, 48, 52, 56, CEnvironment::CHECKSUM_VERIFY));
    // Verifying again changes nothing.
    EXPECT_TRUE(CEnvironment::RecordChecksum(record, 60, 48, 52, 56, CEnvironment::CHECKSUM_VERIFY));

    // All three offsets lie before the check words, 0 and 47 being the first and last plain bytes.
    for (int at : {0, 30, 47})
    {
        std::vector<uint8_t> changed = record;
        changed[at] ^= 0x01;
        EXPECT_FALSE(CEnvironment::RecordChecksum(changed, 60, 48, 52, 56, CEnvironment::CHECKSUM_VERIFY))
            << at;
    }
    // The four bytes left out are a check word, which the sums skip anyway, so the stored length
    // 60 is what differs from 56.
    EXPECT_FALSE(CEnvironment::RecordChecksum(record, 56, 48, 52, 56, CEnvironment::CHECKSUM_VERIFY));

    // Swapping two bytes keeps the sum but not the weighted sum.
    std::vector<uint8_t> swapped = record;
    // The bytes are 10 and 17. The running total after byte 1 becomes 3 + 17 = 20 instead of 13,
    // so the weighted sum grows by 7 while the plain sum stays.
    std::swap(swapped[1], swapped[2]);
    EXPECT_FALSE(CEnvironment::RecordChecksum(swapped, 60, 48, 52, 56, CEnvironment::CHECKSUM_VERIFY));
}

TEST(RecordChecksum, SumsSkipTheCheckWordsAndStartAtZero)
{
    // Three plain bytes after the three fields: sum 6, weighted 1 + 3 + 6 = 10.
    std::vector<uint8_t> record(15, 0xEE);
    record[12] = 1;
    record[13] = 2;
    record[14] = 3;
    CEnvironment::RecordChecksum(record, 15, 0, 4, 8, CEnvironment::CHECKSUM_STORE);
    EXPECT_EQ(Le32(record, 0), 15u);
    EXPECT_EQ(Le32(record, 4), 6u);
    EXPECT_EQ(Le32(record, 8), 10u);

    // With length 0 the fields are still written, since the vector has room for them. The 0xEE
    // filling shows that the zeros were stored and not just left there.
    std::vector<uint8_t> empty(12, 0xEE);
    CEnvironment::RecordChecksum(empty, 0, 0, 4, 8, CEnvironment::CHECKSUM_STORE);
    EXPECT_EQ(Le32(empty, 4), 0u);
    EXPECT_EQ(Le32(empty, 8), 0u);
}

TEST(RecordChecksum, UnknownModeStoresNothingAndFieldsOutsideTheRecordFail)
{
    std::vector<uint8_t> record = DocumentationRecord();
    const std::vector<uint8_t> before = record;
    EXPECT_FALSE(CEnvironment::RecordChecksum(record, 60, 48, 52, 56, 2));
    EXPECT_EQ(record, before);
    // A four-byte word at 58 would end at 62, beyond the 60 bytes. The call must refuse before it
    // writes the other two words.
    EXPECT_FALSE(CEnvironment::RecordChecksum(record, 60, 48, 52, 58, CEnvironment::CHECKSUM_STORE));
    EXPECT_EQ(record, before);
}

TEST(EnvironmentTexts, StripTrailingZeros)
{
    // Zeros go only behind a point, and a point left bare goes with them, so "100" and "1,500"
    // stay. With two points only the last zero is cut and the point before it remains.
    const std::array<std::pair<const char*, const char*>, 7> cases{{
        {"12.500", "12.5"},
        {"3.000", "3"},
        {".000", ""},
        {"100", "100"},
        {"1,500", "1,500"},
        {"1.05", "1.05"},
        {"10.0.0", "10.0."},
    }};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CEnvironment::StripTrailingZeros(in), QString(out)) << in;
}

TEST(EnvironmentTexts, CleanUpStartUpTextCutsTrailingBlanksDashesAndLineFeeds)
{
    EXPECT_EQ(CEnvironment::CleanUpStartUpText("TQ7 Tervik Omnidat GmbH -\n\n"), "TQ7 Tervik Omnidat GmbH");
    // The first character is kept even if it is a dash, so a text of nothing but cuttable
    // characters shrinks to one character, not to none.
    EXPECT_EQ(CEnvironment::CleanUpStartUpText("-"), "-");
    EXPECT_EQ(CEnvironment::CleanUpStartUpText("- \n"), "-");
    EXPECT_EQ(CEnvironment::CleanUpStartUpText(""), "");
    EXPECT_EQ(CEnvironment::ReplaceMakerName("(c) Tervik Omnidat GmbH"), "(c) Tervik Omnidat GmbH");
}

TEST(EnvironmentTexts, HexDump)
{
    struct SCase
    {
        uint8_t byte;
        bool enabled;
        int mode;
        const char* text;
    };
    // Mode 0 writes lower-case hex padded with a blank; mode 1 writes a printable byte as its
    // character and pads a zero byte's hex with 0.
    const std::array<SCase, 6> cases{{
        {0x0A, true, 0, " a|"},
        {0xFF, true, 0, "ff|"},
        {'A', true, 1, " A|"},
        {0x00, true, 1, "00|"},
        {0x00, true, 0, " 0|"},
        {0x41, false, 0, ""},
    }};
    for (const SCase& c : cases)
        EXPECT_EQ(CEnvironment::HexDumpByte(c.byte, c.enabled, c.mode), QString(c.text)) << int(c.byte);

    // Embedded zero bytes belong to the text as well.
    const QByteArray bytes("\x02\x00\x1b", 3);
    // The first flag adds a line feed at the end, the second switches the dump on. Switched off,
    // not even the line feed is written.
    EXPECT_EQ(CEnvironment::HexDumpText(bytes, false, true, 0), " 2| 0|1b|");
    EXPECT_EQ(CEnvironment::HexDumpText(bytes, true, true, 0), " 2| 0|1b|\n");
    EXPECT_EQ(CEnvironment::HexDumpText(bytes, true, false, 0), "");
}

TEST(EnvironmentTexts, PadRemoveAndReplace)
{
    EXPECT_EQ(CEnvironment::PadWithBlanks("ab", 5), "ab   ");
    EXPECT_EQ(CEnvironment::PadWithBlanks("abcdef", 5), "abcdef");

    QString text = "1.234.567";
    // Starting at -1 shows that the count is written, and the second call must set it back to 0
    // when nothing is found.
    int count = -1;
    EXPECT_TRUE(CEnvironment::RemoveChar('.', text, &count));
    EXPECT_EQ(text, "1234567");
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(CEnvironment::RemoveChar('.', text, &count));
    EXPECT_EQ(count, 0);

    // The inserted dashes are not searched again, or the replacement would never end.
    EXPECT_EQ(CEnvironment::ReplaceInCopy("a-b-c", "-", "--"), "a--b--c");
    EXPECT_EQ(CEnvironment::ReplaceInCopy("abc", "", "x"), "abc");
}

TEST(EnvironmentSeparators, IdsFollowTheTextsOnceSet)
{
    CEnvironment env(nullptr);
    // -2 means that no ids have been set yet; once they are, an unknown text gives -1.
    EXPECT_EQ(env.DecimalSeparatorId(","), -2);
    EXPECT_EQ(env.ColumnSeparatorId(";"), -2);
    env.SetDecimalSeparatorIds(10, 11);
    // The order of the arguments is tab, semicolon, comma, point, blank. A lookup compares the
    // whole text, so ";;" matches none of them.
    env.SetColumnSeparatorIds(20, 21, 22, 23, 24);
    const std::array<std::pair<const char*, int>, 4> decimals{{{",", 10}, {".", 11}, {";", -1}, {", ", -1}}};
    for (const auto& [text, id] : decimals)
        EXPECT_EQ(env.DecimalSeparatorId(text), id) << text;
    const std::array<std::pair<const char*, int>, 7> columns{
        {{"\t", 20}, {";", 21}, {",", 22}, {".", 23}, {" ", 24}, {"", -1}, {";;", -1}}};
    for (const auto& [text, id] : columns)
        EXPECT_EQ(env.ColumnSeparatorId(text), id) << text;
}

TEST(EnvironmentLanguage, LanguageIdsGiveNameCodeAndOffset)
{
    struct SCase
    {
        uint16_t langid;
        const char* name;
        const char* code;
        int offset;
        bool known;
    };
    // The low ten bits of a Windows language id are the primary language: 2055 is 0x0807 and 1031
    // is 0x0407, both 7, and both expect "de". The last row is an unknown id, which still fills
    // all three outputs with the English defaults.
    const std::array<SCase, 9> cases{{
        {1031, "German (Standard)", "de", 0, true},
        {2055, "German (Switzerland)", "de", 0, true},
        {0, "Language Neutral", "en", 1000, true},
        {13321, "Windows 98/Me, Windows 2000/XP: English (Philippines)", "en", 1000, true},
        {3084, "French (Canadian)", "fr", 2000, true},
        {6156, "Windows 98/Me, Windows 2000/XP: French (Monaco)", "fr", 2000, true},
        {1034, "Spanish (Spain, Traditional Sort)", "es", 3000, true},
        {20490, "Spanish (Puerto Rico)", "es", 3000, true},
        {1040, "english (default)", "en", 1000, false},
    }};
    for (const SCase& c : cases)
    {
        QString name;
        QString code;
        int offset = -1;
        EXPECT_EQ(CEnvironment::LanguageName(c.langid, name, code, offset), c.known) << c.langid;
        EXPECT_EQ(name, QString(c.name));
        EXPECT_EQ(code, QString(c.code));
        EXPECT_EQ(offset, c.offset);
    }
}

TEST(EnvironmentLanguage, LocaleNamesMapToLanguageIds)
{
    // Hyphen and underscore are equal, and an ending such as ".UTF-8" or "@euro" is ignored. A
    // region without an id of its own takes the language's default, so "de_BE" gives 1031 like
    // "de".
    const std::array<std::pair<const char*, int>, 16> cases{{
        {"de_DE", 1031},
        {"de_CH.UTF-8", 2055},
        {"de-AT", 3079},
        {"de", 1031},
        {"de_BE", 1031},
        {"en_US", 1033},
        {"en_GB", 2057},
        {"en", 1033},
        {"fr_FR@euro", 1036},
        {"fr_CA", 3084},
        {"es_ES", 3082},
        {"es_MX", 2058},
        {"es_419", 3082},
        {"C", 0},
        {"POSIX", 0},
        {"it_IT", 0x1000},
    }};
    for (const auto& [locale, langid] : cases)
        EXPECT_EQ(CEnvironment::LangIdFromLocaleName(locale), langid) << locale;

    // A language the program does not know falls back to English.
    QString name;
    QString code;
    int offset = -1;
    // Id 0 from "C" leads to offset 1000 too, but counts as known; 0x1000 does not.
    EXPECT_FALSE(CEnvironment::LanguageName(CEnvironment::LangIdFromLocaleName("it_IT"), name, code, offset));
    EXPECT_EQ(offset, 1000);
}

} // namespace
