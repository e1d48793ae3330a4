// The figures a technician reads about his sensors, driven through the real window and checked
// against what the simulated sensors hold: the measuring range and serial number on every page,
// the scaling dialog's reference in the unit it shows, the extremes of a run across a language
// switch, the summary without a sensor, and every sensor of a multi-sensor interface.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgSoftwareConfig.h"
#include "platform/WindowTimers.h"
#include "protocol/TervikSend.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgSensorInformationPxa.h"
#include "tools/sensorsim/SimSensor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <cmath>

namespace
{

// What a simulated sensor keeps in its stator header, rotor header and factory calibration, read
// with a codec of the test's own.
SSensorRecord HeldBy(CSimSensor& rSensor)
{
    CTervik_Send codec;
    SSensorRecord held;
    codec.TerSend_TakeStatorHeader(rSensor.ReadBlockReply(TERSEND_BLOCKNR_STATOR_HEADER), held);
    codec.TerSend_TakeRotorHeader(rSensor.ReadBlockReply(0x80), held);
    codec.TerSend_TakeRotorCalibFactory(rSensor.ReadBlockReply(0x81), held);
    held.m_byStatorId = rSensor.Settings().byStatorId;
    held.m_byStatorRev = rSensor.Settings().byStatorRev;
    return held;
}

// A number text of the program in the current language: its decimal point as the language has it.
QString Local(const char* pszText)
{
    return LocalizeDecimalSeparator(QString::fromUtf8(pszText));
}

// The number of a field's text ("-0,33 N·m" reads -0.33).
double NumberOf(const QString& strText)
{
    return ReadNumberText(strText.section(QLatin1Char(' '), 0, 0));
}

class SensorValuesJourney : public CJourney
{
protected:
    SSensorRecord HeldBySensor()
    {
        SSensorRecord held;
        m_pSim->WithSensor([&](CSimSensor& rSensor) { held = HeldBy(rSensor); });
        return held;
    }
    CDlgSensorInformationPxa* InformationPage() const
    {
        return Frame().ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
    }
    CDlgSensorConnection* ConnectionPage() const
    {
        return Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    }
    QString Cell(int iRow, int iColumn) const
    {
        const QTableWidgetItem* pItem = ConnectionPage()->List().item(iRow, iColumn);
        return pItem != nullptr ? pItem->text() : QString();
    }
    QString Label(QWidget* pPage, int iId) const
    {
        auto* pLabel = pPage->findChild<QLabel*>(QString::number(iId));
        return pLabel != nullptr ? pLabel->text() : QString();
    }
};

// A sensor of 500 cN·m (the full-scale word 0x2500) reads 5 N·m wherever the program names its
// range, and it is named by its serial number, not by the sensor type number beside it. The
// scaling dialog shows the range in N·m, so the current value it reads in and a reference typed
// there give the factor from the sensor's own cN·m.
TEST_F(SensorValuesJourney, TheSensorsRangeAndSerialNumberReadAlikeOnEveryPage)
{
    const SSensorRecord held = HeldBySensor();
    ASSERT_EQ(held.m_chQuantityA, 'D');
    ASSERT_EQ(held.m_wFullScaleA, 0x2500) << "500 cN·m";
    ASSERT_EQ(held.m_chQuantityB, 'Y');
    ASSERT_EQ(held.m_wFullScaleB, 0x4200) << "20000 1/min";
    ASSERT_EQ(held.m_iSerialNumber, 123456);
    ASSERT_EQ(held.m_iSensorType, 4520);
    ASSERT_EQ(held.m_sFactoryCalib.iValueC, 30000) << "digits at full scale";

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const QString strRangeA = Local("5.00 N·m");
    const QString strRangeB = QStringLiteral("20000 1/min");

    // The information page.
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    CDlgSensorInformationPxa* pInfo = InformationPage();
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return pInfo->ValueLabel(1062)->text() == strRangeA; }, kStepMs))
        << pInfo->ValueLabel(1062)->text().toStdString();
    EXPECT_EQ(pInfo->ValueLabel(1073)->text(), strRangeB);
    EXPECT_EQ(pInfo->ValueLabel(1047)->text(), QStringLiteral("123456"));
    EXPECT_EQ(pInfo->ValueLabel(1045)->text(), QStringLiteral("4520"));
    Picture("values-01-sensor-information");

    // The connection list: the sensor's row.
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION));
    ASSERT_NE(ConnectionPage(), nullptr);
    const int iRow = ConnectionPage()->FindActiveRow();
    ASSERT_GE(iRow, 0);
    EXPECT_EQ(Cell(iRow, CDlgSensorConnection::CONNCOL_SERIAL_NUMBER), QStringLiteral("123456"));
    EXPECT_EQ(Cell(iRow, CDlgSensorConnection::CONNCOL_RANGE_END_VALUE), strRangeA + u'/' + strRangeB);
    EXPECT_EQ(Cell(iRow, CDlgSensorConnection::CONNCOL_SENSOR_TYPE),
              QStringLiteral("HB-USB (Rev.: %1)").arg(held.m_byStatorRev));
    Picture("values-02-connection-list");

    // The measuring page's summary.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->SummaryText(1318) ==
                   QStringLiteral("   A. ") + strRangeA + QStringLiteral("\n   B. ") + strRangeB;
        },
        kStepMs))
        << MeasurePage()->SummaryText(1318).toStdString();
    EXPECT_EQ(MeasurePage()->SummaryText(1246), LoadLangString(5113) + QStringLiteral(": 123456"));
    Picture("values-03-measuring-page");

    // The scaling dialog of channel A, opened from the settings page.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    auto* pCreate = pAdjust->findChild<QPushButton*>(QStringLiteral("1666"));
    ASSERT_NE(pCreate, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pCreate->isVisible() && pCreate->isEnabled(); }, kStepMs));
    QTest::mouseClick(pCreate, Qt::LeftButton);
    CDlgSoftwareConfig* pDialog = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return (pDialog = pAdjust->findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); },
        kStepMs));
    EXPECT_EQ(Label(pDialog, 1306), Local("5.00"));
    EXPECT_EQ(Label(pDialog, 1307), QStringLiteral("N·m"));
    EXPECT_EQ(Label(pDialog, 1308), QStringLiteral("30000"));
    EXPECT_EQ(pDialog->ReferenceEdit()->text(), Local("5.00"));

    // The sensor holds still at 12345 digits: the dialog reads them in as N·m.
    m_pSim->SetRisingLoad(false);
    m_pSim->WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(12345, 1500); });
    QTest::mouseClick(pDialog->ReadButton(), Qt::LeftButton);
    const double dReference = 12345 * 500.0 / 30000 / 100; // digits to cN·m to N·m
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return std::abs(NumberOf(pDialog->ReferenceEdit()->text()) - dReference) < 1e-6; }, kStepMs))
        << pDialog->ReferenceEdit()->text().toStdString();

    // 10 kp for that reference: the factor from the sensor's cN·m goes to the sensor.
    pDialog->TargetEdit()->selectAll();
    QTest::keyClicks(pDialog->TargetEdit(), QStringLiteral("10"));
    pDialog->UnitEdit()->selectAll();
    QTest::keyClicks(pDialog->UnitEdit(), QStringLiteral("kp"));
    QTest::mouseClick(pDialog->OkButton(), Qt::LeftButton);
    const double dFactor = 10.0 / (dReference * 100.0);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            SSensorRecord stored;
            CTervik_Send codec;
            std::string strReply;
            m_pSim->WithSensor([&](CSimSensor& rSensor)
                               { strReply = rSensor.ReadBlockReply(TERSEND_BLOCKNR_STATOR_SW_CONFIG); });
            return codec.TerSend_TakeStatorSoftwareConfiguration(strReply, stored) >= 0 &&
                   stored.m_strUnitA == "kp" && std::abs(stored.m_dScaleFactorA / dFactor - 1.0) < 1e-5;
        },
        kStepMs))
        << Frame().LinkView().m_aSensor[0].m_dScaleFactorA << " for " << dFactor;
}

// The extremes of a run stay when the language changes afterwards: the views show the same minimum
// and maximum with the new language's decimal separator. Once the sensor is gone the summary says
// so, with one colon after each label.
TEST_F(SensorValuesJourney, ALanguageSwitchAfterARunKeepsItsExtremes)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return ChannelView(0) && ChannelView(0)->isVisible(); }, kStepMs));
    const auto field = [&](EChannelField eField) { return ChannelView(0)->Field(eField)->text(); };

    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    // A run long enough for the rising load to move channel A.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return Diagram()->DataManager()->getCount(0) >= 20 &&
                   NumberOf(field(EChannelField::Minimum)) < NumberOf(field(EChannelField::Maximum));
        },
        kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    // The run has ended once Start is offered again: its end writes the run's last extremes.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
        },
        kStepMs));
    // The sensor holds still, so the value after the run is neither extreme.
    m_pSim->SetRisingLoad(false);
    QCoreApplication::processEvents();
    const double dMinimum = NumberOf(field(EChannelField::Minimum));
    const double dMaximum = NumberOf(field(EChannelField::Maximum));
    Picture("values-04-after-the-run");

    const int iStart = g_iLanguageOffset;
    for (const int iCommand : {ID_LANGUAGE_GERMAN, ID_LANGUAGE_ENGLISH, ID_LANGUAGE_FRENCH})
    {
        ASSERT_TRUE(RunMenuCommand(iCommand));
        QCoreApplication::processEvents();
        EXPECT_EQ(NumberOf(field(EChannelField::Minimum)), dMinimum)
            << field(EChannelField::Minimum).toStdString();
        EXPECT_EQ(NumberOf(field(EChannelField::Maximum)), dMaximum)
            << field(EChannelField::Maximum).toStdString();
        EXPECT_TRUE(field(EChannelField::Maximum).contains(DecimalSeparatorOf(g_iLanguageOffset)))
            << field(EChannelField::Maximum).toStdString();
    }
    Picture("values-05-language-switched");
    ASSERT_TRUE(RunMenuCommand(iStart == LANG_GERMAN   ? ID_LANGUAGE_GERMAN
                               : iStart == LANG_FRENCH ? ID_LANGUAGE_FRENCH
                                                       : ID_LANGUAGE_ENGLISH));

    UnplugSensor();
    ASSERT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED));
    const QString strUncertainty = LoadLangString(5199);
    ASSERT_TRUE(strUncertainty.endsWith(u':')) << "the label brings its colon";
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return MeasurePage()->SummaryText(1160) == strUncertainty + QStringLiteral(" n.a."); },
        kStepMs))
        << MeasurePage()->SummaryText(1160).toStdString();
    EXPECT_EQ(MeasurePage()->SummaryText(1246), LoadLangString(5113) + QStringLiteral(": n.a."));
    Picture("values-06-no-sensor");
}

// A multi-sensor interface of two torque sensors, each with a quadrature encoder beside it: the
// program left on the measuring page and started again lists all four sensors there as soon as
// they are active, and every page names them by the interface's serial number with the ranges
// each holds.
TEST_F(SensorValuesJourney, EverySensorOfAnInterfaceIsListedAndNamedByItsSerialNumber)
{
    SSimHubSettings settings;
    settings.nUnits = 4;
    settings.bEncoderPairs = true;
    ASSERT_NO_FATAL_FAILURE(PlugInInterface(settings));
    std::vector<SSensorRecord> held(4);
    for (int u = 0; u < 4; ++u)
        m_pHub->WithUnit(u,
                         [&](CSimSensor& rSensor) { held[static_cast<std::size_t>(u)] = HeldBy(rSensor); });
    for (int u = 0; u < 4; ++u)
    {
        const SSensorRecord& r = held[static_cast<std::size_t>(u)];
        ASSERT_EQ(r.m_iSerialNumber, settings.iSerialNumber) << u;
        ASSERT_NE(r.m_iSensorType, r.m_iSerialNumber) << u;
        ASSERT_EQ(r.m_wFullScaleA, 0x2500) << u;
        ASSERT_EQ(r.m_chQuantityA, u % 2 == 0 ? 'D' : 'Y') << u;
    }
    const QString strSerial = QString::number(settings.iSerialNumber);

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitForInterface(4)) << Frame().LinkView().m_nCountActivePorts;
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    CloseProgram();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitForInterface(4)) << Frame().LinkView().m_nCountActivePorts;
    ASSERT_EQ(Frame().GetOperatingMode(), OPMODE_MEASURE_AND_DIAGRAM) << "the page the program was left on";
    const QString astrRange[2] = {Local("5.00 N·m"), Local("500.0 1/min")};

    QStringList expected;
    for (int i = 0; i < 4; ++i)
        expected << QStringLiteral("   %1. ").arg(i + 1) + astrRange[i % 2];
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return MeasurePage()->SummaryText(1318) == expected.join(QLatin1Char('\n')); }, kStepMs))
        << MeasurePage()->SummaryText(1318).toStdString();
    EXPECT_EQ(MeasurePage()->SummaryText(1246), LoadLangString(5113) + QStringLiteral(": ") + strSerial);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(MeasurePage()->SensorInDiagramBox(i)->isVisible()) << "sensor box " << i + 1;
    Picture("values-07-interface-measuring-page");

    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    QTableWidget* pIdentity = InformationPage()->List(CDlgSensorInformationPxa::IDC_LIST_IDENTIFICATION);
    QTableWidget* pProperties = InformationPage()->List(CDlgSensorInformationPxa::IDC_LIST_PROPERTIES);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return pIdentity->isVisible() && pIdentity->rowCount() == 4; }, kStepMs));
    for (int r = 0; r < 4; ++r)
    {
        const int i = pIdentity->item(r, 0)->text().toInt() - 1; // the sensor's place on the interface
        ASSERT_GE(i, 0);
        EXPECT_EQ(pIdentity->item(r, 2)->text(),
                  QString::number(held[static_cast<std::size_t>(i)].m_iSensorType));
        EXPECT_EQ(pIdentity->item(r, 3)->text(), strSerial);
        EXPECT_EQ(pProperties->item(r, 2)->text(), astrRange[i % 2]) << "sensor " << i + 1;
    }
    Picture("values-08-interface-information");

    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION));
    for (int r = 0; r < 4; ++r)
    {
        const QString strSerialCell = Cell(r, CDlgSensorConnection::CONNCOL_SERIAL_NUMBER);
        EXPECT_TRUE(strSerialCell.startsWith(strSerial + QStringLiteral(" (")))
            << strSerialCell.toStdString();
        EXPECT_TRUE(Cell(r, CDlgSensorConnection::CONNCOL_RANGE_END_VALUE).startsWith(astrRange[0]) ||
                    Cell(r, CDlgSensorConnection::CONNCOL_RANGE_END_VALUE).startsWith(astrRange[1]))
            << Cell(r, CDlgSensorConnection::CONNCOL_RANGE_END_VALUE).toStdString();
    }
    Picture("values-09-interface-connection-list");
}

} // namespace
