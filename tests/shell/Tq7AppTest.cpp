/*
 * Tests the start and end of the application object and what it leaves in the settings profile.
 * Each test that touches settings first creates a temporary config home, writes a profile there,
 * and then either calls the version reset directly or runs a whole application from InitInstance
 * through closing the main window to ExitInstance. Results are mostly read back through a new
 * profile store, so they show what was really stored. The last test starts a second process to
 * show that a restart waits for a named lock.
 */
#include "frame/Tq7App.h"

#include "platform/ProfileStore.h"
#include "platform/RestartLock.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "frame/MainFrame.h"
#include "frame/Tq7View.h"
#include "tests/platform/TempConfigHome.h"

#include "QtPrint.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace
{

// Writes a profile with a language and a window position, and a version unless strVersion is
// empty. The Flush matters because the tests read these entries through a different CProfileStore.
void FillProfile(const std::optional<QString>& strVersion)
{
    CProfileStore profile;
    if (strVersion)
        profile.WriteProfileString("Version", "Version", *strVersion);
    profile.WriteProfileInt("Language", "Language", 2000);
    profile.WriteProfileInt("AllViewState\\Configs\\WindowPos", "X", 40);
    ASSERT_TRUE(profile.Flush());
}

TEST(Tq7App, SettingsOfAnotherVersionAreDeletedOnce)
{
    struct SCase
    {
        const char* szName;
        std::optional<QString> strStored;
        bool bDeleted;
    };
    // The stored version must match exactly: a single blank before or after 3.03 counts as another
    // version, and so does a missing entry.
    const SCase cases[] = {
        {"same version", QString("3.03"), false},   {"older version", QString("3.02"), true},
        {"trailing blank", QString("3.03 "), true}, {"leading blank", QString(" 3.03"), true},
        {"no entry", std::nullopt, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // A new home for each row, so that entries left by the previous case cannot decide this
        // one.
        CTempConfigHome home;
        FillProfile(c.strStored);

        CProfileStore profile;
        EXPECT_EQ(CTq7App::ResetSettingsOnNewVersion(profile), c.bDeleted);
        EXPECT_EQ(profile.HasEntry("Language", "Language"), !c.bDeleted);
        EXPECT_EQ(profile.HasEntry("AllViewState\\Configs\\WindowPos", "X"), !c.bDeleted);

        // The main window stores the version when it closes; the next start keeps everything.
        profile.WriteProfileString("Version", "Version", CTq7App::VersionForProfile());
        // The value 0 is deliberate: HasEntry asks whether the entry exists, not whether it
        // differs from a default. With the current version stored just before, the second reset
        // must report false and keep it.
        profile.WriteProfileInt("Language", "Language", 0);
        EXPECT_FALSE(CTq7App::ResetSettingsOnNewVersion(profile));
        EXPECT_TRUE(profile.HasEntry("Language", "Language"));
    }
}

TEST(Tq7App, SerialPortNamesSurviveTheVersionReset)
{
    CTempConfigHome home;
    FillProfile(QString("3.02"));
    {
        // The block destroys this store before the next one is opened; the entries must be visible
        // to that second store although Flush is not called here.
        CProfileStore profile;
        profile.WriteProfileString("PortAliases", "COM3", "usb:0403:6001:FT1234:00");
        profile.WriteProfileString("PortAliases", "COM7", "path:/dev/ttyS0");
    }
    CProfileStore profile;
    EXPECT_TRUE(CTq7App::ResetSettingsOnNewVersion(profile));
    EXPECT_FALSE(profile.HasEntry("Language", "Language"));
    EXPECT_EQ(profile.EntryNames("PortAliases"), (QStringList{"COM3", "COM7"}));
    EXPECT_EQ(profile.GetProfileString("PortAliases", "COM3"), "usb:0403:6001:FT1234:00");

    // On disk as well.
    ASSERT_TRUE(profile.Flush());
    // Reads the raw file, past the store's own view of it, to see that the deleted group is gone
    // from the disk and the port names are not.
    QFile file(profile.FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("[PortAliases]")) << content.constData();
    EXPECT_FALSE(content.contains("[Language]")) << content.constData();
}

TEST(Tq7App, VersionAsStoredAndRestartSwitch)
{
    EXPECT_EQ(CTq7App::VersionForProfile(), "3.03");
    EXPECT_TRUE(CTq7App::HasRestartSwitch({"tq7", "--Restart"}));
    EXPECT_TRUE(CTq7App::HasRestartSwitch({"tq7", "x--Restartx"})); // anywhere in the command line
    EXPECT_FALSE(CTq7App::HasRestartSwitch({"tq7", "--restart"}));
    EXPECT_FALSE(CTq7App::HasRestartSwitch({"tq7"}));
}

TEST(Tq7App, StartsShowsTheMainWindowAndStoresTheVersionAtClose)
{
    CTempConfigHome home;
    FillProfile(QString("3.02"));
    {
        // The application lives in its own block, because Instance must return null once the
        // object is destroyed and the stored version is read only after that.
        CTq7App app;
        EXPECT_EQ(CTq7App::Instance(), &app);
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        EXPECT_FALSE(app.Profile().HasEntry("Language", "Language")) << "old settings must be gone";

        CMainFrame* pFrame = app.MainFrame();
        ASSERT_NE(pFrame, nullptr);
        EXPECT_TRUE(pFrame->isVisible());
        EXPECT_EQ(pFrame->windowTitle(), "TQ7 Tervik Omnidat GmbH");
        // The view's registration with the main window is a posted message; until the event loop
        // has delivered it, RegisteredMainView has nothing to return.
        QCoreApplication::processEvents();
        EXPECT_EQ(pFrame->RegisteredMainView(), pFrame->MainView());

        // Close comes before ExitInstance: closing stores the version, and after ExitInstance the
        // application no longer hands out a main window.
        pFrame->close();
        EXPECT_EQ(app.ExitInstance(0), 0);
        EXPECT_EQ(app.MainFrame(), nullptr);
    }
    EXPECT_EQ(CTq7App::Instance(), nullptr);
    CProfileStore profile;
    EXPECT_EQ(profile.GetProfileString("Version", "Version"), "3.03");
}

TEST(Tq7App, SerialDevicesKeepTheirComNamesInTheProfile)
{
    CTempConfigHome home;
    {
        CProfileStore profile;
        // The current version keeps InitInstance from resetting the settings, so this test is
        // about port names alone.
        profile.WriteProfileString("Version", "Version", "3.03");
        profile.WriteProfileString("PortAliases", "COM3", "node:/tmp/tq7-sim0");
        ASSERT_TRUE(profile.Flush());
    }
    {
        CTq7App app;
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        auto table = GetPortEnumerator().GetAliasTable();
        EXPECT_EQ(table->Find("node:/tmp/tq7-sim0"), "COM3");
        // COM3 is taken by the stored entry, so the unknown device gets the free name COM1. The
        // new pair must also reach the profile, which is checked after the application has gone.
        EXPECT_EQ(table->AliasFor("usb:0403:6001:A1:00"), "COM1");
        app.MainFrame()->close();
        app.ExitInstance(0);
    }
    CProfileStore profile;
    EXPECT_EQ(profile.GetProfileString("PortAliases", "COM1"), "usb:0403:6001:A1:00");
    // The port enumerator is shared by the whole process and outlives the application. Giving it a
    // store in memory keeps later tests from working with the aliases of this one.
    GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
}

// The restart lock is held here; the probe is a second process that starts as tq7 does.
TEST(Tq7App, RestartWaitsForTheHolderInAnotherProcess)
{
    CTempConfigHome home;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);

    // Nobody holds the lock: the restarted program starts at once.
    probe.start(TQ7_RESTART_PROBE_PATH, {"--Restart"});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.readAll().trimmed(), "started");

    auto pHolder = std::make_unique<CRestartLock>(CTq7App::kRestartLockName);
    ASSERT_TRUE(pHolder->IsHeld());
    probe.start(TQ7_RESTART_PROBE_PATH, {"--Restart"});
    ASSERT_TRUE(probe.waitForStarted(20000));
    // A false result here means that 700 ms passed without the probe ending. The empty output
    // below confirms that it has not got past the lock.
    EXPECT_FALSE(probe.waitForFinished(700)) << "the restart must wait while the lock is held";
    EXPECT_TRUE(probe.readAll().isEmpty());

    // Destroying the holder releases the lock, and the probe that is already waiting must then
    // start by itself.
    pHolder.reset();
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.readAll().trimmed(), "started");

    // Without the switch nothing waits, even while the lock is held.
    pHolder = std::make_unique<CRestartLock>(CTq7App::kRestartLockName);
    probe.start(TQ7_RESTART_PROBE_PATH, {});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.readAll().trimmed(), "started");
}

} // namespace
