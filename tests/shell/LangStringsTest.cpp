/*
 * Tests the text layer in two halves. The first looks texts up by their German id plus the current
 * language offset, in the built-in table or a small one made here, and checks the markers that
 * stand in for missing texts. The offset is shared by the whole process, so the fixture puts it
 * back to German after each test. The second half runs the table generator as a separate process
 * on language files written to a temporary directory, and reads either the generated source or the
 * error text.
 */
#include "base/LangStrings.h"

#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "link/ComPortStates.h"

#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// Restores the German offset whatever a test leaves behind.
class LangStringsTest : public ::testing::Test
{
protected:
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }
};

// Tells the German ids that need translations from the rest of the table. The table also holds the
// shifted copies, such as 6030 for the English form of 5030, and language-neutral ids such as
// 13101; asking for a translation of those would be wrong.
bool IsLanguageRangeId(int iId)
{
    return (iId >= 5000 && iId <= 5999) || (iId >= 10000 && iId <= 10999);
}

TEST_F(LangStringsTest, EveryGermanTextExistsInEveryLanguage)
{
    std::set<int> ids;
    for (const SLangEntry& entry : LangTableEntries())
        ids.insert(entry.iId);
    // With an empty table the loop below would check nothing and the test would pass.
    ASSERT_FALSE(ids.empty());
    for (const int iId : ids)
    {
        if (!IsLanguageRangeId(iId))
            continue;
        EXPECT_TRUE(ids.count(iId + LANG_ENGLISH)) << "no English text for " << iId;
        EXPECT_TRUE(ids.count(iId + LANG_FRENCH)) << "no French text for " << iId;
        EXPECT_TRUE(ids.count(iId + LANG_SPANISH)) << "no Spanish text for " << iId;
    }
}

TEST_F(LangStringsTest, TableIsSortedWithoutDuplicates)
{
    // Strictly rising neighbours prove both the order and the absence of duplicates. The index
    // starts at 1, so an empty or one-entry table compares nothing.
    const auto entries = LangTableEntries();
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].iId, entries[i].iId);
}

TEST_F(LangStringsTest, LoadsTheTextOfTheCurrentLanguage)
{
    // Id 5030 has no Spanish text of its own, so its Spanish entry is the placeholder "leer". It
    // counts as found like a real text.
    struct
    {
        int iOffset;
        const char* pszText;
    } const cases[] = {
        {LANG_GERMAN, "Drehmoment"},
        {LANG_ENGLISH, "Torque"},
        {LANG_FRENCH, "Couple"},
        {LANG_SPANISH, "leer"},
    };
    for (const auto& c : cases)
    {
        SetLanguageOffset(c.iOffset);
        EXPECT_EQ(LoadLangString(5030), QString::fromUtf8(c.pszText)) << c.iOffset;
        QString strText;
        // Starts at a value the lookup does not return here, so the 1 expected below must have
        // been written by the call.
        int iFound = -1;
        LoadLangStringTo(strText, 5030, &iFound);
        EXPECT_EQ(strText, QString::fromUtf8(c.pszText));
        EXPECT_EQ(iFound, 1);
    }
    // The speed units per second are the only unit texts with a Spanish form of their own.
    const struct
    {
        int iOffset;
        const char* pszPerSecond;
        const char* pszRadPerSecond;
    } units[] = {
        {LANG_GERMAN, "1/sek", "rad/sek"},
        {LANG_ENGLISH, "1/sec", "rad/sec"},
        {LANG_FRENCH, "1/sec", "rad/sec"},
        {LANG_SPANISH, "1/s", "rad/s"},
    };
    for (const auto& u : units)
    {
        SetLanguageOffset(u.iOffset);
        EXPECT_EQ(LoadLangString(5103), QString::fromUtf8(u.pszPerSecond)) << u.iOffset;
        EXPECT_EQ(LoadLangString(5104), QString::fromUtf8(u.pszRadPerSecond)) << u.iOffset;
    }
    // The trigger button names what a click does, in every language.
    const struct
    {
        int iOffset;
        const char* pszArm;
        const char* pszDisarm;
    } trigger[] = {
        {LANG_GERMAN, "Trigger\neinschalten", "Trigger\nausschalten"},
        {LANG_ENGLISH, "Trigger\non", "Trigger\noff"},
        {LANG_FRENCH, "Activer\ndéclencheur", "Désactiver\ndéclencheur"},
    };
    for (const auto& t : trigger)
    {
        SetLanguageOffset(t.iOffset);
        EXPECT_EQ(LoadLangString(5371), QString::fromUtf8(t.pszArm)) << t.iOffset;
        EXPECT_EQ(LoadLangString(5372), QString::fromUtf8(t.pszDisarm)) << t.iOffset;
    }
    SetLanguageOffset(LANG_GERMAN);
    EXPECT_EQ(LoadLangString(5353), QString::fromUtf8("Temperatur"));
    EXPECT_EQ(LoadLangString(5115),
              QString::fromUtf8("Der ausgewählte %s (%s %s) ist zur Zeit nicht aktiv!"));
}

TEST_F(LangStringsTest, MissingTextsGiveTheirMarkers)
{
    // The two lookups mark a miss differently: the returned text is "@", while the text filled in
    // by reference becomes ">@<". The old content "old" must not survive a miss.
    EXPECT_EQ(LoadLangString(5999), "@");
    QString strText = "old";
    int iFound = -1;
    LoadLangStringTo(strText, 5999, &iFound);
    EXPECT_EQ(strText, ">@<");
    EXPECT_EQ(iFound, 0);
    LoadLangStringTo(strText, 5999); // the found flag is optional
    EXPECT_EQ(strText, ">@<");

    // An offset that no language uses finds nothing even for an id that German has.
    SetLanguageOffset(4000);
    // The lookup adds the offset to the id: 5030 + 4000 = 9030, which has no entry. There is no
    // fallback to the German text.
    EXPECT_EQ(LoadLangString(5030), "@");

    // A text holding '@' gets a blank, so that it never reads as the marker.
    const SLangEntry table[] = {{5001, "@"}, {5002, "a@b"}, {6002, "x"}};
    SetLanguageOffset(LANG_GERMAN);
    // The added blank keeps the stored text "@" apart from a miss: 5001 gives "@ ", while 5003,
    // which is not in the table, gives "@".
    EXPECT_EQ(LoadLangStringFrom(table, 5001), "@ ");
    EXPECT_EQ(LoadLangStringFrom(table, 5002), "a@b ");
    EXPECT_EQ(LoadLangStringFrom(table, 5003), "@");
    SetLanguageOffset(LANG_ENGLISH);
    // With the English offset, 5002 is looked up as 6002 and gives "x"; without an '@' in it no
    // blank is added.
    EXPECT_EQ(LoadLangStringFrom(table, 5002), "x");
}

TEST_F(LangStringsTest, SetsWindowTextsWithSuffix)
{
    QLabel label;
    SetLanguageOffset(LANG_ENGLISH);
    EXPECT_EQ(SetLangWindowText(&label, 5348, ":"), 1);
    EXPECT_EQ(label.text(), "Weight:");
    // A missing text still changes the label: the marker is set with the suffix behind it, and
    // only the return value 0 reports the miss.
    EXPECT_EQ(SetLangWindowText(&label, 5998, " x"), 0);
    EXPECT_EQ(label.text(), ">@< x");
}

TEST_F(LangStringsTest, ChannelNotActiveMessage)
{
    // For a channel the number becomes a letter, 1 for A and 2 for B; for a sensor it stays a
    // number. The texts are written out in full because word order and capitals differ between the
    // languages.
    struct
    {
        int iOffset;
        int iNumber;
        bool bSensor;
        const char* pszExpected;
    } const cases[] = {
        {LANG_GERMAN, 1, false, "Der ausgewählte Kanal (Kanal A) ist zur Zeit nicht aktiv!"},
        {LANG_GERMAN, 2, false, "Der ausgewählte Kanal (Kanal B) ist zur Zeit nicht aktiv!"},
        {LANG_GERMAN, 2, true, "Der ausgewählte Sensor (Sensor 2) ist zur Zeit nicht aktiv!"},
        {LANG_ENGLISH, 1, false, "The selected channel (channel A) is currently not active!"},
        // English lower-cases the channel word first, so it is the one the capital sensor word replaces.
        {LANG_ENGLISH, 3, true, "The selected Sensor (Sensor 3) is currently not active!"},
        {LANG_FRENCH, 2, true, "Le Capteur sélectionné (Capteur 2) n'est pas actif actuellement !"},
    };
    for (const auto& c : cases)
    {
        SetLanguageOffset(c.iOffset);
        QString strText;
        // The message comes back twice, as return value and in the string passed in, and both must
        // agree.
        EXPECT_EQ(FormatChannelNotActive(strText, c.iNumber, c.bSensor), QString::fromUtf8(c.pszExpected));
        EXPECT_EQ(strText, QString::fromUtf8(c.pszExpected));
    }
}

TEST_F(LangStringsTest, MeasurandNames)
{
    // The ids do not follow the type number, for example 3 gives 5030 and 100 gives 5033, so each
    // pair is listed. Types without a name, such as 9, 99 or a negative one, give -1.
    const std::pair<int, int> cases[] = {{0, 5350}, {1, 5351}, {2, 5352}, {3, 5030}, {4, 5347},
                                         {5, 5348}, {6, 5349}, {7, 5353}, {8, 5330}, {100, 5033},
                                         {9, -1},   {-1, -1},  {99, -1}};
    for (const auto& [iType, iId] : cases)
        EXPECT_EQ(GetMeasTypeStringId(iType), iId) << iType;
    SetLanguageOffset(LANG_ENGLISH);
    EXPECT_EQ(LoadLangString(GetMeasTypeStringId(0)), "SG");
}

// Ids that other parts of the program hand to the text layer must find a text in every language
// the menu offers, or the user sees "@".
TEST_F(LangStringsTest, IdsHandedOutByTheProgramHaveTexts)
{
    std::vector<int> ids = {5115, 5320, 5111, PORT_REC_NOT_AVAILABLE};
    // These are the types to which MeasurandNames assigns a text id; the others give -1, which is
    // no id to load.
    for (const int iType : {0, 1, 2, 3, 4, 5, 6, 7, 8, 100})
        ids.push_back(GetMeasTypeStringId(iType));
    CTervik_Send codec;
    for (const uint8_t byMode : {3, 4, 7, 0})
    {
        // A zeroed block of 40 bytes in which only byte 17, the mode, changes. The codec turns the
        // mode into a text id, and that id is what the language loop below looks up.
        std::string block(40, '\0');
        block[17] = static_cast<char>(byMode);
        SSensorRecord rec;
        codec.TerSend_TakeStatorOperation(block, rec);
        ids.push_back(rec.m_iDigitalFunctionTextId);
    }
    for (const int iOffset : {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH})
    {
        SetLanguageOffset(iOffset);
        for (const int iId : ids)
            EXPECT_NE(LoadLangString(iId), "@") << iId << " offset " << iOffset;
    }
}

// The generator turns the language files into the table; a broken line must stop the build with
// the place of the fault rather than lose a text.
class StringTableGenTest : public ::testing::Test
{
protected:
    struct SResult
    {
        int iExitCode;
        QString strOutput; // generated source or error text
    };

    // Writes the four language files, runs the generator on them and collects its result. The
    // arguments are the output path, then German, English, French and Spanish in that order. A
    // language left out becomes an empty file, so the generator gets four inputs in each run. On
    // success the generated source is returned, otherwise what the generator wrote to standard
    // error.
    SResult Run(const QByteArray& german, const QByteArray& english = "", const QByteArray& french = "",
                const QByteArray& spanish = "")
    {
        const QString strDir = m_dir.path();
        const QByteArray* apContents[] = {&german, &english, &french, &spanish};
        const char* apszNames[] = {"de.txt", "en.txt", "fr.txt", "es.txt"};
        QStringList args{strDir + "/out.cpp"};
        for (int i = 0; i < 4; ++i)
        {
            // The file object lives for one pass of the loop; its destructor flushes and closes
            // the file, so the contents are on disk before the generator starts. Truncating lets
            // one test call Run repeatedly in the same directory.
            QFile file(strDir + "/" + apszNames[i]);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(*apContents[i]);
            args << file.fileName();
        }
        // Removes the result of an earlier Run, so that source read below can only come from this
        // one.
        QFile::remove(strDir + "/out.cpp");
        QProcess process;
        process.start(TQ7_STRGEN_PATH, args);
        EXPECT_TRUE(process.waitForFinished(10000));
        SResult result{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
        QFile out(strDir + "/out.cpp");
        if (result.iExitCode == 0 && out.open(QIODevice::ReadOnly))
            result.strOutput = QString::fromUtf8(out.readAll());
        return result;
    }

    // Deleted together with the fixture, and each test has a fixture of its own, so no files pass
    // from one test to the next.
    QTemporaryDir m_dir;
};

TEST_F(StringTableGenTest, WritesOffsetsEscapesAndSpanishPlaceholders)
{
    // The input mixes what the reader must accept: a comment, an empty line, and one blank, two
    // blanks or a tab between id and text. Translations carry the German id and come out shifted,
    // 5001 as 6001, 7001 and 8001.
    const auto result =
        Run("# comment\n\n5001 \"Grüße \\\"x\\\"\\n\\\\\"\n13101  \"115.2k\"\n10002 \" Uhr \"\n",
            "5001 \"Hello\"\n", "5001\t\"Bonjour\"\n", "5001 \"Hola\"\n");
    ASSERT_EQ(result.iExitCode, 0) << result.strOutput.toStdString();
    const QString& src = result.strOutput;
    // Bytes outside ASCII and the line break come out as three-digit octal escapes. Such an escape
    // ends after three digits, so the letter e behind \237 stays a letter; a hexadecimal escape
    // would take it in.
    EXPECT_TRUE(src.contains(R"({5001, "Gr\303\274\303\237e \"x\"\012\\"})")) << src.toStdString();
    EXPECT_TRUE(src.contains(R"({6001, "Hello"})"));
    EXPECT_TRUE(src.contains(R"({7001, "Bonjour"})"));
    EXPECT_TRUE(src.contains(R"({8001, "Hola"})"));
    EXPECT_TRUE(src.contains(R"({10002, " Uhr "})"));
    EXPECT_TRUE(src.contains(R"({13002, "leer"})"));   // prompt without Spanish text
    EXPECT_TRUE(src.contains(R"({13101, "115.2k"})")); // language-neutral, no offset, no copies
    // 16101 would be 13101 shifted by the Spanish offset of 3000.
    EXPECT_FALSE(src.contains("{16101"));
}

TEST_F(StringTableGenTest, RejectsBrokenTablesNamingTheLine)
{
    // Each fault must be reported with the file and line where it shows: a duplicate at its second
    // entry, a clash between languages in the translation. In the last case English 5001 shifts to
    // 6001, which German already uses. The literal that is not UTF-8 is split before its "e",
    // because a hexadecimal escape would otherwise swallow that letter as a further digit.
    struct
    {
        const char* pszName;
        QByteArray german;
        QByteArray english;
        const char* pszWhere;
    } const cases[] = {
        {"duplicate id", "5001 \"a\"\n5001 \"b\"\n", "", "de.txt:2"},
        {"unknown escape", "5001 \"a\\q\"\n", "", "de.txt:1"},
        {"no closing quote", "5001 \"a\n", "", "de.txt:1"},
        {"no quotes", "5001 a\n", "", "de.txt:1"},
        {"text after the quotes", "5001 \"a\" b\n", "", "de.txt:1"},
        {"no id", "\"a\"\n", "", "de.txt:1"},
        {"not UTF-8",
         "5001 \"Gr\xFC\xDF"
         "e\"\n",
         "", "de.txt:1"},
        {"neutral id in a translation", "13101 \"x\"\n", "13101 \"x\"\n", "en.txt:1"},
        {"collision with a shifted id", "5001 \"a\"\n6001 \"b\"\n", "5001 \"c\"\n", "en.txt:1"},
    };
    for (const auto& c : cases)
    {
        const auto result = Run(c.german, c.english);
        EXPECT_NE(result.iExitCode, 0) << c.pszName;
        EXPECT_TRUE(result.strOutput.contains(c.pszWhere))
            << c.pszName << ": " << result.strOutput.toStdString();
    }
}

} // namespace
