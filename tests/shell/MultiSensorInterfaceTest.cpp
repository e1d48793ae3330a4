// The program's own start with a simulated multi-sensor interface on pseudo-terminals: the
// start-up search finds every sub-unit, the diagnostic page groups them as one interface, the
// connection list colours their rows, the main window activates them as channels in the order of
// their sensor indices, and a measurement streams from all of them in step.

#include "frame/MainFrame.h"

#include "InterfaceProgramFixture.h"
#include "MainFrameFakes.h"
#include "TempXdgHome.h"
#include "base/LangStrings.h"
#include "display/AFormChannelX.h"
#include "frame/Tq7App.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/BusyCursor.h"
#include "platform/ScriptedBoxPresenter.h"
#include "platform/WindowTimers.h"
#include "ports/IDeviceEventSource.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "link/ComPortStates.h"
#include "sensorpages/DlgDiagnostic.h"
#include "sensorpages/DlgSensorConnection.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SimHub.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

using namespace std::chrono_literals;

namespace
{

class MultiSensorInterfaceTest : public CInterfaceProgramFixture,
                                 public ::testing::WithParamInterface<std::vector<uint8_t>>
{
};

TEST_P(MultiSensorInterfaceTest, StartUpSearchActivatesTheInterfaceAndItsSensorsStreamInStep)
{
    // abyIndex[u]: the sensor index sub-unit u reports; channel k is fed by the one reporting k + 1.
    const std::vector<uint8_t> abyIndex = GetParam();
    const int nUnits = static_cast<int>(abyIndex.size());
    ASSERT_NO_FATAL_FAILURE(StartWithInterface(abyIndex));
    CMainFrame& frame = Frame();
    CSimHub& hub = Hub();

    // One interface, every sub-unit in it.
    auto* pDiagnostic = frame.ViewAs<CDlgDiagnostic>(CMainFrame::VT_PAGE_DIAGNOSTIC);
    ASSERT_NE(pDiagnostic, nullptr);
    std::vector<std::string> groups;
    pDiagnostic->GetMultiPortGroups(groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), static_cast<std::size_t>(nUnits));

    // The rows of the interface share the first group colour and show serial number and index.
    auto* pList = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pList, nullptr);
    int nGroupRows = 0;
    for (int r = 0; r < pList->GetRowCount(); ++r)
    {
        const SPortRecord& rRecord = frame.LinkView().m_aPortAkt[static_cast<std::size_t>(r)];
        if (rRecord.m_iState != PORT_REC_CONNECTED)
        {
            EXPECT_EQ(pList->RowColour(r), CDlgSensorConnection::WHITE) << r;
            continue;
        }
        ++nGroupRows;
        EXPECT_EQ(pList->RowColour(r), CDlgSensorConnection::m_acrGroupColour[0]) << r;
        EXPECT_EQ(frame.GetConnectionRowColour(r), CDlgSensorConnection::m_acrGroupColour[0]) << r;
        EXPECT_EQ(pList->GetRowStatusText(r), LoadLangString(5125).toStdString()) << r;
        EXPECT_EQ(pList->List().item(r, CDlgSensorConnection::CONNCOL_SERIAL_NUMBER)->text().toStdString(),
                  std::to_string(0x123456) + " (" + std::to_string(rRecord.m_sSensor.m_byHeaderByteA) + ")");
    }
    EXPECT_EQ(nGroupRows, nUnits);

    // Channel k is fed by the port whose sub-unit reports index k + 1.
    for (int k = 0; k < nUnits; ++k)
    {
        const int iPort = frame.LinkView().m_aiChannelSensor[static_cast<std::size_t>(k)];
        ASSERT_GE(iPort, 0);
        EXPECT_EQ(frame.LinkView().m_aSensor[static_cast<std::size_t>(iPort)].m_byHeaderByteA, k + 1)
            << "channel " << k;
        EXPECT_EQ(frame.LinkView().m_aiChannelPort[static_cast<std::size_t>(iPort)], k);
    }

    // The measuring page, once shown, makes the others slaves of the first. A stop run still on
    // its way may spoil an acknowledgement; showing the page again asks once more.
    auto* pMeasure = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pMeasure, nullptr);
    // A switch right after the activation may be refused while the program is still busy.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pMeasure->isVisible(); }, 10000));
    ASSERT_TRUE(WaitForSlaves(*pMeasure, nUnits - 1)) << BoxTexts();
    pMeasure->OnBnClickedStart();

    // Every round reaches the channels as one set: channel k holds sub-unit u's value of the same
    // round r, (u + 1) * 1000 + r % 700.
    std::set<int> roundsSeen;
    const auto inStep = [&]
    {
        int iRound = -1;
        for (int k = 0; k < nUnits; ++k)
        {
            const int u =
                static_cast<int>(std::find(abyIndex.begin(), abyIndex.end(), k + 1) - abyIndex.begin());
            const int iValue = frame.LinkView().m_aiRawValue[static_cast<std::size_t>(k)] - (u + 1) * 1000;
            if (iValue < 0 || iValue >= 700 || (iRound >= 0 && iValue != iRound))
                return false;
            iRound = iValue;
        }
        roundsSeen.insert(iRound);
        return true;
    };
    bool bAllInStep = true;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            if (hub.RoundsSent() > 0 && frame.LinkView().m_aiRawValue[0] != 0)
                bAllInStep = inStep() && bAllInStep;
            return roundsSeen.size() >= 20 || !bAllInStep;
        },
        30000))
        << hub.RoundsSent() << " rounds sent; " << BoxTexts();
    EXPECT_TRUE(bAllInStep) << frame.LinkView().m_aiRawValue[0] << " " << frame.LinkView().m_aiRawValue[1];
    EXPECT_EQ(hub.StreamingUnits(), nUnits);
    // The value views of every sensor follow the stream.
    for (int k = 0; k < nUnits; ++k)
    {
        auto* pView = frame.ViewAs<CAFormChannelX>(CMainFrame::VT_CHANNEL_A + k);
        ASSERT_NE(pView, nullptr) << k;
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return !pView->Field(EChannelField::Value)->text().isEmpty(); }, 10000))
            << "view of sensor " << k + 1 << " stays empty";
    }

    pMeasure->OnBnClickedStop();
    // The stop may go out in steps of the event loop: it runs while the hub is waited for.
    EXPECT_TRUE(ProcessEventsUntil([&] { return hub.StreamingUnits() == 0; }, 30000))
        << hub.StreamingUnits() << " sub-units still streaming";
    // Idle again: stopped, or already asking the sub-units to be slaves for the next run (the
    // page's check after a stop of several sensors, which may come first on a slow machine).
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            return frame.COM_GetState() == ZM_STOP_MEASURE ||
                   (frame.COM_GetState() == ZM_4xS_SET_234_TO_SLAVE && pMeasure->RunState().bMeasuring == 0);
        },
        30000))
        << "link state " << frame.COM_GetState() << ", measuring " << int(pMeasure->RunState().bMeasuring);
    EXPECT_FALSE(frame.IsMultiPortSyncError()) << BoxTexts();
}

INSTANTIATE_TEST_SUITE_P(Units, MultiSensorInterfaceTest,
                         ::testing::Values(std::vector<uint8_t>{2, 1}, std::vector<uint8_t>{3, 1, 4, 2}),
                         [](const ::testing::TestParamInfo<std::vector<uint8_t>>& info)
                         { return std::to_string(info.param.size()) + "SubUnits"; });

} // namespace

namespace
{

class BusyInterfaceStartTest : public CInterfaceProgramFixture
{
};

// On a busy machine each sub-unit's answer to the search's first probe comes after the search has
// given it up and asked again, and reaches the program together with the second answer. The two
// are answers, not the values of a sensor left measuring: every sub-unit is found and activated.
TEST_F(BusyInterfaceStartTest, LateProbeAnswersStillActivateEverySubUnit)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInterface({1, 2, 3, 4}, false, true));
    CMainFrame& frame = Frame();
    for (int u = 0; u < 4; ++u)
    {
        const SPortRecord& rRecord = frame.LinkView().m_aPortAkt[static_cast<std::size_t>(u)];
        EXPECT_EQ(rRecord.m_iState, PORT_REC_CONNECTED) << rRecord.m_strName;
        EXPECT_EQ(rRecord.m_sSensor.m_byHeaderByteA, u + 1) << rRecord.m_strName;
    }
    EXPECT_TRUE(m_pBoxes->Boxes().empty()) << BoxTexts();
}

} // namespace

namespace
{

class InterfaceWithoutSerialNumberTest : public CInterfaceProgramFixture
{
};

// Sub-units that report no serial number cannot be told from those of another interface: the user
// is told once, their rows read as a refused device's do, and the program goes on without them
// instead of closing, its pages at hand.
TEST_F(InterfaceWithoutSerialNumberTest, IsRefusedAndTheProgramGoesOn)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.iSerialNumber = 0;
    ASSERT_NO_FATAL_FAILURE(StartProgramWithHub(settings));
    CMainFrame& frame = Frame();
    CDlgSensorConnection* pList = nullptr;
    const std::string strNotSupported = LoadLangString(5133).toStdString();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            pList = frame.ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
            return pList != nullptr && !m_pBoxes->Boxes().empty() && pList->GetRowCount() == 2 &&
                   pList->GetRowStatusText(0) == strNotSupported &&
                   pList->GetRowStatusText(1) == strNotSupported;
        },
        60000))
        << "boxes " << BoxTexts() << StartTrace();

    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u) << BoxTexts();
    const QString strBox = m_pBoxes->Boxes().front().strText;
    EXPECT_EQ(strBox, LoadLangString(5928).replace(QStringLiteral("<this app>"), QStringLiteral("TQ7")));
    for (int r = 0; r < 2; ++r)
    {
        EXPECT_EQ(pList->List().item(r, CDlgSensorConnection::CONNCOL_SERIAL_NUMBER)->text(), QStringLiteral("n.a."))
            << r;
        EXPECT_NE(pList->List().item(r, CDlgSensorConnection::CONNCOL_SENSOR_TYPE)->text(), QStringLiteral("n.a."))
            << r;
    }
    EXPECT_EQ(pList->FindActiveRow(), -1);
    EXPECT_FALSE(frame.COM_IsMainPortOpen());
    EXPECT_LT(frame.LinkView().m_nCountActivePorts, 2);

    // The program goes on: no close is due, and its pages can be shown.
    EXPECT_FALSE(frame.FrameTimers().IsArmed(TMR_MF_CLOSE));
    EXPECT_FALSE(frame.IsDestroyed());
    auto* pMeasure = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pMeasure, nullptr);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return frame.SwitchOperatingMode(138) || pMeasure->isVisible(); }, 10000));
    EXPECT_TRUE(pMeasure->isVisible());
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_EQ(m_pBoxes->Boxes().size(), 1u) << BoxTexts();

    // The user is told once for each time the interface is plugged in: searched again while it
    // stays (Refresh), it is refused without a word; plugged in anew (its ports went and came), the
    // user is told again.
    std::size_t nProbes = Hub().Requests(0).size();
    const auto searchedAgain = [&]
    {
        const bool bSearched = ProcessEventsUntil(
            [&]
            {
                return Hub().Requests(0).size() > nProbes && pList->GetRowCount() == 2 &&
                       pList->GetRowStatusText(0) == strNotSupported &&
                       pList->GetRowStatusText(1) == strNotSupported && !frame.IsSearchUnderWay() &&
                       !frame.IsBusyCursorShown() && !frame.DeviceChangeState().bPortArrivalPending;
            },
            60000);
        QCoreApplication::processEvents(); // a box asked for opens once its step has returned
        return bSearched;
    };
    pList->OnRefresh();
    ASSERT_TRUE(searchedAgain()) << BoxTexts() << StartTrace();
    EXPECT_EQ(m_pBoxes->Boxes().size(), 1u) << BoxTexts();

    nProbes = Hub().Requests(0).size();
    for (const bool bArrival : {false, true})
        for (int u = 0; u < 2; ++u)
        {
            SDeviceEvent event;
            event.bArrival = bArrival;
            event.strDeviceNode = Hub().PortPath(u);
            const std::string& strName = frame.LinkView().m_aPortAkt[static_cast<std::size_t>(u)].m_strName;
            event.strPortName = strName.substr(0, strName.find(' '));
            CHandFedDeviceSource::Deliver(event);
        }
    ASSERT_TRUE(searchedAgain()) << BoxTexts() << StartTrace();
    ASSERT_EQ(m_pBoxes->Boxes().size(), 2u) << BoxTexts();
    EXPECT_EQ(m_pBoxes->Boxes().back().strText, strBox);
}

} // namespace
