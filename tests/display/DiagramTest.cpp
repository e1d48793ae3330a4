#include "display/AFormDiagram.h"
#include "display/GraphicDisplayWnd.h"

#include "base/LangStrings.h"
#include "chart/RangeSlider.h"
#include "chart/XGraph.h"
#include "chart/XGraphDataNotation.h"
#include "chart/XGraphLabel.h"
#include "platform/WindowTimers.h"
#include "tests/chart/RecordingDC.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "testsupport/ScopedBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

namespace
{
// A scripted box presenter for the test's lifetime, with its record.
struct ScopedBoxes : CScopedBoxes
{
    CScriptedBoxPresenter* p = Get();
    int Count() const { return static_cast<int>(p->Boxes().size()); }
};

// A window created inside a plain parent, sized like a small diagram.
struct WindowFixture : ::testing::Test
{
    ScopedBoxes boxes;
    QWidget parent;
    CGraphicDisplayWnd wnd;
    void SetUp() override
    {
        CGraphicDisplayWnd::ResetStorageMessage();
        parent.resize(640, 400);
        ASSERT_TRUE(wnd.Create(&parent, 1209));
        wnd.setGeometry(0, 0, 640, 400);
    }
    void Size(int nMax = 1000)
    {
        const bool abInUse[6] = {true, true, false, false, false, false};
        ASSERT_TRUE(wnd.ReallocateStorage(nMax, abInUse));
    }
};

// The host of the form: the channels, the settings and what the picture output was asked.
class CDiagramHost : public IDiagramFormHost
{
public:
    int nPorts = 1;
    std::array<uint8_t, kChannelCount> abUsed{1, 1, 0, 0, 0, 0};
    std::array<SChannelRecord, kChannelCount> asRecord{};
    int nReduction = 1;
    bool bRecording = false;
    bool bWaitingForTrigger = false;
    bool bBarShown = true;
    SDiagramSettings settings;
    int nReadyCalls = 0;
    int iLanguage = 0;

    CDiagramHost()
    {
        settings.sAxis[0] = {AXIS_MEASURAND_TIME, true};
        for (int k = 0; k < kChannelCount; ++k)
            settings.sAxis[static_cast<std::size_t>(k + 1)] = {k + AXIS_MEASURAND_CHANNEL_A, k < 2};
        for (auto& r : asRecord)
        {
            r.m_iDecimals = 3;
            r.m_astrUnit[0] = QStringLiteral("Nm");
        }
    }
    int CountActivePorts() const override { return nPorts; }
    std::array<uint8_t, kChannelCount> ChannelUsed() const override { return abUsed; }
    int ChannelSensor(int iChannel) const override { return iChannel; }
    const SChannelRecord& ChannelRecord(int i) const override
    {
        return asRecord[static_cast<std::size_t>(i)];
    }
    int ReductionFactor() const override { return nReduction; }
    bool FilterValue(int, double, double&) override { return false; }
    bool IsRecording() const override { return bRecording; }
    bool IsWaitingForTrigger() const override { return bWaitingForTrigger; }
    bool IsDiagramBarShown() const override { return bBarShown; }
    int LanguageOffset() const override { return iLanguage; }
    bool IsStartUpComplete() const override { return true; }
    bool IsPxaWithDigitalInput() const override { return false; }
    SDiagramSettings DiagramSettings() const override { return settings; }
    SDiagramAutoSave AutoSaveSetting() const override { return {}; }
    QString PrepareDiagramFileName() override { return {}; }
    void SizeDiagramBarForOutput() override {}
    void RestoreDiagramBar() override {}
    QString ChosenDiagramFile() const override { return {}; }
    QString PrintDiagramFile() const override { return {}; }
    void PrintMeasurement() override {}
    void ShowReadyAfterRecording(bool) override { ++nReadyCalls; }
    void EndBusyCursor() override {}
    bool IsSensorLostDuringMeasurement() const override { return false; }
    void ContinueAfterAutoSavedPicture() override {}
};

struct FormFixture : ::testing::Test
{
    ScopedBoxes boxes;
    CDiagramHost host;
    CAFormDiagram form;
    void SetUp() override
    {
        CGraphicDisplayWnd::ResetStorageMessage();
        form.SetHost(&host);
        form.resize(700, 420);
        form.OnInitialUpdate(nullptr);
        const bool abInUse[6] = {true, true, true, true, false, false};
        ASSERT_TRUE(form.ReallocateStorage(100000, abInUse));
    }
    void Start(double dInterval)
    {
        host.settings.dSampleInterval = dInterval;
        form.MapChannelsToCurves();
        ASSERT_TRUE(form.StartGraph(true));
    }
    double Sample(double a, double b, std::array<uint8_t, kChannelCount> abPresent = {1, 1, 0, 0, 0, 0},
                  int iSelection = 3)
    {
        return form.AddSample({a, b, 0, 0, 0, 0}, false, abPresent, iSelection, -1.0);
    }
    CXGraphAxis& XAxis() { return form.GraphWnd()->Graph()->GetXAxis(0); }
};

// ---- the diagram window ------------------------------------------------------------------------

TEST_F(WindowFixture, PointsBeforeSizingAreRefusedWithOneMessage)
{
    EXPECT_EQ(wnd.AddPoint(0, 1.0, 1.0), 0);
    EXPECT_EQ(wnd.AddPoint(0, 2.0, 1.0), 0);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(wnd.Create(&parent, 1209)) << "a second creation changes nothing";
    Size();
    EXPECT_EQ(wnd.AddPoint(0, 1.0, 1.0), 2) << "the sized curve starts with the point (0, 0)";
}

// With nothing recorded the largest X is the most negative number: the sliders must neither run
// off nor give the axis an endless range.
TEST_F(WindowFixture, SliderArithmeticWithNothingRecorded)
{
    wnd.PositionSlider()->SetPos(5000);
    wnd.OnHScroll();
    EXPECT_TRUE(std::isfinite(wnd.XTo()));
    EXPECT_TRUE(std::isfinite(wnd.XFrom()));
    EXPECT_LE(wnd.XFrom(), wnd.XTo());
    ASSERT_TRUE(wnd.Timers().IsArmed(CGraphicDisplayWnd::TIMER_REDRAW));
    wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_REDRAW);
    double fMin = 0, fMax = 0, fStep = 0;
    wnd.Graph()->GetXAxis(0).GetCurrentRange(fMin, fMax, fStep);
    EXPECT_TRUE(std::isfinite(fMin) && std::isfinite(fMax));

    wnd.IntervalSlider()->SetMinMax(0, 100);
    wnd.IntervalSlider()->SetRange(20, 50);
    wnd.OnIntervalChange();
    EXPECT_GE(wnd.SliderPos(), 0);
    EXPECT_LE(wnd.SliderPos(), CGraphicDisplayWnd::SLIDER_RANGE);

    wnd.SetXRange(10, 2);
    EXPECT_EQ(wnd.XFrom(), 2.0);
    EXPECT_EQ(wnd.XTo(), 10.0);
    EXPECT_EQ(wnd.SliderPos(), CGraphicDisplayWnd::SLIDER_RANGE) << "clamped, not overflowed";
}

TEST_F(WindowFixture, SlidersMoveTheWindowOverTheRecordedRange)
{
    Size();
    for (int i = 1; i <= 60; ++i)
        wnd.AddPoint(0, i, i * 0.5);

    // Position slider at half, no scroll width: the window ends at half the largest X.
    wnd.PositionSlider()->SetPos(5000);
    wnd.OnHScroll();
    EXPECT_DOUBLE_EQ(wnd.XTo(), 30.0);
    EXPECT_DOUBLE_EQ(wnd.XFrom(), 0.0) << "the smallest recorded X (the sizing's first point)";

    // Interval slider [20, 50]: the width becomes the scroll width, the position follows.
    wnd.IntervalSlider()->SetMinMax(0, 60);
    wnd.IntervalSlider()->SetRange(20, 50);
    wnd.OnIntervalChange();
    EXPECT_DOUBLE_EQ(wnd.ScrollWidth(), 30.0);
    EXPECT_EQ(wnd.SliderPos(), static_cast<int>(50.0 / 60.0 * 10000));
    wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_REDRAW);
    double fMin = 0, fMax = 0, fStep = 0;
    wnd.Graph()->GetXAxis(0).GetCurrentRange(fMin, fMax, fStep);
    EXPECT_DOUBLE_EQ(fMin, 20.0);
    EXPECT_DOUBLE_EQ(fMax, 50.0);
}

TEST_F(WindowFixture, ScrollModeEndsAtTheNewestXUnclamped)
{
    Size();
    for (int i = 1; i <= 10; ++i)
        wnd.AddPoint(0, i, 1.0);
    wnd.SetScrollWidth(60.0);
    EXPECT_EQ(wnd.RangeMode(), EXRangeMode::Scroll);
    EXPECT_DOUBLE_EQ(wnd.XFrom(), -50.0);
    EXPECT_DOUBLE_EQ(wnd.XTo(), 10.0);
}

TEST_F(WindowFixture, MenuShowsOnlyItemsWithText)
{
    EXPECT_FALSE(wnd.ContextMenuItems().empty());
    for (int nId : {4000, 60001, 60002, 60003, 60004, 60005, 60006, 60007, 60008, 60009, 60010, 60011, 60012})
        wnd.SetMenuText(static_cast<EDiagramCommand>(nId), QString());
    EXPECT_TRUE(wnd.ContextMenuItems().empty());
}

// ---- the diagram form --------------------------------------------------------------------------

TEST_F(FormFixture, AWindowShownForTheFirstTimePaintsOnceItsPictureIsReady)
{
    // The form as a window of its own: its picture is made when it is shown, and the painting
    // waits until the worker has made its memory ready, then the whole window is painted. Shown
    // again, the picture is there and nothing waits.
    Start(0.001);
    CXGraph& graph = *form.GraphWnd()->Graph();
    const int nBefore = graph.GetBaseRebuildCount();
    form.show();
    QWidget* pWindow = form.window();
    ASSERT_NE(pWindow->backingStore(), nullptr);
    EXPECT_EQ(pWindow->backingStore()->size(), pWindow->size());
    EXPECT_FALSE(pWindow->updatesEnabled()) << "the painting waits for the worker";
    QElapsedTimer clock;
    clock.start();
    while (!pWindow->updatesEnabled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(pWindow->updatesEnabled());
    clock.restart();
    while (graph.GetBaseRebuildCount() == nBefore && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GT(graph.GetBaseRebuildCount(), nBefore) << "the chart was painted once the window was";
    form.hide();
    form.show();
    EXPECT_TRUE(pWindow->updatesEnabled());
}

TEST_F(FormFixture, StartNeedsAFreshMappingAndRefusesWithoutEndingTheProgram)
{
    EXPECT_FALSE(form.StartGraph(true));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.p->Boxes()[0].strText, QStringLiteral("Error:\nGRAPH isn't ready to start."));
    EXPECT_FALSE(form.IsRecordingRunning());

    form.MapChannelsToCurves();
    EXPECT_TRUE(form.StartGraph(true));
    EXPECT_TRUE(form.IsRecordingRunning());
    EXPECT_FALSE(form.StartGraph(true)) << "each start consumes the mapping";
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(form.IsRecordingRunning()) << "the running recording goes on";
}

TEST_F(FormFixture, ChannelsMapToCurves)
{
    struct Case
    {
        const char* pszName;
        int iX;
        std::array<int, 6> aiY;       // measurands of Y1..Y6, all shown
        std::array<int, 6> aiAxis;    // expected curve of channels A..P2
        std::array<int, 5> aiChannel; // expected channel of Y axes 0..4
    };
    const Case aCases[] = {
        // Time on X: the channels also take the free axes in turn (the time mode does not read them).
        {"time", 1, {2, 3, -1, -1, -1, -1}, {2, 2, 2, 3, -1, -1}, {-1, -1, 0, 3, -1}},
        // X = channel B: A takes its own axis Y2; the others take free axes, each search starting
        // at the count of axes given so far, so two channels can share one.
        {"X is channel B", 3, {0, 2, 0, 0, 0, 0}, {1, -1, 0, 2, 2, 3}, {2, 0, 3, 5, -1}},
        {"X is P1", 6, {2, 3, 0, 0, 0, 0}, {0, 1, 2, 2, -1, 2}, {0, 1, 2, -1, -1}},
    };
    for (const Case& c : aCases)
    {
        host.settings.sAxis[0] = {c.iX, true};
        for (int j = 0; j < 6; ++j)
            host.settings.sAxis[static_cast<std::size_t>(j + 1)] = {c.aiY[static_cast<std::size_t>(j)], true};
        form.MapChannelsToCurves();
        EXPECT_TRUE(form.IsMapped()) << c.pszName;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(form.ChannelAxis(k), c.aiAxis[static_cast<std::size_t>(k)])
                << c.pszName << " channel " << k;
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(form.AxisChannel(j), c.aiChannel[static_cast<std::size_t>(j)])
                << c.pszName << " axis " << j;
    }
}

TEST_F(FormFixture, SamplesGoToTheirCurvesAndTimeAdvances)
{
    Start(0.5);
    CDataManager& store = *form.GraphWnd()->DataManager();
    // Channels A and B with Y1 showing B (selection 4): A goes to curve 1, B to curve 0.
    EXPECT_DOUBLE_EQ(Sample(1.0, 2.0, {1, 1, 0, 0, 0, 0}, 4), 0.0);
    EXPECT_EQ(store.GetCurveData(1)[0].fY, 1.0);
    EXPECT_EQ(store.GetCurveData(0)[0].fY, 2.0);
    EXPECT_DOUBLE_EQ(Sample(1.0, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(Sample(1.0, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(Sample(1.0, 2.0), 1.5) << "below 2 the time stays as it is";
    EXPECT_DOUBLE_EQ(Sample(1.0, 2.0), 2.00000001);
    // An absent channel is marked and adds no point.
    const int nBefore = store.getCount(1);
    Sample(1.23456, 7.0, {1, 0, 0, 0, 0, 0});
    EXPECT_EQ(form.LastSample(1), DIAGRAM_ABSENT_VALUE);
    EXPECT_EQ(form.LastSample(0), 1.235) << "rounded to the channel's decimals";
    EXPECT_EQ(store.getCount(1), nBefore);
}

// With several sensors each sensor's values go to the curve whose axis is titled with that sensor,
// also when the axes do not follow the sensors' order (settings kept from an earlier connection).
TEST_F(FormFixture, SensorsGoToTheCurveOfTheAxisNamingThem)
{
    struct Case
    {
        const char* pszName;
        std::array<int, 2> aiY;     // measurands of Y1, Y2
        std::array<int, 2> aiCurve; // expected curve of sensors 1 and 2
    };
    const Case aCases[] = {
        {"in order", {2, 3}, {0, 1}},
        {"Y1 names sensor 2, Y2 off", {3, 0}, {1, 0}},
        {"crossed", {3, 2}, {1, 0}},
    };
    host.nPorts = 2;
    for (const Case& c : aCases)
    {
        for (int j = 0; j < 2; ++j)
            host.settings.sAxis[static_cast<std::size_t>(j + 1)] = {c.aiY[static_cast<std::size_t>(j)], true};
        Start(0.5);
        CDataManager& store = *form.GraphWnd()->DataManager();
        form.AddSample({0.2, 0.4, 0, 0, 0, 0}, true, {1, 1, 0, 0, 0, 0}, 0, -1.0);
        EXPECT_EQ(form.GetChannelCaption(c.aiY[0], false).left(6),
                  c.aiY[0] == 3 ? QStringLiteral("Sens.2") : QStringLiteral("Sens.1"))
            << c.pszName;
        for (int k = 0; k < 2; ++k)
        {
            const int iCurve = c.aiCurve[static_cast<std::size_t>(k)];
            ASSERT_EQ(store.getCount(iCurve), 1) << c.pszName << " sensor " << k + 1;
            EXPECT_FLOAT_EQ(store.GetCurveData(iCurve)[0].fY, k == 0 ? 0.2F : 0.4F)
                << c.pszName << " sensor " << k + 1;
        }
    }
}

// Each point is rounded to the decimals of the channel it belongs to: those of the axis that shows
// it, and the channel's own when no axis shows it (a sensor measured with its axis off), never
// those of an axis that shows another sensor or nothing.
TEST_F(FormFixture, PointsKeepTheDecimalsOfTheirOwnSensor)
{
    struct Case
    {
        const char* pszName;
        std::array<int, 2> aiY;     // measurands of Y1, Y2
        std::array<int, 2> aiCurve; // expected curve of sensors 1 and 2
    };
    // The first case runs on a fresh form, whose Y2 never had a sensor's decimals.
    const Case aCases[] = {
        {"Y2 off", {2, 0}, {0, 1}},
        {"crossed", {3, 2}, {1, 0}},
        {"Y1 names sensor 2, Y2 off", {3, 0}, {1, 0}},
    };
    host.nPorts = 2;
    host.asRecord[0].m_iDecimals = 1;
    host.asRecord[1].m_iDecimals = 4;
    const std::array<float, 2> afExpected = {0.2F, 0.3457F};
    for (const Case& c : aCases)
    {
        for (int j = 0; j < 2; ++j)
            host.settings.sAxis[static_cast<std::size_t>(j + 1)] = {c.aiY[static_cast<std::size_t>(j)], true};
        Start(0.5);
        CDataManager& store = *form.GraphWnd()->DataManager();
        form.AddSample({0.2345, 0.34567, 0, 0, 0, 0}, true, {1, 1, 0, 0, 0, 0}, 0, -1.0);
        for (std::size_t k = 0; k < 2; ++k)
        {
            const int iCurve = c.aiCurve[k];
            ASSERT_EQ(store.getCount(iCurve), 1) << c.pszName << " sensor " << k + 1;
            EXPECT_FLOAT_EQ(store.GetCurveData(iCurve)[0].fY, afExpected[k])
                << c.pszName << " sensor " << k + 1;
        }
    }

    // Sensor 2 over sensor 1 on the X axis: drawn on Y1, Y2 off.
    host.settings.sAxis[0] = {AXIS_MEASURAND_CHANNEL_A, true};
    host.settings.sAxis[1] = {AXIS_MEASURAND_CHANNEL_A + 1, true};
    host.settings.sAxis[2] = {AXIS_MEASURAND_OFF, true};
    Start(0.5);
    form.AddSample({0.2345, 0.34567, 0, 0, 0, 0}, true, {1, 1, 0, 0, 0, 0}, 0, -1.0);
    CDataManager& store = *form.GraphWnd()->DataManager();
    ASSERT_EQ(store.getCount(0), 1);
    EXPECT_FLOAT_EQ(store.GetCurveData(0)[0].fX, 0.2F);
    EXPECT_FLOAT_EQ(store.GetCurveData(0)[0].fY, 0.3457F);
}

TEST_F(FormFixture, PointLimitStopsTakingSamples)
{
    Start(0.01);
    form.SetPointLimit(true, 100);
    for (int i = 0; i < 150; ++i)
        Sample(i, i);
    EXPECT_EQ(form.PointCount(0), 100);
    const double dLast = form.LastSample(0);
    Sample(12345.0, 1.0);
    EXPECT_EQ(form.LastSample(0), dLast) << "a sample past the limit changes nothing";
}

TEST_F(FormFixture, RefreshTimerFollowsTheRate)
{
    struct Case
    {
        double dInterval;
        int nFirst;
        int nAfterRefresh;
    };
    for (const Case& c : {Case{0.001, 450, 3600}, Case{1.2, 800, 800}, Case{0.6, 450, 450}})
    {
        Start(c.dInterval);
        EXPECT_EQ(form.Timers().IntervalOf(CAFormDiagram::TIMER_REFRESH), c.nFirst) << c.dInterval;
        form.Timers().Fire(CAFormDiagram::TIMER_REFRESH);
        EXPECT_EQ(form.Timers().IntervalOf(CAFormDiagram::TIMER_REFRESH), c.nAfterRefresh) << c.dInterval;
    }
    form.UpdateView(EViewRefresh::Final);
    EXPECT_FALSE(form.Timers().IsArmed(CAFormDiagram::TIMER_REFRESH))
        << "the final refresh leaves it stopped";

    host.bWaitingForTrigger = true;
    form.UpdateView(EViewRefresh::Timer);
    EXPECT_EQ(form.Timers().IntervalOf(CAFormDiagram::TIMER_REFRESH), 50) << "waiting for the trigger";
}

TEST_F(FormFixture, LongRecordingScrollsOverTheNewestMinuteOnlyAtShortDisplayPeriods)
{
    struct Case
    {
        double dInterval;
    };
    for (const Case& c : {Case{0.01}, Case{0.1}})
    {
        Start(c.dInterval);
        const int n = static_cast<int>(std::lround(70.0 / c.dInterval));
        for (int i = 0; i < n; ++i)
            Sample(i, i);
        const double dNewest = (n - 1) * c.dInterval;
        form.UpdateView(EViewRefresh::Timer);
        double fMin = 0, fMax = 0, fStep = 0;
        XAxis().GetCurrentRange(fMin, fMax, fStep);
        EXPECT_NEAR(fMax, dNewest, 1e-6) << c.dInterval;
        EXPECT_NEAR(fMin, c.dInterval < 0.05 ? dNewest - 60.0 : 0.0, 1e-6) << c.dInterval;
    }
}

TEST_F(FormFixture, CaptionsAndFormatsComeFromTheChannels)
{
    host.asRecord[1].m_iDecimals = 12;
    int nDecimals = -1;
    EXPECT_EQ(form.GetAxisFormat(3, nDecimals), QStringLiteral("%0.8f"));
    EXPECT_EQ(nDecimals, 8);
    EXPECT_EQ(form.GetChannelCaption(2, true), QStringLiteral("Kanal A\n[Nm]"));
    EXPECT_EQ(form.GetChannelCaption(1, false), QStringLiteral("Zeit [s]"));
    EXPECT_EQ(form.GetChannelCaption(9, false), QStringLiteral("n.a. [default]"));
    host.nPorts = 2;
    EXPECT_EQ(form.GetChannelCaption(6, false), QStringLiteral("P1 [Nm]"));
    EXPECT_EQ(form.GetChannelCaption(3, false), QStringLiteral("Sens.2 [Nm]"));
}

// Scrolling and the cursor switch the axes' own steps off; a new recording starts with them on,
// whether it clears the curves or not, so its time axis reads tidy steps.
TEST_F(FormFixture, ARecordingStartsWithTheAxesChoosingTheirSteps)
{
    Start(0.5);
    form.GraphWnd()->OnCommand(ID_DIAGRAM_PAN);
    EXPECT_FALSE(XAxis().m_bAutoStep);
    Start(0.5);
    EXPECT_TRUE(XAxis().m_bAutoStep);
    form.GraphWnd()->OnCommand(ID_DIAGRAM_CURSOR);
    EXPECT_FALSE(XAxis().m_bAutoStep);
    form.MapChannelsToCurves();
    ASSERT_TRUE(form.StartGraph(false));
    EXPECT_TRUE(XAxis().m_bAutoStep);
    EXPECT_TRUE(form.GraphWnd()->Graph()->GetYAxis(1).m_bAutoStep);
}

// A recording's start sets some thirty captions, formats and colours of the curves and axes: the
// shown diagram is painted once for them all, not once for each. The values that follow the start
// event wait for that painting.
TEST_F(FormFixture, ARecordingsStartPaintsTheShownDiagramOnce)
{
    struct CPaintCounter : QObject
    {
        int nPaints = 0;
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Paint)
                ++nPaints;
            return false;
        }
    } counter;
    Start(0.001);
    form.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.window()->updatesEnabled(); }))
        << "the window paints once the worker has made its picture ready";
    form.GraphWnd()->Graph()->installEventFilter(&counter);
    form.MapChannelsToCurves();
    ASSERT_TRUE(form.StartGraph(true));
    EXPECT_EQ(counter.nPaints, 1);
    form.GraphWnd()->Graph()->removeEventFilter(&counter);
}

// The axes write numbers with the decimal separator of the program's language.
TEST_F(FormFixture, AxisNumbersFollowTheLanguagesSeparator)
{
    const struct
    {
        int iLanguage;
        const char* pszText;
    } cases[] = {{1000, "0.5"}, {2000, "0,5"}, {0, "0,5"}};
    XAxis().SetCurrentRange(0.0, 2.0, 0.5);
    for (const auto& c : cases)
    {
        host.iLanguage = c.iLanguage;
        form.ApplyLanguageTexts();
        EXPECT_EQ(XAxis().FormatTickText(0.5, false), QString::fromLatin1(c.pszText)) << c.iLanguage;
    }
}

// A note belongs to the point of the curve it was made on: a new recording, which empties the
// curves, or curves sized anew take the notes made on them off the diagram; a recording that goes
// on with the curves keeps them. A note the user had selected, or was dragging, goes as well: the
// mouse moving and clicking in the plot afterwards finds no frame of it (the address sanitizer
// tells a frame used after its note went).
TEST_F(FormFixture, ANewRecordingTakesTheNotesOfTheOldCurvesOff)
{
    CXGraph& graph = *form.GraphWnd()->Graph();
    const auto notes = [&]
    {
        std::vector<CXGraphObject*> found;
        std::copy_if(graph.m_Objects.begin(), graph.m_Objects.end(), std::back_inserter(found),
                     [](const CXGraphObject* p) { return dynamic_cast<const CXGraphDataNotation*>(p); });
        return found;
    };
    const auto mouse = [&](QEvent::Type eType, const QPoint& pt, Qt::MouseButton eButton, Qt::MouseButtons buttons)
    {
        QMouseEvent event(eType, QPointF(pt), QPointF(graph.mapToGlobal(pt)), eButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&graph, &event);
        QCoreApplication::sendPostedEvents();
    };
    const auto click = [&](const QPoint& pt)
    {
        mouse(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
    };
    const bool abInUse[6] = {true, true, false, false, false, false};
    int nSize = 50000;
    const struct
    {
        const char* pszWhat;
        std::function<void()> next;
        std::size_t nNotesLeft;
    } cases[] = {
        {"going on with the curves",
         [&]
         {
             form.MapChannelsToCurves();
             EXPECT_TRUE(form.StartGraph(false));
         },
         2u},
        {"a new recording", [&] { Start(0.5); }, 0u},
        // Each time to another size: the curves of the size they have are not sized anew.
        {"curves sized anew", [&] { EXPECT_TRUE(form.ReallocateStorage(nSize += 1000, abInUse)); }, 0u},
    };
    enum class EHeld
    {
        Nothing,
        Selected,
        Dragged
    };
    for (const auto& c : cases)
        for (const EHeld eHeld : {EHeld::Nothing, EHeld::Selected, EHeld::Dragged})
        {
            SCOPED_TRACE(testing::Message() << c.pszWhat << ", note held " << static_cast<int>(eHeld));
            for (CXGraphObject* pLeft : notes())
                graph.DeleteObject(pLeft);
            Start(0.5);
            for (int i = 0; i < 10; ++i)
                Sample(0.1 * i, 1000.0 + i);
            form.UpdateView(EViewRefresh::Final);
            ASSERT_TRUE(graph.InsertDataNotation(0, 3));
            ASSERT_TRUE(graph.InsertDataNotation(1, 6));
            graph.PaintToSnapshot();
            ASSERT_EQ(notes().size(), 2u);
            const SRect rcNote = notes()[0]->m_rect;
            const QPoint ptNote((rcNote.left + rcNote.right) / 2, (rcNote.top + rcNote.bottom) / 2);
            if (eHeld != EHeld::Nothing)
            {
                // In cursor mode a click selects the note and puts its frame around it; a press
                // inside the frame starts to drag it.
                form.GraphWnd()->OnCommand(ID_DIAGRAM_CURSOR);
                click(ptNote);
                ASSERT_TRUE(notes()[0]->m_bSizing);
                if (eHeld == EHeld::Dragged)
                {
                    mouse(QEvent::MouseButtonPress, ptNote, Qt::LeftButton, Qt::LeftButton);
                    mouse(QEvent::MouseMove, ptNote + QPoint(3, 2), Qt::NoButton, Qt::LeftButton);
                }
            }
            c.next();
            EXPECT_EQ(notes().size(), c.nNotesLeft);
            // The mouse goes on where the note was, lets go, moves over the plot and clicks.
            mouse(QEvent::MouseMove, ptNote + QPoint(6, 4), Qt::NoButton,
                  eHeld == EHeld::Dragged ? Qt::LeftButton : Qt::NoButton);
            mouse(QEvent::MouseButtonRelease, ptNote + QPoint(6, 4), Qt::LeftButton, Qt::NoButton);
            for (const QPoint& pt : {ptNote, ptNote + QPoint(1, 1), QPoint(graph.width() / 2, graph.height() / 2)})
                mouse(QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
            click(ptNote);
            click(QPoint(graph.width() / 2, graph.height() / 2));
            graph.PaintToSnapshot();
        }
}

// A recording of channel A rising and channel B (one decimal) falling, so that the two curves
// meet only in the middle of the chart.
struct TipFixture : FormFixture
{
    void SetUp() override
    {
        FormFixture::SetUp();
        host.asRecord[1].m_iDecimals = 1;
        Start(0.5);
        for (int i = 0; i <= 20; ++i)
            Sample(0.1 * i, 1024.0 - 1.2 * i);
        form.UpdateView(EViewRefresh::Final);
        Graph().PaintToSnapshot();
    }
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }
    CXGraph& Graph() { return *form.GraphWnd()->Graph(); }
    // Where channel B's curve runs halfway between its i-th point and the next, whose value the tip
    // reads (the chart finds the first point past the mouse).
    QPoint OnCurveB(int i)
    {
        return QPoint(XAxis().ValueToPixelCoord(0.5 * i + 0.25),
                      Graph().GetYAxis(1).ValueToPixelCoord(1024.0 - 1.2 * (i + 0.5)));
    }
    void Move(const QPoint& pt)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(pt), QPointF(Graph().mapToGlobal(pt)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Graph(), &event);
        // The chart's reports reach the window after its own handler.
        QCoreApplication::sendPostedEvents();
    }
};

// The mouse resting on either curve brings the tip up for that curve: the chart reports "none"
// for the curves before the one under the mouse at every move.
TEST_F(TipFixture, TheTipComesForWhicheverCurveTheMouseRestsOn)
{
    CGraphicDisplayWnd& wnd = *form.GraphWnd();
    const struct
    {
        int nCurve;
        QPoint pt;
        const char* pszTitle;
    } cases[] = {
        {1, OnCurveB(4), "Kurve 2"},
        {0, QPoint(XAxis().ValueToPixelCoord(7.5), Graph().GetYAxis(0).ValueToPixelCoord(1.5)), "Kurve 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCurve);
        Move(c.pt + QPoint(-1, 0));
        Move(c.pt);
        ASSERT_TRUE(wnd.Timers().IsArmed(CGraphicDisplayWnd::TIMER_TIP_SHOW)) << "resting on the curve";
        wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_TIP_SHOW);
        ASSERT_TRUE(wnd.IsTipShown());
        EXPECT_TRUE(wnd.TipLabel()->m_strText.startsWith(QString::fromLatin1(c.pszTitle)))
            << wnd.TipLabel()->m_strText.toStdString();
        // Away from both curves: nothing more comes.
        Move(QPoint(XAxis().ValueToPixelCoord(9.5), Graph().GetYAxis(0).ValueToPixelCoord(1.0)));
        EXPECT_FALSE(wnd.Timers().IsArmed(CGraphicDisplayWnd::TIMER_TIP_SHOW));
        wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_TIP_HIDE);
    }
}

// The tip reads in the window's language, its numbers in the channel's decimals with the
// language's decimal sign, and it holds its whole text inside the plot, also where the mouse rests
// at the plot's lower right corner.
TEST_F(TipFixture, TheTipReadsInTheWindowsLanguageAndHoldsItsText)
{
    const struct
    {
        int iLanguage;
        const char* pszTitle;
        const char* pszTime;
        const char* pszValue;
    } cases[] = {
        {LANG_GERMAN, "Kurve 2", R"(^\d+,\d{3} Zeit \[s\]$)", "1018,0 Kanal B [Nm]"},
        {LANG_ENGLISH, "Curve 2", R"(^\d+\.\d{3} Time \[s\]$)", "1018.0 Channel B [Nm]"},
        {LANG_FRENCH, "Courbe 2", R"(^\d+,\d{3} Temps \[s\]$)", "1018,0 Canal B [Nm]"},
    };
    CGraphicDisplayWnd& wnd = *form.GraphWnd();
    CXGraph& graph = Graph();
    for (const auto& c : cases)
    {
        SetLanguageOffset(c.iLanguage);
        host.iLanguage = c.iLanguage;
        form.ApplyLanguageTexts();
        graph.PaintToSnapshot();
        const SRect rcPlot = graph.GetPlotRect();
        for (const QPoint& pt : {OnCurveB(4), QPoint(rcPlot.right - 2, rcPlot.bottom - 2)})
        {
            SCOPED_TRACE(testing::Message() << c.pszTitle << " at " << pt.x() << "," << pt.y());
            graph.m_ptMouse = pt;
            wnd.OnSerieHover(1);
            wnd.OnSerieHover(1);
            ASSERT_TRUE(wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_TIP_SHOW));
            const CXGraphLabel& tip = *wnd.TipLabel();
            QStringList lines = tip.m_strText.split(QLatin1Char('\n'));
            for (QString& line : lines)
                line.remove(QLatin1Char('\r'));
            ASSERT_EQ(lines.size(), 3) << tip.m_strText.toStdString();
            EXPECT_EQ(lines[0], QString::fromLatin1(c.pszTitle));
            EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pszTime)).match(lines[1]).hasMatch())
                << lines[1].toStdString();
            if (pt == OnCurveB(4))
            {
                EXPECT_EQ(lines[2], QString::fromLatin1(c.pszValue));
            }

            // Drawn as the window draws it, each line fits its rectangle in the fonts the tests
            // ship, and the rectangle lies inside the plot the chart clips its elements to.
            CCanvas canvas(graph.width(), graph.height());
            graph.DrawChart(&canvas.DC(), SRect{0, 0, graph.width(), graph.height()});
            const auto drawn = std::find_if(
                canvas.DC().m_aDrawn.begin(), canvas.DC().m_aDrawn.end(),
                [&](const SDrawn& d) { return d.eKind == SDrawn::Text && d.strText == tip.m_strText; });
            ASSERT_NE(drawn, canvas.DC().m_aDrawn.end());
            const QFontMetrics metrics(CDCEx::ToQFont(drawn->font));
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), drawn->rc.Width()) << line.toStdString();
            EXPECT_LE(metrics.height() * 3, drawn->rc.Height());
            EXPECT_GE(tip.m_rect.left, rcPlot.left);
            EXPECT_GE(tip.m_rect.top, rcPlot.top);
            EXPECT_LE(tip.m_rect.right, rcPlot.right);
            EXPECT_LE(tip.m_rect.bottom, rcPlot.bottom);
            wnd.Timers().Fire(CGraphicDisplayWnd::TIMER_TIP_HIDE);
        }
    }
}

// A rising load drawn by the real chart on the offscreen platform: the curve's pixels climb from
// left to right.
TEST_F(FormFixture, RisingCurveRendersRising)
{
    Start(0.01);
    for (int i = 0; i < 2000; ++i)
        Sample(i * 0.05, 0.0, {1, 0, 0, 0, 0, 0});
    form.UpdateView(EViewRefresh::Final);
    CXGraph& chart = *form.GraphWnd()->Graph();
    const QImage image = chart.PaintToSnapshot().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("TQ7_SAVE_PICTURES"))
        image.save(QStringLiteral("diagram_rising.png"));
    const SRect rcPlot = chart.GetPlotRect();
    const QColor curve = ToQColor(0xFF0000);
    auto topmostCurvePixel = [&](int x) -> int
    {
        for (int y = rcPlot.top; y < rcPlot.bottom; ++y)
            if (image.pixelColor(x, y) == curve)
                return y;
        return -1;
    };
    std::vector<std::pair<int, int>> aColumns;
    for (int x = rcPlot.left; x < rcPlot.right; ++x)
        if (const int y = topmostCurvePixel(x); y >= 0)
            aColumns.emplace_back(x, y);
    ASSERT_GT(aColumns.size(), static_cast<std::size_t>((rcPlot.right - rcPlot.left) / 2))
        << "the curve spans the plot";
    const std::size_t n = aColumns.size();
    EXPECT_GT(aColumns[n / 10].second, aColumns[n / 2].second);
    EXPECT_GT(aColumns[n / 2].second, aColumns[n * 9 / 10].second);
    EXPECT_GT(aColumns.front().second - aColumns.back().second, (rcPlot.bottom - rcPlot.top) / 2);
}

// A press grabs the bar only between the arrows' hit rectangles with one pixel free beside each:
// a 224 x 16 slider over 0..100 showing 20..60 has its arrows at 40 and 120 (12 pixels wide).
TEST(RangeSliderBar, PressRectangleLeavesAPixelBesideEachArrow)
{
    CRangeSlider slider;
    slider.resize(224, 16);
    slider.SetMinMax(0, 100);
    slider.SetRange(20, 60);
    const QRect rcBar = slider.BarPressRect();
    EXPECT_EQ(rcBar, QRect(QPoint(51, 0), QPoint(131, 15)))
        << "(51,0,132,16) with exclusive right and bottom";
}

} // namespace
