// The states a technician meets around a sensor coming and going: the serial-number question on
// the information page, the angle zeroing, the documentation page's uncertainty option and the
// sensor's log, and an interface whose encoder gets new pulses per revolution.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "platform/WindowTimers.h"
#include "output/DlgDocumentation.h"
#include "protocol/TervikSend.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "measure/MeasureDiagramRules.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgSensorInformationPxa.h"
#include "tools/sensorsim/SimSensor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include "base/PowerChannels.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class StatesJourney : public CJourney
{
protected:
    CDlgSensorInformationPxa* InformationPage() const
    {
        return Frame().ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
    }

    // The log switch (Ctrl+Shift+L) pressed on the window; true when logging is on afterwards.
    bool SwitchLogOn()
    {
        Frame().activateWindow();
        Frame().setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QWidget* pFocus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &Frame();
        QTest::keyClick(pFocus, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        return !Frame().IsSensorLogOff();
    }

    // The log file of the sensor with this serial number; empty when there is none.
    QString SensorLog(int iSerial)
    {
        QString strDataDir;
        if (!Frame().GetLocalAppDataDir(strDataDir))
            return {};
        QFile file(strDataDir + QStringLiteral("/Tervik/Sensors/%1.txt").arg(iSerial));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll());
    }
    // The events of that log's entries, in file order.
    std::vector<std::string> LoggedEvents(int iSerial)
    {
        std::vector<std::string> astrEvents;
        for (const QString& strLine : SensorLog(iSerial).split(QLatin1Char('\n')))
            if (strLine.startsWith(QStringLiteral("TQ7 Version")))
                astrEvents.push_back(strLine.section(QLatin1Char('"'), 1, 1).toStdString());
        return astrEvents;
    }

    // Another sensor answers on the line the program holds open, as on a serial line whose sensor
    // is exchanged: the port stays, so no removal is seen.
    void ExchangeSensorOnTheLine(const SSimSensorSettings& settings)
    {
        m_pSim->WithSensor([&](CSimSensor& sensor) { sensor = CSimSensor(settings); });
    }

    // The link is idle: no search, no busy cursor, no request under way.
    bool WaitIdle()
    {
        return ProcessEventsUntil(
            [&]
            {
                return !Frame().DeviceChangeState().bPortArrivalPending &&
                       !Frame().FrameTimers().IsArmed(TMR_MF_START_SEARCH) && !Frame().IsBusyCursorShown() &&
                       Frame().COM_GetState() == ZM_STOP_MEASURE;
            },
            kStepMs);
    }

    CDlgSensorConnection* ShowConnectionPage()
    {
        if (!SwitchMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION))
            return nullptr;
        return Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    }
    // The connection list's refresh button: a new search. True once the search has asked the
    // sensor and is over.
    testing::AssertionResult SearchAgain(CDlgSensorConnection& rPage)
    {
        auto* pRefresh =
            rPage.findChild<QPushButton*>(QStringLiteral("Control%1").arg(CDlgSensorConnection::IDC_REFRESH));
        if (pRefresh == nullptr ||
            !ProcessEventsUntil([&] { return pRefresh->isVisible() && pRefresh->isEnabled(); }, kStepMs))
            return testing::AssertionFailure() << "no refresh button to click";
        const std::size_t nRequests = m_pSim->Requests().size();
        QTest::mouseClick(pRefresh, Qt::LeftButton);
        if (ProcessEventsUntil(
                [&]
                {
                    return m_pSim->Requests().size() > nRequests && pRefresh->isEnabled() &&
                           !Frame().IsBusyCursorShown() && Frame().COM_GetState() == ZM_STOP_MEASURE;
                },
                kConnectMs))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "requests " << nRequests << " -> " << m_pSim->Requests().size() << ", refresh enabled "
               << pRefresh->isEnabled() << ", busy " << Frame().IsBusyCursorShown() << ", link state "
               << Frame().COM_GetState() << ", status " << Frame().StatusText().toStdString();
    }
};

// Answering No to the question whether to change the serial number puts the shown text back and
// writes nothing to the sensor.
TEST_F(StatesJourney, NoToTheSerialNumberQuestionKeepsTheSensorsText)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    const QString strSerial = QString::fromStdString(Frame().LinkView().m_aSensor[0].m_strSerialA);
    ASSERT_FALSE(strSerial.isEmpty());
    auto* pEdit = InformationPage()->findChild<CMyEdit*>(QStringLiteral("1472"));
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pEdit->isVisible() && pEdit->isEnabled() && pEdit->text() == strSerial; }, kStepMs))
        << pEdit->text().toStdString();

    m_pBoxes->ClearRecord();
    m_pBoxes->QueueBoxAnswer(IDNO);
    QTest::mouseClick(pEdit, Qt::LeftButton);
    QTest::keyClick(pEdit, Qt::Key_End);
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u) << "the question";
    EXPECT_EQ(pEdit->text(), strSerial);
    EXPECT_EQ(Frame().LinkView().m_aSensor[0].m_strSerialA, strSerial.toStdString());
    EXPECT_FALSE(Frame().FrameTimers().IsArmed(TMR_MF_WRITE_SERIAL_NUMBER)) << "nothing is written";
    Picture("states-01-serial-number-kept");
}

// "Angle of rotation = 0" is offered once a run has ended, where an encoder can zero its angle, and
// only while the sensor is there; its click reaches the encoder. A sensor without an encoder keeps
// it greyed after a run as well: its click would do nothing.
class AngleZeroJourney : public StatesJourney, public ::testing::WithParamInterface<bool>
{
};

TEST_P(AngleZeroJourney, TheAngleZeroButtonGoesWithTheSensorsEncoder)
{
    const bool bEncoder = GetParam();
    if (bEncoder)
    {
        SSimHubSettings settings;
        settings.nUnits = 2;
        settings.bEncoderPairs = true;
        ASSERT_NO_FATAL_FAILURE(PlugInInterface(settings));
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    QPushButton* pAngleZero = MeasurePage()->Button(CDlgMeasureDiagram::IDC_ANGLE_ZERO);
    ASSERT_NE(pAngleZero, nullptr);
    EXPECT_FALSE(pAngleZero->isEnabled()) << "no sensor yet";
    if (bEncoder)
    {
        ASSERT_TRUE(WaitForInterface(2)) << Frame().LinkView().m_nCountActivePorts;
    }
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    // The user waits until the busy cursor of the connection has gone.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsWaitingForSensorWrite(); }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring != 0; }, kStepMs))
        << "state " << Frame().COM_GetState() << " boxes " << m_pBoxes->Boxes().size() << " busy "
        << Frame().IsBusyCursorShown() << " status " << Frame().StatusText().toStdString() << " "
        << (m_pBoxes->Boxes().empty() ? QString() : m_pBoxes->Boxes()[0].strText).toStdString();
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
        },
        kStepMs));
    if (!bEncoder)
    {
        EXPECT_FALSE(pAngleZero->isEnabled()) << "after the run, without an angle to zero";
        Picture("states-02-no-encoder-no-angle-zero");
        return;
    }
    EXPECT_TRUE(ProcessEventsUntil([&] { return pAngleZero->isEnabled(); }, kStepMs)) << "after the run";
    const int iEncoder = Frame().LinkView().m_aiChannelSensor[1];
    const auto zeroings = [&]
    {
        int n = 0;
        m_pHub->WithUnit(iEncoder, [&](CSimSensor& rSensor) { n = rSensor.AngleZeroCount(); });
        return n;
    };
    ASSERT_EQ(zeroings(), 0);
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_ANGLE_ZERO));
    EXPECT_TRUE(ProcessEventsUntil([&] { return zeroings() == 1; }, kStepMs))
        << "the encoder zeroes its angle";

    m_pHub->Stop();
    ASSERT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    EXPECT_FALSE(pAngleZero->isEnabled()) << "the sensor is gone";
    Picture("states-02-no-sensor-no-angle-zero");
}

INSTANTIATE_TEST_SUITE_P(Sensors, AngleZeroJourney, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "InterfaceWithEncoder" : "SensorWithoutEncoder"; });

// A sensor keeps 100/s, a rate its stator does not offer: it is measured at 10/s, the first rate
// offered, and the measuring page names that rate after the connection, after the sensor was
// found again, and after a run at whose end another sensor keeping 100/s was searched.
TEST_F(StatesJourney, TheMeasuringPageNamesTheRateTheSensorIsMeasuredAt)
{
    UnplugSensor();
    m_pSim.reset();
    SSimSensorSettings keeps100;
    keeps100.byStatorId = 4; // its rates start at 10/s
    keeps100.iRateIndex = 8; // 100/s
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(keeps100));
    const std::string strSecond = m_strLink + "-second";
    ListSimulatedPorts(m_sysfs, {{m_strLink}, {strSecond}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    auto* pRate = MeasurePage()->findChild<QLabel*>(QStringLiteral("1245"));
    ASSERT_NE(pRate, nullptr);
    const QString strRate = LoadLangString(5151) + QStringLiteral(": ") + LoadLangString(5180); // 10/s
    const auto rateShownWhenIdle = [&]
    { return WaitIdle() && ProcessEventsUntil([&] { return pRate->text() == strRate; }, kStepMs); };
    EXPECT_TRUE(rateShownWhenIdle()) << "connected: " << pRate->text().toStdString();

    UnplugSensor();
    ASSERT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(keeps100));
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    EXPECT_TRUE(rateShownWhenIdle()) << "found again: " << pRate->text().toStdString();
    Picture("states-04-rate-of-the-sensor-found-again");

    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring != 0; }, kStepMs));
    SSimSensorSettings other;
    other.iSerialNumber = 654321;
    other.iRateIndex = 8;
    CSensorSimulator second(other);
    std::string strError;
    const int nEvents = Frame().DeviceChangeState().nEvents;
    ASSERT_TRUE(second.Start(&strError, strSecond)) << strError;
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().DeviceChangeState().nEvents > nEvents; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !second.Requests().empty(); }, kConnectMs)) << "searched";
    EXPECT_TRUE(rateShownWhenIdle()) << "after the run: " << pRate->text().toStdString();
    second.Stop();
}

// A sensor that becomes ready offers its measurement uncertainty to the files, and its log notes
// the connection; a lost sensor takes the offer back and its log notes that too.
TEST_F(StatesJourney, AReadySensorOffersItsUncertaintyAndIsLogged)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const int iSerial = Frame().LinkView().m_aSensor[0].m_iSerialNumber;
    uint8_t byValid = 0;
    Frame().COM_GetInaccuracy(0, &byValid, nullptr, nullptr, true);
    ASSERT_NE(byValid, 0) << "the simulated sensor's calibration gives an uncertainty";
    ASSERT_TRUE(SwitchMode(ID_MODE_DOCUMENTATION, OPMODE_DOCUMENTATION));
    auto* pDocumentation = Frame().ViewAs<CDlgDocumentation>(CMainFrame::VT_PAGE_DOCUMENTATION);
    ASSERT_NE(pDocumentation, nullptr);
    auto* pUncertainty = pDocumentation->findChild<QCheckBox*>(QStringLiteral("InfoUncertainty"));
    ASSERT_NE(pUncertainty, nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return pUncertainty->isVisible() && pUncertainty->isEnabled(); },
                                   kStepMs));
    QTest::mouseClick(pUncertainty, Qt::LeftButton);
    EXPECT_TRUE(pUncertainty->isChecked()) << "the user can switch the file's uncertainty line on";
    Picture("states-03-uncertainty-offered");

    ASSERT_TRUE(SwitchLogOn());
    UnplugSensor();
    ASSERT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    EXPECT_FALSE(pUncertainty->isEnabled());
    EXPECT_FALSE(pUncertainty->isChecked());
    ASSERT_NO_FATAL_FAILURE(PlugInSensor());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    EXPECT_TRUE(pUncertainty->isEnabled());
    EXPECT_TRUE(pUncertainty->isChecked()) << "the user's choice comes back with the sensor";
    // The search that follows the port's arrival is over.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !Frame().DeviceChangeState().bPortArrivalPending &&
                   !Frame().FrameTimers().IsArmed(TMR_MF_START_SEARCH) && !Frame().IsBusyCursorShown() &&
                   Frame().COM_GetState() == ZM_STOP_MEASURE;
        },
        kStepMs));

    // The loss first, the connection last, and each loss and each connection once: the events
    // take turns.
    const QString strLog = SensorLog(iSerial);
    QStringList astrEvents;
    for (const QString& strLine : strLog.split(QLatin1Char('\n')))
        if (strLine.startsWith(QStringLiteral("TQ7 Version")))
            astrEvents.append(strLine.section(QLatin1Char('"'), 1, 1));
    ASSERT_GE(astrEvents.size(), 2) << strLog.toStdString();
    EXPECT_EQ(astrEvents.constFirst(), QStringLiteral("Sensor getrennt"));
    EXPECT_EQ(astrEvents.constLast(), QStringLiteral("Sensor Verbunden"));
    for (qsizetype i = 1; i < astrEvents.size(); ++i)
        EXPECT_NE(astrEvents[i].toStdString(), astrEvents[i - 1].toStdString()) << astrEvents.join(QStringLiteral(", ")).toStdString();
}

// A new search from the connection list reads the sensor on the open line again. The same sensor
// is no new connection; another one (another serial number) is, although no loss was seen before
// it: its own log notes it.
TEST_F(StatesJourney, AnotherSensorFoundOnTheOpenLineIsLoggedAsConnected)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const int iFirst = Frame().LinkView().m_aSensor[0].m_iSerialNumber;
    ASSERT_TRUE(SwitchLogOn());
    ASSERT_TRUE(WaitIdle());
    CDlgSensorConnection* pPage = ShowConnectionPage();
    ASSERT_NE(pPage, nullptr);

    SSimSensorSettings other;
    other.iSerialNumber = iFirst + 1;
    const struct
    {
        const char* pszStep;
        bool bExchange;
        int iSerial;
        std::vector<std::string> astrLogged; // in the log of iSerial
    } steps[] = {
        {"the same sensor", false, iFirst, {}},
        {"another sensor", true, other.iSerialNumber, {"Sensor Verbunden"}},
    };
    for (const auto& step : steps)
    {
        if (step.bExchange)
            ExchangeSensorOnTheLine(other);
        ASSERT_TRUE(SearchAgain(*pPage)) << step.pszStep;
        ASSERT_TRUE(WaitConnected()) << step.pszStep << ": " << Frame().StatusText().toStdString();
        EXPECT_GE(pPage->FindActiveRow(), 0) << step.pszStep;
        EXPECT_EQ(Frame().LinkView().m_aSensor[0].m_iSerialNumber, step.iSerial) << step.pszStep;
        EXPECT_EQ(LoggedEvents(step.iSerial), step.astrLogged) << step.pszStep << ":\n"
                                                               << SensorLog(step.iSerial).toStdString();
    }
    Picture("states-08-another-sensor-on-the-line");
}

// A sensor the program refuses (an older stator revision, an OEM device, another stator type),
// connected from the connection list after it took the place of the sensor on that line: the user
// is told so in one box, the row no longer claims an active sensor but reads as a new search shows
// the refused one, and its log notes it as gone, once, with the link's block table, and never as
// connected.
TEST_F(StatesJourney, ARefusedSensorIsLoggedAsGoneOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const int iFirst = Frame().LinkView().m_aSensor[0].m_iSerialNumber;
    ASSERT_TRUE(SwitchLogOn());
    ASSERT_TRUE(WaitIdle());
    CDlgSensorConnection* pPage = ShowConnectionPage();
    ASSERT_NE(pPage, nullptr);
    const std::string strActive = LoadLangString(5125).toStdString();
    const std::string strAvailable = LoadLangString(5126).toStdString();
    const int iRow = pPage->FindActiveRow();
    ASSERT_GE(iRow, 0);
    QTableWidget& list = pPage->List();

    SSimSensorSettings revision5;
    revision5.byStatorRev = 5;
    SSimSensorSettings oem;
    oem.byOem = 1;
    SSimSensorSettings type3;
    type3.byStatorId = 3;
    const struct
    {
        const char* pszWhy;
        SSimSensorSettings settings;
    } refused[] = {{"stator revision 5", revision5}, {"OEM device", oem}, {"stator type 3", type3}};
    const std::string strNotSupported = LoadLangString(5133).toStdString();
    const auto cellText = [&](int iColumn)
    {
        const QTableWidgetItem* pItem = list.item(iRow, iColumn);
        return pItem != nullptr ? pItem->text().toStdString() : std::string();
    };
    SSimSensorSettings supported;
    supported.iSerialNumber = iFirst;
    int iSerial = iFirst;
    for (auto [pszWhy, settings] : refused)
    {
        // A supported sensor holds the line: the first since the start, later found by a search.
        if (iSerial != iFirst)
        {
            ExchangeSensorOnTheLine(supported);
            ASSERT_TRUE(SearchAgain(*pPage)) << pszWhy;
            ASSERT_TRUE(WaitConnected()) << pszWhy << ": " << Frame().StatusText().toStdString();
        }
        ASSERT_EQ(pPage->GetRowStatusText(iRow), strActive) << pszWhy;
        // The row is let go (a double click) and the other sensor takes the line.
        const QPoint cell = list.visualRect(list.model()->index(iRow, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return pPage->GetRowStatusText(iRow) == strAvailable && !Frame().COM_IsMainPortOpen(); },
            kStepMs))
            << pszWhy;
        settings.iSerialNumber = ++iSerial;
        ExchangeSensorOnTheLine(settings);

        // Connected with Enter: the program reads it, refuses it and says so.
        m_pBoxes->ClearRecord();
        list.setCurrentCell(iRow, 0);
        QTest::keyClick(&list, Qt::Key_Return);
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return !m_pBoxes->Boxes().empty() &&
                       Frame().StatusText() == StatusMessageText(STATUS_SENSOR_DISCONNECTED, {}) &&
                       !Frame().IsBusyCursorShown() && Frame().COM_GetState() == ZM_STOP_MEASURE;
            },
            kConnectMs))
            << pszWhy << ": " << Frame().StatusText().toStdString();
        // That is all it says: no notice about the settings of the sensor it refused follows.
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return !Frame().FrameTimers().IsArmed(TMR_MF_OLD_CONFIG_NOTICE) &&
                       !Frame().FrameTimers().IsArmed(TMR_MF_SENSOR_READY);
            },
            kStepMs))
            << pszWhy;
        ASSERT_TRUE(ProcessEventsThroughTicks(10, 3)) << pszWhy;
        ASSERT_EQ(m_pBoxes->Boxes().size(), 1u)
            << pszWhy << ": " << m_pBoxes->Boxes().back().strText.toStdString();
        // Its code names the stator type the sensor reported.
        EXPECT_EQ(m_pBoxes->Boxes().front().strText.toStdString(),
                  (LoadLangString(5261) + QStringLiteral("\n\n") + LoadLangString(5278) +
                   QStringLiteral(": ") + MismatchCodeText(LoadLangString(5280), settings.byStatorId))
                      .toStdString())
            << pszWhy;
        // The row no longer claims the sensor it had: the line is let go, and the row names the
        // refused sensor as not supported, without the serial number of the one before.
        EXPECT_EQ(pPage->GetRowStatusText(iRow), strNotSupported) << pszWhy;
        EXPECT_EQ(pPage->FindActiveRow(), -1) << pszWhy;
        EXPECT_EQ(cellText(CDlgSensorConnection::CONNCOL_SERIAL_NUMBER), "n.a.") << pszWhy;
        EXPECT_FALSE(Frame().COM_IsMainPortOpen()) << pszWhy;
        const std::string strType = cellText(CDlgSensorConnection::CONNCOL_SENSOR_TYPE);
        Picture((std::string("states-09-refused-") + std::to_string(iSerial - iFirst)).c_str());

        // One entry: its head line, the rule under it, then the block table.
        const QString strLog = SensorLog(iSerial);
        EXPECT_EQ(LoggedEvents(iSerial), std::vector<std::string>{"Sensor getrennt"}) << pszWhy << ":\n"
                                                                                      << strLog.toStdString();
        EXPECT_FALSE(strLog.contains(QLatin1Char('\r'))) << pszWhy;
        const QStringList astrLines = strLog.split(QLatin1Char('\n'));
        const auto itHead = std::find_if(astrLines.begin(), astrLines.end(),
                                         [](const QString& strLine)
                                         { return strLine.startsWith(QStringLiteral("TQ7 Version")); });
        ASSERT_GE(std::distance(itHead, astrLines.end()), 4) << pszWhy << ":\n" << strLog.toStdString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^TQ7 Version: 3\\.03  \\S.* \\S+   Stator Serien Nr\\.: %1   "
                                              "\"Sensor getrennt\"$")
                                   .arg(iSerial))
                .match(*itHead)
                .hasMatch())
            << pszWhy << ": " << itHead->toStdString();
        EXPECT_EQ(*(itHead + 1), QString(69, QLatin1Char('-'))) << pszWhy;
        EXPECT_TRUE((itHead + 2)
                        ->startsWith(QStringLiteral("Byte-Index") + QString(40, QLatin1Char(' ')) +
                                     QStringLiteral(" 0| 1| 2|")))
            << pszWhy << ": " << (itHead + 2)->toStdString();
        EXPECT_TRUE((itHead + 3)
                        ->startsWith(QStringLiteral("Stator Header") + QString(17, QLatin1Char(' ')) +
                                     QStringLiteral("READ  CHECK ")))
            << pszWhy << ": " << (itHead + 3)->toStdString();

        // A new search finds it again and again refuses it: that is no second loss, and the row
        // reads as it did. The search alone leaves the link idle: nothing of the connection is
        // still due when it starts (the measuring page's watchdog of the reading has run out).
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return !Frame().PageTimers(ELinkTimerWindow::MeasureDiagram).IsArmed(TMR_MD_RECEIVE_WATCHDOG);
            },
            kStepMs))
            << pszWhy;
        ASSERT_TRUE(SearchAgain(*pPage)) << pszWhy;
        EXPECT_EQ(Frame().StatusText(), StatusMessageText(STATUS_SENSOR_DISCONNECTED, {})) << pszWhy;
        EXPECT_EQ(LoggedEvents(iSerial), std::vector<std::string>{"Sensor getrennt"})
            << pszWhy << ":\n"
            << SensorLog(iSerial).toStdString();
        EXPECT_EQ(pPage->GetRowStatusText(iRow), strNotSupported) << pszWhy;
        EXPECT_EQ(cellText(CDlgSensorConnection::CONNCOL_SENSOR_TYPE), strType) << pszWhy;
    }
    Picture("states-09-refused-sensor");
}

// A device whose stator and rotor do not belong together, connected from the connection list after
// it took the place of the sensor on that line: the user is told so, and the row no longer claims an
// active sensor but names the device read there as not supported, as a new search lists it.
TEST_F(StatesJourney, AMismatchedDeviceConnectedFromTheListReadsNotSupported)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(WaitIdle());
    CDlgSensorConnection* pPage = ShowConnectionPage();
    ASSERT_NE(pPage, nullptr);
    const int iRow = pPage->FindActiveRow();
    ASSERT_GE(iRow, 0);
    QTableWidget& list = pPage->List();
    const auto cellText = [&](int iColumn)
    {
        const QTableWidgetItem* pItem = list.item(iRow, iColumn);
        return pItem != nullptr ? pItem->text().toStdString() : std::string();
    };
    const std::string strFirstType = cellText(CDlgSensorConnection::CONNCOL_SENSOR_TYPE);

    // The row is let go (a double click) and the other device takes the line.
    const QPoint cell = list.visualRect(list.model()->index(iRow, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pPage->GetRowStatusText(iRow) == LoadLangString(5126).toStdString() &&
                   !Frame().COM_IsMainPortOpen();
        },
        kStepMs));
    SSimSensorSettings mismatched;
    mismatched.bStatorRotorMismatch = true;
    mismatched.byStatorRev = 7;
    mismatched.iSerialNumber = Frame().LinkView().m_aSensor[0].m_iSerialNumber + 1;
    ExchangeSensorOnTheLine(mismatched);

    // Connected with Enter: the program reads it, refuses it and says so.
    m_pBoxes->ClearRecord();
    list.setCurrentCell(iRow, 0);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !m_pBoxes->Boxes().empty() && !Frame().IsBusyCursorShown() &&
                   Frame().COM_GetState() == ZM_STOP_MEASURE && !Frame().COM_IsMainPortOpen();
        },
        kConnectMs))
        << Frame().StatusText().toStdString();
    ASSERT_TRUE(ProcessEventsThroughTicks(10, 3));
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u) << m_pBoxes->Boxes().back().strText.toStdString();
    EXPECT_TRUE(m_pBoxes->Boxes().front().strText.startsWith(QStringLiteral("Device error")))
        << m_pBoxes->Boxes().front().strText.toStdString();
    const std::string strNotSupported = LoadLangString(5133).toStdString();
    EXPECT_EQ(pPage->GetRowStatusText(iRow), strNotSupported);
    EXPECT_EQ(pPage->FindActiveRow(), -1);
    EXPECT_EQ(cellText(CDlgSensorConnection::CONNCOL_SERIAL_NUMBER), "n.a.");
    const std::string strType = cellText(CDlgSensorConnection::CONNCOL_SENSOR_TYPE);
    EXPECT_NE(strType, strFirstType);
    Picture("states-10-mismatched-device");

    // A new search finds it again and refuses it: the row reads as it did.
    ASSERT_TRUE(SearchAgain(*pPage));
    EXPECT_EQ(pPage->GetRowStatusText(iRow), strNotSupported);
    EXPECT_EQ(cellText(CDlgSensorConnection::CONNCOL_SENSOR_TYPE), strType);
    EXPECT_EQ(cellText(CDlgSensorConnection::CONNCOL_SERIAL_NUMBER), "n.a.");
}

// The sensor let go from the connection list leaves the measuring page waiting a moment for a last
// answer. On a busy machine that wait may run out only once the user has gone on: a refresh's search
// reading the sensor it found, or a row picked and its sensor being initialised. The search or the
// connection goes on to its end all the same: the list takes the next click, the busy cursor ends,
// and the sensor is connected again.
TEST_F(StatesJourney, TheWaitOfALetGoSensorRunningOutLateLeavesTheNextSearchOrConnectionToEnd)
{
    const struct
    {
        const char* pszWhy;
        bool bRefresh; // else the row is picked with Enter
        int iStateAtExpiry;
    } cases[] = {
        {"refresh, the search reading the sensor", true, ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED},
        {"row picked, its sensor initialised", false, ZM_START_INIT},
    };
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(WaitIdle());
    CDlgSensorConnection* pPage = ShowConnectionPage();
    ASSERT_NE(pPage, nullptr);
    QTableWidget& list = pPage->List();
    auto* pRefresh =
        pPage->findChild<QPushButton*>(QStringLiteral("Control%1").arg(CDlgSensorConnection::IDC_REFRESH));
    ASSERT_NE(pRefresh, nullptr);
    CWindowTimers& timers = Frame().PageTimers(ELinkTimerWindow::MeasureDiagram);
    const std::string strActive = LoadLangString(5125).toStdString();
    const std::string strAvailable = LoadLangString(5126).toStdString();
    for (const auto& c : cases)
    {
        ASSERT_TRUE(WaitConnected()) << c.pszWhy;
        ASSERT_TRUE(ProcessEventsUntil([&] { return pRefresh->isEnabled() && !Frame().IsBusyCursorShown(); },
                                       kStepMs))
            << c.pszWhy;
        const int iRow = pPage->FindActiveRow();
        ASSERT_GE(iRow, 0) << c.pszWhy;

        // The row is let go (a double click): the measuring page's wait starts with it, and is held
        // here until the moment the machine is slow to reach.
        const QPoint cell = list.visualRect(list.model()->index(iRow, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        ASSERT_TRUE(timers.IsArmed(TMR_MD_RECEIVE_WATCHDOG)) << c.pszWhy;
        timers.Arm(TMR_MD_RECEIVE_WATCHDOG, 2 * kConnectMs);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return pPage->GetRowStatusText(iRow) == strAvailable && !Frame().COM_IsMainPortOpen(); },
            kStepMs))
            << c.pszWhy;

        const std::size_t nRequests = m_pSim->Requests().size();
        if (c.bRefresh)
            QTest::mouseClick(pRefresh, Qt::LeftButton);
        else
        {
            list.setCurrentCell(iRow, 0);
            QTest::keyClick(&list, Qt::Key_Return);
        }
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return Frame().COM_GetState() == c.iStateAtExpiry; }, kConnectMs))
            << c.pszWhy << ": link state " << Frame().COM_GetState();
        ASSERT_TRUE(timers.Fire(TMR_MD_RECEIVE_WATCHDOG)) << c.pszWhy;

        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return m_pSim->Requests().size() > nRequests && pRefresh->isEnabled() &&
                       !Frame().IsBusyCursorShown() && Frame().COM_GetState() == ZM_STOP_MEASURE &&
                       !Frame().IsSearchUnderWay();
            },
            kConnectMs))
            << c.pszWhy << ": requests " << nRequests << " -> " << m_pSim->Requests().size()
            << ", refresh enabled " << pRefresh->isEnabled() << ", busy " << Frame().IsBusyCursorShown()
            << ", link state " << Frame().COM_GetState() << ", search under way "
            << Frame().IsSearchUnderWay();
        // Either way the sensor on the line is connected again.
        EXPECT_TRUE(WaitConnected()) << c.pszWhy << ": " << Frame().StatusText().toStdString();
        EXPECT_EQ(pPage->GetRowStatusText(iRow), strActive) << c.pszWhy;
        EXPECT_EQ(pPage->FindActiveRow(), iRow) << c.pszWhy;
    }
}

// A supported sensor that comes on the watched path is searched for and connected as at start-up,
// with no click: whatever held the path before, nothing, a device the program refused at its
// search, one whose stator and rotor do not belong together, or a sensor the user let go.
TEST_F(StatesJourney, ASensorThatComesOnTheWatchedPathIsConnectedWithoutAClick)
{
    SSimSensorSettings type3;
    type3.byStatorId = 3;
    SSimSensorSettings mismatched;
    mismatched.bStatorRotorMismatch = true;
    const struct
    {
        const char* pszWhy;
        bool bDeviceAtStart;
        SSimSensorSettings atStart;
        bool bLetGo;
    } cases[] = {
        {"started without a sensor", false, {}, false},
        {"refused at the search", true, type3, false},
        {"mismatched", true, mismatched, false},
        {"let go by the user", true, {}, true},
    };
    SSimSensorSettings supported;
    supported.iSerialNumber = 654321;
    for (const auto& c : cases)
    {
        CloseProgram();
        if (m_pSim)
            UnplugSensor();
        m_pSim.reset();
        if (c.bDeviceAtStart)
        {
            ASSERT_NO_FATAL_FAILURE(PlugInSensor(c.atStart)) << c.pszWhy;
        }
        ASSERT_NO_FATAL_FAILURE(StartProgram()) << c.pszWhy;
        // The start-up search is over: a sensor connected, or the start-up dialog offers to search
        // again (the user leaves it open).
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                CDlgStartUp* pDialog = Frame().StartUpDialog();
                const auto* pAgain = pDialog != nullptr ? pDialog->findChild<QWidget*>(QStringLiteral("Control%1").arg(
                                                              CDlgStartUp::IDC_SEARCH_AGAIN))
                                                        : nullptr;
                return (Frame().LinkView().m_bFirstSearch == 0 || (pAgain != nullptr && pAgain->isVisible())) &&
                       !Frame().IsBusyCursorShown();
            },
            kConnectMs))
            << c.pszWhy << ": first search " << int(Frame().LinkView().m_bFirstSearch) << ", busy "
            << Frame().IsBusyCursorShown() << ", state " << Frame().COM_GetState();
        if (c.bLetGo)
        {
            ASSERT_TRUE(WaitConnected()) << c.pszWhy;
            ASSERT_TRUE(WaitIdle()) << c.pszWhy;
            CDlgSensorConnection* pPage = ShowConnectionPage();
            ASSERT_NE(pPage, nullptr) << c.pszWhy;
            const int iRow = pPage->FindActiveRow();
            ASSERT_GE(iRow, 0) << c.pszWhy;
            QTableWidget& list = pPage->List();
            const QPoint cell = list.visualRect(list.model()->index(iRow, 0)).center();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
            ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().COM_IsMainPortOpen(); }, kStepMs)) << c.pszWhy;
        }
        else
        {
            EXPECT_FALSE(Frame().IsSensorInitDone()) << c.pszWhy;
        }
        // Once the search is over the list tells what it found at the port: a device refused reads
        // "not supported", not the "checking" of a search under way.
        if (c.atStart.byStatorId == type3.byStatorId)
        {
            auto* pList = Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
            ASSERT_NE(pList, nullptr);
            const std::string strNotSupported = LoadLangString(5133).toStdString();
            EXPECT_TRUE(ProcessEventsUntil(
                [&] { return pList->GetRowCount() == 1 && pList->GetRowStatusText(0) == strNotSupported; },
                kStepMs))
                << c.pszWhy << ": " << pList->GetRowCount() << " rows, " << pList->GetRowStatusText(0);
        }

        // The device is taken away and a supported sensor comes on the same path.
        if (m_pSim)
            UnplugSensor();
        m_pSim.reset();
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return !Frame().IsBusyCursorShown() && !Frame().FrameTimers().IsArmed(TMR_MF_START_SEARCH) &&
                       !Frame().DeviceChangeState().bPortArrivalPending;
            },
            kStepMs))
            << c.pszWhy;
        ASSERT_NO_FATAL_FAILURE(PlugInSensor(supported)) << c.pszWhy;
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                return Frame().LinkView().m_aSensor[0].m_iSerialNumber == supported.iSerialNumber &&
                       Frame().IsSensorInitDone() && Frame().COM_IsMainPortOpen() && !Frame().IsBusyCursorShown() &&
                       Frame().StatusText() == StatusMessageText(STATUS_SENSOR_READY, {});
            },
            kConnectMs))
            << c.pszWhy << ": requests " << m_pSim->Requests().size() << ", status "
            << Frame().StatusText().toStdString();
    }
    Picture("states-11-sensor-found-on-arrival");
}

// F5 in the connection list is its refresh: a new search asks the sensor again.
TEST_F(StatesJourney, F5OnTheConnectionListSearches)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(WaitIdle());
    CDlgSensorConnection* pPage = ShowConnectionPage();
    ASSERT_NE(pPage, nullptr);
    // The user had changed an axis: the measuring page's sensor boxes no longer kept their marks.
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    MeasurePage()->SetKeepSensorChecks(false);
    const std::size_t nRequests = m_pSim->Requests().size();
    pPage->List().setFocus();
    QTest::keyClick(&pPage->List(), Qt::Key_F5);
    // The new search keeps the user's axes and the boxes' marks.
    EXPECT_TRUE(pAdjust->KeepsAxesOnce());
    EXPECT_TRUE(MeasurePage()->KeepsSensorChecks());
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_pSim->Requests().size() > nRequests && Frame().LinkView().m_bRefreshSearch == 0 &&
                   Frame().IsSensorInitDone() && !Frame().IsBusyCursorShown() &&
                   Frame().COM_GetState() == ZM_STOP_MEASURE && pPage->FindActiveRow() >= 0;
        },
        kConnectMs))
        << "requests " << nRequests << " -> " << m_pSim->Requests().size();
    Picture("states-12-f5-searched");
}

// Start at a time of day happens once: the measuring page's auto-repeat box is unchecked and
// cannot be ticked while that start is chosen, and comes back with another start.
TEST_F(StatesJourney, AStartAtATimeOfDayIsNotRepeated)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    auto* pRepeat = MeasurePage()->findChild<QCheckBox*>(QStringLiteral("1341"));
    ASSERT_NE(pRepeat, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pRepeat->isVisible() && pRepeat->isEnabled(); }, kStepMs));
    QTest::mouseClick(pRepeat, Qt::LeftButton);
    ASSERT_TRUE(pRepeat->isChecked());

    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    auto* pPage = Frame().ViewAs<QWidget>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pPage, nullptr);
    auto* pSource = pPage->findChild<QComboBox*>(QStringLiteral("1132"));
    ASSERT_NE(pSource, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pSource->isVisible() && pSource->isEnabled(); }, kStepMs));
    const auto choose = [&](int iSource)
    {
        const int iIndex = pSource->findData(iSource);
        if (iIndex < 0)
            return false;
        pSource->setFocus();
        QTest::keyClick(pSource, Qt::Key_Home);
        for (int i = 0; i < iIndex; ++i)
            QTest::keyClick(pSource, Qt::Key_Down);
        return pSource->currentIndex() == iIndex;
    };
    ASSERT_TRUE(choose(7));

    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    EXPECT_FALSE(pRepeat->isChecked());
    EXPECT_FALSE(pRepeat->isEnabled());
    QTest::mouseClick(pRepeat, Qt::LeftButton);
    EXPECT_FALSE(pRepeat->isChecked()) << "a click does not tick a disabled box";
    Picture("states-04-time-start-not-repeated");

    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pSource->isVisible() && pSource->isEnabled(); }, kStepMs));
    ASSERT_TRUE(choose(0));
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    EXPECT_TRUE(pRepeat->isEnabled());
}

// New pulses per revolution for the encoder of an interface's torque/speed pair: the sensors are
// written and restarted, the busy cursor ends, the pages can be switched again and the interface
// stays connected, whether its sub-units restart silently or announce that they are back.
class PulsesJourney : public StatesJourney, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PulsesJourney, NewPulsesForAnInterfacesEncoderEndTheBusyCursor)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bEncoderPairs = true;
    settings.bAnnounceRestart = GetParam();
    ASSERT_NO_FATAL_FAILURE(PlugInInterface(settings));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return Frame().LinkView().m_nCountActivePorts == 2 && Frame().COM_GetState() == ZM_STOP_MEASURE &&
                   !Frame().FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) && CBusyCursor::Count() == 0;
        },
        kConnectMs))
        << Frame().LinkView().m_nCountActivePorts << " busy " << CBusyCursor::Count();
    // The measurement settings page takes the torque/speed pair into use: its power channel is
    // possible, so the encoder's pulses may be changed.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    ASSERT_TRUE(ProcessEventsUntil([&] { return IsP1Possible(); }, kStepMs));
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    CDlgSensorInformationPxa* pInfo = InformationPage();
    auto* pApply = pInfo->findChild<QPushButton*>(QStringLiteral("1469"));
    auto* pPulses = pInfo->findChild<QComboBox*>(QStringLiteral("1470"));
    ASSERT_NE(pApply, nullptr);
    ASSERT_NE(pPulses, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pApply->isVisible() && pApply->isEnabled(); }, kStepMs));

    // Edit, choose 120, apply.
    QTest::mouseClick(pApply, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPulses->isVisible(); }, kStepMs));
    const int i120 = pPulses->findText(QStringLiteral("120"));
    ASSERT_GE(i120, 0);
    pPulses->setFocus();
    QTest::keyClick(pPulses, Qt::Key_Home);
    for (int i = 0; i < i120; ++i)
        QTest::keyClick(pPulses, Qt::Key_Down);
    ASSERT_EQ(pPulses->currentIndex(), i120);
    QTest::mouseClick(pApply, Qt::LeftButton);

    const int iEncoder = Frame().LinkView().m_aiChannelSensor[1];
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            SSensorRecord held;
            m_pHub->WithUnit(iEncoder,
                             [&](CSimSensor& rSensor)
                             {
                                 CTervik_Send codec;
                                 codec.TerSend_TakeStatorHardware(
                                     rSensor.ReadBlockReply(TERSEND_BLOCKNR_STATOR_HARDWARE), held);
                             });
            return held.m_iPulsesPerRevolution == 120;
        },
        kStepMs))
        << "the encoder keeps the new pulses";
    EXPECT_TRUE(ProcessEventsUntil([&] { return CBusyCursor::Count() == 0; }, kConnectMs))
        << "busy " << CBusyCursor::Count() << ", link state " << Frame().COM_GetState();
    if (GetParam())
    {
        // Once every sub-unit has announced that it is back, the ports are searched again and the
        // interface is connected anew.
        bool bSearchedAgain = false;
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                bSearchedAgain = bSearchedAgain || Frame().LinkView().m_nCountActivePorts < 2;
                return bSearchedAgain && Frame().LinkView().m_nCountActivePorts == 2 &&
                       Frame().COM_GetState() == ZM_STOP_MEASURE &&
                       !Frame().FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) && CBusyCursor::Count() == 0;
            },
            kConnectMs))
            << "searched again " << bSearchedAgain << ", " << Frame().LinkView().m_nCountActivePorts << " sensors, state "
            << Frame().COM_GetState();
    }
    EXPECT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    // Still connected: both sensors active and a run of the interface measures.
    EXPECT_EQ(Frame().LinkView().m_nCountActivePorts, 2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->IsMultiSensorReady() != 0; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    EXPECT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring != 0; }, kStepMs));
    EXPECT_TRUE(ProcessEventsUntil([&] { return m_pHub->StreamingUnits() == 2; }, kStepMs));
    EXPECT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    Picture(GetParam() ? "states-05-pulses-applied-announced" : "states-05-pulses-applied");
}

INSTANTIATE_TEST_SUITE_P(Restart, PulsesJourney, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Announced" : "Silent"; });
} // namespace
namespace
{
// At a polled rate the program asks for every value while the run lasts, and stops asking with the
// run: between runs nothing is asked for that no view would show.
TEST_F(StatesJourney, APolledRunStopsAskingForValuesWithItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsWaitingForSensorWrite(); }, kStepMs));
    const auto valueRequests = [&]
    {
        std::size_t n = 0;
        for (const SSimRequest& request : m_pSim->Requests())
            n += request.byCode == 'A' ? 1 : 0;
        return n;
    };
    Frame().ChannelValues().Settings().m_iMeasureRateIndex = 13; // 10/s, asked for one by one
    const std::size_t nBefore = valueRequests();
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return valueRequests() > nBefore + 5; }, kStepMs));
    EXPECT_TRUE(MeasurePage()->IsMultimediaTimerRunning());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !ShownValue(0).isEmpty() && ShownValue(0) != "---"; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring == 0; }, kStepMs));
    EXPECT_FALSE(MeasurePage()->IsMultimediaTimerRunning()) << "nothing asks between runs";
}
} // namespace
namespace
{
// The information page reached after the measuring page offers the serial number of each channel
// for editing as soon as it is shown, channel A's as well as channel B's.
TEST_F(StatesJourney, TheChannelSerialNumbersAreOfferedAfterTheMeasuringPage)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(RunMenuCommand(ID_LANGUAGE_ENGLISH));
    Frame().resize(1088, 705);
    // The user picks the modes from the menu, again while the program is still busy.
    const auto choose = [&](int iCommand, int iMode)
    {
        return ProcessEventsUntil(
            [&]
            {
                if (Frame().GetOperatingMode() != iMode)
                    RunMenuCommand(iCommand);
                return Frame().GetOperatingMode() == iMode;
            },
            kStepMs);
    };
    ASSERT_TRUE(choose(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(choose(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    QCoreApplication::processEvents();
    // Both edits at once, as the page comes up: the link is idle.
    const struct
    {
        const char* pszEdit;
        std::string strSerial;
    } edits[] = {{"1472", Frame().LinkView().m_aSensor[0].m_strSerialA}, {"1474", Frame().LinkView().m_aSensor[0].m_strSerialB}};
    for (const auto& edit : edits)
    {
        auto* pEdit = InformationPage()->findChild<CMyEdit*>(QLatin1String(edit.pszEdit));
        ASSERT_NE(pEdit, nullptr) << edit.pszEdit;
        EXPECT_TRUE(pEdit->isVisible() && pEdit->isEnabled() &&
                    pEdit->text() == QString::fromStdString(edit.strSerial))
            << edit.pszEdit << " shown " << pEdit->isVisible() << " text " << pEdit->text().toStdString();
    }
    Picture("states-06-serial-numbers-after-measuring");
}

// Four sensors of an interface, each last used alone (each keeps its channel on Y1): before the
// first run every sensor has its own Y axis titled with its number, and every sensor's box in the
// measuring page can switch its curve.
TEST_F(StatesJourney, FourSensorsEachGetTheirOwnAxisBeforeTheFirstRun)
{
    SSimHubSettings settings;
    settings.nUnits = 4;
    ASSERT_NO_FATAL_FAILURE(PlugInInterface(settings));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitForInterface(4)) << Frame().LinkView().m_nCountActivePorts;
    ASSERT_NE(ShowSettingsPage(), nullptr);
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_NE(Diagram(), nullptr);
    CXGraph& graph = *Diagram()->Graph();
    const QString strWord = LoadLangString(5111).left(4);
    for (int i = 0; i < 4; ++i)
    {
        QCheckBox* pBox = MeasurePage()->SensorInDiagramBox(i);
        EXPECT_TRUE(ProcessEventsUntil([&] { return pBox->isVisible() && pBox->isEnabled(); }, kStepMs))
            << "sensor box " << i + 1;
        EXPECT_TRUE(pBox->isChecked()) << "sensor box " << i + 1;
        EXPECT_EQ(graph.GetYAxis(i).GetLabel(), QStringLiteral("%1.%2\n[N·m]").arg(strWord).arg(i + 1))
            << "Y axis " << i + 1;
    }
    Picture("states-07-four-sensors-before-a-run");
}
} // namespace
