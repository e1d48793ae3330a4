// The diagnostic page: its raw requests to the sensor and its grouping of the ports of
// multi-sensor interfaces after a search.

#include "testsupport/LinkTestAccess.h"
#include "sensorpages/DlgDiagnostic.h"

#include "MainFrameFakes.h"
#include "TempXdgHome.h"
#include "platform/BusyCursor.h"
#include "testsupport/ScopedBoxes.h"
#include "platform/WindowTimers.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "frame/MainFrame.h"
#include "frame/Tq7View.h"
#include "tests/link/LinkFrames.h"
#include "tests/link/RecordingPort.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "ports/PortMan.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

// Joins a page to a recording main frame and writes port records straight into the link's state,
// so that detection runs on made-up scan results. Detection leaves its results in the page's
// detector and groups and arms a frame timer, and the helpers below read those back.
class DiagnosticPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame is loaded before its page host is taken and handed to the page.
        m_frame.LoadFrame("TQ7");
        m_page.SetHost(m_frame.PageHosts().pDiagnostic);
    }
    void TearDown() override
    {
        // The busy cursor count is shared by the whole program, so whatever a test leaves open is
        // ended here before the next one starts.
        while (CBusyCursor::Count() > 0)
            CBusyCursor::End();
    }

    // Lists nPorts ports in the page's port list and the link's scan: port i is "COM<i + 1>", in
    // state iState, a sub-unit of interface iSerial with index byIndex of byCount.
    void ListPort(int i, int iState, int32_t iSerial, uint8_t byIndex, uint8_t byCount)
    {
        // Fills the combo box until item i exists, since the list must be as long as the scan. The
        // item text is a placeholder; the name the tests look for is in the port record.
        while (m_page.PortCombo().count() <= i)
            m_page.PortCombo().addItem(QStringLiteral("port"));
        SPortRecord& rRecord = LinkStateForTest(m_frame).m_aPortAkt[static_cast<std::size_t>(i)];
        rRecord.m_strName = "COM" + std::to_string(i + 1) + "   Tervik USB sensor interface port";
        rRecord.m_iState = iState;
        rRecord.m_sSensor.m_iSerialNumber = iSerial;
        // Detection reads header byte A as the sub-unit's index and byte B as the number of
        // sub-units.
        rRecord.m_sSensor.m_byHeaderByteA = byIndex;
        rRecord.m_sSensor.m_byHeaderByteB = byCount;
    }

    // Each string is one interface and each of its bytes a port number, which is the scan index
    // plus 1: "\x04\x02" stands for COM4 followed by COM2.
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> groups;
        m_page.GetMultiPortGroups(groups);
        return groups;
    }
    bool ActivationArmed() const { return m_frame.FrameTimers().IsArmed(TMR_MF_ACTIVATE_MULTIPORT); }

    // Members are built in this order and destroyed in reverse, so the temporary home and the box
    // presenter are there before the frame, and the page goes before the frame whose host it was
    // given.
    CTempXdgHome m_home;
    CScopedBoxes m_boxes;
    // Points into m_boxes, so it has to be declared after it.
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
    CStepRecordingFrame m_frame;
    CDlgDiagnostic m_page;
};

// Serial numbers come from i / 4 and indexes from i % 4 + 1. Port i = 5 is therefore COM6,
// sub-unit 2 of interface 101, and appears as the second byte of the second group.
TEST_F(DiagnosticPageTest, SixteenQualifyingPortsAreGroupedSeventeenAreRefused)
{
    // Four interfaces of four sub-units each, in states 5 and 8.
    for (int i = 0; i < 16; ++i)
        ListPort(i, i % 2 == 0 ? PORT_REC_COMPATIBLE : PORT_REC_CONNECTED, 100 + i / 4,
                 static_cast<uint8_t>(i % 4 + 1), 4);
    // Sets the pending flag to 1 beforehand, so that the 0 checked after detection can only come
    // from detection ending the transfer.
    m_frame.COM_BeginBlockWrite(m_frame.COM_GetState()); // the sensor's blocks are being written
    ASSERT_EQ(m_frame.LinkView().m_bBlockTransferPending, 1);
    m_page.DetectMultiPortDevices();
    EXPECT_EQ(Groups(), (std::vector<std::string>{"\x01\x02\x03\x04", "\x05\x06\x07\x08", "\x09\x0A\x0B\x0C",
                                                  "\x0D\x0E\x0F\x10"}));
    EXPECT_EQ(m_page.GetMultiPortGroupCount(), 4);
    EXPECT_TRUE(m_page.HasMultiPortGroups());
    EXPECT_TRUE(m_page.IsPortInMultiPortGroup("COM16   Tervik USB sensor interface port"));
    EXPECT_FALSE(m_page.IsPortInMultiPortGroup("COM17   Tervik USB sensor interface port"));
    EXPECT_TRUE(ActivationArmed());
    EXPECT_EQ(m_frame.FrameTimers().IntervalOf(TMR_MF_ACTIVATE_MULTIPORT), 20);
    EXPECT_EQ(m_frame.LinkView().m_bBlockTransferPending, 0);
    EXPECT_TRUE(m_pBoxes->Boxes().empty());

    // A seventeenth: the limit is named once and the last result is gone.
    m_frame.KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_ACTIVATE_MULTIPORT);
    // A lone sub-unit of an interface of its own still counts towards the limit, making 17
    // qualifying ports.
    ListPort(16, PORT_REC_COMPATIBLE, 200, 1, 1);
    m_page.DetectMultiPortDevices();
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].strText,
              QStringLiteral(
                  "The Number of connected und compatible with this Application Sensor is greater as 16\n"
                  "The recognition of multiport devices can not be realized"));
    EXPECT_EQ(m_pBoxes->Boxes()[0].eIcon, EBoxIcon::Error);
    EXPECT_TRUE(Groups().empty());
    EXPECT_FALSE(m_page.HasMultiPortGroups());
    // COM1 was in a group after the first run, so this shows that the old groups were dropped and
    // not merely left unreported.
    EXPECT_FALSE(m_page.IsPortInMultiPortGroup("COM1   Tervik USB sensor interface port"));
    // The timer was killed before the second run, so it would be armed here only if the refused
    // detection had started it.
    EXPECT_FALSE(ActivationArmed());
}

TEST_F(DiagnosticPageTest, PortsWithoutACompatibleSensorAreSkippedAndTheWalkGoesOn)
{
    // Has the same serial number and index as port 3 but no answer, so it must not take the place
    // of sub-unit 1.
    ListPort(0, PORT_REC_NO_ANSWER, 7, 1, 2);
    ListPort(1, PORT_REC_COMPATIBLE, 7, 2, 2);
    ListPort(2, PORT_REC_NOT_COMPATIBLE, 7, 1, 2);
    ListPort(3, PORT_REC_CONNECTED, 7, 1, 2);
    ListPort(4, PORT_REC_LISTED, 9, 1, 1);
    m_page.DetectMultiPortDevices();
    const CMasterSlaveDetector& rDetector = m_page.Detector();
    ASSERT_EQ(rDetector.m_nEntries, 2);
    // Entries hold port numbers from 1, not scan indexes: the record at index 1 is port 2.
    EXPECT_EQ(rDetector.m_aEntry[0].byPort, 2);
    EXPECT_EQ(rDetector.m_aEntry[0].strName, m_frame.LinkView().m_aPortAkt[1].m_strName);
    EXPECT_EQ(rDetector.m_aEntry[0].byDeviceIndex, 2);
    EXPECT_EQ(rDetector.m_aEntry[1].byPort, 4);
    EXPECT_EQ(rDetector.m_aEntry[1].iSerialNumber, 7);
    EXPECT_EQ(rDetector.m_aEntry[1].byDeviceCount, 2);
    // Entries are collected in scan order, port 2 and then port 4, but the group is ordered by
    // sub-unit index, so port 4 with index 1 leads.
    EXPECT_EQ(Groups(), (std::vector<std::string>{"\x04\x02"})) << "the first sensor's port first";
    EXPECT_TRUE(ActivationArmed());

    // Nothing qualifies: no groups and no activation.
    m_frame.KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_ACTIVATE_MULTIPORT);
    // These were the only two qualifying ports, so changing their state leaves detection with
    // nothing to collect.
    for (int i : {1, 3})
        LinkStateForTest(m_frame).m_aPortAkt[static_cast<std::size_t>(i)].m_iState = PORT_REC_NO_ANSWER;
    m_page.DetectMultiPortDevices();
    EXPECT_TRUE(Groups().empty());
    EXPECT_FALSE(ActivationArmed());
}

// Only the last bracket part counts, even if an earlier one holds a COM name, and a name without
// brackets is searched as it stands. "COM" must be in capitals, and 0 means no number was found.
TEST_F(DiagnosticPageTest, PortNumberIsTheNumberAfterComInTheLastBracketPart)
{
    const std::pair<const char*, int> cases[] = {
        {"COM7   Tervik USB sensor interface port", 7},
        {"Tervik USB sensor interface port [COM12]", 12},
        {"Adapter [old] [COM3]", 3},
        {"Adapter [COM3] [ttyUSB0]", 0},
        {"Adapter [com5]", 0},
        {"", 0},
    };
    for (const auto& [pszName, iNumber] : cases)
        EXPECT_EQ(CDlgDiagnostic::PortNumberOfName(pszName), iNumber) << pszName;
}

// The buttons have the link send their requests: each reaches the link's port, and the answer to
// the long status request comes back through the link as the long status.
TEST_F(DiagnosticPageTest, EachButtonHasTheLinkSendItsRequest)
{
    CRecordingPortList portList;
    // The recorded writes are shared by all ports and tests, so earlier ones have to be cleared.
    CRecordingPort::Writes().clear();
    m_frame.COM_CreatePortManager(nullptr, &portList);
    ASSERT_TRUE(m_frame.COM_OpenMainPort("COM9", 115200));
    m_frame.TerSend_SetAddresses(1, 0xFF);
    // The state is not reset between the cases. ACK and NACK must leave it as it is, so they come
    // before the two requests that switch it to ZM_GET_STATUS_LONG.
    m_frame.COM_SetState(ZM_STOP_MEASURE);
    struct SCase
    {
        int iButton;
        uint8_t byCode;
        int iState;
    };
    const SCase cases[] = {{CDlgDiagnostic::IDC_ACK, 0x06, ZM_STOP_MEASURE},
                           {CDlgDiagnostic::IDC_NACK, 0x15, ZM_STOP_MEASURE},
                           {CDlgDiagnostic::IDC_READ_STATUS_LONG, 'B', ZM_GET_STATUS_LONG},
                           {CDlgDiagnostic::IDC_RESTART, 'K', ZM_GET_STATUS_LONG}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.iButton);
        // Leaves three bytes of an unfinished answer in the receive buffer. The click must discard
        // them, or they would stand in front of the answer to the new request.
        ReceiveFromSensor(m_frame, Ack().substr(0, 3)); // an answer whose rest never came
        ASSERT_FALSE(m_frame.LinkView().m_strReceiveCOM.empty());
        CRecordingPort::Writes().clear();
        ASSERT_NE(m_page.Button(c.iButton), nullptr);
        m_page.Button(c.iButton)->click();
        ASSERT_EQ(CRecordingPort::Writes().size(), 1u);
        const std::string& strFrame = CRecordingPort::Writes()[0];
        // Stops the test on a short frame before its bytes are indexed.
        ASSERT_GE(strFrame.size(), 7u);
        EXPECT_EQ(static_cast<uint8_t>(strFrame[0]), 0x02);
        EXPECT_EQ(static_cast<uint8_t>(strFrame[1]), c.byCode);
        EXPECT_EQ(static_cast<uint8_t>(strFrame[2]), 1) << "to the sensor's address";
        EXPECT_TRUE(m_frame.LinkView().m_strReceiveCOM.empty());
        EXPECT_EQ(m_frame.COM_GetState(), c.iState);
    }
    EXPECT_EQ(m_page.Button(CDlgDiagnostic::IDC_ACK)->text(), QStringLiteral("ACK"));

    m_page.Button(CDlgDiagnostic::IDC_READ_STATUS_LONG)->click();
    const std::string strAnswer = StatusAnswer(0x03, 9, 8);
    // Feeds the answer in as if the port had received it. Its second argument, 9, must arrive as
    // the stator id, and the link must fall back from ZM_GET_STATUS_LONG to ZM_STOP_MEASURE.
    m_frame.COM_OnReceive(static_cast<int>(strAnswer.size()),
                          reinterpret_cast<const uint8_t*>(strAnswer.data()));
    EXPECT_EQ(m_frame.LinkView().m_aSensor[0].m_byStatorId, 9);
    EXPECT_EQ(m_frame.COM_GetState(), ZM_STOP_MEASURE);
    m_frame.COM_CloseMainPortOnly();
}

// The main window's host of the page as the page sees it once the start-up has completed.
class CStartedDiagnosticHost final : public IDiagnosticHost
{
public:
    // Keeps a reference to the frame's own host, so the frame must be loaded first and outlive
    // this object.
    explicit CStartedDiagnosticHost(CMainFrame& frame) : m_rHost(*frame.PageHosts().pDiagnostic) {}
    ILinkOperations& DiagnosticLink() override { return m_rHost.DiagnosticLink(); }
    ILinkTimerHost& DiagnosticTimers() override { return m_rHost.DiagnosticTimers(); }
    // The one answer not passed on to the frame's host.
    bool IsFrameInitPending() const override { return false; }
    void EndBusyCursor() override { m_rHost.EndBusyCursor(); }
    void PressStop() override { m_rHost.PressStop(); }
    std::optional<QRect> MainViewClientRect() const override { return m_rHost.MainViewClientRect(); }

private:
    IDiagnosticHost& m_rHost;
};

// The page fills the main view and its group box keeps a margin, never smaller than 500 x 400.
TEST_F(DiagnosticPageTest, GroupBoxFollowsTheViewWithAMinimumSize)
{
    // A separate page is used because the fixture's page is tied to the frame's own host.
    CDlgDiagnostic page;
    CStartedDiagnosticHost host(m_frame);
    page.SetHost(&host);
    CTq7View* pView = m_frame.MainView();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(page.Create(pView));
    m_frame.show();
    for (const QSize& size : {QSize(1200, 900), QSize(500, 400)})
    {
        m_frame.resize(size);
        page.show();
        page.update();
        const auto expectedGroup = [&]
        {
            // Measured afresh on each call, because the view gets its size while events are
            // processed and may not match the requested one. The minimum meets the margin without
            // a jump: a client width of 519 gives 519 - 19 = 500, as does anything narrower, and
            // 520 gives 501.
            const QRect client = pView->contentsRect();
            return QRect(10, 5, client.width() < 519 ? 500 : client.width() - 19,
                         client.height() < 415 ? 400 : client.height() - 15);
        };
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                // Requests another repaint on each round, so the page gets a further chance to
                // follow the view until both rectangles match.
                page.update();
                const QRect client = pView->contentsRect();
                return page.geometry() == QRect(0, 0, client.width(), client.height()) &&
                       page.GroupBox()->geometry() == expectedGroup();
            }))
            << pView->contentsRect().width() << "x" << pView->contentsRect().height() << " group "
            << page.GroupBox()->geometry().width() << "x" << page.GroupBox()->geometry().height();
    }
}

} // namespace
