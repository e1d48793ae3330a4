// The connection list in the running program with a simulated sensor: a double click or Enter on
// the row disconnects the active sensor and connects it again, a new rate picked in the row's
// baud cell is written to the sensor and the search finds it again at that rate; and the start-up
// dialog, after a search that found nothing, searches again and finds a sensor plugged in late.

#include "frame/MainFrame.h"

#include "ProgramFixture.h"
#include "base/LangStrings.h"
#include "frame/Tq7App.h"
#include "platform/WindowTimers.h"
#include "ports/IDeviceEventSource.h"
#include "link/ComPortStates.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimHub.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// TQ7_SHOTS=<folder> keeps pictures of the windows on the way, named with TQ7_SHOTS_LANGUAGE; the
// program's first start takes its language from the system's (LANG).
void SaveListShot(QWidget& window, const char* pszName)
{
    const char* pszShots = std::getenv("TQ7_SHOTS");
    if (pszShots == nullptr || *pszShots == '\0')
        return;
    const char* pszLanguage = std::getenv("TQ7_SHOTS_LANGUAGE");
    window.grab().save(QString::fromLocal8Bit(pszShots) + QStringLiteral("/") + QString::fromLatin1(pszName) +
                       QStringLiteral("-") +
                       QString::fromLatin1(pszLanguage != nullptr ? pszLanguage : "default") +
                       QStringLiteral(".png"));
}

class ConnectionListJourney : public CProgramFixture
{
protected:
    std::string BoxTexts() const
    {
        std::string strTexts;
        for (const SBoxRequest& box : m_pBoxes->Boxes())
            strTexts += box.strText.toStdString() + " | ";
        return strTexts;
    }
    static std::string Status(CDlgSensorConnection& page, int iRow) { return page.GetRowStatusText(iRow); }
    static std::string Active() { return LoadLangString(5125).toStdString(); }
    static std::string Available() { return LoadLangString(5126).toStdString(); }

    // A user's double click on the row's first cell.
    static void DoubleClickRow(CDlgSensorConnection& page, int iRow)
    {
        QTableWidget& list = page.List();
        const QRect cell =
            list.visualRect(list.model()->index(iRow, CDlgSensorConnection::CONNCOL_INTERFACE));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    static void EnterOnRow(CDlgSensorConnection& page, int iRow)
    {
        page.List().setCurrentCell(iRow, 0);
        QTest::keyClick(&page.List(), Qt::Key_Return);
    }
    // The sensor's row: the only one of the list with a compatible sensor.
    static int SensorRow(CMainFrame& frame)
    {
        for (int r = 0; r < 8; ++r)
            if (frame.LinkView().m_aPortAkt[static_cast<std::size_t>(r)].m_iState == PORT_REC_COMPATIBLE ||
                frame.LinkView().m_aPortAkt[static_cast<std::size_t>(r)].m_iState == PORT_REC_CONNECTED)
                return r;
        return -1;
    }
    static bool Connected(CMainFrame& frame, CDlgSensorConnection& page, int iRow = 0)
    {
        return Status(page, iRow) == Active() && frame.COM_IsMainPortOpen() && frame.IsSensorInitDone() &&
               frame.COM_GetState() == ZM_STOP_MEASURE;
    }
    static bool Disconnected(CMainFrame& frame, CDlgSensorConnection& page, int iRow = 0)
    {
        return Status(page, iRow) == Available() && !frame.COM_IsMainPortOpen();
    }
    static std::string Why(CMainFrame& frame, CDlgSensorConnection& page)
    {
        return "rows " + std::to_string(page.GetRowCount()) + ", status '" + Status(page, 0) + "', open " +
               std::to_string(frame.COM_IsMainPortOpen()) + ", init " +
               std::to_string(frame.IsSensorInitDone()) + ", state " + std::to_string(frame.COM_GetState()) +
               "; ";
    }
    QTemporaryDir m_links;
};

TEST_F(ConnectionListJourney, RowsConnectAndDisconnectByDoubleClickAndEnterAndTakeANewRate)
{
    ASSERT_TRUE(m_links.isValid());
    const std::string strLink = m_links.filePath(QStringLiteral("sensor0")).toStdString();
    SSimSensorSettings settings;
    settings.iBaudRate = 115200;
    CSensorSimulator sim(settings);
    sim.SetRestartDelay(std::chrono::milliseconds(0));
    std::string strError;
    ASSERT_TRUE(sim.Start(&strError, strLink)) << strError;
    const std::string strPorts = strLink + "=Tervik USB sensor interface port";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    CDlgSensorConnection* pPage = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return (pPage = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION)) !=
                   nullptr;
        },
        10000));
    CDlgSensorConnection& page = *pPage;
    if (auto* pDialog = frame.findChild<CDlgStartUp*>())
    {
        auto* pBar = pDialog->findChild<QWidget*>(QStringLiteral("Control%1").arg(CDlgStartUp::IDC_PROGRESS));
        if (pBar != nullptr && ProcessEventsUntil([&] { return pBar->isVisible(); }, 5000))
            SaveListShot(*pDialog, "startup-searching");
    }
    int iRow = -1;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (iRow = SensorRow(frame)) >= 0 && Connected(frame, page, iRow); }, 30000))
        << Why(frame, page) << BoxTexts();
    // The page may already be in view; a switch right after the connection may be refused while
    // the program is still busy.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return page.isVisible() || frame.SwitchOperatingMode(CDlgSensorConnection::IDD); }, 10000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return page.isVisible(); }, 5000));

    SaveListShot(frame, "list-single-sensor");
    DoubleClickRow(page, iRow);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Disconnected(frame, page, iRow); }, 10000))
        << Status(page, iRow);
    DoubleClickRow(page, iRow);
    // On a loaded machine the sensor's first answer may come too late for the link, which then
    // reports an unstable connection and leaves the row available: the technician picks it again.
    const auto connectedOrDropped = [&] {
        return Connected(frame, page, iRow) ||
               (m_pBoxes->Boxes().size() > 1 && Disconnected(frame, page, iRow));
    };
    ASSERT_TRUE(ProcessEventsUntil(connectedOrDropped, 20000)) << Status(page, iRow) << BoxTexts();
    if (!Connected(frame, page, iRow))
        DoubleClickRow(page, iRow);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Connected(frame, page, iRow); }, 20000))
        << Status(page, iRow) << BoxTexts();

    EnterOnRow(page, iRow);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Disconnected(frame, page, iRow); }, 10000))
        << Status(page, iRow);
    // A rate picked in a row that is not active is refused, and the cell shows the old one again.
    auto* pCombo =
        qobject_cast<QComboBox*>(page.List().cellWidget(iRow, CDlgSensorConnection::CONNCOL_BAUDRATE));
    ASSERT_NE(pCombo, nullptr);
    pCombo->setCurrentIndex(1);
    emit pCombo->activated(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pBoxes->Boxes().empty(); }, 5000));
    EXPECT_EQ(m_pBoxes->Boxes().back().strText, LoadLangString(5671));
    // The rate in the language's decimal sign: a point in English, a comma in the others.
    const char* pszComma = g_iLanguageOffset == 1000 ? "." : ",";
    EXPECT_EQ(page.RowBaudText(iRow), std::string("115") + pszComma + "2k");
    EnterOnRow(page, iRow);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Connected(frame, page, iRow); }, 20000))
        << Why(frame, page) << BoxTexts();

    // 230,4k in the active row: written to the sensor, which restarts at it and is found again.
    pCombo = qobject_cast<QComboBox*>(page.List().cellWidget(iRow, CDlgSensorConnection::CONNCOL_BAUDRATE));
    ASSERT_NE(pCombo, nullptr);
    pCombo->setCurrentIndex(1);
    emit pCombo->activated(1);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_aPortAkt[static_cast<std::size_t>(iRow)].m_iBaud == 230400 &&
                   frame.LinkView().m_iCurrentBaud == 230400 && Connected(frame, page, iRow);
        },
        30000))
        << "record rate " << frame.LinkView().m_aPortAkt[static_cast<std::size_t>(iRow)].m_iBaud << ", "
        << Status(page, iRow) << ", " << BoxTexts();
    EXPECT_EQ(page.RowBaudText(iRow), std::string("230") + pszComma + "4k");
    int iSimRate = 0;
    sim.WithSensor([&](CSimSensor& sensor) { iSimRate = sensor.BaudRate(); });
    EXPECT_EQ(iSimRate, 230400);

    frame.close();
    ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
    sim.Stop();
}

// The sensor is pulled while it restarts at the rate picked in its row, so that the search after
// the new rate finds it nowhere; another sensor plugged into a second socket is listed, not
// connected (the port last used is gone), and a double click on its row connects it.
TEST_F(ConnectionListJourney, AfterANewRateWhoseSensorIsNotFoundAgainAnotherRowConnects)
{
    ASSERT_TRUE(m_links.isValid());
    const std::string strLink0 = m_links.filePath(QStringLiteral("sensor0")).toStdString();
    const std::string strLink1 = m_links.filePath(QStringLiteral("sensor1")).toStdString();
    CSensorSimulator sim0;
    SSimSensorSettings second;
    second.iSerialNumber = 654321;
    CSensorSimulator sim1(second);
    std::string strError;
    ASSERT_TRUE(sim0.Start(&strError, strLink0)) << strError;
    const std::string strPorts = strLink0 + "=Tervik USB sensor interface port;" + strLink1 +
                                 "=Tervik USB sensor interface port";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    CDlgSensorConnection* pPage = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return (pPage = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION)) !=
                   nullptr;
        },
        10000));
    CDlgSensorConnection& page = *pPage;
    int iRow = -1;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (iRow = SensorRow(frame)) >= 0 && Connected(frame, page, iRow); }, 30000))
        << Why(frame, page) << BoxTexts();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return page.isVisible() || frame.SwitchOperatingMode(CDlgSensorConnection::IDD); }, 10000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return page.isVisible(); }, 5000));

    auto* pCombo =
        qobject_cast<QComboBox*>(page.List().cellWidget(iRow, CDlgSensorConnection::CONNCOL_BAUDRATE));
    ASSERT_NE(pCombo, nullptr);
    pCombo->setCurrentIndex(1);
    emit pCombo->activated(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.COM_GetState() == ZM_CNFG_NEW_BAUDRATE_IS_SETTED; }, 20000))
        << "state " << frame.COM_GetState() << ", " << BoxTexts();
    sim0.Unplug();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return SensorRow(frame) < 0 && !frame.COM_IsMainPortOpen() && !frame.IsBusyCursorShown(); }, 30000))
        << Why(frame, page) << BoxTexts();

    // The second sensor is plugged in; the desktop tells the program that a port came.
    ASSERT_TRUE(sim1.Start(&strError, strLink1)) << strError;
    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = strLink1;
    CHandFedDeviceSource::Deliver(arrival);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return (iRow = SensorRow(frame)) >= 0 && Status(page, iRow) == Available() &&
                   !frame.IsBusyCursorShown();
        },
        30000))
        << Why(frame, page) << BoxTexts();
    SaveListShot(frame, "list-after-lost-rate");
    DoubleClickRow(page, iRow);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return Connected(frame, page, iRow) &&
                   frame.LinkView().m_aSensor[0].m_iSerialNumber == second.iSerialNumber;
        },
        20000))
        << Why(frame, page) << BoxTexts();

    frame.close();
    ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
    sim1.Stop();
}

TEST_F(ConnectionListJourney, StartUpDialogSearchesAgainAndFindsASensorPluggedInLate)
{
    ASSERT_TRUE(m_links.isValid());
    const std::string strLink = m_links.filePath(QStringLiteral("late0")).toStdString();
    const std::string strPorts = strLink + "=Tervik USB sensor interface port";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    CDlgStartUp* pDialog = nullptr;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return (pDialog = frame.findChild<CDlgStartUp*>()) != nullptr; }, 10000));
    auto* pText = pDialog->findChild<QLabel*>(QStringLiteral("Control%1").arg(CDlgStartUp::IDC_TEXT));
    auto* pAgain =
        pDialog->findChild<QPushButton*>(QStringLiteral("Control%1").arg(CDlgStartUp::IDC_SEARCH_AGAIN));
    ASSERT_NE(pText, nullptr);
    ASSERT_NE(pAgain, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAgain->isVisible(); }, 30000)) << BoxTexts();
    EXPECT_TRUE(pText->isVisible());
    EXPECT_EQ(pText->text(), LoadLangString(5303));
    SaveListShot(*pDialog, "startup-not-found");

    SSimSensorSettings settings;
    CSensorSimulator sim(settings);
    std::string strError;
    ASSERT_TRUE(sim.Start(&strError, strLink)) << strError;
    QTest::mouseClick(pAgain, Qt::LeftButton);
    auto* pPage = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return SensorRow(frame) >= 0 && Connected(frame, *pPage, SensorRow(frame)); }, 30000))
        << Why(frame, *pPage) << BoxTexts();

    frame.close();
    ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
    sim.Stop();
}

TEST_F(ConnectionListJourney, AMultiSensorInterfaceDisconnectsAndConnectsAsAWhole)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.abySensorIndex = {1, 2};
    CSimHub hub(settings);
    std::string strError;
    ASSERT_TRUE(hub.Start(&strError)) << strError;
    std::string strPorts;
    for (int u = 0; u < settings.nUnits; ++u)
        strPorts += hub.PortPath(u) + "=Tervik USB sensor interface port;";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    const auto activated = [&]
    {
        return frame.LinkView().m_nCountActivePorts == 2 && frame.COM_GetState() == ZM_STOP_MEASURE &&
               !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION);
    };
    ASSERT_TRUE(ProcessEventsUntil(activated, 60000)) << BoxTexts();
    auto* pPage = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pPage->isVisible() || frame.SwitchOperatingMode(CDlgSensorConnection::IDD); }, 10000));
    std::vector<int> aiRows;
    for (int r = 0; r < pPage->GetRowCount(); ++r)
        if (CDlgSensorConnection::IsStatusColour(pPage->RowColour(r)))
            aiRows.push_back(r);
    ASSERT_EQ(aiRows.size(), 2u);
    const auto allRows = [&](const std::string& strStatus) {
        return std::all_of(aiRows.begin(), aiRows.end(),
                           [&](int r) { return Status(*pPage, r) == strStatus; });
    };
    EXPECT_TRUE(allRows(Active()));
    SaveListShot(frame, "list-interface");

    // A double click on one of its rows disconnects the whole interface...
    DoubleClickRow(*pPage, aiRows[1]);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return allRows(Available()) && frame.LinkView().m_nCountActivePorts == 0; }, 10000))
        << Status(*pPage, aiRows[0]) << " / " << Status(*pPage, aiRows[1]) << " " << BoxTexts();
    // ... and another connects all its ports again.
    DoubleClickRow(*pPage, aiRows[0]);
    ASSERT_TRUE(ProcessEventsUntil([&] { return allRows(Active()) && activated(); }, 30000))
        << Status(*pPage, aiRows[0]) << " / " << Status(*pPage, aiRows[1]) << ", active ports "
        << frame.LinkView().m_nCountActivePorts << " " << BoxTexts();

    frame.close();
    ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
    hub.Stop();
}

} // namespace
