// The connection list's baud texts, its rule that one interface of a multi-sensor device never
// changes its rate alone, the Ethernet module's check before a new rate goes to its sensor, what a
// row tells of the sensor found at its port, and which ports the searches test around a device
// change.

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

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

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
    // The list writes a rate with the decimal sign of the language, and reads it back.
    struct SText
    {
        int iLanguage;
        const char* psz115200;
        const char* psz230400;
    };
    for (const SText& t : {SText{LANG_GERMAN, "115,2k", "230,4k"}, SText{LANG_ENGLISH, "115.2k", "230.4k"},
                           SText{LANG_FRENCH, "115,2k", "230,4k"}})
    {
        EXPECT_EQ(CDlgSensorConnection::BaudrateToText(115200, t.iLanguage), t.psz115200) << t.iLanguage;
        EXPECT_EQ(CDlgSensorConnection::BaudrateToText(230400, t.iLanguage), t.psz230400) << t.iLanguage;
        EXPECT_EQ(CDlgSensorConnection::BaudrateTextToValue(
                      CDlgSensorConnection::BaudrateToText(230400, t.iLanguage)),
                  230400);
        EXPECT_EQ(CDlgSensorConnection::BaudrateToText(9600, t.iLanguage), "unknown(error)");
    }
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

// The window's side of the list, by default one row behind the Ethernet module; counts what the
// page asks.
class CModuleRowHost : public ISensorConnectionHost
{
public:
    CModuleRowHost() : records(1)
    {
        records[0].m_strName = "COM7   Lantronix CPR Port";
        records[0].m_iBaud = 115200; // the rate its sensor answered at
    }

    const SPortRecord* ScanRecord(int iRow) override
    {
        return iRow >= 0 && iRow < static_cast<int>(records.size()) ? &records[static_cast<std::size_t>(iRow)]
                                                                    : nullptr;
    }
    const SPortRecord* PreviousScanRecord(int) override { return nullptr; }
    std::string PortDisplayName(const std::string& strPortName) override { return strPortName; }
    std::string PortNameFromDisplay(const std::string& strDisplay) override { return strDisplay; }
    bool IsRememberedPortMissing() override { return false; }
    int CompatibleSensorsFound() override { return 1; }
    std::vector<std::string> MultiPortGroups() override { return {}; }
    bool IsGroupChosen(int) override { return false; }
    SConnectionLinkState LinkState() override { return {}; }
    QRect PageArea() override { return area; }
    int LanguageOffset() override { return LANG_ENGLISH; }
    bool IsStartUpFinished() override { return true; }
    bool GetOnlyUsb() override { return false; }
    void SetOnlyUsb(bool) override {}
    bool GetNoMultiportDetection() override { return false; }
    void SetNoMultiportDetection(bool) override {}
    void SetSearchActive(bool) override {}
    void BeginBusyCursor() override { ++nBusyBegun; }
    void EndBusyCursor() override { ++nBusyEnded; }
    void KeepPreviousScanRecord(int, int) override {}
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
    void KeepMeasureChoicesOnce() override {}
    void CatchUpOnDeviceChange() override {}
    void ScheduleSearch(unsigned) override {}

    QRect area{0, 0, 800, 600}; // the main view's area the page fills
    int nBusyBegun = 0;
    int nBusyEnded = 0;
    int nBaudUnknown = 0;
    std::vector<SPortRecord> records; // the current scan, one list row each
};

// A plain serial port that cannot be activated: the box that says so names the port as its row
// does, in the user's language.
TEST(ConnectionListBaud, APortThatCannotBeActivatedIsNamedAsItsRow)
{
    class CSerialRowHost : public CModuleRowHost
    {
    public:
        // As the link shows a port: its description, then the port in brackets.
        std::string PortDisplayName(const std::string&) override { return "Serial Port (ttyS0)   [COM1]"; }
        SConnectionLinkState LinkState() override
        {
            SConnectionLinkState state;
            state.bHasPortManager = true;
            return state;
        }
    };
    CScopedBoxes boxes;
    CSerialRowHost host;
    host.records[0].m_strName = "COM1   Serial Port (ttyS0)";
    host.records[0].m_iState = 6;
    QWidget parent;
    CDlgSensorConnection page;
    page.SetHost(&host);
    ASSERT_TRUE(page.Create(&parent));
    for (const int iLanguage : {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH})
    {
        SCOPED_TRACE(iLanguage);
        SetLanguageOffset(iLanguage);
        page.RebuildList(EListRebuild::KeepColours);
        const QString strRow = page.List().item(0, CDlgSensorConnection::CONNCOL_INTERFACE)->text();
        EXPECT_TRUE(strRow.contains(LoadLangString(5906))) << strRow.toStdString();
        const std::size_t nBoxes = boxes.Get()->Boxes().size();
        page.ConnectPortOfRow(0, ERowConnectMode::UserPick);
        // The box comes once the list's handling has returned.
        ASSERT_TRUE(ProcessEventsUntil([&] { return boxes.Get()->Boxes().size() > nBoxes; }));
        const QString strBox = boxes.Get()->Boxes().back().strText;
        EXPECT_TRUE(strBox.startsWith(LoadLangString(5131) + QStringLiteral(" \"") + strRow + u'"'))
            << strBox.toStdString();
    }
    SetLanguageOffset(LANG_GERMAN);
}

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
    page.m_xpicoEcho = [&nEchoes](const QString& strAddress, int, QString*)
    {
        ++nEchoes;
        return strAddress == QStringLiteral("127.0.0.1") ? XpicoAddress::EEchoResult::Reply
                                                         : XpicoAddress::EEchoResult::NoReply;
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
    page.m_xpicoEcho = [](const QString&, int, QString*) { return XpicoAddress::EEchoResult::NoReply; };
    page.ConnectPortOfRow(0, ERowConnectMode::AfterBaudChange);
    ASSERT_TRUE(ProcessEventsUntil([&] { return host.nBaudUnknown > 1; }, 30000));
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_EQ(pScript->Boxes()[0].strText, QString::fromStdString(strWarning));
    EXPECT_EQ(pScript->Boxes()[0].eButtons, EBoxButtons::OkCancel);

    // A system that lets the program send no echo at all (no ICMP datagram socket, no ping): the
    // port is left alone and the user is told why, once, without the module's connection warning.
    SetLanguageOffset(LANG_ENGLISH);
    pScript->ClearRecord();
    std::atomic<int> nTries{0};
    page.m_xpicoEcho = [&nTries](const QString& strAddress, int iTimeoutMs, QString* pstrWhy)
    {
        ++nTries;
        return XpicoAddress::EchoBy(strAddress, iTimeoutMs, false, QStringLiteral("/nonexistent/ping"),
                                    pstrWhy);
    };
    page.ConnectPortOfRow(0, ERowConnectMode::AfterBaudChange);
    // The reason is queued as a box while the row is given up, so it can arrive a loop pass later.
    ASSERT_TRUE(ProcessEventsUntil([&] { return host.nBaudUnknown > 2 && !pScript->Boxes().empty(); }, 30000));
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_TRUE(
        pScript->Boxes()[0].strText.startsWith("The Ethernet module at 127.0.0.1 (COM7) was not checked and "
                                               "not used: this system allows the program no echo"))
        << pScript->Boxes()[0].strText.toStdString();
    EXPECT_EQ(nTries.load(), 1);
    SetLanguageOffset(0);
}

// A row names the sensor its port found: its serial number (the stator header's 32-bit number,
// not the sensor type beside it), its measuring ranges as the channel views show them (channel A
// alone for a one-channel sensor) and its stator type with the revision, the interface named as
// the port really is. A sensor that is not supported is named, nothing more; a port without a
// sensor shows "n.a." throughout.
// The Config button sits at the right end of the selected module row's first cell, also after the
// window got smaller and the list's columns with it: it never covers the row's other cells.
TEST(ConnectionListBaud, TheConfigButtonFollowsTheSelectedModuleRowWhenTheWindowIsResized)
{
    CTempXdgHome home;
    CModuleRowHost host;
    host.area = QRect(0, 0, 1575, 1020);
    QWidget parent;
    parent.resize(host.area.size());
    CDlgSensorConnection page;
    page.SetHost(&host);
    ASSERT_TRUE(page.Create(&parent));
    page.setGeometry(host.area);
    parent.show();
    page.show();
    page.SetPortRow("COM7   Lantronix CPR Port", 0, 5, 815, CDlgSensorConnection::WHITE);
    QTableWidget& list = page.List();
    auto* pConfig = page.findChild<QWidget*>(QStringLiteral("Control%1").arg(CDlgSensorConnection::IDC_CONFIG));
    ASSERT_NE(pConfig, nullptr);
    const auto cellEnd = [&]
    {
        const QRect cell = list.visualRect(list.model()->index(0, CDlgSensorConnection::CONNCOL_INTERFACE));
        return list.viewport()->mapTo(&page, cell.topRight()).x();
    };
    const auto atCellEnd = [&] { return pConfig->isVisible() && pConfig->geometry().right() + 2 == cellEnd(); };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualRect(list.model()->index(0, 0)).center());
    ASSERT_TRUE(ProcessEventsUntil(atCellEnd, 5000));
    const int iWideEnd = cellEnd();

    host.area = QRect(0, 0, 1088, 705);
    page.setGeometry(host.area);
    ASSERT_NE(cellEnd(), iWideEnd) << "the first column is narrower in the smaller window";
    EXPECT_TRUE(ProcessEventsUntil(atCellEnd, 5000))
        << "button ends at " << pConfig->geometry().right() << ", the cell at " << cellEnd();
}

TEST(ConnectionListRows, ARowNamesTheSerialNumberRangesAndTypeOfItsSensor)
{
    SetLanguageOffset(LANG_ENGLISH);
    const auto sensor = [](int iStatorId, int iRev, int iKind, char chA, int32_t wA, char chB, int32_t wB)
    {
        SSensorRecord r;
        r.m_byStatorId = static_cast<uint8_t>(iStatorId);
        r.m_byStatorRev = static_cast<uint8_t>(iRev);
        r.m_byDeviceKind = static_cast<uint8_t>(iKind);
        r.m_chQuantityA = static_cast<uint8_t>(chA);
        r.m_wFullScaleA = wA;
        r.m_chQuantityB = static_cast<uint8_t>(chB);
        r.m_wFullScaleB = wB;
        r.m_iSensorType = 4520;
        r.m_iSerialNumber = 123456;
        return r;
    };
    const struct
    {
        const char* pszPort;
        int iState;
        SSensorRecord sSensor;
        const char* pszSerial;
        const char* pszRange;
        const char* pszType;
        const char* pszBaud;
    } rows[] = {
        {"COM1   Tervik USB sensor interface port", 5, sensor(5, 6, 0, 'D', 0x2500, 'Y', 0x4200), "123456",
         "5.00 N·m/20000 1/min", "HB-USB (Rev.: 6)", "115.2k"},
        {"COM2   Lantronix CPR Port", 8, sensor(5, 3, 0, 'D', 0x3200, 'Y', 0x4200), "123456",
         "20.0 N·m/20000 1/min", "HB-ETH (Rev.: 3)", "230.4k"},
        {"COM3   Tervik USB sensor interface port", 5, sensor(7, 2, 0, 'K', 0x2500, 'D', 0x2500), "123456",
         "500.0 N", "MX-USB (Rev.: 2)", "115.2k"},
        {"COM4   Tervik USB sensor interface port", 5, sensor(9, 1, 1, 'Y', 0x2500, 'D', 0x2500), "123456",
         "500.0 1/min", "Quadrature Encoder (Rev.: 1)", "115.2k"},
        {"COM5   Tervik USB sensor interface port", 7, sensor(3, 1, 0, 'D', 0x2500, 'D', 0x2500), "n.a.",
         "n.a.", "MX-VELD (Rev.: 1)", "n.a."},
        {"COM6   Tervik USB sensor interface port", 11, sensor(5, 6, 0, 'D', 0x2500, 'Y', 0x4200), "n.a.",
         "n.a.", "n.a.", "n.a."},
        {"COM7   Serial Port (ttyS0)", 6, SSensorRecord{}, "n.a.", "n.a.", "n.a.", "n.a."},
    };
    CModuleRowHost host;
    host.records.clear();
    for (const auto& row : rows)
    {
        SPortRecord& r = host.records.emplace_back();
        r.m_strName = row.pszPort;
        r.m_iState = row.iState;
        r.m_iBaud = std::string_view(row.pszBaud) == "230.4k" ? 230400 : 115200;
        r.m_sSensor = row.sSensor;
    }
    CDlgSensorConnection page;
    page.SetHost(&host);
    page.RebuildList(EListRebuild::KeepColours);
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const int r = static_cast<int>(i);
        const auto cell = [&](int iColumn) { return page.List().item(r, iColumn)->text().toStdString(); };
        EXPECT_EQ(cell(CDlgSensorConnection::CONNCOL_SERIAL_NUMBER), rows[i].pszSerial) << rows[i].pszPort;
        EXPECT_EQ(cell(CDlgSensorConnection::CONNCOL_RANGE_END_VALUE), rows[i].pszRange) << rows[i].pszPort;
        EXPECT_EQ(cell(CDlgSensorConnection::CONNCOL_SENSOR_TYPE), rows[i].pszType) << rows[i].pszPort;
        // The rate with the language's decimal sign, in the cell and in its choice.
        EXPECT_EQ(page.RowBaudText(r), rows[i].pszBaud) << rows[i].pszPort;
    }
    SetLanguageOffset(LANG_GERMAN);
    page.RebuildList(EListRebuild::KeepColours);
    EXPECT_EQ(page.List().item(0, CDlgSensorConnection::CONNCOL_RANGE_END_VALUE)->text(),
              QStringLiteral("5,00 N·m/20000 1/min"));
    EXPECT_EQ(page.RowBaudText(1), "230,4k");
}

// A port record whose rate is neither of the two the list offers shows its rate choice at the first
// item, and the user is told the rate: in a box that opens once the list's step has returned, never
// inside it. A record whose rate was never read (-1) shows the first item without a word.
TEST(ConnectionListRows, ARateTheListDoesNotOfferIsToldAndShownAsTheFirst)
{
    SetLanguageOffset(LANG_ENGLISH);
    const struct
    {
        int iBaud;
        const char* pszShown;
        const char* pszBox;
    } cases[] = {
        {115200, "115.2k", nullptr},
        {230400, "230.4k", nullptr},
        {9600, "115.2k", "int CDlgSensorConnection::BaudrateArrayIndex( int )Error: Baudrate = 9600"},
        {-1, "115.2k", nullptr}, // no rate read (reset by a search begun meanwhile): nothing to report
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.iBaud);
        CScopedBoxes boxes;
        CModuleRowHost host;
        host.records[0].m_strName = "COM3   Tervik USB sensor interface port";
        host.records[0].m_iState = 8;
        host.records[0].m_iBaud = c.iBaud;
        CDlgSensorConnection page;
        page.SetHost(&host);
        page.RebuildList(EListRebuild::KeepColours);
        EXPECT_EQ(page.RowBaudText(0), c.pszShown);
        EXPECT_TRUE(boxes.Get()->Boxes().empty());
        QCoreApplication::processEvents();
        if (c.pszBox == nullptr)
        {
            EXPECT_TRUE(boxes.Get()->Boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes.Get()->Boxes().size(), 1u);
        EXPECT_EQ(boxes.Get()->Boxes()[0].strText, QString::fromLatin1(c.pszBox));
    }
    SetLanguageOffset(LANG_GERMAN);
}

// With "only previously available" ticked, the searches leave out the ports that were neither
// available nor active; the one search a device change starts tests every port, and the searches
// after it follow the box again. A device change while a refresh's search is under way: that
// search began before the change, so its end leaves the next search (the change's) testing every
// port. So for the first device change, and for one after an earlier device change's search has
// ended. The page is driven as the link and the window drive it: a search's start rebuilds the
// list, its end re-enables the controls, a device change marks the page.
TEST(ConnectionListFilter, ADeviceChangeDuringARefreshsSearchLeavesTheNextSearchTestingEveryPort)
{
    CModuleRowHost host;
    CDlgSensorConnection page;
    page.SetHost(&host);
    auto* pBox = page.findChild<QAbstractButton*>(
        QStringLiteral("Control%1").arg(CDlgSensorConnection::IDC_ONLY_PREVIOUS));
    ASSERT_NE(pBox, nullptr);
    pBox->click();
    ASSERT_TRUE(pBox->isChecked());
    // The filter the next search step reads.
    const auto filter = [&]
    {
        switch (page.GetOnlyPreviouslyAvailable())
        {
        case EPreviousScanFilter::On:
            return "the box's";
        case EPreviousScanFilter::AfterDeviceChange:
            return "every port";
        default:
            return "none";
        }
    };
    const auto searchBegins = [&] { page.RebuildList(EListRebuild::NewColours); };
    const auto searchEnds = [&] { page.EnableControlsAfterScan(); };
    for (const char* pszCase :
         {"the first device change", "a device change after an earlier one's search has ended"})
    {
        SCOPED_TRACE(pszCase);
        searchBegins(); // "Refresh"
        EXPECT_STREQ(filter(), "the box's");
        page.SetPortFilterMode(static_cast<int>(EPreviousScanFilter::AfterDeviceChange));
        searchEnds();
        EXPECT_STREQ(filter(), "every port") << "the search after the refresh's";
        searchBegins(); // the device change's search, which reads the filter at each port
        EXPECT_STREQ(filter(), "every port") << "the device change's search";
        searchEnds();
        EXPECT_STREQ(filter(), "the box's") << "the searches after it";
    }
}

} // namespace
