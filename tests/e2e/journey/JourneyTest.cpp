// A technician's journey through the real program window with one simulated sensor: connect,
// open the measuring page, measure, watch the live values and the curve, stop.
#include "tests/e2e/journey/JourneyFixture.h"

#include "display/AFormLight.h"
#include "measure/DlgMeasureAdjust.h"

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

    // A triggered run from the Trigger button: it waits for channel A to rise over its threshold,
    // records 300 values and ends with the verdict of an upper limit on the OK/not-OK light. The
    // measure configuration (not yet a page of its own) is set as its page would set it.
    CDlgMeasureAdjust* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    Frame().ChannelValues().Settings().m_iMeasureRateIndex = 3; // 1000/s
    pAdjust->UpdateSampleInterval();
    Frame().COM_ResetChannelValues();
    const double dPerDigit = Frame().CComPort::m_adChannelFactor[0];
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
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().m_bRecordingStarted != 0; }, kStepMs));
    Picture("05-triggered-run");
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
        },
        kStepMs));
    EXPECT_EQ(Diagram()->DataManager()->getCount(0), 300);
    auto* pLight = Frame().ViewAs<CAFormLight>(CMainFrame::VT_LIGHT_VIEW);
    ASSERT_NE(pLight, nullptr);
    EXPECT_EQ(pLight->GetLightState(), static_cast<int>(ELightState::NotOk))
        << "the run rose over 9000 digits";
    EXPECT_TRUE(pLight->isVisible()) << "the verdict brings out its bar";
    Picture("06-verdict");
}
} // namespace
