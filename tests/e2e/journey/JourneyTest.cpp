// A technician's journey through the real program window with one simulated sensor: connect,
// open the measuring page, measure, watch the live values and the curve, stop.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/ChannelValues.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "display/AFormLight.h"
#include "display/DataManager.h"
#include "display/DlgAroundTriggers.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/MeasureDiagramRules.h"
#include "measure/MeasureSettingsRules.h"
#include "output/DlgDocumentation.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedBoxPresenter.h"
#include "protocol/TervikSend.h"
#include "sensorpages/CalibStepDialog.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgSensorInformationPxa.h"
#include "tools/sensorsim/SimSensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace
{
class MeasuringJourney : public CJourney
{
protected:
    // The texts of the boxes shown, for a failure's message.
    std::string BoxTexts() const
    {
        std::string strTexts;
        for (const SBoxRequest& box : m_pBoxes->Boxes())
            strTexts += box.strText.toStdString() + " | ";
        return strTexts;
    }
    // The frame the simulated sensor answers to a read request for block byBlockNr.
    std::string SensorBlock(uint8_t byBlockNr)
    {
        std::string strReply;
        m_pSim->WithSensor([&](CSimSensor& rSensor) { strReply = rSensor.ReadBlockReply(byBlockNr); });
        return strReply;
    }

    // The software configuration the simulated sensor keeps; false when it cannot be read.
    bool StoredSoftwareConfig(SSensorRecord& rStored)
    {
        const std::string strReply = SensorBlock(TERSEND_BLOCKNR_STATOR_SW_CONFIG);
        return !strReply.empty() && Frame().TerSend_TakeStatorSoftwareConfiguration(strReply, rStored) >= 0;
    }


    // A combo choice by keys on the settings page: the first item, then down until the wanted one.
    static bool ChooseByKeys(CDlgMeasureAdjust& rPage, int iId, int iData)
    {
        auto* pCombo = qobject_cast<CKombiBox*>(rPage.findChild<QWidget*>(QString::number(iId)));
        if (pCombo == nullptr || !pCombo->isVisible() || pCombo->FindItemData(iData) < 0)
            return false;
        pCombo->setFocus();
        QTest::keyClick(pCombo, Qt::Key_Home);
        for (int i = 0; i < pCombo->count() && pCombo->GetItemData(pCombo->currentIndex()) != iData; ++i)
            QTest::keyClick(pCombo, Qt::Key_Down);
        return pCombo->GetItemData(pCombo->currentIndex()) == iData;
    }

    // Waits until the run has ended and the Trigger is back, then checks the points the diagram
    // stored and the verdict on the OK/not-OK light, whose bar the verdict brings out.
    void ExpectRunEndedWithVerdict(ELightState eExpected, int nPoints, const char* pszWhy = "")
    {
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->RunState().bMeasuring == 0 &&
                       MeasurePage()->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
            },
            kStepMs));
        EXPECT_EQ(Diagram()->DataManager()->getCount(0), nPoints);
        auto* pLight = Frame().ViewAs<CAFormLight>(CMainFrame::VT_LIGHT_VIEW);
        ASSERT_NE(pLight, nullptr);
        EXPECT_EQ(pLight->GetLightState(), static_cast<int>(eExpected)) << pszWhy;
        EXPECT_TRUE(pLight->isVisible()) << "the verdict brings out its bar";
    }

    // The rate index the simulated sensor keeps in its software configuration; -1 when unread.
    int StoredRateIndex()
    {
        SSensorRecord stored;
        return StoredSoftwareConfig(stored) ? stored.m_iRateIndex : -1;
    }
};

TEST_F(MeasuringJourney, ConnectShowTheChannelsMeasureAndSeeTheCurve)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    Picture("01-connected");

    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    Picture("02-measure-mode");

    // Before any Start the page names the rate the sensor keeps (the simulator's 50/s, not the
    // program's own default); a language switch translates it and nothing more.
    {
        auto* pRate = MeasurePage()->findChild<QLabel*>(QStringLiteral("1245"));
        ASSERT_NE(pRate, nullptr);
        const int iSensorRate = Frame().LinkView().m_aSensor[0].m_iRateIndex;
        const auto rateText = [&]
        {
            return LoadLangString(5151) + QStringLiteral(": ") +
                   LoadLangString(MeasureRules::GetMeasureRateTextId(iSensorRate));
        };
        EXPECT_EQ(iSensorRate, 9);
        EXPECT_EQ(pRate->text(), rateText());
        const bool bGerman = LoadLangString(5151) == QStringLiteral("Messrate");
        ASSERT_TRUE(RunMenuCommand(bGerman ? ID_LANGUAGE_FRENCH : ID_LANGUAGE_GERMAN));
        EXPECT_TRUE(ProcessEventsUntil([&] { return pRate->text() == rateText(); }, kStepMs))
            << pRate->text().toStdString();
        const QByteArray language = qgetenv("TQ7_JOURNEY_LANGUAGE");
        ASSERT_TRUE(RunMenuCommand(language == "de"   ? ID_LANGUAGE_GERMAN
                                   : language == "fr" ? ID_LANGUAGE_FRENCH
                                                      : ID_LANGUAGE_ENGLISH));
        EXPECT_TRUE(ProcessEventsUntil([&] { return pRate->text() == rateText(); }, kStepMs))
            << pRate->text().toStdString();
    }

    // The sensor keeps channels A and B shown: their views appear beside the page.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return ChannelView(0) && ChannelView(0)->isVisible() && ChannelView(1) &&
                   ChannelView(1)->isVisible();
        },
        kStepMs));

    const int nDecimals = Frame().ChannelValues().Settings()[0].m_iDecimals;
    // Start: the curve of channel A appears in the diagram.
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring != 0; }, kStepMs));
    // Stored points of channel A, drawn as a line (the axis marker alone has fewer pixels).
    EXPECT_TRUE(ProcessEventsUntil([&] { return Diagram()->DataManager()->getCount(0) >= 10; }, kStepMs));
    EXPECT_TRUE(ProcessEventsUntil([&] { return CurvePixels(0) > 150; }, kStepMs)) << CurvePixels(0);
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return !ShownValue(0).isEmpty() && !ShownValue(1).isEmpty(); }, kStepMs))
        << "A: '" << ShownValue(0).toStdString() << "' B: '" << ShownValue(1).toStdString() << "'";
    Picture("03-measuring");

    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    EXPECT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring == 0; }, kStepMs));
    Picture("04-stopped");

    // The curve holds what the sensor sent, in order, each value once: channel A's digits times its
    // factor at the channel's decimals. Records the sensor sent after the Stop click, before the
    // stop reached it, are not part of the run.
    {
        const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
        const CDataManager& data = *Diagram()->DataManager();
        const double dFactor = Frame().CComPort::LinkView().m_adChannelFactor[0];
        ASSERT_GT(dFactor, 0.0);
        const std::size_t nPoints = static_cast<std::size_t>(data.getCount(0));
        ASSERT_GE(nPoints, 10u);
        ASSERT_LE(nPoints, sent.size());
        const DATAPOINT* pPoints = data.GetCurveData(0);
        int nRising = 0;
        for (std::size_t i = 0; i < nPoints; ++i)
        {
            const double dValue = sent[i].iA * dFactor;
            // A value that falls on a rounding tie may go either way.
            const double dTie = 1e-9 * std::max(1.0, std::abs(dValue));
            const double y = pPoints[i].fY;
            ASSERT_TRUE(std::abs(y - RoundToDecimals(dValue - dTie, nDecimals)) < 1e-9 ||
                        std::abs(y - RoundToDecimals(dValue + dTie, nDecimals)) < 1e-9)
                << "point " << i << ": " << y << " for " << dValue;
            if (i > 0 && sent[i].iA > sent[i - 1].iA)
                ++nRising;
        }
        EXPECT_GT(nRising, 5) << "a moving load, not a constant that any stuck value would match";
    }

    // A triggered run from the Trigger button: it waits for channel A to rise over its threshold,
    // records 300 values and ends with the verdict of an upper limit on the OK/not-OK light. The
    // measure configuration (not yet a page of its own) is set as its page would set it.
    CDlgMeasureAdjust* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    Frame().ChannelValues().Settings().m_iMeasureRateIndex = 3; // 1000/s
    pAdjust->UpdateSampleInterval();
    Frame().COM_ResetChannelValues();
    const double dPerDigit = Frame().CComPort::LinkView().m_adChannelFactor[0];
    ASSERT_GT(dPerDigit, 0.0);
    SMeasureSettings& r = pAdjust->Settings();
    r.iTrigStartSource = 1; // channel A
    r.iTrigStartDirection = 0;
    r.dTrigStartValue = 8000 * dPerDigit;
    r.bTrigStartHasValue = 1;
    r.iTrigStopSource = 8; // a number of values
    r.bTrigStopByCount = 1;
    r.dNumberOfMeasurements = 300;
    pAdjust->SetLimit(0, 0, QString(), QString::number(9000 * dPerDigit, 'f', 6));
    pAdjust->SetLimit(1, -1, QString(), QString());
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bTriggerArmed != 0; }, kStepMs));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().HasRecordingStarted(); }, kStepMs));
    Picture("05-triggered-run");
    ASSERT_NO_FATAL_FAILURE(
        ExpectRunEndedWithVerdict(ELightState::NotOk, 300, "the run rose over 9000 digits"));
    Picture("06-verdict");

    // A single measurement asks the sensor once and shows what it answered. The sensor holds still
    // for it at a load the run did not end on: a load that moves with time could pass the run's
    // last value just then (a slow machine).
    const QString strBefore = ShownValue(0);
    const auto shownNumber = [&] { return ReadNumberText(ShownValue(0).section(QLatin1Char(' '), 0, 0)); };
    const int16_t iHeldLoad = 3000;
    const double dHeldValue = RoundToDecimals(iHeldLoad * dPerDigit, nDecimals);
    ASSERT_GT(std::abs(dHeldValue - shownNumber()), 0.1) << strBefore.toStdString();
    m_pSim->SetRisingLoad(false);
    m_pSim->WithSensor([&](CSimSensor& rSensor) { rSensor.SetValues(iHeldLoad, 1500); });
    // The end of the run has just written the views; a field takes a new value once its refresh
    // period is over.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ChannelView(0)->IsFieldUpdateAllowed(EChannelField::Value); },
                                   kStepMs));
    const std::size_t nRequests = m_pSim->Requests().size();
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_SINGLE_SHOT));
    EXPECT_TRUE(ProcessEventsUntil([&] { return m_pSim->Requests().size() > nRequests; }, kStepMs));
    EXPECT_TRUE(ProcessEventsUntil([&] { return std::abs(shownNumber() - dHeldValue) < 1e-9; }, kStepMs))
        << strBefore.toStdString() << " -> " << ShownValue(0).toStdString() << " for " << dHeldValue
        << "; link state " << Frame().COM_GetState() << ", sensor streaming "
        << m_pSim->IsStreaming() << ", requests since the click: " << [&]
    {
        std::string strCodes;
        const std::vector<SSimRequest> requests = m_pSim->Requests();
        for (std::size_t n = nRequests; n < requests.size(); ++n)
            strCodes += std::to_string(requests[n].byCode) + " ";
        return strCodes;
    }();
    Picture("07-single-measurement");
}

TEST_F(MeasuringJourney, PullingOutTheInterfaceIsReported)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));

    // The sensor hears the Start but never acknowledges it: the run ends by itself, Start comes
    // back and the status says why.
    m_pSim->Stall();
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    EXPECT_TRUE(WaitForStatus(STATUS_RUN_NOT_STARTED)) << Frame().StatusText().toStdString();
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
        },
        kStepMs));
    Picture("05-start-not-acknowledged");

    // The interface is pulled out: the status says so.
    UnplugSensor();
    EXPECT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    Picture("05-disconnected");

    // Plugged in again at the same path: the program finds the sensor and connects it by itself.
    ASSERT_NO_FATAL_FAILURE(PlugInSensor());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    EXPECT_TRUE(Frame().COM_IsMainPortOpen());
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION));
    auto* pList = Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return pList->FindActiveRow() >= 0; }, kStepMs));
    Picture("06-connected-again");
}

// The interface is pulled out while values flow: the run ends and the program says the sensor is
// gone. Plugged in again, the sensor is found and measures as before: a run starts, stops, and
// leaves the program ready for the next one.
TEST_F(MeasuringJourney, ASensorLostDuringARunMeasuresAgainOncePluggedBackIn)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const int iSerial = Frame().LinkView().m_aSensor[0].m_iSerialNumber;
    ASSERT_NE(iSerial, 0);
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return MeasurePage()->RunState().bMeasuring != 0 && m_pSim->StreamedRecords().size() > 20; },
        kStepMs));

    UnplugSensor();
    EXPECT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring == 0; }, kStepMs));
    EXPECT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    EXPECT_FALSE(MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
    Picture("05-lost-during-run");

    ASSERT_NO_FATAL_FAILURE(PlugInSensor());
    ASSERT_NO_FATAL_FAILURE(SettleDeviceNodesAsTheSearchEnds());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    EXPECT_EQ(Frame().LinkView().m_aSensor[0].m_iSerialNumber, iSerial);
    // The user waits until the busy cursor of the connection has gone.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsWaitingForSensorWrite(); }, kStepMs));

    // Two runs in a row, each started and stopped by the user.
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        const std::size_t nBefore = m_pSim->StreamedRecords().size();
        ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START)) << "run " << nRun;
        // The user stops once the views show values of this run: sent by the sensor is not yet
        // taken by the program on a busy machine, and a run stopped before its first value has no
        // extremes to show.
        const CChannelValues& taken = Frame().ChannelValues();
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->RunState().bMeasuring != 0 &&
                       m_pSim->StreamedRecords().size() > nBefore + 20 &&
                       taken.m_adMinimum[0] <= taken.m_adMaximum[0];
            },
            kStepMs))
            << "run " << nRun << ", link state " << Frame().COM_GetState() << ", measuring "
            << int(MeasurePage()->RunState().bMeasuring) << ", sent " << m_pSim->StreamedRecords().size()
            << ", writing " << Frame().IsWaitingForSensorWrite() << ", status "
            << Frame().StatusText().toStdString() << ", boxes " << m_pBoxes->Boxes().size() << " "
            << (m_pBoxes->Boxes().empty() ? QString() : m_pBoxes->Boxes().back().strText).toStdString();
        ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP)) << "run " << nRun;
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->RunState().bMeasuring == 0 &&
                       MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
            },
            kStepMs))
            << "run " << nRun << ": the run buttons stay grey";
        EXPECT_EQ(Frame().LinkView().m_aSensor[0].m_iSerialNumber, iSerial) << "run " << nRun;
        // The views end on the last values the diagram recorded.
        auto* pForm = Frame().ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
        const QString strLast =
            FormatNumber(pForm->LastSample(0), Frame().ChannelValues().Settings()[0].m_iDecimals);
        EXPECT_TRUE(ShownValue(0).startsWith(strLast + QLatin1Char(' ')))
            << "run " << nRun << ": " << ShownValue(0).toStdString() << " for " << strLast.toStdString();
        // With the extremes of the run around it, none of them left at "---" by the lost sensor.
        const CChannelValues& values = Frame().ChannelValues();
        const int nDecimals = values.Settings()[0].m_iDecimals;
        for (const auto& [eField, dValue] : {std::pair{EChannelField::Minimum, values.m_adMinimum[0]},
                                             std::pair{EChannelField::Maximum, values.m_adMaximum[0]}})
            EXPECT_TRUE(
                ChannelView(0)->Field(eField)->text().startsWith(FormatNumber(dValue, nDecimals) + ' '))
                << "run " << nRun << ": " << ChannelView(0)->Field(eField)->text().toStdString();
        // The diagram keeps its samples rounded to the channel's decimals.
        const double dHalfDigit = 0.5 * std::pow(10.0, -nDecimals) + 1e-9;
        EXPECT_LE(values.m_adMinimum[0], pForm->LastSample(0) + dHalfDigit);
        EXPECT_GE(values.m_adMaximum[0], pForm->LastSample(0) - dHalfDigit);
        EXPECT_EQ(Frame().StatusText(), StatusMessageText(STATUS_SENSOR_READY, {})) << "run " << nRun;
    }
    Picture("06-measuring-again-after-loss");
}

// A simulator that is killed leaves its port's path behind, pointing at a terminal that has gone,
// and makes the path anew when it is started again. Only the failing reads tell that the sensor
// went, and only the path made anew that it is back.
TEST_F(MeasuringJourney, AKilledAndRestartedSimulatorIsReportedAndFoundAgain)
{
    // The program's port is a link of its own to the simulator's terminal: the simulator going
    // and coming changes nothing in the port's folder.
    const std::filesystem::path portFolder = std::filesystem::path(m_home.Path().toStdString()) / "ports";
    std::filesystem::create_directories(portFolder);
    const std::filesystem::path port = portFolder / "tq7-sim0";
    std::filesystem::create_symlink(m_strLink, port);
    ListSimulatedPorts(m_sysfs, {{port.string()}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();

    UnplugSensor();
    EXPECT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();

    // Started again, it puts a new link in place of the old one in one step, as the simulator does.
    ASSERT_NO_FATAL_FAILURE(PlugInSensor());
    const std::filesystem::path fresh = portFolder / "tq7-sim0.new";
    std::filesystem::create_symlink(m_strLink, fresh);
    std::filesystem::rename(fresh, port);
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
}

// The window is closed while the sensor streams: the close stops the run and, once the run has
// ended, ends the program without a second close. Also when the close comes before the sensor
// has acknowledged the Start, with no value in yet.
class ClosingJourney : public CJourney, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ClosingJourney, ClosingWhileMeasuringEndsTheProgramOnceTheRunHasStopped)
{
    const bool bValuesFlowing = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    if (bValuesFlowing)
    {
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            { return MeasurePage()->RunState().bMeasuring != 0 && m_pSim->StreamedRecords().size() > 20; },
            kStepMs));
        Picture("08-closing-while-measuring");
    }
    else
    {
        ASSERT_NE(MeasurePage()->RunState().bMeasuring, 0);
    }

    EXPECT_FALSE(Frame().close()) << "the first close only stops the run";
    EXPECT_TRUE(ProcessEventsUntil([&] { return Frame().IsDestroyed(); }, kStepMs))
        << "state " << Frame().COM_GetState() << ", measuring " << int{MeasurePage()->RunState().bMeasuring};
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_pSim->IsStreaming(); }, kStepMs));
}

INSTANTIATE_TEST_SUITE_P(Journey, ClosingJourney, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ValuesFlowing")
                                               : std::string("BeforeTheFirstValue");
                         });

// The program closed on the measuring page opens on it at the next start, before the search has
// found the sensor. Once the sensor is connected, the page shows what it shows when the user opens
// it: the channel views hold the sensor's present values, and the duration box offers the choices
// of the rate and channels the sensor keeps, the longest chosen. A single sensor, and an
// interface of two.
class StoredMeasuringPageJourney : public CJourney, public ::testing::WithParamInterface<bool>
{
protected:
    bool Connected() { return GetParam() ? WaitForInterface(2) : WaitConnected(); }
};

TEST_P(StoredMeasuringPageJourney, AStartOnTheMeasuringPageShowsTheSensorsValuesAndDurations)
{
    const bool bInterface = GetParam();
    if (bInterface)
        ASSERT_NO_FATAL_FAILURE(PlugInInterface({}));
    else
    {
        m_pSim->SetRisingLoad(false);
        m_pSim->WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(9000, 1500); });
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(Connected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsBusyCursorShown(); }, kStepMs));
    CloseProgram();

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(Frame().GetOperatingMode(), OPMODE_MEASURE_AND_DIAGRAM);
    ASSERT_TRUE(Connected()) << Frame().StatusText().toStdString();
    Picture(bInterface ? "restart-on-measuring-page-interface" : "restart-on-measuring-page");

    // Both channels (both sensors) in use at the rate the sensor keeps: the budget of values over
    // two channels, the longest time first.
    const int iRate = Frame().LinkView().m_aSensor[0].m_iRateIndex;
    EXPECT_EQ(iRate, 9) << "50/s";
    const std::vector<SDurationChoice> choices =
        DurationChoices(2, MeasureRules::SampleIntervalOfRate(iRate));
    ASSERT_FALSE(choices.empty());
    auto* pDuration =
        MeasurePage()->findChild<QComboBox*>(QString::number(CDlgMeasureDiagram::IDC_DURATION_COMBO));
    ASSERT_NE(pDuration, nullptr);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pDuration->isVisible() && pDuration->count() == static_cast<int>(choices.size()) &&
                   pDuration->currentIndex() == 0 &&
                   pDuration->currentText() == DurationChoiceText(choices.front().iMinutes);
        },
        kStepMs))
        << pDuration->currentText().toStdString() << " of " << pDuration->count() << ", not "
        << DurationChoiceText(choices.front().iMinutes).toStdString();

    // Every field of both channel views is filled; the steady sensor's own values stand in them.
    const auto fieldsFilled = [&]
    {
        for (int iChannel : {0, 1})
            for (EChannelField eField :
                 {EChannelField::Value, EChannelField::Tare, EChannelField::Minimum, EChannelField::Maximum})
                if (ChannelView(iChannel) == nullptr || !ChannelView(iChannel)->isVisible() ||
                    ChannelView(iChannel)->Field(eField)->text().trimmed().isEmpty())
                    return false;
        return true;
    };
    EXPECT_TRUE(ProcessEventsUntil(fieldsFilled, kStepMs))
        << "A: '" << ShownValue(0).toStdString() << "' B: '" << ShownValue(1).toStdString() << "'";
    if (!bInterface)
    {
        const CChannelValues& values = Frame().ChannelValues();
        for (const auto& [iChannel, iDigits] : {std::pair{0, 9000}, std::pair{1, 1500}})
        {
            SCOPED_TRACE(iChannel);
            const int nDecimals = values.RecordOf(iChannel).m_iDecimals;
            const QString strValue = FormatNumber(
                iDigits * values.m_adChannelFactor[static_cast<std::size_t>(iChannel)], nDecimals);
            CAFormChannelX* pView = ChannelView(iChannel);
            EXPECT_TRUE(pView->Field(EChannelField::Value)->text().startsWith(strValue))
                << pView->Field(EChannelField::Value)->text().toStdString() << " / "
                << strValue.toStdString();
            EXPECT_TRUE(pView->Field(EChannelField::Minimum)->text().startsWith(strValue));
            EXPECT_TRUE(pView->Field(EChannelField::Maximum)->text().startsWith(strValue));
            EXPECT_TRUE(pView->Field(EChannelField::Tare)->text().startsWith(FormatNumber(0.0, nDecimals)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Journey, StoredMeasuringPageJourney, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("Interface") : std::string("OneSensor"); });

// The measurement settings page: the rows of the sensor's channels, a rate, a stop after a
// duration, a limit, and Accept, which leaves the page's software configuration in the sensor.
TEST_F(MeasuringJourney, SetUpTheMeasurementOnTheSettingsPageAndAccept)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    CDlgMeasureAdjust* pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    const auto control = [&](int iId) { return pPage->findChild<QWidget*>(QString::number(iId)); };
    // A combo choice as the keyboard makes it: the item, then the combo's report of it.
    const auto choose = [&](int iId, int iData)
    { return Choose(qobject_cast<CKombiBox*>(control(iId)), iData); };
    Picture("10-settings-page");

    // Both channels in use; B off and on again with a click on its box.
    auto* pCheckB = qobject_cast<QCheckBox*>(control(1289));
    ASSERT_NE(pCheckB, nullptr);
    ASSERT_TRUE(pCheckB->isVisible());
    const bool bBWasOn = pCheckB->isChecked();
    QTest::mouseClick(pCheckB, Qt::LeftButton, {}, QPoint(6, pCheckB->height() / 2));
    EXPECT_NE(pCheckB->isChecked(), bBWasOn);
    EXPECT_EQ(pPage->Settings().sChannel[1].bActive != 0, pCheckB->isChecked());
    if (!pCheckB->isChecked())
        QTest::mouseClick(pCheckB, Qt::LeftButton, {}, QPoint(6, pCheckB->height() / 2));
    EXPECT_EQ(pPage->ChannelsInUse(), 2);

    // 100 values per second, one decimal more on channel A, a stop after 3 s.
    ASSERT_TRUE(choose(1095, 8));
    ASSERT_TRUE(choose(1101, 3));
    ASSERT_TRUE(choose(1133, 7));
    auto* pDuration = qobject_cast<QLineEdit*>(control(1146));
    ASSERT_TRUE(pDuration->isVisible());
    pDuration->setFocus();
    pDuration->selectAll();
    QTest::keyClicks(pDuration, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(pPage->Settings().dMeasureDuration, 3.0);
    EXPECT_TRUE(qobject_cast<QLabel*>(control(1147))->text().contains(QStringLiteral("300")));
    Picture("11-settings-chosen");

    // Accept: the sensor keeps the rate and the decimals the page set.
    auto* pAccept = qobject_cast<QPushButton*>(control(CDlgMeasureAdjust::IDC_ACCEPT));
    ASSERT_TRUE(pAccept->isVisible());
    QTest::mouseClick(pAccept, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !pAccept->isVisible(); }, kStepMs));
    SSensorRecord stored;
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return StoredSoftwareConfig(stored) && stored.m_iRateIndex == 8 && stored.m_byDecimalsA == 3; },
        kStepMs))
        << "rate " << stored.m_iRateIndex << ", decimals " << int{stored.m_byDecimalsA};
    Picture("12-accepted");
}

// A sensor that keeps measurement settings of an older program version (its diagram bytes 00 00):
// closing without any change stores the diagram settings the page took from those bytes. 00 00
// reads as "both channels on the X axis, no curve"; the X axis can show one of them only (B), so
// the block written names no axis for channel A, the X axis for channel B, no curves, and which
// channel views are shown.
TEST_F(MeasuringJourney, ClosingStoresTheDiagramSettingsOfAnOlderSensorAsThePageReadThem)
{
    m_pSim->Stop();
    SSimSensorSettings legacy;
    legacy.bLegacySettings = true;
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(legacy));
    const auto diagramBytes = [&]
    {
        const std::string strReply = SensorBlock(TERSEND_BLOCKNR_ROTOR_OPERATION);
        return strReply.size() >= 40 ? std::pair<int, int>(static_cast<uint8_t>(strReply[12]),
                                                           static_cast<uint8_t>(strReply[13]))
                                     : std::pair<int, int>(-1, -1);
    };
    ASSERT_EQ(diagramBytes(), std::make_pair(0, 0));

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAdjust->HoldsSettingsOfSensor(0); }, kStepMs));
    const int iViewA = Frame().IsChannelViewShown(0) ? 0x10 : 0;
    const int iViewB = Frame().IsChannelViewShown(1) ? 0x10 : 0;

    Frame().close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().IsDestroyed(); }, kStepMs));
    EXPECT_EQ(diagramBytes(), std::make_pair(0xE0 | iViewA, 0x00 | iViewB));
}

// The trigger and a limit set with the settings page's own controls (keys in its combos, typed
// numbers): the run on the measuring page starts where channel A rises over the typed threshold,
// stops after the typed count, and the OK/not-OK light judges it by the typed upper limit: first
// a limit the run stays under, then one it passes.
TEST_F(MeasuringJourney, SetTheTriggerAndALimitOnTheSettingsPageAndSeeTheVerdict)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    CDlgMeasureAdjust* pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    const auto control = [&](int iId) { return pPage->findChild<QWidget*>(QString::number(iId)); };
    const auto chooseByKeys = [&](int iId, int iData) { return ChooseByKeys(*pPage, iId, iData); };
    const auto type = [&](int iId, const QString& strText)
    {
        auto* pEdit = qobject_cast<QLineEdit*>(control(iId));
        if (pEdit == nullptr || !pEdit->isVisible() || !pEdit->isEnabled())
            return false;
        QTest::mouseClick(pEdit, Qt::LeftButton);
        pEdit->selectAll();
        // A number field takes the decimal separator of the program's language only.
        const QString strShown = LocalizeDecimalSeparator(strText);
        QTest::keyClicks(pEdit, strShown);
        return pEdit->text() == strShown;
    };

    // Channel A's display value of digits of the simulated load, as typed.
    Frame().COM_ResetChannelValues();
    const double dPerDigit = Frame().CComPort::LinkView().m_adChannelFactor[0];
    ASSERT_GT(dPerDigit, 0.0);
    const auto units = [&](int iDigits) { return QString::number(iDigits * dPerDigit, 'f', 4); };
    // 1000 values a second; the start where channel A rises over 8000 of the load's digits, the
    // stop after 300 values.
    ASSERT_TRUE(chooseByKeys(1095, 3));
    ASSERT_TRUE(chooseByKeys(1132, 1));
    ASSERT_TRUE(chooseByKeys(1136, 0));
    ASSERT_TRUE(type(1033, units(8000)));
    ASSERT_TRUE(chooseByKeys(1133, 8));
    ASSERT_TRUE(type(1148, QStringLiteral("300")));
    const SMeasureSettings& r = pPage->Settings();
    EXPECT_EQ(r.iTrigStartSource, 1);
    EXPECT_DOUBLE_EQ(r.dTrigStartValue, units(8000).toDouble());
    EXPECT_EQ(r.iTrigStopSource, 8);
    EXPECT_DOUBLE_EQ(r.dNumberOfMeasurements, 300.0);
    // Condition 1: channel A at most the load's highest value (the run stays below).
    const QString strHigh = units(18100);
    ASSERT_TRUE(chooseByKeys(1515, 0));
    ASSERT_TRUE(type(1518, strHigh));
    EXPECT_EQ(pPage->LimitMeasurand(0), 0);
    EXPECT_EQ(pPage->UpperLimitText(0), LocalizeDecimalSeparator(strHigh));
    // The picture shows the trigger and limit sections.
    for (QWidget* p = control(1127); p != nullptr; p = p->parentWidget())
        if (auto* pScroll = qobject_cast<QScrollArea*>(p))
        {
            pScroll->ensureWidgetVisible(control(1500), 0, 0);
            break;
        }
    Picture("20-trigger-and-limit-set");

    const auto runToTheVerdict = [&](ELightState eExpected, const char* pszPicture)
    {
        ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return MeasurePage()->RunState().bTriggerArmed != 0; }, kStepMs));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().HasRecordingStarted(); }, kStepMs))
            << "rate " << Frame().ChannelValues().Settings().m_iMeasureRateIndex << ", source "
            << Frame().ChannelValues().m_iTrigStartSource << ", threshold "
            << Frame().ChannelValues().m_dTrigStartThreshold << ", band "
            << Frame().ChannelValues().m_dTrigStartHysteresis << ", value "
            << Frame().ChannelValues().m_adValue[0] << ", settings " << r.iTrigStartSource << " "
            << r.dTrigStartValue << ", state " << Frame().COM_GetState() << ", measuring "
            << int(MeasurePage()->RunState().bMeasuring) << ", received " << Frame().IsDataReceived()
            << ", sent " << m_pSim->StreamedRecords().size() << ", boxes " << m_pBoxes->Boxes().size()
            << ", led '" << MeasurePage()->StatusFieldText().toStdString() << "', status '"
            << Frame().StatusText().toStdString() << "'";
        ASSERT_NO_FATAL_FAILURE(ExpectRunEndedWithVerdict(eExpected, 300));
        Picture(pszPicture);
    };
    // The around-trigger window, opened from the View menu before the run, follows channel A
    // against the start threshold.
    ASSERT_TRUE(RunMenuCommand(ID_VIEW_AROUND_TRIGGER));
    auto* pAround = Frame().ViewAs<CDlgAroundTriggers>(CMainFrame::VT_TRIGGER_DIALOG);
    ASSERT_NE(pAround, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAround->isVisible(); }, kStepMs));
    ASSERT_NO_FATAL_FAILURE(runToTheVerdict(ELightState::Ok, "21-verdict-ok"));
    {
        const double dThreshold = units(8000).toDouble();
        const CDlgAroundTriggers::SRowControls& start = pAround->Row(ETriggerKind::Start);
        EXPECT_EQ(start.pGiven->text(), QString::asprintf("%.3f", dThreshold));
        EXPECT_EQ(start.pDirection->text(), QStringLiteral("^ exceed"));
        EXPECT_EQ(start.pSource->text(), QStringLiteral("Sensor 1"));
        // The value that fired the start, after the checkpoint was passed.
        bool bNumber = false;
        const double dFired = start.pActualArmed->text().toDouble(&bNumber);
        EXPECT_TRUE(bNumber && start.pActualArmed->isEnabled()) << start.pActualArmed->text().toStdString();
        EXPECT_GE(dFired, dThreshold - 0.0005);
        QCoreApplication::processEvents();
        if (const QString strFolder = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strFolder.isEmpty())
            pAround->grab().save(strFolder + QStringLiteral("/%1-21-around-trigger-window.png")
                                                 .arg(qEnvironmentVariable("TQ7_JOURNEY_LANGUAGE", "xx")));
        pAround->close();
        // The values streamed while the start was awaited are not part of the recording: its first
        // vector is the one that started it.
        ASSERT_FALSE(Frame().RecordingList().IsEmpty());
        EXPECT_GE(Frame().RecordingList()[0][0], dThreshold - 1e-9);
        EXPECT_FALSE(Frame().IsTriggerArming());
    }

    // An upper limit at 9000 digits: the run rises over it.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPage->isVisible() && pPage->isEnabled(); }, kStepMs));
    const QString strLow = units(9000);
    ASSERT_TRUE(type(1518, strLow));
    EXPECT_EQ(pPage->UpperLimitText(0), LocalizeDecimalSeparator(strLow));
    ASSERT_NO_FATAL_FAILURE(runToTheVerdict(ELightState::NotOk, "22-verdict-not-ok"));
}

// A new rate goes into the sensor as a write it acknowledges. Until then the Trigger arms nothing
// and the measuring page cannot be opened: a stream started before the acknowledgement would meet
// it and die. Once the sensor has the rate, the Trigger arms and the values stream.
TEST_F(MeasuringJourney, TriggerRightAfterARateChangeWaitsForTheSensorToKeepTheRate)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    CDlgMeasureAdjust* pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    auto* pRate = qobject_cast<CKombiBox*>(pPage->findChild<QWidget*>(QStringLiteral("1095")));
    ASSERT_NE(pRate, nullptr);
    const int iWanted = pRate->GetItemData(pRate->currentIndex()) == 3 ? 4 : 3;
    ASSERT_GE(pRate->FindItemData(iWanted), 0);
    // The sensor takes the write but is slow to acknowledge it: its answers are held back until the
    // Trigger has been pressed.
    m_pSim->HoldAnswers();
    ASSERT_TRUE(ChooseByKeys(*pPage, 1095, iWanted));

    // The write is on the line: the Trigger (as the frame's command presses it) arms nothing, and
    // its button shows disabled meanwhile.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().COM_GetState() == ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS; },
                                   kStepMs));
    EXPECT_TRUE(Frame().IsBusyCursorShown());
    Frame().PressTrigger();
    EXPECT_EQ(MeasurePage()->RunState().bTriggerArmed, 0);
    EXPECT_EQ(MeasurePage()->RunState().bMeasuring, 0);
    EXPECT_FALSE(MeasurePage()->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled());
    EXPECT_FALSE(MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
    m_pSim->ReleaseAnswers();

    // The measuring page opens once the sensor has acknowledged; then the Trigger arms a stream
    // that lives.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    EXPECT_FALSE(Frame().IsBusyCursorShown());
    EXPECT_EQ(StoredRateIndex(), iWanted);
    const std::size_t nBefore = m_pSim->StreamedRecords().size();
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 ||
                   (Frame().IsDataReceived() && m_pSim->StreamedRecords().size() >= nBefore + 50);
        },
        kStepMs));
    ASSERT_EQ(MeasurePage()->RunState().bMeasuring, 1)
        << "state " << Frame().COM_GetState() << ", status '" << Frame().StatusText().toStdString() << "'";
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
        },
        kStepMs));
}

// A channel bar hidden or shown on the measuring page is kept by the sensor: by the bar's own close
// button, the View menu or the tree, and the next run with a fresh profile shows the bar as the
// sensor keeps it.
TEST_F(MeasuringJourney, TheSensorKeepsWhetherAChannelBarIsShown)
{
    // The stored state of channel A's bar: 0 hidden, 1 shown; -1 while the block cannot be read.
    const auto storedBarA = [&]
    {
        SSensorRecord stored;
        return StoredSoftwareConfig(stored) ? int{stored.m_byChannelKindA} : -1;
    };
    const auto barA = [&] { return Frame().ViewBar(0); };
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return barA()->isVisible(); }, kStepMs));
    ASSERT_EQ(storedBarA(), 1);

    QWidget* pCaption = barA()->titleBarWidget();
    ASSERT_NE(pCaption, nullptr);
    QTest::mouseClick(pCaption, Qt::LeftButton, {}, QPoint(pCaption->width() - 8, pCaption->height() / 2));
    ASSERT_FALSE(barA()->isVisible());
    EXPECT_TRUE(ProcessEventsUntil([&] { return storedBarA() == 0; }, kStepMs)) << "close button";
    Picture("bar-a-closed");

    // The next start: a fresh profile, the same sensor.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsBusyCursorShown(); }, kStepMs));
    CloseProgram();
    {
        CProfileStore profile;
        ASSERT_TRUE(profile.DeleteKeyTree());
        ASSERT_TRUE(profile.Flush());
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return ChannelView(1)->isVisible(); }, kStepMs));
    EXPECT_FALSE(barA()->isVisible());
    EXPECT_FALSE(Frame().IsChannelViewShown(0));
    Picture("bar-a-kept-closed");

    // The View menu shows it again, the tree hides it: the sensor follows each.
    ASSERT_TRUE(RunMenuCommand(ID_VIEW_CHANNEL_A));
    EXPECT_TRUE(barA()->isVisible());
    EXPECT_TRUE(ProcessEventsUntil([&] { return storedBarA() == 1; }, kStepMs)) << "View menu";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsBusyCursorShown(); }, kStepMs));
    {
        CMyTreeCtrl* pTree = Frame().NavigationTree();
        QTreeWidgetItem* pItem = Frame().NavTreeItem(5321);
        ASSERT_NE(pItem, nullptr);
        for (QTreeWidgetItem* pParent = pItem->parent(); pParent != nullptr; pParent = pParent->parent())
            pParent->setExpanded(true);
        pTree->scrollToItem(pItem);
        QCoreApplication::processEvents();
        const QRect rect = pTree->visualItemRect(pItem);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + pTree->iconSize().width() + 10, rect.center().y()));
    }
    EXPECT_FALSE(barA()->isVisible());
    EXPECT_TRUE(ProcessEventsUntil([&] { return storedBarA() == 0; }, kStepMs)) << "tree";
}

// A channel bar closed while the sensor cannot take the new state, because it is held up or
// refuses the write: the program waits for the sensor's answer only a moment, then Start and the
// page switch are free again, while the sensor still has not confirmed anything.
TEST_F(MeasuringJourney, ABarStateTheSensorNeverConfirmsDoesNotKeepTheProgramBusy)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    for (const bool bHeldUp : {true, false})
    {
        SCOPED_TRACE(bHeldUp ? "held up" : "refusing");
        ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        // The line is free: idle, or resting in the state of a settings write the sensor has
        // acknowledged (the previous round's last write may come after the page's sensor check).
        const auto lineFree = [&]
        {
            const int iState = Frame().COM_GetState();
            return iState == ZM_STOP_MEASURE || (iState == ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS &&
                                                 !Frame().COM_IsSoftwareConfigWriteUnanswered());
        };
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return Frame().ViewBar(0)->isVisible() && !Frame().IsBusyCursorShown() && lineFree(); },
            kStepMs))
            << "bar shown " << Frame().ViewBar(0)->isVisible() << ", busy cursor "
            << Frame().IsBusyCursorShown() << ", link state " << Frame().COM_GetState() << ", status '"
            << Frame().StatusText().toStdString() << "'";
        if (bHeldUp)
            m_pSim->Stall();
        else
            m_pSim->WithSensor([](CSimSensor& s) { s.RefuseBlockWrites(true); });

        ASSERT_TRUE(RunMenuCommand(ID_VIEW_CHANNEL_A));
        EXPECT_FALSE(Frame().ViewBar(0)->isVisible());
        EXPECT_TRUE(Frame().IsBusyCursorShown()) << "the write waits for the sensor's answer";
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                return !Frame().IsBusyCursorShown() &&
                       MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
            },
            kStepMs));
        EXPECT_TRUE(Frame().COM_IsSoftwareConfigWriteUnanswered());
        EXPECT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));

        if (bHeldUp)
            m_pSim->Resume();
        else
            m_pSim->WithSensor([](CSimSensor& s) { s.RefuseBlockWrites(false); });
        // Shown again, the bar is written once more, and the sensor keeps it.
        ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsBusyCursorShown(); }, kStepMs));
        ASSERT_TRUE(RunMenuCommand(ID_VIEW_CHANNEL_A));
        EXPECT_TRUE(Frame().ViewBar(0)->isVisible());
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                SSensorRecord stored;
                return !Frame().IsBusyCursorShown() && StoredSoftwareConfig(stored) &&
                       stored.m_byChannelKindA == 1 && !Frame().COM_IsSoftwareConfigWriteUnanswered();
            },
            kStepMs));
    }
}

// A sensor on an RS-485 line that stops answering during a polled run: the run ends with the
// notice, the program searches the sensor again under the wait cursor, which stays until the
// search is over and then goes, and the run's picture is saved as the automatic saving asks.
TEST_F(MeasuringJourney, ASilentRs485SensorEndsTheRunKeepsItsPictureAndIsSearchedAgain)
{
    m_pSim->Stop();
    SSimSensorSettings polled;
    // One value a second, each asked for: a machine held up for a few tenths of a second does not
    // take a late answer for a silent sensor before the test stalls it.
    polled.iRateIndex = 14;
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(polled));
    ListSimulatedPorts(m_sysfs, {{m_strLink, "USB-RS485 converter"}});
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    auto* pDocumentation = Frame().ViewAs<CDlgDocumentation>(CMainFrame::VT_PAGE_DOCUMENTATION);
    ASSERT_NE(pDocumentation, nullptr);
    pDocumentation->Settings().Record().iAutoStorageDM = static_cast<int32_t>(EAutoStorageDiagram::AutoIndexed);
    pDocumentation->Settings().Paths().strDmTargetDirectory = m_home.Path() + QStringLiteral("/pictures");
    const QDir folder(pDocumentation->DiagramAutoSave().strDirectory);
    ASSERT_TRUE(pDocumentation->DiagramAutoSave().bEnabled);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsBusyCursorShown(); }, kStepMs));

    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Diagram()->DataManager()->getCount(0) >= 3; }, kStepMs));
    m_pSim->Stall();
    const QString strNoValues = LoadLangString(5376);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return std::any_of(m_pBoxes->Boxes().begin(), m_pBoxes->Boxes().end(),
                               [&](const SBoxRequest& box) { return box.strText == strNoValues; });
        },
        kStepMs));
    EXPECT_GT(CBusyCursor::Count(), 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring == 0; }, kStepMs));
    // The search finds nothing (the sensor stays silent): the cursor goes once it is over, and
    // not before, when the run's end or a step of the search lets its own wait go.
    ASSERT_TRUE(ProcessEventsUntil([&] { return CBusyCursor::Count() == 0; }, kStepMs));
    EXPECT_FALSE(ProcessEventsUntil([&] { return CBusyCursor::Count() > 0; }, 1500))
        << "link state " << Frame().COM_GetState();
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 1) << folder.path().toStdString();
}

// Boxes answered as the script says; each box notes whether the program was searching a sensor
// again while it showed.
class CBoxesSeenDuringASearch final : public CScriptedBoxPresenter
{
public:
    explicit CBoxesSeenDuringASearch(std::function<bool()> fnSearching)
        : m_fnSearching(std::move(fnSearching))
    {
    }
    int ShowBox(QWidget* pParent, const SBoxRequest& request) override
    {
        nShownDuringASearch += m_fnSearching() ? 1 : 0;
        return CScriptedBoxPresenter::ShowBox(pParent, request);
    }
    int nShownDuringASearch = 0;

private:
    std::function<bool()> m_fnSearching;
};

// A sensor held up during a polled run (its process stopped, a line that carries nothing), on an
// RS-485 converter's line and on the maker's interface, at one and at ten values a second: the run
// ends with the notice that no values came, and once the notice is answered the sensor is searched
// again (the user, told to, may switch it off and on first); still silent, it shows as disconnected.
// When it goes on it answers the requests it still
// owed, onto the line the program has closed. Those answers are no values of the ended run, and the
// search the user starts with F5 meets them on the line and still finds the sensor as what it is.
TEST_F(MeasuringJourney, ASensorSilentDuringAPolledRunEndsItOnEveryPortAndIsFoundAgain)
{
    struct SCase
    {
        const char* pszPort;
        int iRateIndex;
    };
    const SCase cases[] = {{"USB-RS485 converter", 14},
                           {"USB-RS485 converter", 13},
                           {"Tervik USB sensor interface port", 14},
                           {"Tervik USB sensor interface port", 13}};
    auto pBoxes = std::make_unique<CBoxesSeenDuringASearch>(
        [&] { return m_pApp && m_pApp->MainFrame() != nullptr && Frame().IsReconnectionBusy(); });
    CBoxesSeenDuringASearch* pSeen = pBoxes.get();
    CMessageBoxService::InstallPresenter(std::move(pBoxes));
    m_pBoxes = pSeen;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszPort) + ", rate index " + std::to_string(c.iRateIndex));
        CloseProgram();
        m_pSim->Stop();
        SSimSensorSettings polled;
        polled.iRateIndex = c.iRateIndex;
        ASSERT_NO_FATAL_FAILURE(PlugInSensor(polled));
        ListSimulatedPorts(m_sysfs, {{m_strLink, c.pszPort}});
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
        ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsBusyCursorShown(); }, kStepMs));
        m_pBoxes->ClearRecord();
        pSeen->nShownDuringASearch = 0;
        const QString strNoValues = LoadLangString(5376);

        ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Diagram()->DataManager()->getCount(0) >= 2; }, kStepMs));
        m_pSim->HoldAnswers();
        const auto noticesShown = [&]
        {
            return std::count_if(m_pBoxes->Boxes().begin(), m_pBoxes->Boxes().end(),
                                 [&](const SBoxRequest& box) { return box.strText == strNoValues; });
        };
        ASSERT_TRUE(ProcessEventsUntil([&] { return noticesShown() > 0; }, kStepMs))
            << "measuring " << int(MeasurePage()->RunState().bMeasuring) << ", status "
            << MeasurePage()->StatusFieldText().toStdString() << ", boxes " << BoxTexts();
        EXPECT_EQ(MeasurePage()->RunState().bMeasuring, 0);
        EXPECT_FALSE(MeasurePage()->IsMultimediaTimerRunning());
        const int nPoints = Diagram()->DataManager()->getCount(0);
        // Searched again while it is still held up: not found, and the port is closed.
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->IsSensorActive() == 0 && !Frame().IsBusyCursorShown() &&
                       !Frame().COM_IsMainPortOpen() && Frame().COM_GetState() == ZM_STOP_MEASURE;
            },
            kConnectMs))
            << "status " << Frame().StatusText().toStdString();
        EXPECT_EQ(noticesShown(), 1);
        EXPECT_EQ(pSeen->nShownDuringASearch, 0) << "the search waits for the notice's answer";

        m_pSim->ReleaseAnswers();
        ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION));
        auto* pList = Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
        ASSERT_NE(pList, nullptr);
        pList->List().setFocus();
        QTest::keyClick(&pList->List(), Qt::Key_F5);
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->IsSensorActive() != 0 && !Frame().IsBusyCursorShown() &&
                       Frame().COM_GetState() == ZM_STOP_MEASURE && pList->FindActiveRow() >= 0;
            },
            kConnectMs))
            << "status " << Frame().StatusText().toStdString() << ", boxes " << BoxTexts();
        EXPECT_EQ(Frame().LinkView().m_aSensor[0].m_byStatorId, 5);
        for (const SBoxRequest& box : m_pBoxes->Boxes())
            EXPECT_EQ(box.strText, strNoValues) << "no other box";
        EXPECT_EQ(Diagram()->DataManager()->getCount(0), nPoints) << "the ended run took no answer";
    }
}

// The information page and the first step of a user calibration.
TEST_F(MeasuringJourney, ReadTheSensorInformationAndBeginACalibration)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    // The information page names the connected sensor, its channels and its adjustments.
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    auto* pInfo = Frame().ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            QLabel* pSerial = pInfo->ValueLabel(1047);
            return pSerial != nullptr && pSerial->isVisible() &&
                   pSerial->text() == QString::number(Frame().LinkView().m_aSensor[0].m_iSerialNumber);
        },
        kStepMs));
    Picture("05-sensor-information");

    // The calibration page: a user calibration begins with its notice; "Nein" ends it, nothing sent.
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_CALIBRATION, OPMODE_SENSOR_CALIBRATION));
    auto* pCalib = Frame().ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION);
    ASSERT_NE(pCalib, nullptr);
    auto* pPerform = pCalib->findChild<QPushButton*>(QString::number(CDlgSensorCalibration::IDC_PERFORM));
    ASSERT_NE(pPerform, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPerform->isVisible() && pPerform->isEnabled(); }, kStepMs));
    QTest::mouseClick(pPerform, Qt::LeftButton);
    CCalibStepDialog* pNotice = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (pNotice = pCalib->OpenStepDialog()) != nullptr && pNotice->isVisible(); }, kStepMs));
    EXPECT_EQ(pNotice->TemplateId(), 187);
    Picture("06-calibration-notice");
    QTest::mouseClick(pNotice->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !pCalib->IsRunActive(); }, kStepMs));
    Picture("07-calibration-page");
}
// The connection list in the real window: the technician disconnects the sensor by a double
// click on its row and connects it again with Enter.
TEST_F(MeasuringJourney, DisconnectAndConnectTheSensorFromTheConnectionList)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION));
    auto* pPage = Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pPage, nullptr);
    const std::string strActive = LoadLangString(5125).toStdString();
    const std::string strAvailable = LoadLangString(5126).toStdString();
    const int iRow = pPage->FindActiveRow();
    ASSERT_GE(iRow, 0);
    Picture("05-connection-list");

    QTableWidget& list = pPage->List();
    const QPoint cell = list.visualRect(list.model()->index(iRow, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pPage->GetRowStatusText(iRow) == strAvailable && !Frame().COM_IsMainPortOpen(); },
        kStepMs));
    Picture("06-disconnected");

    list.setCurrentCell(iRow, 0);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pPage->GetRowStatusText(iRow) == strActive && Frame().IsSensorInitDone(); },
        kConnectMs));
    Picture("07-connected-again");
}

// The log switch (Ctrl+Shift+L) works wherever the keyboard focus is: in a control of each page,
// in the navigation tree and on the window itself; each press says what it switched to.
TEST_F(MeasuringJourney, TheLogSwitchWorksFromEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const auto pressLogKey = [&](QWidget* pTarget, const char* pszWhere)
    {
        pTarget->activateWindow();
        pTarget->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QWidget* pFocus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : pTarget;
        const bool bOffBefore = Frame().IsSensorLogOff();
        m_pBoxes->ClearRecord();
        QTest::keyClick(pFocus, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_NE(Frame().IsSensorLogOff(), bOffBefore)
            << pszWhere << ", focus on " << pFocus->metaObject()->className() << " "
            << pFocus->objectName().toStdString();
        ASSERT_EQ(m_pBoxes->Boxes().size(), 1u) << pszWhere;
        EXPECT_EQ(m_pBoxes->Boxes()[0].strText, Frame().IsSensorLogWritten() ? "Log active" : "Log inactive");
    };
    const struct
    {
        int iCommand;
        int iMode;
        int iSlot;
        const char* pszPage;
    } pages[] = {
        {ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION, CMainFrame::VT_PAGE_SENSOR_CONNECTION,
         "connection"},
        {ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION, CMainFrame::VT_PAGE_SENSOR_INFORMATION,
         "information"},
        {ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION, CMainFrame::VT_PAGE_MEASURE_ADJUST,
         "measure settings"},
        {ID_MODE_DOCUMENTATION, OPMODE_DOCUMENTATION, CMainFrame::VT_PAGE_DOCUMENTATION, "documentation"},
        {ID_MODE_SENSOR_CALIBRATION, OPMODE_SENSOR_CALIBRATION, CMainFrame::VT_PAGE_SENSOR_CALIBRATION,
         "calibration"},
        {ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM, CMainFrame::VT_PAGE_MEASURE_DIAGRAM,
         "measure and diagram"},
    };
    for (const auto& page : pages)
    {
        ASSERT_TRUE(SwitchMode(page.iCommand, page.iMode)) << page.pszPage;
        auto* pPage = Frame().ViewAs<QWidget>(page.iSlot);
        ASSERT_NE(pPage, nullptr) << page.pszPage;
        // The page itself, then the first control that takes the keyboard.
        ASSERT_NO_FATAL_FAILURE(pressLogKey(pPage, page.pszPage));
        QWidget* pControl = nullptr;
        for (QWidget* pChild : pPage->findChildren<QWidget*>())
            if (pChild->isVisible() && pChild->isEnabled() && (pChild->focusPolicy() & Qt::TabFocus) != 0)
            {
                pControl = pChild;
                break;
            }
        ASSERT_NE(pControl, nullptr) << page.pszPage;
        ASSERT_NO_FATAL_FAILURE(pressLogKey(pControl, page.pszPage));
    }
    ASSERT_NO_FATAL_FAILURE(pressLogKey(Frame().NavigationTree(), "navigation tree"));
    ASSERT_NO_FATAL_FAILURE(pressLogKey(&Frame(), "main window"));
}
} // namespace
