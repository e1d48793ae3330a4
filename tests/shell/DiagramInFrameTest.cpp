// The diagram form in the main window's diagram bar: it registers in the view table, and the
// samples the frame hands over reach its curves.
#include "frame/MainFrame.h"

#include "MainFrameFakes.h"
#include "ProgramFixture.h"
#include "TempXdgHome.h"
#include "chart/XGraph.h"
#include "display/AFormDiagram.h"
#include "platform/BusyCursor.h"
#include "platform/ScriptedBoxPresenter.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "sensorpages/DlgStartUp.h"
#include "frame/Tq7App.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace
{
class DiagramInFrameTest : public CProgramFixture
{
};

TEST_F(DiagramInFrameTest, FrameSamplesReachTheDiagramOnTheMeasuringPage)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    if (frame.StartUpDialog())
        frame.StartUpDialog()->hide();
    auto* pForm = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_NE(pForm, nullptr) << "the diagram bar carries the diagram form";
    bool bSwitched = false;
    ASSERT_TRUE(ProcessEventsUntil([&] { return bSwitched = bSwitched || frame.SwitchOperatingMode(138); }));

    // Channels A and B in use, as a measurement start sets them up.
    frame.ChannelValues().m_abChannelUsed = {1, 1, 0, 0, 0, 0};
    for (int k : {0, 1})
    {
        frame.ChannelValues().Settings()[k].m_iDecimals = 2;
        frame.ChannelValues().Settings()[k].m_astrUnit[0] = QStringLiteral("Nm");
    }
    IDiagramRecording& recording = *pForm;
    const bool abInUse[6] = {true, true, false, false, false, false};
    ASSERT_TRUE(recording.ReallocateStorage(10000, abInUse));
    recording.MapChannelsToCurves();
    ASSERT_TRUE(recording.StartGraph(true));

    // A rising load on A, a slow swing on B, handed over through the frame's value recorder.
    CValueRecorder& recorder = frame.ValueRecorder();
    const int nSamples = 600;
    double dLastTime = -1.0;
    for (int i = 0; i < nSamples; ++i)
        dLastTime = recorder.AddSampleToDiagram({i * 0.25, 20.0 + 5.0 * std::sin(i * 0.02), 0, 0, 0, 0}, false,
                                                frame.ChannelValues().m_abChannelUsed, 3);
    EXPECT_GE(dLastTime, 0.0) << "the time of the last sample comes back (the page's interval, 0 without a sensor)";
    EXPECT_EQ(recorder.DiagramMaxPointCount(), nSamples);
    recording.UpdateView(EViewRefresh::Final);

    CDataManager& store = *pForm->GraphWnd()->DataManager();
    ASSERT_EQ(store.getCount(0), nSamples);
    EXPECT_DOUBLE_EQ(store.GetCurveData(0)[nSamples - 1].fY, (nSamples - 1) * 0.25);
    EXPECT_EQ(pForm->GraphWnd()->GetCurvePointCount(0), nSamples) << "the chart draws every stored point";

    if (qEnvironmentVariableIsSet("TQ7_SAVE_PICTURES"))
    {
        frame.resize(1280, 900);
        frame.show();
        ProcessEventsUntil([&] { return frame.isVisible(); });
        frame.grab().save(QStringLiteral("measuring_page_with_diagram.png"));
    }
    frame.close();
    app.ExitInstance(0);
}
} // namespace
