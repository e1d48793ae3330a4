#include "QtPrint.h"
#include "TempXdgHome.h"
#include "base/Environment.h"
#include "base/FolderReason.h"
#include "base/LangStrings.h"
#include "platform/ProfileStore.h"
#include "testsupport/ScopedBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace
{

uint32_t Le32(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(EnvironmentFirstStart, MarkerAdvancesOncePerStartAndRestartsAfterAReset)
{
    CTempXdgHome home;
    CProfileStore profile;
    const std::array<const char*, 6> written{{
        "666666176937360451STR_FIRST_TIME_OF_APP_1",
        "649671726937360452STR_FIRST_TIME_OF_APP_2",
        "649671726937360453STR_FIRST_TIME_OF_APP_3",
        "\"Hello World!\"STR_FIRST_T_NO_ITS_NOT",
        "\"Hello World!\"STR_FIRST_T_NO_ITS_NOT",
        "\"Hello World!\"STR_FIRST_T_NO_ITS_NOT",
    }};
    for (std::size_t start = 0; start < written.size(); ++start)
    {
        CEnvironment env(nullptr);
        EXPECT_EQ(env.TestFirstTimeOfApp(profile), start == 0) << start;
        EXPECT_EQ(env.EnvReg().bFirstTimeOfApp, start == 0 ? 1 : 0);
        EXPECT_EQ(profile.GetProfileString("Language", "IsFirstTimeOfApp"), QString(written[start])) << start;
    }

    // Anything else is left alone, and comparisons are exact.
    profile.WriteProfileString("Language", "IsFirstTimeOfApp", "649671726937360450str_first_time_of_app_0");
    EXPECT_FALSE(CEnvironment(nullptr).TestFirstTimeOfApp(profile));
    EXPECT_EQ(profile.GetProfileString("Language", "IsFirstTimeOfApp"),
              "649671726937360450str_first_time_of_app_0");

    // The version reset deletes the profile: the next start is a first start again.
    EXPECT_EQ(CEnvironment::DeleteRegKeyTree(profile), 1);
    EXPECT_EQ(CEnvironment::DeleteRegKeyTree(profile, "No\\Such\\Section"), 1);
    EXPECT_TRUE(CEnvironment(nullptr).TestFirstTimeOfApp(profile));
}

TEST(EnvironmentAccounts, SensorLogAccountNeedsBothStoredValuesToMatch)
{
    CTempXdgHome home;
    CScopedVariable domain("USERDOMAIN", " Werk-Nord ");
    CProfileStore profile;
    CEnvironment env(nullptr);
    env.CollectEnvironment(profile);
    EXPECT_EQ(env.EnvReg().strDomainName, "werk-nord");

    // Nothing is built in: without stored values no account forces the log.
    EXPECT_FALSE(env.IsSensorLogAccount(profile));
    profile.WriteProfileString("Settings", "SensorLogUserName", env.EnvReg().strUserName.toUpper());
    EXPECT_FALSE(env.IsSensorLogAccount(profile));
    profile.WriteProfileString("Settings", "SensorLogDomainName", "WERK-NORD");
    EXPECT_TRUE(env.IsSensorLogAccount(profile));
    profile.WriteProfileString("Settings", "SensorLogDomainName", "werk-sued");
    EXPECT_FALSE(env.IsSensorLogAccount(profile));
}

TEST(EnvironmentGetters, VariablesAreTrimmedNamesLoweredPathsKeptMissingOnesNamed)
{
    CScopedVariable home("HOME", "  /Home/Tech Nik ");
    CScopedVariable tmp("TMPDIR", "/Var/Tmp/TQ7");
    CScopedVariable domain("USERDOMAIN", " CORP ");
    CScopedVariable server("LOGONSERVER", nullptr);
    EXPECT_EQ(CEnvironment::GetHomePathEnv(), "/Home/Tech Nik");
    EXPECT_EQ(CEnvironment::GetTempDirEnv(true), "/Var/Tmp/TQ7");
    EXPECT_EQ(CEnvironment::GetUserDomainEnv(), "corp");
    EXPECT_EQ(CEnvironment::GetLogonServerEnv(), "LOGONSERVER n.a.");
    {
        CScopedVariable blank("USERDOMAIN", "   ");
        CScopedVariable noHome("HOME", nullptr);
        CScopedVariable noTmp("TMPDIR", nullptr);
        EXPECT_EQ(CEnvironment::GetUserDomainEnv(), "USERDOMAIN n.a.");
        EXPECT_EQ(CEnvironment::GetHomePathEnv(), "HOMEPATH n.a.");
        EXPECT_EQ(CEnvironment::GetTempDirEnv(true), "/tmp");
    }

    const QString user = CEnvironment::GetUserNameEnv(true);
    ASSERT_FALSE(user.isEmpty());
    EXPECT_EQ(user, user.toLower());
    EXPECT_EQ(CEnvironment::GetUserNameEnv(false), user.left(1).toUpper() + user.mid(1));
    const QString computer = CEnvironment::GetComputerNameEnv();
    EXPECT_FALSE(computer.isEmpty());
    EXPECT_EQ(computer, computer.toLower());
}

TEST(EnvironmentFolders, MakerFolderIsMadeBelowTheLocalDataFolder)
{
    CTempXdgHome home;
    CScopedBoxes scopedBoxes;
    CScriptedBoxPresenter* boxes = scopedBoxes.Get();
    CEnvironment env(nullptr);

    QString data;
    EXPECT_TRUE(env.GetLocalAppDataDir(data));
    EXPECT_EQ(data, home.DataPath());

    const QString maker = home.DataPath() + "/Tervik";
    EXPECT_EQ(env.CreateAppDataSubDir("Tervik"), maker);
    EXPECT_TRUE(QFileInfo(maker).isDir());
    EXPECT_EQ(env.CreateAppDataSubDir("Tervik"), maker); // already there
    EXPECT_TRUE(boxes->Boxes().empty());

    EXPECT_EQ(env.CreateAppDataSubDir("Missing/Tervik"), home.DataPath());
    Touch(home.DataPath() + "/Blocked");
    SetLanguageOffset(LANG_FRENCH);
    EXPECT_EQ(env.CreateAppDataSubDir("Blocked"), home.DataPath());
    SetLanguageOffset(LANG_GERMAN);
    const std::vector<SBoxRequest> shown = boxes->Boxes();
    ASSERT_EQ(shown.size(), 2u);
    // Each box names the folder and the reason: the file in the folder's place in the program's
    // language, a missing parent (a reason the program does not name) in the system's words.
    EXPECT_EQ(shown[0].strText, "Error: 84866 Path could not be found!\n" + home.DataPath() +
                                    "/Missing/Tervik: " + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(shown[1].strText, "Error: 84833 SE Path could not be found!\n" + home.DataPath() +
                                    "/Blocked: un fichier se trouve à la place d'un dossier");
    EXPECT_EQ(shown[1].eButtons, EBoxButtons::Ok);
}

// The reasons the program names are said in its language, whatever the system's language; any
// other keeps the system's words.
TEST(EnvironmentFolders, FolderReasonsAreInTheProgramsLanguage)
{
    struct SCase
    {
        int iErrno;
        EFolderReason eReason;
        const char* pszGerman;
        const char* pszEnglish;
        const char* pszFrench;
    };
    const std::array<SCase, 7> cases{{
        {EROFS, EFolderReason::ReadOnly, "schreibgeschütztes Dateisystem", "read-only file system",
         "système de fichiers en lecture seule"},
        {EACCES, EFolderReason::NoPermission, "keine Berechtigung", "no permission", "autorisation refusée"},
        {EPERM, EFolderReason::NoPermission, "keine Berechtigung", "no permission", "autorisation refusée"},
        {ENOSPC, EFolderReason::NoSpace, "kein Speicherplatz frei", "no space left", "plus d'espace libre"},
        {EDQUOT, EFolderReason::NoSpace, "kein Speicherplatz frei", "no space left", "plus d'espace libre"},
        {EEXIST, EFolderReason::FileInTheWay, "wo ein Ordner sein sollte, steht eine Datei",
         "a file stands where a folder should be", "un fichier se trouve à la place d'un dossier"},
        {ENOTDIR, EFolderReason::FileInTheWay, "wo ein Ordner sein sollte, steht eine Datei",
         "a file stands where a folder should be", "un fichier se trouve à la place d'un dossier"},
    }};
    for (const SCase& c : cases)
    {
        EXPECT_EQ(FolderReasonOf(c.iErrno), c.eReason) << c.iErrno;
        for (const auto& [iOffset, pszText] : {std::pair{LANG_GERMAN, c.pszGerman},
                                               std::pair{LANG_ENGLISH, c.pszEnglish},
                                               std::pair{LANG_FRENCH, c.pszFrench}})
        {
            SetLanguageOffset(iOffset);
            EXPECT_EQ(FolderReasonText(c.iErrno), QString::fromUtf8(pszText)) << c.iErrno << " " << iOffset;
        }
    }
    SetLanguageOffset(LANG_FRENCH);
    EXPECT_EQ(FolderReasonOf(EIO), EFolderReason::Other);
    EXPECT_EQ(FolderReasonText(EIO), QString::fromLocal8Bit(std::strerror(EIO)));
    SetLanguageOffset(LANG_GERMAN);
}

// A data folder on a read-only file system, with the program's folder in it or (a fresh account)
// without: the program starts with what there is and says afterwards, in the user's language and
// with the reason in it, that files cannot be kept there; no box holds up the start. A full data
// folder that cannot take the program's folder is named with its reason in the user's language as
// well. The file systems are mounts in a private mount namespace of a child process; where the
// system allows no such namespace the test is skipped.
TEST(EnvironmentFolders, AReadOnlyDataFolderIsUsedAndNamedAfterTheStart)
{
    enum class EData
    {
        ReadOnlyWithFolder,
        ReadOnlyWithoutFolder,
        Full
    };
    struct SLanguage
    {
        int iOffset;
        const char* pszNotice;
        const char* pszReadOnly;
        const char* pszNoSpace;
    };
    const std::array<SLanguage, 3> languages{{
        {LANG_GERMAN, "In den Datenordner ", "(schreibgeschütztes Dateisystem)", ": kein Speicherplatz frei"},
        {LANG_ENGLISH, "The data folder ", "(read-only file system)", ": no space left"},
        {LANG_FRENCH, "Le dossier de données ", "(système de fichiers en lecture seule)", ": plus d'espace libre"},
    }};
    for (const SLanguage& language : languages)
        for (const EData eData : {EData::ReadOnlyWithFolder, EData::ReadOnlyWithoutFolder, EData::Full})
        {
            CTempXdgHome home;
            const QString data = home.DataPath();
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
            {
                const QByteArray mountPoint = QFile::encodeName(data);
                // A file system with room for its root alone is full for any new folder.
                const char* pszOptions = eData == EData::Full ? "nr_inodes=1" : nullptr;
                if (::unshare(CLONE_NEWNS) != 0 ||
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, pszOptions) != 0)
                    _exit(77);
                if (eData == EData::ReadOnlyWithFolder)
                    QDir(data).mkdir("Tervik");
                if (eData != EData::Full &&
                    ::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                    _exit(77);
                SetLanguageOffset(language.iOffset);
                CScopedBoxes scopedBoxes;
                CEnvironment env(nullptr);
                const std::vector<SBoxRequest>& boxes = scopedBoxes.Get()->Boxes();
                // The program's folder where it is; else the data folder itself, as for any folder
                // that cannot be made.
                if (env.CreateAppDataSubDir("Tervik") != (eData == EData::ReadOnlyWithFolder ? data + "/Tervik" : data))
                    _exit(1);
                if (eData == EData::Full)
                {
                    // A folder that cannot be made for want of space is no notice: the box of any
                    // other failure, with the reason in the user's language.
                    if (boxes.size() != 1 ||
                        !boxes[0].strText.endsWith(data + "/Tervik" + QString::fromUtf8(language.pszNoSpace)))
                        _exit(4);
                    _exit(0);
                }
                if (!boxes.empty()) // nothing holds up the start
                    _exit(2);
                // The notice waits for the main window, in the user's language and without a code.
                const QString notice = env.TakeStartNotice();
                if (!notice.startsWith(QString::fromUtf8(language.pszNotice) + data + "/Tervik") ||
                    !notice.contains(QString::fromUtf8(language.pszReadOnly)) || notice.contains("84833") ||
                    !env.TakeStartNotice().isEmpty())
                    _exit(3);
                _exit(0);
            }
            int iStatus = 0;
            ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
            ASSERT_TRUE(WIFEXITED(iStatus));
            if (WEXITSTATUS(iStatus) == 77)
                GTEST_SKIP() << "no private mount namespace here";
            EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "language " << language.iOffset << ", case " << static_cast<int>(eData);
        }
}

TEST(EnvironmentFolders, DataFolderOfAFreshAccountIsMadeFirst)
{
    CTempXdgHome home;
    const QByteArray fresh = home.Path().toUtf8() + "/new/share";
    CScopedVariable data("XDG_DATA_HOME", fresh.constData());
    CEnvironment env(nullptr);
    EXPECT_EQ(env.CreateAppDataSubDir("Tervik"), QString(fresh) + "/Tervik");
    EXPECT_TRUE(QFileInfo(QString(fresh) + "/Tervik").isDir());
}

TEST(EnvironmentFiles, FileExistsWithWildcardsAndRemoveFile)
{
    CTempXdgHome home;
    const QString dir = home.Path() + "/tmp";
    Touch(dir + "/DGM_20261214.bmp");
    Touch(dir + "/run[1].csv");
    QDir(dir).mkdir("Sensors");

    const std::array<std::pair<const char*, bool>, 8> cases{{
        {"/DGM_20261214.bmp", true},
        {"/*.bmp", true},
        {"/DGM_????????.bmp", true},
        {"/DGM_???????.bmp", false},
        {"/run[1].csv", true},
        {"/run?.csv", false},
        {"/Sensors", true},
        {"/*.txt", false},
    }};
    for (const auto& [name, exists] : cases)
        EXPECT_EQ(CEnvironment::FileExists(dir + name), exists) << name;
    EXPECT_FALSE(CEnvironment::FileExists(""));

    EXPECT_TRUE(CEnvironment::RemoveFile(dir + "/run[1].csv"));
    EXPECT_FALSE(QFile::exists(dir + "/run[1].csv"));
    EXPECT_FALSE(CEnvironment::RemoveFile(dir + "/run[1].csv"));
    EXPECT_FALSE(CEnvironment::RemoveFile(dir + "/Sensors"));
    EXPECT_TRUE(QFileInfo(dir + "/Sensors").isDir());
}

QImage SamplePicture()
{
    // Three by two pixels, every one different, in a 24-bit format.
    QImage image(3, 2, QImage::Format_RGB888);
    const std::array<QRgb, 6> colours{qRgb(255, 0, 0),  qRgb(0, 255, 0),    qRgb(0, 0, 255),
                                      qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(255, 255, 255)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

TEST(EnvironmentBitmap, DibHas32BitRowsBottomUpAfterOneColourSlot)
{
    const auto dib = CEnvironment::BitmapToDib(SamplePicture(), CEnvironment::BI_RGB);
    ASSERT_TRUE(dib.has_value());
    ASSERT_EQ(dib->size(), 40u + 4u + 3u * 2u * 4u);
    const QByteArray bytes(reinterpret_cast<const char*>(dib->data()), static_cast<int>(dib->size()));
    EXPECT_EQ(Le32(bytes, 0), 40u);
    EXPECT_EQ(Le32(bytes, 4), 3u);
    EXPECT_EQ(Le32(bytes, 8), 2u);
    EXPECT_EQ(bytes[12], 1);         // planes
    EXPECT_EQ(bytes[14], 32);        // bits per pixel
    EXPECT_EQ(Le32(bytes, 16), 0u);  // uncompressed
    EXPECT_EQ(Le32(bytes, 20), 24u); // image size
    EXPECT_EQ(Le32(bytes, 40), 0u);  // the colour slot
    // Bits start 44 bytes in, bottom row first, as blue, green, red, zero.
    EXPECT_EQ(bytes.mid(44, 4), QByteArray("\x1e\x14\x0a\x00", 4));
    EXPECT_EQ(bytes.mid(56, 4), QByteArray("\x00\x00\xff\x00", 4));

    EXPECT_FALSE(CEnvironment::BitmapToDib(SamplePicture(), CEnvironment::BI_BITFIELDS).has_value());
    EXPECT_FALSE(CEnvironment::BitmapToDib(QImage(), CEnvironment::BI_RGB).has_value());
}

TEST(EnvironmentBitmap, BmpFileHasPixelsAtOffset58AndReadsBack)
{
    CTempXdgHome home;
    const QString path = home.Path() + "/tmp/TEMP_DIAGRAM.bmp";
    const QImage picture = SamplePicture();
    ASSERT_TRUE(CEnvironment::SaveWindowAsBitmap(path, picture));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 14 + 68);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(Le32(bytes, 2), 82u);
    EXPECT_EQ(Le32(bytes, 6), 0u);
    EXPECT_EQ(Le32(bytes, 10), 58u);
    EXPECT_EQ(Le32(bytes, 14), 40u);

    QImage read(path);
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.size(), picture.size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(read.pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(EnvironmentBitmap, UnwritableTargetFailsAndKeepsThePreviousPicture)
{
    CTempXdgHome home;
    EXPECT_FALSE(CEnvironment::SaveWindowAsBitmap(home.Path() + "/no/such/folder/x.bmp", SamplePicture()));
    EXPECT_FALSE(CEnvironment::WriteDibFile(home.Path() + "/tmp/short.bmp", std::vector<uint8_t>(10)));
    EXPECT_FALSE(QFile::exists(home.Path() + "/tmp/short.bmp"));
}

} // namespace
