// A triggered run of two sensors behind the maker's multi-sensor interface (two simulated
// sub-units): the Trigger button arms the start on sensor 1's threshold, the run stops after a
// count, every recorded round holds both sensors' values of the same round, and the verdict of a
// limit on sensor 2 reaches the OK/not-OK light.

#include "frame/MainFrame.h"

#include "InterfaceProgramFixture.h"
#include "base/ChannelRecord.h"
#include "base/LangStrings.h"
#include "base/PowerChannels.h"
#include "chart/XGraph.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "display/DataManager.h"
#include "display/GraphicDisplayWnd.h"
#include "frame/MenuCommands.h"
#include "frame/Tq7App.h"
#include "link/ComPortStates.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "output/DocumentationData.h"
#include "output/DocumentationSettings.h"
#include "ports/DeviceEventSource.h"
#include "protocol/Cp1252.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "link/ComPortTimers.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "testsupport/ScopedBoxes.h"
#include "tools/sensorsim/SimHub.h"
#include "tools/sensorsim/SimSensor.h"

#include "platform/WindowTimers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

namespace
{
// The program's files are code page 1252.
QString FromCp1252(const QByteArray& bytes)
{
    return QString::fromStdString(Cp1252::ToUtf8(bytes.toStdString()));
}

class MeasureRunHubTest : public CInterfaceProgramFixture
{
protected:
    void TearDown() override
    {
        CInterfaceProgramFixture::TearDown();
        // The power channels' bookkeeping is the process's own.
        ResetPowerChannelState();
    }

    // Two sensors behind the interface, the start-up search out of the way, and the two pages of
    // a run: the settings page and the measuring page.
    void StartTwoSensors()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithInterface({1, 2}));
        CMainFrame& frame = Frame();
        if (frame.StartUpDialog())
            frame.StartUpDialog()->hide();
        m_pPage = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
        m_pAdjust = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
        ASSERT_NE(m_pPage, nullptr);
        ASSERT_NE(m_pAdjust, nullptr);
    }

    // Both sensors started, and the settings page holding the second one's settings as well.
    void StartTwoSensorsWithTheirSettings()
    {
        ASSERT_NO_FATAL_FAILURE(StartTwoSensors());
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pAdjust->HoldsSettingsOfSensor(1); }, 30000));
    }

    // Y2 switched off on the settings page (sensor 2 is then on no axis), then back on the
    // measuring page.
    void SwitchY2Off()
    {
        CMainFrame& frame = Frame();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return frame.SwitchOperatingMode(135) || m_pAdjust->isVisible(); }, 30000));
        auto* pY2 = m_pAdjust->findChild<QComboBox*>(QStringLiteral("1622"));
        ASSERT_NE(pY2, nullptr);
        const int iOff = pY2->findData(0);
        ASSERT_GE(iOff, 0);
        pY2->setCurrentIndex(iOff);
        emit pY2->activated(iOff);
        ASSERT_EQ(m_pAdjust->Settings().sAxis[2].iMeasurand, 0);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || m_pPage->isVisible(); },
                                       30000));
    }

    // Y2 set to sensor 2 on the settings page, then back on the measuring page.
    void ShowSensor2OnY2()
    {
        CMainFrame& frame = Frame();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return frame.SwitchOperatingMode(135) || m_pAdjust->isVisible(); }, 30000));
        auto* pY2 = m_pAdjust->findChild<QComboBox*>(QStringLiteral("1622"));
        ASSERT_NE(pY2, nullptr);
        const int iSensor2 = pY2->findData(3);
        ASSERT_GE(iSensor2, 0);
        pY2->setCurrentIndex(iSensor2);
        emit pY2->activated(iSensor2);
        ASSERT_EQ(m_pAdjust->Settings().sAxis[2].iMeasurand, 3);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || m_pPage->isVisible(); },
                                       30000));
    }

    // Sensors 1 and 2 on Y1 and Y2 over time, each value as it came (five decimals, no average,
    // sign or tare), their values read anew; gives each sensor's value of one digit.
    std::pair<double, double> ShowBothSensorsOverTime(CDlgMeasureDiagram& page, SMeasureSettings& r)
    {
        CMainFrame& frame = Frame();
        CChannelValues& values = frame.ChannelValues();
        r.sAxis[0] = {1, 1, {}};
        for (int k : {0, 1})
        {
            r.sChannel[static_cast<std::size_t>(k)].bActive = 1;
            r.sAxis[static_cast<std::size_t>(k + 1)].iMeasurand = k + 2;
            r.sAxis[static_cast<std::size_t>(k + 1)].bShown = 1;
            page.SetSensorInDiagramCheck(k, true);
            values.Settings()[k].m_iDecimals = 5;
            values.Settings()[k].m_iAveraging = 0;
            values.Settings()[k].m_iSign = 0;
            values.m_adTare[static_cast<std::size_t>(k)] = 0.0;
        }
        frame.COM_ResetChannelValues();
        return {frame.CComPort::LinkView().m_adChannelFactor[0], frame.CComPort::LinkView().m_adChannelFactor[1]};
    }

    CDlgMeasureDiagram* m_pPage = nullptr;
    CDlgMeasureAdjust* m_pAdjust = nullptr;
};

TEST_F(MeasureRunHubTest, TwoSensorsRunFromTheThresholdOfTheFirstToTheCount)
{
    ASSERT_NO_FATAL_FAILURE(StartTwoSensors());
    CMainFrame& frame = Frame();
    CDlgMeasureDiagram* pPage = m_pPage;
    CDlgMeasureAdjust* pAdjust = m_pAdjust;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pPage->isVisible(); }, 30000));
    ASSERT_TRUE(WaitForSlaves(*pPage, 1));
    ASSERT_TRUE(pAdjust->HoldsSettingsOfSensor(0));

    // Sensors 1 and 2 on the rows A and B, over time, each value as it came.
    CChannelValues& values = frame.ChannelValues();
    values.Settings().m_iMeasureRateIndex = 8; // 100/s
    pAdjust->UpdateSampleInterval();
    values.SetShownChannels(true, true, false, false);
    SMeasureSettings& r = pAdjust->Settings();
    const std::pair<double, double> perDigit = ShowBothSensorsOverTime(*pPage, r);
    const double dPerDigitA = perDigit.first;
    const double dPerDigitB = perDigit.second;
    ASSERT_GT(dPerDigitA, 0.0);
    r.iTrigStartSource = 1;
    r.iTrigStartDirection = 0;
    r.dTrigStartValue = 1500 * dPerDigitA; // sensor 1 runs through 1000..1699 digits
    r.bTrigStartHasValue = 1;
    r.iTrigStopSource = 8;
    r.bTrigStopByCount = 1;
    r.dNumberOfMeasurements = 100;
    // Sensor 2 (2000..2699 digits) stays under 3000: OK.
    pAdjust->SetLimit(0, 1, QString(), QString::number(3000 * dPerDigitB, 'f', 6));
    pAdjust->SetLimit(1, -1, QString(), QString());

    pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_EQ(pPage->RunState().bTriggerArmed, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.HasRecordingStarted(); }, 60000));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pPage->RunState().bMeasuring == 0 && pPage->RunState().bTriggerArmed == 0 &&
                   pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
        },
        60000));

    CDataManager& store =
        *frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW)->GraphWnd()->DataManager();
    ASSERT_EQ(store.getCount(0), 100)
        << "the run ended as " << static_cast<int>(frame.LastRunEnd()) << ", boxes " << BoxTexts();
    ASSERT_EQ(store.getCount(1), 100);
    // Each recorded round holds sensor 1's and sensor 2's value of the same round, rounds in order.
    const DATAPOINT* pA = store.GetCurveData(0);
    const DATAPOINT* pB = store.GetCurveData(1);
    int nMismatches = 0;
    int iPreviousRound = -1;
    for (int k = 0; k < 100; ++k)
    {
        const int iRoundA = static_cast<int>(std::lround(pA[k].fY / dPerDigitA)) - 1000;
        const int iRoundB = static_cast<int>(std::lround(pB[k].fY / dPerDigitB)) - 2000;
        if (iRoundA != iRoundB || (iPreviousRound >= 0 && iRoundA != (iPreviousRound + 1) % 700))
            ++nMismatches;
        iPreviousRound = iRoundA;
    }
    EXPECT_EQ(nMismatches, 0);
    EXPECT_GE(std::lround(pA[0].fY / dPerDigitA), 1500) << "the first round is the start event";
    auto* pLight = frame.ViewAs<CAFormLight>(CMainFrame::VT_LIGHT_VIEW);
    ASSERT_NE(pLight, nullptr);
    EXPECT_EQ(pLight->GetLightState(), static_cast<int>(ELightState::Ok));

    // Closing right after the run: the sensors' settings are written back, which the check of
    // the sub-units' slave set-up must not cut short, and then the window goes.
    frame.close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000))
        << "link state " << frame.COM_GetState();
}

// Answers the save dialog with a chosen file.
class CSaveFileAnswer final : public CScriptedBoxPresenter
{
public:
    QString strPath;
    int RunDialog(QDialog& dialog) override
    {
        CScriptedBoxPresenter::RunDialog(dialog);
        auto* pFile = qobject_cast<QFileDialog*>(&dialog);
        if (pFile == nullptr)
            return IDCANCEL;
        pFile->selectFile(strPath);
        return IDOK;
    }
};

// Fresh sensors both keep their curve on Y1, so sensor 2 is measured on no diagram axis (Y2 off).
// Its values are still recorded on a curve of their own and saved in its column as they were
// measured, not rounded to an axis that shows nothing.
TEST_F(MeasureRunHubTest, ASensorOnNoDiagramAxisKeepsItsValuesInTheMeasuredValueFile)
{
    ASSERT_NO_FATAL_FAILURE(StartTwoSensorsWithTheirSettings());
    CMainFrame& frame = Frame();
    CDlgMeasureDiagram* pPage = m_pPage;
    ASSERT_NO_FATAL_FAILURE(SwitchY2Off());
    ASSERT_TRUE(WaitForSlaves(*pPage, 1));
    const SMeasureSettings& r = m_pAdjust->Settings();
    ASSERT_EQ(r.sAxis[1].iMeasurand, 2) << "Y1 shows sensor 1";
    ASSERT_LT(r.sAxis[2].iMeasurand, 2) << "Y2 shows no sensor";
    ASSERT_NE(frame.ChannelValues().m_abChannelUsed[1], 0) << "sensor 2 is measured";
    // Sensor 2's box cannot be checked while no axis shows it.
    EXPECT_FALSE(pPage->SensorInDiagramBox(1)->isEnabled());
    EXPECT_FALSE(pPage->SensorInDiagramBox(1)->isChecked());
    EXPECT_EQ(pPage->SummaryText(1317).count(QLatin1Char('\n')), 1) << "one serial line per sensor";
    EXPECT_TRUE(pPage->SummaryText(1317).contains(QStringLiteral("2. ")))
        << pPage->SummaryText(1317).toStdString();

    CDataManager& store =
        *frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW)->GraphWnd()->DataManager();
    pPage->Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return store.getCount(1) >= 20; }, 30000));
    pPage->Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pPage->RunState().bMeasuring == 0 && frame.IsRecordingAvailable(); }, 30000));

    // Sensor 2 runs through 2000..2699 digits.
    const int nDecimals = frame.ChannelSettings()[1].m_iDecimals;
    const double dHalfStep = 0.5 * std::pow(10.0, -nDecimals) + 1e-6;
    const double dPerDigit = frame.CComPort::LinkView().m_adChannelFactor[1];
    const int nPoints = store.getCount(1);
    const DATAPOINT* pB = store.GetCurveData(1);
    for (int k = 0; k < nPoints; ++k)
    {
        ASSERT_GE(pB[k].fY, 2000 * dPerDigit - dHalfStep) << "point " << k;
        ASSERT_LE(pB[k].fY, 2700 * dPerDigit + dHalfStep) << "point " << k;
    }

    // File > Save measured values: sensor 2's column holds the recorded values, row by row.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TScopedBoxes<CSaveFileAnswer> saveDialog;
    saveDialog->strPath = folder.filePath(QStringLiteral("values.csv"));
    frame.OnCommand(ID_SAVE_MEASVALUE);
    QStringList rows;
    const QString strSeparator = frame.DocumentationData().settings.GetColumnSeparator().left(1);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            if (frame.IsCsvWriterBusy())
                return false;
            QFile file(saveDialog->strPath);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            rows.clear();
            for (const QString& strLine : FromCp1252(file.readAll()).split(QLatin1Char('\n')))
            {
                bool bRow = false;
                strLine.section(strSeparator, 0, 0).trimmed().toInt(&bRow);
                if (bRow)
                    rows << strLine;
            }
            return rows.size() >= nPoints;
        },
        30000))
        << rows.size() << " rows of " << nPoints;
    // The header's rate is the one measured at, as the measuring page shows it.
    auto* pRate = pPage->findChild<QLabel*>(QStringLiteral("1245"));
    ASSERT_NE(pRate, nullptr);
    const QString strRate = pRate->text().section(QStringLiteral(": "), 1);
    ASSERT_FALSE(strRate.isEmpty());
    // The header's full-scale line gives each sensor's unit.
    QFile file(saveDialog->strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString strFile = FromCp1252(file.readAll());
    const QString strFullScale = strFile.section(LoadLangString(5118), 1, 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(strFullScale.count(frame.ChannelSettings()[1].SelectedUnitText()), 2)
        << strFullScale.toStdString();
    EXPECT_TRUE(strFile.contains(LoadLangString(5151) + QLatin1Char(':') + strSeparator + strRate +
                                 QLatin1Char('\r')) ||
                strFile.contains(LoadLangString(5151) + QLatin1Char(':') + strSeparator + strRate +
                                 QLatin1Char('\n')))
        << strRate.toStdString();
    for (int k = 0; k < nPoints; ++k)
    {
        QString strCell = rows[k].section(strSeparator, 2, 2).trimmed().section(QLatin1Char(' '), 0, 0);
        strCell.replace(QLatin1Char(','), QLatin1Char('.'));
        bool bNumber = false;
        const double d = strCell.toDouble(&bNumber);
        ASSERT_TRUE(bNumber) << rows[k].toStdString();
        EXPECT_NEAR(d, pB[k].fY, dHalfStep) << rows[k].toStdString();
    }

    // Y2 set to sensor 2 on the settings page: back on the measuring page its box is offered and
    // checked.
    ASSERT_NO_FATAL_FAILURE(ShowSensor2OnY2());
    EXPECT_TRUE(pPage->SensorInDiagramBox(1)->isEnabled());
    EXPECT_TRUE(pPage->SensorInDiagramBox(1)->isChecked());
}

// Sensor 2 on Y2: its box on the measuring page hides and shows its curve in the diagram, at once
// and through the start, while its values go on being recorded.
TEST_F(MeasureRunHubTest, TheSensorBoxHidesAndShowsItsCurveWhileItsValuesAreStillRecorded)
{
    ASSERT_NO_FATAL_FAILURE(StartTwoSensorsWithTheirSettings());
    CMainFrame& frame = Frame();
    CDlgMeasureDiagram* pPage = m_pPage;
    ASSERT_NO_FATAL_FAILURE(ShowSensor2OnY2());
    ASSERT_TRUE(WaitForSlaves(*pPage, 1));
    QCheckBox* pBox = pPage->SensorInDiagramBox(1);
    ASSERT_TRUE(pBox->isEnabled());
    ASSERT_TRUE(pBox->isChecked());

    auto* pForm = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_NE(pForm, nullptr);
    CDataManager& store = *pForm->GraphWnd()->DataManager();
    auto isShown = [&](int k)
    {
        const CXGraphDataSerie* pSerie = pForm->GraphWnd()->GetSerie(k);
        return pSerie != nullptr && pSerie->m_bVisible;
    };

    // Cleared before the start: the start's mapping of the curves does not bring it back.
    pBox->click();
    ASSERT_FALSE(pBox->isChecked());
    pPage->Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return store.getCount(1) >= 10 && isShown(0); }, 30000));
    EXPECT_FALSE(pForm->IsCurveInUse(1));
    EXPECT_FALSE(isShown(1));

    // Ticked during the run: drawn at once, with its axis title.
    pBox->click();
    EXPECT_TRUE(pForm->IsCurveInUse(1));
    EXPECT_TRUE(isShown(1));
    EXPECT_FALSE(pForm->GraphWnd()->Graph()->GetYAxis(1).GetLabel().isEmpty());

    // Cleared again: hidden at once and by every refresh, but still recorded.
    pBox->click();
    EXPECT_FALSE(isShown(1));
    const int nBefore = store.getCount(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return store.getCount(1) >= nBefore + 10; }, 30000));
    pForm->UpdateView(EViewRefresh::Timer);
    EXPECT_FALSE(isShown(1));
    EXPECT_TRUE(isShown(0));

    pPage->Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pPage->RunState().bMeasuring == 0 && frame.IsRecordingAvailable(); }, 30000));
    EXPECT_GE(store.getCount(1) + 1, store.getCount(0)) << "sensor 2 was recorded all along";
    // The ended run's diagram follows the box too.
    pBox->click();
    EXPECT_TRUE(isShown(1));
}

// A new measuring rate goes to the two sensors one after the other, 100 ms apart. The first
// acknowledgement ends the busy cursor, but the program stays busy until the second sensor has its
// rate too: the measuring page cannot be reached (so no run starts) in between.
TEST_F(MeasureRunHubTest, TheMeasuringPageWaitsUntilEverySensorHasTheNewRate)
{
    ASSERT_NO_FATAL_FAILURE(StartTwoSensors());
    CMainFrame& frame = Frame();
    CDlgMeasureDiagram* pPage = m_pPage;
    CDlgMeasureAdjust* pAdjust = m_pAdjust;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(135) || pAdjust->isVisible(); }, 30000));

    // The pause before the second write is taken in hand: the first sensor's write goes out at
    // once, the second waits here until the first acknowledgement is in, however slow the machine.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsWaitingForSensorWrite(); }, 30000));
    CWindowTimers& timers = pAdjust->Timers();
    pAdjust->ApplyMeasureRate(9);
    ASSERT_TRUE(timers.IsArmed(CDlgMeasureAdjust::TMR_MA_RATE_NEXT));
    timers.Kill(CDlgMeasureAdjust::TMR_MA_RATE_NEXT);
    pAdjust->RunTimerStep(CDlgMeasureAdjust::TMR_MA_RATE_NEXT);
    ASSERT_TRUE(timers.IsArmed(CDlgMeasureAdjust::TMR_MA_RATE_NEXT))
        << "the second sensor's write is due next";
    timers.Kill(CDlgMeasureAdjust::TMR_MA_RATE_NEXT);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsBusyCursorShown(); }, 30000))
        << "the first sensor acknowledges its rate";
    ASSERT_TRUE(pAdjust->IsWritingRateToSensors());
    EXPECT_FALSE(frame.SwitchOperatingMode(138));
    EXPECT_FALSE(pPage->isVisible());

    // The second write goes out; once it is acknowledged the measuring page can be reached.
    pAdjust->RunTimerStep(CDlgMeasureAdjust::TMR_MA_RATE_NEXT);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pPage->isVisible(); }, 30000));
    EXPECT_FALSE(pAdjust->IsWritingRateToSensors());
}

// The second sensor of the interface: a torque sensor, or a quadrature encoder beside the first.
class HubBarStateTest : public MeasureRunHubTest, public ::testing::WithParamInterface<bool>
{
};

// Each sensor of the interface keeps whether its own bar is shown: sensor 2's bar closed and shown
// again on the measuring page is written into sensor 2, sensor 1 keeps its bar shown, and what else
// sensor 2 keeps (its units and decimals) stays as it was.
TEST_P(HubBarStateTest, EachSensorKeepsWhetherItsOwnBarIsShownAndNothingElse)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bEncoderPairs = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgramWithHub(settings));
    CMainFrame& frame = Frame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_nCountActivePorts == 2 && frame.COM_GetState() == ZM_STOP_MEASURE &&
                   !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION);
        },
        60000))
        << BoxTexts() << StartTrace();
    if (frame.StartUpDialog())
        frame.StartUpDialog()->hide();
    auto* pPage = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pPage->isVisible(); }, 30000));
    ASSERT_TRUE(WaitForSlaves(*pPage, 1)) << BoxTexts();
    // What the sub-unit's sensor keeps in its software configuration; false when unreadable.
    const auto stored = [&](int iUnit, SSensorRecord& rStored)
    {
        std::string strReply;
        Hub().WithUnit(iUnit, [&](CSimSensor& rSensor)
                       { strReply = rSensor.ReadBlockReply(TERSEND_BLOCKNR_STATOR_SW_CONFIG); });
        return !strReply.empty() && frame.TerSend_TakeStatorSoftwareConfiguration(strReply, rStored) >= 0;
    };
    // The state kept for the sensor's bar: 1 shown, 0 hidden; -1 unreadable.
    const auto storedBar = [&](int iUnit)
    {
        SSensorRecord record;
        return stored(iUnit, record) ? int{record.m_byChannelKindA} : -1;
    };
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.ViewBar(1)->isVisible() && !frame.IsBusyCursorShown() &&
                   !frame.COM_IsSoftwareConfigWriteUnanswered();
        },
        30000));
    ASSERT_EQ(storedBar(0), 1);
    ASSERT_EQ(storedBar(1), 1);
    // Sensor 2's channel as the pages show it: its unit and decimals.
    const SChannelRecord& rShown = frame.ChannelSettings()[1];

    for (const int iShown : {0, 1})
    {
        SCOPED_TRACE(iShown == 0 ? "closed" : "shown again");
        frame.OnCommand(ID_VIEW_CHANNEL_B);
        EXPECT_EQ(frame.ViewBar(1)->isVisible(), iShown == 1);
        EXPECT_TRUE(ProcessEventsUntil([&] { return storedBar(1) == iShown && !frame.IsBusyCursorShown(); },
                                       30000))
            << "sensor 2 keeps " << storedBar(1);
        // The acknowledgement is taken: the next write is not held back for this one.
        EXPECT_FALSE(frame.COM_IsSoftwareConfigWriteUnanswered());
        EXPECT_EQ(storedBar(0), 1) << "sensor 1's bar stays shown";
        EXPECT_TRUE(frame.ViewBar(0)->isVisible());
        // The sensor keeps the unit and decimals its channel shows, not those of sensor 1.
        SSensorRecord after;
        ASSERT_TRUE(stored(1, after));
        EXPECT_EQ(int{after.m_byUnitIndexA}, rShown.m_iUnitIndex);
        EXPECT_EQ(int{after.m_byDecimalsA}, rShown.m_iDecimals);
    }
}

INSTANTIATE_TEST_SUITE_P(SecondSensor, HubBarStateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("Encoder") : std::string("Torque"); });

// An encoder whose stator reports the pulses code that cannot zero its angle, with its speed
// channel in use: the measuring page warns, naming hub position 2, and refuses to start.
TEST_F(MeasureRunHubTest, EncoderThatCannotZeroItsAngleBlocksTheRun)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bEncoderPairs = true;
    settings.byEncoderPulsesCode = 20;
    CSimHub hub(settings);
    std::string strError;
    ASSERT_TRUE(hub.Start(&strError)) << strError;
    std::string strPorts;
    for (int u = 0; u < 2; ++u)
        strPorts += hub.PortPath(u) + "=Tervik USB sensor interface port;";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    CDlgMeasureDiagram* pPage = nullptr;
    CDlgMeasureAdjust* pAdjust = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            pPage = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
            pAdjust = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
            return pPage != nullptr && pAdjust != nullptr && frame.LinkView().m_nCountActivePorts == 2 &&
                   frame.COM_GetState() == ZM_STOP_MEASURE &&
                   !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) &&
                   pAdjust->HoldsSettingsOfSensor(1) && IsP1Possible();
        },
        60000));
    if (frame.StartUpDialog())
        frame.StartUpDialog()->hide();
    ASSERT_NE(pAdjust->Settings().sChannel[1].bActive, 0) << "the encoder's speed channel is in use";
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pPage->isVisible(); }, 30000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPage->IsEncoderWarningShown(); }, 10000));
    EXPECT_TRUE(pPage->IsEncoderBlocked());
    EXPECT_TRUE(pPage->EncoderWarningText().contains(QLatin1Char('2')));
    EXPECT_FALSE(pPage->EncoderWarningText().contains(QStringLiteral("%d")));
    // Start and Trigger do nothing while the warning stands.
    pPage->Button(CDlgMeasureDiagram::IDC_START)->click();
    pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    EXPECT_EQ(pPage->RunState().bMeasuring, 0);
    EXPECT_EQ(pPage->RunState().bTriggerArmed, 0);
    EXPECT_EQ(frame.COM_GetState(), ZM_STOP_MEASURE);
    // The texts renewed in another language bring the warning's number back in.
    frame.SwitchLanguage(1000);
    EXPECT_TRUE(pPage->EncoderWarningText().contains(QLatin1Char('2')));
    EXPECT_FALSE(pPage->EncoderWarningText().contains(QStringLiteral("%d")));
    if (qEnvironmentVariableIsSet("TQ7_SHOTS"))
        frame.grab().save(qEnvironmentVariable("TQ7_SHOTS") + QStringLiteral("/encoder-warning-en.png"));
    frame.SwitchLanguage(0);

    frame.close();
    ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
    hub.Stop();
}

// The rows of a measured-value file, each split into its cells at the file's separator.
std::vector<QStringList> HubFileDataRows(const QString& strFile, const QString& strSeparator,
                                         const QString& strLineEnd)
{
    std::vector<QStringList> rows;
    for (const QString& strLine : strFile.split(strLineEnd))
    {
        bool bRow = false;
        strLine.section(strSeparator, 0, 0).trimmed().toInt(&bRow);
        if (bRow)
            rows.push_back(strLine.split(strSeparator));
    }
    return rows;
}

// The interface goes during a run: its sub-units hang up and the desktop reports their ports gone.
// The run ends, and its file keeps the cells of every file of two sensors, in every row: the row
// number, both sensors' values with their units and the empty cells of the channels not in use.
// So does the file the save command writes afterwards, when the sensors are gone.
TEST_F(MeasureRunHubTest, ARunEndedByTheInterfaceGoingKeepsTheCellsOfTwoSensorsInEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(StartTwoSensorsWithTheirSettings());
    CMainFrame& frame = Frame();
    CDlgMeasureDiagram* pPage = m_pPage;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pPage->isVisible(); }, 30000));
    ASSERT_TRUE(WaitForSlaves(*pPage, 1));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CDocumentationSettings& settings = frame.DocumentationData().settings;
    settings.Record().iAutoStorageMW = 2; // each run a file of its own
    settings.Paths().strMwTargetDirectory = folder.filePath(QStringLiteral("runs"));
    ASSERT_TRUE(QDir().mkpath(settings.Paths().strMwTargetDirectory));
    const QString strSeparator = settings.GetColumnSeparator().left(1);
    const QString strLineEnd = settings.GetLineEnd();
    const QString strUnitA = frame.ChannelSettings()[0].SelectedUnitText();
    const QString strUnitB = frame.ChannelSettings()[1].SelectedUnitText();
    ASSERT_NE(strUnitA, QStringLiteral("n.a."));

    CDataManager& store =
        *frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW)->GraphWnd()->DataManager();
    pPage->Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return store.getCount(1) >= 50; }, 30000)) << BoxTexts();

    std::vector<std::string> astrPorts;
    for (int u = 0; u < Hub().Units(); ++u)
        astrPorts.push_back(Hub().PortPath(u));
    Hub().Stop();
    for (const std::string& strPort : astrPorts)
    {
        SDeviceEvent removal;
        removal.strDeviceNode = strPort;
        CHandFedDeviceSource::Deliver(removal);
    }
    const QDir runs(settings.Paths().strMwTargetDirectory);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pPage->RunState().bMeasuring == 0 && frame.IsOutputFinished() &&
                   !frame.IsCsvWriterBusy() && runs.entryList(QDir::Files).size() == 1;
        },
        30000))
        << BoxTexts();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.LinkView().m_nCountActivePorts < 2; }, 30000));
    // The interface is gone: nothing asks its sub-units to follow any more, and no box tells of
    // sensors that could not be prepared or of a protocol error.
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !frame.PageTimers(ELinkTimerWindow::MeasureDiagram).IsArmed(TMR_MD_PROTOCOL_ERROR_CHECK) &&
                   !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_PREPARE_ERROR);
        },
        30000))
        << BoxTexts();
    EXPECT_EQ(BoxTexts().find("(002)"), std::string::npos) << BoxTexts();
    EXPECT_EQ(BoxTexts().find(LoadLangString(5378).left(12).toStdString()), std::string::npos) << BoxTexts();

    // File > Save measured values, now that the sensors are gone.
    TScopedBoxes<CSaveFileAnswer> saveDialog;
    saveDialog->strPath = folder.filePath(QStringLiteral("saved.csv"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled; }, 30000));
    frame.OnCommand(ID_SAVE_MEASVALUE);
    const int nPoints = store.getCount(0);
    ASSERT_GT(nPoints, 0);
    QFile automatic(runs.filePath(runs.entryList(QDir::Files).constFirst()));
    ASSERT_TRUE(automatic.open(QIODevice::ReadOnly));
    const QString strAutomatic = FromCp1252(automatic.readAll());
    const std::vector<QStringList> rowsAtTheEnd = HubFileDataRows(strAutomatic, strSeparator, strLineEnd);
    ASSERT_FALSE(rowsAtTheEnd.empty()) << strAutomatic.toStdString() << "\npoints " << nPoints << ", run end "
                                       << static_cast<int>(frame.LastRunEnd());
    std::vector<QStringList> rowsSaved;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            if (frame.IsCsvWriterBusy())
                return false;
            QFile file(saveDialog->strPath);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            rowsSaved = HubFileDataRows(FromCp1252(file.readAll()), strSeparator, strLineEnd);
            return rowsSaved.size() >= rowsAtTheEnd.size() && !rowsSaved.empty();
        },
        30000))
        << rowsSaved.size() << " rows; boxes " << BoxTexts() << "; file " <<
        [&]
    {
        QFile f(saveDialog->strPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    }()
        << "; at the end: " << rowsAtTheEnd.size() << "; writer busy " << frame.IsCsvWriterBusy();

    for (const std::vector<QStringList>* pRows :
         {&rowsAtTheEnd, static_cast<const std::vector<QStringList>*>(&rowsSaved)})
    {
        SCOPED_TRACE(pRows == &rowsAtTheEnd ? "the file of the run's end" : "the saved file");
        ASSERT_GE(static_cast<int>(pRows->size()), nPoints - 1);
        for (const QStringList& cells : *pRows)
        {
            ASSERT_EQ(cells.size(), 8) << cells.join(strSeparator).toStdString();
            EXPECT_TRUE(cells[1].endsWith(QLatin1Char(' ') + strUnitA))
                << cells.join(strSeparator).toStdString();
            EXPECT_TRUE(cells[2].endsWith(QLatin1Char(' ') + strUnitB))
                << cells.join(strSeparator).toStdString();
            for (int k = 3; k < 8; ++k)
                EXPECT_TRUE(cells[k].isEmpty()) << cells.join(strSeparator).toStdString();
        }
    }
    EXPECT_EQ(rowsSaved, rowsAtTheEnd) << "the save command writes the run's rows again";
}

// The encoder of a torque and encoder pair in angle mode, and the measuring page's box that zeroes
// the angle at the start: the stator's digital input counts the angle with zeroing (7) or without
// (4), and the sensor keeps the box ticked or not (bit 0 of its trigger flags).
struct SAngleZeroCase
{
    const char* pszName;
    uint8_t byDigitalFunction;
    bool bBoxTicked;
    bool bZeroed; // the run's angle starts at 0
};

void PrintTo(const SAngleZeroCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class AngleZeroAtStartTest : public MeasureRunHubTest, public ::testing::WithParamInterface<SAngleZeroCase>
{
};

// Every run starts its angle at 0 where the box is ticked and the encoder can zero its angle, and
// counts every later value from there; elsewhere the angle is the encoder's own count. A free
// Start, the start event of the user's arming and that of the automatic re-arm after a run alike,
// read from each run's own measured-value file. Sensor 1 runs through 1000..1699 digits and sensor
// 2 through 2000..2699 in the same rounds, so sensor 1's value tells sensor 2's count.
TEST_P(AngleZeroAtStartTest, TheRunsAngleStartsAtZeroOnlyWhereAskedForAndPossible)
{
    const SAngleZeroCase c = GetParam();
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bEncoderPairs = true;
    ASSERT_NO_FATAL_FAILURE(StartProgramWithHub(
        settings,
        [&](CSimHub& hub)
        {
            hub.WithUnit(
                1,
                [&](CSimSensor& encoder)
                {
                    EditBlock(encoder, TERSEND_BLOCKNR_STATOR_OPERATION, {{17, c.byDigitalFunction}});
                    EditBlock(encoder, TERSEND_BLOCKNR_ROTOR_OPERATION, {{11, c.bBoxTicked ? 0x01 : 0x00}});
                });
        }));
    CMainFrame& frame = Frame();
    CDlgMeasureDiagram* pPage = nullptr;
    CDlgMeasureAdjust* pAdjust = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            pPage = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
            pAdjust = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
            return pPage != nullptr && pAdjust != nullptr && frame.LinkView().m_nCountActivePorts == 2 &&
                   frame.COM_GetState() == ZM_STOP_MEASURE &&
                   !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) &&
                   pAdjust->HoldsSettingsOfSensor(1) && IsP1Possible() && IsAngleMode(0);
        },
        60000))
        << BoxTexts() << StartTrace();
    if (frame.StartUpDialog())
        frame.StartUpDialog()->hide();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pPage->isVisible(); }, 30000));
    ASSERT_TRUE(WaitForSlaves(*pPage, 1)) << BoxTexts();
    ASSERT_TRUE(pPage->IsAngleZeroBoxShown(0));
    ASSERT_EQ(pPage->IsAngleZeroChecked(0), c.bBoxTicked);
    ASSERT_EQ(frame.LinkView().m_aSensor[1].m_byAngleOption != 0, c.byDigitalFunction == 7);

    // Sensors 1 and 2 on Y1 and Y2 over time, each value as it came; each run a file of its own.
    SMeasureSettings& r = pAdjust->Settings();
    const std::pair<double, double> perDigit = ShowBothSensorsOverTime(*pPage, r);
    const double dPerDigitA = perDigit.first;
    const double dPerDigitB = perDigit.second;
    ASSERT_GT(dPerDigitA, 0.0);
    ASSERT_GT(dPerDigitB, 0.0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CDocumentationSettings& documentation = frame.DocumentationData().settings;
    documentation.Record().iAutoStorageMW = 2;
    documentation.Paths().strMwTargetDirectory = folder.filePath(QStringLiteral("runs"));
    ASSERT_TRUE(QDir().mkpath(documentation.Paths().strMwTargetDirectory));
    const QDir runs(documentation.Paths().strMwTargetDirectory);
    const auto files = [&] { return runs.entryList(QDir::Files, QDir::Name); };
    CDataManager& store =
        *frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW)->GraphWnd()->DataManager();

    // A free run.
    pPage->Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_EQ(pPage->RunState().bMeasuring, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return store.getCount(1) >= 20; }, 30000)) << BoxTexts();
    pPage->Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pPage->RunState().bMeasuring == 0 && frame.IsOutputFinished() &&
                   !frame.IsCsvWriterBusy() && files().size() == 1;
        },
        30000))
        << BoxTexts();

    // Armed by the user on sensor 1's threshold, 30 values a run, repeated: the user's arming and
    // the automatic one after its run.
    r.iTrigStartSource = 1;
    r.iTrigStartDirection = 0;
    r.dTrigStartValue = 1500 * dPerDigitA;
    r.bTrigStartHasValue = 1;
    r.iTrigStopSource = 8;
    r.bTrigStopByCount = 1;
    r.dNumberOfMeasurements = 30;
    auto* pAutoRepeat = pPage->findChild<QCheckBox*>(QStringLiteral("1341"));
    ASSERT_NE(pAutoRepeat, nullptr);
    if (!pAutoRepeat->isChecked())
        pAutoRepeat->click();
    ASSERT_TRUE(pAutoRepeat->isChecked());
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled() && !frame.IsBusyCursorShown(); },
        30000));
    pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_EQ(pPage->RunState().bTriggerArmed, 1);
    // A run's file opens at its start and is written at its end: the fourth run's file tells that
    // the third, the automatic re-arm's, is complete.
    ASSERT_TRUE(ProcessEventsUntil([&] { return files().size() >= 4; }, 60000))
        << files().size() << " files; boxes " << BoxTexts();
    pAutoRepeat->click();
    ASSERT_FALSE(pAutoRepeat->isChecked());
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled(); }, 30000));
    if (pPage->RunState().bTriggerArmed != 0)
        pPage->Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return pPage->RunState().bMeasuring == 0 && pPage->RunState().bTriggerArmed == 0 &&
                   frame.IsOutputFinished();
        },
        30000))
        << BoxTexts();

    const QString strSeparator = documentation.GetColumnSeparator().left(1);
    const QString strLineEnd = documentation.GetLineEnd();
    const auto number = [](const QString& strCell, bool& rbOk)
    {
        QString strNumber = strCell.trimmed().section(QLatin1Char(' '), 0, 0);
        strNumber.replace(QLatin1Char(','), QLatin1Char('.'));
        return strNumber.toDouble(&rbOk);
    };
    const double dTolerance = 0.5e-5 + 1e-9;
    const QStringList astrFiles = files();
    const char* const apszRuns[] = {"free Start", "the user's arming", "the automatic re-arm"};
    for (int iRun = 0; iRun < 3; ++iRun)
    {
        SCOPED_TRACE(apszRuns[iRun]);
        QFile file(runs.filePath(astrFiles[iRun]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<QStringList> rows =
            HubFileDataRows(FromCp1252(file.readAll()), strSeparator, strLineEnd);
        ASSERT_GE(rows.size(), 10u);
        long lFirstA = 0;
        for (std::size_t k = 0; k < rows.size(); ++k)
        {
            bool bA = false;
            bool bB = false;
            const double dA = number(rows[k][1], bA);
            const double dB = number(rows[k][2], bB);
            ASSERT_TRUE(bA && bB) << rows[k].join(strSeparator).toStdString();
            const long lA = std::lround(dA / dPerDigitA);
            if (k == 0)
                lFirstA = lA;
            // Sensor 2's count in this round is sensor 1's count + 1000.
            const double dExpected = c.bZeroed ? (lA - lFirstA) * dPerDigitB : (lA + 1000) * dPerDigitB;
            EXPECT_NEAR(dB, dExpected, dTolerance)
                << "row " << k << ": " << rows[k].join(strSeparator).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EncoderAndBox, AngleZeroAtStartTest,
                         ::testing::Values(SAngleZeroCase{"ZeroingEncoderBoxTicked", 7, true, true},
                                           SAngleZeroCase{"EncoderWithoutZeroingBoxTicked", 4, true, false},
                                           SAngleZeroCase{"ZeroingEncoderBoxOff", 7, false, false}),
                         [](const ::testing::TestParamInfo<SAngleZeroCase>& info)
                         { return std::string(info.param.pszName); });

} // namespace
