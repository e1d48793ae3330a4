// The link with its main port manager: what it writes to the port and how it opens and closes it.
// The port is a recording one; the pseudo-terminal test shows the same path with a real device.

#include <gtest/gtest.h>

#include "testsupport/LinkFakes.h"
#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "ports/PortDefs.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"

namespace
{
class PortSide : public TLinkOnRecordingPort<>
{
protected:
    PortSide() { m_bOpenOnSetUp = false; }

    void Open() { OpenRecordingPort(); }
};

TEST_F(PortSide, TheMainPortManagerStartsClosedWithEightDataBitsAndTheDefaultAddresses)
{
    EXPECT_EQ(link.LinkView().m_strClosedStatus, "OffLine");
    EXPECT_FALSE(link.COM_IsMainPortOpen());
    EXPECT_EQ(link.TerSend_GetDestAddr(), 0x01);
    EXPECT_EQ(link.TerSend_GetSrcAddr(), 0xFF);
    EXPECT_EQ(link.COM_MainPortManager()->m_dcb.ByteSize, 8);
    EXPECT_EQ(link.COM_MainPortManager()->m_dcb.Parity, 0);
    EXPECT_EQ(link.COM_MainPortManager()->m_dcb.StopBits, 0);

    Open();
    EXPECT_TRUE(link.COM_IsMainPortOpen());
    EXPECT_EQ(link.COM_MainPortStatus(), "COM9   Recording port");
}

TEST_F(PortSide, RequestsGoOutAsTheSensorExpectsThem)
{
    Open();
    EXPECT_TRUE(link.COM_StartInit());
    EXPECT_EQ(frame.calls, std::vector<std::string>{"BeginBusyCursor"});
    EXPECT_TRUE(frame.IsArmed(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP));

    // The status answer starts the block-reading chain with the stator header.
    Receive(StatusAnswer());
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MEASURE_DIAGRAM, TMR_MD_DEFERRED_STEP));

    // A refused block: the chain goes on with the rotor header.
    link.TerSend_BuildReadBlock(nullptr, 0x03);
    Receive(Nak(0x05));

    ASSERT_EQ(Writes().size(), 3u);
    EXPECT_EQ(ToHex(Writes()[0]), ToHex(Bytes({0x02, 0x42, 0x01, 0xFF, 0x00, 0x42, 0x0A})));
    EXPECT_EQ(ToHex(Writes()[1]), ToHex(Bytes({0x02, 0x44, 0x01, 0xFF, 0x01, 0x00, 0x45, 0x58})));
    EXPECT_EQ(ToHex(Unstuff(Writes()[2]).substr(0, 6)), ToHex(Bytes({0x02, 0x44, 0x01, 0xFF, 0x01, 0x80})));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byLastError, 0x05);
}

TEST_F(PortSide, AnIncompleteFrameReachesItsHandlerTwice)
{
    // An acknowledgement whose length byte promises one more byte than arrived: the synchroniser
    // hands it to the handler at once, and the dispatch of state 1 calls the handler again.
    Open();
    // An acknowledgement of the initialisation has been handled, so its handler is in the slot; the
    // link awaits an acknowledgement again.
    link.COM_SetState(ZM_START_INIT);
    Receive(Ack());
    std::string strAck;
    link.TerSend_BuildAck(strAck, true);
    CRecordingPort::Writes().clear();
    Receive(Bytes({0x02, 0x06, 0xFF, 0x01, 0x01, 0x00, 0x33}));
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Writes()[0][1], 'A');
    EXPECT_EQ(Writes()[1][1], 'A');
}

TEST_F(PortSide, ARestartAfterAWritePausesAroundTheRestartRequest)
{
    Open();
    link.COM_SetState(ZM_USERCALIB_ACTIVATE);
    Receive(Ack());
    // The first pause: nothing is written until it ends.
    EXPECT_EQ(frame.pauses, (std::vector<unsigned>{1111}));
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(frame.FirePause(link));
    EXPECT_EQ(frame.pauses, (std::vector<unsigned>{1111, 1111}));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0][1], 'K');

    // The sensor announces its restart during the second pause: kept, and acted on when it ends. It
    // is read again from the status request on.
    Receive(RestartNotice());
    EXPECT_EQ(Writes().size(), 1u);
    EXPECT_TRUE(link.COM_IsPaused());
    ASSERT_TRUE(frame.FirePause(link));
    EXPECT_FALSE(link.COM_IsPaused());
    EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Writes()[1][1], 'B');
}

TEST_F(PortSide, AnUncertaintyWriteRestartsTheSensorFromTheFrameTimer)
{
    Open();
    link.COM_SetState(ZM_SET_INACCURACY_USERCALIB);
    Receive(Ack());
    EXPECT_TRUE(Writes().empty());
    // The frame's timer step, fired by hand: the delayed restart.
    ASSERT_TRUE(
        frame.Fire(TIMER_WND_MAIN_FRAME, TMR_MF_RESTART_SENSOR, [this] { link.COM_RestartSensorDelayed(); }));
    EXPECT_TRUE(Writes().empty());
    frame.FireAllPauses(link);
    EXPECT_EQ(frame.pauses, (std::vector<unsigned>{1111, 1111}));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(ToHex(Writes()[0]), ToHex(Bytes({0x02, 0x4B, 0x01, 0xFF, 0x00, 0x4B, 0x2E})));
    EXPECT_EQ(link.COM_GetState(), ZM_SET_INACCURACY_USERCALIB); // the restart notice moves it on
}

TEST_F(PortSide, AStreamingSensorFoundByTheProbeGetsItsPortClosed)
{
    Open();
    link.COM_SetState(ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);
    Receive(std::string(60, '\x55'));
    EXPECT_FALSE(link.COM_IsMainPortOpen());
    EXPECT_EQ(link.COM_MainPortManager()->GetState(), PORT_STATE_CLOSED);
}

TEST_F(PortSide, TheStartMeasureRequestFollowsTheActiveChannels)
{
    Open();
    const struct
    {
        int iA, iB;
        char cChannel;
    } cases[] = {{1, 0, 'A'}, {0, 1, 'B'}, {1, 1, 'C'}, {0, 0, 'C'}};
    for (const auto& c : cases)
    {
        frame.aiChannelActive[0] = c.iA;
        frame.aiChannelActive[1] = c.iB;
        // A stream of these channels runs, the first bytes of its next record are in hand.
        link.COM_ApplyRateIndex();
        link.COM_StartMeasurement();
        Receive(Ack() + Bytes({0x00, 0x01}));
        ASSERT_EQ(link.LinkView().m_bStreamStarted, 1);
        ASSERT_FALSE(link.LinkView().m_strReceiveCOM.empty());
        CRecordingPort::Writes().clear();
        EXPECT_TRUE(link.COM_SendStartMeasure());
        ASSERT_EQ(Writes().size(), 1u);
        const std::string strFrame = Unstuff(Writes()[0]);
        EXPECT_EQ(strFrame[1], 'Z');
        EXPECT_EQ(strFrame[9], c.cChannel) << c.iA << c.iB;
        EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
        EXPECT_EQ(link.LinkView().m_bStreamStarted, 0);
    }
}
} // namespace
