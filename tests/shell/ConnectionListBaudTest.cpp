// The connection list's baud texts, its rule that one interface of a multi-sensor device never
// changes its rate alone, and the Ethernet module's check before a new rate goes to its sensor.

#include "sensorpages/DlgSensorConnection.h"

#include "base/LangStrings.h"
#include "platform/MessageBoxService.h"
#include "platform/ProfileStore.h"
#include "protocol/PortRecord.h"
#include "sensorpages/SensorConnectionHost.h"
#include "sensorpages/XpicoAddress.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/shell/TempXdgHome.h"
#include "testsupport/ScopedBoxes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace
{

TEST(ConnectionListBaud, TextsCodesAndRates)
{
    struct SRow
    {
        const char* pszText;
        int iCode;
        int iRate;
    };
    for (const SRow& row : {SRow{"115,2k", 9, 115200}, SRow{"230,4k", 16, 230400}, SRow{"115.2k", 9, 115200},
                            SRow{"230.4k", 16, 230400}})
    {
        EXPECT_EQ(CDlgSensorConnection::BaudrateTextToCode(row.pszText, false), row.iCode) << row.pszText;
        EXPECT_EQ(CDlgSensorConnection::BaudrateTextToValue(row.pszText), row.iRate) << row.pszText;
    }
    for (int iCode : {0, 9, 12, 15, 17})
        EXPECT_EQ(CDlgSensorConnection::BaudrateCodeToValue(iCode), 115200) << iCode;
    EXPECT_EQ(CDlgSensorConnection::BaudrateCodeToValue(16), 230400);
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(115200), "115,2k");
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(230400), "230,4k");
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(9600), "unknown(error)");
}

TEST(ConnectionListBaud, AnUnknownTextIsReportedAndTaken115200)
{
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    EXPECT_EQ(CDlgSensorConnection::BaudrateTextToCode("9,6k"), 9);
    QCoreApplication::processEvents();
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_EQ(pScript->Boxes()[0].strText, QStringLiteral("Fehler 321KLM4354\n\n9,6k"));
}

TEST(ConnectionListBaud, OnlyARowWhoseSerialNumberNoOtherRowShowsChangesItsRateAlone)
{
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    CDlgSensorConnection page;
    // Rows 0 and 1 are two interfaces of one device; row 2 another sensor; row 3 has none.
    page.SetPortRow("COM1", 0, 5, 4711, CDlgSensorConnection::WHITE);
    page.SetPortRow("COM2", 1, 5, 4711, CDlgSensorConnection::WHITE);
    page.SetPortRow("COM3", 2, 5, 815, CDlgSensorConnection::WHITE);
    page.SetPortRow("COM4", 3, 5, 0, CDlgSensorConnection::WHITE);
    page.SetRowHeaderText(3, "0");
    EXPECT_TRUE(page.CanChangeBaudrateAlone(2));
    EXPECT_TRUE(page.CanChangeBaudrateAlone(3));
    EXPECT_TRUE(pScript->Boxes().empty());
    EXPECT_FALSE(page.CanChangeBaudrateAlone(0));
    QCoreApplication::processEvents();
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_EQ(pScript->Boxes()[0].strText, LoadLangString(5673));
    // A negative number is never one of an interface's.
    page.SetRowHeaderText(1, "-3");
    page.SetRowHeaderText(0, "-3");
    EXPECT_TRUE(page.CanChangeBaudrateAlone(0));
}

// A loopback port nobody listens on: taken from the system and closed again.
uint16_t RefusingLoopbackPort()
{
    const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t uLength = sizeof address;
    if (iSocket < 0 || ::bind(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&address), &uLength) != 0)
        ADD_FAILURE() << "no loopback port";
    ::close(iSocket);
    return ntohs(address.sin_port);
}

// The window's side of the list for one row behind the Ethernet module; counts what the page asks.
class CModuleRowHost : public ISensorConnectionHost
{
public:
    CModuleRowHost() { m_record.m_strName = "COM7   Lantronix CPR Port"; }

    const SPortRecord* ScanRecord(int iRow) override { return iRow == 0 ? &m_record : nullptr; }
    const SPortRecord* PreviousScanRecord(int) override { return nullptr; }
    std::string PortDisplayName(const std::string& strPortName) override { return strPortName; }
    std::string PortNameFromDisplay(const std::string& strDisplay) override { return strDisplay; }
    bool IsRememberedPortMissing() override { return false; }
    int CompatibleSensorsFound() override { return 1; }
    std::vector<std::string> MultiPortGroups() override { return {}; }
    bool IsGroupChosen(int) override { return false; }
    SConnectionLinkState LinkState() override { return {}; }
    QRect PageArea() override { return QRect(0, 0, 800, 600); }
    int LanguageOffset() override { return LANG_ENGLISH; }
    bool IsStartUpFinished() override { return true; }
    bool GetOnlyUsb() override { return false; }
    void SetOnlyUsb(bool) override {}
    bool GetNoMultiportDetection() override { return false; }
    void SetNoMultiportDetection(bool) override {}
    void SetSearchActive(bool) override {}
    void BeginBusyCursor() override { ++nBusyBegun; }
    void EndBusyCursor() override { ++nBusyEnded; }
    void KeepPreviousScanRecord(int) override {}
    void MarkRowBaudUnknown(int) override { ++nBaudUnknown; }
    void SetUsedPortRow(int) override {}
    void SetAllPortsEnabled(int) override {}
    void DisconnectSinglePort(const std::string&) override {}
    void DisconnectInterface() override {}
    void CloseOpenPort() override {}
    void ConnectSinglePort(int, const std::string&) override {}
    void ChooseInterface(int) override {}
    void ActivateChosenInterface() override {}
    void ContinueConnectionSoon() override {}
    void ApplyRowBaudRateSoon() override {}
    void ChangeInterfaceBaudRate(int) override {}
    bool AllInterfacePortsAnswered() override { return true; }
    void RestartAllInterfacePorts() override {}
    void OnSensorDisconnected() override {}
    void RefreshPorts() override {}
    void ScheduleSearch(unsigned) override {}

    int nBusyBegun = 0;
    int nBusyEnded = 0;
    int nBaudUnknown = 0;

private:
    SPortRecord m_record;
};

// A module whose set-up port refuses the connection: the user is told so and may check again (OK)
// or give up (Cancel), which holds the row's rate until the next scan.
TEST(ConnectionListBaud, AModuleThatRefusesIsCheckedAgainOnOkAndGivenUpOnCancel)
{
    CTempXdgHome home;
    ASSERT_TRUE(
        CProfileStore().WriteProfileString(QString::fromLatin1(XpicoAddress::kSection), "COM7", "127.0.0.1"));
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    // Per check: the refused connection, "go on with OK", then the warning: OK the first time,
    // Cancel the second.
    for (const int iAnswer : {IDOK, IDOK, IDOK, IDOK, IDOK, IDCANCEL})
        pScript->QueueBoxAnswer(iAnswer);
    CModuleRowHost host;
    QWidget parent;
    CDlgSensorConnection page;
    page.SetHost(&host);
    ASSERT_TRUE(page.Create(&parent));
    page.SetPortRow("COM7   Lantronix CPR Port", 0, 5, 815, CDlgSensorConnection::WHITE);
    std::atomic<int> nEchoes{0};
    page.m_xpicoEcho = [&nEchoes](const QString& strAddress, int)
    {
        ++nEchoes;
        return strAddress == QStringLiteral("127.0.0.1");
    };
    page.m_uXpicoSetupPort = RefusingLoopbackPort();

    page.ConnectPortOfRow(0, ERowConnectMode::AfterBaudChange);
    ASSERT_TRUE(ProcessEventsUntil([&] { return host.nBaudUnknown > 0; }, 30000));
    QCoreApplication::processEvents();

    const std::string strWarning = CSetDefaults::WarningAboutXpicoConnection("7");
    std::vector<std::pair<QString, EBoxButtons>> asBoxes;
    for (const SBoxRequest& box : pScript->Boxes())
        asBoxes.emplace_back(box.strText.startsWith("can't connect to 127.0.0.1:") ? QStringLiteral("refused")
                                                                                   : box.strText,
                             box.eButtons);
    const std::pair<QString, EBoxButtons> refused{QStringLiteral("refused"), EBoxButtons::Ok};
    const std::pair<QString, EBoxButtons> goOn{QStringLiteral("go on with OK"), EBoxButtons::Ok};
    const std::pair<QString, EBoxButtons> warning{QString::fromStdString(strWarning), EBoxButtons::OkCancel};
    EXPECT_EQ(asBoxes,
              (std::vector<std::pair<QString, EBoxButtons>>{refused, goOn, warning, refused, goOn, warning}));
    EXPECT_EQ(nEchoes.load(), 6) << "three echoes per check";
    EXPECT_EQ(host.nBaudUnknown, 1);
    EXPECT_EQ(host.nBusyBegun, 2);
    EXPECT_EQ(host.nBusyEnded, 2);

    // A module that does not answer the echo gets the warning alone; Cancel gives up at once.
    pScript->ClearRecord();
    pScript->QueueBoxAnswer(IDCANCEL);
    page.m_xpicoEcho = [](const QString&, int) { return false; };
    page.ConnectPortOfRow(0, ERowConnectMode::AfterBaudChange);
    ASSERT_TRUE(ProcessEventsUntil([&] { return host.nBaudUnknown > 1; }, 30000));
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_EQ(pScript->Boxes()[0].strText, QString::fromStdString(strWarning));
    EXPECT_EQ(pScript->Boxes()[0].eButtons, EBoxButtons::OkCancel);
}

} // namespace
