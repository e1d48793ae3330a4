/*
 * Checks the settings store: values written under section and key names must come back from a new
 * store on the same file, and missing or unusable ones give the caller's default. Each test
 * creates a temporary config home first, because the stores take their default path from it. Most
 * tests close one store and open another to see what really reached the file. The later ones put
 * damaged content or something other than a regular file in its place, and check what is reported,
 * what is kept and that the store stays usable.
 */
#include "platform/ProfileStore.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include <array>
#include <cstdint>

namespace
{

TEST(ProfileStore, FileLivesUnderTheCompanyFolderOfTheConfigHome)
{
    CTempConfigHome home;
    EXPECT_EQ(CProfileStore::DefaultFilePath(), home.Path() + "/config/Tervik Omnidat GmbH/TQ7.conf");

    {
        CProfileStore store;
        EXPECT_TRUE(store.WriteProfileString("Version", "Version", "3.03"));
        // Flush reports whether the values could be written, so a failure shows here and not just
        // as a missing file below.
        EXPECT_TRUE(store.Flush());
    }
    EXPECT_TRUE(QFile::exists(home.Path() + "/config/Tervik Omnidat GmbH/TQ7.conf"));
}

TEST(ProfileStore, ValuesSurviveReopeningWithTheirNamesAsGiven)
{
    CTempConfigHome home;
    {
        // The block ends the store's life, so the values below come from the file and not from
        // this object.
        CProfileStore store;
        store.WriteProfileInt("COM Einstellungen", "007_State  ID", -11);
        store.WriteProfileString("COM Einstellungen", "007_Name", "COM7   USB Serial, \"left\" = 1");
        // A backslash separates nested sections: this entry lies in TreeState, inside Configs,
        // inside AllViewState.
        store.WriteProfileInt("AllViewState\\Configs\\TreeState", "FolderState_3", 0);
        store.WriteProfileString("Settings", "Empty", "");
        // In Qt's settings format a leading @ marks a typed value. The text must be escaped on
        // writing, or it would come back as the bytes "x".
        store.WriteProfileString("Settings", "AtSign", "@ByteArray(x)");
    }
    CProfileStore store;
    EXPECT_EQ(store.GetProfileInt("COM Einstellungen", "007_State  ID", 5), -11);
    EXPECT_EQ(store.GetProfileString("COM Einstellungen", "007_Name"), "COM7   USB Serial, \"left\" = 1");
    EXPECT_EQ(store.GetProfileInt("AllViewState\\Configs\\TreeState", "FolderState_3", 1), 0);
    // The default stands in for a missing entry, not for an empty one, so "n.a." must not appear.
    EXPECT_EQ(store.GetProfileString("Settings", "Empty", "n.a."), "");
    EXPECT_EQ(store.GetProfileString("Settings", "AtSign"), "@ByteArray(x)");
    // Sub-sections are separate from their parents and siblings.
    EXPECT_EQ(store.GetProfileInt("AllViewState\\Configs", "FolderState_3", 1), 1);
    EXPECT_EQ(store.GetProfileInt("AllViewState\\Configs\\WindowPos", "FolderState_3", 1), 1);
}

TEST(ProfileStore, MissingOrForeignValuesGiveTheDefault)
{
    CTempConfigHome home;
    CProfileStore store;
    store.WriteProfileString("Language", "Language", "not a number");
    store.WriteProfileBinary("Language", "Block", QByteArray("\x01\x02", 2));

    EXPECT_EQ(store.GetProfileInt("Language", "Missing", 1000), 1000);
    // The entry exists but its text is no number, so the caller gets the default and not 0.
    EXPECT_EQ(store.GetProfileInt("Language", "Language", 1000), 1000);
    EXPECT_EQ(store.GetProfileString("Version", "Version", "0.0"), "0.0");
    // Ordinary text is not passed off as a byte block; the result is empty, just as for a missing
    // key.
    EXPECT_FALSE(store.GetProfileBinary("Language", "Language").has_value());
    EXPECT_FALSE(store.GetProfileBinary("Language", "Missing").has_value());
}

TEST(ProfileStore, ByteBlocksAreTakenOnlyAtTheirExactLength)
{
    CTempConfigHome home;
    std::array<std::uint8_t, 72> record{};
    // The cast keeps the low eight bits: entry 38 is 266 and is stored as 10, a line feed, which
    // would break a line if it were written raw.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i * 7); // includes 0x00, '\n', '@', 0xFF-range bytes
    {
        CProfileStore store;
        ASSERT_TRUE(store.WriteProfileBinary("AllViewState\\Configs\\TreeState", "TreeCtrlStruct",
                                             record.data(), record.size()));
    }
    CProfileStore store;
    std::array<std::uint8_t, 72> same{};
    EXPECT_TRUE(store.GetProfileBinary("AllViewState\\Configs\\TreeState", "TreeCtrlStruct", same.data(),
                                       same.size()));
    EXPECT_EQ(same, record);

    std::array<std::uint8_t, 60> shorter;
    // The filling differs from the stored first byte, which is 0, so even a partial copy would be
    // noticed.
    shorter.fill(0xAA);
    EXPECT_FALSE(store.GetProfileBinary("AllViewState\\Configs\\TreeState", "TreeCtrlStruct", shorter.data(),
                                        shorter.size()));
    EXPECT_EQ(shorter[0], 0xAA) << "a rejected block must leave the caller's record untouched";
    // A larger record is refused as well, not filled in part: 72 stored bytes fit neither 60 nor
    // 80.
    std::array<std::uint8_t, 80> longer{};
    EXPECT_FALSE(store.GetProfileBinary("AllViewState\\Configs\\TreeState", "TreeCtrlStruct", longer.data(),
                                        longer.size()));
}

TEST(ProfileStore, DeletingATreeRemovesItsSubSectionsOnly)
{
    CTempConfigHome home;
    CProfileStore store;
    store.WriteProfileInt("AllViewState\\Configs\\WindowPos", "X", 10);
    store.WriteProfileInt("AllViewState\\BarState\\ViewBar", "Bars", 3);
    store.WriteProfileInt("Language", "Language", 2000);

    // AllViewState has no entries of its own here; naming it is enough to remove what lies in the
    // sections below it.
    EXPECT_TRUE(store.DeleteKeyTree("AllViewState"));
    EXPECT_FALSE(store.HasEntry("AllViewState\\Configs\\WindowPos", "X"));
    EXPECT_FALSE(store.HasEntry("AllViewState\\BarState\\ViewBar", "Bars"));
    EXPECT_EQ(store.GetProfileInt("Language", "Language", 0), 2000);
    EXPECT_TRUE(store.DeleteKeyTree("NeverThere")) << "a missing section counts as deleted";

    // Without a section name the whole content goes, Language included.
    EXPECT_TRUE(store.DeleteKeyTree());
    EXPECT_FALSE(store.HasEntry("Language", "Language"));
    // The first store is still open, so the deletion must be visible to others without waiting for
    // its destructor.
    CProfileStore reopened;
    EXPECT_FALSE(reopened.HasEntry("Language", "Language"));
}

TEST(ProfileStore, TwoStoresOnOneFileSeeEachOthersWrites)
{
    CTempConfigHome home;
    CProfileStore first;
    CProfileStore second;
    // Neither store is flushed or closed between these steps. A write or deletion through one must
    // be seen by the next read through the other, so a store may not rely on values it read
    // earlier.
    first.WriteProfileInt("Language", "WriteLogFile", 0);
    EXPECT_EQ(second.GetProfileInt("Language", "WriteLogFile", 1), 0);
    second.DeleteKeyTree();
    EXPECT_EQ(first.GetProfileInt("Language", "WriteLogFile", 1), 1);
}

TEST(ProfileStore, DamagedFileGivesDefaultsAndCanBeReset)
{
    CTempConfigHome home;
    const QString path = CProfileStore::DefaultFilePath();
    {
        // Writing once creates the folder and the file that the next block overwrites.
        CProfileStore store;
        store.WriteProfileString("Version", "Version", "3.03");
    }
    {
        // The block closes the file, so the damaged bytes are on disk before the store opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Version\nVersion=\x01\xff\xfe garbage\n[[[\n=\n");
    }
    CProfileStore store;
    EXPECT_FALSE(store.LastErrorText().isEmpty());
    EXPECT_EQ(store.GetProfileInt("Language", "Language", 1000), 1000);
    // Clearing everything must work even after a damaged start, and what is written afterwards has
    // to last.
    EXPECT_TRUE(store.DeleteKeyTree());
    store.WriteProfileString("Version", "Version", "3.03");
    EXPECT_TRUE(store.Flush());
    CProfileStore reopened;
    EXPECT_EQ(reopened.GetProfileString("Version", "Version"), "3.03");
}

TEST(ProfileStore, OnlyPlainLinesOfASettingsFileAreTaken)
{
    struct SCase
    {
        // Given without a line ending; the loop adds one.
        QByteArray line;
        bool bTaken;
    };
    // The text is judged after its escapes are resolved: \x40, \x0040 and \100 all stand for @
    // (64), and \x56\x61 for "Va", so each of those lines still spells @Variant. An @ inside a
    // word or a doubled one at the start is plain text. A backslash at the end would join the next
    // line to this one, so it is refused. The zero byte needs the explicit length 7, or the
    // literal would end at it. A lone \xe4 is not valid UTF-8.
    const SCase cases[] = {
        {"[Language]", true},
        {"; a comment", true},
        {"Language=1000", true},
        {"Name=user@host, \"a@b\"", true},
        {"Text=@@at the start", true},
        {"Block=@ByteArray(\\x1\\0abc)", true},
        {"Raw=@String(\\0a)", true},
        {"Empty=", true},
        // Typed values would reach a decoder of their own, however they are spelled.
        {"Big=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)", false},
        {"When=@DateTime(\\0)", false},
        {"Rect=@Rect(0 0 1 1)", false},
        {"List=a, @Variant(\\0)", false},
        {"Quoted=\"@Variant(\\0)\"", false},
        {"Empty quotes=\"\"@Variant(\\0)", false},
        {"Hex=\\x40Variant(\\0)", false},
        {"Hex4=\\x0040Variant(\\0)", false},
        {"Octal=\\100Variant(\\0)", false},
        {"Escaped letters=@\\x56\\x61riant(\\0)", false},
        {"Continued=abc\\", false},
        {"no equals sign", false},
        {"=no key", false},
        {"[Section", false},
        {"[Sec;tion]", false},
        {"Ke;y=1", false},
        {"Value=1 ; a comment", true},
        {QByteArray("Nul=a\0b", 7), false},
        {"Latin1=\xe4", false},
    };
    for (const SCase& c : cases)
    {
        // Lines go in with a Windows ending and must come out with a bare line feed.
        const SSettingsText checked = CheckSettingsText(c.line + "\r\n");
        EXPECT_EQ(checked.nDamagedLines, c.bTaken ? 0 : 1) << c.line.constData();
        // A refused line vanishes with its line ending, so nothing is left of a text that had no
        // other line.
        EXPECT_EQ(checked.clean, c.bTaken ? c.line + "\n" : QByteArray()) << c.line.constData();
    }
}

// A settings file of random bytes, or with a typed value among good ones: the user is told (the
// store's problem), the file as it was is kept beside it, and what can be read is read.
TEST(ProfileStore, ADamagedFileIsKeptBesideAndItsGoodEntriesAreRead)
{
    CTempConfigHome home;
    const QString path = CProfileStore::DefaultFilePath();
    {
        CProfileStore store;
        store.WriteProfileInt("Language", "Language", 1000);
    }
    // Kept outside the blocks to compare the copy with it byte for byte later.
    QByteArray damaged;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Language is the one section in the file, so the typed value added at the end belongs to
        // it and is looked up there below. The last line is raw bytes without an equals sign.
        damaged = file.readAll() + "Big=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)\n\x93\xff\x01\n";
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    {
        CProfileStore store;
        EXPECT_EQ(store.Problem().eKind, EProfileProblem::Damaged);
        EXPECT_EQ(store.Problem().strCopyPath, path + ".damaged");
        // The refused lines do not cost the good ones: the entry before them is still read.
        EXPECT_EQ(store.GetProfileInt("Language", "Language", 0), 1000);
        EXPECT_FALSE(store.HasEntry("Language", "Big"));
    }
    QFile copy(path + ".damaged");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    // Told once: the file read next time is sound.
    CProfileStore reopened;
    // The first store has left a cleaned file in place, so there is no problem to report now and
    // the good entry is still there.
    EXPECT_EQ(reopened.Problem().eKind, EProfileProblem::None);
    EXPECT_EQ(reopened.GetProfileInt("Language", "Language", 0), 1000);

    // A second damaged file does not take the place of the first copy.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\xff\xfe\x00garbage");
    }
    CProfileStore third(path);
    // The name ".damaged" is taken by the first copy, so the next one gets a number and the
    // earlier content survives.
    EXPECT_EQ(third.Problem().strCopyPath, path + ".damaged-2");
}

TEST(ProfileStore, UnwritableFolderIsReported)
{
    CTempConfigHome home;
    QFile marker(home.Path() + "/config");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly)); // a file where the folder should be
    marker.close();
    CProfileStore store;
    store.WriteProfileInt("Language", "Language", 0);
    // The failure shows when the values are to reach the disk, so a caller who must know has to
    // call Flush.
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.LastErrorText().contains("cannot be written")) << store.LastErrorText().toStdString();
}

// Only a regular file is read or written. Anything else in its place (a FIFO would block the
// start) is left alone: the store reports it, gives the defaults and keeps this run's settings
// in a stand-in.
TEST(ProfileStore, ASettingsFileThatIsNoRegularFileIsReportedAndLeftAlone)
{
    struct SCase
    {
        const char* pszWhat;
        // Puts the obstacle at the settings path. An ASSERT that fails in here leaves just this
        // function, not the test.
        std::function<void(const QString& path)> make;
        EProfileProblem eKind;
    };
    const SCase cases[] = {
        {"FIFO",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         EProfileProblem::CannotRead},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         EProfileProblem::CannotRead},
        {"dangling link",
         [](const QString& path)
         { ASSERT_EQ(::symlink("/nonexistent/tq7.conf", QFile::encodeName(path).constData()), 0); },
         EProfileProblem::CannotRead},
        {"folder under a file", [](const QString&) {}, EProfileProblem::CannotWrite},
    };
    // Each round gets a new config home, so an obstacle from one case cannot disturb the next.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CTempConfigHome home;
        const QString path = CProfileStore::DefaultFilePath();
        // Here the obstacle lies higher up: a plain file named "config" where a folder is needed,
        // so the settings folder cannot be created. The other cases need that folder first, to put
        // something in the file's place.
        if (c.eKind == EProfileProblem::CannotWrite)
        {
            QFile blocker(home.Path() + "/config");
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        else
        {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            c.make(path);
        }
        CProfileStore store;
        EXPECT_EQ(store.Problem().eKind, c.eKind);
        EXPECT_EQ(store.Problem().strPath, path);
        EXPECT_FALSE(store.LastErrorText().isEmpty());
        EXPECT_EQ(store.GetProfileInt("Language", "Language", 1000), 1000);
        // This run's settings still work; the thing in the file's place is not touched.
        store.WriteProfileInt("Language", "Language", 2000);
        // The value just written wins over the default although the real path is unusable, so the
        // program can go on with its settings for this run.
        EXPECT_EQ(store.GetProfileInt("Language", "Language", 1000), 2000);
        store.Flush();
        if (c.eKind == EProfileProblem::CannotRead)
        {
            EXPECT_NE(store.FilePath(), path);
        }
        struct stat st
        {
        };
        if (std::string(c.pszWhat) == "FIFO")
        {
            // lstat looks at the entry itself without opening it, so the check cannot block on the
            // FIFO. The mode is read after lstat has succeeded, as st is not filled otherwise.
            EXPECT_TRUE(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
    }
    // A sound file reports nothing.
    CTempConfigHome home;
    CProfileStore store;
    EXPECT_EQ(store.Problem().eKind, EProfileProblem::None);
}

} // namespace
