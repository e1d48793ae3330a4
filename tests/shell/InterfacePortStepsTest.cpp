// The main window's steps on the ports of a multi-sensor interface, each taken the way the running
// program takes it: the activation after the start-up search, "Refresh" in the connection list, a
// port gone while "only previously available" is ticked, the ports that box leaves out before and
// after a device change, and a port of the interface removed while its sensors are active.

#include "frame/MainFrame.h"

#include "InterfaceProgramFixture.h"
#include "base/LangStrings.h"
#include "frame/Tq7App.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/WindowTimers.h"
#include "ports/DeviceEventSource.h"
#include "protocol/LinkTypes.h"
#include "sensorpages/DlgSensorConnection.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimHub.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

class InterfacePortStepsTest : public CInterfaceProgramFixture
{
protected:
    void TearDown() override
    {
        CInterfaceProgramFixture::TearDown();
        StopLoneSensors();
    }

    // The interface (nUnits sub-units reporting indices 1, 2, ...; none for 0) and lone sensors,
    // listed after its ports, then nLater ports listed with no sensor yet (LonePath(aLone.size())
    // and on), then the program.
    void StartProgram(int nUnits, const std::vector<SSimSensorSettings>& aLone, std::size_t nLater = 0)
    {
        ASSERT_NO_FATAL_FAILURE(StartSensors(nUnits, aLone, nLater));
        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    }
    // The same without the program.
    void StartSensors(int nUnits, const std::vector<SSimSensorSettings>& aLone, std::size_t nLater)
    {
        std::string strPorts;
        if (nUnits > 0)
        {
            SSimHubSettings settings;
            settings.nUnits = nUnits;
            settings.recordPeriod = std::chrono::milliseconds(1);
            m_pHub = std::make_unique<CSimHub>(settings);
            std::string strError;
            ASSERT_TRUE(m_pHub->Start(&strError)) << strError;
            for (int u = 0; u < nUnits; ++u)
                strPorts += m_pHub->PortPath(u) + "=Tervik USB sensor interface port;";
        }
        for (std::size_t i = 0; i < aLone.size(); ++i)
        {
            auto pSim = std::make_unique<CSensorSimulator>(aLone[i]);
            const std::string strLink = LonePath(i);
            std::string strError;
            ASSERT_TRUE(pSim->Start(&strError, strLink)) << strError;
            strPorts += strLink + "=Tervik USB sensor interface port;";
            m_apLone.push_back(std::move(pSim));
        }
        for (std::size_t i = 0; i < nLater; ++i)
            strPorts += LonePath(aLone.size() + i) + "=Tervik USB sensor interface port;";
        m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", strPorts.c_str());
    }

    void StopLoneSensors()
    {
        for (auto& pSim : m_apLone)
            pSim->Stop();
        m_apLone.clear();
    }

    std::string LonePath(std::size_t i) const
    {
        return m_links.filePath(QStringLiteral("lone%1").arg(i)).toStdString();
    }

    // The program against an interface of nUnits sub-units, which it has activated.
    void StartActiveInterface(int nUnits)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(nUnits, {}));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return Frame().LinkView().m_nCountActivePorts == nUnits && Resting(); }, 60000))
            << Rows();
    }
    // How many requests each sub-unit has had so far.
    std::vector<std::size_t> HubRequests(int nUnits)
    {
        std::vector<std::size_t> anRequests;
        for (int u = 0; u < nUnits; ++u)
            anRequests.push_back(Hub().Requests(u).size());
        return anRequests;
    }

    // The link rests: idle, no activation step to come, no busy cursor.
    bool Resting() const
    {
        CMainFrame& frame = Frame();
        return frame.COM_GetState() == ZM_STOP_MEASURE &&
               !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) && !frame.IsBusyCursorShown();
    }
    int RowsInState(int iState) const
    {
        int n = 0;
        for (const SPortRecord& rRecord : Frame().LinkView().m_aPortAkt)
            n += rRecord.m_iState == iState && !rRecord.m_strName.empty() ? 1 : 0;
        return n;
    }
    std::string Rows() const
    {
        std::string strRows;
        for (const SPortRecord& rRecord : Frame().LinkView().m_aPortAkt)
            if (!rRecord.m_strName.empty())
                strRows += "\n" + rRecord.m_strName + " state " + std::to_string(rRecord.m_iState);
        return strRows + "\nboxes " + BoxTexts();
    }

    CDlgSensorConnection* ShowConnectionList()
    {
        CMainFrame& frame = Frame();
        auto* pPage = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
        if (pPage == nullptr ||
            !ProcessEventsUntil(
                [&] { return pPage->isVisible() || frame.SwitchOperatingMode(CDlgSensorConnection::IDD); },
                10000))
            return nullptr;
        return pPage;
    }
    static QAbstractButton* Control(CDlgSensorConnection& page, int iId)
    {
        return page.findChild<QAbstractButton*>(QStringLiteral("Control%1").arg(iId));
    }

    QTemporaryDir m_links;
    std::vector<std::unique_ptr<CSensorSimulator>> m_apLone;
};

// After the start-up search the window activates the interface: its rows the list shows active are
// opened, and, with no row picked by the user, its rows it shows available too; a lone sensor's row
// is not one of them.
struct SActivationCase
{
    const char* pszName;
    int nLoneSensors; // listed after the interface's two ports
    int nActive;
};

class StartUpActivationTest : public InterfacePortStepsTest,
                              public ::testing::WithParamInterface<SActivationCase>
{
};

TEST_P(StartUpActivationTest, OpensTheRowsTheListShowsActiveOrAvailable)
{
    const SActivationCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartProgram(2, std::vector<SSimSensorSettings>(static_cast<std::size_t>(c.nLoneSensors))));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return Frame().LinkView().m_nCountActivePorts == c.nActive && Resting(); }, 60000))
        << "active ports " << Frame().LinkView().m_nCountActivePorts << Rows();
    EXPECT_EQ(RowsInState(PORT_REC_CONNECTED), c.nActive) << Rows();
}

INSTANTIATE_TEST_SUITE_P(Rows, StartUpActivationTest,
                         ::testing::Values(SActivationCase{"InterfaceAloneRowsActive", 0, 2},
                                           SActivationCase{"BesideALoneSensorOnlyItsOwnRows", 1, 2}),
                         [](const ::testing::TestParamInfo<SActivationCase>& info)
                         { return info.param.pszName; });

// "Refresh" on an active interface closes its further ports and searches again; the interface is
// activated anew with as many ports as it has, and its sub-units follow the first as slaves.
class RefreshInterfaceTest : public InterfacePortStepsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RefreshInterfaceTest, ActivatesTheInterfaceAnewWithAllItsPorts)
{
    const int nUnits = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartActiveInterface(nUnits));
    CMainFrame& frame = Frame();
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    const std::vector<std::size_t> anRequests = HubRequests(nUnits);

    Control(*pPage, CDlgSensorConnection::IDC_REFRESH)->click();
    // Its ports are closed: until the search has activated them again, none counts as active.
    EXPECT_EQ(frame.LinkView().m_nCountActivePorts, 0);
    // Every sub-unit is probed again, and the interface is active again.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            for (int u = 0; u < nUnits; ++u)
                if (Hub().Requests(u).size() <= anRequests[static_cast<std::size_t>(u)])
                    return false;
            return frame.LinkView().m_nCountActivePorts == nUnits &&
                   RowsInState(PORT_REC_CONNECTED) == nUnits && Resting();
        },
        60000))
        << "active ports " << frame.LinkView().m_nCountActivePorts << Rows();
    auto* pMeasure = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pMeasure, nullptr);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pMeasure->isVisible(); }, 10000));
    EXPECT_TRUE(WaitForSlaves(*pMeasure, nUnits - 1))
        << "slave acknowledgements " << frame.LinkView().m_nSlaveAckCount << Rows();
}

INSTANTIATE_TEST_SUITE_P(Units, RefreshInterfaceTest, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "SubUnits"; });

// With "only previously available" ticked, a port gone since the last search: when the window is
// told of it, the search the device change starts lists the ports there are, and a refresh after it
// lists no more; when only the port list dropped it (the window's own watch told it nothing), the
// refresh keeps the port's own row in the state the last search gave it.
struct SGoneCase
{
    const char* pszName;
    uint8_t byStatorRev; // of the sensor whose port goes: 6 compatible, 5 not
    int iState;
    bool bWindowTold;
};

class PortGoneSinceLastSearchTest : public InterfacePortStepsTest,
                                    public ::testing::WithParamInterface<SGoneCase>
{
};

TEST_P(PortGoneSinceLastSearchTest, KeepsItsOwnRowOnlyWhenNoDeviceChangeListedThePortsAnew)
{
    const SGoneCase& c = GetParam();
    SSimSensorSettings stays;
    SSimSensorSettings gone;
    gone.byStatorRev = c.byStatorRev;
    // The sensor that stays is listed first and connected; the other is listed after it.
    ASSERT_NO_FATAL_FAILURE(StartProgram(0, {stays, gone}));
    CMainFrame& frame = Frame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                   frame.LinkView().m_aPortAkt[1].m_iState == c.iState && frame.IsSensorInitDone() &&
                   Resting();
        },
        60000))
        << Rows();
    const std::string strGone = frame.LinkView().m_aPortAkt[1].m_strName;
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    Control(*pPage, CDlgSensorConnection::IDC_ONLY_PREVIOUS)->click();
    // The sensor's port goes. Told, the window takes the removal first; the port managers' own
    // report comes only after the search (their threads can be that late), so the list offers the
    // port no more because the window has dropped it. Untold, only the port list drops it.
    m_apLone[1]->Stop();
    ASSERT_FALSE(std::filesystem::exists(LonePath(1)));
    SDeviceEvent removal;
    removal.strDeviceNode = LonePath(1);
    const IDeviceEventSource* pWindowSource = frame.DeviceEventSource();
    ASSERT_NE(pWindowSource, nullptr);
    if (c.bWindowTold)
    {
        const auto nCalls = frame.DeviceChangeState().nCalls;
        CHandFedDeviceSource::DeliverOnlyTo(pWindowSource, removal);
        // The window has taken the removal and its search has ended before the list is refreshed.
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return frame.DeviceChangeState().nCalls > nCalls &&
                       !frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED) && !frame.IsSearchUnderWay() &&
                       frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                       frame.IsSensorInitDone() && Resting();
            },
            60000))
            << Rows();
    }
    else
        MarkPortPresent(removal.GetName(), false);
    const std::size_t nRequests = m_apLone[0]->Requests().size();

    Control(*pPage, CDlgSensorConnection::IDC_REFRESH)->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_apLone[0]->Requests().size() > nRequests &&
                   frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                   frame.IsSensorInitDone() && Resting();
        },
        60000))
        << Rows();
    if (c.bWindowTold)
        CHandFedDeviceSource::DeliverToAllBut(pWindowSource, removal);
    if (c.bWindowTold)
    {
        EXPECT_EQ(pPage->GetRowCount(), 1) << Rows();
        EXPECT_TRUE(frame.LinkView().m_aPortAkt[1].m_strName.empty()) << Rows();
        return;
    }
    EXPECT_EQ(pPage->GetRowCount(), 2);
    EXPECT_EQ(frame.LinkView().m_aPortAkt[1].m_strName, strGone);
    EXPECT_EQ(frame.LinkView().m_aPortAkt[1].m_iState, c.iState) << Rows();
}

INSTANTIATE_TEST_SUITE_P(States, PortGoneSinceLastSearchTest,
                         ::testing::Values(SGoneCase{"ToldCompatible", 6, PORT_REC_COMPATIBLE, true},
                                           SGoneCase{"ToldNotSupported", 5, PORT_REC_NOT_COMPATIBLE, true},
                                           SGoneCase{"UntoldCompatible", 6, PORT_REC_COMPATIBLE, false},
                                           SGoneCase{"UntoldNotSupported", 5, PORT_REC_NOT_COMPATIBLE, false}),
                         [](const ::testing::TestParamInfo<SGoneCase>& info) { return info.param.pszName; });

// With "only previously available" ticked a search leaves out the ports that were neither available
// nor active after the search before it; the search a device change starts tests every port, and
// the searches after it follow the box again. Three sensors: one connected, one that does not
// answer ("not available"), and one plugged in later on a watched path (the device change).
enum class EFilterStep
{
    ClickBoxAndRefresh,
    PlugInSensor,
    Refresh,
};

struct SFilterStep
{
    const char* pszName;
    EFilterStep eStep;
    bool bBoxTicked;
    std::array<bool, 3> abProbed; // connected, silent, plugged in later
};

TEST_F(InterfacePortStepsTest, OnlyPreviouslyAvailableHoldsAgainAfterTheSearchOfADeviceChange)
{
    SSimSensorSettings connected;
    SSimSensorSettings silent;
    silent.iSerialNumber = 222222;
    SSimSensorSettings later;
    later.iSerialNumber = 333333;
    ASSERT_NO_FATAL_FAILURE(StartSensors(0, {connected, silent}, 1));
    m_apLone[1]->Stall();
    m_pApp = std::make_unique<CTq7App>();
    ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    CMainFrame& frame = Frame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                   frame.LinkView().m_aPortAkt[1].m_iState == PORT_REC_NO_ANSWER &&
                   frame.IsSensorInitDone() && !frame.IsSearchUnderWay() && Resting();
        },
        60000))
        << Rows();
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    QAbstractButton* pBox = Control(*pPage, CDlgSensorConnection::IDC_ONLY_PREVIOUS);
    QAbstractButton* pRefresh = Control(*pPage, CDlgSensorConnection::IDC_REFRESH);
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pRefresh, nullptr);
    const auto requests = [&](std::size_t i) { return m_apLone[i]->Requests().size(); };

    const SFilterStep aSteps[] = {
        {"box ticked before any device change", EFilterStep::ClickBoxAndRefresh, true, {true, false, false}},
        {"the search a device change starts", EFilterStep::PlugInSensor, true, {true, true, true}},
        {"a refresh after that search", EFilterStep::Refresh, true, {true, false, true}},
        {"the box clicked off", EFilterStep::ClickBoxAndRefresh, false, {true, true, true}},
        {"the box clicked on again", EFilterStep::ClickBoxAndRefresh, true, {true, false, true}},
    };
    for (const SFilterStep& step : aSteps)
    {
        SCOPED_TRACE(step.pszName);
        std::array<std::size_t, 3> anBefore{requests(0), requests(1), 0};
        if (m_apLone.size() > 2)
            anBefore[2] = requests(2);
        switch (step.eStep)
        {
        case EFilterStep::ClickBoxAndRefresh:
            pBox->click();
            pRefresh->click();
            break;
        case EFilterStep::PlugInSensor:
        {
            auto pSim = std::make_unique<CSensorSimulator>(later);
            std::string strError;
            ASSERT_TRUE(pSim->Start(&strError, LonePath(2))) << strError;
            m_apLone.push_back(std::move(pSim));
            SDeviceEvent arrival;
            arrival.bArrival = true;
            arrival.strDeviceNode = LonePath(2);
            CHandFedDeviceSource::Deliver(arrival);
            break;
        }
        case EFilterStep::Refresh:
            pRefresh->click();
            break;
        }
        ASSERT_EQ(pBox->isChecked(), step.bBoxTicked);
        // The search has ended: the sensor plugged in later (the connected one before it came) has
        // been tested, the list takes the next refresh and the sensor is ready again.
        const std::size_t iWitness = m_apLone.size() > 2 ? 2 : 0;
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return requests(iWitness) > anBefore[iWitness] && pRefresh->isEnabled() &&
                       frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                       frame.IsSensorInitDone() && !frame.IsSearchUnderWay() && Resting();
            },
            60000))
            << Rows();
        std::array<bool, 3> abProbed{};
        for (std::size_t i = 0; i < m_apLone.size(); ++i)
            abProbed[i] = requests(i) > anBefore[i];
        EXPECT_EQ(abProbed, step.abProbed) << Rows();
    }
}

// The connection list, with "only previously available" ticked, as ports go and come: each step
// leaves the rows of the ports named and the first sensor connected. Four paths: the connected
// sensor, two more sensors, and a path where a sensor is plugged in later.
enum class EListStep
{
    TellRemoval,         // the sensor on the path stops and the desktop reports it
    Refresh,             // "Refresh"
    PlugInDuringRefresh, // "Refresh", and as its search ends a sensor comes on the path; the
                         // search the change starts tests it
    RemoveUntold,        // the sensor stops; only the port list drops it, the window is told nothing
    PickKeptRow,         // a double click on the row of the path's port
    RefreshWithBoxOff,   // the box unticked, "Refresh", the box ticked again
};

struct SListStep
{
    const char* pszName;
    EListStep eStep;
    std::size_t iPath;
    std::vector<std::size_t> aiRows; // the paths the list shows, in its order
};

TEST_F(InterfacePortStepsTest, TheListShowsThePortsThereAreAndKeepsAGonePortsOwnRowOnly)
{
    SSimSensorSettings connected;
    SSimSensorSettings second;
    second.iSerialNumber = 222222;
    SSimSensorSettings third;
    third.iSerialNumber = 333333;
    ASSERT_NO_FATAL_FAILURE(StartSensors(0, {connected, second, third}, 1));
    m_pApp = std::make_unique<CTq7App>();
    ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    CMainFrame& frame = Frame();
    const auto sensorConnected = [&]
    {
        return frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED && frame.IsSensorInitDone() &&
               !frame.IsSearchUnderWay() && Resting();
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return sensorConnected() && RowsInState(PORT_REC_COMPATIBLE) == 2; },
                                   60000))
        << Rows();
    // The ports' names as the list has them, by path; the later path's once its sensor has come.
    std::vector<std::string> astrName;
    for (std::size_t i = 0; i < 3; ++i)
        astrName.push_back(frame.LinkView().m_aPortAkt[i].m_strName);
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    QAbstractButton* pBox = Control(*pPage, CDlgSensorConnection::IDC_ONLY_PREVIOUS);
    QAbstractButton* pRefresh = Control(*pPage, CDlgSensorConnection::IDC_REFRESH);
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pRefresh, nullptr);
    pBox->click();
    pRefresh->click();
    const auto searchedAgain = [&](std::size_t nRequests)
    { return m_apLone[0]->Requests().size() > nRequests && pRefresh->isEnabled() && sensorConnected(); };
    std::size_t nRequests = m_apLone[0]->Requests().size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return searchedAgain(nRequests); }, 60000)) << Rows();

    const SListStep aSteps[] = {
        {"a device change during a refresh's search", EListStep::PlugInDuringRefresh, 3, {0, 1, 2, 3}},
        {"the middle port gone", EListStep::TellRemoval, 1, {0, 2, 3}},
        {"a further refresh", EListStep::Refresh, 0, {0, 2, 3}},
        {"a port gone that no device change told of", EListStep::RemoveUntold, 2, {0, 3, 2}},
        {"a further refresh keeps that row once", EListStep::Refresh, 0, {0, 3, 2}},
        {"a pick of the kept row", EListStep::PickKeptRow, 2, {0, 3, 2}},
        {"the box off", EListStep::RefreshWithBoxOff, 0, {0, 3}},
        {"the last port gone", EListStep::TellRemoval, 3, {0}},
    };
    for (const SListStep& step : aSteps)
    {
        SCOPED_TRACE(step.pszName);
        nRequests = m_apLone[0]->Requests().size();
        bool bSearches = true;
        SDeviceEvent event;
        event.strDeviceNode = LonePath(step.iPath);
        switch (step.eStep)
        {
        case EListStep::TellRemoval:
            m_apLone[step.iPath]->Stop();
            CHandFedDeviceSource::Deliver(event);
            break;
        case EListStep::Refresh:
            pRefresh->click();
            break;
        case EListStep::PlugInDuringRefresh:
        {
            pRefresh->click();
            // The refresh's search is about to end: the device change comes now.
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    return frame.FrameTimers().IsArmed(TMR_MF_SEARCH_DONE) ||
                           frame.FrameTimers().IsArmed(TMR_MF_CONNECT);
                },
                60000))
                << Rows();
            auto pSim = std::make_unique<CSensorSimulator>(SSimSensorSettings{});
            std::string strError;
            ASSERT_TRUE(pSim->Start(&strError, LonePath(3))) << strError;
            m_apLone.push_back(std::move(pSim));
            event.bArrival = true;
            CHandFedDeviceSource::Deliver(event);
            // The refresh's search ends; the device nodes settle. The search the change starts
            // after it tests every port: its sensor is found, without a further refresh.
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    return searchedAgain(nRequests) && !frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED) &&
                           frame.DeviceChangeState().nNodesChanged == 0;
                },
                60000))
                << Rows();
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return !m_apLone[3]->Requests().empty() && RowsInState(PORT_REC_COMPATIBLE) == 3; },
                60000))
                << Rows();
            break;
        }
        case EListStep::RemoveUntold:
            m_apLone[step.iPath]->Stop();
            MarkPortPresent(event.GetName(), false);
            pRefresh->click();
            break;
        case EListStep::PickKeptRow:
        {
            bSearches = false;
            const int iRow = static_cast<int>(
                std::find(step.aiRows.begin(), step.aiRows.end(), step.iPath) - step.aiRows.begin());
            emit pPage->List().cellDoubleClicked(iRow, 0);
            // The user learns that the port is not there.
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                { return BoxTexts().find(LoadLangString(5993).toStdString()) != std::string::npos; },
                10000))
                << BoxTexts();
            break;
        }
        case EListStep::RefreshWithBoxOff:
            pBox->click();
            pRefresh->click();
            break;
        }
        // The later path's port: the one name the list did not have before.
        for (const SPortRecord& rRecord : frame.LinkView().m_aPortAkt)
            if (astrName.size() < 4 && !rRecord.m_strName.empty() &&
                std::find(astrName.begin(), astrName.end(), rRecord.m_strName) == astrName.end())
                astrName.push_back(rRecord.m_strName);
        if (bSearches)
        {
            ASSERT_TRUE(ProcessEventsUntil([&] { return searchedAgain(nRequests); }, 60000)) << Rows();
        }
        if (step.eStep == EListStep::RefreshWithBoxOff)
            pBox->click();
        ASSERT_TRUE(pBox->isChecked());
        std::vector<std::string> astrRows;
        for (const SPortRecord& rRecord : frame.LinkView().m_aPortAkt)
            if (!rRecord.m_strName.empty())
                astrRows.push_back(rRecord.m_strName);
        std::vector<std::string> astrExpected;
        for (std::size_t iPath : step.aiRows)
            astrExpected.push_back(astrName[iPath]);
        EXPECT_EQ(astrRows, astrExpected) << Rows();
        EXPECT_EQ(pPage->GetRowCount(), static_cast<int>(astrExpected.size()));
        // The first sensor is connected throughout, and no other row reads active.
        EXPECT_TRUE(sensorConnected()) << Rows();
        EXPECT_EQ(RowsInState(PORT_REC_CONNECTED), 1) << Rows();
        EXPECT_EQ(pPage->FindActiveRow(), 0);
        EXPECT_TRUE(frame.COM_IsMainPortOpen());
    }
}

// The connected sensor unplugged (its port's hang-up tells the window), and "only previously
// available" ticked while the search the removal starts still waits: that search keeps the gone
// port's own row after the port listed now, "available" (nothing is connected on it any more) with
// its own sensor's serial number, and no more than one row reads "active". Once the sensor is back,
// a refresh lists its port again: a double click on its row connects it, and no message says the
// port is gone.
TEST_F(InterfacePortStepsTest, TheRowKeptForThePortThatWasActiveIsItsOwnAvailableRowUntilThePortIsBack)
{
    SSimSensorSettings first;
    SSimSensorSettings second;
    second.iSerialNumber = 222222;
    ASSERT_NO_FATAL_FAILURE(StartProgram(0, {first, second}));
    CMainFrame& frame = Frame();
    const auto settled = [&] { return frame.IsSensorInitDone() && !frame.IsSearchUnderWay() && Resting(); };
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                   frame.LinkView().m_aPortAkt[1].m_iState == PORT_REC_COMPATIBLE && settled();
        },
        60000))
        << Rows();
    const std::string strFirst = frame.LinkView().m_aPortAkt[0].m_strName;
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    QAbstractButton* pBox = Control(*pPage, CDlgSensorConnection::IDC_ONLY_PREVIOUS);
    QAbstractButton* pRefresh = Control(*pPage, CDlgSensorConnection::IDC_REFRESH);
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pRefresh, nullptr);
    ASSERT_FALSE(pBox->isChecked());
    const std::string strActive = LoadLangString(5125).toStdString();
    const std::string strAvailable = LoadLangString(5126).toStdString();
    const auto rowOfFirst = [&]
    {
        for (int r = 0; r < pPage->GetRowCount(); ++r)
            if (frame.LinkView().m_aPortAkt[static_cast<std::size_t>(r)].m_strName == strFirst)
                return r;
        return -1;
    };
    const auto rowsActive = [&]
    {
        int n = 0;
        for (int r = 0; r < pPage->GetRowCount(); ++r)
            n += pPage->GetRowStatusText(r) == strActive ? 1 : 0;
        return n;
    };

    const auto nCalls = frame.DeviceChangeState().nCalls;
    std::size_t nRequests = m_apLone[1]->Requests().size();
    m_apLone[0]->Stop();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.DeviceChangeState().nCalls > nCalls &&
                   frame.PageTimers(ELinkTimerWindow::MeasureDiagram).IsArmed(TMR_MD_LINK_STEP);
        },
        10000))
        << Rows();
    ASSERT_TRUE(pBox->isEnabled());
    pBox->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_apLone[1]->Requests().size() > nRequests && pRefresh->isEnabled() && settled(); },
        60000))
        << Rows();
    ASSERT_EQ(rowOfFirst(), 1) << "after the port listed now" << Rows();
    EXPECT_EQ(pPage->GetRowStatusText(1), strAvailable) << Rows();
    EXPECT_EQ(pPage->List().item(1, CDlgSensorConnection::CONNCOL_SERIAL_NUMBER)->text(),
              QStringLiteral("123456"));
    EXPECT_LE(rowsActive(), 1) << Rows();

    // The sensor is back on its port, and a refresh lists the port again.
    auto pBack = std::make_unique<CSensorSimulator>(first);
    std::string strError;
    ASSERT_TRUE(pBack->Start(&strError, LonePath(0))) << strError;
    m_apLone[0] = std::move(pBack);
    pRefresh->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !m_apLone[0]->Requests().empty() && pRefresh->isEnabled() && settled(); }, 60000))
        << Rows();
    const int iBack = rowOfFirst();
    ASSERT_GE(iBack, 0) << Rows();
    ASSERT_EQ(pPage->GetRowStatusText(iBack), strAvailable) << Rows();
    m_pBoxes->ClearRecord();
    emit pPage->List().cellDoubleClicked(iBack, 0);
    const std::string strGone = LoadLangString(5993).toStdString();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            const SPortRecord& rBack = frame.LinkView().m_aPortAkt[static_cast<std::size_t>(iBack)];
            return BoxTexts().find(strGone) != std::string::npos ||
                   (pPage->FindActiveRow() == iBack && rBack.m_iState == PORT_REC_CONNECTED && settled());
        },
        60000))
        << Rows();
    EXPECT_EQ(BoxTexts().find(strGone), std::string::npos) << BoxTexts();
    EXPECT_EQ(pPage->FindActiveRow(), iBack) << Rows();
    EXPECT_EQ(rowsActive(), 1) << Rows();
}

// Three sensors with their own serial numbers; the connected one unplugged (its port's hang-up
// tells the window) and "only previously available" ticked while the search the removal starts
// still waits. The row kept for the gone port is no port of that search: the search does not try
// to connect it again but ends as it would without it, the row "available" and the busy cursor
// gone.
TEST_F(InterfacePortStepsTest, TheRowKeptForTheGonePortIsNotConnectedAgainBesideOtherSensors)
{
    SSimSensorSettings first;
    SSimSensorSettings second;
    second.iSerialNumber = 222222;
    SSimSensorSettings third;
    third.iSerialNumber = 333333;
    ASSERT_NO_FATAL_FAILURE(StartProgram(0, {first, second, third}));
    CMainFrame& frame = Frame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.LinkView().m_aPortAkt[0].m_iState == PORT_REC_CONNECTED &&
                   RowsInState(PORT_REC_COMPATIBLE) == 2 && frame.IsSensorInitDone() &&
                   !frame.IsSearchUnderWay() && Resting();
        },
        60000))
        << Rows();
    const std::string strFirst = frame.LinkView().m_aPortAkt[0].m_strName;
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    QAbstractButton* pBox = Control(*pPage, CDlgSensorConnection::IDC_ONLY_PREVIOUS);
    QAbstractButton* pRefresh = Control(*pPage, CDlgSensorConnection::IDC_REFRESH);
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pRefresh, nullptr);

    const auto nCalls = frame.DeviceChangeState().nCalls;
    const std::array<std::size_t, 2> anRequests{m_apLone[1]->Requests().size(),
                                                m_apLone[2]->Requests().size()};
    m_apLone[0]->Stop();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.DeviceChangeState().nCalls > nCalls &&
                   frame.PageTimers(ELinkTimerWindow::MeasureDiagram).IsArmed(TMR_MD_LINK_STEP);
        },
        10000))
        << Rows();
    pBox->click();
    // The search ends: the sensors still there are tested again and the busy cursor goes.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_apLone[1]->Requests().size() > anRequests[0] &&
                   m_apLone[2]->Requests().size() > anRequests[1] && pRefresh->isEnabled() &&
                   !frame.IsSearchUnderWay() && !frame.IsBusyCursorShown();
        },
        30000))
        << "link state " << frame.COM_GetState() << Rows();
    // The gone port is no longer the active one, and its kept row still reads "available".
    EXPECT_NE(frame.LinkView().m_strActivePort, strFirst);
    EXPECT_EQ(frame.LinkView().m_nCountActivePorts, 0);
    EXPECT_FALSE(frame.COM_IsMainPortOpen());
    ASSERT_EQ(pPage->GetRowCount(), 3) << Rows();
    EXPECT_EQ(frame.LinkView().m_aPortAkt[2].m_strName, strFirst) << Rows();
    EXPECT_EQ(pPage->GetRowStatusText(2), LoadLangString(5126).toStdString()) << Rows();
}

// A port of an active interface removed: the interface's other ports are closed, the main port is
// left to the search that follows, and that search finds the sensors still plugged in.
class SubUnitRemovedTest : public InterfacePortStepsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SubUnitRemovedTest, LeavesTheOthersToBeFoundAgain)
{
    const int nUnits = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartActiveInterface(nUnits));
    const std::vector<std::size_t> anRequests = HubRequests(nUnits);

    // The last sub-unit's port goes, and the desktop reports it.
    const std::string strGone = Hub().PortPath(nUnits - 1);
    std::filesystem::remove(strGone);
    SDeviceEvent removal;
    removal.strDeviceNode = strGone;
    CHandFedDeviceSource::Deliver(removal);

    // The others are probed again and found.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            for (int u = 0; u + 1 < nUnits; ++u)
                if (Hub().Requests(u).size() <= anRequests[static_cast<std::size_t>(u)])
                    return false;
            return RowsInState(PORT_REC_COMPATIBLE) + RowsInState(PORT_REC_CONNECTED) == nUnits - 1 &&
                   Resting();
        },
        60000))
        << Rows();
}

INSTANTIATE_TEST_SUITE_P(Units, SubUnitRemovedTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "SubUnits"; });

// A sub-unit's port removed is the connected port gone: the sensors are one device, so the rule
// that keeps a lone sensor connected when another port goes does not hold. Idle, the window says
// the sensor is disconnected; during a run, the run ends as with its sensor lost.
class SubUnitRemovedIsTheConnectedPortTest : public InterfacePortStepsTest,
                                             public ::testing::WithParamInterface<bool>
{
};

TEST_P(SubUnitRemovedIsTheConnectedPortTest, AsBefore)
{
    const bool bDuringRun = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartActiveInterface(2));
    CMainFrame& frame = Frame();
    auto* pMeasure = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pMeasure, nullptr);
    if (bDuringRun)
    {
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pMeasure->isVisible(); }, 10000));
        ASSERT_TRUE(WaitForSlaves(*pMeasure, 1));
        pMeasure->Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return pMeasure->RunState().bMeasuring != 0; }, 10000))
            << BoxTexts();
    }
    ASSERT_NE(frame.LastStatusId(), CMainFrame::IDS_SENSOR_DISCONNECTED);

    const std::string strGone = Hub().PortPath(1);
    std::filesystem::remove(strGone);
    SDeviceEvent removal;
    removal.strDeviceNode = strGone;
    CHandFedDeviceSource::Deliver(removal);
    if (bDuringRun)
    {
        EXPECT_TRUE(ProcessEventsUntil([&] { return pMeasure->RunState().bMeasuring == 0; }, 30000));
        EXPECT_TRUE(frame.IsSensorLostDuringMeasurement() || frame.LastRunEnd() == ERunEnd::PortLost)
            << static_cast<int>(frame.LastRunEnd());
    }
    else
    {
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return frame.LastStatusId() == CMainFrame::IDS_SENSOR_DISCONNECTED; }, 30000))
            << frame.LastStatusId();
    }
}

INSTANTIATE_TEST_SUITE_P(When, SubUnitRemovedIsTheConnectedPortTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "DuringARun" : "Idle"; });

// A multi-sensor set holds the sub-units of one interface, or one sensor, whatever else is plugged
// in. Four ports, in this order: a lone sensor, the interface's two sub-units, a second lone sensor,
// each device with a serial number of its own. After each step, with "only previously available"
// ticked or not: the ports that read active are one interface's or one sensor's, every device
// plugged in is listed, and the measuring page and the program's end send nothing to the others.
enum class ESetStep
{
    StartUp,                   // the start-up search (with the box: and a refresh after it)
    InterfaceBackDuringSearch, // the interface goes, and comes back as the search its removal starts probes
    InterfaceBackAfterRest,    // the interface goes and comes back once that search has ended
    InterfacePluggedIn,        // the interface comes while a lone sensor is connected
    InterfacePluggedInAsARefreshEnds, // the same while a refresh's search connects the sensor again
    SensorsPluggedIn,          // the lone sensors come while the interface's set is connected
};

struct SSetCase
{
    const char* pszName;
    ESetStep eStep;
    bool bBoxTicked;
};

class InterfaceBesideSensorsTest : public InterfacePortStepsTest,
                                   public ::testing::WithParamInterface<SSetCase>
{
protected:
    static constexpr int32_t HUB_SERIAL = 777777;
    static constexpr std::array<int32_t, 2> LONE_SERIAL{111111, 123456};

    void TearDown() override
    {
        InterfacePortStepsTest::TearDown();
        for (auto& pSim : m_apSensor)
            if (pSim)
                pSim->Stop();
        StopHub();
    }

    std::string HubPath(int iUnit) const
    {
        return m_links.filePath(QStringLiteral("hub%1").arg(iUnit)).toStdString();
    }
    // The paths in the order the ports are listed: lone sensor 0, the sub-units, lone sensor 1.
    void ListPorts()
    {
        const std::string strDescription = "=Tervik USB sensor interface port;";
        const std::string strPorts = LonePath(0) + strDescription + HubPath(0) + strDescription + HubPath(1) +
                                     strDescription + LonePath(1) + strDescription;
        m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", strPorts.c_str());
    }
    // The interface on its stable paths, as the hub simulator's own links keep them.
    void StartHub()
    {
        SSimHubSettings settings;
        settings.nUnits = 2;
        settings.iSerialNumber = HUB_SERIAL;
        settings.recordPeriod = std::chrono::milliseconds(1);
        m_pHub = std::make_unique<CSimHub>(settings);
        std::string strError;
        ASSERT_TRUE(m_pHub->Start(&strError)) << strError;
        for (int u = 0; u < 2; ++u)
            std::filesystem::create_symlink(m_pHub->SlavePath(u), HubPath(u));
    }
    void StopHub()
    {
        if (m_pHub)
            m_pHub->Stop();
        for (int u = 0; u < 2; ++u)
            std::filesystem::remove(HubPath(u));
    }
    void StartSensor(std::size_t i)
    {
        SSimSensorSettings settings;
        settings.iSerialNumber = LONE_SERIAL[i];
        m_apSensor[i] = std::make_unique<CSensorSimulator>(settings);
        std::string strError;
        ASSERT_TRUE(m_apSensor[i]->Start(&strError, LonePath(i))) << strError;
    }
    static void Tell(const std::string& strPath, bool bArrival)
    {
        SDeviceEvent event;
        event.bArrival = bArrival;
        event.strDeviceNode = strPath;
        CHandFedDeviceSource::Deliver(event);
    }

    // The requests each device has had: the lone sensors, then the sub-units (none while gone).
    std::vector<std::vector<SSimRequest>> AllRequests() const
    {
        std::vector<std::vector<SSimRequest>> aRequests;
        for (const auto& pSim : m_apSensor)
            aRequests.push_back(pSim ? pSim->Requests() : std::vector<SSimRequest>{});
        for (int u = 0; u < 2; ++u)
            aRequests.push_back(m_pHub ? m_pHub->Requests(u) : std::vector<SSimRequest>{});
        return aRequests;
    }
    // Listed as available or active, as often as the device has ports.
    int ListedWithSerial(int32_t iSerial) const
    {
        int n = 0;
        for (const SPortRecord& rRecord : Frame().LinkView().m_aPortAkt)
            n += !rRecord.m_strName.empty() && rRecord.m_sSensor.m_iSerialNumber == iSerial &&
                         (rRecord.m_iState == PORT_REC_COMPATIBLE || rRecord.m_iState == PORT_REC_CONNECTED)
                     ? 1
                     : 0;
        return n;
    }
    // The steps have ended: every device is listed, the set is connected, nothing is under way.
    bool Settled() const
    {
        CMainFrame& frame = Frame();
        const CMainFrame::SDeviceChangeState devices = frame.DeviceChangeState();
        return Resting() && !frame.IsSearchUnderWay() && !devices.bBlocked && !devices.bPortArrivalPending &&
               !frame.FrameTimers().IsArmed(TMR_MF_DEVNODES_CHANGED) &&
               !frame.FrameTimers().IsArmed(TMR_MF_DEVICE_REMOVED) && RowsInState(PORT_REC_CONNECTED) >= 1 &&
               ListedWithSerial(LONE_SERIAL[0]) == 1 && ListedWithSerial(LONE_SERIAL[1]) == 1 &&
               ListedWithSerial(HUB_SERIAL) == 2;
    }
    std::string Set() const
    {
        std::string strRows;
        for (const SPortRecord& rRecord : Frame().LinkView().m_aPortAkt)
            if (!rRecord.m_strName.empty())
                strRows += "\n" + rRecord.m_strName + " serial " +
                           std::to_string(rRecord.m_sSensor.m_iSerialNumber) + " state " +
                           std::to_string(rRecord.m_iState);
        return strRows + "\nactive ports " + std::to_string(Frame().LinkView().m_nCountActivePorts) +
               ", boxes " + BoxTexts();
    }

    // The ports that read active are one device's, its ports all; returns its serial number.
    int32_t ExpectOneSet(CDlgSensorConnection& rPage) const
    {
        int32_t iSetSerial = 0;
        int nSet = 0;
        for (const SPortRecord& rRecord : Frame().LinkView().m_aPortAkt)
            if (!rRecord.m_strName.empty() && rRecord.m_iState == PORT_REC_CONNECTED)
            {
                EXPECT_TRUE(nSet == 0 || rRecord.m_sSensor.m_iSerialNumber == iSetSerial) << Set();
                iSetSerial = rRecord.m_sSensor.m_iSerialNumber;
                ++nSet;
            }
        EXPECT_EQ(nSet, iSetSerial == HUB_SERIAL ? 2 : 1) << Set();
        EXPECT_EQ(Frame().LinkView().m_nCountActivePorts, iSetSerial == HUB_SERIAL ? 2 : 1) << Set();
        int nActiveRows = 0;
        for (int r = 0; r < rPage.GetRowCount(); ++r)
            nActiveRows += rPage.GetRowStatusText(r) == LoadLangString(5125).toStdString() ? 1 : 0;
        EXPECT_EQ(nActiveRows, nSet) << Set();
        return iSetSerial;
    }

    std::array<std::unique_ptr<CSensorSimulator>, 2> m_apSensor;
};

TEST_P(InterfaceBesideSensorsTest, TheSetIsOneInterfaceOrOneSensor)
{
    const SSetCase& c = GetParam();
    ListPorts();
    if (c.eStep != ESetStep::SensorsPluggedIn)
    {
        ASSERT_NO_FATAL_FAILURE(StartSensor(0));
        ASSERT_NO_FATAL_FAILURE(StartSensor(1));
    }
    if (c.eStep != ESetStep::InterfacePluggedIn && c.eStep != ESetStep::InterfacePluggedInAsARefreshEnds)
    {
        ASSERT_NO_FATAL_FAILURE(StartHub());
    }
    m_pApp = std::make_unique<CTq7App>();
    ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    CMainFrame& frame = Frame();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return RowsInState(PORT_REC_CONNECTED) >= 1 && !frame.IsSearchUnderWay() && Resting(); }, 60000))
        << Set();
    CDlgSensorConnection* pPage = ShowConnectionList();
    ASSERT_NE(pPage, nullptr);
    QAbstractButton* pRefresh = Control(*pPage, CDlgSensorConnection::IDC_REFRESH);
    ASSERT_NE(pRefresh, nullptr);
    {
        SCOPED_TRACE("after the start-up search");
        ExpectOneSet(*pPage);
    }
    if (c.bBoxTicked)
        Control(*pPage, CDlgSensorConnection::IDC_ONLY_PREVIOUS)->click();

    // The devices that come in the step are probed by the search it starts.
    std::vector<std::size_t> aiWitness;
    const std::vector<std::vector<SSimRequest>> aBefore = AllRequests();
    switch (c.eStep)
    {
    case ESetStep::StartUp:
        if (c.bBoxTicked)
        {
            pRefresh->click();
            aiWitness = {0};
        }
        break;
    case ESetStep::InterfaceBackDuringSearch:
    case ESetStep::InterfaceBackAfterRest:
        StopHub();
        Tell(HubPath(0), false);
        Tell(HubPath(1), false);
        if (c.eStep == ESetStep::InterfaceBackDuringSearch)
        {
            // The search has listed the ports and probes them.
            ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsSearchRunning(); }, 30000)) << Set();
        }
        else
        {
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    return !frame.IsSearchUnderWay() && Resting() && !frame.DeviceChangeState().bBlocked &&
                           !frame.FrameTimers().IsArmed(TMR_MF_DEVICE_REMOVED) &&
                           RowsInState(PORT_REC_CONNECTED) >= 1;
                },
                30000))
                << Set();
        }
        [[fallthrough]];
    case ESetStep::InterfacePluggedInAsARefreshEnds:
        if (c.eStep == ESetStep::InterfacePluggedInAsARefreshEnds)
        {
            pRefresh->click();
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    return frame.FrameTimers().IsArmed(TMR_MF_SEARCH_DONE) ||
                           frame.FrameTimers().IsArmed(TMR_MF_CONNECT);
                },
                30000))
                << Set();
        }
        [[fallthrough]];
    case ESetStep::InterfacePluggedIn:
        ASSERT_NO_FATAL_FAILURE(StartHub());
        Tell(HubPath(0), true);
        Tell(HubPath(1), true);
        aiWitness = {2, 3};
        break;
    case ESetStep::SensorsPluggedIn:
        ASSERT_NO_FATAL_FAILURE(StartSensor(0));
        ASSERT_NO_FATAL_FAILURE(StartSensor(1));
        Tell(LonePath(0), true);
        Tell(LonePath(1), true);
        aiWitness = {0, 1};
        break;
    }
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::vector<std::vector<SSimRequest>> aNow = AllRequests();
            for (std::size_t i : aiWitness)
                if (aNow[i].size() <= (c.eStep == ESetStep::StartUp ? aBefore[i].size() : 0))
                    return false;
            return pRefresh->isEnabled() && Settled();
        },
        30000))
        << Set();

    const int32_t iSetSerial = ExpectOneSet(*pPage);

    // The measuring page makes the set ready and the program's end writes its settings back; the
    // other devices hear nothing of either.
    const std::vector<std::vector<SSimRequest>> aAtRest = AllRequests();
    auto* pMeasure = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pMeasure, nullptr);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pMeasure->isVisible(); }, 10000));
    if (iSetSerial == HUB_SERIAL)
    {
        EXPECT_TRUE(WaitForSlaves(*pMeasure, 1)) << Set();
    }
    frame.close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
    const std::vector<std::vector<SSimRequest>> aAtEnd = AllRequests();
    const std::array<int32_t, 4> aiSerial{LONE_SERIAL[0], LONE_SERIAL[1], HUB_SERIAL, HUB_SERIAL};
    for (std::size_t i = 0; i < aAtEnd.size(); ++i)
    {
        if (aiSerial[i] == iSetSerial)
            continue;
        EXPECT_EQ(aAtEnd[i].size(), aAtRest[i].size()) << "device " << i << Set();
        for (const SSimRequest& request : aAtEnd[i])
            EXPECT_NE(request.byCode, 'Z') << "device " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InterfaceBesideSensorsTest,
    ::testing::Values(SSetCase{"StartUp", ESetStep::StartUp, false},
                      SSetCase{"StartUpAndRefreshWithBox", ESetStep::StartUp, true},
                      SSetCase{"InterfaceBackDuringSearch", ESetStep::InterfaceBackDuringSearch, false},
                      SSetCase{"InterfaceBackDuringSearchWithBox", ESetStep::InterfaceBackDuringSearch, true},
                      SSetCase{"InterfaceBackAfterRest", ESetStep::InterfaceBackAfterRest, false},
                      SSetCase{"InterfaceBackAfterRestWithBox", ESetStep::InterfaceBackAfterRest, true},
                      SSetCase{"InterfacePluggedIn", ESetStep::InterfacePluggedIn, false},
                      SSetCase{"InterfacePluggedInWithBox", ESetStep::InterfacePluggedIn, true},
                      SSetCase{"InterfacePluggedInAsARefreshEnds", ESetStep::InterfacePluggedInAsARefreshEnds, false},
                      SSetCase{"InterfacePluggedInAsARefreshEndsWithBox", ESetStep::InterfacePluggedInAsARefreshEnds,
                               true},
                      SSetCase{"SensorsPluggedIn", ESetStep::SensorsPluggedIn, false},
                      SSetCase{"SensorsPluggedInWithBox", ESetStep::SensorsPluggedIn, true}),
    [](const ::testing::TestParamInfo<SSetCase>& info) { return info.param.pszName; });

} // namespace
