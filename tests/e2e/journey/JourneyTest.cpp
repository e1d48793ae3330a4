// A technician's journey through the real program window with one simulated sensor: connect,
// open the measuring page, measure, watch the live values and the curve, stop.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/LangStrings.h"
#include "sensorpages/DlgSensorConnection.h"

#include <QTableWidget>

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
        [&] { return pPage->GetRowStatusText(iRow) == strActive && Frame().m_bSensorInitDone != 0; },
        kConnectMs));
    Picture("07-connected-again");
}
} // namespace
