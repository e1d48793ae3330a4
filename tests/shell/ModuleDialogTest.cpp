// The Ethernet module's dialog: the address field's filter and check, the address lookup from the
// settings or a configured command, and a restore against the loopback module peer with the
// dialog staying responsive and Enter never closing it.

#include "sensorpages/ConfigEthernetInterfaceDlg.h"

#include "TempXdgHome.h"
#include "base/LangStrings.h"
#include "platform/MessageBoxService.h"
#include "platform/ProfileStore.h"
#include "sensorpages/SetDefaults.h"
#include "sensorpages/XpicoAddress.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "testsupport/ScopedBoxes.h"
#include "tools/modulepeer/ModulePeer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

// The filter gets the new text and the text before the edit, but does not simply fall back to the
// latter: for "1a2b3" the bad characters run from index 1 to 3, so "a2b" goes and "13" is left,
// although the earlier text was "123".
TEST(ModuleAddress, TheFieldFilterKeepsDigitsAndDotsAsTyped)
{
    struct SRow
    {
        const char* pszTyped;
        const char* pszLast;
        const char* pszShown;
    };
    const SRow aRows[] = {
        {"192.168.1.7", "192.168.1.", "192.168.1.7"},
        {"192.1x68", "192.168", "192.168"}, // a letter in the middle goes, the digits stay in order
        {"1a2b3", "123", "13"},             // everything from the first to the last bad one goes
        {"1.2.3.4.", "1.2.3.4", "1.2.3.4"}, // a fourth dot is removed at once
        {"1.2..3.4", "1.2..3", "1.2..34"},  // four dots, one of them between two others: the last goes
        {"1234567890123456", "123456789012345", "123456789012345"}, // a sixteenth character
    };
    for (const SRow& row : aRows)
        EXPECT_EQ(XpicoAddress::FilterIpAddressText(QString::fromLatin1(row.pszTyped),
                                                    QString::fromLatin1(row.pszLast)),
                  QString::fromLatin1(row.pszShown))
            << row.pszTyped;
}

// The dots alone do not decide: an empty group as in "10.0..0.7" is tolerated and a fifth number
// does not spoil the result, while three numbers, a 256 or an empty text do.
TEST(ModuleAddress, FourNumbersBelow256MakeAnAddress)
{
    struct SRow
    {
        const char* pszText;
        bool bValid;
    };
    for (const SRow& row :
         {SRow{"10.0.0.7", true}, SRow{"10.0..0.7", true}, SRow{"255.255.255.255", true},
          SRow{"10.0.7", false}, SRow{"10.0.0.256", false}, SRow{"", false}, SRow{"1.2.3.4.5", true}})
        EXPECT_EQ(XpicoAddress::IsValidIpAddress(QString::fromLatin1(row.pszText)), row.bValid)
            << row.pszText;
}

// The colon and the blanks around it are optional, and whatever follows the address, such as a
// port in brackets or a carriage return, is dropped. Without a usable line the result is an empty
// string, which callers can take as "not found".
TEST(ModuleAddress, TheServiceOneLineCarriesTheAddress)
{
    struct SRow
    {
        const char* pszOutput;
        const char* pszAddress;
    };
    const SRow aRows[] = {
        {"Port 7\nService 1 : 10.0.0.7\nService 2 : 10.0.0.8\n", "10.0.0.7"},
        {"Service 1:10.1.2.3 (TCP 10001)\n", "10.1.2.3"},
        {"Service 1   192.168.5.9\r\n", "192.168.5.9"},
        {"  Service 1 : 10.0.0.7\n", ""}, // the line must begin with it
        {"Service 1 : none\n", ""},
        {"", ""},
    };
    for (const SRow& row : aRows)
        EXPECT_EQ(XpicoAddress::ParseServiceOneAddress(QString::fromLatin1(row.pszOutput)),
                  QString::fromLatin1(row.pszAddress))
            << row.pszOutput;
    // The quotes group "COM %COM%" into a single argument and are themselves removed; with port 7
    // the placeholder makes it "COM 7". The first list entry is the program to run.
    EXPECT_EQ(XpicoAddress::PortInfoCommand(QStringLiteral("portinfo-tool --port \"COM %COM%\" -v"),
                                            QStringLiteral("7")),
              (QStringList{QStringLiteral("portinfo-tool"), QStringLiteral("--port"), QStringLiteral("COM 7"),
                           QStringLiteral("-v")}));
}

// Runs through the sources in order of precedence: a setting named after the port wins, then the
// configured command is run and its output searched for the "Service 1" line. A failure gives an
// empty address and two messages.
TEST(ModuleAddress, TheLookupReadsThePortsSettingOrRunsTheConfiguredCommand)
{
    // Has to exist before the first lookup, which relies on settings that hold neither a port
    // entry nor a command.
    CTempXdgHome home;
    std::vector<QString> astrMessages;
    const auto message = [&astrMessages](const QString& strText) { astrMessages.push_back(strText); };
    // Nothing configured: both messages, no address.
    EXPECT_EQ(XpicoAddress::Lookup(QStringLiteral("7"), message), QString());
    ASSERT_EQ(astrMessages.size(), 2u);
    EXPECT_EQ(astrMessages[0], QStringLiteral("can't ascertain the path to Lantronix utilities"));

    {
        CProfileStore profile;
        // The command runs without a shell: the ';' and what follows are only an argument.
        profile.WriteProfileString(
            QStringLiteral("EthernetModule"), QStringLiteral("PortInfoCommand"),
            QStringLiteral("echo \"Service 1 : 10.0.0.%COM%\" ; touch should-not-exist"));
        profile.Flush();
    }
    astrMessages.clear();
    EXPECT_EQ(XpicoAddress::Lookup(QStringLiteral("7"), message), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(astrMessages.empty());
    // The file could only appear if a shell had split the line at the semicolon and run touch as a
    // second command.
    EXPECT_FALSE(QFile::exists(QStringLiteral("should-not-exist")));

    {
        // The command is replaced by one whose output has no address, so a correct answer for port
        // 7 can only come from the COM7 entry, whose surrounding blanks are trimmed.
        CProfileStore profile;
        profile.WriteProfileString(QStringLiteral("EthernetModule"), QStringLiteral("COM7"),
                                   QStringLiteral(" 10.9.8.7 "));
        profile.WriteProfileString(QStringLiteral("EthernetModule"), QStringLiteral("PortInfoCommand"),
                                   QStringLiteral("echo nothing useful"));
        profile.Flush();
    }
    EXPECT_EQ(XpicoAddress::Lookup(QStringLiteral("7"), message), QStringLiteral("10.9.8.7"));
    astrMessages.clear();
    // Port 8 has no entry of its own, so the useless command is run, and the first message names
    // the line that was missing from its output.
    EXPECT_EQ(XpicoAddress::Lookup(QStringLiteral("8"), message), QString());
    ASSERT_EQ(astrMessages.size(), 2u);
    EXPECT_TRUE(astrMessages[0].contains(QStringLiteral("\"Service 1\"")));
}

TEST(ModuleAddress, TheCommunityNameIsTheDeliveredOneUnlessTheSettingsHoldAnother)
{
    CTempXdgHome home;
    EXPECT_EQ(XpicoAddress::CommunityName(), QStringLiteral("marzel"));
    // Both rounds write the same key, the second replacing the first. A value of blanks only
    // counts as not set; otherwise the blanks around it are cut off.
    for (const auto& [strStored, strExpected] : {std::pair{QStringLiteral("  "), QStringLiteral("marzel")},
                                                 {QStringLiteral(" plant-7 "), QStringLiteral("plant-7")}})
    {
        CProfileStore profile;
        profile.WriteProfileString(QStringLiteral("EthernetModule"), QStringLiteral("SnmpCommunityName"),
                                   strStored);
        profile.Flush();
        EXPECT_EQ(XpicoAddress::CommunityName(), strExpected);
    }
}

// Takes one dialog through typing, two refused addresses, a full restore, the module's restart and
// closing. The steps build on each other, so their order matters.
TEST(ModuleDialog, RestoresTheModuleThroughItsMenuAndWaitsForItsRestart)
{
    CTempXdgHome home;
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    CModulePeer peer;
    std::string strError;
    ASSERT_TRUE(peer.Start(&strError)) << strError;
    {
        // The site's own community name from the settings goes to the module.
        CProfileStore profile;
        profile.WriteProfileString(QStringLiteral("EthernetModule"), QStringLiteral("SnmpCommunityName"),
                                   QStringLiteral("plant7"));
        profile.Flush();
    }
    {
        const int iLanguage = g_iLanguageOffset;
        if (const char* pszLanguage = std::getenv("TQ7_SHOTS_LANGUAGE"))
            SetLanguageOffset(std::atoi(pszLanguage));
        CConfigEthernetInterfaceDlg dialog(g_iLanguageOffset, QStringLiteral("7"));
        // Put back as soon as the dialog is built: a failed ASSERT below leaves the function at
        // once and would otherwise pass the changed language on to later tests.
        SetLanguageOffset(iLanguage);
        // Short pauses keep the test quick. The restart wait of 200 tries at 20 ms comes to about
        // 4 s, well inside the 20 s limit used below.
        SXpicoTiming timing;
        timing.iReadTimeoutMs = 20;
        timing.iCommandPauseMs = 1;
        timing.iEmptyReadPauseMs = 1;
        timing.iRebootRetryMs = 20;
        timing.iRebootAttempts = 200;
        timing.iRestoreStartPauseMs = 10;
        dialog.SetTiming(timing);
        // The peer's port is known only after Start, and the dialog needs it before the first
        // restore is begun.
        dialog.SetSetupPort(peer.Port());
        dialog.show();
        auto* pEdit = dialog.findChild<QLineEdit*>(QStringLiteral("Control1000"));
        auto* pSetDefaults = dialog.findChild<QPushButton*>(QStringLiteral("Control1001"));
        auto* pNotice = dialog.findChild<QLabel*>(QStringLiteral("Control1010"));
        ASSERT_NE(pEdit, nullptr);
        EXPECT_FALSE(pSetDefaults->isEnabled());
        // The keys arrive one by one, so the filter drops the x as it is typed and the remaining
        // characters complete the address, which enables the button.
        QTest::keyClicks(pEdit, QStringLiteral("127.0.x0.1"));
        EXPECT_EQ(pEdit->text(), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(pSetDefaults->isEnabled());

        // The module's own factory address is refused.
        pEdit->setText(QString::fromLatin1(XpicoAddress::kFactoryAddress));
        pSetDefaults->click();
        QCoreApplication::processEvents();
        ASSERT_FALSE(pScript->Boxes().empty());
        EXPECT_EQ(pScript->Boxes().back().strText,
                  QStringLiteral("This target ist unacceptable for this application.\nSorry."));
        // Only three numbers, so the address check fails before anything is sent. Like the factory
        // address, it must not count as an attempted restore.
        pEdit->setText(QStringLiteral("127.0.1"));
        pSetDefaults->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(pScript->Boxes().back().strText, QStringLiteral("Invalid input"));
        EXPECT_FALSE(dialog.DefaultsAttempted());

        pEdit->setText(QStringLiteral("127.0.0.1"));
        pSetDefaults->click();
        // No events are processed between the click and these checks, so the click itself must set
        // the busy state and the notice and return before the restore is done.
        EXPECT_TRUE(dialog.IsBusy());
        EXPECT_EQ(pNotice->text(), LoadLangString(5806));
        // The window answers while the module is being set up: Enter does not close it.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.LastRestoreSucceeded(); }, 20000))
            << peer.Received().size();
        EXPECT_EQ(pNotice->text(), LoadLangString(5807));
        // Success is reported before the work is over: the dialog stays busy until the restarted
        // module has been seen again, which is why the notice for this stage is checked in
        // between.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.IsBusy() && dialog.LastRestartSeen(); }, 20000));
        EXPECT_EQ(peer.Saves(), 1);
        // The total includes the six letters of "plant7", so a stored name of another length
        // changes it.
        EXPECT_EQ(peer.Received().size(), 119u);
        // The name goes out behind an N and ends with a carriage return; the built-in name must
        // not occur anywhere in the bytes sent.
        EXPECT_NE(peer.Received().find("Nplant7\r"), std::string::npos);
        EXPECT_EQ(peer.Received().find(CSetDefaults::DEFAULT_COMMUNITY), std::string::npos);
        EXPECT_TRUE(ProcessEventsUntil([&] { return pNotice->text().isEmpty(); }, 5000));
        // Saves a picture only when TQ7_SHOTS names a folder. With the language variable set to 5,
        // the file is module-dialog-5.png; without it, module-dialog-default.png.
        if (const char* pszShots = std::getenv("TQ7_SHOTS"))
            dialog.grab().save(QString::fromLocal8Bit(pszShots) + QStringLiteral("/module-dialog-") +
                               QString::fromLatin1(std::getenv("TQ7_SHOTS_LANGUAGE")
                                                       ? std::getenv("TQ7_SHOTS_LANGUAGE")
                                                       : "default") +
                               QStringLiteral(".png"));

        // Close after a started restore reports it.
        dialog.findChild<QPushButton*>(QStringLiteral("Control1002"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog has been destroyed with the inner block, so the peer outlives every connection
    // the dialog could still hold.
    peer.Stop();
}

} // namespace
