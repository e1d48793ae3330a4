// A technician's journey through the real program window with one simulated sensor: connect,
// open the measuring page, measure, watch the live values and the curve, stop.
#include "tests/e2e/journey/JourneyFixture.h"

#include "sensorpages/CalibStepDialog.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgSensorInformationPxa.h"

#include <QLabel>

namespace
{
class MeasuringJourney : public CJourney
{
};

TEST_F(MeasuringJourney, ConnectShowTheChannelsMeasureAndSeeTheCurve)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    Picture("01-connected");

    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    Picture("02-measure-mode");

    // The sensor keeps channels A and B shown: their views appear beside the page.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return ChannelView(0) && ChannelView(0)->isVisible() && ChannelView(1) &&
                   ChannelView(1)->isVisible();
        },
        kStepMs));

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

    // The information page names the connected sensor, its channels and its adjustments.
    ASSERT_TRUE(SwitchMode(ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION));
    auto* pInfo = Frame().ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            QLabel* pSerial = pInfo->ValueLabel(1047);
            return pSerial != nullptr && pSerial->isVisible() &&
                   pSerial->text() == QString::number(Frame().m_aSensor[0].m_iSerialNumber);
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
} // namespace
