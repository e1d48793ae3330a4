// A search while a sensor is connected (a port came or went, the list's refresh) finds that sensor
// again: its views keep showing its values, and the measurement pages keep what the user chose on
// them that the sensor has not been told yet. A sensor newly connected brings what it keeps.

#include "MainFrameFakes.h"
#include "ProgramFixture.h"
#include "base/LangStrings.h"
#include "display/AFormChannelX.h"
#include "frame/MainFrame.h"
#include "frame/Tq7App.h"
#include "link/ComPortTimers.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "sensorpages/DlgSensorConnection.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

class SearchKeepsPageChoicesTest : public CProgramFixture
{
};

SSimSensorSettings SerialNumber(int32_t iSerial)
{
    SSimSensorSettings settings;
    settings.iSerialNumber = iSerial;
    return settings;
}

// The whole program against a sensor on one path, connected and shown on the measuring page, and a
// second path where another sensor may come.
struct SProgram
{
    QTemporaryDir folder;
    std::string strFirst = (folder.path() + QStringLiteral("/sensor0")).toStdString();
    std::string strSecond = (folder.path() + QStringLiteral("/sensor1")).toStdString();
    std::unique_ptr<CSensorSimulator> pFirst = std::make_unique<CSensorSimulator>(SerialNumber(123456));
    CSensorSimulator second{SerialNumber(654321)};
    std::unique_ptr<CScopedVariable> pPorts;
    CTq7App app;

    CMainFrame& Frame() { return *app.MainFrame(); }
    CDlgMeasureDiagram& Measure()
    {
        return *Frame().ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    }
    CDlgMeasureAdjust& Adjust()
    {
        return *Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    }
    CDlgSensorConnection& List()
    {
        return *Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    }
    QCheckBox& AutoRepeat() { return *Measure().findChild<QCheckBox*>(QStringLiteral("1341")); }
    QString ValueText(int iChannel)
    {
        auto* pView = Frame().ViewAs<CAFormChannelX>(iChannel);
        return pView != nullptr ? pView->Field(EChannelField::Value)->text() : QString();
    }
    bool Idle()
    {
        return Frame().IsSensorInitDone() && !Frame().IsBusyCursorShown() && !Frame().IsSearchUnderWay() &&
               !Frame().DeviceChangeState().bPortArrivalPending && Frame().COM_GetState() == ZM_STOP_MEASURE;
    }
    bool ReadyWithValues()
    {
        return Idle() && Frame().IsSensorReadyOnMainPort() && ValueText(0) != QStringLiteral("---") &&
               !ValueText(0).isEmpty();
    }
    bool Listed(int iStatusText)
    {
        const std::string strStatus = LoadLangString(iStatusText).toStdString();
        for (int r = 0; r < List().GetRowCount(); ++r)
            if (List().GetRowStatusText(r) == strStatus)
                return true;
        return false;
    }

    // Call through ASSERT_NO_FATAL_FAILURE.
    void StartConnected()
    {
        std::string strError;
        ASSERT_TRUE(pFirst->Start(&strError, strFirst)) << strError;
        pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", (strFirst + ";" + strSecond).c_str());
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Idle() && Frame().IsSensorReadyOnMainPort(); }, 60000))
            << "link state " << Frame().COM_GetState();
        ASSERT_TRUE(Frame().SwitchOperatingMode(138));
        ASSERT_TRUE(ProcessEventsUntil([&] { return ReadyWithValues(); }, 30000))
            << ValueText(0).toStdString();
    }
    // A sensor comes on a path, and the desktop reports it.
    void PlugIn(CSensorSimulator& rSensor, const std::string& strPath)
    {
        std::string strError;
        ASSERT_TRUE(rSensor.Start(&strError, strPath)) << strError;
        SDeviceEvent arrival;
        arrival.bArrival = true;
        arrival.strDeviceNode = strPath;
        CHandFedDeviceSource::Deliver(arrival);
    }
    void Unplug(CSensorSimulator& rSensor, const std::string& strPath)
    {
        rSensor.Stop();
        SDeviceEvent removal;
        removal.strDeviceNode = strPath;
        CHandFedDeviceSource::Deliver(removal);
    }
    // A search has run (it was seen under way) and found the first sensor ready again.
    bool SearchedAndReady(bool& bSearched)
    {
        bSearched = bSearched || Frame().IsSearchUnderWay();
        return bSearched && Idle() && Frame().IsSensorReadyOnMainPort();
    }
    // The second sensor is listed as available beside the connected first.
    void PlugInSecondAndWait()
    {
        ASSERT_NO_FATAL_FAILURE(PlugIn(second, strSecond));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return !second.Requests().empty() && ReadyWithValues() && Listed(5126) && Listed(5125); },
            60000))
            << "link state " << Frame().COM_GetState();
    }
    // The user ticks "Repeat the trigger automatically" and chooses a series start; neither has
    // been written to the sensor.
    void ChooseOnPages(bool bSeries)
    {
        if (!AutoRepeat().isChecked())
            AutoRepeat().click();
        if (!bSeries)
            return;
        SMeasureSettings& r = Adjust().Settings();
        r.iTrigStartSource = 8;
        r.bTrigStartBySeries = 1;
        r.iNumberOfSeries = 7;
    }
    ~SProgram()
    {
        if (CMainFrame* pFrame = app.MainFrame(); pFrame != nullptr && !pFrame->IsDestroyed())
        {
            pFrame->close();
            ProcessEventsUntil([&] { return pFrame->IsDestroyed(); }, 30000);
        }
        app.ExitInstance(0);
    }
};

enum class ESearch
{
    AfterRunDuringWhichAPortCame,
    AfterAnotherPortWent,
    Refresh,
    SameSensorPluggedBackIn,
    AnotherSensorOnThePath,
    AnotherRotorOnThePath, // the same stator with another rotor
};
struct SSearchCase
{
    const char* pszName;
    ESearch eSearch;
    bool bKept; // the choices on the pages are kept, else the sensor's are taken over
};
const SSearchCase kSearchCases[] = {
    {"AfterARunDuringWhichAPortCame", ESearch::AfterRunDuringWhichAPortCame, true},
    {"AfterAnotherPortWent", ESearch::AfterAnotherPortWent, true},
    {"RefreshOfTheConnectionList", ESearch::Refresh, true},
    {"TheSameSensorUnpluggedAndPluggedBackIn", ESearch::SameSensorPluggedBackIn, true},
    {"ASensorWithAnotherSerialNumberOnThePath", ESearch::AnotherSensorOnThePath, false},
    {"TheSameStatorWithAnotherRotorOnThePath", ESearch::AnotherRotorOnThePath, false},
};

class SearchKeepsPageChoicesCases : public CProgramFixture, public ::testing::WithParamInterface<SSearchCase>
{
};

// Searches that find the connected sensor again keep what the user chose on the pages; one that
// connects a sensor with another serial number, of its stator or of its rotor, takes what that
// sensor keeps, and the tare of the one before ends.
TEST_P(SearchKeepsPageChoicesCases, ASearchKeepsThePageChoicesOfTheSensorItFindsAgain)
{
    const SSearchCase& c = GetParam();
    SProgram program;
    ASSERT_NO_FATAL_FAILURE(program.StartConnected());
    CMainFrame& frame = program.Frame();
    // Beside a second sensor listed as available (as a port that came leaves it).
    if (c.eSearch == ESearch::AfterAnotherPortWent || c.eSearch == ESearch::Refresh)
    {
        ASSERT_NO_FATAL_FAILURE(program.PlugInSecondAndWait());
    }
    // A run with a series start is started by the Trigger button: that case runs a plain one.
    const bool bSeries = c.eSearch != ESearch::AfterRunDuringWhichAPortCame;
    program.ChooseOnPages(bSeries);
    ASSERT_TRUE(program.AutoRepeat().isChecked());
    bool bSearched = false;

    switch (c.eSearch)
    {
    case ESearch::AfterRunDuringWhichAPortCame:
    {
        program.Measure().Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return program.Measure().RunState().bMeasuring != 0; }, 30000));
        ASSERT_NO_FATAL_FAILURE(program.PlugIn(program.second, program.strSecond));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return program.List().IsListRefreshPending() || frame.DeviceChangeState().nCalls >= 2; },
            30000));
        program.Measure().Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return program.SearchedAndReady(bSearched) && !program.second.Requests().empty(); }, 60000))
            << "link state " << frame.COM_GetState();
        break;
    }
    case ESearch::AfterAnotherPortWent:
        program.Unplug(program.second, program.strSecond);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return program.SearchedAndReady(bSearched) && !program.Listed(5126); }, 60000))
            << "link state " << frame.COM_GetState();
        break;
    case ESearch::Refresh:
        program.List().RefreshPortList();
        ASSERT_TRUE(ProcessEventsUntil([&] { return program.SearchedAndReady(bSearched); }, 60000))
            << "link state " << frame.COM_GetState();
        break;
    case ESearch::SameSensorPluggedBackIn:
    case ESearch::AnotherSensorOnThePath:
    case ESearch::AnotherRotorOnThePath:
    {
        // Channel A is tared.
        if (frame.ChannelSettings()[CHANNEL_A].m_bNoTare != 0)
            frame.ChannelViewTable().View(CHANNEL_A)->TareButton()->click();
        ASSERT_EQ(frame.ChannelSettings()[CHANNEL_A].m_bNoTare, 0);
        program.Unplug(*program.pFirst, program.strFirst);
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return program.Idle() && !frame.IsSensorReadyOnMainPort(); }, 60000));
        // The same sensor, or another: another serial number, or the same stator with another rotor.
        SSimSensorSettings other = SerialNumber(c.eSearch == ESearch::SameSensorPluggedBackIn ? 123456 : 777777);
        if (c.eSearch == ESearch::AnotherRotorOnThePath)
        {
            other.iSerialNumber = 123456;
            other.iRotorSerialNumber = 111111;
        }
        program.pFirst = std::make_unique<CSensorSimulator>(other);
        ASSERT_NO_FATAL_FAILURE(program.PlugIn(*program.pFirst, program.strFirst));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return !program.pFirst->Requests().empty() && program.ReadyWithValues(); }, 60000))
            << "link state " << frame.COM_GetState();
        if (c.eSearch == ESearch::SameSensorPluggedBackIn)
        {
            EXPECT_EQ(frame.ChannelSettings()[CHANNEL_A].m_bNoTare, 0) << "the same sensor keeps its tare";
            break;
        }
        EXPECT_EQ(frame.ChannelSettings()[CHANNEL_A].m_bNoTare, 1) << "the tare of the sensor before ends";
        EXPECT_EQ(frame.ChannelValues().m_adTare[0], 0.0);
        EXPECT_EQ(frame.ChannelViewTable().View(CHANNEL_A)->TareButton()->text(), LoadLangString(5087))
            << "the button offers to tare";
        break;
    }
    }
    // The settings page's refresh after the sensor was read has run.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !frame.FrameTimers().IsArmed(TMR_MF_SENSOR_READY) &&
                   !frame.PageTimers(TIMER_WND_MEASURE_ADJUST).IsArmed(TMR_MA_REFRESH) && program.Idle();
        },
        30000));
    const SMeasureSettings& r = program.Adjust().Settings();
    EXPECT_EQ(program.AutoRepeat().isChecked(), c.bKept);
    if (bSeries)
    {
        EXPECT_EQ(r.iTrigStartSource == 8 && r.iNumberOfSeries == 7, c.bKept)
            << "start source " << r.iTrigStartSource << ", series " << r.iNumberOfSeries;
    }
}

INSTANTIATE_TEST_SUITE_P(Searches, SearchKeepsPageChoicesCases, ::testing::ValuesIn(kSearchCases),
                         [](const ::testing::TestParamInfo<SSearchCase>& info)
                         { return info.param.pszName; });

// A second sensor listed beside the connected one goes: the connected sensor stays connected, and
// its views go on showing its values rather than "---".
TEST_F(SearchKeepsPageChoicesTest, AnotherPortGoingLeavesTheConnectedSensorsViewsShowingItsValues)
{
    SProgram program;
    ASSERT_NO_FATAL_FAILURE(program.StartConnected());
    ASSERT_NO_FATAL_FAILURE(program.PlugInSecondAndWait());
    int nNoValue = 0;
    bool bSearched = false;
    program.Unplug(program.second, program.strSecond);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            if (program.ValueText(0) == QStringLiteral("---") ||
                program.ValueText(1) == QStringLiteral("---"))
                ++nNoValue;
            return program.SearchedAndReady(bSearched) && !program.Listed(5126);
        },
        60000))
        << "link state " << program.Frame().COM_GetState();
    EXPECT_EQ(nNoValue, 0) << "the views showed no value";
    EXPECT_NE(program.ValueText(0), QStringLiteral("---"));
    EXPECT_NE(program.ValueText(1), QStringLiteral("---"));
}

} // namespace
