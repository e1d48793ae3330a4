// The port manager without a device: states, status texts and the plain port of unknown names.
#include <gtest/gtest.h>

#include "PortTestSupport.h"
#include "ports/PortMan.h"

TEST(PortManBasics, NewManagerIsPendingWithBadConfig)
{
    CFakePortList list;
    CQueueOwner owner;
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    EXPECT_EQ(man.GetState(), PORT_STATE_PENDING);
    EXPECT_EQ(man.GetStatusText(), "Bad Config");
    EXPECT_EQ(list.RefreshCount(), 1); // the constructor enumerates once
    EXPECT_EQ(man.m_timeouts, SCommTimeouts{});
}

TEST(PortManBasics, OpenCloseAndStatusTextsWithoutDevice)
{
    CFakePortList list;
    CQueueOwner owner;
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);

    EXPECT_FALSE(man.OpenPort("", nullptr, 256));
    EXPECT_EQ(man.GetState(), PORT_STATE_PENDING);

    // A name nobody lists gets a plain port: the open fails, reads and writes do nothing.
    EXPECT_FALSE(man.OpenPort("COM9", nullptr, 256));
    EXPECT_EQ(man.GetState(), PORT_STATE_PENDING);
    EXPECT_EQ(man.GetStatusText(), "Bad Config");
    EXPECT_FALSE(man.WriteString("abc"));
    unsigned char buffer[4];
    EXPECT_EQ(man.GetPort()->ReadAvailable(buffer, 4), 0);
    EXPECT_EQ(man.GetPort()->GetErrorStringId(), IDS_PORT_OPEN_FAILED);

    man.ClosePort(false);
    EXPECT_EQ(man.GetState(), PORT_STATE_CLOSED);
    EXPECT_EQ(man.GetStatusText(), "OffLine");
    man.ClosePort(false);
    EXPECT_EQ(man.GetState(), PORT_STATE_CLOSED);
}

TEST(PortManBasics, StartReadingWhileNotOpenOnlyStores)
{
    CFakePortList list;
    CQueueOwner owner;
    CPortMan man(list, &owner, kEventMsg, kDataMsg, true, 0);
    EXPECT_TRUE(man.StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED));
    EXPECT_FALSE(man.GetPort()->IsReaderRunning());
    // The stored mask decides which manager events reach the owner.
    man.NotifyEvent(PORT_EV_REMOVED);
    man.NotifyEvent(PORT_EV_BORROW);
    owner.PumpPending();
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].nMsgId, kEventMsg);
    EXPECT_EQ(owner.messages[0].wParam, PORT_EV_REMOVED);
}

TEST(PortManBasics, BaudRateTextOfTheSettings)
{
    CFakePortList list;
    CPortMan man(list, nullptr, 0, 0, false, 0);
    man.m_dcb.BaudRate = 115200;
    EXPECT_EQ(man.GetBaudRateText(), "115.2k");
}
