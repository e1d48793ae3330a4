// The diagram form in the main window's diagram bar: it registers in the view table, and the
// samples the frame hands over reach its curves.
#include "frame/MainFrame.h"

#include "MainFrameFakes.h"
#include "ProgramFixture.h"
#include "TempXdgHome.h"
#include "chart/XGraph.h"
#include "display/AFormDiagram.h"
#include "frame/Tq7App.h"
#include "frame/ValueRecorder.h"
#include "output/CsvExport.h"
#include "platform/BusyCursor.h"
#include "platform/ScriptedBoxPresenter.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace
{
class DiagramInFrameTest : public CProgramFixture
{
protected:
    // The program started with no sensor: its start-up done and the start-up dialog out of the way.
    static ::testing::AssertionResult StartWithoutSensor(CTq7App& app)
    {
        if (!app.InitInstance({"tq7"}))
            return ::testing::AssertionFailure() << "the program did not start";
        CMainFrame& frame = *app.MainFrame();
        if (!ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }))
            return ::testing::AssertionFailure() << "the start-up did not complete";
        if (frame.StartUpDialog())
            frame.StartUpDialog()->hide();
        return ::testing::AssertionSuccess();
    }
};

// The value recorder hands the CSV writer the rows' formats: with the sensors of an interface
// crossed (channel A shows sensor 2, channel B sensor 1) each column takes the decimals and the unit
// of the sensor it shows, the extremes are the channel's own, and a measurement always counts at
// least one curve in use, so its file has a column.
TEST_F(DiagramInFrameTest, RowsTakeTheFormatOfTheSensorEachChannelShows)
{
    CTq7App app;
    ASSERT_TRUE(StartWithoutSensor(app));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_NE(frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW), nullptr);
    CChannelValues& values = frame.ChannelValues();
    values.m_aiChannelSensor = {1, 0, 2, 3, 4, 5};
    const int anDecimals[2] = {1, 4};
    const char* apszUnit[2] = {"Nm", "kp"};
    for (int k : {0, 1})
    {
        SChannelRecord& rRecord = values.Settings()[k];
        rRecord.m_iDecimals = anDecimals[k];
        rRecord.m_iUnitIndex = 0;
        rRecord.m_astrUnit[0] = QString::fromLatin1(apszUnit[k]);
    }
    values.m_adMinimum[0] = -2.5;
    values.m_adMaximum[0] = 7.25;
    values.m_adMinimum[1] = 0.125;
    values.m_adMaximum[1] = 3.0;

    CValueRecorder& recorder = frame.ValueRecorder();
    struct SCase
    {
        std::array<uint8_t, kChannelCount> abUsed;
        int nCurves;
    };
    const SCase aCases[] = {
        {{1, 1, 0, 0, 0, 0}, 2},
        {{0, 1, 0, 0, 0, 0}, 1},
        {{0, 0, 0, 0, 0, 0}, 1},
        {{1, 1, 1, 1, 1, 1}, 6},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "channels in use " << int(c.abUsed[0]) << int(c.abUsed[1])
                                        << int(c.abUsed[2]) << int(c.abUsed[3]));
        values.m_abChannelUsed = c.abUsed;
        recorder.Recording().Free();
        recorder.StoreValueVector({1.0, 2.0, 0, 0, 0, 0});
        SCsvRowInput in;
        ASSERT_TRUE(recorder.RowInput(in));
        EXPECT_EQ(in.nChannelsInUse, c.nCurves);
        EXPECT_EQ(in.anDecimals[0], 4) << "channel A shows sensor 2";
        EXPECT_EQ(in.anDecimals[1], 1) << "channel B shows sensor 1";
        for (int k : {0, 1})
        {
            const auto uk = static_cast<std::size_t>(k);
            EXPECT_EQ(in.adChannelMin[uk], values.m_adMinimum[uk]) << k;
            EXPECT_EQ(in.adChannelMax[uk], values.m_adMaximum[uk]) << k;
            if (c.abUsed[uk] != 0)
            {
                EXPECT_EQ(in.snapshot.astrUnit[uk],
                          QStringLiteral(" ") + QString::fromLatin1(apszUnit[1 - k]))
                    << k;
            }
        }
        EXPECT_FALSE(MakeCsvRowPlan(in).aCell.empty()) << "a row has a cell";
    }
    recorder.Recording().Free();
    frame.close();
    app.ExitInstance(0);
}

TEST_F(DiagramInFrameTest, FrameSamplesReachTheDiagramOnTheMeasuringPage)
{
    CTq7App app;
    ASSERT_TRUE(StartWithoutSensor(app));
    CMainFrame& frame = *app.MainFrame();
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
